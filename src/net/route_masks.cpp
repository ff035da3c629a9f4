#include "net/route_masks.h"

#include <algorithm>

#include "net/interface_queries.h"
#include "net/local_host.h"

namespace kmx {

std::uint32_t RouteMasks::routeMask(std::uint32_t remote) {
    std::uint32_t mask = 0, through = 0;
    if (!guarded([&] { return localAddressToward(remote, through) && maskOf(through, mask); }))
        mask = 0;
    return mask;
}

bool RouteMasks::localAddressToward(std::uint32_t remote, std::uint32_t& through) {
    const SocketAddress target(remote, 0);
    // The route query does not depend on the socket it is asked on, only on its family (IPv4).
    if (!routeSocket) routeSocket.reset(new UdpSocket(target));
    std::int16_t first = 0;
    const bool asked = !routeNotAsked(first);
    SocketAddress routed;
    if (asked && !routingInterface(*routeSocket, target.get(), target.getLength(), routed))
        return false;
    if (!lookedUp) {
        hostAddresses = lookUpLocalHost().addresses;
        lookedUp = true;
    }
    if (!asked) {
        // The first address, or none (0.0.0.0) without one.
        through = hostAddresses.empty() ? 0 : hostAddresses.front();
        return true;
    }
    through = routed.getIPv4Address();
    return std::find(hostAddresses.begin(), hostAddresses.end(), through) != hostAddresses.end();
}

bool RouteMasks::maskOf(std::uint32_t address, std::uint32_t& mask) {
    if (!listed) {
        // Bound to the address looked for, as a mask query of that address alone would be.
        const SocketAddress local(address, 0);
        UdpSocket socket(local);
        socket.bind(local);
        if (!interfaceList(socket, interfaces)) return false;
        listed = true;
    }
    return upInterfaceMask(interfaces, address, mask);
}

}  // namespace kmx
