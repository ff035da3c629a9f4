// The local host's IP configuration, asked of the system at the moment of each query: its IPv4
// addresses with their masks, networks and broadcast addresses, the local address the system would
// use to reach a destination, and (from Windows XP on) the unicast address texts of every adapter.
// Indexes are signed 16-bit, counts 16-bit; IPv4 values are in host order (see dotted_quad.h).
//
// Queries answer false (or 0, or leave the output unchanged) when they cannot answer. The route
// and mask queries and the interface list catch every failure of the Exception family inside them;
// the others let IpLibrary's set-up failure propagate. An object is used by one thread.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/local_host.h"

namespace kmx {

using AddressIndex = std::int16_t;
using AddressCount = std::uint16_t;
using TextList = std::list<std::string>;  // answers are appended at the end

// Whether the adapter walk lists an adapter of this interface type: every type but the software
// loopback (24) and tunnels (131), whose addresses are not where this host's devices live.
bool isWalkedAdapter(unsigned long ifType);

// The IPv4 queries are the same on every Windows and answer from a copy of the last host-name
// lookup; only the queries over address texts and adapters differ between the two
// configurations, and only those are virtual.
class IPConfigurationProxy {
public:
    virtual ~IPConfigurationProxy() = 0;

    // The IPv4 addresses of the host-name lookup of the local host; 0 when it fails.
    AddressCount getAddressCount();
    virtual AddressCount loadAllAddresses() = 0;
    virtual bool getAddressText(AddressIndex index, std::string& text) = 0;
    bool getAddress(AddressIndex index, std::uint32_t& address);
    virtual AddressCount getAdapterCount() = 0;
    virtual bool getLinkLocalScopeId(const std::string& addressText, unsigned long& scopeId) = 0;
    // `number` counts from 1.
    virtual bool getAdapterAddresses(int number, TextList& list) = 0;
    // The mask of the up interface holding address `index`; false and 0 when there is none.
    bool getSubnetMask(AddressIndex index, std::uint32_t& mask);
    bool getNetworkText(AddressIndex index, std::string& text);
    bool getNetwork(AddressIndex index, std::uint32_t& network);
    bool getBroadcastText(AddressIndex index, std::string& text);
    bool getBroadcast(AddressIndex index, std::uint32_t& broadcast);
    virtual bool isLocalAddressText(const std::string& text) = 0;
    bool isLocalAddress(std::uint32_t address);
    virtual bool getRouteIndexText(const std::string& destination, AddressIndex& index) = 0;
    // The index of the local address the system routes `destination` through.
    bool getRouteIndex(std::uint32_t destination, AddressIndex& index);
    virtual bool getInterfaceAddressesText(const std::string& text, TextList& list) = 0;
    // Every interface address but 127.0.0.1, up or down, in the system's order.
    bool getInterfaceAddresses(std::uint32_t address, TextList& list);
    std::uint32_t getHostMask(std::uint32_t address);
    // "network:mask" of every address, joined by ";"; empty (and true) without addresses.
    bool getLocalSubnets(std::string& text);

protected:
    HostLookup lookup;  // the last lookup's answer
};

// Before Windows XP: IPv4 only.
class IPConfigurationV4 : public IPConfigurationProxy {
public:
    ~IPConfigurationV4() override = default;
    AddressCount loadAllAddresses() override;
    bool getAddressText(AddressIndex index, std::string& text) override;
    AddressCount getAdapterCount() override;
    bool getLinkLocalScopeId(const std::string& addressText, unsigned long& scopeId) override;
    bool getAdapterAddresses(int number, TextList& list) override;
    bool isLocalAddressText(const std::string& text) override;
    bool getRouteIndexText(const std::string& destination, AddressIndex& index) override;
    bool getInterfaceAddressesText(const std::string& text, TextList& list) override;
};

// Windows XP and later: the IPv4 queries plus a table of every unicast address text (IPv4 and
// IPv6) of the adapters that are up, rebuilt on every table query.
class IPConfigurationV4V6 : public IPConfigurationProxy {
public:
    ~IPConfigurationV4V6() override = default;
    AddressCount loadAllAddresses() override;
    bool getAddressText(AddressIndex index, std::string& text) override;
    // Adapters that are neither loopback nor tunnel, up or down.
    AddressCount getAdapterCount() override;
    bool getLinkLocalScopeId(const std::string& addressText, unsigned long& scopeId) override;
    bool getAdapterAddresses(int number, TextList& list) override;
    bool isLocalAddressText(const std::string& text) override;
    bool getRouteIndexText(const std::string& destination, AddressIndex& index) override;
    bool getInterfaceAddressesText(const std::string& text, TextList& list) override;

private:
    std::map<AddressIndex, std::string> table;
};

// IPConfigurationV4V6 on Windows XP and later, IPConfigurationV4 before. Makes no system call.
std::unique_ptr<IPConfigurationProxy> createIPConfiguration();

}  // namespace kmx
