// What every generation shares: the availability probe before anything else, parameters looked
// at only after it, and a worker that cannot reach the current profile. Launched as Windows XP
// and as Windows 7 by firewall_versions_test.cpp.
#include <windows.h>

#include "firewall_fixture.h"
#include "malloc_counter.h"

namespace kmxtest {

namespace {

using FirewallAvailability = FirewallExportTest;

// A profile that cannot be reached means the firewall cannot be configured: 50 from all three,
// even for parameters that would be refused (they are not looked at yet).
TEST_F(FirewallAvailability, AnUnreachableProfileAnswers50) {
    for (const char* failing :
         {"create NetFwMgr=0x80040154", "INetFwMgr::get_LocalPolicy=0x80004005",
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

// Every BSTR made for the firewall is freed and every object released, whether the firewall
// accepts the change or refuses a step.
TEST_F(FirewallAvailability, StringsAndObjectsAreLetGoOnEveryPath) {
    ::SetEnvironmentVariableA("KMX_FWDOUBLE_JOURNAL", nullptr);  // the journal allocates too
    ASSERT_EQ(0, add(kAddParams));                               // first use of COM and the double
    ASSERT_EQ(0, remove(kRemoveParams));
    for (const char* failing :
         {"", "INetFwAuthorizedApplication::put_Name=0x80070057",
          "INetFwAuthorizedApplications::Add=0x80070005",
          "INetFwPolicy2::get_CurrentProfileTypes=0x80004001", "INetFwRules::Add=0x80070005",
          "INetFwAuthorizedApplications::Remove=0x80070002"}) {
        SCOPED_TRACE(failing);
        firewall.failCalls(failing);
        MallocCounter blocks;
        for (int i = 0; i < 5; ++i) {
            add(kAddParams);
            remove(kRemoveParams);
        }
        EXPECT_EQ(0, blocks.outstanding());
        EXPECT_EQ(0, firewall.liveObjects());
    }
}

}  // namespace

}  // namespace kmxtest
