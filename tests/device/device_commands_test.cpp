// The reply rules, without a device.
#include "device/device_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kmx::commands;

namespace {

// Zero-filled up to the full capacity, so a test can claim a shorter or longer reply length
// without changing the memory behind it. The bytes must fit: at plus their count may not exceed
// capacity.
std::vector<std::uint8_t> reply(std::size_t capacity, std::size_t at,
                                std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> r(capacity, 0);
    std::copy(bytes.begin(), bytes.end(), r.begin() + static_cast<std::ptrdiff_t>(at));
    return r;
}

// The length must match exactly: one byte more is refused just as one byte fewer is. Byte 11 must
// be 1, not merely nonzero.
TEST(DeviceCommandsTest, InaSupportNeedsExactly12BytesAndByte11One) {
    auto r = reply(kBidiReplyBytes, 11, {1});
    EXPECT_TRUE(inaSupported(r.data(), 12));
    EXPECT_FALSE(inaSupported(r.data(), 13));
    EXPECT_FALSE(inaSupported(r.data(), 11));
    r[11] = 2;
    EXPECT_FALSE(inaSupported(r.data(), 12));
}

TEST(DeviceCommandsTest, PrintServerTextIsCaseSensitiveAndLengthBound) {
    auto r =
        reply(kNpaReplyBytes, 10, {'p', 'r', 'i', 'n', 't', ' ', 's', 'e', 'r', 'v', 'e', 'r'});
    // The text starts at byte 10 and has 12 characters, so it ends at 22; the terminating zero
    // makes 23. A length of 22 is refused although the letters are all there.
    EXPECT_TRUE(isPrintServer(r.data(), 23));
    EXPECT_FALSE(isPrintServer(r.data(), 22));
    r[10] = 'P';
    EXPECT_FALSE(isPrintServer(r.data(), 23));
    // No terminating zero anywhere: the text ends with the buffer.
    std::vector<std::uint8_t> full(kNpaReplyBytes, 'x');
    EXPECT_FALSE(isPrintServer(full.data(), 23));
}

TEST(DeviceCommandsTest, BigEndianValues) {
    auto r = reply(kNpaReplyBytes, 10, {0, 0, 0, 1});
    EXPECT_TRUE(bigEndianValueIs(r.data(), 14, 1));
    EXPECT_FALSE(bigEndianValueIs(r.data(), 14, 0));
    EXPECT_FALSE(bigEndianValueIs(r.data(), 15, 1));
    // Same four bytes turned round: read in the wrong byte order, this would be 1 and the value
    // above 0x01000000.
    r = reply(kNpaReplyBytes, 10, {1, 0, 0, 0});
    EXPECT_TRUE(bigEndianValueIs(r.data(), 14, 0x01000000));
}

TEST(DeviceCommandsTest, WirelessStateText) {
    auto r = reply(kBidiReplyBytes, 11, {2, 1, 0});
    EXPECT_EQ("<NETMODE>2</NETMODE><INAREADY>1</INAREADY><ACTIVELINK>0</ACTIVELINK>",
              wirelessStateText(r.data(), 14));
    // 255 shows that the bytes are taken as unsigned, and 10 that they are written as decimal
    // numbers, not as single digits.
    r = reply(kBidiReplyBytes, 11, {255, 10, 7});
    EXPECT_EQ("<NETMODE>255</NETMODE><INAREADY>10</INAREADY><ACTIVELINK>7</ACTIVELINK>",
              wirelessStateText(r.data(), 14));
    // The third value lies in byte 13, so 14 bytes are needed; a shorter reply gives no text at
    // all rather than two elements.
    EXPECT_EQ("", wirelessStateText(r.data(), 13));
}

}  // namespace
