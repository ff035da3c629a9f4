#include "support/registry.h"

#include <gtest/gtest.h>

#include "foundation/unique.h"

namespace kmxtest {

namespace {

std::wstring wideName(const std::string& name) {
    return std::wstring(name.begin(), name.end());
}

// One reader for both interfaces: the 8-bit one converts text, the wide one hands the bytes over
// as the registry keeps them.
template <class Text, class Open, class Query>
RawValue readWith(const Text& path, const Text& name, Open open, Query query) {
    RawValue value;
    kmx::UniqueKey key;
    if (open(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
             key.receive()) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    if (query(key.get(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return value;
    value.bytes.resize(size);
    if (query(key.get(), name.c_str(), nullptr, &value.type,
              reinterpret_cast<BYTE*>(&value.bytes[0]), &size) != ERROR_SUCCESS)
        return value;
    value.bytes.resize(size);
    value.exists = true;
    return value;
}

template <class Text, class Create, class Set>
void writeWith(const Text& path, const Text& name, DWORD type, const std::string& bytes,
               Create create, Set set) {
    kmx::UniqueKey key;
    ASSERT_EQ(ERROR_SUCCESS, create(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                    KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.receive(),
                                    nullptr));
    // Non-zero bytes behind the data: the registry adds a terminator it takes for forgotten when
    // the character behind a string is zero, and text meant to have none would get one.
    const std::string guarded = bytes + "\xff\xff";
    ASSERT_EQ(ERROR_SUCCESS, set(key.get(), name.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(guarded.data()),
                                 static_cast<DWORD>(bytes.size())));
}

}  // namespace

RawValue readRaw(const std::string& path, const std::string& name) {
    return readWith(path, name, ::RegOpenKeyExA, ::RegQueryValueExA);
}

void writeRaw(const std::string& path, const std::string& name, DWORD type,
              const std::string& bytes) {
    writeWith(path, name, type, bytes, ::RegCreateKeyExA, ::RegSetValueExA);
}

RawValue readStored(const std::string& path, const std::string& name) {
    return readWith(wideName(path), wideName(name), ::RegOpenKeyExW, ::RegQueryValueExW);
}

void writeStored(const std::string& path, const std::string& name, DWORD type,
                 const std::string& bytes) {
    writeWith(wideName(path), wideName(name), type, bytes, ::RegCreateKeyExW, ::RegSetValueExW);
    ASSERT_TRUE(readStored(path, name).bytes == bytes) << "stored otherwise than written";
}

std::string wideBytes(const std::string& text) {
    std::string bytes;
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
}

}  // namespace kmxtest
