// RegisterRemoteSubnetsKmx with 1, 100 and 1,000 address-only entries, beside a bare loop making
// the same routing and mask lookups per entry with the socket library directly: the host-name
// lookups, the routing-interface query, the bound socket and its interface list. The export's
// side also reads and writes the stored settings once and runs one discovery per call; its stored
// value is removed before each call so that every call starts from the same registry.
#include "net/winsock.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "support/library.h"

namespace {

const char kSearchKey[] = "Software\\Norvane Imaging\\Kmx\\Shared\\Vlp3\\Settings\\Ruz";

std::string entries(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += "10." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ".1;";
    return "<RemoteSubnets>" + list + "</RemoteSubnets>";
}

std::vector<std::uint32_t> hostAddresses() {
    std::vector<std::uint32_t> out;
    char name[256] = {};
    if (::gethostname(name, sizeof name) != 0) return out;
    const hostent* host = ::gethostbyname(name);
    if (!host) return out;
    for (char** a = host->h_addr_list; *a; ++a) {
        in_addr address;
        std::memcpy(&address, *a, sizeof address);
        out.push_back(ntohl(address.s_addr));
    }
    return out;
}

// One entry's lookups, as the library makes them: the route, then the mask of the local address
// it leaves through. Each address query repeats the host lookup.
std::uint32_t bareMask(const char* text) {
    const std::uint32_t remote = ntohl(::inet_addr(text));
    std::uint32_t routeMask = 0;
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(remote);
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    char answer[1024] = {};
    DWORD returned = 0;
    int index = -1;
    std::uint32_t through = 0;
    if (::WSAIoctl(s, SIO_ROUTING_INTERFACE_QUERY, &target, sizeof target, answer, sizeof answer,
                   &returned, nullptr, nullptr) == 0) {
        through = ntohl(reinterpret_cast<sockaddr_in*>(answer)->sin_addr.s_addr);
        const std::size_t count = hostAddresses().size();
        for (std::size_t i = 0; i < count && index < 0; ++i) {
            const auto addresses = hostAddresses();
            if (i < addresses.size() && addresses[i] == through) index = static_cast<int>(i);
        }
    }
    ::closesocket(s);
    if (index >= 0) {
        const auto addresses = hostAddresses();
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(addresses[static_cast<std::size_t>(index)]);
        SOCKET b = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        ::bind(b, reinterpret_cast<sockaddr*>(&local), 128);
        INTERFACE_INFO list[13];
        if (::WSAIoctl(b, SIO_GET_INTERFACE_LIST, nullptr, 0, list, sizeof list, &returned, nullptr,
                       nullptr) == 0) {
            for (DWORD i = 0; i < returned / sizeof(INTERFACE_INFO); ++i)
                if ((list[i].iiFlags & IFF_UP) &&
                    ntohl(list[i].iiAddress.AddressIn.sin_addr.s_addr) == through)
                    routeMask = ntohl(list[i].iiNetmask.AddressIn.sin_addr.s_addr);
        }
        ::closesocket(b);
    }
    return routeMask | 0xFF000000u;
}

void removeStored() {
    ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kSearchKey, "Search1");
}

kmxtest::LoadedLibrary& library() {
    static kmxtest::LoadedLibrary loaded;
    return loaded;
}

}  // namespace

KMX_BENCH_ROWS {
    static WSADATA data;
    ::WSAStartup(0x0002, &data);
    const struct {
        int count;
        int iterations;
    } sizes[] = {{1, 40}, {100, 3}, {1000, 1}};
    for (const auto& size : sizes) {
        auto params = std::make_shared<std::string>(entries(size.count));
        auto addresses = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < size.count; ++i)
            addresses->push_back("10." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
                                 ".1");
        kmxbench::addRow({"RegisterRemoteSubnetsKmx " + std::to_string(size.count) + " entries",
                          [params] {
                              removeStored();
                              library().params("RegisterRemoteSubnetsKmx")(params->c_str());
                          },
                          [addresses] {
                              for (const std::string& a : *addresses) bareMask(a.c_str());
                          },
                          size.iterations, nullptr, removeStored});
    }
}
