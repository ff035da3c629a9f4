#include "comm/kmx_client.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/paths.h"
#include "support/simulator.h"

using kmx::KmxClient;
using kmxtest::SimulatedDevices;

namespace {

const char kScenario[] = R"({"devices": [
  {"kind": "printer", "port": "P1"},
  {"kind": "printer", "port": "P2"},
  {"kind": "scanner", "port": "P1"},
  {"kind": "hid", "port": "P1"}
]})";
constexpr int kPrinter1 = 1, kPrinter2 = 2, kScanner = 3;

std::string simulator(const char* variant = nullptr) {
    return kmxtest::binDir() + (variant ? std::string("kmxsim-") + variant + ".dll"
                                        : kmxtest::clientLibraryName());
}

using Lines = std::vector<std::string>;

TEST(KmxClientTest, LibraryNameFollowsTheModuleFileName) {
    // This test program's own name gives the four characters.
    EXPECT_EQ(
        "comm"
        "dvcm.dll",
        KmxClient::libraryNameFor(nullptr));
    EXPECT_EQ("dvcm.dll", KmxClient::libraryNameFor(reinterpret_cast<HMODULE>(0x10)));
}

TEST(KmxClientTest, OpensAreCountedAndTheLastCloseUnloads) {
    SimulatedDevices sim(kScenario);
    KmxClient client(simulator(), "", 0);
    EXPECT_FALSE(client.isLoaded());  // construction loads nothing
    EXPECT_EQ(0, client.openPrinter(kPrinter1));
    EXPECT_EQ(0, client.openPrinter(kPrinter1));
    EXPECT_EQ(1u, client.openDeviceCount());
    EXPECT_EQ(2u, client.getLibraryRefs());
    EXPECT_EQ(0, client.closePrinter(kPrinter1));
    EXPECT_TRUE(client.isLoaded());
    EXPECT_EQ(0, client.closePrinter(kPrinter1));
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ(0u, client.openDeviceCount());
    EXPECT_EQ((Lines{"load", "KmxInitialize() -> 0", "KmxGetClientId(&id, \"\") -> 0",
                     "KmxOpenPrinter(1, 1) -> 0", "KmxOpenPrinter(1, 1) -> 0",
                     "KmxClosePrinter(1, 1) -> 0", "KmxClosePrinter(1, 1) -> 0",
                     "KmxUninitialize() -> 0", "unload"}),
              sim.journal());
}

TEST(KmxClientTest, HandleCallsNeedAnOpenDevice) {
    SimulatedDevices sim(kScenario);
    KmxClient client(simulator(), "", 0);
    EXPECT_EQ(1, client.closePrinter(kPrinter1));
    EXPECT_EQ(1, client.cancelJobPrinter(kPrinter1));
    EXPECT_EQ(1, client.startJobPrinter(kPrinter1, 0, 0, 0, 0, 0));
    EXPECT_TRUE(sim.journal().empty());  // nothing loaded, nothing released
}

TEST(KmxClientTest, FailedOpenGivesBackBothReferences) {
    SimulatedDevices sim(R"({"devices": [{"kind": "printer", "port": "P1",
                                          "failures": {"KmxOpenPrinter": 5}}]})");
    KmxClient client(simulator(), "", 0);
    EXPECT_EQ(5, client.openPrinter(kPrinter1));
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ(0u, client.getClientIdRefs());
    EXPECT_EQ(0u, client.openDeviceCount());
}

TEST(KmxClientTest, MissingFunctionsAnswer127AndReleaseWhatTheyTook) {
    SimulatedDevices sim(kScenario);
    {
        KmxClient client(simulator("without-enum-printer"), "", 0);
        int device = 0;
        EXPECT_EQ(127, client.enumSpecificPrinter("P1", &device));
        EXPECT_FALSE(client.isLoaded());
        EXPECT_EQ(0u, client.getClientIdRefs());
    }
    {
        KmxClient client(simulator("without-open"), "", 0);
        EXPECT_EQ(127, client.openScanner(kScanner));
        EXPECT_FALSE(client.isLoaded());
    }
    EXPECT_EQ(sim.count("load"), sim.count("unload"));
}

