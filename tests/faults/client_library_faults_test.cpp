// A client library that hangs or crashes inside one of its functions (the simulator's
// KMX_SIM_FAULT): one stuck or abandoned call must not stop the library's other callers. Each
// case runs in a child process of its own: a crashed call leaves the client library loaded.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "faults_support.h"
#include "foundation/exception.h"
#include "settings/registry_key64.h"
#include "support/child_process.h"
#include "support/library.h"
#include "support/renamed_library.h"
#include "support/simulator.h"

namespace {

using kmxtest::callOut;
using kmxtest::faults::finishesWithin;

// "gw": the Grumwold Graphics family, this test program's alone.
const char kLibrary[] = "gwclinst.dll";
const char kPort[] = "<PORTNAME>NET_192.0.2.10</PORTNAME>";
const char kHostInfo[] =
    "<PcName>6e00</PcName><PinNumber>1234</PinNumber><CodePage>1252</CodePage>";
const char kScenario[] = R"({"devices": [
    {"kind": "printer", "port": "NET_192.0.2.10", "transport": "network", "address": "192.0.2.10",
     "friendlyName": "Office", "ina": {"supported": true, "serverName": "s", "query2": 0,
     "query3": 1}, "connected": true, "visible": true},
    {"kind": "hid", "port": "NET_192.0.2.10"}]})";

class ClientLibraryFaultTest : public ::testing::Test {
protected:
    void TearDown() override { kmxtest::faults::removeTree("Software\\Grumwold Graphics"); }

    // The library with the simulator beside it; the fault is in the environment already.
    void load(const char* scenario = kScenario) {
        sim_.reset(new kmxtest::SimulatedDevices(scenario));
        library_.reset(new kmxtest::RenamedLibrary(kLibrary, kmxtest::clientLibraryName().c_str()));
    }
    const kmxtest::LoadedLibrary& library() { return **library_; }

    // Every export that does not need the faulty call answers as usual, each within the
    // watchdog's time, while the faulty call is stuck or was abandoned. `again` repeats the
    // export that met the fault: the client library's later calls of that function work.
    void expectOthersAnswer(const char* again) {
        const kmxtest::LoadedLibrary& lib = library();
        const struct {
            const char* what;
            int expected;
            std::function<int()> call;
        } others[] = {
            {"GetScannerHostInfoKmx", 0,
             [&] { return callOut(lib.get<kmxtest::OutFn>("GetScannerHostInfoKmx"), 512).result; }},
            {"EnableFirewallExceptionsKmx", 0,
             [&] {
                 return lib.params("EnableFirewallExceptionsKmx")(
                     "<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION>");
             }},
            {"GetDeviceFriendlyNameKmx", 0,
             [&] { return callOut(lib.paramsOut("GetDeviceFriendlyNameKmx"), kPort, 256).result; }},
            {"VerifyPrinterConnectedKmx", 0,
             [&] { return lib.params("VerifyPrinterConnectedKmx")(kPort); }},
            {"RegisterRemoteSubnetsKmx", 0,
             [&] {
                 return lib.params("RegisterRemoteSubnetsKmx")(
                     "<RemoteSubnets>203.0.113.0;</RemoteSubnets>");
             }},
            {again, 0, callOf(again)},
        };
        for (const auto& other : others) {
            int result = -1;
            EXPECT_TRUE(finishesWithin(10000, [&] { result = other.call(); }))
                << other.what << " is held up by the faulty call";
            EXPECT_EQ(other.expected, result) << other.what;
        }
    }

    // The export that meets each fault below.
    std::function<int()> callOf(const std::string& name) {
        const kmxtest::LoadedLibrary& lib = library();
        if (name == "GetINAInfoKmx")
            return [&lib] { return callOut(lib.paramsOut("GetINAInfoKmx"), kPort, 256).result; };
        return [&lib] { return lib.params("SetScannerHostInfoKmx")(kHostInfo); };
    }

    std::unique_ptr<kmxtest::SimulatedDevices> sim_;
    std::unique_ptr<kmxtest::RenamedLibrary> library_;
};

// One fault in a child process of its own, named by the parent through the environment: the
// simulator reads KMX_SIM_FAULT when it loads, and a crashed call leaves it loaded for good.
TEST_F(ClientLibraryFaultTest, Child) {
    KMX_CHILD_ONLY();
    char fault[96] = {}, export_[64] = {};
    ::GetEnvironmentVariableA("KMX_SIM_FAULT", fault, sizeof fault);
    ::GetEnvironmentVariableA("KMX_FAULT_EXPORT", export_, sizeof export_);
    load();
    if (std::string(fault).find(":hang") != std::string::npos) {
        // The stuck call on its own thread, the others on this one; once released, the stuck
        // call finishes with its usual answer.
        kmxtest::faults::BackgroundCall stuck(callOf(export_));
        ASSERT_TRUE(kmxtest::faults::waitForHang(10000)) << "the fault never fired";
        expectOthersAnswer(export_);
        kmxtest::faults::releaseHang();
        EXPECT_TRUE(stuck.finished(10000));
        EXPECT_EQ(0, stuck.result());
    } else {
        EXPECT_EQ(EXCEPTION_ACCESS_VIOLATION,
                  kmxtest::faults::exceptionOfAbandonedCall(callOf(export_)));
        expectOthersAnswer(export_);
    }
    kmxtest::faults::endIfAnythingStuck();
}

