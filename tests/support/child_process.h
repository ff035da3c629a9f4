// Running another program of the test bed and reading what it printed, optionally as another
// Windows version: Wine takes the version per executable name from
// HKCU\Software\Wine\AppDefaults\<exe>\Version, so the program is run as a copy under a name of
// its own for that version.
#pragma once

#include <string>

namespace kmxtest {

struct ChildResult {
    unsigned long exitCode = 0;
    std::string output;  // standard output and standard error together, lines ending in LF
};

// Wine's per-program settings of the executable name `exeName`, below HKEY_CURRENT_USER.
std::string appDefaultsKey(const std::string& exeName);

// Runs `commandLine` and waits for it. Fails the current test when it cannot be started.
ChildResult runProcess(const std::string& commandLine);

// Runs the program `exePath` with `arguments` as Windows `version` ("win98", "nt40", "win2k",
// "winxp", "win2003", "vista", "win7", "win8", ...). The copy and its registry entry are removed
// afterwards.
ChildResult runAsWindowsVersion(const std::string& exePath, const std::string& version,
                                const std::string& arguments);

// Re-runs this test program with only the tests `filter` names, marked as a child (inChild()),
// as Windows `version` when one is given. For tests that need a fresh process: first use of a
// process-wide object, another Windows version.
ChildResult runTestsInChild(const std::string& filter, const std::string& version = "",
                            const std::string& extraArguments = "");
// The same with the system library `dll` ("mpr") taken from the DLL of that name beside this
// test program rather than from Wine: the copy's AppDefaults\<exe>\DllOverrides ask for it,
// and for the child's run that DLL is put into the system folder too, where the library looks
// for system libraries (SystemFolderFile). BesideProgramOnly leaves it beside the program alone,
// where only a search by bare name would find it: a planted copy.
enum class NativeDllPlace { SystemFolder, BesideProgramOnly };
ChildResult runTestsWithNativeDll(const std::string& filter, const std::string& dll,
                                  NativeDllPlace place = NativeDllPlace::SystemFolder);
bool inChild();
// The child ran its tests and every one passed.
void expectChildPassed(const ChildResult& result);

// Skips a test meant to run only in a child started by runTestsInChild.
#define KMX_CHILD_ONLY() \
    if (!::kmxtest::inChild()) GTEST_SKIP() << "runs in a child process"

}  // namespace kmxtest
