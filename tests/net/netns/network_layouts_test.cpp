// The IP configuration and RegisterRemoteSubnetsKmx on network layouts chosen by the test: each
// suite runs inside a network namespace that run_in_namespace.sh sets up for it (the layout's
// addresses, masks and routes are in that script), with Wine's real socket library and routing.
#include <gtest/gtest.h>
#include "net/socket_headers.h"  // the socket and IP-helper headers, before windows.h

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/proc_address.h"
#include "net/dotted_quad.h"
#include "net/ip_configuration.h"
#include "remote_subnets_fixture.h"

using kmx::AddressIndex;
using kmx::TextList;

namespace {

const char kNewValue[] = "<LocalSubnets>1</LocalSubnets><RemoteSubnets>";

class LayoutTest : public kmxtest::RemoteSubnetsTest {
protected:
    std::string libraryFileName() const override { return "hylayinst.dll"; }
    void requireLayout(const std::string& name) {
        const char* current = std::getenv("KMX_NET_LAYOUT");
        if (!current || name != current)
            GTEST_SKIP() << "runs inside the network namespace of layout " << name
                         << " (tests/net/netns/run_in_namespace.sh)";
        RemoteSubnetsTest::SetUp();
    }
    // The entries `list` is stored as on this layout.
    std::string storedAs(const std::string& list) {
        clean();
        EXPECT_EQ(0, registerSubnetList(list)) << list;
        const std::string value = stored();
        const std::string head = kNewValue, tail = "</RemoteSubnets>";
        if (value.compare(0, head.size(), head) != 0) return "<unexpected " + value + ">";
        return value.substr(head.size(), value.size() - head.size() - tail.size());
    }
    void expectStored(const std::vector<std::pair<const char*, const char*>>& cases) {
        for (const auto& c : cases) EXPECT_EQ(c.second, storedAs(c.first)) << c.first;
    }
    static bool contains(const TextList& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
};

// One fixture per layout; the script runs each suite inside its layout.
#define KMX_LAYOUT_FIXTURE(fixture, layoutName)              \
    class fixture : public LayoutTest {                      \
    protected:                                               \
        void SetUp() override { requireLayout(layoutName); } \
    }
KMX_LAYOUT_FIXTURE(Layout_two_networks, "two-networks");
KMX_LAYOUT_FIXTURE(Layout_routed_through_lan, "routed-through-lan");
KMX_LAYOUT_FIXTURE(Layout_no_route, "no-route");
KMX_LAYOUT_FIXTURE(Layout_interface_down, "interface-down");
KMX_LAYOUT_FIXTURE(Layout_tunnels, "tunnels");
KMX_LAYOUT_FIXTURE(Layout_many_interfaces, "many-interfaces");

const std::uint32_t kLan = 0xC0A8010A;     // 192.168.1.10/24
const std::uint32_t kTenNet = 0x0A000005;  // 10.0.0.5/8

TEST_F(Layout_two_networks, AddressesMasksAndSubnets) {
    auto ip = kmx::createIPConfiguration();
    ASSERT_EQ(2, ip->getAddressCount());
    std::uint32_t first = 0, second = 0, mask = 0;
    ASSERT_TRUE(ip->getAddress(0, first));
    ASSERT_TRUE(ip->getAddress(1, second));
    EXPECT_EQ(kLan, first);  // the default route's interface comes first
    EXPECT_EQ(kTenNet, second);
    EXPECT_FALSE(ip->getAddress(2, mask));
    EXPECT_FALSE(ip->getAddress(-1, mask));

    EXPECT_TRUE(ip->getSubnetMask(0, mask));
    EXPECT_EQ(0xFFFFFF00u, mask);
    EXPECT_TRUE(ip->getSubnetMask(1, mask));
    EXPECT_EQ(0xFF000000u, mask);
    EXPECT_FALSE(ip->getSubnetMask(2, mask));
    EXPECT_EQ(0u, mask);

    std::string text;
    EXPECT_TRUE(ip->getNetworkText(0, text));
    EXPECT_EQ("192.168.1.0", text);
    EXPECT_TRUE(ip->getBroadcastText(0, text));
    EXPECT_EQ("192.168.1.255", text);
    EXPECT_TRUE(ip->getBroadcastText(1, text));
    EXPECT_EQ("10.255.255.255", text);
    EXPECT_TRUE(ip->getLocalSubnets(text));
    EXPECT_EQ("192.168.1.0:255.255.255.0;10.0.0.0:255.0.0.0", text);

    EXPECT_TRUE(ip->isLocalAddress(kTenNet));
    EXPECT_FALSE(ip->isLocalAddress(0x0A000006));
    EXPECT_EQ(0x00FFFFFFu, ip->getHostMask(0x0A090909));  // same class network as 10.0.0.5
    EXPECT_EQ(0x000000FFu, ip->getHostMask(0xC0A80163));
    EXPECT_EQ(0u, ip->getHostMask(0xAC100001));

    TextList interfaces;
    EXPECT_TRUE(ip->getInterfaceAddresses(kLan, interfaces));
    EXPECT_TRUE(contains(interfaces, "192.168.1.10"));
    EXPECT_TRUE(contains(interfaces, "10.0.0.5"));
    EXPECT_FALSE(contains(interfaces, "127.0.0.1"));
}

TEST_F(Layout_two_networks, RoutesPickTheLocalAddress) {
    auto ip = kmx::createIPConfiguration();
    const struct {
        std::uint32_t destination;
        AddressIndex index;
    } cases[] = {{0x0A010203, 1}, {0x0A000009, 1}, {0xC0A80163, 0}, {0xCB007109, 0}};
    for (const auto& c : cases) {
        AddressIndex index = -1;
        EXPECT_TRUE(ip->getRouteIndex(c.destination, index)) << c.destination;
        EXPECT_EQ(c.index, index) << c.destination;
    }
    // The address table of the newer systems: texts, and routes found in them.
    EXPECT_GE(ip->loadAllAddresses(), 2);
    EXPECT_TRUE(ip->isLocalAddressText("10.0.0.5"));
    AddressIndex index = -1;
    std::string text;
    EXPECT_TRUE(ip->getRouteIndexText("10.1.2.3", index));
    EXPECT_TRUE(ip->getAddressText(index, text));
    EXPECT_EQ("10.0.0.5", text);
    EXPECT_FALSE(ip->getRouteIndexText("not a host name here", index));
}

TEST_F(Layout_two_networks, AdaptersAndLinkLocalZones) {
    auto ip = kmx::createIPConfiguration();
    EXPECT_EQ(4, ip->getAdapterCount());  // both ends of both pairs; loopback is not counted
    // The adapter holding 192.168.1.10 also holds its fe80:: address; its zone is the answer.
    std::string zone;
    for (int number = 1; number <= ip->getAdapterCount(); ++number) {
        TextList texts;
        EXPECT_TRUE(ip->getAdapterAddresses(number, texts));
        if (!contains(texts, "192.168.1.10")) continue;
        for (const std::string& t : texts)
            if (t.compare(0, 4, "fe80") == 0 && t.find('%') != std::string::npos)
                zone = t.substr(t.find('%') + 1);
    }
    TextList none;
    EXPECT_FALSE(ip->getAdapterAddresses(0, none));
    EXPECT_FALSE(ip->getAdapterAddresses(ip->getAdapterCount() + 1, none));
    if (zone.empty()) GTEST_SKIP() << "no IPv6 link-local address in this namespace";
    unsigned long scope = 0;
    EXPECT_TRUE(ip->getLinkLocalScopeId("192.168.1.10", scope));
    EXPECT_EQ(std::strtoul(zone.c_str(), nullptr, 10), scope);
}

TEST_F(Layout_two_networks, ComputedMasks) {
    expectStored({
        {"10.1.2.3;", "10.1.2.3|1:255.0.0.0;"},              // routed through 10.0.0.5/8
        {"192.168.7.20;", "192.168.7.20|1:255.255.255.0;"},  // default route, class C
        {"172.16.0.1;", "172.16.0.1|1:255.255.255.0;"},      // class B out through the /24
        {"239.1.2.3;", "239.1.2.3|1:255.255.255.0;"},        // multicast keeps the route mask
        {"10.0.0.0:255.255.0.0;203.0.113.7;",
         "10.0.0.0|1:255.255.0.0;203.0.113.7|1:255.255.255.0;"},
        {"not-an-address;", "not-an-address|1:255.255.255.0;"},  // 255.255.255.255 via default
        // One registration, its entries leaving through either interface, in turn.
        {"10.1.2.3;192.168.7.20;10.9.9.9;172.16.0.1;",
         "10.1.2.3|1:255.0.0.0;192.168.7.20|1:255.255.255.0;10.9.9.9|1:255.0.0.0;"
         "172.16.0.1|1:255.255.255.0;"},
    });
}

TEST_F(Layout_two_networks, RegisteredRemoteDeviceIsFound) {
    kmxtest::expectRemoteDemoDeviceFoundOnlyAfter(library(), "203.0.113.0;");
    EXPECT_EQ(std::string(kNewValue) + "203.0.113.0|1:255.255.255.0;</RemoteSubnets>", stored());
}

TEST_F(Layout_routed_through_lan, ClassAAddressTakesTheLanMask) {
    auto ip = kmx::createIPConfiguration();
    AddressIndex index = -1;
    EXPECT_TRUE(ip->getRouteIndex(0x0A010203, index));
    EXPECT_EQ(0, index);
    expectStored({{"10.1.2.3;", "10.1.2.3|1:255.255.255.0;"},
                  {"172.16.0.1;", "172.16.0.1|1:255.255.255.0;"}});
}

TEST_F(Layout_no_route, ClassMaskAlone) {
    auto ip = kmx::createIPConfiguration();
    AddressIndex index = -1;
    EXPECT_FALSE(ip->getRouteIndex(0x0A010203, index));
    expectStored({{"10.1.2.3;", "10.1.2.3|1:255.0.0.0;"},
                  {"172.16.0.1;", "172.16.0.1|1:255.255.0.0;"},
                  {"203.0.113.7;", "203.0.113.7|1:255.255.255.0;"},
                  {"239.1.2.3;", "239.1.2.3|1:0.0.0.0;"},
                  {"192.168.1.77;", "192.168.1.77|1:255.255.255.0;"}});
}

TEST_F(Layout_interface_down, DownLinkIsListedButNotLookedUp) {
    auto ip = kmx::createIPConfiguration();
    TextList interfaces;
    EXPECT_TRUE(ip->getInterfaceAddresses(kTenNet, interfaces));
    EXPECT_TRUE(contains(interfaces, "10.0.0.5"));
    EXPECT_TRUE(contains(interfaces, "192.168.1.10"));
    EXPECT_FALSE(contains(interfaces, "127.0.0.1"));
    // The host lookup leaves out the address of the link that is down, so no index names it;
    // the address that is up has its mask.
    ASSERT_EQ(1, ip->getAddressCount());
    std::uint32_t address = 0, mask = 0;
    EXPECT_TRUE(ip->getAddress(0, address));
    EXPECT_EQ(kTenNet, address);
    EXPECT_TRUE(ip->getSubnetMask(0, mask));
    EXPECT_EQ(0xFF000000u, mask);
    // With its link down, the /24 is reached through 10.0.0.5 and the default route.
    AddressIndex index = -1;
    std::uint32_t through = 0;
    EXPECT_TRUE(ip->getRouteIndex(0xC0A80163, index));
    EXPECT_TRUE(ip->getAddress(index, through));
    EXPECT_EQ(kTenNet, through);
    expectStored({{"192.168.1.77;", "192.168.1.77|1:255.255.255.0;"},
                  {"10.1.2.3;", "10.1.2.3|1:255.0.0.0;"},
                  {"172.16.0.1;", "172.16.0.1|1:255.255.0.0;"}});
}

// The adapter walk leaves out the adapters the system reports as tunnels (131), beside loopback:
// the layout adds a sit, a gre and an ipip device and a tun device where the kernel has them.
// Wine 8 reports a tun device as "other" (1), and this test bed's kernel makes none of the other
// three: without a tunnel in Wine's own list the rule is held by AdapterWalkTest alone.
TEST_F(Layout_tunnels, TunnelAdaptersAreLeftOut) {
    HMODULE helper = ::GetModuleHandleA("iphlpapi.dll");
    if (!helper) helper = ::LoadLibraryA("iphlpapi.dll");
    ASSERT_TRUE(helper);
    const auto list =
        kmx::findProc<decltype(&::GetAdaptersAddresses)>(helper, "GetAdaptersAddresses");
    ULONG size = 0;
    list(AF_UNSPEC, 0, nullptr, nullptr, &size);
    std::vector<unsigned char> buffer(size);
    auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    ASSERT_EQ(static_cast<ULONG>(ERROR_SUCCESS), list(AF_UNSPEC, 0, nullptr, first, &size));
    int walked = 0, tunnels = 0;
    for (auto* a = first; a; a = a->Next) {
        std::printf("adapter %ls: type %lu\n", a->FriendlyName, a->IfType);
        if (a->IfType == IF_TYPE_TUNNEL) ++tunnels;
        if (a->IfType != IF_TYPE_TUNNEL && a->IfType != IF_TYPE_SOFTWARE_LOOPBACK) ++walked;
    }
    EXPECT_EQ(walked, kmx::createIPConfiguration()->getAdapterCount());
    if (tunnels == 0) GTEST_SKIP() << "Wine reports no adapter of this layout as a tunnel";
}

// More interface entries than a first guess of the list's size holds (20 and loopback): the list
// is asked again until it fits, so every address keeps its own mask.
TEST_F(Layout_many_interfaces, EveryAddressHasItsMask) {
    std::vector<std::pair<std::string, std::string>> held = {  // address, "network:mask"
        {"10.0.0.5", "10.0.0.0:255.255.0.0"}, {"192.168.1.10", "192.168.1.0:255.255.255.0"}};
    for (int n = 1; n <= 18; ++n) {
        const std::string network = "172.16." + std::to_string(n) + ".";
        held.push_back({network + "1", network + "0:255.255.255.0"});
    }
    auto ip = kmx::createIPConfiguration();
    std::string local;
    ASSERT_TRUE(ip->getLocalSubnets(local));
    TextList interfaces;
    EXPECT_TRUE(ip->getInterfaceAddresses(kLan, interfaces));
    for (const auto& h : held) {
        EXPECT_NE(std::string::npos, (";" + local + ";").find(";" + h.second + ";")) << h.second;
        EXPECT_TRUE(contains(interfaces, h.first)) << h.first;
    }
    expectStored({
        {"10.0.9.9;", "10.0.9.9|1:255.255.0.0;"},          // through 10.0.0.5/16
        {"172.16.17.9;", "172.16.17.9|1:255.255.255.0;"},  // through 172.16.17.1/24
        {"172.31.0.1;", "172.31.0.1|1:255.255.255.0;"},    // default route, the /24
    });
}

}  // namespace
