// Sixteen threads of one installer process calling a mix of the library's exports at the same
// time: device queries and friendly names against the simulated devices, the scanner host-info
// record, the firewall preferences and remote subnets in the registry. Every call must answer
// what the same call answered when the calls ran one after another, no call may hang, and no
// subnet registered by one thread may be lost to another thread's write.
//
// The count of calls is KMX_CONCURRENCY_CALLS when set (the full measurement: 10,000).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/export_shapes.h"
#include "foundation/unique.h"
#include "settings/registry_key64.h"
#include "support/library.h"
#include "support/registry.h"
#include "support/renamed_library.h"
#include "support/search_settings.h"
#include "support/simulator.h"

namespace {

// The Jaxtonbury Works family, which no other test program stores anything under.
const char kLibrary[] = "jxccinst.dll";
const std::string kBrand = "Software\\Jaxtonbury Works";
const std::string kSearchKey = kmxtest::searchKeyOf(kBrand);

constexpr int kThreads = 16;
constexpr int kDefaultCalls = 2000;
// Far beyond what the calls take even on a loaded machine: a call still running then has hung.
constexpr DWORD kWatchdogMs = 10 * 60 * 1000;

const char kDevicePort[] = "<PORTNAME>NET_192.0.2.10</PORTNAME>";
const char kLocalPort[] = "<PORTNAME>USB001</PORTNAME>";
// The name the demo scenario gives the device already: setting it changes no later answer.
const char kSameName[] = "<PORTNAME>NET_192.0.2.10</PORTNAME><MDNSNAME>Office</MDNSNAME>";
const char kRecord[] = "<PcName>4f666669636500</PcName><PinNumber>1234</PinNumber><CodePage>1252</CodePage>";
const char kPreferences[] =
    "<KMXNETWORKEXCEPTION>1</KMXNETWORKEXCEPTION><KMXP2PEXCEPTION>0</KMXP2PEXCEPTION>";

// Called in the shape the library's export table gives each.
struct Export {
    const char* name;
    const char* params;  // null: a distinct subnet for each call
};

const Export kMix[] = {
    {"GetINAInfoKmx", kDevicePort},
    {"GetDeviceFriendlyNameKmx", kDevicePort},
    {"GetWirelessMedallionStateKmx", kDevicePort},
    {"GetSupportedUnicodeKmx", kDevicePort},
    {"VerifyPrinterConnectedKmx", kLocalPort},
    {"SetDeviceFriendlyNameKmx", kSameName},
    {"GetINAInfoKmx", kLocalPort},
    {"GetScannerHostInfoKmx", nullptr},
    {"SetScannerHostInfoKmx", kRecord},
    {"EnableFirewallExceptionsKmx", kPreferences},
    {"RegisterRemoteSubnetsKmx", nullptr},
};
constexpr int kMixSize = sizeof kMix / sizeof kMix[0];

// Each thread takes every 16th call; consecutive calls of a thread are different exports.
const Export& exportOf(int call) { return kMix[(call / kThreads + call % kThreads) % kMixSize]; }

std::string subnetOf(int call) {
    return "<RemoteSubnets>10." + std::to_string(call / 256 % 256) + "." +
           std::to_string(call % 256) + ".0:255.255.255.0;</RemoteSubnets>";
}

// What one call answered: its code, *length and the bytes it wrote.
struct Answer {
    int code = -1;
    std::uint32_t length = 0;
    std::string output;
    bool operator==(const Answer& other) const {
        return code == other.code && length == other.length && output == other.output;
    }
};

std::string describe(const Answer& a) {
    return std::to_string(a.code) + " length " + std::to_string(a.length) + " \"" + a.output + "\"";
}

class Calls {
public:
    explicit Calls(const kmxtest::LoadedLibrary& library) : library_(library) {}

