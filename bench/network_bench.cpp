// RegisterRemoteSubnetsKmx with 1, 100 and 1,000 address-only entries, beside its floor: one host
// lookup, one snapshot of the route and address tables with every entry matched in memory, the
// read and write of "Search1" (the 64-bit view, as the library writes it) with the same stored
// text, and one discovery through the floor's client of its run. The design's cost, printed
// beside it: one route query per entry on one socket (how Windows itself decides an address's
// route, the same query the product's transport relies on) with, once a route leaves through one
// of the host's addresses, one interface list per registration, and the client library loaded and
// freed within the call. Every round starts without "Search1", checked; within a round all sides
// append to it alike.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bare_client.h"
#include "bench.h"
#include "bench_library.h"
#include "net/dotted_quad.h"
#include "net/socket_headers.h"

namespace kmxbench {

namespace {

const char kSearchKey[] = "Software\\Norvane Imaging\\Kmx\\Shared\\Vlp3\\Settings\\Ruz";
const char kSearchValue[] = "Search1";

std::string address(int i) {
    return "10." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ".1";
}

std::string params(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += address(i) + ";";
    return "<RemoteSubnets>" + list + "</RemoteSubnets>";
}

// The registration's socket for the route queries, host addresses and interface list, each made
// or asked once.
class FloorMasks {
public:
    FloorMasks() = default;
    FloorMasks(const FloorMasks&) = delete;
    FloorMasks& operator=(const FloorMasks&) = delete;
    ~FloorMasks() {
        if (routeSocket != INVALID_SOCKET) ::closesocket(routeSocket);
    }

    std::uint32_t routeMask(std::uint32_t remote) {
        sockaddr_in target = {};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(remote);
        if (routeSocket == INVALID_SOCKET) routeSocket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        char answer[1024] = {};
        DWORD returned = 0;
        if (::WSAIoctl(routeSocket, SIO_ROUTING_INTERFACE_QUERY, &target, sizeof target, answer,
                       sizeof answer, &returned, nullptr, nullptr) != 0)
            return 0;
        const std::uint32_t through =
            ntohl(reinterpret_cast<sockaddr_in*>(answer)->sin_addr.s_addr);
        if (!lookedUp) lookUp();
        if (std::find(host.begin(), host.end(), through) == host.end()) return 0;
        if (!listed) list(through);
        for (const INTERFACE_INFO& entry : interfaces)
            if ((entry.iiFlags & IFF_UP) &&
                ntohl(entry.iiAddress.AddressIn.sin_addr.s_addr) == through)
                return ntohl(entry.iiNetmask.AddressIn.sin_addr.s_addr);
        return 0;
    }

private:
    void lookUp() {
        lookedUp = true;
        char name[256] = {};
        if (::gethostname(name, sizeof name) != 0) return;
        const hostent* found = ::gethostbyname(name);
        if (!found) return;
        for (char** a = found->h_addr_list; *a; ++a) {
            in_addr one;
            std::memcpy(&one, *a, sizeof one);
            host.push_back(ntohl(one.s_addr));
        }
    }
    void list(std::uint32_t local) {
        sockaddr_in bound = {};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(local);
        SOCKET b = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        ::bind(b, reinterpret_cast<sockaddr*>(&bound), sizeof bound);
        std::vector<INTERFACE_INFO> buffer(64);
        DWORD returned = 0;
        if (::WSAIoctl(b, SIO_GET_INTERFACE_LIST, nullptr, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size() * sizeof(INTERFACE_INFO)), &returned,
                       nullptr, nullptr) == 0) {
            buffer.resize(returned / sizeof(INTERFACE_INFO));
            interfaces = buffer;
            listed = true;
        }
        ::closesocket(b);
    }
    SOCKET routeSocket = INVALID_SOCKET;
    bool lookedUp = false, listed = false;
    std::vector<std::uint32_t> host;
    std::vector<INTERFACE_INFO> interfaces;
};

// The masks from one snapshot of the route and address tables: for each entry the route of the
// longest prefix (the lowest metric among equals), the address of its interface, and that
// address's mask where it is one of the host's own addresses, as the route query answers.
class SnapshotMasks {
public:
    SnapshotMasks() {
        ULONG size = 0;
        ::GetIpForwardTable(nullptr, &size, FALSE);
        routes.resize(size);
        if (::GetIpForwardTable(reinterpret_cast<MIB_IPFORWARDTABLE*>(routes.data()), &size,
                                FALSE) != NO_ERROR)
            routes.clear();
        size = 0;
        ::GetIpAddrTable(nullptr, &size, FALSE);
        addresses.resize(size);
        if (::GetIpAddrTable(reinterpret_cast<MIB_IPADDRTABLE*>(addresses.data()), &size, FALSE) !=
            NO_ERROR)
            addresses.clear();
        char name[256] = {};
        if (::gethostname(name, sizeof name) != 0) return;
        if (const hostent* found = ::gethostbyname(name))
            for (char** a = found->h_addr_list; *a; ++a) {
                in_addr one;
                std::memcpy(&one, *a, sizeof one);
                host.push_back(ntohl(one.s_addr));
            }
    }

