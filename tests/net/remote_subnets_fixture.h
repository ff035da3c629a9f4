// RegisterRemoteSubnetsKmx as an installer calls it: the library renamed into a product family of
// its own (its registry root and client library are this test's alone), the simulated client
// library beside it, and the stored search settings read back raw from the real registry.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/unique.h"
#include "settings/registry_key64.h"
#include "support/library.h"
#include "support/registry.h"
#include "support/search_settings.h"
#include "support/renamed_library.h"
#include "support/simulator.h"

namespace kmxtest {

// Search1 below `searchKey` as stored: its text, "<none>", or "<type N>" for a value that is not a
// string.
inline std::string storedSearchSettings(const std::string& searchKey) {
    const kmxtest::RawValue value = kmxtest::readRaw(searchKey, "Search1");
    if (!value.exists) return "<none>";
    if (value.type != REG_SZ) return "<type " + std::to_string(value.type) + ">";
    return value.text();
}

inline void storeSearchSettings(const std::string& searchKey, DWORD type, const void* data,
                                DWORD size) {
    kmxtest::writeRaw(searchKey, "Search1", type,
                      std::string(static_cast<const char*>(data), size));
}

// "hy": the Hyrrel Scan family, which no other test program stores anything under. Each test
// program copies the library under a name of its own: they run at the same time from one folder.
const char kNetLibrary[] = "hynetinst.dll";
const std::string kNetBrand = "Software\\Hyrrel Scan";
const std::string kSearchKey = searchKeyOf(kNetBrand);

class RemoteSubnetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clean();
        useScenario(R"({"devices": []})");
        library_.reset(new RenamedLibrary(libraryFileName(), kmxtest::clientLibraryName().c_str()));
    }
    void TearDown() override {
        library_.reset();
        sim_.reset();
        clean();
    }
    virtual std::string libraryFileName() const { return kNetLibrary; }
    void clean() {
        kmx::RegistryKey64::recurseDeleteKey(kNetBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
    }
    void useScenario(const std::string& json) {
        sim_.reset();
        sim_.reset(new SimulatedDevices(json));
    }
    SimulatedDevices& sim() { return *sim_; }
    const LoadedLibrary& library() { return **library_; }

    int registerSubnets(const char* params) {
        return library().params("RegisterRemoteSubnetsKmx")(params);
    }
    int registerSubnetList(const std::string& list) {
        return registerSubnets(("<RemoteSubnets>" + list + "</RemoteSubnets>").c_str());
    }
    int discoveries() { return sim().count("KmxDiscovery(1, \"NETWORK_TRANSPORT\", \"\")"); }

    static std::string stored() { return storedSearchSettings(kSearchKey); }
    static void storeRaw(DWORD type, const void* data, DWORD size) {
        storeSearchSettings(kSearchKey, type, data, size);
    }
    static void store(const std::string& text) {
        storeRaw(REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }

    std::unique_ptr<SimulatedDevices> sim_;
    std::unique_ptr<RenamedLibrary> library_;
};

// The device of the simulated client library's demo scenario that lies in a remote subnet.
const char kRemoteDemoPort[] = "<PORTNAME>NET_203.0.113.40</PORTNAME>";

// The demo scenario, with this test's state and journal: a remote device is found only while
// the stored settings list its subnet. Registering `list` makes it answer.
inline void expectRemoteDemoDeviceFoundOnlyAfter(const LoadedLibrary& library,
                                                 const std::string& list) {
    SimulatedDevices state("{}");
    ::SetEnvironmentVariableA("KMX_SIM_SCENARIO", nullptr);  // the built-in demo
    const auto askIna = [&] {
        return callOut(library.paramsOut("GetINAInfoKmx"), kRemoteDemoPort, 256);
    };
    EXPECT_EQ(ERROR_UNKNOWN_PORT, askIna().result);
    EXPECT_EQ(1, state.count("KmxDiscovery(1, \"ALL_TRANSPORT\", \"\") -> 0"));
    EXPECT_EQ(0, library.params("RegisterRemoteSubnetsKmx")(
                     ("<RemoteSubnets>" + list + "</RemoteSubnets>").c_str()));
    EXPECT_EQ(1, state.count("KmxDiscovery(1, \"NETWORK_TRANSPORT\", \"\") -> 0"));
    const TextResult found = askIna();
    EXPECT_EQ(0, found.result);
    EXPECT_EQ(0u, found.text.find("<INASUPPORTED>1</INASUPPORTED>")) << found.text;
}

}  // namespace kmxtest