    Answer call(int index) const {
        const Export& e = exportOf(index);
        const std::string params = e.params ? e.params : subnetOf(index);
        Answer a;
        char buffer[1024] = {};
        a.code = kmx::callInShape(library_.get<FARPROC>(e.name), kmx::findExport(e.name)->shape,
                                  params.c_str(), buffer, sizeof buffer, &a.length);
        if (a.code == 0 && a.length <= sizeof buffer) a.output.assign(buffer, a.length);
        return a;
    }

private:
    const kmxtest::LoadedLibrary& library_;
};

int callCount() {
    const char* text = std::getenv("KMX_CONCURRENCY_CALLS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : kDefaultCalls;
}

int storedSubnetEntries() {
    const std::string text = kmxtest::readRaw(kSearchKey, "Search1").bytes;
    int entries = 0;
    for (std::size_t at = 0; (at = text.find("|1:", at)) != std::string::npos; ++at) ++entries;
    return entries;
}

int registrations(int count) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (!exportOf(i).params && std::string(exportOf(i).name) == "RegisterRemoteSubnetsKmx") ++n;
    return n;
}

void cleanBrand() {
    kmx::RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
}

// One worker's share of the calls and where it is: the watchdog names the call a stuck worker is
// in.
struct Worker {
    const Calls* calls;
    int first, count;
    std::vector<Answer>* answers;
    std::atomic<int> current{-1};
};

DWORD WINAPI runWorker(LPVOID parameter) {
    Worker& w = *static_cast<Worker*>(parameter);
    for (int call = w.first; call < w.count; call += kThreads) {
        w.current = call;
        (*w.answers)[call] = w.calls->call(call);
    }
    w.current = -1;
    return 0;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(ConcurrencyTest, SixteenThreadsAnswerAsOneDoes) {
    cleanBrand();
    kmxtest::SimulatedDevices devices("{}");
    ::SetEnvironmentVariableA("KMX_SIM_SCENARIO", nullptr);  // the built-in demo devices
    ::SetEnvironmentVariableA("KMX_SIM_JOURNAL", nullptr);   // a journal line per call: slower
    kmxtest::RenamedLibrary library(kLibrary, kmxtest::clientLibraryName().c_str());
    const Calls calls(*library);
    // Every GetScannerHostInfoKmx answers this record, before and after any set.
    ASSERT_EQ(0, library->params("SetScannerHostInfoKmx")(kRecord));

    const int count = callCount();
    std::vector<Answer> expected(count);
    const auto serialStart = Clock::now();
    for (int i = 0; i < count; ++i) expected[i] = calls.call(i);
    const double serialSeconds = secondsSince(serialStart);
    EXPECT_EQ(registrations(count), storedSubnetEntries());
    kmx::RegistryKey64::recurseDeleteKey(kSearchKey, kmx::RootKey{HKEY_LOCAL_MACHINE});

    std::vector<Answer> answers(count);
    std::vector<Worker> workers(kThreads);
    std::vector<kmx::UniqueHandle> threads;
    std::vector<HANDLE> waitable;
    const auto parallelStart = Clock::now();
    for (int t = 0; t < kThreads; ++t) {
        workers[t].calls = &calls;
        workers[t].first = t;
        workers[t].count = count;
        workers[t].answers = &answers;
        threads.emplace_back(::CreateThread(nullptr, 0, runWorker, &workers[t], 0, nullptr));
        ASSERT_TRUE(threads.back()) << ::GetLastError();
        waitable.push_back(threads.back().get());
    }
    // The watchdog: a hung call fails the test and says where every unfinished worker is, rather
    // than running into the test runner's time-out. The process cannot unload a library a thread
    // is stuck in, so it ends at once.
    const char* limit = std::getenv("KMX_CONCURRENCY_WATCHDOG_MS");
    if (::WaitForMultipleObjects(kThreads, waitable.data(), TRUE,
                                 limit ? std::atoi(limit) : kWatchdogMs) != WAIT_OBJECT_0) {
        for (int t = 0; t < kThreads; ++t)
            if (::WaitForSingleObject(waitable[t], 0) != WAIT_OBJECT_0) {
                const int call = workers[t].current;
                std::fprintf(stderr, "watchdog: thread %d stuck in call %d (%s)\n", t, call,
                             call >= 0 ? exportOf(call).name : "-");
            }
        std::fprintf(stderr, "watchdog: the calls did not end within the limit\n");
        std::fflush(stderr);
        ::TerminateProcess(::GetCurrentProcess(), 3);
    }
    const double parallelSeconds = secondsSince(parallelStart);

    int differing = 0;
    for (int i = 0; i < count; ++i)
        if (!(answers[i] == expected[i]) && ++differing <= 10)
            ADD_FAILURE() << "call " << i << " " << exportOf(i).name << ": "
                          << describe(answers[i]) << ", alone " << describe(expected[i]);
    EXPECT_EQ(0, differing);
    for (int i = 0; i < kMixSize; ++i) EXPECT_EQ(0, answers[i].code) << kMix[i].name;
    // The registrations of all threads, none lost to another's read-append-write.
    EXPECT_EQ(registrations(count), storedSubnetEntries());
    std::printf("%d calls: one thread %.1f s, %d threads %.1f s\n", count, serialSeconds, kThreads,
                parallelSeconds);
    cleanBrand();
}

}  // namespace