struct FaultCase {
    const char* fault;
    const char* export_;
};

void expectSurvived(const FaultCase& c) {
    SCOPED_TRACE(c.fault);
    ::SetEnvironmentVariableA("KMX_SIM_FAULT", c.fault);
    ::SetEnvironmentVariableA("KMX_FAULT_EXPORT", c.export_);
    kmxtest::expectChildPassed(kmxtest::runTestsInChild("ClientLibraryFaultTest.Child"));
    ::SetEnvironmentVariableA("KMX_SIM_FAULT", nullptr);
    ::SetEnvironmentVariableA("KMX_FAULT_EXPORT", nullptr);
}

TEST(ClientLibraryFaults, AHangHoldsUpNoOtherCaller) {
    for (const FaultCase& c : {FaultCase{"KmxExchangeBidiPrinter:hang", "GetINAInfoKmx"},
                               FaultCase{"KmxEnumHids:hang", "SetScannerHostInfoKmx"},
                               FaultCase{"KmxOpenHid:hang", "SetScannerHostInfoKmx"},
                               FaultCase{"KmxUninitialize:hang", "GetINAInfoKmx"}})
        expectSurvived(c);
}

// Crashes: the access violation is not the library's to swallow; it reaches the host unchanged.
// An installer whose own handler recovers by abandoning the call (as __except does: nothing of
// the abandoned frames runs again) keeps a usable library, since no lock is held across a call
// into the client library.
TEST(ClientLibraryFaults, ACrashRecoveredByTheHostLeavesTheLibraryUsable) {
    for (const FaultCase& c : {FaultCase{"KmxExchangeBidiPrinter:crash", "GetINAInfoKmx"},
                               FaultCase{"KmxEnumHids:crash", "SetScannerHostInfoKmx"},
                               FaultCase{"KmxOpenHid:crash", "SetScannerHostInfoKmx"},
                               FaultCase{"KmxInitialize:crash", "GetINAInfoKmx"},
                               FaultCase{"KmxUninitialize:crash", "GetINAInfoKmx"}})
        expectSurvived(c);
}

// A refused set puts the previous record back only while the record is still the one it stored:
// another installer that stores its own record while a scanner is slow to answer keeps it. The
// scanner hangs in the open (KMX_SIM_FAULT=KmxOpenHid:hang) and then refuses the name (52).
const char kRecordKey[] = "Software\\Grumwold Graphics\\Kmx\\Shared\\Settings";
const char kRefusingScanner[] = R"({"devices": [
    {"kind": "hid", "port": "NET_192.0.2.10", "refusesHostInfo": true}]})";

std::string storedRecord() {
    try {
        kmx::RegistryKey64 key =
            kmx::RegistryKey64::openExisting(kRecordKey, HKEY_LOCAL_MACHINE, KEY_READ);
        std::string record;
        return key.getValue("HostInfo1", record) ? record : "<none>";
    } catch (const kmx::Win32Exception&) {
        return "<none>";
    }
}

void storeRecord(const std::string& record) {
    kmx::RegistryKey64::openOrCreate(kRecordKey, HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess)
        .setValue("HostInfo1", record);
}

TEST_F(ClientLibraryFaultTest, RecordStoredWhileTheScannerHangsChild) {
    KMX_CHILD_ONLY();
    const bool hadRecord = ::GetEnvironmentVariableA("KMX_FAULT_PREVIOUS", nullptr, 0) > 0;
    if (hadRecord) storeRecord("previous");
    load(kRefusingScanner);
    const std::string params = std::string(kPort) + kHostInfo;
    kmxtest::faults::BackgroundCall set(
        [&] { return library().params("SetScannerHostInfoKmx")(params.c_str()); });
    ASSERT_TRUE(kmxtest::faults::waitForHang(10000)) << "the open never hung";
    EXPECT_EQ(kHostInfo, storedRecord());
    const std::string others =
        "<PcName>6f00</PcName><PinNumber>4321</PinNumber><CodePage>1252</CodePage>";
    storeRecord(others);  // as another installer stores its own
    kmxtest::faults::releaseHang();
    ASSERT_TRUE(set.finished(10000));
    EXPECT_EQ(ERROR_DUP_NAME, set.result());
    EXPECT_EQ(others, storedRecord()) << (hadRecord ? "with" : "without") << " a record before";
    kmxtest::faults::endIfAnythingStuck();
}

TEST(ClientLibraryFaults, ARefusedSetLeavesTheRecordAnotherInstallerStored) {
    for (const char* previous : {"1", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(previous ? "a record before" : "no record before");
        ::SetEnvironmentVariableA("KMX_SIM_FAULT", "KmxOpenHid:hang");
        ::SetEnvironmentVariableA("KMX_FAULT_PREVIOUS", previous);
        kmxtest::expectChildPassed(kmxtest::runTestsInChild(
            "ClientLibraryFaultTest.RecordStoredWhileTheScannerHangsChild"));
        ::SetEnvironmentVariableA("KMX_SIM_FAULT", nullptr);
        ::SetEnvironmentVariableA("KMX_FAULT_PREVIOUS", nullptr);
    }
}

}  // namespace
