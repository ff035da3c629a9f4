// The workers of the firewall exports: letting a program through the firewall, removing it
// again, asking whether the firewall can be configured, and recording the product's firewall
// preferences.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

class BasicSettings64;

// Every byte up to the first zero becomes the UTF-16 unit of the same value; no code page.
std::wstring toWide(const char* narrow);

// The rule-based interface from Windows Vista on, the per-profile interface before.
int addProgramException(const wchar_t* imagePath, const wchar_t* displayName, bool enabled);

// 87 for null params; 50 when the firewall cannot be configured (before the tags are looked at);
// 87 for an empty PROGRAMPATH or DISPLAYNAME; else what the add answers.
int addProgramFirewallException(const char* params);
// 87 / 50 / 87 as above for PROGRAMPATH; else what the removal answers, on every generation.
int removeProgramFirewallException(const char* params);
// 0 when the firewall can be configured on this computer, else 50. Creates nothing.
int createP2PExceptions();

// Writes "ProgramFirewallExceptionsEnabled" for a non-empty KMXNETWORKEXCEPTION and
// "PeerToPeerFirewallExceptionsEnabled" for a non-empty KMXP2PEXCEPTION (1 for exactly "1", else
// 0) in the product's Local "Settings\". 87 for null params or both tags empty; the first failing
// write's code, leaving the second unwritten.
int enableFirewallExceptions(HMODULE ownModule, const char* params);
// The writes of enableFirewallExceptions into `store`; empty values are skipped.
int writeFirewallPreferences(BasicSettings64& store, const std::string& network,
                             const std::string& peerToPeer);

}  // namespace kmx
