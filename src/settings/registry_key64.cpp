#include "settings/registry_key64.h"

#include <algorithm>
#include <climits>

#include "foundation/exception.h"
#include "foundation/os_version.h"
#include "foundation/proc_address.h"
#include "windows/ansi_text.h"

namespace kmx {

namespace {

const char kWrongType[] = " : incorrect value type";
const char kWrongSize[] = " : incorrect value size";

// A read that worked but found a value of another type is a failure all the same: it must not
// travel as code 0, which the caller would take for success.
LONG failureCode(LONG status) {
    return status != ERROR_SUCCESS ? status : ERROR_INVALID_DATA;
}

// Trees are walked and deleted in the view the instances create them in: the 64-bit view under
// WOW64. RegDeleteKeyExA exists wherever WOW64 does; older systems never get here.
REGSAM viewFlag() {
    return OsVersion::isWow64() ? KEY_WOW64_64KEY : 0;
}

LONG deleteKeyInView(HKEY parent, const std::string& subKey) {
    if (const REGSAM view = viewFlag()) {
        using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
        HMODULE advapi = ::GetModuleHandleA("advapi32");
        if (auto deleteEx =
                advapi ? findProc<RegDeleteKeyExFn>(advapi, "RegDeleteKeyExA") : nullptr)
            return deleteEx(parent, subKey.c_str(), view, 0);
    }
    return ::RegDeleteKeyA(parent, subKey.c_str());
}

// A value's type and bytes, through `query(type, data, size)` (one RegQueryValueEx, 8-bit or
// wide). The first read goes into a buffer that holds most stored values, so that they cost one
// registry call; a longer value (or one another writer made longer in between) is read again with
// the size the registry then answers, a few times. ERROR_FILE_NOT_FOUND when the value is missing
// or was deleted in between; `sized` tells whether the first read could at least size the value,
// so that a failure can be told apart from one of the reads after it.
template <class Query>
LONG readWithRetry(Query&& query, DWORD& type, std::vector<std::uint8_t>& bytes, bool& sized) {
    constexpr int kReadAttempts = 8;
    constexpr DWORD kFirstReadSize = 512;
    bytes.resize(kFirstReadSize);
    DWORD size = kFirstReadSize;
    LONG status = query(&type, bytes.data(), &size);
    sized = status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
    if (!sized) return status;
    for (int attempt = 0; attempt < kReadAttempts && status == ERROR_MORE_DATA; ++attempt) {
        bytes.resize(size);
        status = query(&type, bytes.empty() ? nullptr : bytes.data(), &size);
    }
    if (status == ERROR_SUCCESS) bytes.resize(std::min<std::size_t>(size, bytes.size()));
    return status;
}

LONG readStored(HKEY key, const std::string& name, DWORD& type, std::vector<std::uint8_t>& bytes,
                bool& sized) {
    return readWithRetry(
        [&](DWORD* t, BYTE* data, DWORD* size) {
            return ::RegQueryValueExA(key, name.c_str(), nullptr, t, data, size);
        },
        type, bytes, sized);
}

// The bytes as the wide interface keeps them, unconverted.
LONG readStoredWide(HKEY key, const std::wstring& name, DWORD& type,
                    std::vector<std::uint8_t>& bytes) {
    bool sized = false;
    return readWithRetry(
        [&](DWORD* t, BYTE* data, DWORD* size) {
            return ::RegQueryValueExW(key, name.c_str(), nullptr, t, data, size);
        },
        type, bytes, sized);
}

// Enumerates names from index 0 until the end (ERROR_NO_MORE_ITEMS) or `maxCount`, appending each;
// any other status raises `failure`, keeping what was appended.
template <class Enumerate>
void appendNames(std::vector<std::string>& out, int maxCount, const char* failure,
                 Enumerate&& enumerate) {
    for (DWORD index = 0; static_cast<int>(index) < maxCount; ++index) {
        char name[261];
        DWORD size = sizeof name;
        const LONG status = enumerate(index, name, &size);
        if (status == ERROR_NO_MORE_ITEMS) return;
        if (status != ERROR_SUCCESS) KMX_THROW(Win32Exception, failure, status);
        out.emplace_back(name, size);
    }
}

bool isSoftware(const std::string& name) {
    return ::lstrcmpiA(name.c_str(), "SOFTWARE") == 0;
}

}  // namespace

RegistryKey64 RegistryKey64::openExisting(const std::string& path, HKEY root, REGSAM access) {
    return RegistryKey64(path, false, root, access);
}

RegistryKey64 RegistryKey64::openOrCreate(const std::string& path, HKEY root, REGSAM access) {
    return RegistryKey64(path, true, root, access);
}

LONG RegistryKey64::tryOpen(const std::string& path, HKEY root, REGSAM access,
                            std::optional<RegistryKey64>& out) {
    RegistryKey64 opened(access);
    const LONG status =
        ::RegOpenKeyExA(root, path.c_str(), 0, opened.access, opened.key.receive());
    if (status == ERROR_SUCCESS) out.emplace(std::move(opened));
    return status;
}

RegistryKey64::RegistryKey64(REGSAM access) {
    setAccess(access);
}

RegistryKey64::RegistryKey64(const std::string& path, bool create, HKEY root, REGSAM access) {
    setAccess(access);
    open(path, create, root);
}

void RegistryKey64::setAccess(REGSAM requested) {
    access = requested;
    if (OsVersion::isWow64()) access |= KEY_WOW64_64KEY;
}

void RegistryKey64::open(const std::string& path, bool allowCreate, HKEY root) {
    const LONG status = ::RegOpenKeyExA(root, path.c_str(), 0, access, key.receive());
    if (status == ERROR_SUCCESS) return;
    if (!allowCreate) KMX_THROW(Win32Exception, "RegistryKey64::regOpenKeyEx()", status);
    create(path, root);  // whatever kept the key from opening, creating it tells
}

void RegistryKey64::create(const std::string& path, HKEY root) {
    // Built only here: most keys are opened, not created, and the descriptor takes five system
    // calls to make.
    SecurityEveryone security(true);
    DWORD disposition = 0;
    if (OsVersion::instance().isNtFamily()) {
        regCreateKeyEx(root, path, 0, "", REG_OPTION_NON_VOLATILE, access,
                       security.getSecurityAttributes(), key.receive(), &disposition);
        return;
    }
    // 9x creates one level at a time.
    std::string built, rest = path;
    while (built != path) {
        if (!built.empty() && rest.size() > 1 && rest[0] == '\\') {
            built += '\\';
            rest.erase(0, 1);
        }
        const std::size_t slash = rest.find('\\');
        if (slash != std::string::npos && slash != 0) {
            built += rest.substr(0, slash);
            rest.erase(0, slash);
        } else {
            built += rest;
            rest.clear();
        }
        UniqueKey level;
        regCreateKeyEx(root, built, 0, "", REG_OPTION_NON_VOLATILE, access,
                       security.getSecurityAttributes(), level.receive(), &disposition);
    }
    regOpenKeyEx(root, path, 0, access, key.receive());
}

void RegistryKey64::regOpenKeyEx(HKEY root, const std::string& path, DWORD options, REGSAM access,
                                 HKEY* out) {
    const LONG status = ::RegOpenKeyExA(root, path.c_str(), options, access, out);
    if (status != ERROR_SUCCESS) KMX_THROW(Win32Exception, "RegistryKey64::regOpenKeyEx()", status);
}

void RegistryKey64::regCreateKeyEx(HKEY root, const std::string& path, DWORD reserved,
                                   const char* keyClass, DWORD options, REGSAM access,
                                   SECURITY_ATTRIBUTES* securityAttributes, HKEY* out,
                                   DWORD* disposition) {
    const LONG status = ::RegCreateKeyExA(root, path.c_str(), reserved, const_cast<char*>(keyClass),
                                          options, access, securityAttributes, out, disposition);
    if (status != ERROR_SUCCESS)
        KMX_THROW(Win32Exception, "RegistryKey64::regCreateKeyEx()", status);
}

bool RegistryKey64::getValue(const std::string& name, unsigned long& out) {
    DWORD type = 0, value = 0, size = sizeof value;
    const LONG status = ::RegQueryValueExA(key.get(), name.c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(&value), &size);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS || type != REG_DWORD)
        KMX_THROW(Win32Exception,
                  "RegistryKey64::getValue(ulong)" + name + (type != REG_DWORD ? kWrongType : ""),
                  failureCode(status));
    // Two bytes stored as a REG_DWORD would read as a number nobody wrote.
    if (size != sizeof value)
        KMX_THROW(Win32Exception, "RegistryKey64::getValue(ulong)" + name + kWrongSize,
                  ERROR_INVALID_DATA);
    out = value;
    return true;
}

