// The workers of the firewall exports: letting a program through the firewall, removing it
// again, asking whether the firewall can be configured, and recording the product's firewall
// preferences.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

class BasicSettings64;

// The rule-based interface from Windows Vista on, the per-profile interface before.
int addProgramException(const wchar_t* imagePath, const wchar_t* displayName, bool enabled);

// 87 for null params; 50 when the firewall cannot be configured (before the tags are looked at);
// 87 for an empty PROGRAMPATH or DISPLAYNAME; 1113 when either is not text of the ANSI code page,
// before the firewall is asked; else what the add answers.
int addProgramFirewallException(const char* params);
// 87 / 50 / 87 / 1113 as above for PROGRAMPATH; then what the per-profile list's removal
// answers. From Windows Vista on the rules of this library's own shape for the program are then
// removed as well; rules that cannot be read change nothing, and only a refused removal of one
// of ours answers (its code) where the list's removal answered 0.
int removeProgramFirewallException(const char* params);
// 0 when the firewall can be configured on this computer, else 50. Creates nothing.
int createP2PExceptions();

// Writes "ProgramFirewallExceptionsEnabled" for a non-empty KMXNETWORKEXCEPTION and
// "PeerToPeerFirewallExceptionsEnabled" for a non-empty KMXP2PEXCEPTION (1 for exactly "1", else
// 0) in the product's Local "Settings\". 87 for null params or both tags empty; the first failing
// write's code, leaving the second unwritten.
int enableFirewallExceptions(const char* params);
// The writes of enableFirewallExceptions into `store`; empty values are skipped.
int writeFirewallPreferences(BasicSettings64& store, const std::string& network,
                             const std::string& peerToPeer);

}  // namespace kmx
