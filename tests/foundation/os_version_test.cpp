/*
 * Checks OsVersion against three kinds of input: a record built by hand, a scripted query
 * function, and the system's own query. The table test can feed in numbers that the host need not
 * report. The scripted query shares failAtCall and calls with its test, which resets both before
 * each construction. The last test starts os_probe.exe once per Windows version and compares the
 * line it prints.
 */
#include "foundation/os_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/exception.h"
#include "support/child_process.h"
#include "support/paths.h"

using kmx::OsVersion;

namespace {

// Zeroes the structure first, so that fields no row gives, such as the build number, are 0 rather
// than stack contents. The size is that of the extended structure, which holds the service pack.
OSVERSIONINFOEXA record(DWORD platform, DWORD major, DWORD minor, WORD servicePack = 0) {
    OSVERSIONINFOEXA r;
    std::memset(&r, 0, sizeof r);
    r.dwOSVersionInfoSize = sizeof r;
    r.dwPlatformId = platform;
    r.dwMajorVersion = major;
    r.dwMinorVersion = minor;
    r.wServicePackMajor = servicePack;
    return r;
}

// Rows fill this by position, the record's four inputs before the expected answers: {2, 5, 1, 2,
// ...} is NT 5.1 with service pack 2, true up to xp and false for vista.
struct KindRow {
    DWORD platform, major, minor;
    WORD servicePack;
    kmx::OsKind kind;
    bool nt, w2k, xp, vista;
};

// Every named release, the boundaries around them, and what lies beyond 7.
const KindRow kKindTable[] = {
    {1, 4, 0, 0, kmx::OsWin95, false, false, false, false},
    {1, 4, 10, 0, kmx::OsWin98, false, false, false, false},
    {1, 4, 90, 0, kmx::OsWinMe, false, false, false, false},
    {1, 4, 5, 0, kmx::OsOther, false, false, false, false},
    {2, 4, 0, 0, kmx::OsWinNT4, true, false, false, false},
    {2, 3, 51, 0, kmx::OsOther, true, false, false, false},
    {2, 5, 0, 4, kmx::OsWin2000, true, true, false, false},
    {2, 5, 1, 2, kmx::OsWinXP, true, true, true, false},
    {2, 5, 2, 0, kmx::OsWinServer2003, true, true, true, false},
    {2, 5, 3, 0, kmx::OsOther, true, true, true, false},
    {2, 6, 0, 2, kmx::OsWinVista, true, true, true, true},
    {2, 6, 1, 1, kmx::OsWin7, true, true, true, true},
    {2, 6, 2, 0, kmx::OsOther, true, true, true, true},
    {2, 10, 0, 0, kmx::OsOther, true, true, true, true},
    // 9x never counts as 2000 or later, whatever its numbers say.
    {1, 5, 0, 0, kmx::OsWin2000, false, false, false, false},
    {1, 6, 0, 0, kmx::OsWinVista, false, false, false, false},
    // A record of neither family (Win32s) is named by its numbers, and 4.0 is neither 95 nor NT.
    {0, 4, 0, 0, kmx::OsOther, false, false, false, false},
    {0, 4, 10, 0, kmx::OsWin98, false, false, false, false},
};

TEST(OsVersionTest, KindAndPredicatesFollowTheRecord) {
    for (std::size_t i = 0; i < std::size(kKindTable); ++i) {
        const KindRow& row = kKindTable[i];
        // Rows carry no label, so the index identifies a failing one. It counts from 0: row 3 is
        // platform 1, version 4.5.
        SCOPED_TRACE("row " + std::to_string(i));
        OsVersion os(record(row.platform, row.major, row.minor, row.servicePack));
        EXPECT_EQ(row.kind, os.osKind());
        EXPECT_EQ(row.nt, os.isNtFamily());
        EXPECT_EQ(row.w2k, os.isWin2000OrLater());
        EXPECT_EQ(row.xp, os.isXpOrLater());
        EXPECT_EQ(row.vista, os.isVistaOrLater());
        EXPECT_EQ(row.servicePack, os.servicePackMajor());
    }
}

// A query that fails at the first or the second (extended) read.
int failAtCall = 0;
// Queries made since the last reset. It must be 0 before an OsVersion is constructed, or the count
// carries on from the previous case and misses failAtCall.
int calls = 0;
BOOL WINAPI scriptedQuery(LPOSVERSIONINFOA info) {
    // Counting before comparing makes the first query number 1, so a failAtCall of 0 matches none
    // and both reads succeed.
    if (++calls == failAtCall) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Both structures start with the same fields, so the three writes below fit whichever size the
    // caller passed.
    auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    ex->dwPlatformId = VER_PLATFORM_WIN32_NT;
    ex->dwMajorVersion = 5;
    ex->dwMinorVersion = 1;
    // The basic structure ends before wServicePackMajor, so an unconditional write would run past
    // a shorter buffer. A service pack of 3 in the object therefore shows that the extended size
    // was passed.
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) ex->wServicePackMajor = 3;
    return TRUE;
}

