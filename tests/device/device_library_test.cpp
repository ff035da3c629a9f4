// What all six device exports share: the frame, bad input, the client library's absence or
// failure, the device lookup and the library's name.
#include <windows.h>

#include <string>
#include <vector>

#include "device_test_support.h"
#include "support/paths.h"
#include "support/renamed_library.h"

using kmxtest::callOut;
using kmxtest::DeviceExportTest;
using kmxtest::LoadedLibrary;
using kmxtest::RenamedLibrary;
using kmxtest::SimulatedDevices;

namespace {

// P1 is both a printer and a scanner, so one port name serves the exports for either kind. HIDDEN
// is not visible at first and turns up only through a discovery.
const char kScenario[] = R"({"devices": [
    {"kind": "printer", "port": "P1", "friendlyName": "One", "ina": {"supported": true},
     "wireless": {"mode": 1}},
    {"kind": "scanner", "port": "P1", "unicode": "41 00"},
    {"kind": "printer", "port": "HIDDEN", "visible": false, "friendlyName": "Late"}]})";

// These two lists decide the signature an export is called with: the first group takes a buffer,
// its size and a length variable after the params, the second the params alone.
const char* const kOutputExports[] = {"GetSupportedUnicodeKmx", "GetINAInfoKmx",
                                      "GetWirelessMedallionStateKmx", "GetDeviceFriendlyNameKmx"};
const char* const kParamsExports[] = {"VerifyPrinterConnectedKmx", "SetDeviceFriendlyNameKmx"};

// Calls an export of either shape with `params` and a 64-byte buffer.
int callAny(const LoadedLibrary& library, const char* name, const char* params) {
    for (const char* out : kOutputExports) {
        if (std::string(out) == name) {
            std::vector<char> buffer(64);
            std::uint32_t length = 0;
            return library.paramsOut(name)(params, buffer.data(), 64, &length);
        }
    }
    // A name not in kOutputExports is taken to have the params-only shape, so a new export with a
    // buffer must be added to that list or it would be called with too few arguments.
    return library.params(name)(params);
}

class DeviceLibraryTest : public DeviceExportTest {
protected:
    // Runs before each test, so a test that changes the scenario does not decide what the next one
    // sees.
    void SetUp() override { useScenario(kScenario); }
};

TEST_F(DeviceLibraryTest, BeforeInitializeEveryExportAnswers1359EvenWithNullPointers) {
    // A reference to the fixture's own library, not a second load: the Uninitialize below acts on
    // the library the fixture holds.
    const LoadedLibrary& fresh = library;
    fresh.get<int(__cdecl*)()>("Uninitialize")();
    // The state is checked before the arguments; otherwise these null pointers would give 87, as
    // they do in BadInputGetsClearCodes.
    for (const char* name : kOutputExports)
        EXPECT_EQ(1359, fresh.paramsOut(name)(nullptr, nullptr, 0, nullptr)) << name;
    for (const char* name : kParamsExports) EXPECT_EQ(1359, fresh.params(name)(nullptr)) << name;
    // Initialize twice, Uninitialize once: uninitialised again.
    auto initialize = fresh.get<int(__cdecl*)()>("Initialize");
    // Being initialised is a flag, not a count: with a count, two calls of Initialize less one of
    // Uninitialize would leave the library usable and the call below would not give 1359.
    auto uninitialize = fresh.get<int(__cdecl*)()>("Uninitialize");
    initialize();
    initialize();
    uninitialize();
    EXPECT_EQ(1359, fresh.params("VerifyPrinterConnectedKmx")("<PORTNAME>P1</PORTNAME>"));
    // The refusals come before the client library is touched, since even loading it would leave an
    // entry in the journal.
    EXPECT_TRUE(sim().journal().empty());
}

