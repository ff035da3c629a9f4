// The size-query helper every buffer-filling spooler call goes through, driven by scripted calls
// (a list that grows between two calls cannot be timed against the real spooler).
#include "windows/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/exception.h"

using kmx::querySized;

namespace {

// Answers like a spooler call whose result needs `sizes[i]` bytes on its i-th call (the last
// size repeating), or fails with `error` on every call when it is nonzero.
struct ScriptedCall {
    std::vector<DWORD> sizes;
    DWORD error = 0;
    std::vector<DWORD> given;  // the buffer sizes it was offered
    BOOL operator()(BYTE* buffer, DWORD size, DWORD* needed) {
        const DWORD wanted = sizes[std::min(given.size(), sizes.size() - 1)];
        given.push_back(buffer ? size : 0);
        if (error) {
            ::SetLastError(error);
            return FALSE;
        }
        *needed = wanted;
        if (!buffer || size < wanted) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        return TRUE;
    }
};

int raisedCode(ScriptedCall& call) {
    try {
        querySized("test", std::ref(call));
    } catch (const kmx::Win32Exception& e) {
        return e.getErrorCode();
    }
    return -1;
}

TEST(SpoolerQueryTest, AsksTheSizeThenFillsABufferOfThatSize) {
    ScriptedCall call{{80}, 0, {}};
    const kmx::SpoolerBuffer buffer = querySized("test", std::ref(call));
    EXPECT_EQ(80u, buffer.size());
    EXPECT_EQ((std::vector<DWORD>{0, 80}), call.given);
}

TEST(SpoolerQueryTest, AsksAgainWhileTheAnswerGrowsBetweenCalls) {
    ScriptedCall call{{80, 120, 160}, 0, {}};
    const kmx::SpoolerBuffer buffer = querySized("test", std::ref(call));
    EXPECT_EQ(160u, buffer.size());
    EXPECT_EQ((std::vector<DWORD>{0, 80, 120, 160}), call.given);
}

// With a first size, the first call carries a buffer: one call when the answer fits it, the size
// loop from the answer's size when it does not.
TEST(SpoolerQueryTest, AFirstSizeMakesOneCallWhenTheAnswerFits) {
    const struct {
        std::vector<DWORD> sizes;
        std::vector<DWORD> given;
        DWORD kept;
    } cases[] = {
        {{80}, {1024}, 1024},
        {{1024}, {1024}, 1024},
        {{2000}, {1024, 2000}, 2000},
        {{2000, 3000}, {1024, 2000, 3000}, 3000},
    };
    for (const auto& c : cases) {
        ScriptedCall call{c.sizes, 0, {}};
        const kmx::SpoolerBuffer buffer = querySized("test", 1024, std::ref(call));
        EXPECT_EQ(c.kept, buffer.size()) << c.sizes.front();
        EXPECT_EQ(c.given, call.given) << c.sizes.front();
    }
}

TEST(SpoolerQueryTest, RaisesTheSpoolersErrorAndNeverBufferTooSmall) {
    ScriptedCall failing{{80}, ERROR_INVALID_HANDLE, {}};
    EXPECT_EQ(ERROR_INVALID_HANDLE, raisedCode(failing));
    EXPECT_EQ(1u, failing.given.size());
    // A spooler that keeps asking for less than it was given cannot be satisfied.
    struct Stubborn {
        BOOL operator()(BYTE*, DWORD, DWORD* needed) {
            *needed = 16;
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
    };
    try {
        querySized("test", Stubborn());
        ADD_FAILURE() << "no exception";
    } catch (const kmx::Win32Exception& e) {
        EXPECT_EQ(ERROR_INVALID_DATA, e.getErrorCode());
    }
}

TEST(SpoolerQueryTest, ACallThatNeedsNoBytesGivesAnEmptyBuffer) {
    auto nothing = [](BYTE*, DWORD, DWORD* needed) {
        *needed = 0;
        return TRUE;
    };
    EXPECT_EQ(0u, querySized("test", nothing).size());
}

}  // namespace
