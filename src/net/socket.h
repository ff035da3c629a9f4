// Sockets of the socket library, reached through IpLibrary. A socket is open from construction
// until close() or destruction; once closing has begun, failing calls on it no longer raise (a
// receive still pending when another thread closes the socket simply returns nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/data.h"
#include "foundation/unique.h"
#include "net/socket_address.h"

namespace kmx {

struct SocketTraits {
    using type = SOCKET;
    static type invalid() noexcept { return INVALID_SOCKET; }
    static void close(type s) noexcept;  // closesocket, result ignored
};
using UniqueSocket = Unique<SocketTraits>;

class Socket {
public:
    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    // Closes a valid handle; the result is ignored.
    virtual ~Socket() = 0;

    // Operations that call the socket library answer its result; on the error result (-1) they
    // raise WinSockException ("Socket", WSAGetLastError()), or answer -1 while closing.
    virtual int connect(const SocketAddress& address);
    // The result (bytes sent, or -1) is kept as the data object's transfer count; answers 0.
    virtual int send(Data& data);
    virtual int sendTo(Data& data, const SocketAddress& address);
    virtual int bind(const SocketAddress& address);
    virtual int listen(int backlog);
    virtual int setNonBlocking(bool on);
    virtual int setBroadcast(bool on);
    // Marks the socket closing and closes the handle once; later calls only mark it again.
    virtual void close();
    // A new data object with the bytes received; null from this base class and on a failure
    // while closing.
    virtual std::unique_ptr<Data> receive();
    virtual std::unique_ptr<Data> receiveFrom(SocketAddress& sender);
    // Raises WinSockException with WSAGetLastError() unless the socket is closing.
    virtual void raiseLastError();
    virtual SOCKET getHandle() const;
    virtual std::uint16_t getLocalPort();
    virtual std::string getLocalAddressText();
    virtual std::uint32_t getLocalAddress();
    virtual int shutdown(int how);
    virtual int setSendTimeout(int milliseconds);
    virtual int getFamily() const;

    bool isClosing() const { return closing; }

protected:
    // The error result handed back once raiseLastError() has returned (closing).
    int checked(int result);

    UniqueSocket handle;
    bool closing = false;
};

// A datagram socket of one address family.
class UdpSocket : public Socket {
public:
    // Raises WinSockException when the socket library refuses the family.
    explicit UdpSocket(const SocketAddress& address);
    ~UdpSocket() override = default;

    int connect(const SocketAddress& address) override;
    std::unique_ptr<Data> receive() override;
    std::unique_ptr<Data> receiveFrom(SocketAddress& sender) override;
    std::uint16_t getLocalPort() override;
    std::string getLocalAddressText() override;
    std::uint32_t getLocalAddress() override;
    int getFamily() const override { return family; }

private:
    std::int16_t family;
};

}  // namespace kmx