bool RegistryKey64::getValue(const std::string& name, std::string& out) {
    DWORD type = 0;
    std::vector<std::uint8_t> stored;
    bool sized = false;
    const LONG status = readStored(key.get(), name, type, stored, sized);
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        KMX_THROW(Win32Exception,
                  "RegistryKey64::getValue(string) " + name + (type != REG_SZ ? kWrongType : ""),
                  failureCode(status));
    // Up to the first NUL, or every stored byte when there is none.
    out.assign(stored.begin(), std::find(stored.begin(), stored.end(), 0));
    return true;
}

bool RegistryKey64::getValue(const std::string& name, std::vector<std::uint8_t>& out) {
    DWORD type = 0;
    std::vector<std::uint8_t> stored;
    bool sized = false;
    const LONG status = readStored(key.get(), name, type, stored, sized);
    // Bytes that cannot even be sized count as missing.
    if (!sized || status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS || type != REG_BINARY)
        KMX_THROW(Win32Exception,
                  "RegistryKey64::getValue(binary)" + name + (type != REG_BINARY ? kWrongType : ""),
                  failureCode(status));
    out = std::move(stored);
    return true;
}

// On the NT family a value is kept as the wide interface stores it: read and written there, its
// bytes pass no conversion, so an odd byte count or text after a zero stay exactly as they were.
// The 9x family stores 8-bit text and has no wide registry calls. Both RegSetValueEx add a
// terminator they take for forgotten whenever the character behind a string's data is zero:
// the bytes are handed over with non-zero bytes behind them, so that none is ever added.
bool RegistryKey64::getRaw(const std::string& name, RawValue& out) {
    DWORD type = 0;
    std::vector<std::uint8_t> stored;
    LONG status;
    if (OsVersion::instance().isNtFamily()) {
        status = readStoredWide(key.get(), wideFromAnsi(name), type, stored);
    } else {
        bool sized = false;
        status = readStored(key.get(), name, type, stored, sized);
    }
    if (status == ERROR_FILE_NOT_FOUND) return false;
    if (status != ERROR_SUCCESS) KMX_THROW(Win32Exception, "RegistryKey64::getRaw() " + name, status);
    out.type = type;
    out.bytes = std::move(stored);
    return true;
}

