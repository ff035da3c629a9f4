// The socket queries behind masks and routes (the stack's interface list, the local address the
// system routes a destination through) and the small steps around them. Shared by the IP
// configuration and the route masks of a subnet registration.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/exception.h"
#include "net/socket.h"
#include "net/socket_address.h"
#include "net/socket_headers.h"

namespace kmx {

// An IPv4 socket address's address in host order.
std::uint32_t hostOrder(const sockaddr_in& address);

// Every entry of the interface list of the socket's stack. The list has no size question of its
// own: a buffer too small for it fails the whole query (WSAEFAULT), so the buffer grows and the
// query is asked again, up to a bound far above any real host's interfaces. False when the query
// fails for another reason or the list outgrows the bound.
bool interfaceList(const Socket& socket, std::vector<INTERFACE_INFO>& out);

// The local address the system would send to `target` from, asked on `socket`. False when the
// system cannot tell (no route).
bool routingInterface(const Socket& socket, const sockaddr* target, int length,
                      SocketAddress& routed);

// The mask of the first entry that is up and holds `address`; false, `mask` untouched, when none.
bool upInterfaceMask(const std::vector<INTERFACE_INFO>& entries, std::uint32_t address,
                     std::uint32_t& mask);

// Runs a query that answers false for any failure of the Exception family inside it.
template <class Query>
bool guarded(Query&& query) {
    try {
        return query();
    } catch (const Exception&) {
        return false;
    }
}

// NT 4.0 cannot be asked for a route: its first address is taken for every destination. Sets
// `index` to 0 there.
bool routeNotAsked(std::int16_t& index);

}  // namespace kmx
