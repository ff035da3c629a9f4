// Where a caller's length variable may lie relative to its buffer.
#include "contract/output_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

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
    }
}

}  // namespace
