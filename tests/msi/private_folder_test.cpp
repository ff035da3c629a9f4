// The folder an action writes the library into: open to no account but the system, the
// administrators and the action's own, and gone with everything in it afterwards.
#include "private_folder.h"
#include "wide_or_ansi.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <string>
#include <vector>

namespace {

std::wstring accessListOf(const std::wstring& path) {
    DWORD needed = 0;
    ::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> descriptor(needed);
    LPWSTR text = nullptr;
    if (needed == 0 ||
        !::GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed,
                            &needed) ||
        !::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        return L"unreadable, error " + std::to_wstring(::GetLastError());
    std::wstring list(text);
    ::LocalFree(text);
    return list;
}

std::wstring ownAccountSid() {
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD needed = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    std::vector<BYTE> user(needed);
    ::GetTokenInformation(token, TokenUser, user.data(), needed, &needed);
    ::CloseHandle(token);
    LPWSTR text = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text);
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

// The list asked for: protected from the temp folder's (where every account may add files), full
// access for the system, the administrators and the own account, and nobody else.
TEST(PrivateFolder, TheListAskedForKeepsEveryOtherAccountOut) {
    const std::wstring list = kmxmsi::PrivateFolder::accessListFor(ownAccountSid());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        list.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) << list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << list;
    ::LocalFree(descriptor);
    EXPECT_EQ(list, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + ownAccountSid() + L")");
}

// Wine keeps no list of its own but maps it to the folder's Unix mode, and reads the mode back as
// a list: a folder made with the default list reads back with read access for Everyone.
TEST(PrivateFolder, TheFolderIsMadeWithThatListAndGoesWithItsFiles) {
    std::wstring path;
    {
        kmxmsi::PrivateFolder folder;
        ASSERT_EQ(folder.create(), 0u);
        path = folder.path();
        const std::wstring list = accessListOf(path);
        EXPECT_NE(list.find(L"(A;OICI;FA;;;" + ownAccountSid() + L")"), std::wstring::npos) << list;
        for (const wchar_t* other : {L";WD)", L";BU)", L";AU)", L";IU)", L";CO)"})
            EXPECT_EQ(list.find(other), std::wstring::npos) << path << L": " << list;
        ASSERT_EQ(folder.write(L"a.dll", "MZ", 2), 0u);
        // A file of that name already there is never taken over.
        EXPECT_NE(folder.write(L"a.dll", "MZ", 2), 0u);
    }
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
}

// The temp folder lies below the account's profile, and an account's name need not be of the
// installer's code page: the folder is made there all the same.
TEST(PrivateFolder, IsMadeBelowATempFolderThatTheCodePageCannotName) {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring profile = std::wstring(temp) + L"\u30a2\u30af\u30e1 \u3055\u3093";
    ASSERT_TRUE(::CreateDirectoryW(profile.c_str(), nullptr) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
    std::wstring saved(MAX_PATH, L'\0');
    saved.resize(::GetEnvironmentVariableW(L"TMP", &saved[0], MAX_PATH));
    ::SetEnvironmentVariableW(L"TMP", (profile + L"\\").c_str());
    std::wstring path;
    {
        kmxmsi::PrivateFolder folder;
        EXPECT_EQ(folder.create(), 0u);
        path = folder.path();
        EXPECT_EQ(path.rfind(profile + L"\\kmxmsi-", 0), 0u) << path;
        EXPECT_EQ(folder.write(L"a.dll", "MZ", 2), 0u);
    }
    ::SetEnvironmentVariableW(L"TMP", saved.empty() ? nullptr : saved.c_str());
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    ::RemoveDirectoryW(profile.c_str());
}

// The 9x family has the ANSI file calls only: its wide ones answer ERROR_CALL_NOT_IMPLEMENTED.
// Then, and only then, the call is made again with the path in the code page (1252 here).
TEST(WideOrAnsi, TheAnsiCallRunsOnlyWhereTheWideOneIsNotImplemented) {
    const struct {
        const wchar_t* path;
        DWORD wideError;        // what the wide call fails with; 0: it succeeds
        const char* ansiPath;   // what the ANSI call gets; null: it is not made
        DWORD error;            // the last error afterwards
        int answer;
    } cases[] = {
        {L"C:\\Caf\u00e9", 0, nullptr, 0, 1},
        {L"C:\\Caf\u00e9", ERROR_ACCESS_DENIED, nullptr, ERROR_ACCESS_DENIED, 0},
        {L"C:\\Caf\u00e9", ERROR_CALL_NOT_IMPLEMENTED, "C:\\Caf\xe9", ERROR_FILE_EXISTS, 2},
        // No form in the code page: no file there has that name.
        {L"C:\\\u30bd\u30d5\u30c8", ERROR_CALL_NOT_IMPLEMENTED, nullptr, 1113, 0},
    };
    for (const auto& c : cases) {
        std::string ansiGot;
        bool ansiCalled = false;
        const int answer = kmxmsi::withPath(
            c.path,
            [&](const wchar_t*) {
                if (c.wideError) ::SetLastError(c.wideError);
                return c.wideError ? 0 : 1;
            },
            [&](const char* path) {
                ansiCalled = true;
                ansiGot = path;
                ::SetLastError(ERROR_FILE_EXISTS);
                return 2;
            });
        EXPECT_EQ(answer, c.answer) << c.wideError;
        EXPECT_EQ(::GetLastError(), c.error) << c.wideError;
        EXPECT_EQ(ansiCalled, c.ansiPath != nullptr) << c.wideError;
        if (c.ansiPath) EXPECT_EQ(ansiGot, c.ansiPath);
    }
}

}  // namespace
