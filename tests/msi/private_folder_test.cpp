// The folder an action writes the library into: open to no account but the system, the
// administrators and the action's own, and gone with everything in it afterwards.
#include "private_folder.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <string>
#include <vector>

namespace {

std::string accessListOf(const std::string& path) {
    DWORD needed = 0;
    ::GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> descriptor(needed);
    LPSTR text = nullptr;
    if (needed == 0 ||
        !::GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed,
                            &needed) ||
        !::ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        return "unreadable, error " + std::to_string(::GetLastError());
    std::string list(text);
    ::LocalFree(text);
    return list;
}

std::string ownAccountSid() {
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD needed = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
    std::vector<BYTE> user(needed);
    ::GetTokenInformation(token, TokenUser, user.data(), needed, &needed);
    ::CloseHandle(token);
    LPSTR text = nullptr;
    ::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text);
    std::string sid(text);
    ::LocalFree(text);
    return sid;
}

// The list asked for: protected from the temp folder's (where every account may add files), full
// access for the system, the administrators and the own account, and nobody else.
TEST(PrivateFolder, TheListAskedForKeepsEveryOtherAccountOut) {
    const std::string list = kmxmsi::PrivateFolder::accessListFor(ownAccountSid());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(
        list.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) << list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << list;
    ::LocalFree(descriptor);
    EXPECT_EQ(list, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + ownAccountSid() + ")");
}

// Wine keeps no list of its own but maps it to the folder's Unix mode, and reads the mode back as
// a list: a folder made with the default list reads back with read access for Everyone.
TEST(PrivateFolder, TheFolderIsMadeWithThatListAndGoesWithItsFiles) {
    std::string path;
    {
        kmxmsi::PrivateFolder folder;
        ASSERT_EQ(folder.create(), 0u);
        path = folder.path();
        const std::string list = accessListOf(path);
        EXPECT_NE(list.find("(A;OICI;FA;;;" + ownAccountSid() + ")"), std::string::npos) << list;
        for (const char* other : {";WD)", ";BU)", ";AU)", ";IU)", ";CO)"})
            EXPECT_EQ(list.find(other), std::string::npos) << path << ": " << list;
        ASSERT_EQ(folder.write("a.dll", "MZ", 2), 0u);
        // A file of that name already there is never taken over.
        EXPECT_NE(folder.write("a.dll", "MZ", 2), 0u);
    }
    EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
}

}  // namespace
