// Each of the library's 20 exports called thousands of times in one loaded library, with inputs
// that make it do its real work: simulated devices, the registry, the spooler with printers and
// ports of this test, the stand-in for the product's port monitor, the network provider double
// and the recording firewall double. Afterwards the process has as many free TLS slots, handles
// and modules and as much heap and address space in use as before, within a small bound.
//
// The count of calls is KMX_RESOURCE_CALLS when set (the full measurement: 10,000 each).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "footprint.h"
#include "integration/firewall/firewall_double.h"
#include "settings/registry_key64.h"
#include "support/child_process.h"
#include "support/renamed_library.h"
#include "support/search_settings.h"
#include "support/simulator.h"
#include "support/spooler.h"
#include "windows/spooler.h"

namespace {

// The Pellastrine family, which no other test program stores anything under.
const char kLibrary[] = "psrsinst.dll";
const std::string kBrand = "Software\\Pellastrine";
const std::string kLocalScope = kBrand + "\\Kmx\\Local\\psrs\\";
const std::string kSearchKey = kmxtest::searchKeyOf(kBrand);

const char kScenario[] = R"({"devices": [
    {"kind": "printer", "port": "NET_192.0.2.10", "transport": "network", "address": "192.0.2.10",
     "friendlyName": "Office", "ina": {"supported": true},
     "wireless": {"mode": 2, "ready": 1, "link": 0}},
    {"kind": "scanner", "port": "NET_192.0.2.10", "transport": "network", "address": "192.0.2.10",
     "unicode": "00 01 00 02 00 03"},
    {"kind": "hid", "port": "NET_192.0.2.10", "transport": "network", "address": "192.0.2.10"}]})";
const char kDevice[] = "<PORTNAME>NET_192.0.2.10</PORTNAME>";
const char kRecord[] =
    "<PcName>4f666669636500</PcName><PinNumber>1234</PinNumber><CodePage>1252</CodePage>";
const char kPrinter[] = "Kmx Resource Printer";
const char kPortA[] = "KMXRS_A";
const char kPortB[] = "KMXRS_B";
const char kP2PPort[] = "\\\\pc1\\KmxResource";
const char kProgram[] =
    "<PROGRAMPATH>C:\\Program Files\\Kmx\\kmxscan.exe</PROGRAMPATH><DISPLAYNAME>Kmx "
    "Scan</DISPLAYNAME>";

