// A port of the local port monitor that points at a printer share on another computer.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kmx {

// The local port monitor's port names hold at most this many UTF-16 units.
constexpr std::size_t kMaxPortNameLength = 259;

// CreateP2PPort: <SYSTEMNAME> and <SHARENAME> non-empty (a missing tag counts as empty; 87),
// then 50 before Windows 2000 or outside the NT family, then 1113 for a name that is not text of
// the ANSI code page, then 206 for a name of 260 UTF-16 units or more, before anything is opened.
// Adds the port \\<system>\<share> through the local port monitor's transceive interface.
int createP2PPort(const char* params);

// The answer for one "AddPort" transceive call: `answered` is its BOOL, `lastError` the thread's
// error after it, `status` what the monitor reported. A port that already exists is what the
// caller asked for; any other refusal of the monitor is passed on.
int addPortOutcome(bool answered, DWORD lastError, DWORD status);

// \\<system>\<share>, both parts read in the ANSI code page (raises 1113 as wideFromAnsi).
std::wstring p2pPortName(const std::string& system, const std::string& share);
// The "AddPort" request's input: the name's UTF-16 units and their terminating zero.
std::vector<BYTE> addPortInput(const std::wstring& port);

}  // namespace kmx
