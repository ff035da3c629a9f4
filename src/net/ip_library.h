// IpLibrary: the socket, IP-helper and ICMP functions bound at run time, and the socket library
// started, once per process. Every socket or IP-helper call of the library goes through the
// pointers of the one instance; nothing links against these libraries.
#pragma once

#include <memory>

#include "binding/basicdll.h"
#include "net/socket_headers.h"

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
    decltype(&::WSAStartup) WSAStartup = nullptr;
    decltype(&::WSACleanup) WSACleanup = nullptr;
    decltype(&::WSAGetLastError) WSAGetLastError = nullptr;
    decltype(&::WSAIoctl) WSAIoctl = nullptr;
    decltype(&::socket) socket = nullptr;
    decltype(&::closesocket) closesocket = nullptr;
    decltype(&::bind) bind = nullptr;
    decltype(&::connect) connect = nullptr;
    decltype(&::send) send = nullptr;
    decltype(&::sendto) sendto = nullptr;
    decltype(&::recv) recv = nullptr;
    decltype(&::recvfrom) recvfrom = nullptr;
    decltype(&::select) select = nullptr;
    decltype(&::ioctlsocket) ioctlsocket = nullptr;
    decltype(&::inet_addr) inet_addr = nullptr;
    decltype(&::inet_ntoa) inet_ntoa = nullptr;
    decltype(&::ntohl) ntohl = nullptr;
    decltype(&::ntohs) ntohs = nullptr;
    decltype(&::htons) htons = nullptr;
    decltype(&::htonl) htonl = nullptr;
    decltype(&::getsockname) getsockname = nullptr;
    decltype(&::gethostname) gethostname = nullptr;
    decltype(&::gethostbyname) gethostbyname = nullptr;
    decltype(&::gethostbyaddr) gethostbyaddr = nullptr;
    decltype(&::setsockopt) setsockopt = nullptr;
    decltype(&::shutdown) shutdown = nullptr;
    decltype(&::listen) listen = nullptr;
    decltype(&::accept) accept = nullptr;
    decltype(&::getaddrinfo) getaddrinfo = nullptr;
    decltype(&::getnameinfo) getnameinfo = nullptr;
    decltype(&::WSAAddressToStringA) WSAAddressToStringA = nullptr;
    decltype(&::WSAStringToAddressA) WSAStringToAddressA = nullptr;
    decltype(&::freeaddrinfo) freeaddrinfo = nullptr;
    decltype(&::GetAdaptersAddresses) GetAdaptersAddresses = nullptr;
    decltype(&::IcmpCreateFile) IcmpCreateFile = nullptr;
    decltype(&::IcmpCloseHandle) IcmpCloseHandle = nullptr;
    decltype(&::IcmpSendEcho) IcmpSendEcho = nullptr;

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