void RegistryKey64::setRaw(const std::string& name, const RawValue& value) {
    const DWORD size = static_cast<DWORD>(value.bytes.size());
    std::vector<std::uint8_t> guarded(value.bytes);
    guarded.insert(guarded.end(), 2, 0xFF);  // one character of either width
    const LONG status =
        OsVersion::instance().isNtFamily()
            ? ::RegSetValueExW(key.get(), wideFromAnsi(name).c_str(), 0, value.type, guarded.data(),
                               size)
            : ::RegSetValueExA(key.get(), name.c_str(), 0, value.type, guarded.data(), size);
    if (status != ERROR_SUCCESS)
        KMX_THROW(Win32Exception, "RegistryKey64::setRaw(): Unable to set " + name, status);
}

void RegistryKey64::setValue(const std::string& name, unsigned long value) {
    const DWORD data = value;
    const LONG status = ::RegSetValueExA(key.get(), name.c_str(), 0, REG_DWORD,
                                         reinterpret_cast<const BYTE*>(&data), sizeof data);
    if (status != ERROR_SUCCESS)
        KMX_THROW(Win32Exception, "RegistryKey64::setValue(ulong): Unable to set " + name, status);
}

void RegistryKey64::setValue(const std::string& name, const std::string& value) {
    static_cast<void>(wideFromAnsi(value));  // the strict conversion, before anything is stored
    const LONG status = ::RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>(value.c_str()),
                                         static_cast<DWORD>(value.size() + 1));
    if (status != ERROR_SUCCESS)
        KMX_THROW(Win32Exception, "RegistryKey64::setValue(string): Unable to set " + name, status);
}

