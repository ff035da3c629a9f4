#include "api/export_frame.h"

#include <gtest/gtest.h>

#include <stdexcept>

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

}  // namespace
