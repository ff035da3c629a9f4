#include "net/ip_library.h"

#include <atomic>

#include "foundation/exception.h"
#include "foundation/os_version.h"
#include "foundation/proc_address.h"

namespace kmx {

namespace {

template <class Fn>
void bindTo(const BasicDllBase& library, Fn& slot, const char* name) {
    slot = procAs<Fn>(library.getProcAddress(name));
}

struct Creation {
    CriticalSection lock;
    std::atomic<IpLibrary*> made{nullptr};
};

Creation& creation() {
    static Creation state;
    return state;
}
// The lock exists before any export can run.
const Creation& madeAtLoad = creation();

constexpr WORD kSocketsVersion2 = 0x0002;

}  // namespace

IpLibrary& IpLibrary::instance() {
    Creation& state = creation();
    if (IpLibrary* made = state.made.load(std::memory_order_acquire)) return *made;
    Lock held(state.lock);
    if (!state.made.load(std::memory_order_relaxed))
        state.made.store(new IpLibrary(OsVersion::instance()), std::memory_order_release);
    return *state.made.load(std::memory_order_relaxed);
}

void IpLibrary::release() {
    Creation& state = creation();
    Lock held(state.lock);
    delete state.made.exchange(nullptr, std::memory_order_acq_rel);
}

IpLibrary::IpLibrary(const OsVersion& os) {
    const bool xpOrLater = os.isXpOrLater();
    sockets.reset(new BasicDll<DllHandler>("ws2_32.dll"));
    const BasicDllBase& ws = *sockets;
    bindTo(ws, WSAStartup, "WSAStartup");
    bindTo(ws, WSACleanup, "WSACleanup");
    bindTo(ws, WSAGetLastError, "WSAGetLastError");
    bindTo(ws, WSAIoctl, "WSAIoctl");
    bindTo(ws, socket, "socket");
    bindTo(ws, closesocket, "closesocket");
    bindTo(ws, bind, "bind");
    bindTo(ws, connect, "connect");
    bindTo(ws, send, "send");
    bindTo(ws, sendto, "sendto");
    bindTo(ws, recv, "recv");
    bindTo(ws, recvfrom, "recvfrom");
    bindTo(ws, select, "select");
    bindTo(ws, ioctlsocket, "ioctlsocket");
    bindTo(ws, inet_addr, "inet_addr");
    bindTo(ws, inet_ntoa, "inet_ntoa");
    bindTo(ws, ntohl, "ntohl");
    bindTo(ws, ntohs, "ntohs");
    bindTo(ws, htons, "htons");
    bindTo(ws, htonl, "htonl");
    bindTo(ws, getsockname, "getsockname");
    bindTo(ws, gethostname, "gethostname");
    bindTo(ws, gethostbyname, "gethostbyname");
    bindTo(ws, gethostbyaddr, "gethostbyaddr");
    bindTo(ws, setsockopt, "setsockopt");
    bindTo(ws, ioctlsocket, "ioctlsocket");
    bindTo(ws, shutdown, "shutdown");
    bindTo(ws, listen, "listen");
    bindTo(ws, accept, "accept");
    bindTo(ws, WSAAddressToStringA, "WSAAddressToStringA");
    bindTo(ws, WSAStringToAddressA, "WSAStringToAddressA");
    if (xpOrLater) {
        // Windows 2000's socket library has no protocol-independent name resolution.
        bindTo(ws, getaddrinfo, "getaddrinfo");
        bindTo(ws, getnameinfo, "getnameinfo");
        bindTo(ws, freeaddrinfo, "freeaddrinfo");
        ipHelper.reset(new BasicDll<DllHandler>("iphlpapi.dll"));
        bindTo(*ipHelper, GetAdaptersAddresses, "GetAdaptersAddresses");
    }
    // The ICMP functions moved into the IP-helper library with Windows XP.
    if (!ipHelper) icmp.reset(new BasicDll<DllHandler>("Icmp.dll"));
    const BasicDllBase& echo = ipHelper ? *ipHelper : *icmp;
    bindTo(echo, IcmpCreateFile, "IcmpCreateFile");
    bindTo(echo, IcmpCloseHandle, "IcmpCloseHandle");
    bindTo(echo, IcmpSendEcho, "IcmpSendEcho");

    WSADATA data = {};
    const int startup = WSAStartup(kSocketsVersion2, &data);
    if (startup != 0)
        throw WinSockException("IpLibrary::IpLibrary() WSAStartup failed", startup, "IpLibrary",
                               __LINE__);
    started = true;
}

// The start-up is ended while the socket library is still bound; the bindings go after it.
IpLibrary::~IpLibrary() {
    if (started) WSACleanup();
}

}  // namespace kmx
