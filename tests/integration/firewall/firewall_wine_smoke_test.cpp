// The library against Wine's own firewall classes, no double: whatever Wine's stubs answer, the
// library turns into a code. The rule path's add answers 31 for the E_NOTIMPL of
// INetFwPolicy2::get_CurrentProfileTypes; the removal answers what the per-profile list's removal
// answers (0), since Wine's rules cannot be looked through and a clean-up that reads nothing
// changes nothing. Launched as Windows XP and 7.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "foundation/os_version.h"
#include "support/child_process.h"
#include "support/library.h"

namespace kmxtest {

namespace {

const char kAdd[] = "<PROGRAMPATH>C:\\kmx\\a.exe</PROGRAMPATH><DISPLAYNAME>A</DISPLAYNAME>";
const char kRemove[] = "<PROGRAMPATH>C:\\kmx\\a.exe</PROGRAMPATH>";

// The server registered for the firewall manager class, in the 32-bit view.
std::string managerServer() {
    char server[MAX_PATH] = {};
    LONG size = sizeof server;
    ::RegQueryValueA(
        HKEY_LOCAL_MACHINE,
        "Software\\Classes\\CLSID\\{304CE942-6E39-40D8-943A-B913C40C9CD4}\\InprocServer32", server,
        &size);
    return server;
}

TEST(FirewallWineSmoke, AnswersOfWinesOwnClasses) {
    KMX_CHILD_ONLY();
    // A run that ended without restoring the registration would leave the double here.
    ASSERT_EQ(std::string::npos, managerServer().find("kmxfwdouble")) << managerServer();
    LoadedLibrary library;
    const int p2p = library.get<int(__cdecl*)()>("CreateP2PExceptions")();
    const int added = library.params("AddProgramFirewallException")(kAdd);
    const int removed = library.params("RemoveProgramFirewallException")(kRemove);
    const bool ruleBased = kmx::OsVersion().isVistaOrLater();
    std::printf("Wine's classes, %s: CreateP2PExceptions %d, add %d, remove %d\n",
                ruleBased ? "rule-based" : "per-profile", p2p, added, removed);
    EXPECT_EQ(0, p2p);
    EXPECT_EQ(ruleBased ? ERROR_GEN_FAILURE : 0, added);
    EXPECT_EQ(0, removed);
}

TEST(FirewallWineSmoke, OnXpAnd7) {
    for (const char* version : {"winxp", "win7"}) {
        SCOPED_TRACE(version);
        const ChildResult result =
            runTestsInChild("FirewallWineSmoke.AnswersOfWinesOwnClasses", version);
        expectChildPassed(result);
        const std::size_t line = result.output.find("Wine's classes");
        if (line != std::string::npos)
            std::printf("%s\n",
                        result.output.substr(line, result.output.find('\n', line) - line).c_str());
    }
}

}  // namespace

}  // namespace kmxtest
