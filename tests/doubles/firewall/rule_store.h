// The rule-based firewall's rules as the double keeps them: one file (KMX_FWDOUBLE_RULES names
// it) that outlives each COM object and each process, so a test can store rules first, run an export and
// read what stands afterwards. Without the variable the store is empty and keeps nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fwdouble {

struct StoredRule {
    long id = 0;  // given by the store; identifies a rule whose name changes
    std::wstring name, description, applicationName, localPorts, grouping, interfaceTypes;
    long profiles = 0;
    long action = 0;  // NET_FW_ACTION
    bool enabled = false;
};

std::vector<StoredRule> loadRules();
void saveRules(const std::vector<StoredRule>& rules);
// Appends `rule` under a new id and answers that id.
long appendRule(StoredRule rule);

}  // namespace fwdouble
