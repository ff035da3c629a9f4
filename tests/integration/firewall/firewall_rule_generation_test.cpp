// From Windows Vista on: adding makes sure exactly one rule of the library's own shape stands for
// the program, through the rule-based interface on the calling thread; removing goes through the
// per-profile list and then removes the library's own rules of the program. Every other rule for
// the program, as an administrator or Windows' own prompt leaves it, stays as it is. Launched as
// Windows Vista and 7 by firewall_versions_test.cpp.
#include <windows.h>
// before the COM headers, which need its types
#include <netfw.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "firewall_fixture.h"

namespace kmxtest {

namespace {

using fwdouble::StoredRule;
using FirewallRuleGeneration = FirewallExportTest;

const wchar_t kWidePath[] = L"C:\\Program Files\\Kmx\\kmxscan.exe";
const char kLocalPortsRefused[] = "INetFwRule::put_LocalPorts(\"*\") -> 0x80070057";

// Opening the policy's rules (adding also asks for the current profile types) and looking
// through them, `rules` stored ones none of which is the program's.
std::vector<std::string> ruleLookup(bool adding, std::size_t rules) {
    std::vector<std::string> lines = {"create NetFwPolicy2", "INetFwPolicy2::get_Rules"};
    if (adding) lines.push_back("INetFwPolicy2::get_CurrentProfileTypes");
    lines = lines + std::vector<std::string>{"release NetFwPolicy2", "INetFwRules::get__NewEnum"};
    for (std::size_t i = 0; i < rules; ++i)
        lines = lines + std::vector<std::string>{"IEnumVARIANT::Next(1)",
                                                 "INetFwRule::get_ApplicationName",
                                                 "release NetFwRule"};
    return lines + std::vector<std::string>{"IEnumVARIANT::Next(1)", "release RuleEnumerator"};
}

// The nine properties of a new rule in the order given; the local ports are refused, as Windows
// refuses them for a rule of any protocol.
std::vector<std::string> ruleDescription() {
    return {
        "INetFwRule::put_Name(\"Kmx Scan\")",
        "INetFwRule::put_ApplicationName(\"" + std::string(kProgramPath) + "\")",
        "INetFwRule::put_Description(\"Kmx Scan\")",
        kLocalPortsRefused,
        "INetFwRule::put_Grouping(\"\")",
        "INetFwRule::put_InterfaceTypes(\"ALL\")",
        "INetFwRule::put_Profiles(0x7FFFFFFF)",
        "INetFwRule::put_Action(1)",
        "INetFwRule::put_Enabled(VARIANT_TRUE)",
    };
}

// The rule the library makes: an enabled inbound allow rule for any protocol, every profile and
// interface type, named and described by the display name.
StoredRule wantedRule(const std::wstring& path = kWidePath) {
    StoredRule rule;
    rule.name = L"Kmx Scan";
    rule.description = L"Kmx Scan";
    rule.applicationName = path;
    rule.enabled = true;
    return rule;
}

// Rules for the program that someone else made. Windows lets a block rule win over an allow rule,
// so the administrator's decision holds only while the block rule does.
StoredRule administratorsBlock() {
    StoredRule rule = wantedRule();
    rule.description = L"blocked on the domain network";
    rule.action = NET_FW_ACTION_BLOCK;
    rule.profiles = NET_FW_PROFILE2_DOMAIN;
    return rule;
}
// Windows' prompt makes a TCP and a UDP rule of one name for the program.
StoredRule promptsRule(long protocol) {
    StoredRule rule = wantedRule();
    rule.description = L"";
    rule.protocol = protocol;
    rule.profiles = NET_FW_PROFILE2_PRIVATE;
    return rule;
}
StoredRule outbound() {
    StoredRule rule = wantedRule();
    rule.direction = NET_FW_RULE_DIR_OUT;
    return rule;
}
StoredRule grouped() {
    StoredRule rule = wantedRule();
    rule.grouping = L"Kmx administration";
    return rule;
}
StoredRule otherProgram() {
    return wantedRule(L"C:\\Other\\kmxscan.exe");
}
// Of the library's own shape, but of another name: not the rule an add makes; a removal, which
// is told only the program, takes it.
StoredRule otherName() {
    StoredRule rule = wantedRule();
    rule.name = L"Kmx Scan (old)";
    return rule;
}

std::vector<StoredRule> othersRules() {
    return {administratorsBlock(), promptsRule(NET_FW_IP_PROTOCOL_TCP),
            promptsRule(NET_FW_IP_PROTOCOL_UDP), outbound(), grouped(), otherProgram()};
}

// Everything of a stored rule but its id, for comparing what stands.
std::string describe(const StoredRule& r) {
    std::string out;
    for (const std::wstring* text : {&r.name, &r.description, &r.applicationName, &r.localPorts,
                                     &r.grouping, &r.interfaceTypes}) {
        for (wchar_t c : *text) out += c < 0x80 ? static_cast<char>(c) : '?';
        out += '|';
    }
    return out + std::to_string(r.profiles) + "|action " + std::to_string(r.action) + "|" +
           (r.enabled ? "on" : "off") + "|direction " + std::to_string(r.direction) +
           "|protocol " + std::to_string(r.protocol);
}

std::vector<std::string> describe(const std::vector<StoredRule>& rules) {
    std::vector<std::string> out;
    for (const StoredRule& r : rules) out.push_back(describe(r));
    return out;
}

using kmxtest::operator+;  // the journal's lines; declared here beside the rules' own
std::vector<StoredRule> operator+(std::vector<StoredRule> rules, const std::vector<StoredRule>& more) {
    rules.insert(rules.end(), more.begin(), more.end());
    return rules;
}

bool journalHas(const std::vector<std::string>& journal, const std::string& call) {
    return std::any_of(journal.begin(), journal.end(),
                       [&](const std::string& line) { return line.compare(0, call.size(), call) == 0; });
}

// The lines of the journal that set a rule's property.
std::vector<std::string> setters(const std::vector<std::string>& journal) {
    std::vector<std::string> out;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(out),
                 [](const std::string& line) { return line.compare(0, 16, "INetFwRule::put_") == 0; });
    return out;
}

// How many lines of the library's critical log (tmrf.log at the root of the Windows drive) name
// `text`; the log is kept across runs, so tests compare counts.
int criticalLogLines(const std::string& text) {
    std::ifstream log("C:\\tmrf.log");
    int count = 0;
    for (std::string line; std::getline(log, line);)
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

void storeRules(const FirewallDouble& firewall, const std::vector<StoredRule>& rules) {
    firewall.clearRules();
    for (const StoredRule& rule : rules) firewall.addRule(rule);
}

TEST_F(FirewallRuleGeneration, AddProbesThenMakesOneAllowRuleForAllProfiles) {
    const int noted = criticalLogLines("INetFwRule::put_LocalPorts 0x80070057");
    EXPECT_EQ(0, add(kAddParams));
    const std::vector<std::string> made = {"create NetFwRule"};
    const std::vector<std::string> added = {"INetFwRules::Add(rule)", "release NetFwRule",
                                            "release NetFwRules"};
    EXPECT_EQ(profileWorker() + ruleLookup(true, 0) + made + ruleDescription() + added,
              firewall.journal());
    EXPECT_EQ(describe(std::vector<StoredRule>{wantedRule()}), describe(firewall.rules()));
    // The refused local ports only restate the new rule's own; the log keeps the refusal.
    EXPECT_EQ(noted + 1, criticalLogLines("INetFwRule::put_LocalPorts 0x80070057"));
}

// Installs, repairs and upgrades: after any number of adds exactly one rule of the library's own
// shape, name and program stands; every other rule stays exactly as it was.
TEST_F(FirewallRuleGeneration, AddKeepsOneRuleOfItsOwnAndChangesNoOtherRule) {
    StoredRule disabledOwn = wantedRule(L"c:\\program files\\KMX\\KMXSCAN.EXE");
    disabledOwn.enabled = false;
    disabledOwn.description = L"made by an earlier version";
    disabledOwn.profiles = NET_FW_PROFILE2_DOMAIN;  // narrowed by an administrator: stays so
    StoredRule reenabled = disabledOwn;
    reenabled.enabled = true;
    reenabled.description = L"Kmx Scan";
    const struct {
        const char* situation;
        std::vector<StoredRule> before;
        std::vector<StoredRule> after;
    } cases[] = {
        {"none yet", {}, {wantedRule()}},
        {"the rule of an earlier install", {wantedRule()}, {wantedRule()}},
        {"an administrator's, the prompt's, an outbound, a grouped and another program's",
         othersRules() + std::vector<StoredRule>{otherName()},
         othersRules() + std::vector<StoredRule>{otherName(), wantedRule()}},
        {"copies of earlier installs among the others' rules",
         {wantedRule(), administratorsBlock(), wantedRule(), promptsRule(NET_FW_IP_PROTOCOL_TCP),
          wantedRule()},
         {wantedRule(), administratorsBlock(), promptsRule(NET_FW_IP_PROTOCOL_TCP)}},
        {"its own rule disabled, path in other letter case, one profile", {disabledOwn},
         {reenabled}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        storeRules(firewall, c.before);
        for (int install = 0; install < 3; ++install) {
            EXPECT_EQ(0, add(kAddParams)) << "install " << install;
            EXPECT_EQ(describe(c.after), describe(firewall.rules())) << "install " << install;
        }
        EXPECT_EQ(0, firewall.liveObjects());
    }
}

// A rule of the library's own shape needs nothing but its enabled state and description again.
TEST_F(FirewallRuleGeneration, TheRuleOfAnEarlierInstallGetsOnlyItsEnabledStateAndDescription) {
    StoredRule earlier = wantedRule();
    earlier.enabled = false;
    storeRules(firewall, {earlier});
    firewall.clearJournal();
    EXPECT_EQ(0, add(kAddParams));
    EXPECT_EQ((std::vector<std::string>{"INetFwRule::put_Enabled(VARIANT_TRUE)",
                                        "INetFwRule::put_Description(\"Kmx Scan\")"}),
              setters(firewall.journal()));
    EXPECT_FALSE(journalHas(firewall.journal(), "INetFwRules::Add"));
}

// Nothing is left half-rewritten: a refused enabled state leaves the rule exactly as it was and
// answers its code; a refused description leaves the rule enabled, as wanted, and is logged.
TEST_F(FirewallRuleGeneration, ARefusalOnTheRuleOfAnEarlierInstall) {
    StoredRule earlier = wantedRule();
    earlier.enabled = false;
    earlier.description = L"made by an earlier version";
    StoredRule enabled = earlier;
    enabled.enabled = true;
    const struct {
        const char* refused;
        int answer;
        StoredRule after;
    } cases[] = {
        {"put_Enabled", 5, earlier},
        {"put_Description", 0, enabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        storeRules(firewall, {earlier});
        const std::string noted = std::string("INetFwRule::") + c.refused + " 0x80070005";
        const int before = criticalLogLines(noted);
        firewall.failCalls(std::string("INetFwRule::") + c.refused + "=0x80070005");
        EXPECT_EQ(c.answer, add(kAddParams));
        EXPECT_EQ(describe(std::vector<StoredRule>{c.after}), describe(firewall.rules()));
        EXPECT_FALSE(journalHas(firewall.journal(), "INetFwRules::Add"));
        EXPECT_EQ(before + (c.answer == 0 ? 1 : 0), criticalLogLines(noted));
    }
}

// Of a new rule's nine properties, the four that decide what it lets through stop the add when
// refused, with the refusal's code and no rule; the five that restate a new rule's defaults are
// logged and the add goes on to exactly the wanted rule.
TEST_F(FirewallRuleGeneration, OnlyARefusedPropertyThatDecidesStopsTheAdd) {
    const struct {
        const char* setter;
        bool decides;
    } properties[] = {
        {"put_Name", true},        {"put_ApplicationName", true}, {"put_Description", false},
        {"put_LocalPorts", false}, {"put_Grouping", false},       {"put_InterfaceTypes", false},
        {"put_Profiles", false},   {"put_Action", true},          {"put_Enabled", true},
    };
    for (const auto& p : properties) {
        for (const auto& refusal : {std::make_pair("0x80070057", 87), std::make_pair("0x80070005", 5)}) {
            SCOPED_TRACE(std::string(p.setter) + "=" + refusal.first);
            firewall.clearRules();
            firewall.clearJournal();
            const std::string noted = std::string("INetFwRule::") + p.setter + " " + refusal.first;
            const int before = criticalLogLines(noted);
            firewall.failCalls(std::string("INetFwRule::") + p.setter + "=" + refusal.first);
            if (p.decides) {
                EXPECT_EQ(refusal.second, add(kAddParams));
                EXPECT_FALSE(journalHas(firewall.journal(), "INetFwRules::Add")) << "a rule was added";
                EXPECT_TRUE(firewall.rules().empty());
            } else {
                EXPECT_EQ(0, add(kAddParams));
                StoredRule wanted = wantedRule();
                if (std::string(p.setter) == "put_Description") wanted.description.clear();
                EXPECT_EQ(describe(std::vector<StoredRule>{wanted}), describe(firewall.rules()));
                EXPECT_EQ(before + 1, criticalLogLines(noted));
            }
            EXPECT_TRUE(journalHas(firewall.journal(), std::string("INetFwRule::") + p.setter));
            EXPECT_EQ(0, firewall.liveObjects());
        }
    }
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

// An uninstall takes the library's own rules for the program, of any name and path spelling,
// and leaves every rule someone else made. It needs nothing of the current profiles.
TEST_F(FirewallRuleGeneration, RemoveTakesOnlyTheLibrarysOwnRules) {
    storeRules(firewall, std::vector<StoredRule>{wantedRule()} + othersRules() +
                             std::vector<StoredRule>{otherName(),
                                                     wantedRule(L"C:\\PROGRAM FILES\\KMX\\KmxScan.exe")});
    EXPECT_EQ(0, remove(kRemoveParams));
    EXPECT_EQ(describe(othersRules()), describe(firewall.rules()));
    const std::vector<std::string> journal = firewall.journal();
    const std::vector<std::string> listed = profileWorker() + authorizedApplicationRemove();
    ASSERT_LE(listed.size(), journal.size());
    EXPECT_EQ(listed, std::vector<std::string>(journal.begin(), journal.begin() + listed.size()));
    EXPECT_EQ(3, std::count_if(journal.begin(), journal.end(), [](const std::string& line) {
                  return line.compare(0, 20, "INetFwRules::Remove(") == 0;
              }));
    EXPECT_FALSE(journalHas(journal, "INetFwPolicy2::get_CurrentProfileTypes"));
}

TEST_F(FirewallRuleGeneration, RemoveWithNothingToRemoveAnswers0) {
    storeRules(firewall, {otherProgram()});
    firewall.clearJournal();
    EXPECT_EQ(0, remove(kRemoveParams));
    EXPECT_EQ(profileWorker() + authorizedApplicationRemove() + ruleLookup(false, 1) +
                  std::vector<std::string>{"release NetFwRules"},
              firewall.journal());
    EXPECT_EQ(1u, firewall.rules().size());
}

// The walk over the rules is a clean-up after the removal through the per-profile list: rules
// that cannot be reached or read change nothing and leave the list's answer, so a stopped or
// refusing firewall does not fail an uninstall. Only a rule of ours whose removal is refused
// answers: it stays (under its own name), and the caller must know.
TEST_F(FirewallRuleGeneration, WhatTheCleanUpOfTheRulesAnswers) {
    const struct {
        const char* failing;
        int answer;
        bool ruleStays;
    } cases[] = {
        {"create NetFwPolicy2=0x80040154", 0, true},
        {"INetFwPolicy2::get_Rules=0x80070005", 0, true},
        {"INetFwRules::get__NewEnum=0x80004001", 0, true},
        {"IEnumVARIANT::Next=0x80070005", 0, true},
        {"INetFwRule::get_ApplicationName=0x80070005", 0, true},
        {"INetFwRule::get_Protocol=0x80070005", 0, true},
        // Not asked for by a removal.
        {"INetFwPolicy2::get_CurrentProfileTypes=0x80004001", 0, false},
        {"INetFwRules::Remove=0x80070005", 5, true},
        {"INetFwRule::put_Name=0x80070005", 5, true},
        // The list's own refusal is the answer; the rules go all the same.
        {"INetFwAuthorizedApplications::Remove=0x80070005", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        storeRules(firewall, {wantedRule()});
        firewall.failCalls(c.failing);
        EXPECT_EQ(c.answer, remove(kRemoveParams));
        EXPECT_EQ(describe(c.ruleStays ? std::vector<StoredRule>{wantedRule()}
                                       : std::vector<StoredRule>{}),
                  describe(firewall.rules()));
        EXPECT_EQ(0, firewall.liveObjects());
    }
}

}  // namespace

}  // namespace kmxtest
