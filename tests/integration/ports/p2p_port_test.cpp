// CreateP2PPort against Wine's real local port monitor; the ports it makes are listed by
// EnumPortsA and removed again.
#include "integration/ports/p2p_port.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/child_process.h"
#include "support/library.h"
#include "support/spooler.h"

using kmxtest::portListed;

namespace {

std::string p2pParams(const std::string& system, const std::string& share) {
    return "<SYSTEMNAME>" + system + "</SYSTEMNAME><SHARENAME>" + share + "</SHARENAME>";
}

TEST(P2PPortOutcomeTest, ATransceiveAnswerBecomesACode) {
    const struct {
        bool answered;
        DWORD lastError, status;
        int expected;
    } cases[] = {
        {true, ERROR_INSUFFICIENT_BUFFER, ERROR_SUCCESS, 0},  // a stale last error is no failure
        {true, 0, ERROR_ALREADY_EXISTS, 0},                   // the port is there, as asked
        {true, 0, ERROR_ACCESS_DENIED, 5},                    // the monitor refused: passed on
        {true, 0, ERROR_INSUFFICIENT_BUFFER, 31},             // never 122 without a buffer
        {false, ERROR_INVALID_HANDLE, 0, 6},
        {false, 0, 0, 31},  // a failure never reads as 0
        {false, ERROR_INSUFFICIENT_BUFFER, 0, 31},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(c.expected, kmx::addPortOutcome(c.answered, c.lastError, c.status))
            << "row " << i;
    }
}

// The monitor is handed the name's UTF-16 units and their terminating zero, counted in bytes.
TEST(P2PPortRequestTest, TheInputCountIncludesTheTerminatingZero) {
    for (const std::wstring& port : {std::wstring(L"\\\\pc1\\Laser"), std::wstring(L"\\\\p\\\u20ac")}) {
        const std::vector<BYTE> input = kmx::addPortInput(port);
        ASSERT_EQ((port.size() + 1) * sizeof(wchar_t), input.size());
        EXPECT_EQ(0, std::memcmp(port.c_str(), input.data(), input.size()));
        EXPECT_EQ(0, input[input.size() - 2] | input[input.size() - 1]);
    }
}

class CreateP2PPortTest : public ::testing::Test {
protected:
    int create(const char* params) { return library.params("CreateP2PPort")(params); }
    int create(const std::string& params) { return create(params.c_str()); }
    kmxtest::LoadedLibrary library;
};

TEST_F(CreateP2PPortTest, AddsThePortOfTheShareToTheLocalMonitor) {
    kmxtest::LocalPortCleanup cleanup("\\\\pc1\\Laser");
    ASSERT_FALSE(portListed("\\\\pc1\\Laser"));
    EXPECT_EQ(0, create(p2pParams("pc1", "Laser")));
    EXPECT_TRUE(portListed("\\\\pc1\\Laser"));
    // Asked again, the port is already there: what the installer wants.
    EXPECT_EQ(0, create(p2pParams("pc1", "Laser")));
    EXPECT_TRUE(portListed("\\\\pc1\\Laser"));
}

TEST_F(CreateP2PPortTest, RefusesMissingOrEmptyNames) {
    const std::string cases[] = {"<SHARENAME>Laser</SHARENAME>", "<SYSTEMNAME>pc1</SYSTEMNAME>",
                                 p2pParams("", "Laser"), p2pParams("pc1", ""), ""};
    for (const std::string& params : cases) EXPECT_EQ(87, create(params)) << params;
    EXPECT_EQ(87, create(nullptr));
    EXPECT_FALSE(portListed("\\\\\\Laser"));
    EXPECT_FALSE(portListed("\\\\pc1\\"));
}

// The port name holds at most 259 UTF-16 units: a longer one is refused whole, never cut into
// the name of another port.
TEST_F(CreateP2PPortTest, ANameOf260CharactersIsRefusedAndNoPortMade) {
    const std::string share = "Laser";
    const std::string longest(kmx::kMaxPortNameLength - 3 - share.size(), 'k');
    const std::string tooLong = longest + "k";
    kmxtest::LocalPortCleanup cleanLongest("\\\\" + longest + "\\" + share);
    EXPECT_EQ(206, create(p2pParams(tooLong, share)));
    EXPECT_FALSE(portListed("\\\\" + tooLong + "\\" + share));
    EXPECT_FALSE(portListed(("\\\\" + tooLong + "\\" + share).substr(0, 259)));
    EXPECT_EQ(0, create(p2pParams(longest, share)));
    EXPECT_TRUE(portListed("\\\\" + longest + "\\" + share));
}

TEST(CreateP2PPortFrameTest, AnswersNotInitialisedBeforeInitialize) {
    kmxtest::LoadedLibrary library("", false);
    EXPECT_EQ(1359, library.params("CreateP2PPort")(p2pParams("pc1", "Laser").c_str()));
}

// Run as another Windows version by the test below.
TEST(CreateP2PPortVersionChild, ExaminesTheTagsBeforeTheVersion) {
    KMX_CHILD_ONLY();
    kmxtest::LoadedLibrary library;
    auto create = library.params("CreateP2PPort");
    EXPECT_EQ(87, create("<SYSTEMNAME>pc1</SYSTEMNAME>"));
    EXPECT_EQ(std::atoi(std::getenv("KMX_EXPECTED")), create(p2pParams("pcold", "Laser").c_str()));
}

TEST(CreateP2PPortVersionTest, BeforeWindows2000AnswersNotSupportedAndMakesNoPort) {
    kmxtest::LocalPortCleanup cleanup("\\\\pcold\\Laser");
    for (const char* version : {"win98", "nt40"}) {
        SCOPED_TRACE(version);
        ::SetEnvironmentVariableA("KMX_EXPECTED", "50");
        kmxtest::expectChildPassed(
            kmxtest::runTestsInChild("CreateP2PPortVersionChild.*", version));
        EXPECT_FALSE(portListed("\\\\pcold\\Laser"));
    }
    ::SetEnvironmentVariableA("KMX_EXPECTED", "0");
    kmxtest::expectChildPassed(kmxtest::runTestsInChild("CreateP2PPortVersionChild.*", "win2k"));
    EXPECT_TRUE(portListed("\\\\pcold\\Laser"));
    ::SetEnvironmentVariableA("KMX_EXPECTED", nullptr);
}

}  // namespace
