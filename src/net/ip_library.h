// IpLibrary: the socket, IP-helper and ICMP functions bound at run time, and the socket library
// started, once per process. Every socket or IP-helper call of the library goes through the
// pointers of the one instance; nothing links against these libraries.
#pragma once

#include <memory>

#include "binding/basicdll.h"
#include "net/socket_headers.h"

// The functions bound, one table per library (or per set bound only on some Windows versions),
// each name written once: the table gives both the member and the name it is bound by.
// clang-format off
#define KMX_SOCKET_FUNCTIONS(X)                                                        \
    X(WSAStartup) X(WSACleanup) X(WSAGetLastError) X(WSAIoctl) X(socket) X(closesocket) \
    X(bind) X(connect) X(send) X(sendto) X(recv) X(recvfrom) X(select) X(ioctlsocket)   \
    X(inet_addr) X(inet_ntoa) X(ntohl) X(ntohs) X(htons) X(htonl) X(getsockname)        \
    X(gethostname) X(gethostbyname) X(gethostbyaddr) X(setsockopt) X(shutdown)         \
    X(listen) X(accept) X(WSAAddressToStringA) X(WSAStringToAddressA)
// In the socket library from Windows XP on.
#define KMX_NAME_RESOLUTION_FUNCTIONS(X) X(getaddrinfo) X(getnameinfo) X(freeaddrinfo)
// In the IP-helper library, bound from Windows XP on.
#define KMX_IP_HELPER_FUNCTIONS(X) X(GetAdaptersAddresses)
// In the IP-helper library from Windows XP on, in Icmp.dll before.
#define KMX_ICMP_FUNCTIONS(X) X(IcmpCreateFile) X(IcmpCloseHandle) X(IcmpSendEcho)
// clang-format on

namespace kmx {

class OsVersion;

class IpLibrary {
public:
    // The process-wide instance, made on the first call under a process-wide lock. A failed
    // creation raises its failure (Win32Exception from the binding: the loader's code, 127 for a
    // missing function; WinSockException with WSAStartup's result) and stores nothing, so the
    // next call tries again. Once made it lives until release().
    static IpLibrary& instance();
    // Ends the instance, if any: WSACleanup for its start-up, and its references on the libraries
    // given back. Only while nothing uses it, and never under the loader lock.
    static void release();

    // Binds the set `os` calls for and starts the socket library: on Windows XP and later the
    // name-resolution functions and GetAdaptersAddresses too, and ICMP from the IP-helper
    // library; before XP those stay null and ICMP comes from Icmp.dll. Raises as instance().
    explicit IpLibrary(const OsVersion& os);
    ~IpLibrary();
    IpLibrary(const IpLibrary&) = delete;
    IpLibrary& operator=(const IpLibrary&) = delete;

    // The bound functions, called with the platform's arguments and results unchanged. Those
    // not bound for this Windows are null.
#define KMX_BOUND_SLOT(name) decltype(&::name) name = nullptr;
    KMX_SOCKET_FUNCTIONS(KMX_BOUND_SLOT)
    KMX_NAME_RESOLUTION_FUNCTIONS(KMX_BOUND_SLOT)
    KMX_IP_HELPER_FUNCTIONS(KMX_BOUND_SLOT)
    KMX_ICMP_FUNCTIONS(KMX_BOUND_SLOT)
#undef KMX_BOUND_SLOT

    // Which libraries this instance binds; null where it binds none.
    const BasicDll<DllHandler>* socketLibrary() const { return sockets.get(); }
    const BasicDll<DllHandler>* ipHelperLibrary() const { return ipHelper.get(); }
    const BasicDll<DllHandler>* icmpLibrary() const { return icmp.get(); }

private:
    std::unique_ptr<BasicDll<DllHandler>> sockets;
    std::unique_ptr<BasicDll<DllHandler>> ipHelper;  // Windows XP and later
    std::unique_ptr<BasicDll<DllHandler>> icmp;      // before Windows XP
    bool started = false;                            // WSAStartup succeeded
};

}  // namespace kmx
