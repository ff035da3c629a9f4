// The rule-based firewall's rules as the double keeps them: one file (KMX_FWDOUBLE_RULES names
// it) that outlives each COM object and each process, so a test can store rules first, run an export and
// read what stands afterwards. Without the variable the store is empty and keeps nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fwdouble {

// A rule; the defaults are those of a rule the firewall has just made: inbound, any protocol,
// allow, every profile, every interface type, any local port, disabled.
struct StoredRule {
    long id = 0;  // given by the store; identifies a rule whose name changes
    std::wstring name, description, applicationName, grouping;
    std::wstring localPorts = L"*";
    std::wstring interfaceTypes = L"ALL";
    long profiles = 0x7FFFFFFF;  // NET_FW_PROFILE2_ALL
    long action = 1;             // NET_FW_ACTION: 0 block, 1 allow
    bool enabled = false;
    long direction = 1;  // NET_FW_RULE_DIRECTION: 1 inbound, 2 outbound
    long protocol = 256;  // NET_FW_IP_PROTOCOL: 6 TCP, 17 UDP, 256 any
};

std::vector<StoredRule> loadRules();
void saveRules(const std::vector<StoredRule>& rules);
// Appends `rule` under a new id and answers that id.
long appendRule(StoredRule rule);

}  // namespace fwdouble