int callCount() {
    const char* text = std::getenv("KMX_RESOURCE_CALLS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 500;
}

// What the calls of one export need, kept for the whole run; released in reverse order.
struct Scene {
    std::vector<std::shared_ptr<void>> held;
    template <class T, class... Args>
    T& hold(Args&&... args) {
        auto made = std::make_shared<T>(std::forward<Args>(args)...);
        held.push_back(made);
        return *made;
    }
    ~Scene() {
        while (!held.empty()) held.pop_back();
    }
};

using Call = std::function<int(int)>;

struct ExportCase {
    const char* name;
    int expected;
    // Makes what the calls need in `scene` and answers the call, given the library.
    std::function<Call(Scene&, const kmxtest::LoadedLibrary&)> prepare;
    // Where Wine itself keeps memory for each of the platform calls an export makes: the same
    // platform calls made directly, whose growth the export's calls may add to the bound.
    Call platform = nullptr;
};

// The test printer's level-2 record read, changed by `change` and written back, as the export
// does. Wine's SetPrinterA keeps some 160 to 190 bytes of heap for every record it is given, and
// the address space they fill.
Call setPrinterRecord(std::function<void(PRINTER_INFO_2A&, int)> change) {
    return [change](int i) {
        kmx::UniquePrinter owner;
        PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!::OpenPrinterA(const_cast<char*>(kPrinter), owner.receive(), &defaults)) return 1;
        HANDLE printer = owner.get();
        DWORD needed = 0;
        ::GetPrinterA(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> record(needed);
        BOOL done = ::GetPrinterA(printer, 2, record.data(), needed, &needed);
        if (done) {
            auto& info = *reinterpret_cast<PRINTER_INFO_2A*>(record.data());
            info.pSecurityDescriptor = nullptr;
            change(info, i);
            done = ::SetPrinterA(printer, 2, record.data(), 0);
        }
        return done ? 0 : 1;
    };
}

Call params(const kmxtest::LoadedLibrary& library, const char* name, std::string text) {
    const kmxtest::ParamsFn fn = library.params(name);
    return [fn, text](int) { return fn(text.c_str()); };
}

Call paramsOut(const kmxtest::LoadedLibrary& library, const char* name, std::string text) {
    const kmxtest::ParamsOutFn fn = library.paramsOut(name);
    return [fn, text](int) {
        char out[512];
        std::uint32_t length = 0;
        return fn(text.c_str(), out, sizeof out, &length);
    };
}

// The preparation of a device query of the simulated device.
std::function<Call(Scene&, const kmxtest::LoadedLibrary&)> deviceQuery(const char* name) {
    return [name](Scene&, const kmxtest::LoadedLibrary& library) {
        return paramsOut(library, name, kDevice);
    };
}

Call none(const kmxtest::LoadedLibrary& library, const char* name) {
    const auto fn = library.get<int(__cdecl*)()>(name);
    return [fn](int) { return fn(); };
}

void addPorts(Scene& scene, std::initializer_list<const char*> ports) {
    for (const char* port : ports) {
        scene.hold<kmxtest::LocalPortCleanup>(port);
        EXPECT_TRUE(kmxtest::addLocalPort(port)) << port;
    }
}

const ExportCase kCases[] = {
    {"AddPortKmx", 0,
     [](Scene& scene, const kmxtest::LoadedLibrary& library) {
         kmx::RegistryKey64::openOrCreate(kLocalScope + "Runtime", HKEY_LOCAL_MACHINE,
                                          kmx::kKeyWriteAccess)
             .setValue("DefaultModelName", std::string("Kmx Model RS"));
         auto& monitor = scene.hold<kmxtest::StandInMonitor>("Kmx Model RS Port",
                                                             kLocalScope + "Settings");
         monitor.setText("CreatePort", "KMXRS_1");
         monitor.setNumber("CreateOnRequest", 1);
         return params(library, "AddPortKmx", "");  // one request to the monitor each
     }},
    {"AddProgramFirewallException", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         return params(library, "AddProgramFirewallException", kProgram);
     }},
    {"CreateP2PExceptions", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         return none(library, "CreateP2PExceptions");
     }},
    {"CreateP2PPort", 0,
     [](Scene& scene, const kmxtest::LoadedLibrary& library) {
         scene.hold<kmxtest::LocalPortCleanup>(kP2PPort);
         const Call create = params(library, "CreateP2PPort",
                                    "<SYSTEMNAME>pc1</SYSTEMNAME><SHARENAME>KmxResource</SHARENAME>");
         // Made anew each time.
         return [create](int i) {
             const int code = create(i);
             kmxtest::deleteLocalPort(kP2PPort);
             return code;
         };
     }},
    {"EnableFirewallExceptionsKmx", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         return params(library, "EnableFirewallExceptionsKmx",
                       "<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION><KMXP2PEXCEPTION>0</"
                       "KMXP2PEXCEPTION>");
     }},
    {"GetDeviceFriendlyNameKmx", 0, deviceQuery("GetDeviceFriendlyNameKmx")},
    {"GetINAInfoKmx", 0, deviceQuery("GetINAInfoKmx")},
    {"GetScannerHostInfoKmx", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         const auto fn = library.get<kmxtest::OutFn>("GetScannerHostInfoKmx");
         return Call([fn](int) {
             char out[512];
             std::uint32_t length = 0;
             return fn(out, sizeof out, &length);
         });
     }},
    {"GetSupportedUnicodeKmx", 0, deviceQuery("GetSupportedUnicodeKmx")},
    {"GetWirelessMedallionStateKmx", 0, deviceQuery("GetWirelessMedallionStateKmx")},
    {"Initialize", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) { return none(library, "Initialize"); }},
    {"RegisterRemoteSubnetsKmx", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         const Call add = params(library, "RegisterRemoteSubnetsKmx",
                                 "<RemoteSubnets>10.20.0.0:255.255.0.0;</RemoteSubnets>");
         // A fresh list each time: the stored one would otherwise grow with every call.
         return [add](int i) {
             kmx::RegistryKey64::recurseDeleteKey(kSearchKey, kmx::RootKey{HKEY_LOCAL_MACHINE});
             return add(i);
         };
     }},
    {"RemoveProgramFirewallException", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         return params(library, "RemoveProgramFirewallException",
                       "<PROGRAMPATH>C:\\Program Files\\Kmx\\kmxscan.exe</PROGRAMPATH>");
     }},
    {"SetDeviceFriendlyNameKmx", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         return params(library, "SetDeviceFriendlyNameKmx",
                       std::string(kDevice) + "<MDNSNAME>Front desk</MDNSNAME>");
     }},
    {"SetScannerHostInfoKmx", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         return params(library, "SetScannerHostInfoKmx", kRecord);  // presented to the scanner
     }},
    {"SharePrinter", 0,
     [](Scene& scene, const kmxtest::LoadedLibrary& library) {
         scene.hold<kmxtest::TestPrinter>(kPrinter);
         return params(library, "SharePrinter",
                       std::string("<PRINTOBJECTNAME>") + kPrinter +
                           "</PRINTOBJECTNAME><SHARENAME>KmxResource</SHARENAME>");
     },
     setPrinterRecord([](PRINTER_INFO_2A& info, int) {
         info.Attributes |= PRINTER_ATTRIBUTE_SHARED;
         info.pShareName = const_cast<char*>("KmxResource");
     })},
    {"SwitchAllPrintObjectPortsKmx", 0,
     [](Scene& scene, const kmxtest::LoadedLibrary& library) {
         addPorts(scene, {kPortA, kPortB});
         scene.hold<kmxtest::TestPrinter>(kPrinter, kPortA);
         const Call there = params(library, "SwitchAllPrintObjectPortsKmx",
                                   "<OLDPORT>KMXRS_A</OLDPORT><NEWPORT>KMXRS_B</NEWPORT>");
         const Call back = params(library, "SwitchAllPrintObjectPortsKmx",
                                  "<OLDPORT>KMXRS_B</OLDPORT><NEWPORT>KMXRS_A</NEWPORT>");
         bool onA = true;
         return [there, back, onA](int i) mutable {
             onA = !onA;
             return onA ? back(i) : there(i);
         };
     },
     setPrinterRecord([](PRINTER_INFO_2A& info, int) {
         info.pPortName = const_cast<char*>(kPortA);  // where the calls find it
         info.Attributes &= ~static_cast<DWORD>(PRINTER_ATTRIBUTE_WORK_OFFLINE);
     })},
    {"Uninitialize", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) { return none(library, "Uninitialize"); }},
    {"VerifyPrinterConnectedKmx", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         return params(library, "VerifyPrinterConnectedKmx", kDevice);
     }},
    {"VerifySharedPrinter", 0,
     [](Scene&, const kmxtest::LoadedLibrary& library) {
         // The network provider double finds a printer share.
         ::SetEnvironmentVariableA("KMX_MPR_RESULT", "0");
         ::SetEnvironmentVariableA("KMX_MPR_TYPE", "2");
         return params(library, "VerifySharedPrinter",
                       "<SYSTEMNAME>pc1</SYSTEMNAME><SHARENAME>Laser</SHARENAME>");
     }},
};

