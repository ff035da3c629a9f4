/*
 * Asks the socket stack for its interface list and for the local address that a destination is
 * routed through. The caller supplies the socket, and can pass the list on to upInterfaceMask() to
 * get from a local address to its mask. Exceptions from IpLibrary are not caught here, so a caller
 * that wants a plain false wraps the queries in guarded().
 */
#include "net/interface_queries.h"

#include <cstring>

#include "foundation/os_kind.h"
#include "foundation/os_version.h"
#include "net/ip_library.h"

namespace kmx {

namespace {

constexpr DWORD kRouteAnswerCapacity = 1024;
// 13 entries first, which holds most hosts' lists; then doubled while the list does not fit.
constexpr DWORD kFirstListCapacity = 1024;
constexpr DWORD kListCapacityBound = 1024 * 1024;
static_assert(sizeof(INTERFACE_INFO) == 76, "one entry of the interface list");

}  // namespace

std::uint32_t hostOrder(const sockaddr_in& address) {
    return IpLibrary::instance().ntohl(address.sin_addr.s_addr);
}

bool interfaceList(const Socket& socket, std::vector<INTERFACE_INFO>& out) {
    IpLibrary& ip = IpLibrary::instance();
    // At most eleven sizes are tried, from 1024 to 1048576 bytes.
    for (DWORD capacity = kFirstListCapacity; capacity <= kListCapacityBound; capacity *= 2) {
        std::vector<char> buffer(capacity, 0);
        DWORD returned = 0;
        if (ip.WSAIoctl(socket.getHandle(), SIO_GET_INTERFACE_LIST, nullptr, 0, buffer.data(),
                        capacity, &returned, nullptr, nullptr) == SOCKET_ERROR) {
            if (ip.WSAGetLastError() == WSAEFAULT) continue;
            return false;
        }
        // The byte count gives the number of entries: 152 bytes make 2. The copy is skipped for 0,
        // where data() may be null.
        const std::size_t count = returned / sizeof(INTERFACE_INFO);
        out.resize(count);
        if (count) std::memcpy(out.data(), buffer.data(), count * sizeof(INTERFACE_INFO));
        return true;
    }
    return false;
}

bool upInterfaceMask(const std::vector<INTERFACE_INFO>& entries, std::uint32_t address,
                     std::uint32_t& mask) {
    for (const INTERFACE_INFO& entry : entries) {
        if ((entry.iiFlags & IFF_UP) && hostOrder(entry.iiAddress.AddressIn) == address) {
            mask = hostOrder(entry.iiNetmask.AddressIn);
            return true;
        }
    }
    return false;
}

bool routingInterface(const Socket& socket, const sockaddr* target, int length,
                      SocketAddress& routed) {
    std::vector<char> answer(kRouteAnswerCapacity, 0);
    DWORD returned = 0;
    if (IpLibrary::instance().WSAIoctl(socket.getHandle(), SIO_ROUTING_INTERFACE_QUERY,
                                       const_cast<sockaddr*>(target), static_cast<DWORD>(length),
                                       answer.data(), kRouteAnswerCapacity, &returned, nullptr,
                                       nullptr) == SOCKET_ERROR)
        return false;
    // The fixed size is used instead of `returned`; buffer bytes past the answer are zero because
    // the buffer was cleared.
    routed = SocketAddress(reinterpret_cast<const sockaddr*>(answer.data()),
                           SocketAddress::kStorageSize);
    return true;
}

// True means the index is already settled and the caller must stop; false is no failure but tells
// it to go on and ask for the route.
bool routeNotAsked(std::int16_t& index) {
    if (OsVersion::instance().osKind() != OsWinNT4) return false;
    index = 0;
    return true;
}

}  // namespace kmx