TEST_F(DeviceLibraryTest, BadInputGetsClearCodes) {
    char buffer[16];
    std::uint32_t length = 0;
    for (const char* name : kOutputExports) {
        SCOPED_TRACE(name);
        auto fn = library.paramsOut(name);
        EXPECT_EQ(87, fn(nullptr, buffer, 16, &length));
        EXPECT_EQ(87, fn("<PORTNAME>P1</PORTNAME>", nullptr, 16, &length));
        EXPECT_EQ(87, fn("<PORTNAME>P1</PORTNAME>", buffer, 16, nullptr));
        // An empty port and a key that merely begins with PORTNAME both count as no port given,
        // hence 87 and not the 1796 of an unknown port.
        EXPECT_EQ(87, fn("<PORTNAME></PORTNAME>", buffer, 16, &length));
        EXPECT_EQ(87, fn("<PORTNAMES>P1</PORTNAMES>", buffer, 16, &length));
        // A buffer of size 0: nothing can be written, the size needed is told.
        auto r = callOut(fn, "<PORTNAME>P1</PORTNAME>", 0);
        EXPECT_EQ(122, r.result);
        // The size needed differs from export to export, so only its being nonzero is checked
        // here.
        EXPECT_GT(r.length, 0u);
        EXPECT_TRUE(r.guardIntact);
    }
    EXPECT_EQ(87, library.params("VerifyPrinterConnectedKmx")(nullptr));
    EXPECT_EQ(87, library.params("VerifyPrinterConnectedKmx")("<PORTNAME></PORTNAME>"));
    expectBalanced();
}

TEST_F(DeviceLibraryTest, HugePortNameIsJustAnUnknownPort) {
    // 102400 characters: the name is neither refused for its length nor given a code of its own,
    // and ends as 1796 like a short unknown name.
    const std::string params = "<PORTNAME>" + std::string(100 * 1024, 'p') + "</PORTNAME>";
    for (const char* name : kOutputExports) {
        auto r = callOut(library.paramsOut(name), params.c_str(), 32);
        EXPECT_EQ(1796, r.result) << name;
        EXPECT_TRUE(r.guardIntact) << name;
    }
    EXPECT_EQ(1796, library.params("VerifyPrinterConnectedKmx")(params.c_str()));
    expectBalanced();
}

TEST_F(DeviceLibraryTest, UnknownPortAnswers1796AfterExactlyOneDiscovery) {
    for (const char* name : kOutputExports) {
        // The counts add up over the whole journal, so it is emptied before each export to make
        // "exactly one" mean one per call.
        sim().clearJournal();
        EXPECT_EQ(1796, callAny(library, name, "<PORTNAME>NOWHERE</PORTNAME>")) << name;
        // Matching the call with its arguments also pins what the discovery asks for, not just
        // that it took place.
        EXPECT_EQ(1, sim().count("KmxDiscovery(1, \"ALL_TRANSPORT\", \"\")")) << name;
        expectBalanced();
    }
}

// The first lookup misses the device, one discovery brings it into view, and the repeated lookup
// finds it, so the caller gets a normal answer and never sees the miss.
TEST_F(DeviceLibraryTest, HiddenDeviceIsFoundByTheDiscoveryRetry) {
    auto r =
        callOut(library.paramsOut("GetDeviceFriendlyNameKmx"), "<PORTNAME>HIDDEN</PORTNAME>", 64);
    EXPECT_EQ(0, r.result);
    EXPECT_EQ("<MDNSNAME>Late</MDNSNAME>", r.text);
    EXPECT_EQ(1, sim().count("KmxDiscovery"));
    sim().clearJournal();
    // The device remembers it was found: no discovery the second time.
    EXPECT_EQ(0, library.params("VerifyPrinterConnectedKmx")("<PORTNAME>HIDDEN</PORTNAME>"));
    EXPECT_EQ(0, sim().count("KmxDiscovery"));
    expectBalanced();
}

