// Sockets and socket addresses against Wine's real socket library.
#include "net/socket.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "foundation/exception.h"
#include "net/ip_library.h"

using kmx::SocketAddress;
using kmx::UdpSocket;

namespace {

// The code of the WinSockException `statement` raises; -1 when it raises none.
template <class Statement>
int winSockCode(Statement&& statement) {
    // Every Winsock code expected here is positive, so -1 cannot be mistaken for one. Exceptions
    // of other types pass through to the test.
    try {
        statement();
    } catch (const kmx::WinSockException& e) {
        EXPECT_EQ("Socket", e.getMessage());
        return e.getErrorCode();
    }
    return -1;
}

TEST(SocketAddressTest, Ipv4Fields) {
    const SocketAddress plain;
    EXPECT_EQ(AF_INET, plain.getFamily());
    EXPECT_EQ(0u, plain.getIPv4Address());
    // 16 is the size of a sockaddr_in. With port 0 the text holds the address alone, without a
    // colon.
    EXPECT_EQ(16, plain.getLength());
    EXPECT_EQ("0.0.0.0", plain.toText());

    // The number is in host order: 0xC0, 0x00, 0x02, 0x01 read as 192.0.2.1.
    const SocketAddress withPort(0xC0000201, 8080);
    EXPECT_EQ(8080, withPort.getPort());
    EXPECT_EQ(0xC0000201u, withPort.getIPv4Address());
    EXPECT_EQ("192.0.2.1:8080", withPort.toText());
    EXPECT_EQ("192.0.2.1", SocketAddress(0xC0000201, 0).toText());
    // Network byte order in the storage, as the socket library lays it out.
    const auto* raw = reinterpret_cast<const unsigned char*>(&withPort.get()->sa_data[2]);
    // In an IPv4 sockaddr the first two bytes of sa_data are the port, so the address starts at
    // index 2, highest byte first.
    EXPECT_EQ(192, raw[0]);
    EXPECT_EQ(1, raw[3]);

    // An IPv6 address answers 0 when asked for its IPv4 value, and its length is the 28 bytes of a
    // sockaddr_in6.
    sockaddr_in6 v6 = {};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr.s6_addr[15] = 1;
    const SocketAddress ipv6(reinterpret_cast<const sockaddr*>(&v6), sizeof v6);
    EXPECT_EQ(AF_INET6, ipv6.getFamily());
    EXPECT_EQ(0u, ipv6.getIPv4Address());
    EXPECT_EQ(28, ipv6.getLength());
    EXPECT_EQ("::1", ipv6.toText());
}

TEST(SocketTest, UnsupportedFamilyFailsConstruction) {
    SocketAddress strange;
    strange.get()->sa_family = 9999;
    EXPECT_EQ(WSAEAFNOSUPPORT, winSockCode([&] { UdpSocket socket(strange); }));
}

TEST(SocketTest, FailingCallsRaiseUntilTheSocketCloses) {
    UdpSocket socket{SocketAddress()};
    EXPECT_EQ(AF_INET, socket.getFamily());
    // Port 0 lets the system pick a free port, which is why the port is only checked to be nonzero
    // below.
    EXPECT_EQ(0, socket.bind(SocketAddress(0x7F000001, 0)));
    // A socket binds once.
    EXPECT_EQ(WSAEINVAL, winSockCode([&] { socket.bind(SocketAddress(0x7F000001, 0)); }));
    EXPECT_EQ(0x7F000001u, socket.getLocalAddress());
    EXPECT_NE(0, socket.getLocalPort());
    EXPECT_EQ("127.0.0.1:" + std::to_string(socket.getLocalPort()), socket.getLocalAddressText());

    // Kept before closing, because the object answers INVALID_SOCKET afterwards.
    const SOCKET handle = socket.getHandle();
    socket.close();
    EXPECT_EQ(INVALID_SOCKET, socket.getHandle());
    EXPECT_TRUE(socket.isClosing());
    // The handle is gone for the socket library too, and a second close does not touch it.
    kmx::IpLibrary& ip = kmx::IpLibrary::instance();
    EXPECT_EQ(SOCKET_ERROR, ip.closesocket(handle));
    EXPECT_EQ(WSAENOTSOCK, ip.WSAGetLastError());
    socket.close();
    // Failures while closing are not raised: a receive returns no data.
    EXPECT_EQ(nullptr, socket.receive());
    SocketAddress sender;
    EXPECT_EQ(nullptr, socket.receiveFrom(sender));
    // The same call that raised on the open socket now hands back the plain error value.
    EXPECT_EQ(SOCKET_ERROR, socket.bind(SocketAddress()));
}

TEST(SocketTest, DatagramsOverLoopback) {
    UdpSocket receiver{SocketAddress()};
    // Bound before anything is sent: the sender needs the chosen port, and the datagram then waits
    // in the socket's queue, so one thread is enough.
    receiver.bind(SocketAddress(0x7F000001, 0));
    UdpSocket sender{SocketAddress()};
    kmx::Data out("ping", 4);
    sender.sendTo(out, SocketAddress(0x7F000001, receiver.getLocalPort()));
    EXPECT_EQ(4, out.getTransferCount());
    SocketAddress from;
    std::unique_ptr<kmx::Data> in = receiver.receiveFrom(from);
    ASSERT_NE(nullptr, in);
    EXPECT_EQ("ping", std::string(reinterpret_cast<const char*>(in->data()), in->available()));
    EXPECT_EQ(0x7F000001u, from.getIPv4Address());
}

TEST(SocketTest, ReceivePendingWhenClosedReturnsNothing) {
    UdpSocket socket{SocketAddress()};
    socket.bind(SocketAddress(0x7F000001, 0));
    // Starts non-null, so that the null at the end can only come from receive().
    std::unique_ptr<kmx::Data> received(new kmx::Data());
    bool raised = false;
    std::thread waiting([&] {
        // An exception leaving the thread function would end the whole test program, so it is
        // turned into a flag.
        try {
            received = socket.receive();
        } catch (const kmx::Exception&) {
            raised = true;
        }
    });
    ::Sleep(200);
    // Closing from this thread must wake the blocked receive, or join() would hang. Both results
    // are read only after the join, when the other thread no longer writes them.
    socket.close();
    waiting.join();
    EXPECT_FALSE(raised);
    EXPECT_EQ(nullptr, received);
}

TEST(SocketTest, WinSockErrorText) {
    const kmx::WinSockException e("Socket", 10048, "", 0);
    // The expected text takes the system's own message for the code, so the test does not depend
    // on the system's language.
    EXPECT_EQ("WINSOCK(10048) " + kmx::systemErrorText(10048), e.getErrorText());
    EXPECT_EQ(10048, e.getErrorCode());
}

}  // namespace
