// SwitchAllPrintObjectPortsKmx's work: when a device gets a new address, every local printer that
// prints to its old port is moved to its new port, and the device's subnet may be registered for
// the network transport's search on the way.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// The stored entry of one subnet, "address|1:mask;", both texts exactly as given.
std::string subnetEntry(const std::string& address, const std::string& mask);

// True when one element of the comma-separated port list `ports`, without the spaces around it,
// is exactly `port`, letter case included: "LPT1:,IP_10.0.0.1" and "LPT1:, IP_10.0.0.1" print to
// "IP_10.0.0.1"; "IP_10.0.0.12" and "ip_10.0.0.1" do not. A null list prints to nothing.
bool printsTo(const char* ports, const std::string& port);

// An <IPADDRESS> or <NETMASK> that cannot be stored whole (getSoleTag: repeated, unclosed, or
// holding '<' or '>') answers 87 before anything is written or moved. With both non-empty, their entry is appended to the stored search
// settings first (appendRemoteSubnets: a registry failure raises its code, before any port is
// looked at); the entry stays whatever follows. Then: 87 for a missing or empty <OLDPORT> or
// <NEWPORT>; 1796 when the spooler lists no OLDPORT (ignoring case); a missing NEWPORT is made by
// the product's port monitor, whose failure is the answer; 1168 when no local printer prints to
// OLDPORT (printsTo); otherwise each of those printers, in the spooler's order, gets NEWPORT as its
// whole port list and loses the work-offline attribute, every other field kept: 0 when at least
// one was updated, 31 when none could be opened, read or updated. 87 for a null text.
int switchAllPrintObjectPorts(HMODULE ownModule, const char* params);

}  // namespace kmx