// The library as another product would ship it: renamed, with a client library of that name.
std::string simulator(const char* variant) {
    return variant ? std::string("kmxsim-") + variant + ".dll" : kmxtest::clientLibraryName();
}

TEST_F(DeviceLibraryTest, ClientLibraryNameFollowsTheLibrarysOwnName) {
    // The names differ in length and case, and one has just two letters before the dot, so the
    // rule that derives the client library's name must cope with a short name too.
    for (const char* name : {"Wxyz_setup.dll", "wq.dll"}) {
        SCOPED_TRACE(name);
        sim().clearJournal();
        RenamedLibrary renamed(name, simulator(nullptr).c_str());
        EXPECT_EQ(0, (*renamed).params("VerifyPrinterConnectedKmx")("<PORTNAME>P1</PORTNAME>"));
        EXPECT_EQ(2, sim().count("load"));  // lookup and export, each loading it by that name
    }
}

TEST_F(DeviceLibraryTest, MissingOrFailingClientLibraryAnswers126) {
    // Kept in a variable because the table stores only its c_str() pointer, which must stay valid
    // until the loop ends.
    const std::string simulated = simulator(nullptr);
    const struct {
        const char* fileName;
        const char* client;
        const char* scenario;
    } cases[] = {
        {"nomi.dll", nullptr, kScenario},  // no client library at all
        {"vini.dll", "kmxsim-without-initialize.dll", kScenario},
        {"vfai.dll", simulated.c_str(), R"({"devices": [], "failures": {"KmxInitialize": 1}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        SimulatedDevices scenario(c.scenario);
        RenamedLibrary renamed(c.fileName, c.client);
        // The library is the problem, not the port: 126, not 1796.
        for (const char* name : kOutputExports)
            EXPECT_EQ(126, callAny(*renamed, name, "<PORTNAME>P1</PORTNAME>")) << name;
        // SetDeviceFriendlyNameKmx needs a name to set, so the params carry one; the missing
        // client library is then the only thing left to report. VerifyPrinterConnectedKmx gets the
        // same text and answers the same.
        for (const char* name : kParamsExports)
            EXPECT_EQ(126, (*renamed).params(name)("<PORTNAME>P1</PORTNAME><MDNSNAME>x</MDNSNAME>"))
                << name;
        // Counted while the renamed library is still loaded, so each export must have released the
        // client library itself, also when KmxInitialize failed.
        EXPECT_EQ(scenario.count("load"), scenario.count("unload"));
    }
}

// A function lacking from the client library gives 127, with one exception seen in the test above:
// the variant without initialize counts as a failing library and gives 126.
TEST_F(DeviceLibraryTest, ClientLibraryLackingAFunctionAnswers127) {
    {
        // The inner scope removes this renamed copy and its client library before the second pair
        // is set up.
        RenamedLibrary renamed("vnoe.dll", "kmxsim-without-enum-printer.dll");
        EXPECT_EQ(127, (*renamed).params("VerifyPrinterConnectedKmx")("<PORTNAME>P1</PORTNAME>"));
    }
    RenamedLibrary renamed("vdio.dll", "kmxsim-without-device-io.dll");
    for (const char* name : {"GetSupportedUnicodeKmx", "GetINAInfoKmx",
                             "GetWirelessMedallionStateKmx", "GetDeviceFriendlyNameKmx"}) {
        // Emptied for each export, so that the balance check at the end of the pass covers that
        // one call.
        sim().clearJournal();
        EXPECT_EQ(127, callAny(*renamed, name, "<PORTNAME>P1</PORTNAME>")) << name;
        expectBalanced();
    }
    EXPECT_EQ(127, (*renamed).params("VerifyPrinterConnectedKmx")("<PORTNAME>P1</PORTNAME>"));
    EXPECT_EQ(127, (*renamed).params("SetDeviceFriendlyNameKmx")(
                       "<PORTNAME>P1</PORTNAME><MDNSNAME>x</MDNSNAME>"));
}

}  // namespace
