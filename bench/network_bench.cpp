// RegisterRemoteSubnetsKmx with 1, 100 and 1,000 address-only entries, beside its floor: one host
// lookup and, once a route leaves through one of its addresses, one interface list per
// registration, one route query per entry on one socket, the read and write of "Search1" (the 64-bit view, as
// the library writes it) with the same stored text, and one discovery. Every round starts without
// "Search1", checked; within a round both sides append to it alike.
#include "net/socket_headers.h"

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

void floorRegistration(const std::vector<std::uint32_t>& remotes,
                       const std::vector<std::string>& texts, bool freshClient) {
    FloorMasks masks;
    std::string added;
    for (std::size_t i = 0; i < remotes.size(); ++i) {
        const std::uint32_t mask = kmx::classfulMask(remotes[i]) | masks.routeMask(remotes[i]);
        added += texts[i] + "|1:" + kmx::formatDottedQuad(mask) + ";";
    }
    storeEntries(added);
    if (freshClient) {
        BareClient client(clientLibraryPath());
        client.call("KmxDiscovery", "NETWORK_TRANSPORT", "");
    } else {
        keptClient(clientLibraryPath()).call("KmxDiscovery", "NETWORK_TRANSPORT", "");
    }
}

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
        // Both sides store the same text, checked once before timing.
        auto sameStored = [text, texts, remotes] {
            removeStored();
            benchLibrary().params("RegisterRemoteSubnetsKmx")(text->c_str());
            const std::string viaExport = storedSettings();
            removeStored();
            floorRegistration(*remotes, *texts, false);
            if (storedSettings() != viaExport)
                std::printf("  (the floor stores other text than the export: %s)\n",
                            viaExport.substr(0, 120).c_str());
        };
        addRow(Row("RegisterRemoteSubnetsKmx " + std::to_string(count) + " entries",
                   [text] {
                       noteAnswer(benchLibrary().params("RegisterRemoteSubnetsKmx")(text->c_str()));
                   },
                   [texts, remotes] { floorRegistration(*remotes, *texts, false); }, 1, sameStored,
                   [] { removeStored(); })
                   .sameDesign([texts, remotes] { floorRegistration(*remotes, *texts, true); },
                               kClientLoadedPerCall)
                   .resetBy(removeStored));
    }
}

}  // namespace kmxbench
