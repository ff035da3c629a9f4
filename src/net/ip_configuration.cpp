/*
 * Answers questions about the local host's addresses by asking the system again rather than
 * trusting earlier answers. The IPv4 queries refresh `lookup` from a host-name lookup, then derive
 * networks, broadcast addresses and routes from an index into it, taking masks from the socket
 * stack's interface list. For address texts, IPConfigurationV4 converts to and from those IPv4
 * queries, while IPConfigurationV4V6 walks the adapters and fills `table`. An index is only a
 * position in the latest answer, so it holds only while the host's addresses stay the same.
 */
#include "net/ip_configuration.h"

#include <cstdlib>
#include <cstring>

#include "foundation/exception.h"
#include "foundation/os_version.h"
#include "foundation/unique.h"
#include "net/dotted_quad.h"
#include "net/interface_queries.h"
#include "net/ip_library.h"
#include "net/sized_buffer.h"
#include "net/socket.h"

namespace kmx {

namespace {

constexpr DWORD kAddressTextCapacity = 1024;
constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr DWORD kSoftwareLoopback = 24;
constexpr DWORD kTunnel = 131;

IpLibrary& ip() {
    return IpLibrary::instance();
}

struct AddrInfoTraits {
    using type = addrinfo*;
    static type invalid() noexcept { return nullptr; }
    static void close(type list) noexcept { ip().freeaddrinfo(list); }
};
using UniqueAddrInfo = Unique<AddrInfoTraits>;

// A failed conversion gives an empty text, which callers keep in their lists, so it still takes up
// an index in the address table.
std::string unicastText(const IP_ADAPTER_UNICAST_ADDRESS& unicast) {
    char text[kAddressTextCapacity] = {};
    DWORD size = sizeof text;
    if (ip().WSAAddressToStringA(unicast.Address.lpSockaddr, unicast.Address.iSockaddrLength,
                                 nullptr, text, &size) != 0)
        return std::string();
    return text;
}

// The adapters of the system but loopback and tunnels, in the system's order. Empty when the
// query fails.
class AdapterWalk {
public:
    AdapterWalk() {
        const ULONG answer = buffer.fill([](void* memory, ULONG* size) {
            return ip().GetAdaptersAddresses(AF_UNSPEC, 0, nullptr,
                                             static_cast<IP_ADAPTER_ADDRESSES*>(memory), size);
        });
        if (answer != ERROR_SUCCESS) return;
        for (auto* a = buffer.as<IP_ADAPTER_ADDRESSES>(); a; a = a->Next)
            if (isWalkedAdapter(a->IfType)) adapters.push_back(a);
    }
    const std::vector<IP_ADAPTER_ADDRESSES*>& list() const { return adapters; }

