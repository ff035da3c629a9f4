// From Windows Vista on: adding makes sure exactly one rule for the program stands, through the
// rule-based interface on the calling thread; removing goes through the per-profile list and then
// removes every rule of the program. Launched as Windows Vista and 7 by firewall_versions_test.cpp.
#include <windows.h>
// before the COM headers, which need its types
#include <netfw.h>

#include <algorithm>

#include "firewall_fixture.h"

namespace kmxtest {

namespace {

using fwdouble::StoredRule;
using FirewallRuleGeneration = FirewallExportTest;

const wchar_t kWidePath[] = L"C:\\Program Files\\Kmx\\kmxscan.exe";

// Opening the policy's rules and looking through them (`rules` stored ones, none of them the
// program's), as every add and remove of this generation begins.
std::vector<std::string> ruleLookup(std::size_t rules) {
    std::vector<std::string> lines = {"create NetFwPolicy2", "INetFwPolicy2::get_Rules",
                                      "INetFwPolicy2::get_CurrentProfileTypes",
                                      "release NetFwPolicy2", "INetFwRules::get__NewEnum"};
    for (std::size_t i = 0; i < rules; ++i)
        lines = lines + std::vector<std::string>{"IEnumVARIANT::Next(1)",
                                                 "INetFwRule::get_ApplicationName",
                                                 "release NetFwRule"};
    return lines + std::vector<std::string>{"IEnumVARIANT::Next(1)", "release RuleEnumerator"};
}

// The nine properties of the wanted rule: one enabled allow rule for every profile, named and
// described by the display name, for any local port and every interface type.
std::vector<std::string> ruleDescription() {
    return {
        "INetFwRule::put_Name(\"Kmx Scan\")",
        "INetFwRule::put_ApplicationName(\"" + std::string(kProgramPath) + "\")",
        "INetFwRule::put_Description(\"Kmx Scan\")",
        "INetFwRule::put_LocalPorts(\"*\")",
        "INetFwRule::put_Grouping(\"\")",
        "INetFwRule::put_InterfaceTypes(\"ALL\")",
        "INetFwRule::put_Profiles(0x7FFFFFFF)",
        "INetFwRule::put_Action(1)",
        "INetFwRule::put_Enabled(VARIANT_TRUE)",
    };
}

StoredRule wantedRule(const std::wstring& path = kWidePath, const std::wstring& name = L"Kmx Scan") {
    StoredRule rule;
    rule.name = name;
    rule.description = name;
    rule.applicationName = path;
    rule.localPorts = L"*";
    rule.interfaceTypes = L"ALL";
    rule.profiles = NET_FW_PROFILE2_ALL;
    rule.action = NET_FW_ACTION_ALLOW;
    rule.enabled = true;
    return rule;
}

// A rule as an earlier install or someone else left it.
StoredRule leftRule(const std::wstring& path, const std::wstring& name) {
    StoredRule rule;
    rule.name = name;
    rule.applicationName = path;
    rule.profiles = NET_FW_PROFILE2_PRIVATE;
    rule.action = NET_FW_ACTION_BLOCK;
    return rule;
}

// Everything of a stored rule but its id, for comparing what stands.
std::string describe(const StoredRule& r) {
    std::string out;
    for (const std::wstring* text : {&r.name, &r.description, &r.applicationName, &r.localPorts,
                                     &r.grouping, &r.interfaceTypes}) {
        for (wchar_t c : *text) out += c < 0x80 ? static_cast<char>(c) : '?';
        out += '|';
    }
    return out + std::to_string(r.profiles) + "|" + std::to_string(r.action) + "|" +
           (r.enabled ? "on" : "off");
}

std::vector<std::string> describe(const std::vector<StoredRule>& rules) {
    std::vector<std::string> out;
    for (const StoredRule& r : rules) out.push_back(describe(r));
    return out;
}

bool journalHas(const std::vector<std::string>& journal, const std::string& call) {
    return std::any_of(journal.begin(), journal.end(),
                       [&](const std::string& line) { return line.compare(0, call.size(), call) == 0; });
}

TEST_F(FirewallRuleGeneration, AddProbesThenMakesOneAllowRuleForAllProfiles) {
    EXPECT_EQ(0, add(kAddParams));
    const std::vector<std::string> made = {"create NetFwRule"};
    const std::vector<std::string> added = {"INetFwRules::Add(rule)", "release NetFwRule",
                                            "release NetFwRules"};
    EXPECT_EQ(profileWorker() + ruleLookup(0) + made + ruleDescription() + added,
              firewall.journal());
    EXPECT_EQ(describe(std::vector<StoredRule>{wantedRule()}), describe(firewall.rules()));
}

// Installs, repairs and upgrades: after any number of adds exactly one rule of that name and
// program stands, in the wanted state; rules of other programs, or of the program under another
// name, are left as they are.
TEST_F(FirewallRuleGeneration, AddLeavesExactlyOneRuleOfThatNameAndProgram) {
    const StoredRule otherProgram = leftRule(L"C:\\Other\\kmxscan.exe", L"Kmx Scan");
    const StoredRule otherName = leftRule(kWidePath, L"Kmx Scan (old)");
    const struct {
        const char* situation;
        std::vector<StoredRule> before;
        std::vector<StoredRule> after;
    } cases[] = {
        {"none yet", {}, {wantedRule()}},
        {"the same rule", {wantedRule()}, {wantedRule()}},
        {"disabled, blocking, path in other letter case",
         {leftRule(L"c:\\program files\\KMX\\KMXSCAN.EXE", L"Kmx Scan")},
         {wantedRule()}},
        {"three copies of earlier installs",
         {wantedRule(), leftRule(kWidePath, L"Kmx Scan"), wantedRule()},
         {wantedRule()}},
        {"another program's rule of that name, and the program's rule of another name",
         {otherProgram, otherName},
         {otherProgram, otherName, wantedRule()}},
        {"both beside a copy", {otherProgram, wantedRule(), otherName, wantedRule()},
         {otherProgram, wantedRule(), otherName}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        firewall.clearRules();
        for (const StoredRule& rule : c.before) firewall.addRule(rule);
        for (int install = 0; install < 2; ++install) {
            EXPECT_EQ(0, add(kAddParams));
            EXPECT_EQ(describe(c.after), describe(firewall.rules()));
        }
        EXPECT_EQ(0, firewall.liveObjects());
    }
}

// Every property's refusal ends the add before the rule is added, with the refusal's code: a
// rule without its program, name or action would let every program through.
TEST_F(FirewallRuleGeneration, ARefusedPropertyAddsNothingAndAnswersItsCode) {
    const char* const setters[] = {"put_Name",       "put_ApplicationName", "put_Description",
                                   "put_LocalPorts", "put_Grouping",        "put_InterfaceTypes",
                                   "put_Profiles",   "put_Action",          "put_Enabled"};
    for (const char* setter : setters) {
        for (const auto& refusal : {std::make_pair("0x80070057", 87), std::make_pair("0x80070005", 5)}) {
            SCOPED_TRACE(std::string(setter) + "=" + refusal.first);
            firewall.clearJournal();
            firewall.failCalls(std::string("INetFwRule::") + setter + "=" + refusal.first);
            EXPECT_EQ(refusal.second, add(kAddParams));
            const std::vector<std::string> journal = firewall.journal();
            EXPECT_FALSE(journalHas(journal, "INetFwRules::Add")) << "a rule was added";
            EXPECT_TRUE(journalHas(journal, std::string("INetFwRule::") + setter));
            EXPECT_TRUE(firewall.rules().empty());
            EXPECT_EQ(0, firewall.liveObjects());
        }
    }
}

// Bringing an existing rule to the wanted state stops at a refusal too, and adds no second rule.
TEST_F(FirewallRuleGeneration, ARefusedPropertyOfTheExistingRuleAddsNoSecond) {
    firewall.addRule(leftRule(kWidePath, L"Kmx Scan"));
    firewall.failCalls("INetFwRule::put_Action=0x80070005");
    EXPECT_EQ(5, add(kAddParams));
    EXPECT_EQ(1u, firewall.rules().size());
    EXPECT_FALSE(journalHas(firewall.journal(), "INetFwRules::Add"));
}

TEST_F(FirewallRuleGeneration, AFailedStepAnswers31) {
    const char* const failing[] = {
        "create NetFwPolicy2=0x80040154",
        "INetFwPolicy2::get_Rules=0x80070005",
        // Wine's own policy answers E_NOTIMPL here.
        "INetFwPolicy2::get_CurrentProfileTypes=0x80004001",
        "INetFwRules::get__NewEnum=0x80004001",
        "IEnumVARIANT::Next=0x80070005",
        "create NetFwRule=0x8007000E",
        "INetFwRules::Add=0x80070005",
    };
    for (const char* f : failing) {
        SCOPED_TRACE(f);
        firewall.failCalls(f);
        EXPECT_EQ(31, add(kAddParams));
        EXPECT_TRUE(firewall.rules().empty());
        EXPECT_EQ(0, firewall.liveObjects());
    }
}

TEST_F(FirewallRuleGeneration, RemoveClearsTheListThenEveryRuleOfTheProgram) {
    const StoredRule otherProgram = leftRule(L"C:\\Other\\kmxscan.exe", L"Kmx Scan");
    firewall.addRule(wantedRule());
    firewall.addRule(otherProgram);
    firewall.addRule(leftRule(L"C:\\PROGRAM FILES\\KMX\\KmxScan.exe", L"Kmx Scan (old)"));
    firewall.addRule(wantedRule());
    EXPECT_EQ(0, remove(kRemoveParams));
    // Another program's rule of the same name stays: only the program's own rules go.
    EXPECT_EQ(describe(std::vector<StoredRule>{otherProgram}), describe(firewall.rules()));
    const std::vector<std::string> journal = firewall.journal();
    const std::vector<std::string> listed = profileWorker() + authorizedApplicationRemove();
    ASSERT_LE(listed.size(), journal.size());
    EXPECT_EQ(listed, std::vector<std::string>(journal.begin(), journal.begin() + listed.size()));
    EXPECT_EQ(3, std::count_if(journal.begin(), journal.end(), [](const std::string& line) {
                  return line.compare(0, 20, "INetFwRules::Remove(") == 0;
              }));
}

TEST_F(FirewallRuleGeneration, RemoveWithNothingToRemoveAnswers0) {
    firewall.addRule(leftRule(L"C:\\Other\\kmxscan.exe", L"Kmx Scan"));
    EXPECT_EQ(0, remove(kRemoveParams));
    EXPECT_EQ(profileWorker() + authorizedApplicationRemove() + ruleLookup(1) +
                  std::vector<std::string>{"release NetFwRules"},
              firewall.journal());
    EXPECT_EQ(1u, firewall.rules().size());
}

TEST_F(FirewallRuleGeneration, ARefusedRuleRemovalAnswersItsCode) {
    firewall.addRule(wantedRule());
    firewall.failCalls("INetFwRules::Remove=0x80070005");
    EXPECT_EQ(5, remove(kRemoveParams));
    EXPECT_EQ(1u, firewall.rules().size());
}

}  // namespace

}  // namespace kmxtest
