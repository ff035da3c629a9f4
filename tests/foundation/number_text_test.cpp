/*
 * Checks the number-to-text helpers against literal strings: digitsOf through a table of cases,
 * then the decimal and hex shorthands with one value each.
 */
#include "foundation/number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberTextTest, DigitsInEitherBaseWithLeadingZerosUpToTheLeastCount) {
    const struct {
        unsigned long value;
        unsigned base;
        // A minimum, not a width: 7 with 2 gives "07", while 12345 with 3 keeps all five digits.
        unsigned leastDigits;
        const char* text;
    } cases[] = {
        {0, 10, 1, "0"},
        {7, 10, 2, "07"},
        {2026, 10, 4, "2026"},
        {12345, 10, 3, "12345"},
        {0, 16, 4, "0000"},
        {0x1a2b, 16, 4, "1a2b"},
        {0xabcdef, 16, 4, "abcdef"},
        {4294967295ul, 10, 1, "4294967295"},
        {4294967295ul, 16, 1, "ffffffff"},
        {5, 10, 0, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, kmx::digitsOf(c.value, c.base, c.leastDigits));
    }
    EXPECT_EQ("255", kmx::decimal(255));
    EXPECT_EQ("0ff", kmx::hex(255, 3));
}

}  // namespace
