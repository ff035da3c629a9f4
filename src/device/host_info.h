// This computer's host-info record (computer name, its code page, a PIN) that scanners use to
// address scans to it: kept in the product's Shared settings as "HostInfo1" and presented to
// scanners when their HID interface is opened.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kmx {

constexpr char kDefaultPin[] = "6913";

// Every byte, then one terminating zero byte, as two lower-case hex digits each.
std::string hexEncode(const std::string& text);
// The record made on first use: <PcName>hex of the name's first 14 characters</PcName>
// <CodePage>..</CodePage><PinNumber>..</PinNumber>.
std::string defaultHostInfo(const std::string& computerName, unsigned codePage,
                            const std::string& pin);
// The PIN of new records: the "DefaultPinNumber" text of the Shared "Settings" key when it is
// exactly four decimal digits, else 6913.
bool isFourDigitPin(const std::string& pin);

int getScannerHostInfo(HMODULE ownModule, char* buffer, std::uint32_t size, std::uint32_t* length);
int setScannerHostInfo(HMODULE ownModule, const char* params);

}  // namespace kmx
