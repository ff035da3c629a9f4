// From Windows Vista on: adding makes one rule through the rule-based interface on the calling
// thread; removing still goes through the per-profile list. Launched as Windows Vista and 7 by
// firewall_versions_test.cpp.
#include <windows.h>

#include "firewall_fixture.h"

namespace kmxtest {

namespace {

using FirewallRuleGeneration = FirewallExportTest;

// One enabled allow rule for every profile, named and described by the display name, for any
// local port and every interface type; nothing else about it is set.
std::vector<std::string> ruleAdd() {
    return {
        "create NetFwPolicy2",
        "INetFwPolicy2::get_Rules",
        "INetFwPolicy2::get_CurrentProfileTypes",
        "create NetFwRule",
        "INetFwRule::put_Name(\"Kmx Scan\")",
        "INetFwRule::put_ApplicationName(\"" + std::string(kProgramPath) + "\")",
        "INetFwRule::put_Description(\"Kmx Scan\")",
        "INetFwRule::put_LocalPorts(\"*\")",
        "INetFwRule::put_Grouping(\"\")",
        "INetFwRule::put_InterfaceTypes(\"ALL\")",
        "INetFwRule::put_Profiles(0x7FFFFFFF)",
        "INetFwRule::put_Action(1)",
        "INetFwRule::put_Enabled(VARIANT_TRUE)",
        "INetFwRules::Add(rule)",
        "release NetFwRule",
        "release NetFwRules",
        "release NetFwPolicy2",
    };
}

TEST_F(FirewallRuleGeneration, AddProbesThenMakesOneAllowRuleForAllProfiles) {
    EXPECT_EQ(0, add(kAddParams));
    EXPECT_EQ(profileWorker() + ruleAdd(), firewall.journal());
}

TEST_F(FirewallRuleGeneration, RemoveStillGoesThroughTheAuthorizedApplications) {
    EXPECT_EQ(0, remove(kRemoveParams));
    EXPECT_EQ(profileWorker() + authorizedApplicationRemove(), firewall.journal());
}

TEST_F(FirewallRuleGeneration, AFailedStepAnswers31AndAFailedSetterDoesNot) {
    const struct {
        const char* failing;
        int code;
    } cases[] = {
        {"create NetFwPolicy2=0x80040154", 31},
        {"INetFwPolicy2::get_Rules=0x80070005", 31},
        // Wine's own policy answers E_NOTIMPL here.
        {"INetFwPolicy2::get_CurrentProfileTypes=0x80004001", 31},
        {"create NetFwRule=0x8007000E", 31},
        {"INetFwRules::Add=0x80070005", 31},
        {"INetFwRule::put_Name=0x80070057", 0},
        {"INetFwRule::put_Enabled=0x80070057", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        firewall.failCalls(c.failing);
        EXPECT_EQ(c.code, add(kAddParams));
        EXPECT_EQ(0, firewall.liveObjects());
    }
}

}  // namespace

}  // namespace kmxtest
