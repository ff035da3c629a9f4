#include "support/registry.h"

#include <gtest/gtest.h>

#include "foundation/unique.h"

namespace kmxtest {

RawValue readRaw(const std::string& path, const std::string& name) {
    RawValue value;
    kmx::UniqueKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                        key.receive()) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    if (::RegQueryValueExA(key.get(), name.c_str(), nullptr, &value.type, nullptr, &size) !=
        ERROR_SUCCESS)
        return value;
    value.bytes.resize(size);
    if (::RegQueryValueExA(key.get(), name.c_str(), nullptr, &value.type,
                           reinterpret_cast<BYTE*>(&value.bytes[0]), &size) != ERROR_SUCCESS)
        return value;
    value.bytes.resize(size);
    value.exists = true;
    return value;
}

void writeRaw(const std::string& path, const std::string& name, DWORD type,
              const std::string& bytes) {
    kmx::UniqueKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.receive(), nullptr));
    // Non-zero bytes behind the data: the registry adds a terminator it takes for forgotten when
    // the character behind a string is zero, and text meant to have none would get one.
    const std::string guarded = bytes + "\xff\xff";
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExA(key.get(), name.c_str(), 0, type,
                                              reinterpret_cast<const BYTE*>(guarded.data()),
                                              static_cast<DWORD>(bytes.size())));
}

namespace {
std::wstring wideName(const std::string& name) {
    return std::wstring(name.begin(), name.end());
}
}  // namespace

RawValue readStored(const std::string& path, const std::string& name) {
    RawValue value;
    kmx::UniqueKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, wideName(path).c_str(), 0,
                        KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.receive()) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    if (::RegQueryValueExW(key.get(), wideName(name).c_str(), nullptr, &value.type, nullptr,
                           &size) != ERROR_SUCCESS)
        return value;
    value.bytes.resize(size + 1);
    if (::RegQueryValueExW(key.get(), wideName(name).c_str(), nullptr, &value.type,
                           reinterpret_cast<BYTE*>(&value.bytes[0]), &size) != ERROR_SUCCESS)
        return value;
    value.bytes.resize(size);
    value.exists = true;
    return value;
}

void writeStored(const std::string& path, const std::string& name, DWORD type,
                 const std::string& bytes) {
    kmx::UniqueKey key;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, wideName(path).c_str(), 0,
                                               nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                                               nullptr, key.receive(), nullptr));
    const std::string guarded = bytes + "\xff\xff";  // as in writeRaw
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(key.get(), wideName(name).c_str(), 0, type,
                                              reinterpret_cast<const BYTE*>(guarded.data()),
                                              static_cast<DWORD>(bytes.size())));
    ASSERT_TRUE(readStored(path, name).bytes == bytes) << "stored otherwise than written";
}

std::string wideBytes(const std::string& text) {
    std::string bytes;
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
}

}  // namespace kmxtest
