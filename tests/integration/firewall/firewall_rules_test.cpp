// The plain rules of the firewall workers: the operating-system gate over every version record,
// and the code a failing HRESULT becomes.
#include <gtest/gtest.h>
#include <windows.h>

#include "foundation/os_version.h"
#include "integration/firewall/firewall_exceptions.h"
#include "integration/firewall/firewall_profile.h"
#include "support/library.h"

namespace {

// Builds the version from a made-up record, so the gate can be asked about systems the test is not
// running on. Fields not set here stay zero, the product type among them, so the 5.2 rows must
// pass or fail on platform, numbers and service pack alone.
kmx::OsVersion version(DWORD platform, DWORD major, DWORD minor, WORD servicePack) {
    OSVERSIONINFOEXA record = {};
    record.dwOSVersionInfoSize = sizeof record;
    record.dwPlatformId = platform;
    record.dwMajorVersion = major;
    record.dwMinorVersion = minor;
    record.wServicePackMajor = servicePack;
    return kmx::OsVersion(record);
}

TEST(FirewallGate, OpenFromXpSp2AndServer2003Sp1) {
    // The rows sit on both sides of each threshold. Service pack 1 is refused on 5.1 but accepted
    // on 5.2, so the pack means nothing without the minor version; from 5.3 on, pack 0 is enough.
    const struct {
        DWORD platform, major, minor;
        WORD servicePack;
        bool supported;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, false},  // 98
        {VER_PLATFORM_WIN32_WINDOWS, 5, 1, 2, false},   // not NT, whatever the numbers
        {VER_PLATFORM_WIN32_NT, 4, 0, 6, false},       {VER_PLATFORM_WIN32_NT, 5, 0, 4, false},
        {VER_PLATFORM_WIN32_NT, 5, 1, 0, false},       {VER_PLATFORM_WIN32_NT, 5, 1, 1, false},
        {VER_PLATFORM_WIN32_NT, 5, 1, 2, true},        {VER_PLATFORM_WIN32_NT, 5, 1, 3, true},
        {VER_PLATFORM_WIN32_NT, 5, 2, 0, false},       {VER_PLATFORM_WIN32_NT, 5, 2, 1, true},
        {VER_PLATFORM_WIN32_NT, 5, 3, 0, true},  // a 5.x the kind table does not name
        {VER_PLATFORM_WIN32_NT, 6, 0, 0, true},        {VER_PLATFORM_WIN32_NT, 6, 1, 0, true},
        {VER_PLATFORM_WIN32_NT, 6, 2, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.supported,
                  kmx::firewallApiSupported(version(c.platform, c.major, c.minor, c.servicePack)))
            << c.platform << " " << c.major << "." << c.minor << " SP" << c.servicePack;
    }
}

TEST(FirewallCodes, AFailingHresultAnswersItsLowBitsAndNeverZero) {
    // The low 16 bits of 0x80070005 are 0x0005, hence 5; E_FAIL is 0x80004005, hence 0x4005.
    EXPECT_EQ(5u, kmx::failureCode(static_cast<HRESULT>(0x80070005)));
    EXPECT_EQ(0x4005u, kmx::failureCode(E_FAIL));
    // The low 16 bits of 0x80040000 are zero, which a caller would read as success, so
    // ERROR_GEN_FAILURE takes their place.
    EXPECT_EQ(static_cast<unsigned>(ERROR_GEN_FAILURE),
              kmx::failureCode(static_cast<HRESULT>(0x80040000)));
}

TEST(FirewallExports, AnswerNotInitialisedBeforeInitialize) {
    kmxtest::LoadedLibrary library("", false);
    for (const char* name : {"AddProgramFirewallException", "RemoveProgramFirewallException",
                             "EnableFirewallExceptionsKmx"}) {
        EXPECT_EQ(ERROR_INTERNAL_ERROR, library.params(name)("<PROGRAMPATH>a</PROGRAMPATH>"))
            << name;
    }
    // This export takes no parameter text, so it is fetched with its own signature instead of
    // through params.
    EXPECT_EQ(ERROR_INTERNAL_ERROR, library.get<int(__cdecl*)()>("CreateP2PExceptions")());
}

}  // namespace
