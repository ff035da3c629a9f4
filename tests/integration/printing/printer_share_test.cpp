// SharePrinter against Wine's real spooler: printers made for the test, read back at level 2.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/child_process.h"
#include "support/library.h"
#include "support/spooler.h"

using kmxtest::PrinterState;
using kmxtest::readPrinter;

namespace {

// Names of this test program only: other programs use the spooler at the same time.
const char kPrinter[] = "Kmx Share Test Printer";
// The version tests use a name apart from the fixture's printer: the parent process creates it and
// the child process only names it in its call.
const char kGatePrinter[] = "Kmx Share Gate Printer";

// Nothing is escaped, so a value containing a tag would change the record. An empty argument still
// yields its pair of tags, which is how the empty-printer case below is made.
std::string shareParams(const std::string& printer, const std::string& share) {
    return "<PRINTOBJECTNAME>" + printer + "</PRINTOBJECTNAME><SHARENAME>" + share + "</SHARENAME>";
}

// Everything but the share name and the shared attribute.
void expectUnchangedBesidesShare(const PrinterState& before, const PrinterState& after) {
    EXPECT_EQ(before.printerName, after.printerName);
    EXPECT_EQ(before.portName, after.portName);
    EXPECT_EQ(before.driverName, after.driverName);
    EXPECT_EQ(before.comment, after.comment);
    EXPECT_EQ(before.location, after.location);
    EXPECT_EQ(before.sepFile, after.sepFile);
    EXPECT_EQ(before.printProcessor, after.printProcessor);
    EXPECT_EQ(before.datatype, after.datatype);
    EXPECT_EQ(before.parameters, after.parameters);
    // OR-ing the bit in serves both kinds of caller. For a printer not yet shared, 0x40 must
    // become 0x48; for one already shared the OR changes nothing, so the attributes must be
    // identical. Any other bit gained or lost fails.
    EXPECT_EQ(before.attributes | PRINTER_ATTRIBUTE_SHARED, after.attributes);
    EXPECT_EQ(before.priority, after.priority);
    EXPECT_EQ(before.defaultPriority, after.defaultPriority);
    EXPECT_EQ(before.startTime, after.startTime);
    EXPECT_EQ(before.untilTime, after.untilTime);
    // Only the presence of a security descriptor is compared, not its contents.
    EXPECT_EQ(before.hasSecurityDescriptor, after.hasSecurityDescriptor);
}

// Each test gets a fresh fixture, so a share name set by one test can't reach the next. Members
// are built in order and destroyed in reverse: the printer exists before the library is loaded and
// is removed after it is released.
class SharePrinterTest : public ::testing::Test {
protected:
    // A literal nullptr picks this overload, because a pointer conversion ranks above building a
    // std::string. That lets a test hand a null record to the export itself.
    int share(const char* params) { return library.params("SharePrinter")(params); }
    int share(const std::string& params) { return share(params.c_str()); }

