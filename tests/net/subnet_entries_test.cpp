// The entry format, the mask arithmetic and the merge into the stored search settings: plain
// text work, driven without the platform (except parseDottedQuad, which is the socket library's).
#include "net/subnet_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/dotted_quad.h"

namespace {

TEST(SubnetEntriesTest, ListsBecomeStoredEntries) {
    const struct {
        const char* list;
        const char* stored;
    } cases[] = {
        {"10.0.0.0:255.0.0.0;", "10.0.0.0|1:255.0.0.0;"},
        {"192.168.7.20;", "192.168.7.20|1:<192.168.7.20>;"},
        {"10.1.1.1;172.16.0.0:255.240.0.0;", "10.1.1.1|1:<10.1.1.1>;172.16.0.0|1:255.240.0.0;"},
        {"10.1.1.1", ""},                               // no ";": nothing
        {"a;b", "a|1:<a>;"},                            // text after the last ";" ignored
        {"a:b:c;", "a|1:b:c;"},                         // only the first colon gets the marker
        {"x;x;", "x|1:<x>;x|1:<x>;"},                   // duplicates stay
        {";", "|1:<>;"},                                // an empty entry is an empty address
        {" 10.0.0.1 ;", " 10.0.0.1 |1:< 10.0.0.1 >;"},  // nothing trimmed
        {":;", "|1:;"},
    };
    for (const auto& c : cases) {
        const std::string stored = kmx::normaliseSubnetList(
            c.list, [](const std::string& address) { return "<" + address + ">"; });
        EXPECT_EQ(c.stored, stored) << c.list;
    }
}

TEST(SubnetEntriesTest, LongListsAreOneMaskQueryPerAddressOnlyEntry) {
    std::string list;
    for (int i = 0; i < 1000; ++i) list += (i % 2 ? "10.0.0.1;" : "10.0.0.0:255.0.0.0;");
    int queries = 0;
    const std::string stored = kmx::normaliseSubnetList(list, [&](const std::string&) {
        ++queries;
        return std::string("M");
    });
    EXPECT_EQ(500, queries);
    EXPECT_EQ(500u * (sizeof "10.0.0.1|1:M;" - 1) + 500u * (sizeof "10.0.0.0|1:255.0.0.0;" - 1),
              stored.size());
}

TEST(SubnetEntriesTest, MasksAreTheClassMaskOrTheRouteMask) {
    const struct {
        std::uint32_t address, routeMask, expected;
    } cases[] = {
        {0x0A010203, 0xFFFFFF00, 0xFFFFFF00},  // class A routed through a /24
        {0xC0A80714, 0xFFFF0000, 0xFFFFFF00},  // class C routed through a /16
        {0xAC100001, 0, 0xFFFF0000},           // class B, no route
        {0xEF010203, 0, 0},                    // multicast, no route
        {0xEF010203, 0xFFFFFF00, 0xFFFFFF00},  // multicast keeps only the route mask
        {0xFFFFFFFF, 0, 0},                    // an unparsable address
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, kmx::combinedSubnetMask(c.address, c.routeMask)) << c.address;
    EXPECT_EQ(0xFF000000u, kmx::classfulMask(0x7F000001));
    EXPECT_EQ(0xFFFF0000u, kmx::classfulMask(0xAC100001));
    EXPECT_EQ(0xFFFFFF00u, kmx::classfulMask(0xC0000201));
    EXPECT_EQ(0u, kmx::classfulMask(0xE0000001));
    EXPECT_EQ(0u, kmx::classfulMask(0xF0000001));
}

TEST(SubnetEntriesTest, DottedQuadTexts) {
    EXPECT_EQ("255.255.255.0", kmx::formatDottedQuad(0xFFFFFF00));
    EXPECT_EQ("0.0.0.0", kmx::formatDottedQuad(0));
    EXPECT_EQ("10.1.2.3", kmx::formatDottedQuad(0x0A010203));
    EXPECT_EQ(0x0A010203u, kmx::parseDottedQuad("10.1.2.3"));
    EXPECT_EQ(0xC0000201u, kmx::parseDottedQuad("192.0.2.1"));
    EXPECT_EQ(0xFFFFFFFFu, kmx::parseDottedQuad("not an address"));
    EXPECT_EQ(0xFFFFFFFFu, kmx::parseDottedQuad("255.255.255.255"));
}

TEST(SubnetEntriesTest, MergeKeepsOtherTagsAndAppendsEntries) {
    const std::string existing = "<X>5</X><RemoteSubnets>A|1:M;</RemoteSubnets><Y>6</Y>";
    const struct {
        const std::string* stored;
        const char* added;
        const char* expected;
    } cases[] = {
        {nullptr, "B|1:N;", "<LocalSubnets>1</LocalSubnets><RemoteSubnets>B|1:N;</RemoteSubnets>"},
        {nullptr, "", "<LocalSubnets>1</LocalSubnets><RemoteSubnets></RemoteSubnets>"},
        {&existing, "B|1:N;", "<X>5</X><Y>6</Y><RemoteSubnets>A|1:M;B|1:N;</RemoteSubnets>"},
        {&existing, "", "<X>5</X><Y>6</Y><RemoteSubnets>A|1:M;</RemoteSubnets>"},
    };
    for (const auto& c : cases) {
        std::string merged;
        EXPECT_TRUE(kmx::mergeSearchSettings(c.stored, c.added, merged)) << c.expected;
        EXPECT_EQ(c.expected, merged);
    }
    // An existing value never gains LocalSubnets.
    const std::string bare = "<Z>1</Z>";
    std::string merged;
    EXPECT_TRUE(kmx::mergeSearchSettings(&bare, "B|1:N;", merged));
    EXPECT_EQ("<Z>1</Z><RemoteSubnets>B|1:N;</RemoteSubnets>", merged);
}

// A record whose entries cannot be told apart from what surrounds them is not rewritten: merging
// into it would either hide the entries already there or carry the damage into every later value.
TEST(SubnetEntriesTest, DamagedRecordsAreNotMergedInto) {
    const char* const damaged[] = {
        "</RemoteSubnets><LocalSubnets>1</LocalSubnets><RemoteSubnets>A|1:M;",
        "<LocalSubnets>1</LocalSubnets><RemoteSubnets>A|1:M;",
        "<LocalSubnets>1</LocalSubnets>A|1:M;</RemoteSubnets>",
        "<RemoteSubnets>A|1:M;</RemoteSubnets><RemoteSubnets>B|1:N;</RemoteSubnets>",
        "<RemoteSubnets>A|1:M;<RemoteSubnets>B|1:N;</RemoteSubnets>",
        "<RemoteSubnets></LocalSubnets>A|1:M;</RemoteSubnets>",
        "<RemoteSubnets>A|1:M;<LocalSubnets></RemoteSubnets>",
        "<RemoteSubnets></RemoteSubnets>|1:M;</RemoteSubnets>",
    };
    for (const char* text : damaged) {
        const std::string stored = text;
        std::string merged = "untouched";
        EXPECT_FALSE(kmx::mergeSearchSettings(&stored, "B|1:N;", merged)) << text;
        EXPECT_EQ("untouched", merged) << text;
    }
}

}  // namespace