TEST(KmxClientTest, JobCallsCloseWithTheirOwnKindWhenTheFunctionIsMissing) {
    SimulatedDevices sim(kScenario);
    KmxClient client(simulator("without-device-io"), "", 0);
    ASSERT_EQ(0, client.openPrinter(kPrinter1));
    ASSERT_EQ(0, client.openScanner(kScanner));
    sim.clearJournal();
    EXPECT_EQ(127, client.startJobPrinter(kPrinter1, 0, 0, 0, 0, 0));
    EXPECT_EQ(127, client.startJobScanner(kScanner, 0));
    EXPECT_EQ(0u, client.openDeviceCount());
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ((Lines{"KmxClosePrinter(1, 1) -> 0", "KmxCloseScanner(1, 3) -> 0",
                     "KmxUninitialize() -> 0", "unload"}),
              sim.journal());
}

TEST(KmxClientTest, LibraryThatCannotStartAnswers126Everywhere) {
    const struct {
        const char* variant;
        const char* scenario;
    } cases[] = {
        {"without-initialize", kScenario},
        {nullptr, R"({"devices": [], "failures": {"KmxInitialize": 31}})"},
        {nullptr, "this is not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant ? c.variant : c.scenario);
        SimulatedDevices sim(c.scenario);
        KmxClient client(simulator(c.variant), "", 0);
        int device = 0;
        EXPECT_EQ(126, client.enumSpecificPrinter("P1", &device));
        EXPECT_EQ(126, client.openPrinter(kPrinter1));
        EXPECT_EQ(126, client.resume());
        EXPECT_EQ(126, client.closeAllPrinters());
        EXPECT_FALSE(client.isLoaded());
        EXPECT_EQ(0u, client.getLibraryRefs());
        EXPECT_EQ(sim.count("load"), sim.count("unload"));
    }
    // A library file that does not exist at all.
    KmxClient client(kmxtest::binDir() + "no-such-library.dll", "", 0);
    EXPECT_EQ(126, client.openPrinter(kPrinter1));
}

TEST(KmxClientTest, MissingClientIdFunctionReleasesTheLibrary) {
    SimulatedDevices sim(kScenario);
    KmxClient client(simulator("without-client-id"), "", 0);
    EXPECT_EQ(127, client.openPrinter(kPrinter1));
    EXPECT_EQ(127, client.acquireAll());
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ(0u, client.getClientIdRefs());
}

TEST(KmxClientTest, KeepLoadedLeavesUnloadingToTheDestructor) {
    SimulatedDevices sim(kScenario);
    {
        KmxClient client(simulator(), "", 1);
        ASSERT_EQ(0, client.openPrinter(kPrinter1));
        ASSERT_EQ(0, client.closePrinter(kPrinter1));
        EXPECT_TRUE(client.isLoaded());
        EXPECT_EQ(0, sim.count("unload"));
    }
    EXPECT_EQ(1, sim.count("KmxUninitialize"));
    EXPECT_EQ(1, sim.count("unload"));
}

TEST(KmxClientTest, CloseAllClosesEveryOpenAndReleasesEverything) {
    SimulatedDevices sim(kScenario);
    KmxClient client(simulator(), "", 0);
    ASSERT_EQ(0, client.openPrinter(kPrinter1));
    ASSERT_EQ(0, client.openPrinter(kPrinter1));
    ASSERT_EQ(0, client.openPrinter(kPrinter2));
    EXPECT_EQ(0, client.closeAllPrinters());
    EXPECT_EQ(3, sim.count("KmxClosePrinter"));
    EXPECT_EQ(0u, client.openDeviceCount());
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ(0, client.closeAllPrinters());  // nothing open: 0
}

TEST(KmxClientTest, RegistrationsHoldTheirReferencesUntilUnregistered) {
    SimulatedDevices sim(kScenario);
    KmxClient client(simulator(), "", 0);
    EXPECT_EQ(0, client.registerForSystemNotifications(7, 8));
    EXPECT_TRUE(client.isLoaded());
    EXPECT_EQ(1u, client.getClientIdRefs());
    EXPECT_EQ(0, client.unregisterForSystemNotifications());
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ(0, client.acquireAll());
    EXPECT_EQ(1u, client.getLibraryRefs());
    EXPECT_EQ(0, client.releaseAll());
    EXPECT_FALSE(client.isLoaded());
}

// Every generated operation reaches its own library function with exactly its arguments. The
// functions with device semantics in the simulator read their pointer arguments; they are
// covered by the tests above and by the exports' tests.
TEST(KmxClientTest, EveryTableRowCallsItsFunctionWithItsArguments) {
    SimulatedDevices sim(kScenario);
    KmxClient client(simulator(), "", 0);
    ASSERT_EQ(0, client.openPrinter(kPrinter1));
    const std::set<std::string> semantic = {"KmxEnumSpecificPrinter",
                                            "KmxEnumSpecificScanner",
                                            "KmxEnumSpecificHid",
                                            "KmxDiscovery",
                                            "KmxExchangeBidiPrinter",
                                            "KmxExchangeNpaPrinter",
                                            "KmxExchangeDataScanner",
                                            "KmxGetCachePrinter",
                                            "KmxGetStringPrinter",
                                            "KmxSetStringPrinter",
                                            "KmxEnumHids",
                                            "KmxInstall"};
    std::vector<std::string> expected;
#define CALL_CLIENT(m, f, n)   \
    client.m(KMXT_VALUES_##n); \
    expected.push_back(#f "(1" KMXT_TEXT_##n ") -> 0");
#define CALL_CLIENT_IGNORING_FIRST(m, f, n) \
    client.m(99 KMXT_MORE_VALUES_##n);      \
    expected.push_back(#f "(1" KMXT_TEXT_##n ") -> 0");
#define CALL_LIBRARY(m, f, n)  \
    client.m(KMXT_VALUES_##n); \
    expected.push_back(#f "(" KMXT_LTEXT_##n ") -> 0");
#define CALL_DEVICE(m, f, n)                  \
    client.m(kPrinter1 KMXT_MORE_VALUES_##n); \
    expected.push_back(#f "(1, 1" KMXT_TEXT_##n ") -> 0");
#define CALL_JOB CALL_DEVICE
#define CALL_HAND_DEVICE CALL_DEVICE
#define CALL_HAND_REGISTER(m, f, n)
#define CALL_HAND_UNREGISTER(m, f, n)
#define CALL_OPEN(m, f, n)
#define CALL_CLOSE(m, f, n)
#define CALL_HAND_INSTALL(m, f, n)
#define CALL_NO_FUNCTION(m, f, n)
#define KMXT_VALUES_0
#define KMXT_VALUES_1 11
#define KMXT_VALUES_2 11, 12
#define KMXT_VALUES_3 11, 12, 13
#define KMXT_VALUES_4 11, 12, 13, 14
#define KMXT_VALUES_5 11, 12, 13, 14, 15
#define KMXT_MORE_VALUES_0
#define KMXT_MORE_VALUES_1 , 11
#define KMXT_MORE_VALUES_2 , 11, 12
#define KMXT_MORE_VALUES_3 , 11, 12, 13
#define KMXT_MORE_VALUES_4 , 11, 12, 13, 14
#define KMXT_MORE_VALUES_5 , 11, 12, 13, 14, 15
#define KMXT_TEXT_0 ""
#define KMXT_TEXT_1 ", 11"
#define KMXT_TEXT_2 ", 11, 12"
#define KMXT_TEXT_3 ", 11, 12, 13"
#define KMXT_TEXT_4 ", 11, 12, 13, 14"
#define KMXT_TEXT_5 ", 11, 12, 13, 14, 15"
#define KMXT_LTEXT_0 ""
#define KMXT_LTEXT_1 "11"
#define CALL_ROW(kind, method, function, n, closer) \
    if (!semantic.count(#function)) {               \
        CALL_##kind(method, function, n)            \
    }
    sim.clearJournal();
    KMX_CLIENT_OPERATIONS(CALL_ROW)
    Lines journal = sim.journal();
    // Plain calls take the client id and give it back around each call: drop those lines.
    journal.erase(
        std::remove_if(journal.begin(), journal.end(),
                       [](const std::string& l) { return l.rfind("KmxGetClientId", 0) == 0; }),
        journal.end());
    EXPECT_EQ(expected, journal);
}

TEST(KmxClientTest, ReferenceCountsHoldUnderManyThreads) {
    SimulatedDevices sim(kScenario);
    KmxClient shared(simulator(), "", 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            KmxClient own(simulator(), "", 0);
            for (int i = 0; i < 100; ++i) {
                const int device = (t + i) % 2 ? kPrinter1 : kPrinter2;
                KmxClient& client = i % 2 ? shared : own;
                if (client.openPrinter(device) == 0) client.closePrinter(device);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(shared.isLoaded());
    EXPECT_EQ(0u, shared.getLibraryRefs());
    EXPECT_EQ(0u, shared.getClientIdRefs());
    EXPECT_EQ(0u, shared.openDeviceCount());
    EXPECT_EQ(800, sim.count("KmxOpenPrinter"));
    EXPECT_EQ(800, sim.count("KmxClosePrinter"));
    EXPECT_EQ(sim.count("KmxInitialize"), sim.count("KmxUninitialize"));
    const Lines journal = sim.journal();
    EXPECT_EQ("unload", journal.back());
}

}  // namespace
