/*
 * Makes the registry describe another Windows version for as long as a RegistryWindowsVersion
 * object lives. The constructor first saves the five values involved and then overwrites them; the
 * destructor writes each one back, or deletes it if it was not there before. The values lie under
 * HKEY_LOCAL_MACHINE, so processes started in the meantime see them too, and two such objects
 * should not overlap.
 */
#include "windows_version.h"

#include <gtest/gtest.h>

#include "foundation/unique.h"

namespace kmxtest {

namespace {

// Read by 32-bit programs from the 32-bit view, where this 32-bit test writes by default.
const char kCurrentVersion[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
const char kWindows[] = "System\\CurrentControlSet\\Control\\Windows";
const char kProductOptions[] = "System\\CurrentControlSet\\Control\\ProductOptions";

kmx::UniqueKey openKey(const std::string& path) {
    kmx::UniqueKey key;
    EXPECT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0,
                                             KEY_QUERY_VALUE | KEY_SET_VALUE, key.receive()))
        << path;
    return key;
}

void setText(const char* path, const char* name, const std::string& text) {
    kmx::UniqueKey key = openKey(path);
    // The size counts the terminating zero, which REG_SZ data is expected to include.
    EXPECT_EQ(ERROR_SUCCESS, ::RegSetValueExA(key.get(), name, 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(text.c_str()),
                                              static_cast<DWORD>(text.size() + 1)));
}

}  // namespace

// Keeps the type and raw bytes, so text and DWORD values are restored the same way. The 1024-byte
// buffer is cut to what was read, 4 bytes for a DWORD, and to nothing when there was no value.
void RegistryWindowsVersion::save(const char* path, const char* name) {
    kmx::UniqueKey key = openKey(path);
    SavedValue saved{path, name, false, 0, std::vector<BYTE>(1024)};
    DWORD size = static_cast<DWORD>(saved.data.size());
    saved.existed = ::RegQueryValueExA(key.get(), name, nullptr, &saved.type, saved.data.data(),
                                       &size) == ERROR_SUCCESS;
    saved.data.resize(saved.existed ? size : 0);
    saved_.push_back(saved);
}

RegistryWindowsVersion::RegistryWindowsVersion(const RegistryVersion& version) {
    // Every save comes before the first write; a later one would record the new value as the old.
    save(kCurrentVersion, "CurrentVersion");
    save(kCurrentVersion, "CurrentBuildNumber");
    save(kCurrentVersion, "CSDVersion");
    save(kWindows, "CSDVersion");
    save(kProductOptions, "ProductType");

    setText(kCurrentVersion, "CurrentVersion", version.version);
    setText(kCurrentVersion, "CurrentBuildNumber", version.build);
    if (version.servicePack != 0) {
        setText(kCurrentVersion, "CSDVersion",
                "Service Pack " + std::to_string(version.servicePack));
    } else {
        // Without a service pack the text value has to be absent, or one left from the prefix's
        // own version would remain beside the new numbers.
        kmx::UniqueKey key = openKey(kCurrentVersion);
        ::RegDeleteValueA(key.get(), "CSDVersion");
    }
    // The service pack number sits in the high byte of the low word: 2 becomes 0x0200.
    const DWORD servicePackWord = version.servicePack << 8;
    kmx::UniqueKey windows = openKey(kWindows);
    EXPECT_EQ(ERROR_SUCCESS, ::RegSetValueExA(windows.get(), "CSDVersion", 0, REG_DWORD,
                                              reinterpret_cast<const BYTE*>(&servicePackWord),
                                              sizeof servicePackWord));
    setText(kProductOptions, "ProductType", version.server ? "ServerNT" : "WinNT");
}

RegistryWindowsVersion::~RegistryWindowsVersion() {
    for (const SavedValue& saved : saved_) {
        kmx::UniqueKey key = openKey(saved.key);
        if (saved.existed)
            ::RegSetValueExA(key.get(), saved.name.c_str(), 0, saved.type, saved.data.data(),
                             static_cast<DWORD>(saved.data.size()));
        else
            ::RegDeleteValueA(key.get(), saved.name.c_str());
    }
}

}  // namespace kmxtest
