/*
 * Checks the access list that SecurityEveryone builds, first in memory and then as read back from
 * a registry key it was applied to. Both paths end in expectOneEveryoneEntry, which takes the list
 * apart down to the SID. Systems without descriptors are covered by a pair of tests: one starts a
 * child process as win98, the other holds the checks that run there.
 */
#include "windows/security.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/unique.h"
#include "settings/registry_key64.h"
#include "support/child_process.h"

using kmx::SecurityEveryone;

namespace {

// Owns memory that Windows hands out for the caller to free with LocalFree, such as the descriptor
// from GetSecurityInfo.
struct LocalFreeTraits {
    using type = HLOCAL;
    static type invalid() noexcept { return nullptr; }
    static void close(type p) noexcept { ::LocalFree(p); }
};
using UniqueLocal = kmx::Unique<LocalFreeTraits>;

// Builds S-1-1-0, the world authority with the single subauthority 0, and compares the whole SID
// with it.
bool isEveryone(PSID sid) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    kmx::UniqueSid everyone;
    ::AllocateAndInitializeSid(&world, 1, 0, 0, 0, 0, 0, 0, 0, 0, everyone.receive());
    return ::EqualSid(sid, everyone.get()) != 0;
}

// The ASSERT lines return from this helper only; the calling test goes on after a fatal failure
// here.
void expectOneEveryoneEntry(const ACL* list, DWORD access, BYTE flags) {
    ASSERT_NE(nullptr, list);
    // 8 bytes of ACL header and one entry of 20: 4 for its header, 4 for the mask and 12 for a SID
    // with one subauthority (8 + 4). A second entry or a longer SID would change the sum.
    EXPECT_EQ(28, list->AclSize);
    ASSERT_EQ(1, list->AceCount);
    void* entry = nullptr;
    ASSERT_TRUE(::GetAce(const_cast<ACL*>(list), 0, &entry));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, allowed->Header.AceType);
    EXPECT_EQ(flags, allowed->Header.AceFlags);
    EXPECT_EQ(access, allowed->Mask);
    // The SID lies inside the entry, and SidStart is its first DWORD, so its address serves as the
    // PSID.
    EXPECT_TRUE(isEveryone(&allowed->SidStart));
}

TEST(SecurityEveryoneTest, OneEntryForEveryone) {
    const struct {
        bool inherit;
        DWORD access;
        BYTE flags;
    } cases[] = {
        {true, SecurityEveryone::kUseAccess, CONTAINER_INHERIT_ACE},
        {false, SecurityEveryone::kUseAccess, 0},
        {false, SecurityEveryone::kFullAccess, 0},
    };
    // The rights themselves, not only the constants that name them: use, never ownership or
    // the access list.
    EXPECT_EQ(static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | DELETE),
              SecurityEveryone::kUseAccess);
    EXPECT_EQ(static_cast<DWORD>(GENERIC_ALL), SecurityEveryone::kFullAccess);
    for (const auto& c : cases) {
        SecurityEveryone security(c.inherit, c.access);
        SECURITY_ATTRIBUTES* attributes = security.getSecurityAttributes();
        EXPECT_EQ(sizeof(SECURITY_ATTRIBUTES), attributes->nLength);
        // True in the cases with inherit false too: that argument decides the entry's flag for
        // subkeys, not whether child processes inherit the handle.
        EXPECT_TRUE(attributes->bInheritHandle);
        ASSERT_NE(nullptr, attributes->lpSecurityDescriptor);
        EXPECT_TRUE(::IsValidSecurityDescriptor(attributes->lpSecurityDescriptor));
        expectOneEveryoneEntry(security.accessList(), c.access, c.flags);
    }
    // Stored objects never let everyone re-permission them.
    EXPECT_EQ(0u, SecurityEveryone::kUseAccess & (WRITE_DAC | WRITE_OWNER | GENERIC_ALL));
}

// The entry a key really carries once the descriptor is applied, read back from the registry.
// (Wine's RegCreateKeyExA ignores security attributes, so the entry is applied to the key here
// through doApply, the path Wine does implement.)
TEST(SecurityEveryoneTest, AppliedEntryReadsBackFromTheRegistry) {
    const std::string path = "Software\\KmxTests\\Security\\Applied";
    // Clears what an earlier run may have left, so that the entry read back comes from this run.
    kmx::RegistryKey64::recurseDeleteKey("Software\\KmxTests\\Security",
                                         kmx::RootKey{HKEY_LOCAL_MACHINE});
    // WRITE_DAC lets doApply replace the key's access list, and READ_CONTROL lets GetSecurityInfo
    // read it.
    kmx::RegistryKey64 created = kmx::RegistryKey64::openOrCreate(
        path, HKEY_LOCAL_MACHINE, kmx::kKeyWriteAccess | READ_CONTROL | WRITE_DAC);
    SecurityEveryone security(true);
    security.doApply(created.get());
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              ::GetSecurityInfo(created.get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &list, nullptr, &descriptor));
    // The list points into the descriptor, so only the descriptor is freed, and not before the
    // list has been checked.
    UniqueLocal owned(descriptor);
    // The rights are those of a SecurityEveryone built without an access argument.
    expectOneEveryoneEntry(list, SecurityEveryone::kUseAccess, CONTAINER_INHERIT_ACE);
    kmx::RegistryKey64::recurseDeleteKey("Software\\KmxTests\\Security",
                                         kmx::RootKey{HKEY_LOCAL_MACHINE});
}

TEST(SecurityEveryoneTest, NineXHasNoDescriptors) {
    kmxtest::expectChildPassed(kmxtest::runTestsInChild("SecurityEveryoneChild.*", "win98"));
}

TEST(SecurityEveryoneChild, NullDescriptorAndApplyDoesNothing) {
    KMX_CHILD_ONLY();
    SecurityEveryone security(true);
    EXPECT_EQ(nullptr, security.getSecurityAttributes()->lpSecurityDescriptor);
    EXPECT_TRUE(security.getSecurityAttributes()->bInheritHandle);
    EXPECT_EQ(nullptr, security.accessList());
    security.doApply(static_cast<HANDLE>(nullptr));  // would fail on NT
    security.doApply(static_cast<HKEY>(nullptr));
}

}  // namespace