TEST(OsVersionTest, FailingQueriesRaiseWithTheLastError) {
    const struct {
        int failAt;
        const char* message;
    } cases[] = {
        {1, "OsVersion::OsVersion(): GetVersionEx failed"},
        {2, "OsVersion::OsVersion(): GetVersionEx failed with OSVERSIONINFOEX"},
    };
    for (const auto& c : cases) {
        failAtCall = c.failAt;
        calls = 0;
        try {
            OsVersion os(scriptedQuery);
            ADD_FAILURE() << "no exception for a failure at call " << c.failAt;
        } catch (const kmx::Win32Exception& e) {
            EXPECT_EQ(c.message, e.getMessage());
            EXPECT_EQ(ERROR_INVALID_PARAMETER, e.getErrorCode());
        }
    }
    failAtCall = 0;
    calls = 0;
    OsVersion os(scriptedQuery);
    EXPECT_EQ(2, calls);  // NT 5.x: the extended read fills the service pack
    EXPECT_EQ(3, os.servicePackMajor());
}

TEST(OsVersionTest, LoadTimeReadWorksAndThisProcessIsWow64) {
    EXPECT_EQ(nullptr, OsVersion::loadFailure());
    // The test bed is a 64-bit Wine prefix running 32-bit programs.
    EXPECT_TRUE(OsVersion::isWow64());
}

// The real GetVersionExA of Wine, one program start per Windows version.
TEST(OsVersionTest, RealVersionQueryUnderEachWindowsVersion) {
    const struct {
        const char* version;
        const char* expected;
    } cases[] = {
        {"win98", "platform=1 version=4.10 sp=0 kind=2 nt=0 w2k=0 xp=0 vista=0"},
        {"nt40", "platform=2 version=4.0 sp=0 kind=4 nt=1 w2k=0 xp=0 vista=0"},
        {"win2k", "platform=2 version=5.0 sp=4 kind=5 nt=1 w2k=1 xp=0 vista=0"},
        {"winxp", "platform=2 version=5.1 sp=3 kind=6 nt=1 w2k=1 xp=1 vista=0"},
        {"vista", "platform=2 version=6.0 sp=2 kind=8 nt=1 w2k=1 xp=1 vista=1"},
        {"win7", "platform=2 version=6.1 sp=1 kind=9 nt=1 w2k=1 xp=1 vista=1"},
        {"win8", "platform=2 version=6.2 sp=0 kind=0 nt=1 w2k=1 xp=1 vista=1"},
    };
    const std::string probe = kmxtest::binDir() + "os_probe.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        kmxtest::ChildResult result = kmxtest::runAsWindowsVersion(probe, c.version, "");
        EXPECT_EQ(0u, result.exitCode);
        // Position 0 means the output starts with the expected text. The wow64 field that ends the
        // probe's line is left uncompared.
        EXPECT_EQ(0u, result.output.find(c.expected)) << result.output;
    }
}

}  // namespace
