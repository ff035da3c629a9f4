/*
 * Merges subnet entries into one registry value by reading it, changing it in memory and writing
 * the whole text back under a record lock.
 */
#include "net/search_settings.h"

#include "foundation/exception.h"
#include "net/subnet_entries.h"
#include "settings/basic_settings64.h"
#include "settings/localize.h"
#include "settings/record_lock.h"
#include "settings/registry_key64.h"

namespace kmx {

namespace {
const char kSearchKey[] = "Vlp3\\Settings\\Ruz";
const char kSearchValue[] = "Search1";
}  // namespace

void appendRemoteSubnets(const std::string& entries) {
    const std::string keyPath = Localize::getInstance().getScopeKey(Shared) + kSearchKey;
    // Declared before the key, so it is released after the key object is gone.
    RecordLock lock(keyPath, kSearchValue);
    RegistryKey64 key = RegistryKey64::openOrCreate(keyPath, HKEY_LOCAL_MACHINE, kKeyWriteAccess);
    std::string stored;
    const bool exists = key.getValue(kSearchValue, stored);
    std::string merged;
    // A null pointer marks a missing value, which an empty string could not; a refused merge
    // throws before setValue, leaving the stored text untouched.
    if (!mergeSearchSettings(exists ? &stored : nullptr, entries, merged))
        KMX_THROW(Win32Exception,
                  std::string("appendRemoteSubnets(): ") + kSearchValue +
                      " : RemoteSubnets cannot be read as tagged text",
                  ERROR_INVALID_DATA);
    key.setValue(kSearchValue, merged);
}

}  // namespace kmx
