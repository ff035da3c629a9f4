// portExists against the real spooler's port list.
#include "integration/ports/port_list.h"

#include <gtest/gtest.h>

#include "support/spooler.h"

namespace {

TEST(PortListTest, ComparesWholeNamesIgnoringTheCaseOfAsciiLetters) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"LPT1:", "LPT1:", true},
        {"lpt1:", "LPT1:", true},
        {"LPT1", "LPT1:", false},
        {"LPT1:", "LPT1", false},
        {"", "", true},
        {"", "LPT1:", false},
        {"\xC4X", "\xE4x", false},  // only A-Z fold
        {"\\\\PC1\\Laser", "\\\\pc1\\LASER", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.same, kmx::samePortName(c.a, c.b)) << c.a << " / " << c.b;
}

TEST(PortListTest, FindsThePortsTheSpoolerLists) {
    kmxtest::LocalPortCleanup cleanup("KMX_LIST_TEST:");
    ASSERT_TRUE(kmxtest::addLocalPort("KMX_LIST_TEST:"));
    EXPECT_TRUE(kmx::portExists("KMX_LIST_TEST:"));
    EXPECT_TRUE(kmx::portExists("kmx_list_test:"));
    EXPECT_FALSE(kmx::portExists("KMX_LIST_TEST"));
    EXPECT_FALSE(kmx::portExists("KMX_LIST"));
    EXPECT_TRUE(kmx::portExists("LPT1:"));
    EXPECT_FALSE(kmx::portExists(""));
}

// A list longer than the first buffer holds is asked again at its size; the listings after it
// start from that size. Names at both ends of the list are found each time.
TEST(PortListTest, FindsPortsOfAListLongerThanTheFirstBuffer) {
    kmxtest::StandInMonitor monitor("Kmx List Test Port");
    for (int i = 0; i < 1500; ++i) monitor.addPort("KMX_LONG_LIST_PORT_" + std::to_string(i));
    for (int listing = 0; listing < 2; ++listing) {
        for (const char* name : {"LPT1:", "KMX_LONG_LIST_PORT_0", "KMX_LONG_LIST_PORT_1499"})
            EXPECT_TRUE(kmx::portExists(name)) << name << ", listing " << listing;
        EXPECT_FALSE(kmx::portExists("KMX_LONG_LIST_PORT_1500"));
    }
}

}  // namespace
