// Keys that cannot be created: below a volatile key the registry makes only volatile keys, and the
// library's keys are not (1021, ERROR_CHILD_MUST_BE_VOLATILE). Wine enforces no registry access
// lists, so "access denied" cannot be provoked here; this is the real creation failure it has.
// Each writing export answers the registry's code, leaves nothing below the refusing key and
// contacts no device; once the key is gone, it works.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "faults_support.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/renamed_library.h"
#include "support/simulator.h"

namespace {

// "zo": the Zorrimund family, this test program's alone.
const char kLibrary[] = "zoreginst.dll";
const std::string kFamily = "Software\\Zorrimund";
const char kRecord[] = "<PcName>6e00</PcName><PinNumber>1</PinNumber><CodePage>1</CodePage>";

class RegistryCreateFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        kmxtest::faults::removeTree(kFamily);
        sim_.reset(
            new kmxtest::SimulatedDevices(R"({"devices": [{"kind": "hid", "port": "P1"}]})"));
        library_.reset(new kmxtest::RenamedLibrary(kLibrary, kmxtest::clientLibraryName().c_str()));
    }
    void TearDown() override {
        library_.reset();
        sim_.reset();
        kmxtest::faults::removeTree(kFamily);
    }

    std::unique_ptr<kmxtest::SimulatedDevices> sim_;
    std::unique_ptr<kmxtest::RenamedLibrary> library_;
};

TEST_F(RegistryCreateFaultTest, EveryWritingExportAnswersTheRegistrysCode) {
    const kmxtest::LoadedLibrary& lib = **library_;
    const struct {
        const char* what;
        std::function<int()> call;
        const char* deviceCall;  // a client-library call the export makes only after its write
    } exports[] = {
        {"EnableFirewallExceptionsKmx",
         [&] {
             return lib.params("EnableFirewallExceptionsKmx")(
                 "<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION><KMXP2PEXCEPTION>0</"
                 "KMXP2PEXCEPTION>");
         },
         nullptr},
        {"GetScannerHostInfoKmx",
         [&] {
             return kmxtest::callOut(lib.get<kmxtest::OutFn>("GetScannerHostInfoKmx"), 256).result;
         },
         nullptr},
        {"SetScannerHostInfoKmx",
         [&] {
             return lib.params("SetScannerHostInfoKmx")(
                 (std::string("<PORTNAME>P1</PORTNAME>") + kRecord).c_str());
         },
         "KmxOpenHid"},
        {"RegisterRemoteSubnetsKmx",
         [&] {
             return lib.params("RegisterRemoteSubnetsKmx")(
                 "<RemoteSubnets>10.0.0.0:255.0.0.0;</RemoteSubnets>");
         },
         "KmxDiscovery"},
    };
    // Where the volatile key is, and which exports write below it (the others write elsewhere
    // and answer 0).
    const struct {
        std::string key;
        bool refuses[4];
    } places[] = {
        {kFamily, {true, true, true, true}},
        {kFamily + "\\Kmx\\Shared", {false, true, true, true}},
        {kFamily + "\\Kmx\\Local\\zore", {true, false, false, false}},
    };
    for (const auto& place : places) {
        for (std::size_t e = 0; e < sizeof exports / sizeof exports[0]; ++e) {
            SCOPED_TRACE(place.key + ": " + exports[e].what);
            kmxtest::faults::removeTree(kFamily);
            kmxtest::faults::createVolatileKey(place.key);
            sim_->clearJournal();
            const bool refused = place.refuses[e];
            EXPECT_EQ(refused ? ERROR_CHILD_MUST_BE_VOLATILE : 0, exports[e].call());
            if (refused) {
                EXPECT_TRUE(kmxtest::faults::keyEmpty(place.key)) << "half-written";
                if (exports[e].deviceCall) {
                    EXPECT_EQ(0, sim_->count(exports[e].deviceCall));
                }
            }
            kmxtest::faults::removeTree(kFamily);
            EXPECT_EQ(0, exports[e].call()) << "not answering once the key can be made";
        }
    }
}

}  // namespace
