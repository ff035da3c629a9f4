// SwitchAllPrintObjectPortsKmx against the real spooler, with printers and local ports this test
// makes, the stand-in for the product's port monitor, and the real registry. The library is
// renamed into the Mordrake Systems family, which no other test program stores anything under.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "integration/ports/port_switch.h"
#include "net/remote_subnets_fixture.h"
#include "settings/registry_key64.h"
#include "support/child_process.h"
#include "support/export_directory.h"
#include "support/library.h"
#include "support/renamed_library.h"
#include "support/simulator.h"
#include "support/spooler.h"
#include "support/system_folder.h"

namespace {

using kmxtest::PrinterState;
using kmxtest::readPrinter;

const std::string kBrand = "Software\\Mordrake Systems";
const std::string kSearchKey = kmxtest::searchKeyOf(kBrand);
const std::string kLocalScope = kBrand + "\\Kmx\\Local\\mdsw\\";

const std::string kOld = "IP_10.9.0.1";
const std::string kOldLonger = "IP_10.9.0.12";  // another device, whose name extends the old one
const std::string kNew = "IP_10.9.0.2";
const std::string kUnused = "IP_10.9.0.3";  // listed, no printer on it

std::string switchParams(const std::string& oldPort, const std::string& newPort) {
    return "<OLDPORT>" + oldPort + "</OLDPORT><NEWPORT>" + newPort + "</NEWPORT>";
}

using kmxtest::describe;

std::string describeMoved(PrinterState before, const std::string& port) {
    before.portName = port;
    before.attributes &= ~static_cast<DWORD>(PRINTER_ATTRIBUTE_WORK_OFFLINE);
    return describe(before);
}

bool brandKeyExists() {
    kmx::UniqueKey key;
    return ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBrand.c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                           key.receive()) == ERROR_SUCCESS;
}

TEST(PrintsToTest, MatchesOneWholeElementOfThePortListIgnoringCase) {
    const struct {
        const wchar_t* ports;
        bool matches;
    } cases[] = {
        {L"IP_1", true},          {L"LPT1:,IP_1", true},   {L"IP_1,LPT1:", true},
        {L"LPT1:, IP_1 ", true},  {L",,IP_1", true},       {L"IP_12", false},
        {L"XIP_1", false},        {L"LPT1:,IP_12", false}, {L"ip_1", true},
        {L"IP_1X,IP_", false},    {L"", false},            {L",", false},
        {L"IP_ 1", false},        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, kmx::printsTo(c.ports, L"IP_1")) << (c.ports ? c.ports : L"(null)");
}

