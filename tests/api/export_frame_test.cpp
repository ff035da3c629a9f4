#include "api/export_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "foundation/unique.h"

using namespace kmx;

namespace {

struct InitializedScope {
    explicit InitializedScope(bool value) : saved(initialized) { initialized = value; }
    ~InitializedScope() { initialized = saved; }
    bool saved;
};

TEST(ExportFrameTest, UninitialisedAnswers1359WithoutRunningTheWorker) {
    InitializedScope scope(false);
    bool ran = false;
    EXPECT_EQ(1359, exportFrame([&] {
                  ran = true;
                  return 0;
              }));
    EXPECT_FALSE(ran);
}

TEST(ExportFrameTest, TurnsEveryFailureIntoANumber) {
    InitializedScope scope(true);
    const struct {
        int (*worker)();
        int expected;
    } cases[] = {
        {[] { return 52; }, 52},  // a worker's own result passes unchanged
        {[] { return 66; }, 66},
        {[]() -> int { KMX_THROW(Win32Exception, "x", 5); }, 5},
        // A failure that carries no code is still a failure: never 0.
        {[]() -> int { KMX_THROW(Win32Exception, "x", 0); }, 1359},
        {[]() -> int { throw Exception("logical", 0, "", 0); }, 1359},
        {[]() -> int { KMX_THROW(WinSockException, "x", 10054); }, 10054},
        {[]() -> int { throw Exception("x", 87, "", 0); }, 87},
        {[]() -> int { throw std::bad_alloc(); }, 8},
        {[]() -> int { throw std::runtime_error("x"); }, 1359},
        {[]() -> int { throw 42; }, 1359},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].expected, exportFrame(cases[i].worker)) << "row " << i;
}

// What a release run by the gate did: counted, so that a release that ran twice or not at all
// shows.
int releases = 0;
void countRelease() {
    ++releases;
}

// However a call ends (an answer, any failure, 1359 before Initialize, an export called within
// it), it leaves the gate idle: the next release runs, once.
TEST(ExportGateTest, EveryCallLeavesTheGateIdle) {
    const struct {
        const char* name;
        bool initialised;
        int (*worker)();
    } cases[] = {
        {"answers 0", true, [] { return 0; }},
        {"answers a failure", true, [] { return 87; }},
        {"throws an Exception", true, []() -> int { KMX_THROW(Win32Exception, "x", 5); }},
        {"runs out of memory", true, []() -> int { throw std::bad_alloc(); }},
        {"throws something else", true, []() -> int { throw 42; }},
        {"finds the library uninitialised", false, [] { return 0; }},
        {"calls an export within", true, [] { return exportFrame([] { return 0; }); }},
    };
    for (const auto& c : cases) {
        InitializedScope scope(c.initialised);
        releases = 0;
        exportFrame(c.worker);
        EXPECT_TRUE(releaseWhenIdle(countRelease)) << c.name;
        EXPECT_EQ(1, releases) << c.name;
    }
}

// While a call runs, also after an export it called within has returned, a release does not
// run: it answers false and leaves everything in place.
TEST(ExportGateTest, ARunningCallHoldsReleasesOff) {
    InitializedScope scope(true);
    releases = 0;
    bool refusedWhileRunning = false, refusedAfterInner = false;
    exportFrame([&] {
        refusedWhileRunning = !releaseWhenIdle(countRelease);
        exportFrame([] { return 0; });
        refusedAfterInner = !releaseWhenIdle(countRelease);
        return 0;
    });
    EXPECT_TRUE(refusedWhileRunning);
    EXPECT_TRUE(refusedAfterInner);
    EXPECT_EQ(0, releases);
    EXPECT_TRUE(releaseWhenIdle(countRelease));
    EXPECT_EQ(1, releases);
}

// The gate between export calls and Uninitialize's release of the process-wide objects: a call
// that entered during a release would use what is being freed (IpLibrary, Localize).
struct Gate {
    kmx::UniqueHandle releasing{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    kmx::UniqueHandle mayFinish{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> step{0};  // what happened, in order
    std::atomic<int> releaseEndedAt{0}, workerEnteredAt{0};
};
Gate* gate = nullptr;

void heldRelease() {
    ::SetEvent(gate->releasing.get());
    ::WaitForSingleObject(gate->mayFinish.get(), 10000);
    gate->releaseEndedAt = ++gate->step;
}

TEST(ExportGateTest, ACallStartedDuringAReleaseEntersOnlyAfterIt) {
    InitializedScope scope(true);
    Gate g;
    gate = &g;
    std::atomic<bool> released{false};
    std::thread uninitialising([&] { released = releaseWhenIdle(heldRelease); });
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(g.releasing.get(), 10000));
    std::thread calling([&] {
        EXPECT_EQ(0, exportFrame([&] {
            g.workerEnteredAt = ++g.step;
            return 0;
        }));
    });
    ::Sleep(300);  // time enough for a call that does not wait to enter
    EXPECT_EQ(0, g.workerEnteredAt.load()) << "the call entered while the release ran";
    ::SetEvent(g.mayFinish.get());
    uninitialising.join();
    calling.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(1, g.releaseEndedAt.load());
    EXPECT_EQ(2, g.workerEnteredAt.load());
    gate = nullptr;
}

}  // namespace
