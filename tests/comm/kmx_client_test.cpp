/*
 * Runs the client class against a simulated client library, whose devices come from a JSON
 * scenario, and compares return codes, reference counts and the simulator's journal of calls. The
 * first open loads the library, initialises it and gets a client id; the close that drops the last
 * reference uninitialises and unloads it, unless the client was told to keep it. A call that fails
 * on the way has to give back what it had taken, which the failure cases check through the counts.
 */
#include "comm/kmx_client.h"

#include <gtest/gtest.h>
#include <windows.h>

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
// The ids follow the order of the entries in kScenario, counted from 1, so the two must change
// together.
constexpr int kPrinter1 = 1, kPrinter2 = 2, kScanner = 3, kHid = 4;

std::string simulator(const char* variant = nullptr) {
    return kmxtest::binDir() +
           (variant ? std::string("kmxsim-") + variant + ".dll" : kmxtest::clientLibraryName());
}

using Lines = std::vector<std::string>;

TEST(KmxClientTest, LibraryNameFollowsTheModuleFileName) {
    // This test program's own name gives the four characters.
    EXPECT_EQ(
        "comm"
        "dvcm.dll",
        KmxClient::libraryNameFor(nullptr));
    // 0x10 is no loaded module, so there is no file name to take characters from and the name
    // stays without its prefix.
    EXPECT_EQ("dvcm.dll", KmxClient::libraryNameFor(reinterpret_cast<HMODULE>(0x10)));
}

TEST(KmxClientTest, OpensAreCountedAndTheLastCloseUnloads) {
    SimulatedDevices sim(kScenario);
    KmxClient client(simulator(), "", 0);
    EXPECT_FALSE(client.isLoaded());  // construction loads nothing
    EXPECT_EQ(0, client.openPrinter(kPrinter1));
    EXPECT_EQ(0, client.openPrinter(kPrinter1));
    // Two opens of one printer are one open device but two library references, so one close must
    // not unload.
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
    unsigned char reply[16];
    unsigned length = 0;
    // These ids exist in the scenario, so the 1 comes from the lack of an open, not from an
    // unknown device.
    EXPECT_EQ(1, client.closePrinter(kPrinter1));
    EXPECT_EQ(1, client.closeScanner(kScanner));
    EXPECT_EQ(1, client.exchangeNpaPrinter(kPrinter1, "x", 1, reply, sizeof reply, &length));
    EXPECT_EQ(1, client.exchangeBidiPrinter(kPrinter1, "x", 1, reply, sizeof reply, &length));
    EXPECT_EQ(1, client.exchangeDataScanner(kScanner, "x", 1, reply, sizeof reply, &length));
    EXPECT_TRUE(sim.journal().empty());  // nothing loaded, nothing released
}

TEST(KmxClientTest, FailedOpenGivesBackBothReferences) {
    SimulatedDevices sim(R"({"devices": [{"kind": "printer", "port": "P1",
                                          "failures": {"KmxOpenPrinter": 5}}]})");
    KmxClient client(simulator(), "", 0);
    EXPECT_EQ(5, client.openPrinter(kPrinter1));
    // The library and the client id were both taken before the open failed. No close follows a
    // failed open, so the open itself must release them.
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ(0u, client.getClientIdRefs());
    EXPECT_EQ(0u, client.openDeviceCount());
}

TEST(KmxClientTest, MissingFunctionsAnswer127AndReleaseWhatTheyTook) {
    SimulatedDevices sim(kScenario);
    {
        KmxClient client(simulator("without-enum-printer"), "", 0);
        int device = 0;
        // The library loads and starts; only the lookup of the function fails, after the
        // references were taken.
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

TEST(KmxClientTest, LibraryThatCannotStartAnswers126Everywhere) {
    // Three ways to fail at start: no initialise function, one that answers 31, and a scenario
    // that cannot be read. The caller sees 126 for each; the 31 is not passed on.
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
        EXPECT_EQ(126, client.discovery("ALL_TRANSPORT", ""));
        EXPECT_EQ(126, client.openHid(kHid));
        EXPECT_FALSE(client.isLoaded());
        EXPECT_EQ(0u, client.getLibraryRefs());
        // Each of the four calls may try the load again, so the test asks only that loads and
        // unloads match.
        EXPECT_EQ(sim.count("load"), sim.count("unload"));
    }
    // A library file that does not exist at all.
    KmxClient client(kmxtest::binDir() + "no-such-library.dll", "", 0);
    EXPECT_EQ(126, client.openPrinter(kPrinter1));
}

TEST(KmxClientTest, MissingClientIdFunctionReleasesTheLibrary) {
    SimulatedDevices sim(kScenario);
    KmxClient client(simulator("without-client-id"), "", 0);
    // The library has started by the time the client id function is found missing, hence 127 and
    // not 126, and a library reference to give back.
    EXPECT_EQ(127, client.openPrinter(kPrinter1));
    EXPECT_EQ(127, client.discovery("ALL_TRANSPORT", ""));
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ(0u, client.getClientIdRefs());
}

TEST(KmxClientTest, KeepLoadedLeavesUnloadingToTheDestructor) {
    SimulatedDevices sim(kScenario);
    {
        // The last argument, 1, keeps the library after the last close; with 0 the close below
        // would unload it.
        KmxClient client(simulator(), "", 1);
        ASSERT_EQ(0, client.openPrinter(kPrinter1));
        ASSERT_EQ(0, client.closePrinter(kPrinter1));
        EXPECT_TRUE(client.isLoaded());
        EXPECT_EQ(0, sim.count("unload"));
    }
    EXPECT_EQ(1, sim.count("KmxUninitialize"));
    EXPECT_EQ(1, sim.count("unload"));
}

TEST(KmxClientTest, ReferenceCountsHoldUnderManyThreads) {
    SimulatedDevices sim(kScenario);
    KmxClient shared(simulator(), "", 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Each thread's own client uses the same library file as the shared one, so one client
            // may let go while another is in a call.
            KmxClient own(simulator(), "", 0);
            for (int i = 0; i < 100; ++i) {
                // The shared client is used when i is odd: even threads then open printer 1 and
                // odd threads printer 2, so four threads compete for each device.
                const int device = (t + i) % 2 ? kPrinter1 : kPrinter2;
                KmxClient& client = i % 2 ? shared : own;
                // Closing after a failed open could take away another thread's open of the same
                // device on the shared client.
                if (client.openPrinter(device) == 0) client.closePrinter(device);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(shared.isLoaded());
    EXPECT_EQ(0u, shared.getLibraryRefs());
    EXPECT_EQ(0u, shared.getClientIdRefs());
    EXPECT_EQ(0u, shared.openDeviceCount());
    // 8 threads times 100 rounds: every open reaches the library, even for a device that is
    // already open.
    EXPECT_EQ(800, sim.count("KmxOpenPrinter"));
    EXPECT_EQ(800, sim.count("KmxClosePrinter"));
    // How often the library starts depends on how the threads overlap, so the counts are compared
    // only with each other.
    EXPECT_EQ(sim.count("KmxInitialize"), sim.count("KmxUninitialize"));
    const Lines journal = sim.journal();
    EXPECT_EQ("unload", journal.back());
}

}  // namespace
