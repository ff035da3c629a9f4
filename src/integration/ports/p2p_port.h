// A port of the local port monitor that points at a printer share on another computer.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// The local port monitor's port names hold at most this many characters.
constexpr std::size_t kMaxPortNameLength = 259;

// CreateP2PPort: <SYSTEMNAME> and <SHARENAME> non-empty (a missing tag counts as empty; 87),
// then 50 before Windows 2000 or outside the NT family, then 206 for a name of 260 characters or
// more, before anything is opened. Adds the port \\<system>\<share> through the local port
// monitor's transceive interface.
int createP2PPort(const char* params);

// The answer for one "AddPort" transceive call: `answered` is its BOOL, `lastError` the thread's
// error after it, `status` what the monitor reported. A port that already exists is what the
// caller asked for; any other refusal of the monitor is passed on.
int addPortOutcome(bool answered, DWORD lastError, DWORD status);

// Each byte becomes the UTF-16 unit of the same value.
std::wstring widenBytes(const std::string& text);

}  // namespace kmx