void RegistryKey64::setValue(const std::string& name, const std::vector<std::uint8_t>& value) {
    const LONG status =
        ::RegSetValueExA(key.get(), name.c_str(), 0, REG_BINARY,
                         value.empty() ? nullptr : value.data(), static_cast<DWORD>(value.size()));
    if (status != ERROR_SUCCESS)
        KMX_THROW(Win32Exception, "RegistryKey64::setValue(binary): Unable to set " + name, status);
}

void RegistryKey64::deleteValue(const std::string& name) {
    const LONG status = ::RegDeleteValueA(key.get(), name.c_str());
    if (status != ERROR_SUCCESS) KMX_THROW(Win32Exception, "RegistryKey64::deleteValue()", status);
}

void RegistryKey64::getChildrenNames(std::vector<std::string>& out, int maxCount) {
    appendNames(out, maxCount, "RegistryKey64::getChildrenNames()",
                [this](DWORD index, char* name, DWORD* size) {
                    return ::RegEnumKeyExA(key.get(), index, name, size, nullptr, nullptr, nullptr,
                                           nullptr);
                });
}

void RegistryKey64::getValueNames(std::vector<std::string>& out) {
    appendNames(out, INT_MAX, "RegistryKey64:getValueNames()",
                [this](DWORD index, char* name, DWORD* size) {
                    return ::RegEnumValueA(key.get(), index, name, size, nullptr, nullptr, nullptr,
                                           nullptr);
                });
}

LONG RegistryKey64::recurseDeleteKey(const std::string& subKey, HKEY parentKey) {
    {
        UniqueKey opened;
        const LONG status = ::RegOpenKeyExA(parentKey, subKey.c_str(), 0,
                                            kKeyWriteAccess | viewFlag(), opened.receive());
        if (status == ERROR_FILE_NOT_FOUND) return ERROR_FILE_NOT_FOUND;
        if (status != ERROR_SUCCESS)
            KMX_THROW(Win32Exception, "RegistryKey64::recurseDeleteKey() RegOpenKey()", status);
        // Children are deleted from index 0 on. A child that survives its own deletion steps the
        // walk to the next index, so the walk always ends: a SOFTWARE child (emptied, kept by
        // design) and one that cannot be opened by its enumerated name (a name without an ANSI
        // form comes back with '?' in it). The parent's own deletion then reports the survivor.
        DWORD index = 0;
        for (;;) {
            char child[256];
            DWORD size = sizeof child;
            if (::RegEnumKeyExA(opened.get(), index, child, &size, nullptr, nullptr, nullptr,
                                nullptr) != ERROR_SUCCESS)
                break;
            const std::string name(child, size);
            if (recurseDeleteKey(name, opened.get()) != ERROR_SUCCESS || isSoftware(name)) ++index;
        }
    }
    if (isSoftware(subKey)) return ERROR_SUCCESS;
    const LONG status = deleteKeyInView(parentKey, subKey);
    if (status != ERROR_SUCCESS)
        KMX_THROW(Win32Exception, "RegistryKey64::recurseDeleteKey() RegDeleteKey()", status);
    return ERROR_SUCCESS;
}

bool RegistryKey64::recurseDeleteKey(const std::string& path, RootKey root) {
    recurseDeleteKey(path, root.key);
    return true;
}

}  // namespace kmx
