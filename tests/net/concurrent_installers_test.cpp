// Two installers extending the stored search settings at the same time, each in a process of its
// own: one through RegisterRemoteSubnetsKmx, the other through SwitchAllPrintObjectPortsKmx's
// subnet, 100 distinct subnets each. Every entry either of them added must be in the stored list
// afterwards: an append made between the other process's read and write would otherwise be lost.
// The library is renamed into the Orlunde Laser family, which no other test program stores
// anything under.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "remote_subnets_fixture.h"
#include "settings/registry_key64.h"
#include "support/child_process.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/simulator.h"

namespace {

const char kLibrary[] = "olsrinst.dll";
const std::string kBrand = "Software\\Orlunde Laser";
const std::string kSearchKey = kmxtest::searchKeyOf(kBrand);
const char kStartEvent[] = "kmx-test-concurrent-installers-start";
constexpr int kSubnetsEach = 100;

// The subnet entry the writer `writer` stores as its `index`th, as it reads back.
std::string storedEntry(int writer, int index) {
    return "10." + std::to_string(writer + 1) + "." + std::to_string(index) + ".0|1:255.255.255.0;";
}

// The writer number this child was started with ("--writer=N" on its command line).
int writerOfThisChild() {
    const std::string line = ::GetCommandLineA();
    const std::size_t at = line.find("--writer=");
    return at == std::string::npos ? -1 : line[at + 9] - '0';
}

void cleanBrand() {
    kmx::RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
}

TEST(ConcurrentInstallersTest, EveryAppendOfTwoProcessesSurvives) {
    if (kmxtest::inChild()) GTEST_SKIP() << "the writers' launcher";
    cleanBrand();
    kmxtest::ScopedCopy library(kmxtest::libraryPath(), kmxtest::binDir() + kLibrary);
    kmxtest::ScopedCopy client(kmxtest::clientLibraryPath(), kmxtest::binDir() + "olsrdvcm.dll");
    kmxtest::SimulatedDevices devices(R"({"devices": []})");
    ::SetEnvironmentVariableA("KMX_SIM_JOURNAL", nullptr);
    kmx::UniqueHandle start(::CreateEventA(nullptr, TRUE, FALSE, kStartEvent));
    ASSERT_TRUE(start);

    ::SetEnvironmentVariableA("KMX_TEST_CHILD", "1");
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    kmxtest::ChildResult results[2];
    std::thread writers[2];
    for (int w = 0; w < 2; ++w)
        writers[w] = std::thread([&, w] {
            results[w] = kmxtest::runProcess(
                "\"" + std::string(self) +
                "\" --gtest_filter=ConcurrentInstallersTest.Writer --writer=" + std::to_string(w));
        });
    ::Sleep(300);  // both started and waiting: they begin together
    ::SetEvent(start.get());
    for (auto& writer : writers) writer.join();
    ::SetEnvironmentVariableA("KMX_TEST_CHILD", nullptr);
    for (const auto& result : results) kmxtest::expectChildPassed(result);

    const std::string stored = kmxtest::storedSearchSettings(kSearchKey);
    int entries = 0;
    for (std::size_t at = 0; (at = stored.find("|1:", at)) != std::string::npos; ++at) ++entries;
    int missing = 0;
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kSubnetsEach; ++i)
            if (stored.find(storedEntry(w, i)) == std::string::npos) ++missing;
    std::printf("stored entries: %d of %d, missing %d\n", entries, 2 * kSubnetsEach, missing);
    EXPECT_EQ(2 * kSubnetsEach, entries);
    EXPECT_EQ(0, missing);
    cleanBrand();
}

// One installer: waits for the launcher's start, then stores its 100 subnets one call each.
TEST(ConcurrentInstallersTest, Writer) {
    KMX_CHILD_ONLY();
    const int writer = writerOfThisChild();
    ASSERT_TRUE(writer == 0 || writer == 1);
    kmxtest::LoadedLibrary library(kmxtest::binDir() + kLibrary);
    kmx::UniqueHandle start(::OpenEventA(SYNCHRONIZE, FALSE, kStartEvent));
    ASSERT_TRUE(start);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(start.get(), 30000));
    const auto registerSubnets = library.params("RegisterRemoteSubnetsKmx");
    const auto switchPorts = library.params("SwitchAllPrintObjectPortsKmx");
    for (int i = 0; i < kSubnetsEach; ++i) {
        const std::string address = "10." + std::to_string(writer + 1) + "." + std::to_string(i) +
                                    ".0";
        if (writer == 0) {
            ASSERT_EQ(0, registerSubnets(("<RemoteSubnets>" + address +
                                          ":255.255.255.0;</RemoteSubnets>")
                                             .c_str()))
                << i;
        } else {
            // No such old port: the subnet is stored first, then the call answers 1796.
            ASSERT_EQ(ERROR_UNKNOWN_PORT,
                      switchPorts(("<IPADDRESS>" + address +
                                   "</IPADDRESS><NETMASK>255.255.255.0</NETMASK>"
                                   "<OLDPORT>KMXTEST_NO_SUCH_PORT</OLDPORT><NEWPORT>FILE:</NEWPORT>")
                                      .c_str()))
                << i;
        }
    }
}

}  // namespace
