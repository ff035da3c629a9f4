// RegistryKey64: the only way the library touches the registry. One object holds one open key;
// every failure raises Win32Exception carrying the registry status, except what a caller expects
// to find missing: a value (its read answers false) and a key opened with tryOpen (which answers
// the status). A 32-bit process on 64-bit Windows works in the native 64-bit view.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/unique.h"
#include "windows/security.h"

namespace kmx {

// The access the library writes, deletes and creates with: query, set, create subkeys,
// enumerate subkeys, notify (0x1F). Reads use KEY_READ.
constexpr REGSAM kKeyWriteAccess =
    KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;

// A predefined root key, for the path form of recurseDeleteKey.
struct RootKey {
    HKEY key;
};

class RegistryKey64 {
public:
    // Opens `path` below `root`; raises when it does not exist or cannot be opened.
    static RegistryKey64 openExisting(const std::string& path, HKEY root, REGSAM access);
    // Opens `path` below `root` without raising: ERROR_SUCCESS with the key in `out`, or the
    // registry's status with `out` untouched (ERROR_FILE_NOT_FOUND for a key that is not there).
    // For callers to whom a missing key is an answer, not a failure.
    [[nodiscard]] static LONG tryOpen(const std::string& path, HKEY root, REGSAM access,
                                      std::optional<RegistryKey64>& out);
    // Opens `path` below `root`, creating it and its missing parents when they do not exist;
    // created keys give Everyone use of them, inherited by keys created below. Raises when the
    // key can be neither opened nor created; then nothing is left open.
    static RegistryKey64 openOrCreate(const std::string& path, HKEY root, REGSAM access);
    virtual ~RegistryKey64() = default;
    RegistryKey64(const RegistryKey64&) = delete;
    RegistryKey64& operator=(const RegistryKey64&) = delete;
    RegistryKey64(RegistryKey64&&) noexcept = default;

    // Keeps `access`, plus KEY_WOW64_64KEY under WOW64.
    virtual void setAccess(REGSAM access);
    virtual void open(const std::string& path, bool create, HKEY root);

    // True and `out` filled when the value exists with the right type; false when it does not
    // exist (`out` untouched); raises otherwise (13 for a REG_DWORD that is not 4 bytes). The
    // string read also takes REG_EXPAND_SZ, not expanded; the byte read answers false for any
    // value it cannot even query.
    bool getValue(const std::string& name, unsigned long& out);
    bool getValue(const std::string& name, std::string& out);
    bool getValue(const std::string& name, std::vector<std::uint8_t>& out);

    // A value exactly as stored, whatever its type and however its text is terminated: for
    // putting it back byte for byte (the wide interface's bytes on the NT family).
    struct RawValue {
        DWORD type = REG_NONE;
        std::vector<std::uint8_t> bytes;
    };
    // False when the value does not exist; raises for any other failure.
    bool getRaw(const std::string& name, RawValue& out);
    void setRaw(const std::string& name, const RawValue& value);

    void setValue(const std::string& name, unsigned long value);
    // Stored with its NUL. Text not valid in the ANSI code page raises 1113 with nothing stored:
    // the registry's own conversion would take a lone lead byte and the byte after it (the next
    // element's '<', a ';') for one character, and the text would not read back.
    void setValue(const std::string& name, const std::string& value);
    void setValue(const std::string& name, const std::vector<std::uint8_t>& value);
    // Raises also when the value does not exist (code 2).
    void deleteValue(const std::string& name);

    // Append, in enumeration order; names appended before a failure stay.
    void getChildrenNames(std::vector<std::string>& out, int maxCount);
    void getValueNames(std::vector<std::string>& out);

    // Deletes `subKey` of the open `parentKey` with everything below it: 2 when it does not
    // exist, else 0. A key named SOFTWARE (any case) is emptied but never deleted.
    static LONG recurseDeleteKey(const std::string& subKey, HKEY parentKey);
    // The same for a path below a predefined key; true also when it did not exist.
    static bool recurseDeleteKey(const std::string& path, RootKey root);

    static void regOpenKeyEx(HKEY root, const std::string& path, DWORD options, REGSAM access,
                             HKEY* key);
    static void regCreateKeyEx(HKEY root, const std::string& path, DWORD reserved,
                               const char* keyClass, DWORD options, REGSAM access,
                               SECURITY_ATTRIBUTES* securityAttributes, HKEY* key,
                               DWORD* disposition);

    HKEY get() const { return key.get(); }
    REGSAM getAccess() const { return access; }

private:
    RegistryKey64(const std::string& path, bool create, HKEY root, REGSAM access);
    // Holds no key yet.
    explicit RegistryKey64(REGSAM access);
    void create(const std::string& path, HKEY root);

    UniqueKey key;
    REGSAM access = 0;
};

}  // namespace kmx
