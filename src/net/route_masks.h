// The masks of the local interfaces that remote addresses are routed through, for one batch of
// address-only subnet entries (one registration). Each address asks the system for its route, on
// one socket kept for the batch; the host-name lookup and the interface list, which the route's
// answer is matched against, are asked once for the batch, on the first address that needs them.
// A resolver slow to answer the host lookup then costs a registration one wait, not one per entry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "net/socket.h"
#include "net/socket_headers.h"

namespace kmx {

class RouteMasks {
public:
    // The mask of the up interface holding the local address the system routes `remote` through,
    // when that address is one of the host lookup's (on NT 4.0, which cannot be asked for a
    // route, the lookup's first address); 0 when the route, the address or the interface cannot
    // be found, or a socket cannot be made or bound. Never raises.
    std::uint32_t routeMask(std::uint32_t remote);

private:
    bool localAddressToward(std::uint32_t remote, std::uint32_t& through);
    bool maskOf(std::uint32_t address, std::uint32_t& mask);

    std::unique_ptr<UdpSocket> routeSocket;  // made on the first address, again after a failure
    bool lookedUp = false;
    std::vector<std::uint32_t> hostAddresses;  // host order
    bool listed = false;
    std::vector<INTERFACE_INFO> interfaces;
};

}  // namespace kmx
