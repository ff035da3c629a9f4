/*
 * Runs socket operations through the functions bound in IpLibrary and turns their error results
 * into exceptions. The base class holds the handle and the closing flag, and gives fixed answers
 * where only a concrete socket can do the work; the datagram class creates the handle and supplies
 * those operations. Results of calls on the handle, closesocket apart, pass through checked(), so
 * callers must expect -1, null or a placeholder once closing has begun.
 */
#include "net/socket.h"

#include <vector>

#include "foundation/exception.h"
#include "net/ip_library.h"

namespace kmx {

namespace {
constexpr int kReceiveCapacity = 4096;
constexpr int kReceiveFromCapacity = 8192;

IpLibrary& ip() {
    return IpLibrary::instance();
}
}  // namespace

void SocketTraits::close(type s) noexcept {
    ip().closesocket(s);
}

Socket::~Socket() {
    closing = true;
}

// Since raiseLastError() throws unless the socket is closing, -1 comes back only then; callers
// that go on to use the result compare it with SOCKET_ERROR again.
int Socket::checked(int result) {
    if (result == SOCKET_ERROR) raiseLastError();
    return result;
}

void Socket::raiseLastError() {
    if (closing) return;
    KMX_THROW(WinSockException, "Socket", ip().WSAGetLastError());
}

int Socket::connect(const SocketAddress&) {
    return 0;
}

// Winsock may take fewer bytes than offered: with 1000 available and 600 taken, the answer is
// still 0 and only the transfer count says 600. When checked() throws, both counts keep their
// former values.
int Socket::send(Data& data) {
    const int sent = ip().send(handle.get(), reinterpret_cast<const char*>(data.data()),
                               static_cast<int>(data.available()), 0);
    data.setTransferCount(checked(sent));
    data.setAuxCount(0);
    return 0;
}

int Socket::sendTo(Data& data, const SocketAddress& address) {
    const int sent = ip().sendto(handle.get(), reinterpret_cast<const char*>(data.data()),
                                 static_cast<int>(data.available()), 0, address.get(),
                                 SocketAddress::kStorageSize);
    data.setTransferCount(checked(sent));
    data.setAuxCount(0);
    return 0;
}

int Socket::bind(const SocketAddress& address) {
    return checked(ip().bind(handle.get(), address.get(), SocketAddress::kStorageSize));
}

int Socket::listen(int backlog) {
    return checked(ip().listen(handle.get(), backlog));
}

// In non-blocking mode a receive with nothing waiting fails with WSAEWOULDBLOCK, which checked()
// throws like any other error.
int Socket::setNonBlocking(bool on) {
    u_long value = on ? 1 : 0;
    return checked(ip().ioctlsocket(handle.get(), FIONBIO, &value));
}

int Socket::setBroadcast(bool on) {
    const int value = on ? 1 : 0;
    return checked(ip().setsockopt(handle.get(), SOL_SOCKET, SO_BROADCAST,
                                   reinterpret_cast<const char*>(&value), sizeof value));
}

void Socket::close() {
    closing = true;
    handle.reset();
}

std::unique_ptr<Data> Socket::receive() {
    return nullptr;
}

std::unique_ptr<Data> Socket::receiveFrom(SocketAddress&) {
    return nullptr;
}

SOCKET Socket::getHandle() const {
    return handle.get();
}

std::uint16_t Socket::getLocalPort() {
    return 0;
}

std::string Socket::getLocalAddressText() {
    return " ";
}

std::uint32_t Socket::getLocalAddress() {
    return 0;
}

int Socket::shutdown(int how) {
    return checked(ip().shutdown(handle.get(), how));
}

int Socket::setSendTimeout(int milliseconds) {
    return checked(ip().setsockopt(handle.get(), SOL_SOCKET, SO_SNDTIMEO,
                                   reinterpret_cast<const char*>(&milliseconds),
                                   sizeof milliseconds));
}

int Socket::getFamily() const {
    return -1;
}

UdpSocket::UdpSocket(const SocketAddress& address)
    : family(static_cast<std::int16_t>(address.getFamily())) {
    handle.reset(ip().socket(family, SOCK_DGRAM, IPPROTO_UDP));
    // The closing flag is still false during construction, so a refused socket throws here and no
    // object with an invalid handle results.
    if (!handle) raiseLastError();
}

// On a datagram socket this sends nothing; it fixes the peer that send() goes to and that
// receive() accepts datagrams from.
int UdpSocket::connect(const SocketAddress& address) {
    return checked(ip().connect(handle.get(), address.get(), SocketAddress::kStorageSize));
}

std::unique_ptr<Data> UdpSocket::receive() {
    std::vector<char> buffer(kReceiveCapacity);
    // A datagram of 5000 bytes does not fit the 4096: Winsock fails with WSAEMSGSIZE and checked()
    // throws. An empty datagram gives 0, hence a Data without bytes, not null.
    const int received = checked(ip().recv(handle.get(), buffer.data(), kReceiveCapacity, 0));
    if (received == SOCKET_ERROR) return nullptr;
    return std::unique_ptr<Data>(new Data(buffer.data(), static_cast<std::size_t>(received)));
}

std::unique_ptr<Data> UdpSocket::receiveFrom(SocketAddress& sender) {
    std::vector<char> buffer(kReceiveFromCapacity);
    int length = SocketAddress::kStorageSize;
    const int received = checked(
        ip().recvfrom(handle.get(), buffer.data(), kReceiveFromCapacity, 0, sender.get(), &length));
    if (received == SOCKET_ERROR) return nullptr;
    return std::unique_ptr<Data>(new Data(buffer.data(), static_cast<std::size_t>(received)));
}

std::uint16_t UdpSocket::getLocalPort() {
    SocketAddress local;
    int length = SocketAddress::kStorageSize;
    // On a socket not yet bound, by bind() or implicitly by connect() or a first sendTo(),
    // getsockname fails with WSAEINVAL and this throws.
    if (checked(ip().getsockname(handle.get(), local.get(), &length)) == SOCKET_ERROR) return 0;
    return local.getPort();
}

std::string UdpSocket::getLocalAddressText() {
    SocketAddress local;
    local.get()->sa_family = static_cast<ADDRESS_FAMILY>(family);
    int length = SocketAddress::kStorageSize;
    if (checked(ip().getsockname(handle.get(), local.get(), &length)) == SOCKET_ERROR) return " ";
    return local.toText();
}

std::uint32_t UdpSocket::getLocalAddress() {
    SocketAddress local;
    local.get()->sa_family = static_cast<ADDRESS_FAMILY>(family);
    int length = local.getLength();
    if (checked(ip().getsockname(handle.get(), local.get(), &length)) == SOCKET_ERROR) return 0;
    return local.getIPv4Address();
}

}  // namespace kmx
