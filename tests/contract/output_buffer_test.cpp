// The caller's output buffer: where its length variable may lie, what the check refuses, and the
// output contract of every copy.
#include "contract/output_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using kmx::OutputBuffer;

constexpr unsigned char kFill = 0x5A;

TEST(OutputBufferTest, ALengthSharingAByteWithTheBufferIsInsideIt) {
    alignas(4) unsigned char block[64] = {};
    unsigned char* buffer = block + 16;
    const struct {
        int offset;  // of the length variable from the buffer's start
        std::uint32_t size;
        bool inside;
    } cases[] = {
        {-4, 16, false},  // ends where the buffer starts
        {-3, 16, true},   // its last byte is the buffer's first
        {0, 16, true},   {12, 16, true},
        {13, 16, true},   // its first byte is the buffer's last
        {16, 16, false},  // starts where the buffer ends
        {0, 0, false},    // an empty buffer holds nothing
        {-2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        const auto* length = reinterpret_cast<const std::uint32_t*>(buffer + c.offset);
        EXPECT_EQ(c.inside, kmx::lengthInsideBuffer(buffer, c.size, length));
        auto* writable = reinterpret_cast<std::uint32_t*>(buffer + c.offset);
        EXPECT_EQ(c.inside ? 87 : 0, OutputBuffer(buffer, c.size, writable).check());
    }
}

TEST(OutputBufferTest, CheckRefusesWhatCannotBeAnswered) {
    char buffer[8];
    std::uint32_t length = 7;
    const struct {
        const char* what;
        void* buffer;
        std::uint32_t size;
        std::uint32_t* length;
        int expected;
    } cases[] = {
        {"null buffer", nullptr, 8, &length, 87},
        {"null buffer of size 0", nullptr, 0, &length, 87},
        {"null length", buffer, 8, nullptr, 87},
        {"both null", nullptr, 0, nullptr, 87},
        {"a buffer and a length of its own", buffer, 8, &length, 0},
        {"an empty buffer", buffer, 0, &length, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, OutputBuffer(c.buffer, c.size, c.length).check()) << c.what;
    EXPECT_EQ(7u, length);  // a check writes nothing
}

TEST(OutputBufferTest, ClearZeroesTheSizeBytesAndTheLengthOnly) {
    unsigned char block[12];
    std::memset(block, kFill, sizeof block);
    std::uint32_t length = 99;
    OutputBuffer(block + 2, 8, &length).clear();
    EXPECT_EQ(0u, length);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(i >= 2 && i < 10 ? 0 : kFill, block[i]) << i;
}

// The copies and 122: the length always receives the size of the output; the output lands whole
// or not at all, and nothing is written past it.
TEST(OutputBufferTest, CopiesWholeOrReportsTheSizeNeeded) {
    const std::string text = "<MDNSNAME>Office</MDNSNAME>";  // 28 bytes with its zero
    const std::string bytes("\x00\x01\x00\x02\x00", 5);      // a payload, zeros inside
    enum class Copy { Text, Bytes, TooSmall };
    const struct {
        Copy copy;
        std::uint32_t size;
        int result;
        std::uint32_t length;
    } cases[] = {
        {Copy::Text, 27, 122, 28},       {Copy::Text, 28, 0, 28},
        {Copy::Text, 29, 0, 28},         {Copy::Text, 0, 122, 28},
        {Copy::Bytes, 4, 122, 5},        {Copy::Bytes, 5, 0, 5},
        {Copy::Bytes, 40, 0, 5},         {Copy::Bytes, 0, 122, 5},
        {Copy::TooSmall, 40, 122, 1000},  // the size another answer needs, even with room here
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        char buffer[40];
        std::memset(buffer, kFill, sizeof buffer);
        std::uint32_t length = 0;
        const OutputBuffer out(buffer, c.size, &length);
        const int result = c.copy == Copy::Text    ? out.copyText(text)
                           : c.copy == Copy::Bytes ? out.copyBytes(bytes.data(), 5)
                                                   : out.tooSmall(1000);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.length, length);
        const std::string& output = c.copy == Copy::Text ? std::string(text.c_str(), 28) : bytes;
        const std::uint32_t written = c.result == 0 ? c.length : 0;
        EXPECT_EQ(output.substr(0, written), std::string(buffer, written));
        for (std::uint32_t at = written; at < sizeof buffer; ++at)
            ASSERT_EQ(static_cast<char>(kFill), buffer[at]) << "byte " << at;
    }
}

TEST(OutputBufferTest, AnEmptyCopyNeedsNoBuffer) {
    std::uint32_t length = 9;
    EXPECT_EQ(0, OutputBuffer(nullptr, 0, &length).copyBytes(nullptr, 0));
    EXPECT_EQ(0u, length);
}

}  // namespace