// Only the elements that are the old port change; a pool keeps its other ports, in order, and
// never lists the new port twice.
TEST(PrintsToTest, SwitchingReplacesOnlyTheOldPortsElements) {
    const struct {
        const wchar_t *ports, *switched;
    } cases[] = {
        {L"LPT3:", L"IP_9"},
        {L"lpt3:", L"IP_9"},
        {L"LPT2:,LPT3:,FILE:", L"LPT2:,IP_9,FILE:"},
        {L"LPT2:, LPT3: ,FILE:", L"LPT2:,IP_9,FILE:"},
        {L"LPT3:,LPT2:", L"IP_9,LPT2:"},
        {L"IP_9,LPT3:", L"IP_9"},
        {L"LPT3:,ip_9", L"ip_9"},
        {L"LPT3:,LPT3:", L"IP_9"},
        {L"LPT2:,LPT33:", L"LPT2:,LPT33:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.switched), kmx::switchedPortList(c.ports, L"LPT3:", L"IP_9"))
            << c.ports;
}

class PortSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        clean();
        sim_.reset(new kmxtest::SimulatedDevices(R"({"devices": []})"));
        for (const std::string* port : {&kOld, &kOldLonger, &kNew, &kUnused}) {
            cleanups_.emplace_back(new kmxtest::LocalPortCleanup(*port));
            ASSERT_TRUE(kmxtest::addLocalPort(*port)) << *port;
        }
        library_.reset(
            new kmxtest::RenamedLibrary("mdswinst.dll", kmxtest::clientLibraryName().c_str()));
    }
    void TearDown() override {
        library_.reset();
        printers_.clear();
        monitor_.reset();
        cleanups_.clear();
        sim_.reset();
        clean();
    }
    static void clean() {
        kmx::RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
    }

    const std::string& printer(const std::string& name, const std::string& port,
                               bool offline = false) {
        printers_.emplace_back(new kmxtest::TestPrinter(name, port));
        if (offline) {
            EXPECT_TRUE(kmxtest::setPrinterAttributes(
                name, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_WORK_OFFLINE));
        }
        return printers_.back()->name();
    }

    int switchPorts(const char* params) {
        return (*library_)->params("SwitchAllPrintObjectPortsKmx")(params);
    }
    int switchPorts(const std::string& params) { return switchPorts(params.c_str()); }

    // The stand-in for the product's monitor, named after the model this library's settings give.
    kmxtest::StandInMonitor& productMonitor(const std::string& makes, DWORD onRequest) {
        kmx::RegistryKey64 runtime = kmx::RegistryKey64::openOrCreate(
            kLocalScope + "Runtime", HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess);
        runtime.setValue("DefaultModelName", std::string("Kmx Model SW"));
        monitor_.reset(new kmxtest::StandInMonitor("Kmx Model SW Port", kLocalScope + "Settings"));
        monitor_->setText("CreatePort", makes);
        monitor_->setNumber("CreateOnRequest", onRequest);
        return *monitor_;
    }

    std::unique_ptr<kmxtest::SimulatedDevices> sim_;

private:
    std::vector<std::unique_ptr<kmxtest::LocalPortCleanup>> cleanups_;
    std::vector<std::unique_ptr<kmxtest::TestPrinter>> printers_;
    std::unique_ptr<kmxtest::StandInMonitor> monitor_;
    std::unique_ptr<kmxtest::RenamedLibrary> library_;
};

// Only the old port's element of each list changes: a pooled printer keeps its other ports.
TEST_F(PortSwitchTest, MovesEveryPrinterOfTheOldPortAndNoOther) {
    const struct {
        std::string name, port, moved;
        bool offline;
    } movedCases[] = {
        {"Kmx Switch A", kOld, kNew, false},
        {"Kmx Switch B", kOld, kNew, false},
        {"Kmx Switch Offline", kOld, kNew, true},
        {"Kmx Switch Pool", "LPT1:," + kOld + ",FILE:", "LPT1:," + kNew + ",FILE:", false},
        {"Kmx Switch Spaced", "LPT1:, " + kOld, "LPT1:," + kNew, false},
        // The spooler's port names know no letter case.
        {"Kmx Switch Case", "ip_10.9.0.1", kNew, false},
        {"Kmx Switch Pooled New", kNew + "," + kOld, kNew, false},
    };
    std::vector<PrinterState> movedBefore;
    for (const auto& c : movedCases) movedBefore.push_back(readPrinter(printer(c.name, c.port, c.offline)));
    const std::vector<std::string> kept = {printer("Kmx Switch Longer", kOldLonger),
                                           printer("Kmx Switch Lpt", "LPT1:"),
                                           printer("Kmx Switch Offline Other", "LPT1:", true)};
    std::vector<PrinterState> keptBefore;
    for (const auto& name : kept) keptBefore.push_back(readPrinter(name));
    ASSERT_NE(0u, movedBefore[2].attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE);

    EXPECT_EQ(0, switchPorts(switchParams(kOld, kNew)));
    for (std::size_t i = 0; i < std::size(movedCases); ++i)
        EXPECT_EQ(describeMoved(movedBefore[i], movedCases[i].moved),
                  describe(readPrinter(movedCases[i].name)));
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(describe(keptBefore[i]), describe(readPrinter(kept[i])));
    // Without a subnet, the registry is not touched.
    EXPECT_FALSE(brandKeyExists());
}

