// What one registration of several address-only entries asks the system: the host-name lookup
// and the interface list once for the whole registration, one route query per address. Counted
// through the library's own binding table (IpLibrary's function slots), whose host lookup, route
// query and interface list answer a chosen layout: this computer is 192.168.1.10/24 and routes
// every address through it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "foundation/own_module.h"
#include "net/ip_library.h"
#include "net/remote_subnets.h"
#include "remote_subnets_fixture.h"

using kmxtest::RemoteSubnetsTest;

namespace {

constexpr std::uint32_t kLocal = 0xC0A8010A;  // 192.168.1.10, host order
constexpr std::uint32_t kLocalMask = 0xFFFFFF00;

struct Counts {
    int hostLookups = 0, routeQueries = 0, interfaceLists = 0;
} counts;

std::uint32_t network(std::uint32_t hostOrder) {
    return (hostOrder >> 24) | ((hostOrder >> 8) & 0xFF00) | ((hostOrder << 8) & 0xFF0000) |
           (hostOrder << 24);
}

int WSAAPI localName(char* name, int size) {
    if (size < 8) return SOCKET_ERROR;
    std::strcpy(name, "layout");
    return 0;
}

hostent* WSAAPI lookUp(const char*) {
    ++counts.hostLookups;
    static in_addr address;
    static char* list[] = {reinterpret_cast<char*>(&address), nullptr};
    static hostent answer;
    address.s_addr = network(kLocal);
    answer.h_addrtype = AF_INET;
    answer.h_length = sizeof address;
    answer.h_addr_list = list;
    return &answer;
}

int WSAAPI bindAnywhere(SOCKET, const sockaddr*, int) {
    return 0;
}

decltype(&::WSAIoctl) realIoctl = nullptr;

sockaddr_in ipv4(std::uint32_t hostOrder) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = network(hostOrder);
    return address;
}

int WSAAPI ioctl(SOCKET s, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                 LPDWORD returned, LPWSAOVERLAPPED overlapped,
                 LPWSAOVERLAPPED_COMPLETION_ROUTINE done) {
    if (code == SIO_ROUTING_INTERFACE_QUERY && outSize >= sizeof(sockaddr_in)) {
        ++counts.routeQueries;
        const sockaddr_in through = ipv4(kLocal);
        std::memcpy(out, &through, sizeof through);
        *returned = sizeof through;
        return 0;
    }
    if (code == SIO_GET_INTERFACE_LIST && outSize >= sizeof(INTERFACE_INFO)) {
        ++counts.interfaceLists;
        INTERFACE_INFO entry = {};
        entry.iiFlags = IFF_UP;
        entry.iiAddress.AddressIn = ipv4(kLocal);
        entry.iiNetmask.AddressIn = ipv4(kLocalMask);
        std::memcpy(out, &entry, sizeof entry);
        *returned = sizeof entry;
        return 0;
    }
    return realIoctl(s, code, in, inSize, out, outSize, returned, overlapped, done);
}

// The chosen layout in the binding table for the scope of a test, the real functions put back.
class ChosenLayout {
public:
    ChosenLayout() : lib(kmx::IpLibrary::instance()), saved(lib) {
        counts = Counts();
        realIoctl = saved.WSAIoctl;
        lib.gethostname = localName;
        lib.gethostbyname = lookUp;
        lib.bind = bindAnywhere;
        lib.WSAIoctl = ioctl;
    }
    ~ChosenLayout() {
        lib.gethostname = saved.gethostname;
        lib.gethostbyname = saved.gethostbyname;
        lib.bind = saved.bind;
        lib.WSAIoctl = saved.WSAIoctl;
    }

private:
    struct Slots {
        explicit Slots(const kmx::IpLibrary& from)
            : gethostname(from.gethostname),
              gethostbyname(from.gethostbyname),
              bind(from.bind),
              WSAIoctl(from.WSAIoctl) {}
        decltype(&::gethostname) gethostname;
        decltype(&::gethostbyname) gethostbyname;
        decltype(&::bind) bind;
        decltype(&::WSAIoctl) WSAIoctl;
    };
    kmx::IpLibrary& lib;
    const Slots saved;
};

TEST_F(RemoteSubnetsTest, OneHostLookupAndInterfaceListPerRegistration) {
    const struct {
        const char* list;
        int routeQueries;  // one per address-only entry
        const char* stored;
    } cases[] = {
        {"10.1.2.3;172.16.5.5;203.0.113.9;", 3,
         "10.1.2.3|1:255.255.255.0;172.16.5.5|1:255.255.255.0;203.0.113.9|1:255.255.255.0;"},
        {"10.0.0.0:255.0.0.0;10.9.9.9;198.51.100.0;", 2,
         "10.0.0.0|1:255.0.0.0;10.9.9.9|1:255.255.255.0;198.51.100.0|1:255.255.255.0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        clean();
        const ChosenLayout layout;
        const std::string params = std::string("<RemoteSubnets>") + c.list + "</RemoteSubnets>";
        // The product the registration stores for: the loaded library's, as when it runs there.
        kmx::recordOwnModule(library().module());
        EXPECT_EQ(0, kmx::registerRemoteSubnets(params.c_str()));
        EXPECT_EQ(1, counts.hostLookups);
        EXPECT_EQ(1, counts.interfaceLists);
        EXPECT_EQ(c.routeQueries, counts.routeQueries);
        EXPECT_EQ(std::string("<LocalSubnets>1</LocalSubnets><RemoteSubnets>") + c.stored +
                      "</RemoteSubnets>",
                  stored());
    }
}

}  // namespace