    static bool isUp(const IP_ADAPTER_ADDRESSES* adapter) {
        return adapter->OperStatus == IfOperStatusUp;
    }
    static std::vector<std::string> texts(const IP_ADAPTER_ADDRESSES* adapter) {
        std::vector<std::string> out;
        for (auto* u = adapter->FirstUnicastAddress; u; u = u->Next) out.push_back(unicastText(*u));
        return out;
    }

private:
    SizedBuffer buffer;
    // These point into `buffer`, so an adapter taken from list() is valid only while its
    // AdapterWalk lives. Callers that use the entries therefore keep a named walk.
    std::vector<IP_ADAPTER_ADDRESSES*> adapters;
};

// The dotted text of what `query` answers; `text` untouched when it answers false.
template <class Query>
bool asDottedText(Query&& query, std::string& text) {
    std::uint32_t value = 0;
    if (!query(value)) return false;
    text = formatDottedQuad(value);
    return true;
}

// A text shorter than four characters, even an empty one, simply compares unequal; nothing is
// thrown.
bool startsWithLinkLocal(const std::string& text) {
    return text.compare(0, 4, "fe80") == 0;
}

}  // namespace

bool isWalkedAdapter(unsigned long ifType) {
    return ifType != kSoftwareLoopback && ifType != kTunnel;
}

IPConfigurationProxy::~IPConfigurationProxy() = default;

// ---- the IPv4 queries ----

AddressCount IPConfigurationProxy::getAddressCount() {
    lookup = lookUpLocalHost();
    return static_cast<AddressCount>(lookup.addresses.size());
}

// Looks the host up again on each call and checks the index against that new answer, so a list
// that has shrunk since the caller counted gives false instead of a read past the end.
bool IPConfigurationProxy::getAddress(AddressIndex index, std::uint32_t& address) {
    const AddressCount count = getAddressCount();
    if (index < 0 || index >= count) return false;
    address = lookup.addresses[static_cast<std::size_t>(index)];
    return true;
}

// Clears `mask` first, so it is 0 on every failure. The index is turned into an address, and that
// address is then sought among the interfaces that are up, since the host-name lookup itself
// carries no masks.
bool IPConfigurationProxy::getSubnetMask(AddressIndex index, std::uint32_t& mask) {
    mask = 0;
    return guarded([&] {
        std::uint32_t address = 0;
        getAddress(index, address);
        const SocketAddress local(address, 0);
        UdpSocket socket(local);
        socket.bind(local);
        std::vector<INTERFACE_INFO> entries;
        return interfaceList(socket, entries) && upInterfaceMask(entries, address, mask);
    });
}

bool IPConfigurationProxy::getNetwork(AddressIndex index, std::uint32_t& network) {
    std::uint32_t address = 0, mask = 0;
    if (!getAddress(index, address) || !getSubnetMask(index, mask)) return false;
    network = address & mask;
    return true;
}

bool IPConfigurationProxy::getNetworkText(AddressIndex index, std::string& text) {
    return asDottedText([&](std::uint32_t& value) { return getNetwork(index, value); }, text);
}

bool IPConfigurationProxy::getBroadcast(AddressIndex index, std::uint32_t& broadcast) {
    std::uint32_t mask = 0, network = 0;
    if (!getSubnetMask(index, mask) || !getNetwork(index, network)) return false;
    broadcast = ~mask | network;
    return true;
}

bool IPConfigurationProxy::getBroadcastText(AddressIndex index, std::string& text) {
    return asDottedText([&](std::uint32_t& value) { return getBroadcast(index, value); }, text);
}

bool IPConfigurationProxy::isLocalAddress(std::uint32_t address) {
    getAddressCount();
    for (std::uint32_t local : lookup.addresses)
        if (local == address) return true;
    return false;
}

// The system answers with a local address, not an index, so the answer is matched against the
// host-name lookup. If the lookup does not list that address, the result is false and `index`
// keeps its value.
bool IPConfigurationProxy::getRouteIndex(std::uint32_t destination, AddressIndex& index) {
    return guarded([&] {
        SocketAddress target(destination, 0);
        UdpSocket socket(target);
        if (routeNotAsked(index)) return true;
        SocketAddress routed;
        if (!routingInterface(socket, target.get(), target.getLength(), routed)) return false;
        const std::uint32_t through = routed.getIPv4Address();
        const AddressCount count = getAddressCount();
        for (AddressIndex i = 0; i < static_cast<AddressIndex>(count); ++i) {
            std::uint32_t address = 0;
            if (getAddress(i, address) && address == through) {
                index = i;
                return true;
            }
        }
        return false;
    });
}

bool IPConfigurationProxy::getInterfaceAddresses(std::uint32_t address, TextList& list) {
    return guarded([&] {
        UdpSocket socket(SocketAddress(address, 0));
        std::vector<INTERFACE_INFO> entries;
        // A failed list query still answers true, with nothing appended; only an exception caught
        // by guarded() gives false.
        if (!interfaceList(socket, entries)) return true;
        for (const INTERFACE_INFO& entry : entries) {
            const std::uint32_t held = hostOrder(entry.iiAddress.AddressIn);
            if (held != kLoopback) list.push_back(formatDottedQuad(held));
        }
        return true;
    });
}

std::uint32_t IPConfigurationProxy::getHostMask(std::uint32_t address) {
    std::uint32_t result = 0;
    const AddressCount count = getAddressCount();
    for (AddressIndex i = 0; i < static_cast<AddressIndex>(count); ++i) {
        std::uint32_t local = 0, mask = 0;
        if (!getAddress(i, local)) continue;
        if ((local & classfulMask(local)) != (address & classfulMask(address))) continue;
        if (getSubnetMask(i, mask)) result = ~mask;
    }
    return result;
}

bool IPConfigurationProxy::getLocalSubnets(std::string& text) {
    std::string joined;
    const AddressCount count = getAddressCount();
    for (AddressIndex i = 0; i < static_cast<AddressIndex>(count); ++i) {
        std::string network;
        std::uint32_t mask = 0;
        // One address without a mask fails the whole query, and `text` stays untouched because the
        // pieces are gathered in `joined`.
        if (!getNetworkText(i, network) || !getSubnetMask(i, mask)) return false;
        joined += ";" + network + ":" + formatDottedQuad(mask);
    }
    text = joined.empty() ? joined : joined.substr(1);
    return true;
}

// ---- IPv4 only ----

AddressCount IPConfigurationV4::loadAllAddresses() {
    return getAddressCount();
}

bool IPConfigurationV4::getAddressText(AddressIndex index, std::string& text) {
    return asDottedText([&](std::uint32_t& value) { return getAddress(index, value); }, text);
}

AddressCount IPConfigurationV4::getAdapterCount() {
    return getAddressCount();
}

bool IPConfigurationV4::getLinkLocalScopeId(const std::string&, unsigned long& scopeId) {
    scopeId = 0;
    return true;
}

// Here each IPv4 address stands for one adapter, so adapter 1 is address index 0 and the list
// gains exactly one text.
bool IPConfigurationV4::getAdapterAddresses(int number, TextList& list) {
    std::string text;
    if (number < 1 || number > getAddressCount() ||
        !getAddressText(static_cast<AddressIndex>(number - 1), text))
        return false;
    list.push_back(text);
    return true;
}

bool IPConfigurationV4::isLocalAddressText(const std::string& text) {
    return isLocalAddress(parseDottedQuad(text));
}

bool IPConfigurationV4::getRouteIndexText(const std::string& destination, AddressIndex& index) {
    return getRouteIndex(parseDottedQuad(destination), index);
}

bool IPConfigurationV4::getInterfaceAddressesText(const std::string& text, TextList& list) {
    return getInterfaceAddresses(parseDottedQuad(text), list);
}

// ---- IPv4 and IPv6 ----

AddressCount IPConfigurationV4V6::loadAllAddresses() {
    table.clear();
    AdapterWalk walk;
    for (const IP_ADAPTER_ADDRESSES* adapter : walk.list()) {
        if (!AdapterWalk::isUp(adapter)) continue;
        // The key is computed before operator[] inserts the entry, so the keys run 0, 1, 2 without
        // gaps.
        for (const std::string& text : AdapterWalk::texts(adapter))
            table[static_cast<AddressIndex>(table.size())] = text;
    }
    return static_cast<AddressCount>(table.size());
}

bool IPConfigurationV4V6::getAddressText(AddressIndex index, std::string& text) {
    loadAllAddresses();
    // find() is used because operator[] would add an empty entry for an unknown index.
    auto entry = table.find(index);
    if (entry == table.end()) return false;
    text = entry->second;
    return true;
}

AddressCount IPConfigurationV4V6::getAdapterCount() {
    return static_cast<AddressCount>(AdapterWalk().list().size());
}

bool IPConfigurationV4V6::getLinkLocalScopeId(const std::string& addressText,
                                              unsigned long& scopeId) {
    std::string candidate;
    bool haveCandidate = false, matched = false;
    AdapterWalk walk;
    for (const IP_ADAPTER_ADDRESSES* adapter : walk.list()) {
        if (!AdapterWalk::isUp(adapter)) continue;
        for (const std::string& text : AdapterWalk::texts(adapter)) {
            // Both flags are needed because the link-local text may come before or after the
            // wanted address. The break leaves only the inner loop, but with both flags set each
            // later adapter stops here at once, so the candidate is kept.
            if (haveCandidate && matched) break;
            if (startsWithLinkLocal(text)) {
                candidate = text;
                haveCandidate = true;
            }
            if (text == addressText) matched = true;
        }
        if (!matched) haveCandidate = false;
    }
    if (!startsWithLinkLocal(candidate)) {
        scopeId = 0;
        return true;
    }
    const std::size_t percent = candidate.find('%');
    if (percent != std::string::npos)
        scopeId = std::strtoul(candidate.c_str() + percent + 1, nullptr, 10);
    return true;
}

// Numbers count the adapters that are down as well, in step with getAdapterCount(). For one of
// those the answer is true with nothing appended.
bool IPConfigurationV4V6::getAdapterAddresses(int number, TextList& list) {
    AdapterWalk walk;
    if (number < 1 || static_cast<std::size_t>(number) > walk.list().size()) return false;
    const IP_ADAPTER_ADDRESSES* adapter = walk.list()[static_cast<std::size_t>(number - 1)];
    if (AdapterWalk::isUp(adapter))
        for (const std::string& text : AdapterWalk::texts(adapter)) list.push_back(text);
    return true;
}

// The comparison is exact, so the caller must write the address as the system does, including any
// "%" scope suffix.
bool IPConfigurationV4V6::isLocalAddressText(const std::string& text) {
    loadAllAddresses();
    for (const auto& entry : table)
        if (entry.second == text) return true;
    return false;
}

bool IPConfigurationV4V6::getRouteIndexText(const std::string& destination, AddressIndex& index) {
    return guarded([&] {
        addrinfo hints = {};
        // The family is left open, so IPv4 and IPv6 both resolve; naming one socket type avoids a
        // repeated entry per type. No flag demands a numeric address, so a host name is accepted
        // too, and only the first result is used.
        hints.ai_socktype = SOCK_DGRAM;
        UniqueAddrInfo resolved;
        if (ip().getaddrinfo(destination.c_str(), nullptr, &hints, resolved.receive()) != 0 ||
            !resolved)
            return false;
        const addrinfo& first = *resolved.get();
        const int length = static_cast<int>(first.ai_addrlen);
        UdpSocket socket(SocketAddress(first.ai_addr, length));
        if (routeNotAsked(index)) return true;
        SocketAddress routed;
        if (!routingInterface(socket, first.ai_addr, length, routed)) return false;
        char text[kAddressTextCapacity] = {};
        DWORD size = sizeof text;
        // The table texts come from this same conversion, which is why the routed address can be
        // found by plain string comparison.
        if (ip().WSAAddressToStringA(routed.get(), SocketAddress::kStorageSize, nullptr, text,
                                     &size) != 0)
            return false;
        loadAllAddresses();
        for (const auto& entry : table) {
            if (entry.second == text) {
                index = entry.first;
                return true;
            }
        }
        return false;
    });
}

// The address argument plays no part here: every text in the table is appended, whichever adapter
// it belongs to.
bool IPConfigurationV4V6::getInterfaceAddressesText(const std::string&, TextList& list) {
    loadAllAddresses();
    for (const auto& entry : table) list.push_back(entry.second);
    return true;
}

std::unique_ptr<IPConfigurationProxy> createIPConfiguration() {
    if (OsVersion::instance().isXpOrLater())
        return std::unique_ptr<IPConfigurationProxy>(new IPConfigurationV4V6());
    return std::unique_ptr<IPConfigurationProxy>(new IPConfigurationV4());
}

}  // namespace kmx
