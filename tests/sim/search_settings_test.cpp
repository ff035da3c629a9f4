// The simulated client library's network transport: a remote device is found by a discovery on
// the network transport only while the search settings stored for its product ("Search1" of
// Software\<family>\Kmx\Shared\Vlp3\Settings\Ruz, the family chosen by the first two letters of
// the simulator's file name) list a subnet holding its address. Called directly, as the library
// would call it, with the settings written raw into the registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/unique.h"
#include "support/paths.h"
#include "support/registry.h"
#include "support/search_settings.h"
#include "support/simulator.h"

namespace {

// The simulator's own name (nvkm...) selects the Norvane Imaging family.
const std::string kSearchKey = kmxtest::searchKeyOf("Software\\Norvane Imaging");
const char kScenario[] = R"({"devices": [{"kind": "printer", "port": "FAR",
    "transport": "network", "address": "203.0.113.40", "remote": true}]})";

void removeSearchSettings() {
    kmx::UniqueKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSearchKey.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                        key.receive()) == ERROR_SUCCESS)
        ::RegDeleteValueA(key.get(), "Search1");
}

class Simulator {
public:
    Simulator()
        : module_(::LoadLibraryA((kmxtest::binDir() + kmxtest::clientLibraryName()).c_str())) {}
    template <class Fn>
    Fn get(const char* name) const {
        return reinterpret_cast<Fn>(::GetProcAddress(module_.get(), name));
    }
    explicit operator bool() const { return module_.get() != nullptr; }

private:
    kmx::UniqueModule module_;
};

TEST(SimulatorSearchSettings, ARemoteDeviceIsFoundOnlyInsideAStoredSubnet) {
    const struct {
        const char* search;  // null: no Search1
        DWORD type;
        const char* transport;
        int found;  // KmxEnumSpecificPrinter's answer after the discovery
    } cases[] = {
        {nullptr, REG_SZ, "NETWORK_TRANSPORT", ERROR_UNKNOWN_PORT},
        {"<LocalSubnets>1</LocalSubnets><RemoteSubnets>198.51.100.0|1:255.255.255.0;"
         "203.0.112.0|1:255.255.255.0;</RemoteSubnets>",
         REG_SZ, "NETWORK_TRANSPORT", ERROR_UNKNOWN_PORT},  // neighbours do not hold it
        {"<LocalSubnets>1</LocalSubnets><RemoteSubnets>198.51.100.0|1:255.255.255.0;"
         "203.0.0.0|1:255.255.0.0;</RemoteSubnets>",
         REG_SZ, "NETWORK_TRANSPORT", 0},
        {"<X>1</X><RemoteSubnets>203.0.113.0|1:255.255.255.0;</RemoteSubnets><Y>2</Y>", REG_SZ,
         "NETWORK_TRANSPORT", 0},
        {"<RemoteSubnets>203.0.113.0|1:255.255.255.0;</RemoteSubnets>", REG_SZ, "ALL_TRANSPORT", 0},
        {"<RemoteSubnets>203.0.113.0|1:255.255.255.0;</RemoteSubnets>", REG_SZ, "LOCAL_TRANSPORT",
         ERROR_UNKNOWN_PORT},
        {"<RemoteSubnets>203.0.113.0|1:255.255.255.0;", REG_SZ, "NETWORK_TRANSPORT",
         ERROR_UNKNOWN_PORT},  // never closed
        {"<RemoteSubnets>203.0.113.0:255.255.255.0;</RemoteSubnets>", REG_SZ, "NETWORK_TRANSPORT",
         ERROR_UNKNOWN_PORT},  // not the stored entry format
        {"<RemoteSubnets>203.0.113.0|1:255.255.255.0;</RemoteSubnets>", REG_BINARY,
         "NETWORK_TRANSPORT", ERROR_UNKNOWN_PORT},  // not a string
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i));
        removeSearchSettings();
        if (c.search)
            kmxtest::writeRaw(kSearchKey, "Search1", c.type,
                              std::string(c.search) + std::string(1, '\0'));
        const kmxtest::SimulatedDevices devices(kScenario);  // and a state of its own
        const Simulator sim;
        ASSERT_TRUE(sim);
        ASSERT_EQ(0, sim.get<int(__cdecl*)()>("KmxInitialize")());
        int client = 0;
        ASSERT_EQ(0, sim.get<int(__cdecl*)(int*, const char*)>("KmxGetClientId")(&client, ""));
        const auto enumPrinter =
            sim.get<int(__cdecl*)(int, const char*, int*)>("KmxEnumSpecificPrinter");
        int device = 0;
        EXPECT_EQ(ERROR_UNKNOWN_PORT, enumPrinter(client, "FAR", &device));
        EXPECT_EQ(0, sim.get<int(__cdecl*)(int, const char*, const char*)>("KmxDiscovery")(
                         client, c.transport, ""));
        EXPECT_EQ(c.found, enumPrinter(client, "FAR", &device));
        EXPECT_EQ(0, sim.get<int(__cdecl*)()>("KmxUninitialize")());
    }
    removeSearchSettings();
}

}  // namespace
