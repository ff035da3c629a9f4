// Before Windows Vista: adding and removing through the current profile's list of authorized
// applications, each on a worker thread of its own after the availability probe's worker.
// Launched as Windows XP by firewall_versions_test.cpp.
#include <windows.h>

#include <algorithm>

#include "firewall_fixture.h"

namespace kmxtest {

namespace {

using FirewallOldGeneration = FirewallExportTest;

TEST_F(FirewallOldGeneration, AddProbesThenAddsTheProgramInSixSteps) {
    EXPECT_EQ(0, add(kAddParams));
    EXPECT_EQ(profileWorker() + authorizedApplicationAdd(), firewall.journal());
}

TEST_F(FirewallOldGeneration, RemoveProbesThenRemovesFromTheList) {
    EXPECT_EQ(0, remove(kRemoveParams));
    EXPECT_EQ(profileWorker() + authorizedApplicationRemove(), firewall.journal());
}

// The probe reached the profile, the worker of the add did not.
TEST_F(FirewallOldGeneration, AnAddWorkerThatNeverReachesTheProfileAnswers1359) {
    firewall.failCalls("INetFwPolicy::get_CurrentProfile#2=0x800706BA");
    EXPECT_EQ(ERROR_INTERNAL_ERROR, add(kAddParams));
}

TEST_F(FirewallOldGeneration, CreateP2PExceptionsOnlyProbes) {
    EXPECT_EQ(0, createP2P());
    EXPECT_EQ(profileWorker(), firewall.journal());
}

// The first failing step ends the add; its HRESULT's low 16 bits are the answer, and every
// object and string obtained so far is let go.
TEST_F(FirewallOldGeneration, AFailingAddStepAnswersItsCode) {
    const struct {
        const char* failing;
        const char* hresult;
        int code;
    } cases[] = {
        {"INetFwProfile::get_AuthorizedApplications", "0x80070005", 5},
        {"create NetFwAuthorizedApplication", "0x8007000E", 14},
        {"INetFwAuthorizedApplication::put_ProcessImageFileName", "0x80070057", 87},
        {"INetFwAuthorizedApplication::put_Name", "0x80070057", 87},
        {"INetFwAuthorizedApplication::put_Enabled", "0x8000FFFF", 0xFFFF},
        {"INetFwAuthorizedApplications::Add", "0x80070005", 5},
        {"INetFwAuthorizedApplications::Add", "0x800704C7", 1223},
        // A failure without low bits would read as success: it answers ERROR_GEN_FAILURE.
        {"INetFwAuthorizedApplications::Add", "0x80040000", 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + "=" + c.hresult);
        firewall.clearJournal();
        firewall.failCalls(std::string(c.failing) + "=" + c.hresult);
        EXPECT_EQ(c.code, add(kAddParams));
        const auto lines = firewall.journal();
        // Nothing but releases after the failing call.
        bool failed = false;
        for (const std::string& line : lines) {
            if (failed && line.rfind("release ", 0) != 0) {
                ADD_FAILURE() << "called after the failure: " << line;
            }
            if (line.find(" -> " + std::string(c.hresult)) != std::string::npos) failed = true;
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(0, firewall.liveObjects());
    }
}

TEST_F(FirewallOldGeneration, AFailingRemoveStepAnswersItsCode) {
    const struct {
        const char* failing;
        int code;
    } cases[] = {
        {"INetFwProfile::get_AuthorizedApplications=0x80070005", 5},
        {"INetFwAuthorizedApplications::Remove=0x80070002", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        firewall.failCalls(c.failing);
        EXPECT_EQ(c.code, remove(kRemoveParams));
        EXPECT_EQ(0, firewall.liveObjects());
    }
}

// Text is read in the ANSI code page (1252 here): 0x80 is the euro sign and reaches the firewall
// as U+20AC, not as U+0080.
TEST_F(FirewallOldGeneration, TextIsReadInTheAnsiCodePage) {
    ASSERT_EQ(1252u, ::GetACP());
    EXPECT_EQ(0, add("<PROGRAMPATH>C:\\scan\x80\xe9.exe</PROGRAMPATH><DISPLAYNAME>\x93Kmx\x94"
                     "</DISPLAYNAME>"));
    const auto lines = firewall.journal();
    EXPECT_NE(lines.end(),
              std::find(lines.begin(), lines.end(),
                        "INetFwAuthorizedApplication::put_ProcessImageFileName(\"C:\\scan\\u20ac\xe9"
                        ".exe\")"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "INetFwAuthorizedApplication::put_Name(\"\\u201cKmx\\u201d\")"));
}

}  // namespace

}  // namespace kmxtest
