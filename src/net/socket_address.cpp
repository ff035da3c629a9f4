/*
 * Keeps a socket address in one zeroed buffer and reads it through the IPv4 view whatever its
 * family. That family field decides the reported length and whether an IPv4 address is given.
 * Stored numbers stay in network order; the shared IpLibrary converts them and formats the text.
 */
#include "net/socket_address.h"

#include <cstring>

#include "net/ip_library.h"

namespace kmx {

namespace {
constexpr int kIpv4Length = 16;
constexpr int kIpv6Length = 28;
constexpr DWORD kTextCapacity = 129;
}  // namespace

SocketAddress::SocketAddress() {
    std::memset(&storage, 0, sizeof storage);
    storage.ipv4.sin_family = AF_INET;
}

SocketAddress::SocketAddress(std::uint32_t address, std::uint16_t port) : SocketAddress() {
    IpLibrary& ip = IpLibrary::instance();
    storage.ipv4.sin_port = ip.htons(port);
    storage.ipv4.sin_addr.s_addr = ip.htonl(address);
}

SocketAddress::SocketAddress(const sockaddr* address, int length) : SocketAddress() {
    if (length > kStorageSize) length = kStorageSize;
    if (address && length > 0) std::memcpy(&storage, address, static_cast<std::size_t>(length));
}

int SocketAddress::getFamily() const {
    return storage.ipv4.sin_family;
}

std::uint16_t SocketAddress::getPort() const {
    // Right for IPv6 too: its port lies at the same offset as sin_port.
    return IpLibrary::instance().ntohs(storage.ipv4.sin_port);
}

std::uint32_t SocketAddress::getIPv4Address() const {
    if (getFamily() != AF_INET) return 0;
    return IpLibrary::instance().ntohl(storage.ipv4.sin_addr.s_addr);
}

int SocketAddress::getLength() const {
    return getFamily() == AF_INET ? kIpv4Length : kIpv6Length;
}

std::string SocketAddress::toText() const {
    SocketAddress copy = *this;  // the call takes a non-const address
    char text[kTextCapacity] = {};
    DWORD size = sizeof text;
    if (IpLibrary::instance().WSAAddressToStringA(copy.get(), getLength(), nullptr, text, &size) !=
        0)
        return std::string();
    return text;
}

}  // namespace kmx
