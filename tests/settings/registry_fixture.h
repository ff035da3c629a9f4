// A scratch area of the real registry for one test, removed with everything below it afterwards.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/exception.h"
#include "settings/registry_key64.h"

namespace kmxtest {

class RegistryTest : public ::testing::Test {
protected:
    // Below HKEY_LOCAL_MACHINE, one key per test.
    std::string scratch() const {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string("Software\\KmxTests\\Settings\\") + info->test_suite_name() + "." +
               info->name();
    }
    // Both views: a test that wrote the 32-bit view by mistake must not fail later runs. The
    // system's own tree deletion, so that whatever the test left (names without an ANSI form
    // too) goes.
    void TearDown() override {
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) deleteTree(scratch(), view);
    }
    static void deleteTree(const std::string& path, REGSAM view) {
        const std::size_t slash = path.rfind('\\');
        HKEY parent = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.substr(0, slash).c_str(), 0,
                            KEY_ALL_ACCESS | view, &parent) != ERROR_SUCCESS)
            return;
        ::RegDeleteTreeA(parent, path.substr(slash + 1).c_str());
        ::RegCloseKey(parent);
    }

    // Raw writes, past the class under test, in the 64-bit view the class uses.
    void writeRaw(const std::string& path, const std::string& name, DWORD type, const void* data,
                  DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                    KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExA(key, name.c_str(), 0, type,
                                                  static_cast<const BYTE*>(data), size));
        ::RegCloseKey(key);
    }
    void writeRaw(const std::string& path, const std::string& name, const std::string& text) {
        writeRaw(path, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    void writeRaw(const std::string& path, const std::string& name, DWORD number) {
        writeRaw(path, name, REG_DWORD, &number, sizeof number);
    }
    bool keyExists(const std::string& path, REGSAM view = KEY_WOW64_64KEY) {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) !=
            ERROR_SUCCESS)
            return false;
        ::RegCloseKey(key);
        return true;
    }
};

// The code of the Win32Exception `statement` raises; -1 when it raises none.
template <class Statement>
int raisedCode(Statement&& statement, std::string* message = nullptr) {
    try {
        statement();
    } catch (const kmx::Win32Exception& e) {
        if (message) *message = e.getMessage();
        return e.getErrorCode();
    }
    return -1;
}

}  // namespace kmxtest
