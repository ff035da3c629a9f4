// Uninitialize releases the process-wide objects the exports made (the product settings' names,
// the socket and IP-helper libraries) only while no export runs. Threads that keep registering
// subnets whose masks need the socket library, and reading the host-info record, while another
// thread uninitialises and initialises again: every call answers its own code or 1359, none
// touches a released object, and afterwards the library answers as before. A call that touched
// one would end the process with Wine's report of an unhandled fault, which fails the test.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "settings/registry_key64.h"
#include "support/library.h"
#include "support/renamed_library.h"
#include "support/simulator.h"

namespace {

// The Quillzen Office family, which no other test program stores anything under.
const std::string kBrand = "Software\\Quillzen Office";

void cleanBrand() {
    kmx::RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
}

TEST(UninitializeTest, WhileCallsRunItReleasesNothingInUse) {
    cleanBrand();
    kmxtest::SimulatedDevices devices(R"({"devices": []})");
    ::SetEnvironmentVariableA("KMX_SIM_JOURNAL", nullptr);
    kmxtest::RenamedLibrary library("qzuninst.dll", kmxtest::clientLibraryName().c_str());
    const auto registerSubnet = library->params("RegisterRemoteSubnetsKmx");
    const auto getRecord = library->get<kmxtest::OutFn>("GetScannerHostInfoKmx");
    const auto noArgs = [&](const char* name) { return library->get<int(__cdecl*)()>(name); };
    constexpr int kCallers = 8, kCalls = 60;
    std::atomic<int> strange{0}, callersLeft{kCallers};
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t)
        callers.emplace_back([&, t] {
            char out[256];
            for (int i = 0; i < kCalls; ++i) {
                std::uint32_t length = 0;
                const int code = t % 2 ? getRecord(out, sizeof out, &length)
                                       : registerSubnet("<RemoteSubnets>10.1.2.3;</RemoteSubnets>");
                if (code != 0 && code != ERROR_INTERNAL_ERROR) ++strange;
            }
            --callersLeft;
        });
    std::thread switcher([&] {
        while (callersLeft > 0) {
            if (noArgs("Uninitialize")() != 0) ++strange;
            if (noArgs("Initialize")() != 0) ++strange;
        }
    });
    for (std::thread& caller : callers) caller.join();
    switcher.join();
    EXPECT_EQ(0, strange.load());
    EXPECT_EQ(0, noArgs("Initialize")());
    EXPECT_EQ(0, registerSubnet("<RemoteSubnets>10.1.2.3;</RemoteSubnets>"));
    char out[256];
    std::uint32_t length = 0;
    EXPECT_EQ(0, getRecord(out, sizeof out, &length));
    cleanBrand();
}

}  // namespace
