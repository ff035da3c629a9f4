// The named lock of a stored record: one name for every spelling of the record's path, and a hold
// that keeps out every other holder, in this process as in any other.
#include "settings/record_lock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

namespace {

const char kKey[] = "Software\\Norvane Imaging\\Kmx\\Shared\\Vlp3\\Settings\\Ruz";

TEST(RecordLockTest, OneNameForEverySpellingOfTheRecord) {
    EXPECT_EQ("KMXREC_software/norvane imaging/kmx/shared/vlp3/settings/ruz/search1",
              kmx::recordLockName(kKey, "Search1"));
    EXPECT_EQ(kmx::recordLockName(kKey, "Search1"),
              kmx::recordLockName("SOFTWARE\\norvane imaging\\KMX\\Shared\\vlp3\\settings\\RUZ",
                                  "SEARCH1"));
    EXPECT_NE(kmx::recordLockName(kKey, "Search1"), kmx::recordLockName(kKey, "Search2"));
}

TEST(RecordLockTest, AHoldKeepsOutAnotherHolderUntilItEnds) {
    std::atomic<bool> entered{false};
    std::thread other;
    {
        kmx::RecordLock held(kKey, "Search1");
        other = std::thread([&] {
            kmx::RecordLock second(kKey, "SEARCH1");
            entered = true;
        });
        ::Sleep(200);
        EXPECT_FALSE(entered);
    }
    other.join();
    EXPECT_TRUE(entered);
}

}  // namespace
