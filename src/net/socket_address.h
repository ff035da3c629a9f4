// SocketAddress: room for a socket address of any family, laid out as the socket library lays it
// out (network byte order).
#pragma once

#include <cstdint>
#include <string>

#include "net/socket_headers.h"

namespace kmx {

class SocketAddress {
public:
    static constexpr int kStorageSize = 128;

    // IPv4, 0.0.0.0, port 0.
    SocketAddress();
    // IPv4 from a host-order address and port.
    SocketAddress(std::uint32_t address, std::uint16_t port);
    // A copy of `length` bytes of a socket address (at most the storage size).
    SocketAddress(const sockaddr* address, int length);

    int getFamily() const;
    std::uint16_t getPort() const;
    // Host order; 0 for any family but IPv4.
    std::uint32_t getIPv4Address() const;
    // The length of the address proper: 16 for IPv4, 28 for IPv6 (and any other family).
    int getLength() const;
    // WSAAddressToStringA's text: "a.b.c.d", with ":port" for an IPv4 address whose port is not 0;
    // "" when the socket library cannot format it.
    std::string toText() const;

    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }

private:
    union {
        sockaddr_in ipv4;
        std::uint8_t bytes[kStorageSize];
    } storage;
};

}  // namespace kmx