    kmxtest::TestPrinter printer{kPrinter};
    kmxtest::LoadedLibrary library;
};

TEST_F(SharePrinterTest, SetsShareNameAndSharedAttributeAndNothingElse) {
    const PrinterState before = readPrinter(kPrinter);
    ASSERT_TRUE(before.read);
    // If the printer were already shared, the check on the attribute would pass without the call
    // having set it.
    ASSERT_EQ(0u, before.attributes & PRINTER_ATTRIBUTE_SHARED);

    EXPECT_EQ(0, share(shareParams(kPrinter, "FrontDesk")));
    const PrinterState after = readPrinter(kPrinter);
    ASSERT_TRUE(after.read);
    EXPECT_EQ("FrontDesk", after.shareName);
    expectUnchangedBesidesShare(before, after);
}

TEST_F(SharePrinterTest, AnAlreadySharedPrinterTakesTheNewName) {
    ASSERT_EQ(0, share(shareParams(kPrinter, "First")));
    // This snapshot is taken after the first sharing, so the shared bit is already in it and the
    // comparison at the end allows no change in the attributes.
    const PrinterState shared = readPrinter(kPrinter);
    EXPECT_EQ(0, share(shareParams(kPrinter, "Second")));
    const PrinterState renamed = readPrinter(kPrinter);
    EXPECT_EQ("Second", renamed.shareName);
    expectUnchangedBesidesShare(shared, renamed);
}

TEST_F(SharePrinterTest, RefusesMissingOrEmptyTagsWithoutTouchingThePrinter) {
    const PrinterState before = readPrinter(kPrinter);
    const std::string printerTag =
        std::string("<PRINTOBJECTNAME>") + kPrinter + "</PRINTOBJECTNAME>";
    const std::string cases[] = {
        printerTag,                              // no share name
        "<SHARENAME>FrontDesk</SHARENAME>",      // no printer
        printerTag + "<SHARENAME></SHARENAME>",  // empty share name
        shareParams("", "FrontDesk"),            // empty printer
        "",
    };
    // The record is streamed into the failure message because the loop would not otherwise tell
    // which case failed.
    for (const std::string& params : cases) EXPECT_EQ(87, share(params)) << params;
    EXPECT_EQ(87, share(nullptr));
    const PrinterState after = readPrinter(kPrinter);
    // The refusals are checked together at the end: one case that shared the printer would show
    // here, though not which one.
    EXPECT_EQ(before.attributes, after.attributes);
    EXPECT_EQ(before.shareName, after.shareName);
}

TEST_F(SharePrinterTest, AnUnknownPrinterAnswersTheSpoolersError) {
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE none = nullptr;
    // The spooler is asked directly for the same unknown name, so the expected code is whatever
    // this system gives and not a fixed number. The cast is needed because OpenPrinterA takes a
    // non-const string.
    ASSERT_FALSE(::OpenPrinterA(const_cast<char*>("Kmx No Such Printer"), &none, &defaults));
    // The error must be fetched before another API call can replace it.
    const int spoolerAnswer = static_cast<int>(::GetLastError());
    // Were the code 0, the last expectation would accept a SharePrinter that reports success.
    ASSERT_NE(0, spoolerAnswer);
    EXPECT_EQ(spoolerAnswer, share(shareParams("Kmx No Such Printer", "X")));
}

// A printer name the spooler refuses as a parameter is a printer name it does not know, not a
// missing tag: 87 would send the installer looking for the wrong fault.
TEST_F(SharePrinterTest, AMegabytePrinterNameAnswersInvalidPrinterName) {
    // 1 << 20 is 1,048,576 characters, all inside a well-formed tag, so only the length of the
    // name is unusual.
    const std::string huge(1 << 20, 'p');
    EXPECT_EQ(ERROR_INVALID_PRINTER_NAME, share(shareParams(huge, "Laser")));
}

TEST(SharePrinterFrameTest, AnswersNotInitialisedBeforeInitialize) {
    kmxtest::LoadedLibrary library("", false);
    // The record is complete, so this answer can't be confused with the 87 given for missing tags.
    // No printer is made here.
    EXPECT_EQ(1359, library.params("SharePrinter")(shareParams(kPrinter, "X").c_str()));
}

// Run as another Windows version by the test below: the expected answer comes through the
// environment.
TEST(SharePrinterVersionChild, AnswersAsExpected) {
    KMX_CHILD_ONLY();
    kmxtest::LoadedLibrary library;
    // The parent must set KMX_EXPECTED before it starts this process, which inherits the
    // environment.
    EXPECT_EQ(std::atoi(std::getenv("KMX_EXPECTED")),
              library.params("SharePrinter")(shareParams(kGatePrinter, "Gate").c_str()));
}

TEST(SharePrinterVersionTest, BeforeWindows2000AnswersNotSupportedWithoutTouchingTheSpooler) {
    const struct {
        const char* version;
        int expected;
        const char* shareName;  // afterwards
    } cases[] = {{"win98", 50, ""}, {"nt40", 50, ""}, {"win2k", 0, "Gate"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A new printer each round keeps the result of one version out of the next. It must stay
        // in scope until the child has ended and its state has been read.
        kmxtest::TestPrinter printer(kGatePrinter);
        ::SetEnvironmentVariableA("KMX_EXPECTED", std::to_string(c.expected).c_str());
        kmxtest::expectChildPassed(
            kmxtest::runTestsInChild("SharePrinterVersionChild.*", c.version));
        const PrinterState after = readPrinter(kGatePrinter);
        EXPECT_EQ(c.shareName, after.shareName);
        // Only the round that expects 0 may leave the bit set; the two that expect 50 must leave
        // the printer unshared and its share name empty.
        EXPECT_EQ(c.expected == 0, (after.attributes & PRINTER_ATTRIBUTE_SHARED) != 0);
    }
    ::SetEnvironmentVariableA("KMX_EXPECTED", nullptr);
}

}  // namespace