std::string caseName(const ::testing::TestParamInfo<ExportCase>& info) { return info.param.name; }

void cleanBrand() {
    kmx::RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
}

// The calls of one export, in this process, through the library copied as `libraryName`.
void expectExportCallsFlat(const ExportCase& c, const char* libraryName = kLibrary) {
    cleanBrand();
    {
        // The system libraries the exports bind stay loaded, as in an installer's process (see
        // resource_test.cpp).
        kmx::UniqueModule keep[] = {
            kmx::UniqueModule(::LoadLibraryA("advapi32.dll")),
            kmx::UniqueModule(::LoadLibraryA("ole32.dll")),
            kmx::UniqueModule(::LoadLibraryA("oleaut32.dll")),
            kmx::UniqueModule(::LoadLibraryA("winspool.drv")),
        };
        kmxtest::SimulatedDevices devices(kScenario);
        ::SetEnvironmentVariableA("KMX_SIM_JOURNAL", nullptr);
        kmxtest::RenamedLibrary library(libraryName, kmxtest::clientLibraryName().c_str());
        Scene scene;
        const Call call = c.prepare(scene, *library);
        ASSERT_FALSE(::testing::Test::HasFailure());
        kmxtest::Footprint wine = {};
        if (c.platform) {
            for (int i = 0; i < 5; ++i) c.platform(i);
            const kmxtest::Footprint before = kmxtest::measure();
            for (int i = 0; i < callCount(); ++i) ASSERT_EQ(0, c.platform(i)) << i;
            const kmxtest::Footprint after = kmxtest::measure();
            wine.addressSpaceKb = after.addressSpaceKb - before.addressSpaceKb;
            wine.heapBytes = after.heapBytes - before.heapBytes;
            std::printf("the platform calls alone: address space +%lld KB, heap in use +%lld "
                        "bytes\n",
                        static_cast<long long>(wine.addressSpaceKb),
                        static_cast<long long>(wine.heapBytes));
        }
        kmxtest::expectFlatOver(
            5, callCount(), [&](int i) { ASSERT_EQ(c.expected, call(i)) << i; }, wine);
    }
    cleanBrand();
}

class ExportResourceTest : public ::testing::TestWithParam<ExportCase> {};

// The firewall exports against the recording double, which is registered prefix-wide: these run
// in the firewall tests' prefix (tests/integration/firewall), one after another, through a copy
// of the library of their own, so that they may run beside the other exports' calls.
bool needsFirewallDouble(const ExportCase& c) {
    const std::string name = c.name;
    return name == "AddProgramFirewallException" || name == "RemoveProgramFirewallException" ||
           name == "CreateP2PExceptions";
}

TEST_P(ExportResourceTest, CallsLeaveNothingBehind) {
    const ExportCase& c = GetParam();
    if (std::string(c.name) == "VerifySharedPrinter" && !kmxtest::inChild()) {
        // In a copy of this program whose mpr is the network provider double.
        kmxtest::expectChildPassed(kmxtest::runTestsWithNativeDll(
            "Exports/ExportResourceTest.CallsLeaveNothingBehind/VerifySharedPrinter", "mpr"));
        return;
    }
    if (needsFirewallDouble(c)) {
        kmxtest::FirewallDouble firewall;
        ::SetEnvironmentVariableA("KMX_FWDOUBLE_JOURNAL", nullptr);  // a line per call: slower
        expectExportCallsFlat(c, "psfwinst.dll");
        EXPECT_EQ(0, firewall.liveObjects());
        return;
    }
    expectExportCallsFlat(c);
}

INSTANTIATE_TEST_SUITE_P(Exports, ExportResourceTest, ::testing::ValuesIn(kCases), caseName);

}  // namespace
