/*
 * Reads and writes typed values in a registry tree that has one shared branch and one local branch
 * per localId. Each operation builds its key path from the scope, opens the key for that call
 * only, and works through RegistryKey64. The typed reads and writes, and deleteValue, turn a
 * Win32Exception into a status, while deleteKey and deleteStore let it reach the caller. Reads
 * with a default go through the plain read first and write only when that fails and the store's
 * base key can be opened.
 */
#include "settings/basic_settings64.h"

#include "foundation/exception.h"
#include "settings/registry_key64.h"

namespace kmx {

namespace {

// Lets paths be joined by plain concatenation: "A\B" becomes "A\B\" and a path already ending so
// is unchanged. Empty stays empty, which keyPath and deleteStore rely on when they test
// localId.empty().
std::string withBackslash(std::string path) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

// The error convention of the typed operations: a registry failure becomes its status, and a
// failure that carries none still reads as one.
template <class Work>
StoreStatus answering(Work&& work) {
    // Catches Win32Exception only; anything else thrown by the work, such as std::bad_alloc,
    // passes through to the caller.
    try {
        return work();
    } catch (const Win32Exception& e) {
        const LONG code = e.getErrorCode();
        // An exception carrying code 5 is answered as 5, but one carrying 0 would read as success,
        // so it becomes ERROR_INTERNAL_ERROR.
        return code != ERROR_SUCCESS ? code : ERROR_INTERNAL_ERROR;
    }
}

// The read of one value below an existing key: ERROR_FILE_NOT_FOUND for a missing key or value,
// with `read(key)` answering whether the value was found.
template <class Read>
StoreStatus readBelow(const std::string& path, HKEY root, Read&& read) {
    return answering([&]() -> StoreStatus {
        std::optional<RegistryKey64> key;
        // tryOpen reports failure as a nonzero code instead of throwing, so a missing key takes
        // this path; the optional is dereferenced only after a successful open.
        if (const LONG opened = RegistryKey64::tryOpen(path, root, KEY_READ, key)) return opened;
        return read(*key) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

}  // namespace

// The reads with a default: nothing happens outside an existing store; a value that reads fine is
// the answer; otherwise the default is written (creating the key) and becomes the answer.
template <class Read, class WriteDefault>
StoreStatus BasicSettings64::readOrWriteDefault(Read&& read, const std::string& subKey, int scope,
                                                WriteDefault&& writeDefault) {
    // Comes before openOrCreate so that asking for a default does not start a store. setString and
    // setULong make no such check.
    if (!storeExists()) return ERROR_FILE_NOT_FOUND;
    // Every failed read goes on to the default, not only ERROR_FILE_NOT_FOUND.
    if (read()) return ERROR_SUCCESS;
    return answering([&]() -> StoreStatus {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(keyPath(scope) + subKey, root, kKeyWriteAccess);
        // The callbacks store the value first and hand it to the caller second, so if setValue
        // throws, the caller gets the error status and not the default.
        writeDefault(key);
        return ERROR_SUCCESS;
    });
}

BasicSettings64::BasicSettings64(const std::string& basePath, const std::string& localId, HKEY root)
    : basePath(withBackslash(basePath)), localId(withBackslash(localId)), root(root) {}

// With base "Base\" and id "App\", Local gives "Base\Local\App\" and any other scope gives
// "Base\Shared\". Without an id the scope is ignored and everything lies directly under the base.
std::string BasicSettings64::keyPath(int scope) {
    if (localId.empty()) return basePath;
    return scope == Local ? basePath + "Local\\" + localId : basePath + "Shared\\";
}

bool BasicSettings64::storeExists() {
    std::optional<RegistryKey64> key;
    // Any failure to open the base for reading counts as no store, a refused access as much as a
    // missing key.
    return RegistryKey64::tryOpen(basePath, root, KEY_READ, key) == ERROR_SUCCESS;
}

StoreStatus BasicSettings64::getBinary(const std::string& subKey, const std::string& valueName,
                                       Data& out, int scope) {
    return readBelow(keyPath(scope) + subKey, root, [&](RegistryKey64& key) {
        std::vector<std::uint8_t> stored;
        if (!key.getValue(valueName, stored)) return false;
        // Cleared only once the value has been found, so a failed read keeps the caller's bytes.
        // getBinaryOrDefault therefore differs by outcome: a stored value replaces the contents of
        // `out`, while a default is added after them.
        out.clear();
        out.append(stored.data(), stored.size());
        return true;
    });
}

StoreStatus BasicSettings64::getULong(const std::string& subKey, const std::string& valueName,
                                      unsigned long& out, int scope) {
    return readBelow(keyPath(scope) + subKey, root,
                     [&](RegistryKey64& key) { return key.getValue(valueName, out); });
}

StoreStatus BasicSettings64::getString(const std::string& subKey, const std::string& valueName,
                                       std::string& out, int scope) {
    return readBelow(keyPath(scope) + subKey, root,
                     [&](RegistryKey64& key) { return key.getValue(valueName, out); });
}

StoreStatus BasicSettings64::getBinaryOrDefault(const std::string& subKey,
                                                const std::string& valueName, Data& out,
                                                const Data& defaultValue, int scope) {
    return readOrWriteDefault(
        [&] { return getBinary(subKey, valueName, out, scope); }, subKey, scope,
        [&](RegistryKey64& key) {
            const std::uint8_t* first = defaultValue.data();
            key.setValue(valueName,
                         std::vector<std::uint8_t>(first, first + defaultValue.available()));
            out.append(defaultValue);  // appended to what `out` holds
        });
}

StoreStatus BasicSettings64::getULongOrDefault(const std::string& subKey,
                                               const std::string& valueName, unsigned long& out,
                                               unsigned long defaultValue, int scope) {
    return readOrWriteDefault([&] { return getULong(subKey, valueName, out, scope); }, subKey,
                              scope,
                              [&](RegistryKey64& key) {
                                  key.setValue(valueName, defaultValue);
                                  out = defaultValue;
                              });
}

StoreStatus BasicSettings64::getStringOrDefault(const std::string& subKey,
                                                const std::string& valueName, std::string& out,
                                                const std::string& defaultValue, int scope) {
    return readOrWriteDefault([&] { return getString(subKey, valueName, out, scope); }, subKey,
                              scope,
                              [&](RegistryKey64& key) {
                                  key.setValue(valueName, defaultValue);
                                  out = defaultValue;
                              });
}

StoreStatus BasicSettings64::setString(const std::string& subKey, const std::string& valueName,
                                       const std::string& value, int scope) {
    return answering([&]() -> StoreStatus {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(keyPath(scope) + subKey, root, kKeyWriteAccess);
        key.setValue(valueName, value);
        return ERROR_SUCCESS;
    });
}

StoreStatus BasicSettings64::setULong(const std::string& subKey, const std::string& valueName,
                                      unsigned long value, int scope) {
    return answering([&]() -> StoreStatus {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(keyPath(scope) + subKey, root, kKeyWriteAccess);
        key.setValue(valueName, value);
        return ERROR_SUCCESS;
    });
}

StoreStatus BasicSettings64::getValueNames(const std::string& subKey,
                                           std::vector<std::string>& out, int scope) {
    // An empty subKey would otherwise list the values of the scope's own key.
    if (subKey.empty()) return ERROR_INVALID_PARAMETER;
    return readBelow(keyPath(scope) + subKey, root, [&](RegistryKey64& key) {
        key.getValueNames(out);
        // A key without values is still a success; only a key that cannot be opened, or a failure
        // while listing, gives an error status.
        return true;
    });
}

bool BasicSettings64::deleteKey(const std::string& subKey, int scope) {
    const std::string path = keyPath(scope) + subKey;
    {
        // Opened only to make a missing key an exception, which is not turned into a status here.
        // The block ends the key object's life before the deletion starts.
        RegistryKey64 key = RegistryKey64::openExisting(path, root, kKeyWriteAccess);
    }  // a missing key raises here
    RegistryKey64::recurseDeleteKey(path, RootKey{root});
    return true;
}

int BasicSettings64::deleteValue(const std::string& subKey, const std::string& valueName,
                                 int scope) {
    // Unlike deleteKey, a missing key is an ordinary result: the code from tryOpen, or from an
    // exception raised while deleting, is returned as a plain number.
    const StoreStatus deleted = answering([&]() -> StoreStatus {
        std::optional<RegistryKey64> key;
        const std::string path = keyPath(scope) + subKey;
        if (const LONG opened = RegistryKey64::tryOpen(path, root, kKeyWriteAccess, key))
            return opened;
        key->deleteValue(valueName);
        return ERROR_SUCCESS;
    });
    return deleted.code();
}

bool BasicSettings64::deleteStore() {
    // Without an id there are no per-program branches to look for, so the whole base goes at once.
    if (localId.empty()) return RegistryKey64::recurseDeleteKey(basePath, RootKey{root});
    // This program's branch must go before the children are listed, or it would count as another
    // user of the store. With branches A and B, A's call removes A and returns false, leaving B
    // and Shared; B's later call finds no children and removes the base.
    RegistryKey64::recurseDeleteKey(basePath + "Local\\" + localId, RootKey{root});
    std::vector<std::string> others;
    {
        // Raises when the "Local" key is missing. The block drops this key object before the base
        // above it is deleted.
        RegistryKey64 local =
            RegistryKey64::openExisting(basePath + "Local\\", root, kKeyWriteAccess);
        local.getChildrenNames(others, 100);
    }
    if (!others.empty()) return false;  // other programs still use the store
    RegistryKey64::recurseDeleteKey(basePath, RootKey{root});
    return true;
}

}  // namespace kmx
