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

const char kMonitors[] = "System\\CurrentControlSet\\Control\\Print\\Monitors\\";
const std::string kLocalScopes = "Software\\Kestimar Labs\\Kmx\\Local\\";

struct Request {
    DWORD silentAddPort, tick, serverNull, window;
};

class AddPortKmxTest : public ::testing::Test {
protected:
    // `id`: this test's local id ("ki" and two letters); `model`: the DefaultModelName, or none.
    void start(const std::string& id, const char* model) {
        id_ = id;
        scope_ = kLocalScopes + id + "\\";
        RegistryKey64::recurseDeleteKey(scope_, kmx::RootKey{HKEY_LOCAL_MACHINE});
        monitor_ = std::string(model ? model : "") + " Port";
        if (model) {
            RegistryKey64 runtime(scope_ + "Runtime", true, HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess);
            runtime.setValue("DefaultModelName", std::string(model));
        }
        registerMonitor();
        const std::string bin = kmxtest::binDir();
        sim_.reset(new kmxtest::SimulatedDevices(R"({"devices": []})"));
        client_.reset(new kmxtest::ScopedCopy(bin + std::string(KMX_DLL_FILE).substr(0, 4) + "dvcm.dll",
                                              bin + id + "dvcm.dll"));
        copy_.reset(new kmxtest::ScopedCopy(kmxtest::libraryPath(), bin + id + "inst.dll"));
        library_.reset(new kmxtest::LoadedLibrary(copy_->path()));
    }
    void TearDown() override {
        library_.reset();
        copy_.reset();
        client_.reset();
        sim_.reset();
        ::DeleteMonitorA(nullptr, nullptr, &monitor_[0]);
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, (kMonitors + monitor_).c_str());
        if (!scope_.empty())
            RegistryKey64::recurseDeleteKey(scope_, kmx::RootKey{HKEY_LOCAL_MACHINE});
    }

    // The monitor makes `port` from request `createOn` on (0: never).
    void configure(const std::string& port, DWORD createOn, bool clearSilentFlag) {
        HKEY key = monitorKey();
        setText(key, "CreatePort", port);
        setNumber(key, "CreateOnRequest", createOn);
        setNumber(key, "ClearSilentAddPort", clearSilentFlag ? 1 : 0);
        ::RegCloseKey(key);
    }

    int addPort(const char* params) { return library_->params("AddPortKmx")(params); }

    std::vector<Request> requests() {
        std::vector<Request> seen;
        HKEY key = monitorKey();
        DWORD count = 0, size = sizeof count;
        ::RegQueryValueExA(key, "Requests", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size);
        for (DWORD n = 1; n <= count; ++n) {
            Request request = {};
            size = sizeof request;
            ::RegQueryValueExA(key, ("Request" + std::to_string(n)).c_str(), nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&request), &size);
            seen.push_back(request);
        }
        ::RegCloseKey(key);
        return seen;
    }

    // Every request came from the local server without an owner window, with the flag set.
    void expectEveryRequestSilent(const std::vector<Request>& seen) {
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(1u, seen[i].silentAddPort) << "request " << i + 1;
            EXPECT_EQ(1u, seen[i].serverNull) << "request " << i + 1;
            EXPECT_EQ(0u, seen[i].window) << "request " << i + 1;
        }
    }

    std::string scope_, monitor_, id_;
    std::unique_ptr<kmxtest::SimulatedDevices> sim_;

private:
    void registerMonitor() {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, (kMonitors + monitor_).c_str());
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kMonitors + monitor_).c_str(),
                                                   0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                                   nullptr));
        setText(key, "Driver", "kmxportmon.dll");
        setText(key, "Self", monitor_);
        setText(key, "SilentAddPortKey", scope_ + "Settings");
        ::RegCloseKey(key);
    }
    HKEY monitorKey() {
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kMonitors + monitor_).c_str(),
                                                 0, KEY_ALL_ACCESS, &key));
        return key;
    }
    static void setText(HKEY key, const char* name, const std::string& value) {
        ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
    }
    static void setNumber(HKEY key, const char* name, DWORD value) {
        ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }

    std::unique_ptr<kmxtest::ScopedCopy> client_, copy_;
    std::unique_ptr<kmxtest::LoadedLibrary> library_;
};

TEST_F(AddPortKmxTest, WithoutPortNameAsksTheMonitorOnceAndAnswers0) {
    start("kiaa", "Kmx Model AA");
    configure("KMXAA_1", 1, false);
    EXPECT_EQ(0, addPort("<OTHER>x</OTHER>"));
    const auto seen = requests();
    EXPECT_EQ(1u, seen.size());
    expectEveryRequestSilent(seen);
    // The discovery on the local transport came first, through a client that was released.
    EXPECT_EQ(1, sim_->count("KmxDiscovery(1, \"LOCAL_TRANSPORT\", \"\") -> "));
    EXPECT_EQ(sim_->count("load"), sim_->count("unload"));
    // The flag stays set; the doubled backslash of its path names the scope's Settings key.
    RegistryKey64 settings(scope_ + "Settings", false, HKEY_LOCAL_MACHINE, KEY_READ);
    unsigned long flag = 0;
    EXPECT_TRUE(settings.getValue("SilentAddPort", flag));
    EXPECT_EQ(1ul, flag);
}

TEST_F(AddPortKmxTest, APortNameDifferingOnlyInCaseCountsAsMade) {
    start("kiab", "Kmx Model AB");
    configure("KMXAB_USB001", 1, false);
    EXPECT_EQ(0, addPort("<PORTNAME>kmxab_usb001</PORTNAME>"));
    EXPECT_EQ(1u, requests().size());
    EXPECT_TRUE(kmxtest::portListed("KMXAB_USB001"));
}

TEST_F(AddPortKmxTest, WithoutModelNameAsksTheMonitorNamedPort) {
    start("kiac", nullptr);
    EXPECT_EQ(" Port", monitor_);
    EXPECT_EQ(0, addPort(""));
    EXPECT_EQ(1u, requests().size());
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
    configure("KMXAE_1", 3, true);
    EXPECT_EQ(0, addPort("<PORTNAME>KMXAE_1</PORTNAME>"));
    const auto seen = requests();
    ASSERT_EQ(3u, seen.size());
    expectEveryRequestSilent(seen);  // set again before each request: the monitor cleared it
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].tick - seen[i - 1].tick, 4900u) << "pause before request " << i + 1;
}

// About 45 seconds: ten requests, nine pauses.
TEST_F(AddPortKmxTest, SlowPortNeverMadeAnswers1796AfterTenRequests) {
    start("kiaf", "Kmx Model AF");
    configure("KMXAF_1", 0, true);
    EXPECT_EQ(1796, addPort("<PORTNAME>KMXAF_1</PORTNAME>"));
    const auto seen = requests();
    ASSERT_EQ(10u, seen.size());
    expectEveryRequestSilent(seen);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].tick - seen[i - 1].tick, 4900u) << "pause before request " << i + 1;
}

}  // namespace
