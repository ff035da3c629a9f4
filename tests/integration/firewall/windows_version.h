// Windows versions that Wine's per-program version setting does not offer (XP SP1 and SP2,
// Server 2003 without a service pack or with SP1): written into the prefix's own version
// registry, which every program started afterwards without a version setting of its own reports.
// The previous values come back when the object ends. Prefix-wide: only the firewall tests,
// which have a prefix of their own, use it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kmxtest {

struct RegistryVersion {
    const char* label;     // "XP SP1"
    const char* version;   // "5.1"
    const char* build;     // "2600"
    unsigned servicePack;  // 0 for none
    bool server;
};

class RegistryWindowsVersion {
public:
    explicit RegistryWindowsVersion(const RegistryVersion& version);
    ~RegistryWindowsVersion();
    RegistryWindowsVersion(const RegistryWindowsVersion&) = delete;
    RegistryWindowsVersion& operator=(const RegistryWindowsVersion&) = delete;

private:
    struct SavedValue {
        std::string key;
        std::string name;
        bool existed;
        DWORD type;
        std::vector<BYTE> data;
    };
    void save(const char* key, const char* name);
    std::vector<SavedValue> saved_;
};

}  // namespace kmxtest
