// The named lock of a stored record: one name for every spelling of the record's path, and a hold
// that keeps out every other holder, in this process as in any other.
#include "settings/record_lock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/unique.h"

namespace {

const char kKey[] = "Software\\Norvane Imaging\\Kmx\\Shared\\Vlp3\\Settings\\Ruz";

TEST(RecordLockTest, OneNameForEverySpellingOfTheRecord) {
    EXPECT_EQ("KMXREC_software/norvane imaging/kmx/shared/vlp3/settings/ruz/search1",
              kmx::recordLockName(kKey, "Search1"));
    EXPECT_EQ(kmx::recordLockName(kKey, "Search1"),
              kmx::recordLockName("SOFTWARE\\norvane imaging\\KMX\\Shared\\vlp3\\settings\\RUZ",
                                  "SEARCH1"));
    EXPECT_NE(kmx::recordLockName(kKey, "Search1"), kmx::recordLockName(kKey, "Search2"));
}

TEST(RecordLockTest, AHoldKeepsOutAnotherHolderUntilItEnds) {
    std::atomic<bool> entered{false};
    std::thread other;
    {
        kmx::RecordLock held(kKey, "Search1");
        other = std::thread([&] {
            kmx::RecordLock second(kKey, "SEARCH1");
            entered = true;
        });
        ::Sleep(200);
        EXPECT_FALSE(entered);
    }
    other.join();
    EXPECT_TRUE(entered);
}

// The lock exists so that an installer running elevated and one that is not meet at the same
// mutex: the held mutex, opened by its name as another installer would, carries one access entry,
// Everyone with full access, and no other. (Wine enforces no access lists, so the entry is read
// back rather than provoked.)
TEST(RecordLockTest, TheHeldMutexGivesEveryoneFullAccess) {
    kmx::RecordLock held(kKey, "Search1");
    kmx::UniqueHandle mutex(
        ::OpenMutexA(READ_CONTROL, FALSE, kmx::recordLockName(kKey, "Search1").c_str()));
    ASSERT_TRUE(mutex) << ::GetLastError();
    DWORD size = 0;
    ::GetKernelObjectSecurity(mutex.get(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<unsigned char> descriptor(size);
    ASSERT_TRUE(::GetKernelObjectSecurity(mutex.get(), DACL_SECURITY_INFORMATION,
                                          descriptor.data(), size, &size))
        << ::GetLastError();
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted));
    ASSERT_NE(nullptr, dacl) << "a null access list: the default of no descriptor at all";
    ASSERT_EQ(1, dacl->AceCount);
    void* entry = nullptr;
    ASSERT_TRUE(::GetAce(dacl, 0, &entry));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, allowed->Header.AceType);
    // Stored as given or mapped to the mutex's own rights, depending on the system.
    EXPECT_TRUE(allowed->Mask == GENERIC_ALL || allowed->Mask == MUTANT_ALL_ACCESS)
        << std::hex << allowed->Mask;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    kmx::UniqueSid everyone;
    ASSERT_TRUE(::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                           everyone.receive()));
    EXPECT_TRUE(::EqualSid(everyone.get(), const_cast<DWORD*>(&allowed->SidStart)));
}

}  // namespace
