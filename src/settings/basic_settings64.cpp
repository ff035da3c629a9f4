#include "settings/basic_settings64.h"

#include "foundation/exception.h"
#include "settings/registry_key64.h"

namespace kmx {

namespace {

std::string withBackslash(std::string path) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

// The error convention of the typed operations: a registry failure becomes false, with its status
// as the thread's last error.
template <class Work>
bool answering(Work&& work) {
    try {
        return work();
    } catch (const Win32Exception& e) {
        ::SetLastError(static_cast<DWORD>(e.getErrorCode()));
        return false;
    }
}

}  // namespace

// The reads with a default: nothing happens outside an existing store; a value that reads fine is
// the answer; otherwise the default is written (creating the key) and becomes the answer.
template <class Read, class WriteDefault>
bool BasicSettings64::readOrWriteDefault(Read&& read, const std::string& subKey, int scope,
                                         WriteDefault&& writeDefault) {
    if (!storeExists()) return false;
    if (read()) return true;
    return answering([&] {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(keyPath(scope) + subKey, root, kKeyWriteAccess);
        writeDefault(key);
        return true;
    });
}

BasicSettings64::BasicSettings64(const std::string& basePath, const std::string& localId, HKEY root)
    : basePath(withBackslash(basePath)), localId(withBackslash(localId)), root(root) {}

std::string BasicSettings64::keyPath(int scope) {
    if (localId.empty()) return basePath;
    return scope == Local ? basePath + "Local\\" + localId : basePath + "Shared\\";
}

bool BasicSettings64::storeExists() {
    try {
        RegistryKey64 key = RegistryKey64::openExisting(basePath, root, KEY_READ);
        return true;
    } catch (const Win32Exception&) {
        return false;
    }
}

bool BasicSettings64::getBinary(const std::string& subKey, const std::string& valueName, Data& out,
                                int scope) {
    return answering([&] {
        RegistryKey64 key = RegistryKey64::openExisting(keyPath(scope) + subKey, root, KEY_READ);
        std::vector<std::uint8_t> stored;
        if (!key.getValue(valueName, stored)) return false;
        out.clear();
        out.append(stored.data(), stored.size());
        return true;
    });
}

bool BasicSettings64::getULong(const std::string& subKey, const std::string& valueName,
                               unsigned long& out, int scope) {
    return answering([&] {
        RegistryKey64 key = RegistryKey64::openExisting(keyPath(scope) + subKey, root, KEY_READ);
        return key.getValue(valueName, out);
    });
}

bool BasicSettings64::getString(const std::string& subKey, const std::string& valueName,
                                std::string& out, int scope) {
    return answering([&] {
        RegistryKey64 key = RegistryKey64::openExisting(keyPath(scope) + subKey, root, KEY_READ);
        return key.getValue(valueName, out);
    });
}

bool BasicSettings64::getBinaryOrDefault(const std::string& subKey, const std::string& valueName,
                                         Data& out, const Data& defaultValue, int scope) {
    return readOrWriteDefault(
        [&] { return getBinary(subKey, valueName, out, scope); }, subKey, scope,
        [&](RegistryKey64& key) {
            const std::uint8_t* first = defaultValue.data();
            key.setValue(valueName,
                         std::vector<std::uint8_t>(first, first + defaultValue.available()));
            out.append(defaultValue);  // appended to what `out` holds
        });
}

bool BasicSettings64::getULongOrDefault(const std::string& subKey, const std::string& valueName,
                                        unsigned long& out, unsigned long defaultValue, int scope) {
    return readOrWriteDefault([&] { return getULong(subKey, valueName, out, scope); }, subKey,
                              scope,
                              [&](RegistryKey64& key) {
                                  key.setValue(valueName, defaultValue);
                                  out = defaultValue;
                              });
}

bool BasicSettings64::getStringOrDefault(const std::string& subKey, const std::string& valueName,
                                         std::string& out, const std::string& defaultValue,
                                         int scope) {
    return readOrWriteDefault([&] { return getString(subKey, valueName, out, scope); }, subKey,
                              scope,
                              [&](RegistryKey64& key) {
                                  key.setValue(valueName, defaultValue);
                                  out = defaultValue;
                              });
}

bool BasicSettings64::setString(const std::string& subKey, const std::string& valueName,
                                const std::string& value, int scope) {
    return answering([&] {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(keyPath(scope) + subKey, root, kKeyWriteAccess);
        key.setValue(valueName, value);
        return true;
    });
}

bool BasicSettings64::setULong(const std::string& subKey, const std::string& valueName,
                               unsigned long value, int scope) {
    return answering([&] {
        RegistryKey64 key =
            RegistryKey64::openOrCreate(keyPath(scope) + subKey, root, kKeyWriteAccess);
        key.setValue(valueName, value);
        return true;
    });
}

bool BasicSettings64::getValueNames(const std::string& subKey, std::vector<std::string>& out,
                                    int scope) {
    if (subKey.empty()) return false;
    return answering([&] {
        RegistryKey64 key = RegistryKey64::openExisting(keyPath(scope) + subKey, root, KEY_READ);
        key.getValueNames(out);
        return true;
    });
}

bool BasicSettings64::deleteKey(const std::string& subKey, int scope) {
    const std::string path = keyPath(scope) + subKey;
    {
        RegistryKey64 key = RegistryKey64::openExisting(path, root, kKeyWriteAccess);
    }  // a missing key raises here
    RegistryKey64::recurseDeleteKey(path, RootKey{root});
    return true;
}

int BasicSettings64::deleteValue(const std::string& subKey, const std::string& valueName,
                                 int scope) {
    try {
        RegistryKey64 key =
            RegistryKey64::openExisting(keyPath(scope) + subKey, root, kKeyWriteAccess);
        key.deleteValue(valueName);
        return ERROR_SUCCESS;
    } catch (const Win32Exception& e) {
        ::SetLastError(static_cast<DWORD>(e.getErrorCode()));
        return e.getErrorCode();
    }
}

bool BasicSettings64::deleteStore() {
    if (localId.empty()) return RegistryKey64::recurseDeleteKey(basePath, RootKey{root});
    RegistryKey64::recurseDeleteKey(basePath + "Local\\" + localId, RootKey{root});
    std::vector<std::string> others;
    {
        RegistryKey64 local =
            RegistryKey64::openExisting(basePath + "Local\\", root, kKeyWriteAccess);
        local.getChildrenNames(others, 100);
    }
    if (!others.empty()) return false;  // other programs still use the store
    RegistryKey64::recurseDeleteKey(basePath, RootKey{root});
    return true;
}

}  // namespace kmx
