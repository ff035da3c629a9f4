// A settings store in the registry with two scopes below one base key: Local (one installed
// program, named by its local id) and Shared (every program under the base key). Typed reads and
// writes never raise: they answer a StoreStatus, which carries the registry's reason with it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "foundation/data.h"

namespace kmx {

enum SettingsScope : int { Local = 0, Shared = 1 };

// The answer of a typed read or write: done (a read found its value), or why not, as a value the
// caller holds rather than the thread's last error, which any call in between may change. True
// only when done, so that `if (store.getULong(...))` reads as "found".
class StoreStatus {
public:
    // ERROR_SUCCESS: done. ERROR_FILE_NOT_FOUND: the key or the value is not there. Anything
    // else: the registry's status (never 0 for a failure).
    constexpr StoreStatus(LONG code) : code_(code) {}
    explicit operator bool() const { return code_ == ERROR_SUCCESS; }
    LONG code() const { return code_; }

private:
    LONG code_;
};

class BasicSettings64 {
public:
    // `basePath` must not be empty; a backslash is appended to it, and to a non-empty `localId`,
    // when missing.
    BasicSettings64(const std::string& basePath, const std::string& localId, HKEY root);
    virtual ~BasicSettings64() = default;

    // Reads with a default write the default back (when the value is missing, unreadable or of
    // another type), but only while the store exists; otherwise ERROR_FILE_NOT_FOUND and nothing
    // written.
    virtual StoreStatus getBinaryOrDefault(const std::string& subKey, const std::string& valueName,
                                           Data& out, const Data& defaultValue, int scope);
    virtual StoreStatus getBinary(const std::string& subKey, const std::string& valueName,
                                  Data& out, int scope);
    virtual StoreStatus getULongOrDefault(const std::string& subKey, const std::string& valueName,
                                          unsigned long& out, unsigned long defaultValue,
                                          int scope);
    virtual StoreStatus getULong(const std::string& subKey, const std::string& valueName,
                                 unsigned long& out, int scope);
    virtual StoreStatus getStringOrDefault(const std::string& subKey, const std::string& valueName,
                                           std::string& out, const std::string& defaultValue,
                                           int scope);
    virtual StoreStatus getString(const std::string& subKey, const std::string& valueName,
                                  std::string& out, int scope);
    // Writes create missing keys.
    [[nodiscard]] virtual StoreStatus setString(const std::string& subKey,
                                                const std::string& valueName,
                                                const std::string& value, int scope);
    [[nodiscard]] virtual StoreStatus setULong(const std::string& subKey,
                                               const std::string& valueName, unsigned long value,
                                               int scope);
    // An empty subkey answers ERROR_INVALID_PARAMETER at once.
    virtual StoreStatus getValueNames(const std::string& subKey, std::vector<std::string>& out,
                                      int scope);
    // Raise Win32Exception (missing key: 2).
    virtual bool deleteKey(const std::string& subKey, int scope);
    // The registry status: 0, or 2 for a missing key or value.
    virtual int deleteValue(const std::string& subKey, const std::string& valueName, int scope);
    // Deletes this program's Local scope, and the whole store when no other program's Local scope
    // is left (true). Raises Win32Exception.
    virtual bool deleteStore();
    // The key of a scope: Local = base + "Local\" + id, any other = base + "Shared\"; the base key
    // itself for both when the local id is empty.
    virtual std::string keyPath(int scope);

    // Whether the base key opens for reading; never creates it.
    bool storeExists();

protected:
    template <class Read, class WriteDefault>
    StoreStatus readOrWriteDefault(Read&& read, const std::string& subKey, int scope,
                                   WriteDefault&& writeDefault);

    std::string basePath;
    std::string localId;
    HKEY root;
};

}  // namespace kmx
