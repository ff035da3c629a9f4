// VerifySharedPrinter: the network provider is our mpr.dll double (tests/doubles/mpr), taken by a
// copy of this program whose DLL overrides ask for it; one smoke run asks Wine's own.
#include "integration/printing/remote_system.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winnetwk.h>

#include <cstdio>
#include <fstream>
#include <string>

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
        int expected;
        const char* asked;
    } cases[] = {
        {"pc1", "Laser", "0", "2", 0, "\\\\pc1\\Laser"},                    // a printer share
        {"pc1", "Files", "0", "1", 66, "\\\\pc1\\Files"},                   // a disk share
        {"pc1", "Long", "234", "2", 234, "\\\\pc1\\Long"},                  // more than 261 bytes
        {"pc9", "Laser", "53", "2", 53, "\\\\pc9\\Laser"},                  // no such computer
        {"pc1", "Gone", "67", "2", 67, "\\\\pc1\\Gone"},                    // no such share
        {"OFFICE-PC", "LaserJet", "0", "2", 0, "\\\\office-pc\\LaserJet"},  // name lower-cased
        {"", "", "0", "2", 0, "\\\\\\"},                                    // three backslashes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + "\\" + c.share);
        ::DeleteFileA(journal.c_str());
        ::SetEnvironmentVariableA("KMX_MPR_RESULT", c.result);
        ::SetEnvironmentVariableA("KMX_MPR_TYPE", c.type);
        EXPECT_EQ(c.expected, verify(verifyParams(c.system, c.share).c_str()));
        std::ifstream in(journal);
        std::string line, more;
        std::getline(in, line);
        // Asked once, about that name, with a 261-byte buffer and an otherwise empty record.
        EXPECT_EQ(std::string(c.asked) + "|261|0,0,0,0|0", line);
        EXPECT_FALSE(std::getline(in, more)) << more;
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

}  // namespace
