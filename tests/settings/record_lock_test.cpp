// The named lock of a stored record: one name for every spelling of the record's path, in the
// namespace every session shares where Windows has one, and a hold that keeps out every other
// holder, in this process as in any other.
#include "settings/record_lock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "foundation/unique.h"
#include "support/child_process.h"
#include "support/search_settings.h"

namespace {

const std::string kKey = kmxtest::searchKeyOf("Software\\Norvane Imaging");
const char kPlainName[] = "KMXREC_software/norvane imaging/kmx/shared/vlp3/settings/ruz/search1";

kmx::OsVersion version(DWORD platform, DWORD major, DWORD minor) {
    OSVERSIONINFOEXA record = {};
    record.dwOSVersionInfoSize = sizeof record;
    record.dwPlatformId = platform;
    record.dwMajorVersion = major;
    record.dwMinorVersion = minor;
    return kmx::OsVersion(record);
}

TEST(RecordLockTest, OneNameForEverySpellingOfTheRecord) {
    EXPECT_EQ(kmx::recordLockName(kKey, "Search1"),
              kmx::recordLockName("SOFTWARE\\norvane imaging\\KMX\\Shared\\vlp3\\settings\\RUZ",
                                  "SEARCH1"));
    EXPECT_NE(kmx::recordLockName(kKey, "Search1"), kmx::recordLockName(kKey, "Search2"));
}

// Sessions came with Windows 2000 (Terminal Services; from XP on every user has a session of
// their own and, from Vista on, services and deferred installer actions run in session 0). A
// name without a namespace names an object of the caller's session only.
TEST(RecordLockTest, TheGlobalNamespaceFromWindows2000On) {
    const std::string global = std::string("Global\\") + kPlainName;
    const struct {
        const char* windows;
        DWORD platform, major, minor;
        const std::string& name;
    } cases[] = {
        {"95", VER_PLATFORM_WIN32_WINDOWS, 4, 0, kPlainName},
        {"98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, kPlainName},
        {"Me", VER_PLATFORM_WIN32_WINDOWS, 4, 90, kPlainName},
        {"NT 4", VER_PLATFORM_WIN32_NT, 4, 0, kPlainName},
        {"2000", VER_PLATFORM_WIN32_NT, 5, 0, global},
        {"XP", VER_PLATFORM_WIN32_NT, 5, 1, global},
        {"Server 2003", VER_PLATFORM_WIN32_NT, 5, 2, global},
        {"Vista", VER_PLATFORM_WIN32_NT, 6, 0, global},
        {"7", VER_PLATFORM_WIN32_NT, 6, 1, global},
        {"10", VER_PLATFORM_WIN32_NT, 10, 0, global},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, kmx::recordLockName(kKey, "Search1",
                                              version(c.platform, c.major, c.minor)))
            << c.windows;
}

// The namespace the held mutex was made in, as another installer would find it by name.
std::string heldNamespace() {
    std::string found;
    for (const char* space : {"Global", "Local"}) {
        kmx::UniqueHandle mutex(
            ::OpenMutexA(SYNCHRONIZE, FALSE, (std::string(space) + "\\" + kPlainName).c_str()));
        if (mutex) found += found.empty() ? space : std::string("+") + space;
    }
    return found.empty() ? "none" : found;
}

TEST(RecordLockChild, PrintsTheNamespaceOfTheHeldLock) {
    KMX_CHILD_ONLY();
    kmx::RecordLock held(kKey, "Search1");
    std::printf("namespace of the lock: %s.\n", heldNamespace().c_str());
}

// Tries to take the lock another process may hold, without waiting for long.
TEST(RecordLockChild, PrintsWhetherTheLockIsFree) {
    KMX_CHILD_ONLY();
    kmx::Mutex mutex(false, kmx::recordLockName(kKey, "Search1"), true);
    const bool taken = mutex.acquire(300);
    std::printf("the lock is %s.\n", taken ? "free" : "held elsewhere");
    if (taken) mutex.release();
}

// Wine takes each process's Windows version from its program's name; the namespaces are Wine's
// own, kept apart as Windows keeps them.
TEST(RecordLockTest, MadeInTheNamespaceOfEachWindowsGeneration) {
    const struct {
        const char* version;
        const char* space;
    } generations[] = {{"win98", "Local"}, {"nt40", "Local"},  {"win2k", "Global"},
                       {"winxp", "Global"}, {"vista", "Global"}, {"win7", "Global"}};
    for (const auto& g : generations) {
        SCOPED_TRACE(g.version);
        const kmxtest::ChildResult result =
            kmxtest::runTestsInChild("RecordLockChild.PrintsTheNamespaceOfTheHeldLock", g.version);
        kmxtest::expectChildPassed(result);
        EXPECT_NE(std::string::npos,
                  result.output.find(std::string("namespace of the lock: ") + g.space + "."))
            << result.output;
    }
}

// Another process, also one that runs as another Windows generation with sessions, waits while
// this one holds the lock, and takes it once it is given back.
TEST(RecordLockTest, AnotherProcessWaitsWhileItIsHeld) {
    const char* const versions[] = {"", "winxp"};
    for (const char* version : versions) {
        SCOPED_TRACE(version);
        {
            kmx::RecordLock held(kKey, "Search1");
            const kmxtest::ChildResult busy =
                kmxtest::runTestsInChild("RecordLockChild.PrintsWhetherTheLockIsFree", version);
            kmxtest::expectChildPassed(busy);
            EXPECT_NE(std::string::npos, busy.output.find("the lock is held elsewhere."))
                << busy.output;
        }
        const kmxtest::ChildResult free =
            kmxtest::runTestsInChild("RecordLockChild.PrintsWhetherTheLockIsFree", version);
        kmxtest::expectChildPassed(free);
        EXPECT_NE(std::string::npos, free.output.find("the lock is free.")) << free.output;
    }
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
