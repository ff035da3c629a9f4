// RegisterRemoteSubnetsKmx's work: the subnets an installer names are added to the network
// transport's stored search settings ("Search1" in the Shared scope), and the transport is asked
// to search again so that devices in them are found at once.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// The mask text an address-only entry is stored with, from this host's routing table: the class
// mask of the address OR the mask of the local interface the system routes it through. A route or
// mask that cannot be found is no error (the class mask alone); IpLibrary's set-up failure raises.
std::string defaultSubnetMask(const std::string& address);

// 87 for a null text or a missing or empty <RemoteSubnets>. The stored settings are read and
// written whole: created when the key or value is absent, left untouched with the read's code
// when they exist but cannot be read (13 for a value that is not a string); a failed write
// answers its code and runs no discovery. Then the discovery's answer on "NETWORK_TRANSPORT".
int registerRemoteSubnets(HMODULE ownModule, const char* params);

}  // namespace kmx
