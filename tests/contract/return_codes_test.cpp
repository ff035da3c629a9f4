// The table of codes as its readers rely on it: one row per number, one number per kit name, the
// kit's load failures negative and every other code not, each meaning one line.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "contract/return_codes.h"

namespace {

TEST(ReturnCodeTableTest, EachCodeAndEachKitNameHasOneRow) {
    std::set<int> codes;
    std::set<std::string> kitNames;
    for (const kmx::ReturnCodeInfo& row : kmx::allReturnCodes()) {
        SCOPED_TRACE(row.code);
        EXPECT_TRUE(codes.insert(row.code).second) << "the code has two rows";
        EXPECT_TRUE(kitNames.insert(row.kitName).second) << row.kitName << " names two codes";
        EXPECT_EQ(row.source == kmx::CodeSource::KitLoad, row.code < 0);
        const std::string meaning = row.meaning;
        EXPECT_FALSE(meaning.empty());
        EXPECT_EQ(std::string::npos, meaning.find('\n'));
        EXPECT_EQ(&row, kmx::describeReturnCode(row.code));
    }
    EXPECT_EQ(nullptr, kmx::describeReturnCode(4242));
}

}  // namespace
