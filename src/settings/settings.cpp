#include "settings/settings.h"

#include "foundation/ascii.h"
#include "foundation/exception.h"
#include "foundation/unique.h"
#include "settings/registry_key64.h"

namespace kmx {

namespace {


bool fileExists(const std::string& path) {
    UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

// The value names of a key, or none when it cannot be opened or listed.
std::vector<std::string> valueNamesOrNone(const std::string& path) {
    std::vector<std::string> names;
    std::optional<RegistryKey64> key;
    if (RegistryKey64::tryOpen(path, HKEY_LOCAL_MACHINE, kKeyWriteAccess, key) != ERROR_SUCCESS)
        return names;
    try {
        key->getValueNames(names);
    } catch (const Win32Exception&) {
        names.clear();
    }
    return names;
}

}  // namespace

Settings::Settings()
    : BasicSettings64(Localize::getInstance().getProductKey(),
                      Localize::getInstance().getLocalId(), HKEY_LOCAL_MACHINE),
      localize(&Localize::getInstance()) {
    std::optional<RegistryKey64> local;
    ready = RegistryKey64::tryOpen(keyPath(Local), HKEY_LOCAL_MACHINE, kKeyWriteAccess, local) ==
            ERROR_SUCCESS;
}

std::string Settings::keyPath(int scope) {
    return localize->getScopeKey(scope);
}

int Settings::createLocalStore() {
    try {
        RegistryKey64 local = RegistryKey64::openOrCreate(localize->getScopeKey(Local),
                                                          HKEY_LOCAL_MACHINE, kKeyWriteAccess);
        ready = true;
        return 0;
    } catch (const Exception&) {
        ready = false;
        return ERROR_INTERNAL_ERROR;
    }
}

bool Settings::isLaserFamily(HMODULE module) const {
    return IsLaserFamily(module) != 0;
}

bool Settings::isInbox() {
    unsigned long inbox = 0;
    return getULong("Settings\\", "Inbox", inbox, Local) && inbox != 0;
}

int Settings::getNetworkTransport(std::string& out) {
    out.clear();
    int result = ERROR_NOT_FOUND;
    std::vector<std::string> names;
    getValueNames("Transports\\Network", names, Local);
    for (const std::string& name : names) {
        if (name == "VLP3" || (name == "VLP1" && out.empty())) {
            out = name;  // VLP3 wins over VLP1 in any order
            result = 0;
        }
    }
    if (!out.empty()) return result;
    // The transport is a 32-bit DLL loaded into 32-bit processes like this one. Under WOW64 the
    // system directory named here is System32, and file-system redirection makes the check look
    // in SysWOW64, where such DLLs are installed: the folder this process would load it from.
    char system[261] = {};
    ::GetSystemDirectoryA(system, sizeof system);
    const std::string prefix = std::string(system) + "\\" + localize->getLocalId();
    for (const char* transport : {"VLP3", "VLP1"}) {
        if (fileExists(prefix + asciiLower(transport) + ".dll")) {
            out = transport;
            return 0;
        }
    }
    return result;
}

int Settings::getSupportedDevices(std::vector<std::string>& out, const char* prefix) {
    const char* subKey = "Runtime\\SupportedDevices\\";
    std::vector<std::string> names;
    if (!getValueNames(subKey, names, Local)) return ERROR_NOT_FOUND;
    const std::string wanted = asciiLower(prefix ? prefix : "");
    for (const std::string& name : names) {
        unsigned long supported = 0;
        if (getULong(subKey, name, supported, Local) && supported != 0 &&
            asciiLower(name).compare(0, wanted.size(), wanted) == 0)
            out.push_back(name.substr(wanted.size()));
    }
    return 0;
}

bool Settings::listLocalScopes(const std::string& localRoot, std::vector<std::string>& out) {
    std::optional<RegistryKey64> local;
    const LONG opened =
        RegistryKey64::tryOpen(localRoot, HKEY_LOCAL_MACHINE, kKeyWriteAccess, local);
    if (opened == ERROR_FILE_NOT_FOUND) return false;
    if (opened != ERROR_SUCCESS) KMX_THROW(Win32Exception, "Settings::listLocalScopes()", opened);
    local->getChildrenNames(out, 100);
    return true;
}

bool Settings::deleteStore() {
    const std::string localPath = keyPath(Local);
    // Product key + "Local", without the id and its backslashes.
    const std::string localRoot = localPath.substr(0, localPath.size() - (localId.size() + 1));
    unsigned long deleteOnUninstall = 1;
    Settings().getULong("Settings\\", "DeleteStoreOnUninstall", deleteOnUninstall, Local);

    RegistryKey64::recurseDeleteKey(localPath, RootKey{HKEY_LOCAL_MACHINE});
    ready = false;

    // Only a missing Local key means "no other program". A list that cannot be read might hide
    // one, and the family key holds its settings too: the list raises then, and everything stays.
    std::vector<std::string> others;
    if (listLocalScopes(localRoot, others) && !others.empty()) return false;

    const std::string productKey = localRoot.substr(0, localRoot.size() - 5);
    RegistryKey64::recurseDeleteKey(productKey + "Shared\\Ip1\\Settings\\",
                                    RootKey{HKEY_LOCAL_MACHINE});
    const std::string brandKey = localize->getBrandKey();
    if (deleteOnUninstall != 0 || (valueNamesOrNone(productKey + "Shared\\PrinterStore").empty() &&
                                   valueNamesOrNone(productKey + "Shared\\ScannerStore").empty()))
        RegistryKey64::recurseDeleteKey(brandKey, RootKey{HKEY_LOCAL_MACHINE});
    return true;
}

}  // namespace kmx
