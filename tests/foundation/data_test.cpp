/*
 * Checks the byte buffer kmx::Data, whose unread bytes begin at a read offset: available() and
 * data() describe only that unread part. Appending adds to its end, skipping moves the offset, and
 * overwriting the tail moves it so that just the new bytes stay unread.
 */
#include "foundation/data.h"

#include <gtest/gtest.h>

#include <cstring>

using kmx::Data;

namespace {

// Each byte equals its index, so a value read back tells which position it came from.
const unsigned char kBytes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(DataTest, EmptyBufferHasNoBlock) {
    Data empty;
    EXPECT_EQ(0u, empty.available());
    EXPECT_EQ(nullptr, empty.data());
    Data fromNull(nullptr, 5);
    EXPECT_EQ(0u, fromNull.available());
}

TEST(DataTest, AppendKeepsTheReadOffset) {
    Data d(kBytes, 8);
    d.skip(4, false);
    EXPECT_EQ(4u, d.readOffset());
    d.append(kBytes, 10);
    EXPECT_EQ(4u, d.readOffset());
    // 8 bytes less 4 skipped plus 10 appended leave 14 unread, from the old 4 to the appended 9.
    EXPECT_EQ(14u, d.available());
    EXPECT_EQ(4, d.data()[0]);
    EXPECT_EQ(9, d.data()[13]);
}

TEST(DataTest, AppendOtherTakesItsUnreadBytes) {
    Data source(kBytes, 10);
    source.skip(7, false);
    Data d(kBytes, 2);
    EXPECT_EQ(0u, d.append(source));
    ASSERT_EQ(5u, d.available());
    EXPECT_EQ(7, d.data()[2]);
    d.append(d);  // appending itself doubles the unread bytes
    EXPECT_EQ(10u, d.available());
}

TEST(DataTest, SkipMovesOnlyWhenEnoughIsUnreadAndCompacts) {
    Data d(kBytes, 8);
    d.skip(9, false);
    EXPECT_EQ(8u, d.available());
    EXPECT_EQ(0u, d.readOffset());
    // With true the five read bytes are dropped, so the offset returns to 0 instead of standing at
    // 5.
    d.skip(5, true);
    EXPECT_EQ(3u, d.available());
    EXPECT_EQ(0u, d.readOffset());
    EXPECT_EQ(5, d.data()[0]);
    d.skip(3, true);  // everything read and dropped: no bytes left
    EXPECT_EQ(nullptr, d.data());
}

TEST(DataTest, ClearResetsBytesPositionsAndCounters) {
    Data d(kBytes, 4);
    d.skip(2, false);
    d.setAuxCount(3);
    d.setTransferCount(-1);
    d.clear();
    EXPECT_EQ(0u, d.available());
    EXPECT_EQ(0u, d.readOffset());
    EXPECT_EQ(0, d.getAuxCount());
    EXPECT_EQ(0, d.getTransferCount());
}

TEST(DataTest, OverwriteTail) {
    Data d(kBytes, 6);
    const unsigned char tail[] = {0xAA, 0xBB};
    // The array holds two bytes, so a length of 7 must be refused before anything is copied from
    // it.
    EXPECT_FALSE(d.overwriteTail(tail, 7));
    EXPECT_EQ(6u, d.available());
    EXPECT_EQ(0, d.data()[0]);
    EXPECT_TRUE(d.overwriteTail(tail, 2));
    ASSERT_EQ(2u, d.available());
    EXPECT_EQ(0, std::memcmp(tail, d.data(), 2));
    EXPECT_EQ(4u, d.readOffset());
}

}  // namespace
