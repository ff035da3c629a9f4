/*
 * Pins down, mostly through tables of rows, how strings of tagged elements are built, read, edited
 * and checked. getTag, setTag and removeTag work on the first complete element of a key and pass
 * over a marker that has no partner. getSoleTag, isPlainValue and isPlainTaggedText are the strict
 * side: they refuse text, such as a doubled key or a bracket in a value, that getTag would still
 * read. The rows share no state, so their order does not matter, and a failure names its row by
 * index.
 */
#include "contract/tagged.h"

#include <gtest/gtest.h>

using namespace kmx;

namespace {

TEST(TaggedTest, MarkersAndElement) {
    EXPECT_EQ(std::make_pair(std::string("<PORTNAME>"), std::string("</PORTNAME>")),
              tagMarkers("PORTNAME"));
    EXPECT_EQ("<A>1</A>", makeTagged("A", "1"));
    // Building does not refuse an empty key, although setTag and removeTag do nothing for one and
    // isPlainTaggedText rejects such an element.
    EXPECT_EQ("<></>", makeTagged("", ""));
}

TEST(TaggedTest, GetTag) {
    const struct {
        const char* text;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"<A>1</A><B>2</B>", "B", true, "2"},
        {"<A>1</A><B>2</B>", "b", false, "untouched"},  // keys are case-sensitive
        {"<A></A>", "A", true, ""},
        {"<A>1</A><A>2</A>", "A", true, "1"},  // first occurrence
        {"</A>x<A>y", "A", false, "untouched"},  // a close marker in front ends nothing
        {"</A>x<A>y</A>", "A", true, "y"},
        {"<A><B>x</B></A>", "A", true, "<B>x</B>"},
        {"<A><B>x</B></A>", "B", true, "x"},
        {"<A>1", "A", false, "untouched"},
        {"1</A>", "A", false, "untouched"},
        {"", "A", false, "untouched"},
        {"<A> spaced &amp; </A>", "A", true, " spaced &amp; "},  // taken as is
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The seed word shows that a miss leaves the output alone, so a caller's default survives
        // it; an empty element returns true and does overwrite it.
        std::string value = "untouched";
        EXPECT_EQ(cases[i].found, getTag(cases[i].text, cases[i].key, value)) << "row " << i;
        EXPECT_EQ(cases[i].value, value) << "row " << i;
    }
}

// Setting a key removes its first element and appends the new one at the end. With A holding 1 and
// then 2, setting 3 leaves 2 before 3, so getTag would still read 2 afterwards.
TEST(TaggedTest, SetTagReplacesTheFirstAndAppends) {
    const struct {
        const char* text;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"<A>1</A>", "B", "2", "<A>1</A><B>2</B>"},
        {"<A>1</A>", "A", "9", "<A>9</A>"},
        {"<A>1</A><A>2</A>", "A", "3", "<A>2</A><A>3</A>"},
        {"<A>1</A><B>2</B>", "A", "1", "<B>2</B><A>1</A>"},  // a value set again moves to the end
        {"", "A", "", "<A></A>"},
        {"<A>1</A>", "", "x", "<A>1</A>"},  // empty key: nothing
        // A close marker in front of the open one is no element's: nothing is erased, and the
        // text never takes the rest of itself along into the new element.
        {"</A>x<A>y", "A", "z", "</A>x<A>y<A>z</A>"},
        {"</A>x<A>y</A>", "A", "z", "</A>x<A>z</A>"},
        // Close marker ends exactly where the open marker starts: nothing is erased.
        {"</A><A>", "A", "z", "</A><A><A>z</A>"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string text = cases[i].text;
        setTag(text, cases[i].key, cases[i].value);
        EXPECT_EQ(cases[i].after, text) << "row " << i;
    }
}

// One call removes one element, so a second A stays behind. A close marker without its partner
// also stays, even when a complete element after it is erased.
TEST(TaggedTest, RemoveTag) {
    const struct {
        const char* text;
        const char* key;
        const char* after;
    } cases[] = {
        {"<PORTNAME>P1</PORTNAME><PcName>x</PcName>", "PORTNAME", "<PcName>x</PcName>"},
        {"<A>1</A><A>2</A>", "A", "<A>2</A>"},
        {"</A>x<A>y", "A", "</A>x<A>y"},
        {"</A>x<A>y</A>z", "A", "</A>xz"},
        {"<A>1", "A", "<A>1"},
        {"<A>1</A>", "", "<A>1</A>"},
        {"<A>1</A>", "a", "<A>1</A>"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string text = cases[i].text;
        removeTag(text, cases[i].key);
        EXPECT_EQ(cases[i].after, text) << "row " << i;
    }
}

TEST(TaggedTest, SoleElementsAreReadOnlyWithoutGuessing) {
    const struct {
        const char* text;
        // True covers two outcomes, an absent element and exactly one readable element; only the
        // seeded value tells them apart.
        bool readable;
        const char* value;
    } cases[] = {
        {"<B>1</B>", true, "untouched"},  // absent: nothing to guess
        {"<A>1</A><B>2</B>", true, "1"},
        {"<B>2</B><A></A>", true, ""},
        {"<A>1</A><A>2</A>", false, "untouched"},  // which one the next reader takes is a guess
        {"<A>1", false, "untouched"},
        {"1</A>", false, "untouched"},
        {"</A>1<A>", false, "untouched"},
        {"<A>1<B>2</B></A>", false, "untouched"},  // markup inside the value
        {"<A>1>2</A>", false, "untouched"},
        {"<A><A>1</A>", false, "untouched"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string value = "untouched";
        EXPECT_EQ(cases[i].readable, getSoleTag(cases[i].text, "A", value)) << "row " << i;
        EXPECT_EQ(cases[i].value, value) << "row " << i;
    }
    // Separators used inside values, such as the bar, colon and semicolon, pass; an angle bracket
    // of either kind does not.
    EXPECT_TRUE(isPlainValue("10.0.0.0|1:255.0.0.0;"));
    EXPECT_FALSE(isPlainValue("a<b"));
    EXPECT_FALSE(isPlainValue("a>b"));
}

// Plain is about shape, not uniqueness: the second row holds A twice and passes, while getSoleTag
// would refuse to read A from it. Nesting, an empty key, a slash in a key and a stray bracket
// outside the elements each fail.
TEST(TaggedTest, PlainTaggedText) {
    const struct {
        const char* text;
        bool plain;
    } cases[] = {
        {"", true},
        {"<A>1</A><B></B><A>2</A>", true},
        {"<A>1</A> <B>2</B>", true},  // text between elements holds no markup
        {"<A>1</A>x", true},
        {"<A>1", false},
        {"<A>1</B>", false},
        {"</A>", false},
        {"<>1</>", false},
        {"<A>1</A>>", false},
        {"> <A>1</A>", false},
        {"<A><B>1</B></A>", false},
        {"<A>1</A><", false},
        {"<A/B>1</A/B>", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].plain, isPlainTaggedText(cases[i].text)) << "row " << i;
}

// The order follows from setTag appending at the end, and holds because the three keys differ.
// wirelessStateText gives this same text for the bytes 2, 1, 0.
TEST(TaggedTest, SuccessiveSetsKeepCallOrder) {
    std::string out;
    setTag(out, "NETMODE", "2");
    setTag(out, "INAREADY", "1");
    setTag(out, "ACTIVELINK", "0");
    EXPECT_EQ("<NETMODE>2</NETMODE><INAREADY>1</INAREADY><ACTIVELINK>0</ACTIVELINK>", out);
}

}  // namespace
