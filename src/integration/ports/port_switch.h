// SwitchAllPrintObjectPortsKmx's work: when a device gets a new address, every local printer that
// prints to its old port is moved to its new port, and the device's subnet may be registered for
// the network transport's search on the way.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// True when one element of the comma-separated port list `ports`, without the spaces around it,
// is `port`, letter case aside as the spooler compares port names: "LPT1:,IP_10.0.0.1",
// "LPT1:, IP_10.0.0.1" and "ip_10.0.0.1" print to "IP_10.0.0.1"; "IP_10.0.0.12" does not. A null
// list prints to nothing.
bool printsTo(const wchar_t* ports, const std::wstring& port);

// The port list `ports` with each element that is `oldPort` (as printsTo compares) replaced by
// `newPort`, every other element kept as it is and in its place; `newPort` is never listed twice.
// A pooled printer keeps the rest of its pool.
std::wstring switchedPortList(const std::wstring& ports, const std::wstring& oldPort,
                              const std::wstring& newPort);

// An <IPADDRESS> or <NETMASK> that cannot be stored whole (getSoleTag: repeated, unclosed, or
// holding '<' or '>') answers 87 before anything is written or moved. With both non-empty, their
// entry is appended to the stored search settings first (appendRemoteSubnets: a registry failure
// raises its code, before any port is looked at); the entry stays whatever follows. Then: 87 for a
// missing or empty <OLDPORT> or <NEWPORT>; 1113 when either is not text of the ANSI code page; 1796
// when the spooler lists no OLDPORT (ignoring case); a missing NEWPORT is made by the product's
// port monitor, whose failure is the answer; 1168 when no local printer prints to OLDPORT
// (printsTo); otherwise each of those printers, in the spooler's order, gets the switchedPortList
// of its ports and loses the work-offline attribute, its record read and written whole through the
// wide spooler calls (the ANSI ones on the 9x family) with the security descriptor left as it is: 0
// when at least one was updated, 31 when none could be opened, read or updated. 87 for a null text.
int switchAllPrintObjectPorts(const char* params);

}  // namespace kmx
