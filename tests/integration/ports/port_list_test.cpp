// portExists against the real spooler's port list.
#include "integration/ports/port_list.h"

#include <gtest/gtest.h>

#include "support/spooler.h"

namespace {

TEST(PortListTest, ComparesWholeNamesIgnoringLetterCaseAsTheSpoolerDoes) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } cases[] = {
        {L"LPT1:", L"LPT1:", true},
        {L"lpt1:", L"LPT1:", true},
        {L"LPT1", L"LPT1:", false},
        {L"LPT1:", L"LPT1", false},
        {L"", L"", true},
        {L"", L"LPT1:", false},
        {L"\u00c4X", L"\u00e4x", true},  // letters of every script, as the spooler folds them
        {L"\u00c4X", L"AX", false},
        {L"\\\\PC1\\Laser", L"\\\\pc1\\LASER", true},
        {L"\u30a2", L"\u30c2", false},  // 932: 0x83 0x41 and 0x83 0x61 differ in ASCII case alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.same, kmx::samePortName(c.a, c.b)) << static_cast<int>(&c - cases);
}

TEST(PortListTest, FindsThePortsTheSpoolerLists) {
    kmxtest::LocalPortCleanup cleanup("KMX_LIST_TEST:");
    ASSERT_TRUE(kmxtest::addLocalPort("KMX_LIST_TEST:"));
    EXPECT_TRUE(kmx::portExists(L"KMX_LIST_TEST:"));
    EXPECT_TRUE(kmx::portExists(L"kmx_list_test:"));
    EXPECT_FALSE(kmx::portExists(L"KMX_LIST_TEST"));
    EXPECT_FALSE(kmx::portExists(L"KMX_LIST"));
    EXPECT_TRUE(kmx::portExists(L"LPT1:"));
    EXPECT_FALSE(kmx::portExists(L""));
}

// A list longer than the first buffer holds is asked again at its size; the listings after it
// start from that size. Names at both ends of the list are found each time.
TEST(PortListTest, FindsPortsOfAListLongerThanTheFirstBuffer) {
    kmxtest::StandInMonitor monitor("Kmx List Test Port");
    for (int i = 0; i < 1500; ++i) monitor.addPort("KMX_LONG_LIST_PORT_" + std::to_string(i));
    for (int listing = 0; listing < 2; ++listing) {
        for (const wchar_t* name :
             {L"LPT1:", L"KMX_LONG_LIST_PORT_0", L"KMX_LONG_LIST_PORT_1499"})
            EXPECT_TRUE(kmx::portExists(name)) << listing;
        EXPECT_FALSE(kmx::portExists(L"KMX_LONG_LIST_PORT_1500"));
    }
}

}  // namespace
