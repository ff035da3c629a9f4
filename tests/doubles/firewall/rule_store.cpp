/*
 * Keeps the double's rules in a text file, one rule a line, at the path in KMX_FWDOUBLE_RULES.
 * There is no cache: loadRules reads the whole file and saveRules replaces it, so a change means
 * load, alter and save. Without a path loads are empty and saves do nothing.
 */
#include "rule_store.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fwdouble {

namespace {

std::string storePath() {
    char path[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableA("KMX_FWDOUBLE_RULES", path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

// UTF-16 units as four hex digits each, so any text survives one line of the file; "-" for none.
std::string encode(const std::wstring& text) {
    // Fields are split at blanks, so an empty one would shift those after it. Encoded text holds
    // only hex digits and cannot be mistaken for "-".
    if (text.empty()) return "-";
    std::string out;
    char unit[8];
    for (wchar_t c : text) {
        std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

std::wstring decode(const std::string& field) {
    std::wstring text;
    if (field == "-") return text;
    // Takes four digits at a time, so "00410042" gives "AB"; an incomplete group at the end is
    // dropped.
    for (std::size_t i = 0; i + 4 <= field.size(); i += 4)
        text += static_cast<wchar_t>(std::strtoul(field.substr(i, 4).c_str(), nullptr, 16));
    return text;
}

}  // namespace

std::vector<StoredRule> loadRules() {
    std::vector<StoredRule> rules;
    const std::string path = storePath();
    if (path.empty()) return rules;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        StoredRule rule;
        std::string name, description, application, ports, grouping, interfaces;
        int enabled = 0;
        if (!(fields >> rule.id >> name >> description >> application >> ports >> grouping >>
              interfaces >> rule.profiles >> rule.action >> enabled))
            continue;
        rule.name = decode(name);
        rule.description = decode(description);
        rule.applicationName = decode(application);
        rule.localPorts = decode(ports);
        rule.grouping = decode(grouping);
        rule.interfaceTypes = decode(interfaces);
        rule.enabled = enabled != 0;
        // Written after the first ten fields, so a line without them still reads.
        long direction = 0, protocol = 0;
        // Read into temporaries, so unless both are present the rule keeps its defaults.
        if (fields >> direction >> protocol) {
            rule.direction = direction;
            rule.protocol = protocol;
        }
        rules.push_back(rule);
    }
    return rules;
}

void saveRules(const std::vector<StoredRule>& rules) {
    const std::string path = storePath();
    if (path.empty()) return;
    // Truncates first, so a rule absent from the vector is gone. The order of the fields must
    // match loadRules.
    std::ofstream out(path, std::ios::trunc);
    for (const StoredRule& r : rules)
        out << r.id << ' ' << encode(r.name) << ' ' << encode(r.description) << ' '
            << encode(r.applicationName) << ' ' << encode(r.localPorts) << ' '
            << encode(r.grouping) << ' ' << encode(r.interfaceTypes) << ' ' << r.profiles << ' '
            << r.action << ' ' << (r.enabled ? 1 : 0) << ' ' << r.direction << ' ' << r.protocol
            << '\n';
}

long appendRule(StoredRule rule) {
    std::vector<StoredRule> rules = loadRules();
    long highest = 0;
    for (const StoredRule& r : rules)
        if (r.id > highest) highest = r.id;
    // Ids 1 and 4 give 5, and an empty store gives 1, never 0. The parameter is a copy, so the
    // caller learns the id only from the result.
    rule.id = highest + 1;
    rules.push_back(rule);
    saveRules(rules);
    return rule.id;
}

}  // namespace fwdouble
