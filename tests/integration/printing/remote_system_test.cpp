// VerifySharedPrinter: the network provider is our mpr.dll double (tests/doubles/mpr), taken from
// the system folder by a copy of this program whose DLL overrides ask for it; one smoke run asks
// Wine's own, and one shows the double beside the program is never taken.
#include "integration/printing/remote_system.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winnetwk.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/proc_address.h"
#include "support/child_process.h"
#include "support/library.h"
#include "support/paths.h"

namespace {

std::string verifyParams(const std::string& system, const std::string& share) {
    return "<SYSTEMNAME>" + system + "</SYSTEMNAME><SHARENAME>" + share + "</SHARENAME>";
}

TEST(RemoteSystemTest, LowerCasesOnlyTheAsciiLettersOfTheComputerName) {
    EXPECT_EQ("pc-01.office_x", kmx::RemoteSystem("PC-01.Office_X").getSystemName());
    EXPECT_EQ("\xC4\xD6z", kmx::RemoteSystem("\xC4\xD6Z").getSystemName());  // only A-Z change
}

TEST(VerifySharedPrinterTest, MissingTagsAnswer87BeforeAnyNetworkQuestion) {
    kmxtest::LoadedLibrary library;
    auto verify = library.params("VerifySharedPrinter");
    EXPECT_EQ(87, verify(nullptr));
    EXPECT_EQ(87, verify("<SYSTEMNAME>pc1</SYSTEMNAME>"));
    EXPECT_EQ(87, verify("<SHARENAME>Laser</SHARENAME>"));
    EXPECT_EQ(nullptr, ::GetModuleHandleA("mpr.dll"));  // never loaded for them
}

// Wine's own network provider knows no network: whatever it answers is passed on unchanged.
TEST(VerifySharedPrinterTest, PassesOnWhatWinesOwnProviderAnswers) {
    if (kmxtest::inChild()) GTEST_SKIP() << "runs with Wine's own mpr";
    kmxtest::LoadedLibrary library;
    const int answer = library.params("VerifySharedPrinter")(verifyParams("pc1", "Laser").c_str());

    kmx::UniqueModule mpr(::LoadLibraryA("mpr.dll"));
    using GetInformation = DWORD(WINAPI*)(LPNETRESOURCEA, LPVOID, LPDWORD, LPSTR*);
    auto direct = kmx::findProc<GetInformation>(mpr.get(), "WNetGetResourceInformationA");
    ASSERT_NE(nullptr, direct);
    NETRESOURCEA resource = {};
    resource.lpRemoteName = const_cast<char*>("\\\\pc1\\Laser");
    char buffer[261] = {};
    DWORD size = sizeof buffer;
    LPSTR system = nullptr;
    EXPECT_EQ(static_cast<int>(direct(&resource, buffer, &size, &system)), answer);
    EXPECT_NE(0, answer);
    std::printf("Wine's mpr answers VerifySharedPrinter(\\\\pc1\\Laser) with %d\n", answer);
}

// In the copy whose mpr is the double; started by the test below.
TEST(VerifySharedPrinterDoubleChild, AnswersAndAsksAsConfigured) {
    KMX_CHILD_ONLY();
    const std::string journal =
        kmxtest::tempPath("kmx-mpr-journal-" + std::to_string(::GetCurrentProcessId()) + ".txt");
    ::SetEnvironmentVariableA("KMX_MPR_JOURNAL", journal.c_str());
    kmxtest::LoadedLibrary library;
    auto verify = library.params("VerifySharedPrinter");

    const struct {
        const char* system;
        const char* share;
        const char* result;  // the double's answer
        const char* type;    // the record type it writes on success
        const char* needed;  // the size its record needs ("": any buffer fits)
        int expected;
        const char* asked;
        std::vector<std::string> sizes;  // of the buffers asked with, in order
    } cases[] = {
        {"pc1", "Laser", "0", "2", "", 0, "\\\\pc1\\Laser", {"261"}},   // a printer share
        {"pc1", "Files", "0", "1", "", 66, "\\\\pc1\\Files", {"261"}},  // a disk share
        // A long description: asked again with the size the provider reported.
        {"pc1", "Long", "0", "2", "600", 0, "\\\\pc1\\Long", {"261", "600"}},
        {"pc1", "Long", "0", "1", "600", 66, "\\\\pc1\\Long", {"261", "600"}},
        // A provider that wants more than it said is not asked a third time.
        {"pc1", "Long", "234", "2", "", 234, "\\\\pc1\\Long", {"261", "1024"}},
        {"pc9", "Laser", "53", "2", "", 53, "\\\\pc9\\Laser", {"261"}},  // no such computer
        {"pc1", "Gone", "67", "2", "", 67, "\\\\pc1\\Gone", {"261"}},    // no such share
        {"OFFICE-PC", "LaserJet", "0", "2", "", 0, "\\\\office-pc\\LaserJet", {"261"}},
        {"", "", "0", "2", "", 0, "\\\\\\", {"261"}},  // three backslashes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + "\\" + c.share);
        ::DeleteFileA(journal.c_str());
        ::SetEnvironmentVariableA("KMX_MPR_RESULT", c.result);
        ::SetEnvironmentVariableA("KMX_MPR_TYPE", c.type);
        ::SetEnvironmentVariableA("KMX_MPR_NEEDED", c.needed);
        EXPECT_EQ(c.expected, verify(verifyParams(c.system, c.share).c_str()));
        std::ifstream in(journal);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // About that name, with an otherwise empty record, first with a 261-byte buffer.
        std::vector<std::string> expected;
        for (const std::string& size : c.sizes)
            expected.push_back(std::string(c.asked) + "|" + size + "|0,0,0,0|0");
        EXPECT_EQ(expected, lines);
        // The binding ends with the call.
        EXPECT_EQ(nullptr, ::GetModuleHandleA("mpr.dll"));
    }
    ::DeleteFileA(journal.c_str());
}

TEST(VerifySharedPrinterTest, AnswersWhatTheNetworkProviderFinds) {
    if (kmxtest::inChild()) GTEST_SKIP() << "starts the child";
    kmxtest::expectChildPassed(
        kmxtest::runTestsWithNativeDll("VerifySharedPrinterDoubleChild.*", "mpr"));
}

// In a copy whose mpr may be native, with the double beside the program only: where a search by
// bare name finds it first, as a copy planted beside a setup program would be.
TEST(VerifySharedPrinterPlantedChild, NeverAsksACopyBesideTheProgram) {
    KMX_CHILD_ONLY();
    const std::string journal =
        kmxtest::tempPath("kmx-mpr-planted-" + std::to_string(::GetCurrentProcessId()) + ".txt");
    ::SetEnvironmentVariableA("KMX_MPR_JOURNAL", journal.c_str());
    ::SetEnvironmentVariableA("KMX_MPR_RESULT", "0");
    const std::string params = verifyParams("pc1", "Laser");
    {
        // The bare name finds the double.
        kmx::UniqueModule classic(::LoadLibraryA("mpr.dll"));
        char path[MAX_PATH] = {};
        ::GetModuleFileNameA(classic.get(), path, MAX_PATH);
        ASSERT_EQ(0, ::lstrcmpiA((kmxtest::binDir() + "mpr.dll").c_str(), path)) << path;
    }
    kmxtest::LoadedLibrary library;
    // The system folder's provider answers (Wine's, which knows no network), not the double.
    EXPECT_NE(0, library.params("VerifySharedPrinter")(params.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(journal.c_str()));
    ::DeleteFileA(journal.c_str());
}

TEST(VerifySharedPrinterTest, TakesTheNetworkProviderFromTheSystemFolderOnly) {
    if (kmxtest::inChild()) GTEST_SKIP() << "starts the child";
    kmxtest::expectChildPassed(kmxtest::runTestsWithNativeDll(
        "VerifySharedPrinterPlantedChild.*", "mpr", kmxtest::NativeDllPlace::BesideProgramOnly));
}

}  // namespace
