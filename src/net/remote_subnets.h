// RegisterRemoteSubnetsKmx's work: the subnets an installer names are added to the network
// transport's stored search settings ("Search1" in the Shared scope), and the transport is asked
// to search again so that devices in them are found at once.
#pragma once

#include <windows.h>

#include <string>

#include "net/route_masks.h"

namespace kmx {

// The mask text an address-only entry is stored with, from this host's routing table: the class
// mask of the address OR the mask of the local interface the system routes it through (`routes`,
// one for all the entries of a registration). A route or mask that cannot be found is no error
// (the class mask alone); IpLibrary's set-up failure raises.
std::string defaultSubnetMask(const std::string& address, RouteMasks& routes);

// 87 for a null text or a missing or empty <RemoteSubnets>, and for one that cannot be stored
// whole (getSoleTag: repeated, unclosed, or holding '<' or '>'), before anything is written. The
// entries are appended to the
// stored search settings (appendRemoteSubnets: a registry failure raises its code and runs no
// discovery); then the discovery's answer on "NETWORK_TRANSPORT".
int registerRemoteSubnets(const char* params);

}  // namespace kmx