    std::uint32_t routeMask(std::uint32_t remote) const {
        if (routes.empty() || addresses.empty()) return 0;
        const auto* table = reinterpret_cast<const MIB_IPFORWARDTABLE*>(routes.data());
        const MIB_IPFORWARDROW* best = nullptr;
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const MIB_IPFORWARDROW& route = table->table[i];
            const std::uint32_t mask = ntohl(route.dwForwardMask);
            if ((remote & mask) != ntohl(route.dwForwardDest)) continue;
            if (!best || mask > ntohl(best->dwForwardMask) ||
                (mask == ntohl(best->dwForwardMask) &&
                 route.dwForwardMetric1 < best->dwForwardMetric1))
                best = &route;
        }
        if (!best) return 0;
        const auto* local = reinterpret_cast<const MIB_IPADDRTABLE*>(addresses.data());
        for (DWORD i = 0; i < local->dwNumEntries; ++i) {
            const MIB_IPADDRROW& row = local->table[i];
            if (row.dwIndex != best->dwForwardIfIndex) continue;
            const std::uint32_t through = ntohl(row.dwAddr);
            if (std::find(host.begin(), host.end(), through) == host.end()) return 0;
            return ntohl(row.dwMask);
        }
        return 0;
    }

private:
    std::vector<BYTE> routes, addresses;
    std::vector<std::uint32_t> host;
};

HKEY openSearchKey() {
    HKEY key = nullptr;
    ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSearchKey, 0, nullptr, 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    return key;
}

// "Search1" as stored, or "" when it is not.
std::string storedSettings() {
    HKEY key = openSearchKey();
    DWORD size = 0;
    std::string text;
    if (::RegQueryValueExA(key, kSearchValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        text.resize(size);
        ::RegQueryValueExA(key, kSearchValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&text[0]),
                           &size);
        text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    }
    ::RegCloseKey(key);
    return text;
}

bool removeStored() {
    HKEY key = openSearchKey();
    ::RegDeleteValueA(key, kSearchValue);
    DWORD size = 0;
    const bool gone = ::RegQueryValueExA(key, kSearchValue, nullptr, nullptr, nullptr, &size) ==
                      ERROR_FILE_NOT_FOUND;
    ::RegCloseKey(key);
    return gone;
}

// The entries' stored form appended to "Search1" in one read and one write.
void storeEntries(const std::string& added) {
    HKEY key = openSearchKey();
    DWORD size = 0;
    std::string text;
    const char kTail[] = "</RemoteSubnets>";
    if (::RegQueryValueExA(key, kSearchValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        text.resize(size);
        ::RegQueryValueExA(key, kSearchValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&text[0]),
                           &size);
        text.resize(std::strlen(text.c_str()));
        text.insert(text.rfind(kTail), added);
    } else {
        text = "<LocalSubnets>1</LocalSubnets><RemoteSubnets>" + added + kTail;
    }
    ::RegSetValueExA(key, kSearchValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
    ::RegCloseKey(key);
}

std::string storedForm(const std::vector<std::string>& texts,
                       const std::vector<std::uint32_t>& remotes,
                       const std::vector<std::uint32_t>& masks) {
    std::string added;
    for (std::size_t i = 0; i < remotes.size(); ++i)
        added += texts[i] +
                 "|1:" + kmx::formatDottedQuad(kmx::classfulMask(remotes[i]) | masks[i]) + ";";
    return added;
}

// The floor: one snapshot, every entry matched in memory, one discovery on the run's client.
void floorRegistration(const std::vector<std::uint32_t>& remotes,
                       const std::vector<std::string>& texts) {
    const SnapshotMasks snapshot;
    std::vector<std::uint32_t> masks;
    for (std::uint32_t remote : remotes) masks.push_back(snapshot.routeMask(remote));
    storeEntries(storedForm(texts, remotes, masks));
    roundClient().call("KmxDiscovery", "NETWORK_TRANSPORT", "");
}

// The design's cost: one route query per entry, and a client loaded for the discovery alone.
void perEntryRegistration(const std::vector<std::uint32_t>& remotes,
                          const std::vector<std::string>& texts) {
    FloorMasks perEntry;
    std::vector<std::uint32_t> masks;
    for (std::uint32_t remote : remotes) masks.push_back(perEntry.routeMask(remote));
    storeEntries(storedForm(texts, remotes, masks));
    BareClient client(clientLibraryPath());
    client.call("KmxDiscovery", "NETWORK_TRANSPORT", "");
}

const char kRouteQueryPerEntry[] =
    "one route query per entry, the way Windows decides each address's route (about 2 ms an "
    "entry under Wine), and the client library loaded and freed within the call";

}  // namespace

KMX_BENCH_ROWS {
    static WSADATA data;
    ::WSAStartup(0x0002, &data);
    for (int count : {1, 100, 1000}) {
        const auto text = std::make_shared<std::string>(params(count));
        const auto texts = std::make_shared<std::vector<std::string>>();
        const auto remotes = std::make_shared<std::vector<std::uint32_t>>();
        for (int i = 0; i < count; ++i) {
            texts->push_back(address(i));
            remotes->push_back(ntohl(::inet_addr(address(i).c_str())));
        }
        // Every side stores the same text, checked once before timing.
        auto sameStored = [text, texts, remotes] {
            removeStored();
            benchLibrary().params("RegisterRemoteSubnetsKmx")(text->c_str());
            const std::string viaExport = storedSettings();
            for (auto side : {floorRegistration, perEntryRegistration}) {
                removeStored();
                holdRoundClient();
                side(*remotes, *texts);
                releaseRoundClient();
                if (storedSettings() != viaExport)
                    std::printf("  (a floor stores other text than the export: %s)\n",
                                storedSettings().substr(0, 120).c_str());
            }
        };
        Row row(
            "RegisterRemoteSubnetsKmx " + std::to_string(count) + " entries",
            [text] {
                noteAnswer(benchLibrary().params("RegisterRemoteSubnetsKmx")(text->c_str()));
            },
            [texts, remotes] { floorRegistration(*remotes, *texts); }, 1, sameStored,
            [] { removeStored(); });
        addRow(floorHoldsClient(row)
                   .sameDesign([texts, remotes] { perEntryRegistration(*remotes, *texts); },
                               kRouteQueryPerEntry)
                   .resetBy(removeStored));
    }
}

}  // namespace kmxbench
