// The firewall exports on each Windows generation, through the real GetVersionExA: each launcher
// runs tests of this program again in a child process as one Windows version. Versions Wine's
// per-program setting lacks come through the prefix's version registry.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "firewall_fixture.h"
#include "windows_version.h"

namespace kmxtest {

namespace {

// Either Wine's per-program version name, or a version written into the registry.
struct WindowsVersion {
    const char* appDefault;  // null: `registry`
    RegistryVersion registry;
};

// The child has to run while the registry values are in place. The route object lives until the
// child's result has been obtained, and its destructor then puts the old values back. With a
// per-program name the registry is not touched.
ChildResult runAs(const WindowsVersion& version, const std::string& filter) {
    if (version.appDefault) return runTestsInChild(filter, version.appDefault);
    RegistryWindowsVersion route(version.registry);
    return runTestsInChild(filter);
}

// An unset variable becomes an empty string, because building a std::string from null is
// undefined. GateOfThisWindows started without its launcher therefore fails its version comparison
// instead of crashing.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Run in the child: the version it reports, and the gate's answers through all three exports.
TEST_F(FirewallExportTest, GateOfThisWindows) {
    OSVERSIONINFOEXA info = {};
    // GetVersionExA tells the extended record from the short one by this size, and only the
    // extended one carries the service pack.
    info.dwOSVersionInfoSize = sizeof info;
    ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
    char reported[32];
    std::snprintf(reported, sizeof reported, "%lu.%lu SP%u", info.dwMajorVersion,
                  info.dwMinorVersion, info.wServicePackMajor);
    // Stops before any export is called if the requested version did not take effect, so a setup
    // failure is not mistaken for a wrong gate answer.
    ASSERT_EQ(environment("KMX_FW_EXPECT_VERSION"), reported);
    const int p2p = createP2P();
    const int added = add(kAddParams);
    // Leaves out DISPLAYNAME on purpose: the answer shows whether the gate or the parameter check
    // comes first.
    const int unnamed = add("<PROGRAMPATH>C:\\a.exe</PROGRAMPATH>");
    const int removed = remove(kRemoveParams);
    // Printed before the expectations, so the answers are in the output even when one of them
    // fails. The launcher finds this line by the text ": CreateP2PExceptions", so the two must
    // change together.
    std::printf("%s: CreateP2PExceptions %d, add %d, add without DISPLAYNAME %d, remove %d\n",
                reported, p2p, added, unnamed, removed);
    if (environment("KMX_FW_EXPECT_GATE") == "open") {
        EXPECT_EQ(0, p2p);
        EXPECT_EQ(0, added);
        EXPECT_EQ(ERROR_INVALID_PARAMETER, unnamed);
        EXPECT_EQ(0, removed);
    } else {
        EXPECT_EQ(ERROR_NOT_SUPPORTED, p2p);
        EXPECT_EQ(ERROR_NOT_SUPPORTED, added);
        // The same incomplete call gives ERROR_INVALID_PARAMETER on an open gate, so a closed gate
        // has to answer before the parameters are judged.
        EXPECT_EQ(ERROR_NOT_SUPPORTED, unnamed);
        EXPECT_EQ(ERROR_NOT_SUPPORTED, removed);
        EXPECT_TRUE(firewall.journal().empty()) << "the firewall was asked on a closed gate";
    }
}

TEST(FirewallVersions, TheGateOpensAtXpSp2AndServer2003Sp1) {
    // The reported text must match the child's "major.minor SPn" format exactly, including "SP0"
    // where there is no service pack.
    const struct {
        WindowsVersion version;
        const char* reported;
        bool open;
    } cases[] = {
        {{"win2k", {}}, "5.0 SP4", false},
        {{nullptr, {"XP SP1", "5.1", "2600", 1, false}}, "5.1 SP1", false},
        {{nullptr, {"XP SP2", "5.1", "2600", 2, false}}, "5.1 SP2", true},
        {{"winxp", {}}, "5.1 SP3", true},
        {{nullptr, {"Server 2003", "5.2", "3790", 0, true}}, "5.2 SP0", false},
        {{nullptr, {"Server 2003 SP1", "5.2", "3790", 1, true}}, "5.2 SP1", true},
        {{"win2003", {}}, "5.2 SP2", true},
        {{"vista", {}}, "6.0 SP2", true},
        {{"win7", {}}, "6.1 SP1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        ::SetEnvironmentVariableA("KMX_FW_EXPECT_VERSION", c.reported);
        ::SetEnvironmentVariableA("KMX_FW_EXPECT_GATE", c.open ? "open" : "closed");
        const ChildResult result = runAs(c.version, "FirewallExportTest.GateOfThisWindows");
        expectChildPassed(result);
        // Picks the child's line of answers out of its whole output. If no newline comes before
        // it, rfind gives npos and adding 1 wraps to 0, the start of the output. A missing newline
        // at the end just makes substr run to the end.
        const std::size_t answers = result.output.find(": CreateP2PExceptions");
        if (answers != std::string::npos) {
            const std::size_t start = result.output.rfind('\n', answers) + 1;
            std::printf(
                "%s\n",
                result.output.substr(start, result.output.find('\n', answers) - start).c_str());
        }
    }
    ::SetEnvironmentVariableA("KMX_FW_EXPECT_VERSION", nullptr);
    ::SetEnvironmentVariableA("KMX_FW_EXPECT_GATE", nullptr);
}

TEST(FirewallVersions, PerProfileGenerationOnXp) {
    expectChildPassed(
        runTestsInChild("FirewallOldGeneration.*:FirewallAvailability.*:"
                        "FirewallApartment.*",
                        "winxp"));
}

TEST(FirewallVersions, RuleGenerationOnVistaAnd7) {
    for (const char* version : {"vista", "win7"}) {
        SCOPED_TRACE(version);
        expectChildPassed(
            runTestsInChild("FirewallRuleGeneration.*:FirewallAvailability.*:"
                            "FirewallApartment.*",
                            version));
    }
}

}  // namespace

}  // namespace kmxtest
