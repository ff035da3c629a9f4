// Two installers changing the same stored record at the same time, each in a process of its own.
// - The search settings: one registers subnets through RegisterRemoteSubnetsKmx, the other
//   through SwitchAllPrintObjectPortsKmx's subnet, 100 distinct ones each. Every entry either of
//   them added must be stored afterwards: an append made between the other's read and write would
//   otherwise be lost.
// - The host-info record: one stores records a scanner refuses (each is put back), the other
//   records a scanner accepts. The last accepted record must stand: putting back the record that
//   was there before the refused one must not replace a record stored meanwhile.
// The library is renamed into the Luvrenne Color family, which no other test program stores
// anything under.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

#include "net/remote_subnets_fixture.h"
#include "settings/registry_key64.h"
#include "support/child_process.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/registry.h"
#include "support/simulator.h"

namespace {

const char kLibrary[] = "lusrinst.dll";
const std::string kBrand = "Software\\Luvrenne Color";
const std::string kSearchKey = kmxtest::searchKeyOf(kBrand);
const std::string kRecordKey = kBrand + "\\Kmx\\Shared\\Settings";
const char kStartEvent[] = "kmx-test-concurrent-installers-start";
constexpr int kCallsEach = 100;

std::string subnetAddress(int writer, int index) {
    return "10." + std::to_string(writer + 1) + "." + std::to_string(index) + ".0";
}

std::string hostInfoRecord(int writer, int index) {
    return "<PcName>" + std::to_string(writer) + "</PcName><PinNumber>" + std::to_string(index) +
           "</PinNumber><CodePage>1252</CodePage>";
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

std::string storedRecord() {
    const kmxtest::RawValue value = kmxtest::readRaw(kRecordKey, "HostInfo1");
    return value.exists ? value.text() : "<none>";
}

// The library and the simulated devices for the children, which inherit this environment.
class ConcurrentInstallersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (kmxtest::inChild()) GTEST_SKIP() << "the writers' launcher";
        cleanBrand();
        ::SetEnvironmentVariableA("KMX_SIM_JOURNAL", nullptr);
    }
    void TearDown() override { cleanBrand(); }

    // Runs the child test `writerTest` as writers `first` and `first` + 1 at the same time.
    void runWriters(const std::string& writerTest, int first) {
        kmx::UniqueHandle start(::CreateEventA(nullptr, TRUE, FALSE, kStartEvent));
        ASSERT_TRUE(start);
        ::SetEnvironmentVariableA("KMX_TEST_CHILD", "1");
        char self[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, self, MAX_PATH);
        kmxtest::ChildResult results[2];
        std::thread writers[2];
        for (int w = 0; w < 2; ++w)
            writers[w] = std::thread([&, w] {
                results[w] = kmxtest::runProcess("\"" + std::string(self) + "\" --gtest_filter=" +
                                                 writerTest +
                                                 " --writer=" + std::to_string(first + w));
            });
        ::Sleep(300);  // both started and waiting: they begin together
        ::SetEvent(start.get());
        for (auto& writer : writers) writer.join();
        ::SetEnvironmentVariableA("KMX_TEST_CHILD", nullptr);
        for (const auto& result : results) kmxtest::expectChildPassed(result);
    }

    kmxtest::ScopedCopy library_{kmxtest::libraryPath(), kmxtest::binDir() + kLibrary};
    kmxtest::ScopedCopy client_{kmxtest::clientLibraryPath(), kmxtest::binDir() + "lusrdvcm.dll"};
    kmxtest::SimulatedDevices devices_{R"({"devices": [
        {"kind": "hid", "port": "ACCEPTS"},
        {"kind": "hid", "port": "REFUSES", "refusesHostInfo": true}]})"};
};

TEST_F(ConcurrentInstallersTest, EverySubnetOfTwoProcessesIsStored) {
    runWriters("ConcurrentInstallerChild.RegistersSubnets", 0);
    const std::string stored = kmxtest::storedSearchSettings(kSearchKey);
    int entries = 0;
    for (std::size_t at = 0; (at = stored.find("|1:", at)) != std::string::npos; ++at) ++entries;
    int missing = 0;
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kCallsEach; ++i)
            if (stored.find(subnetAddress(w, i) + "|1:255.255.255.0;") == std::string::npos)
                ++missing;
    std::printf("stored entries: %d of %d, missing %d\n", entries, 2 * kCallsEach, missing);
    EXPECT_EQ(2 * kCallsEach, entries);
    EXPECT_EQ(0, missing);
}

TEST_F(ConcurrentInstallersTest, ARefusedHostInfoNeverReplacesOneStoredMeanwhile) {
    runWriters("ConcurrentInstallerChild.StoresHostInfo", 2);
    EXPECT_EQ(hostInfoRecord(3, kCallsEach - 1), storedRecord());
}

// One installer: waits for the launcher's start, then makes its 100 calls.
class ConcurrentInstallerChild : public ::testing::Test {
protected:
    void SetUp() override {
        KMX_CHILD_ONLY();
        writer = writerOfThisChild();
        ASSERT_GE(writer, 0);
        library.reset(new kmxtest::LoadedLibrary(kmxtest::binDir() + kLibrary));
        kmx::UniqueHandle start(::OpenEventA(SYNCHRONIZE, FALSE, kStartEvent));
        ASSERT_TRUE(start);
        ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(start.get(), 30000));
    }
    int writer = -1;
    std::unique_ptr<kmxtest::LoadedLibrary> library;
};

TEST_F(ConcurrentInstallerChild, RegistersSubnets) {
    const auto registerSubnets = library->params("RegisterRemoteSubnetsKmx");
    const auto switchPorts = library->params("SwitchAllPrintObjectPortsKmx");
    for (int i = 0; i < kCallsEach; ++i) {
        const std::string address = subnetAddress(writer, i);
        if (writer == 0) {
            const std::string params = "<RemoteSubnets>" + address + ":255.255.255.0;</RemoteSubnets>";
            ASSERT_EQ(0, registerSubnets(params.c_str())) << i;
        } else {
            // No such old port: the subnet is stored first, then the call answers 1796.
            const std::string params = "<IPADDRESS>" + address +
                                       "</IPADDRESS><NETMASK>255.255.255.0</NETMASK>"
                                       "<OLDPORT>KMXTEST_NO_SUCH_PORT</OLDPORT><NEWPORT>FILE:"
                                       "</NEWPORT>";
            ASSERT_EQ(ERROR_UNKNOWN_PORT, switchPorts(params.c_str())) << i;
        }
    }
}

TEST_F(ConcurrentInstallerChild, StoresHostInfo) {
    const auto set = library->params("SetScannerHostInfoKmx");
    const bool refused = writer == 2;
    for (int i = 0; i < kCallsEach; ++i) {
        const std::string params = std::string("<PORTNAME>") + (refused ? "REFUSES" : "ACCEPTS") +
                                   "</PORTNAME>" + hostInfoRecord(writer, i);
        ASSERT_EQ(refused ? ERROR_DUP_NAME : 0, set(params.c_str())) << i;
    }
}

}  // namespace
