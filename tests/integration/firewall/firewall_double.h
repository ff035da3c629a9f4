// The recording firewall double (tests/doubles/firewall) registered at the firewall's four class
// identifiers for the life of the object, with a fresh journal. Wine's own registration comes
// back afterwards. The registration is prefix-wide, so the firewall tests have a Wine prefix of
// their own.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "doubles/firewall/rule_store.h"
#include "foundation/unique.h"

namespace kmxtest {

class FirewallDouble {
public:
    FirewallDouble();
    ~FirewallDouble();
    FirewallDouble(const FirewallDouble&) = delete;
    FirewallDouble& operator=(const FirewallDouble&) = delete;

    // The calls so far, one line each ("INetFwMgr::get_LocalPolicy", "release NetFwMgr", ...).
    std::vector<std::string> journal() const;
    void clearJournal() const;
    // Which calls fail from now on: "CALL=HRESULT;..." (see tests/doubles/firewall/recorder.h).
    void failCalls(const std::string& rules) const;
    // The double's objects still alive in this process (-1 once the hold is let go).
    long liveObjects() const;
    // Lets go of this object's hold on the double, so that COM loads and frees it per apartment
    // as it does for the library's workers.
    void letGo() { module_.reset(); }
    // The rule-based firewall's rules as they stand (empty at first), and one put there.
    std::vector<fwdouble::StoredRule> rules() const { return fwdouble::loadRules(); }
    void addRule(const fwdouble::StoredRule& rule) const { fwdouble::appendRule(rule); }
    void clearRules() const { fwdouble::saveRules({}); }

private:
    struct SavedClass {
        std::string key;
        bool existed;
        std::string server;
        std::string threadingModel;
    };
    std::vector<SavedClass> saved_;
    std::string journalPath_, rulesPath_;
    kmx::UniqueModule module_;  // held, so COM's unloads between calls keep the counters
};

// The journal lines of reaching the current profile through the per-profile interface and
// letting it go again, with `work` done while it is held.
std::vector<std::string> profileWorker(const std::vector<std::string>& work = {});

// Every line of `lines` followed by every line of `more`.
std::vector<std::string> operator+(std::vector<std::string> lines,
                                   const std::vector<std::string>& more);

}  // namespace kmxtest
