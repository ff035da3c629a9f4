// What every generation shares: the availability probe before anything else, parameters looked
// at only after it, and a worker that cannot reach the current profile. Launched as Windows XP
// and as Windows 7 by firewall_versions_test.cpp.
#include <windows.h>

#include "firewall_fixture.h"

namespace kmxtest {

namespace {

using FirewallAvailability = FirewallExportTest;

// A profile that cannot be reached means the firewall cannot be configured: 50 from all three,
// even for parameters that would be refused (they are not looked at yet).
TEST_F(FirewallAvailability, AnUnreachableProfileAnswers50) {
    for (const char* failing : {"create NetFwMgr=0x80040154", "INetFwMgr::get_LocalPolicy=0x80004005",
                                "INetFwPolicy::get_CurrentProfile=0x800706D9"}) {
        SCOPED_TRACE(failing);
        firewall.failCalls(failing);
        EXPECT_EQ(ERROR_NOT_SUPPORTED, createP2P());
        EXPECT_EQ(ERROR_NOT_SUPPORTED, add(kAddParams));
        EXPECT_EQ(ERROR_NOT_SUPPORTED, add(""));
        EXPECT_EQ(ERROR_NOT_SUPPORTED, remove(kRemoveParams));
        EXPECT_EQ(ERROR_NOT_SUPPORTED, remove(""));
    }
}

// The probe reached the profile, the worker of the change did not.
TEST_F(FirewallAvailability, AWorkerThatNeverReachesTheProfileAnswers1359) {
    firewall.failCalls("INetFwPolicy::get_CurrentProfile#2=0x800706BA");
    EXPECT_EQ(ERROR_INTERNAL_ERROR, remove(kRemoveParams));
}

TEST_F(FirewallAvailability, MissingParametersAnswer87AfterTheProbe) {
    const struct {
        bool adding;
        const char* params;
    } cases[] = {
        {true, "<PROGRAMPATH>C:\\a.exe</PROGRAMPATH>"},
        {true, "<DISPLAYNAME>A</DISPLAYNAME>"},
        {true, "<PROGRAMPATH></PROGRAMPATH><DISPLAYNAME>A</DISPLAYNAME>"},
        {true, ""},
        {false, "<DISPLAYNAME>A</DISPLAYNAME>"},
        {false, "<PROGRAMPATH></PROGRAMPATH>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        firewall.clearJournal();
        EXPECT_EQ(ERROR_INVALID_PARAMETER, c.adding ? add(c.params) : remove(c.params));
        EXPECT_EQ(profileWorker(), firewall.journal());
    }
    firewall.clearJournal();
    EXPECT_EQ(ERROR_INVALID_PARAMETER, add(nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, remove(nullptr));
    EXPECT_TRUE(firewall.journal().empty());
}

}  // namespace

}  // namespace kmxtest
