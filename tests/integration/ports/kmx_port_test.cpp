// AddPortKmx with a stand-in for the product's port monitor (tests/doubles/port_monitor),
// registered in the test prefix for each test under a model name of its own. Each test loads the
// library under a name of its own, so that its settings (Software\Kestimar Labs\Kmx\Local\<id>,
// used by no other test program) and its monitor do not meet those of tests running meanwhile.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "settings/registry_key64.h"
#include "support/library.h"
#include "support/paths.h"
#include "support/simulator.h"
#include "support/spooler.h"

using kmx::RegistryKey64;

namespace {

const std::string kLocalScopes = "Software\\Kestimar Labs\\Kmx\\Local\\";

class AddPortKmxTest : public ::testing::Test {
protected:
    // `id`: this test's local id ("ki" and two letters); `model`: the DefaultModelName, or none.
    void start(const std::string& id, const char* model) {
        id_ = id;
        scope_ = kLocalScopes + id + "\\";
        RegistryKey64::recurseDeleteKey(scope_, kmx::RootKey{HKEY_LOCAL_MACHINE});
        monitor_ = std::string(model ? model : "") + " Port";
        if (model) {
            RegistryKey64 runtime = RegistryKey64::openOrCreate(
                scope_ + "Runtime", HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess);
            runtime.setValue("DefaultModelName", std::string(model));
        }
        monitor.reset(new kmxtest::StandInMonitor(monitor_, scope_ + "Settings"));
        const std::string bin = kmxtest::binDir();
        sim_.reset(new kmxtest::SimulatedDevices(R"({"devices": []})"));
        client_.reset(
            new kmxtest::ScopedCopy(kmxtest::clientLibraryPath(), bin + id + "dvcm.dll"));
        copy_.reset(new kmxtest::ScopedCopy(kmxtest::libraryPath(), bin + id + "inst.dll"));
        library_.reset(new kmxtest::LoadedLibrary(copy_->path()));
    }
    void TearDown() override {
        library_.reset();
        copy_.reset();
        client_.reset();
        sim_.reset();
        monitor.reset();
        if (!scope_.empty())
            RegistryKey64::recurseDeleteKey(scope_, kmx::RootKey{HKEY_LOCAL_MACHINE});
    }

    // The monitor makes `port` from request `createOn` on (0: never).
    void configure(const std::string& port, DWORD createOn, bool clearSilentFlag) {
        monitor->setText("CreatePort", port);
        monitor->setNumber("CreateOnRequest", createOn);
        monitor->setNumber("ClearSilentAddPort", clearSilentFlag ? 1 : 0);
    }

    int addPort(const char* params) { return library_->params("AddPortKmx")(params); }

    std::vector<kmxtest::StandInMonitor::Request> requests() { return monitor->requests(); }

    // Calls AddPortKmx with `params`: it answers `answer` after `count` requests, each made by
    // the local server without an owner window and with the flag set, 5 seconds apart.
    void expectRequests(const char* params, int answer, std::size_t count) {
        EXPECT_EQ(answer, addPort(params));
        const auto seen = requests();
        ASSERT_EQ(count, seen.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE("request " + std::to_string(i + 1));
            EXPECT_EQ(1u, seen[i].silentAddPort);
            EXPECT_EQ(1u, seen[i].serverNull);
            EXPECT_EQ(0u, seen[i].window);
            if (i > 0) {
                EXPECT_GE(seen[i].tick - seen[i - 1].tick, 4900u);
            }
        }
    }

    std::string scope_, monitor_, id_;
    std::unique_ptr<kmxtest::SimulatedDevices> sim_;
    std::unique_ptr<kmxtest::StandInMonitor> monitor;

private:
    std::unique_ptr<kmxtest::ScopedCopy> client_, copy_;
    std::unique_ptr<kmxtest::LoadedLibrary> library_;
};

TEST_F(AddPortKmxTest, WithoutPortNameAsksTheMonitorOnceAndAnswers0) {
    start("kiaa", "Kmx Model AA");
    configure("KMXAA_1", 1, false);
    expectRequests("<OTHER>x</OTHER>", 0, 1);
    // The discovery on the local transport came first, through a client that was released.
    EXPECT_EQ(1, sim_->count("KmxDiscovery(1, \"LOCAL_TRANSPORT\", \"\") -> "));
    EXPECT_EQ(sim_->count("load"), sim_->count("unload"));
    // The flag stays set; the doubled backslash of its path names the scope's Settings key.
    RegistryKey64 settings =
        RegistryKey64::openExisting(scope_ + "Settings", HKEY_LOCAL_MACHINE, KEY_READ);
    unsigned long flag = 0;
    EXPECT_TRUE(settings.getValue("SilentAddPort", flag));
    EXPECT_EQ(1ul, flag);
}

TEST_F(AddPortKmxTest, APortNameDifferingOnlyInCaseCountsAsMade) {
    start("kiab", "Kmx Model AB");
    configure("KMXAB_USB001", 1, false);
    expectRequests("<PORTNAME>kmxab_usb001</PORTNAME>", 0, 1);
    EXPECT_TRUE(kmxtest::portListed("KMXAB_USB001"));
}

TEST_F(AddPortKmxTest, WithoutModelNameAsksTheMonitorNamedPort) {
    start("kiac", nullptr);
    EXPECT_EQ(" Port", monitor_);
    expectRequests("", 0, 1);
}

TEST_F(AddPortKmxTest, RefusesANullParameterWithoutAsking) {
    start("kiad", "Kmx Model AD");
    EXPECT_EQ(87, addPort(nullptr));
    EXPECT_EQ(0u, requests().size());
}

TEST(AddPortKmxFrameTest, AnswersNotInitialisedBeforeInitialize) {
    kmxtest::LoadedLibrary library("", false);
    EXPECT_EQ(1359, library.params("AddPortKmx")("<PORTNAME>X</PORTNAME>"));
}

// About ten seconds: two pauses.
TEST_F(AddPortKmxTest, SlowPortMadeOnTheThirdRequestAnswers0AfterTwoPauses) {
    start("kiae", "Kmx Model AE");
    configure("KMXAE_1", 3, true);  // the monitor clears the flag: it must be set again each time
    expectRequests("<PORTNAME>KMXAE_1</PORTNAME>", 0, 3);
}

// About 45 seconds: ten requests, nine pauses.
TEST_F(AddPortKmxTest, SlowPortNeverMadeAnswers1796AfterTenRequests) {
    start("kiaf", "Kmx Model AF");
    configure("KMXAF_1", 0, true);
    expectRequests("<PORTNAME>KMXAF_1</PORTNAME>", 1796, 10);
}

}  // namespace