TEST_F(PortSwitchTest, CodesWithoutAnythingToMove) {
    const std::string& onOld = printer("Kmx Switch A", kOld);
    const PrinterState before = readPrinter(onOld);
    const struct {
        const char* params;  // null: a null pointer
        int answer;
    } cases[] = {
        {nullptr, ERROR_INVALID_PARAMETER},
        {"", ERROR_INVALID_PARAMETER},
        {"<OLDPORT>IP_10.9.0.1</OLDPORT>", ERROR_INVALID_PARAMETER},
        {"<NEWPORT>IP_10.9.0.2</NEWPORT>", ERROR_INVALID_PARAMETER},
        {"<OLDPORT></OLDPORT><NEWPORT>IP_10.9.0.2</NEWPORT>", ERROR_INVALID_PARAMETER},
        {"<OLDPORT>IP_10.9.0.1</OLDPORT><NEWPORT></NEWPORT>", ERROR_INVALID_PARAMETER},
        {"<oldport>IP_10.9.0.1</oldport><newport>IP_10.9.0.2</newport>", ERROR_INVALID_PARAMETER},
        {"<OLDPORT>IP_10.9.9.9</OLDPORT><NEWPORT>IP_10.9.0.2</NEWPORT>", ERROR_UNKNOWN_PORT},
        {"<OLDPORT>IP_10.9.0.3</OLDPORT><NEWPORT>IP_10.9.0.2</NEWPORT>", ERROR_NOT_FOUND},
        {"<OLDPORT>IP_10.9.0.</OLDPORT><NEWPORT>IP_10.9.0.2</NEWPORT>", ERROR_UNKNOWN_PORT},
        // A subnet needs both halves: with one, the registry is not touched.
        {"<IPADDRESS>10.9.0.0</IPADDRESS><OLDPORT>IP_10.9.9.9</OLDPORT><NEWPORT>X</NEWPORT>",
         ERROR_UNKNOWN_PORT},
        {"<NETMASK>255.255.0.0</NETMASK><IPADDRESS></IPADDRESS>", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, switchPorts(c.params)) << (c.params ? c.params : "(null)");
    EXPECT_EQ(describe(before), describe(readPrinter(onOld)));
    EXPECT_FALSE(brandKeyExists());

    kmxtest::LoadedLibrary uninitialised(kmxtest::libraryPath(), false);
    EXPECT_EQ(ERROR_INTERNAL_ERROR, uninitialised.params("SwitchAllPrintObjectPortsKmx")(
                                        switchParams(kOld, kNew).c_str()));
    EXPECT_EQ(describe(before), describe(readPrinter(onOld)));
}

TEST_F(PortSwitchTest, SameOldAndNewPortBringsThePrintersOnline) {
    const std::string& offline = printer("Kmx Switch Offline", "LPT1:," + kOld, true);
    const PrinterState before = readPrinter(offline);
    EXPECT_EQ(0, switchPorts(switchParams(kOld, kOld)));
    EXPECT_EQ(describeMoved(before, "LPT1:," + kOld), describe(readPrinter(offline)));
}

// A printer the spooler lists but cannot open is passed over: the others still move, and when
// there are no others the answer is 31. The answer is not the last printer's alone: a failure
// after a move still answers 0.
TEST_F(PortSwitchTest, PrintersThatCannotBeOpenedArePassedOver) {
    {
        kmxtest::DamagedPrinter damaged("Kmx Switch Damaged", kOld);
        EXPECT_EQ(ERROR_GEN_FAILURE, switchPorts(switchParams(kOld, kNew)));
        const std::string& good = printer("Kmx Switch Good", kOld);
        const PrinterState before = readPrinter(good);
        EXPECT_EQ(0, switchPorts(switchParams(kOld, kNew)));
        EXPECT_EQ(describeMoved(before, kNew), describe(readPrinter(good)));
    }
    const std::string& earlier = printer("Kmx Switch Earlier", kOld);
    kmxtest::DamagedPrinter last("Kmx Switch Zz Damaged Last", kOld);
    const PrinterState before = readPrinter(earlier);
    EXPECT_EQ(0, switchPorts(switchParams(kOld, kNew)));
    EXPECT_EQ(describeMoved(before, kNew), describe(readPrinter(earlier)));
}

// The 9x family's spooler library has the wide printer calls as stubs only, answering 120. Wine
// serves them whatever version it shows; so the child puts such stubs, which count their calls,
// where a lookup of them by name finds them.
std::atomic<int> wideCalls{0};
BOOL refused() {
    ++wideCalls;
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}
BOOL WINAPI stubOpen(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW) { return refused(); }
BOOL WINAPI stubGet(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD) { return refused(); }
BOOL WINAPI stubSet(HANDLE, DWORD, LPBYTE, DWORD) { return refused(); }
BOOL WINAPI stubEnumerate(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD) {
    return refused();
}

void stubTheWidePrinterCalls() {
    const HMODULE spooler =
        ::LoadLibraryA((kmxtest::systemFolder() + "winspool.drv").c_str());
    ASSERT_NE(nullptr, spooler);
    const struct {
        const char* name;
        const void* stub;
    } stubs[] = {{"OpenPrinterW", reinterpret_cast<const void*>(stubOpen)},
                 {"GetPrinterW", reinterpret_cast<const void*>(stubGet)},
                 {"SetPrinterW", reinterpret_cast<const void*>(stubSet)},
                 {"EnumPrintersW", reinterpret_cast<const void*>(stubEnumerate)}};
    for (const auto& s : stubs) {
        ASSERT_TRUE(kmxtest::replaceExport(spooler, s.name, s.stub)) << s.name;
        ASSERT_EQ(s.stub, reinterpret_cast<const void*>(::GetProcAddress(spooler, s.name)))
            << s.name;
    }
}

// Run as Windows 98 by the test below, with the 9x spooler's wide stubs: only the ANSI calls
// can move the printers, and no wide call may be made.
TEST(PortSwitchVersionChild, SwitchesAsTold) {
    KMX_CHILD_ONLY();
    stubTheWidePrinterCalls();
    kmxtest::LoadedLibrary library;
    EXPECT_EQ(0, library.params("SwitchAllPrintObjectPortsKmx")(
                     switchParams("ip_10.9.0.1", kNew).c_str()));
    EXPECT_EQ(0, wideCalls.load());
}

TEST_F(PortSwitchTest, On9xTheAnsiCallsMoveThePrintersAlike) {
    const std::string& pool = printer("Kmx Switch Pool", "LPT1:," + kOld + ",FILE:", true);
    const std::string& single = printer("Kmx Switch A", kOld);
    const PrinterState poolBefore = readPrinter(pool), singleBefore = readPrinter(single);
    kmxtest::expectChildPassed(kmxtest::runTestsInChild("PortSwitchVersionChild.*", "win98"));
    EXPECT_EQ(describeMoved(poolBefore, "LPT1:," + kNew + ",FILE:"), describe(readPrinter(pool)));
    EXPECT_EQ(describeMoved(singleBefore, kNew), describe(readPrinter(single)));
}

TEST_F(PortSwitchTest, RegistersTheSubnetFirstWhateverFollows) {
    const char kEntry[] = "10.9.0.0|1:255.255.0.0;";
    const std::string subnet = "<IPADDRESS>10.9.0.0</IPADDRESS><NETMASK>255.255.0.0</NETMASK>";
    const std::string& onOld = printer("Kmx Switch A", kOld);
    const PrinterState before = readPrinter(onOld);

    // Stored even though the call then answers 87: the entry alone in a new value.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, switchPorts(subnet + "<OLDPORT></OLDPORT>"));
    EXPECT_EQ(std::string("<LocalSubnets>1</LocalSubnets><RemoteSubnets>") + kEntry +
                  "</RemoteSubnets>",
              kmxtest::storedSearchSettings(kSearchKey));

    // Appended to what is stored, its other tags kept; then the printers move.
    const std::string others = "<X>5</X><RemoteSubnets>A|1:M;</RemoteSubnets><Y>6</Y>";
    kmxtest::storeSearchSettings(kSearchKey, REG_SZ, others.c_str(),
                                 static_cast<DWORD>(others.size() + 1));
    EXPECT_EQ(0, switchPorts(subnet + switchParams(kOld, kNew)));
    EXPECT_EQ(std::string("<X>5</X><Y>6</Y><RemoteSubnets>A|1:M;") + kEntry + "</RemoteSubnets>",
              kmxtest::storedSearchSettings(kSearchKey));
    EXPECT_EQ(describeMoved(before, kNew), describe(readPrinter(onOld)));

    // The texts are taken as they are.
    clean();
    EXPECT_EQ(ERROR_UNKNOWN_PORT,
              switchPorts("<IPADDRESS> a </IPADDRESS><NETMASK>b:c</NETMASK>" +
                          switchParams("IP_10.9.9.9", kNew)));
    EXPECT_EQ("<LocalSubnets>1</LocalSubnets><RemoteSubnets> a |1:b:c;</RemoteSubnets>",
              kmxtest::storedSearchSettings(kSearchKey));
}

// Stored settings that exist but cannot be read are kept, and then no port is touched either.
TEST_F(PortSwitchTest, UnreadableSettingsAreKeptAndNoPrinterMoves) {
    const std::string& onOld = printer("Kmx Switch A", kOld);
    const PrinterState before = readPrinter(onOld);
    const DWORD number = 7;
    kmxtest::storeSearchSettings(kSearchKey, REG_DWORD, &number, sizeof number);
    EXPECT_EQ(ERROR_INVALID_DATA,
              switchPorts("<IPADDRESS>10.9.0.0</IPADDRESS><NETMASK>255.255.0.0</NETMASK>" +
                          switchParams(kOld, kNew)));
    EXPECT_EQ("<type 4>", kmxtest::storedSearchSettings(kSearchKey));
    EXPECT_EQ(describe(before), describe(readPrinter(onOld)));
}

TEST_F(PortSwitchTest, AMissingNewPortIsMadeByTheProductsMonitor) {
    kmxtest::StandInMonitor& monitor = productMonitor("KMXSW_USB001", 1);
    const std::string& onOld = printer("Kmx Switch A", kOld);
    const PrinterState before = readPrinter(onOld);
    // Found ignoring case, and then used as the caller wrote it.
    EXPECT_EQ(0, switchPorts(switchParams(kOld, "kmxsw_usb001")));
    EXPECT_EQ(1u, monitor.requests().size());
    EXPECT_TRUE(kmxtest::portListed("KMXSW_USB001"));
    EXPECT_EQ(describeMoved(before, "kmxsw_usb001"), describe(readPrinter(onOld)));
    EXPECT_EQ(1, sim_->count("KmxDiscovery(1, \"LOCAL_TRANSPORT\", \"\")"));
}

// About 45 seconds: the monitor's ten requests and nine pauses.
TEST_F(PortSwitchTest, SlowANewPortNeverMadeAnswersTheMonitorsFailure) {
    kmxtest::StandInMonitor& monitor = productMonitor("KMXSW_USB002", 0);
    const std::string& onOld = printer("Kmx Switch A", kOld);
    const PrinterState before = readPrinter(onOld);
    EXPECT_EQ(ERROR_UNKNOWN_PORT, switchPorts(switchParams(kOld, "KMXSW_USB002")));
    EXPECT_EQ(10u, monitor.requests().size());
    EXPECT_EQ(describe(before), describe(readPrinter(onOld)));
}

}  // namespace
