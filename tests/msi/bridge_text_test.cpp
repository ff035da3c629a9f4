// The bridge's platform-free parts: what an action's data asks for, what its log line shows, and
// how a buffer export is called.
#include "action_text.h"
#include "buffer_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct InputCase {
    const char* data;
    const char* params;
    bool ignoreFailure;
};

TEST(ActionInput, TheIgnoreTagIsReadAndNeverReachesTheExport) {
    const InputCase cases[] = {
        {"<PORTNAME>USB001</PORTNAME>", "<PORTNAME>USB001</PORTNAME>", false},
        {"<PORTNAME>USB001</PORTNAME><KMXIGNOREFAILURE>1</KMXIGNOREFAILURE>",
         "<PORTNAME>USB001</PORTNAME>", true},
        {"<KMXIGNOREFAILURE>1</KMXIGNOREFAILURE><PORTNAME>USB001</PORTNAME>",
         "<PORTNAME>USB001</PORTNAME>", true},
        {"<KMXIGNOREFAILURE>1</KMXIGNOREFAILURE>", "", true},
        // Only "1" asks; the tag goes in every case, so a stored record never keeps it.
        {"<KMXIGNOREFAILURE>0</KMXIGNOREFAILURE><A>x</A>", "<A>x</A>", false},
        {"<KMXIGNOREFAILURE>yes</KMXIGNOREFAILURE>", "", false},
        {"<KMXIGNOREFAILURE></KMXIGNOREFAILURE>", "", false},
        // Case-sensitive, as every tag.
        {"<kmxignorefailure>1</kmxignorefailure>", "<kmxignorefailure>1</kmxignorefailure>", false},
        {"", "", false},
    };
    for (const InputCase& c : cases) {
        const kmxmsi::ActionInput input = kmxmsi::parseActionInput(c.data);
        EXPECT_EQ(input.params, c.params) << c.data;
        EXPECT_EQ(input.ignoreFailure, c.ignoreFailure) << c.data;
    }
}

TEST(InstallerLog, EveryFormattingCharacterIsEscapedAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Program Files\\Kmx\\scan.exe", "C:\\Program Files\\Kmx\\scan.exe"},
        {"[ProductName]", "[\\[]ProductName[\\]]"},
        {"{x}", "[\\{]x[\\}]"},
        {"[[1]]", "[\\[][\\[]1[\\]][\\]]"},
        {"<A>]</A>", "<A>[\\]]</A>"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(kmxmsi::escapeForInstallerLog(text), escaped);
}

TEST(InstallerLog, CallLineNamesTheCodeOrFallsBackOnTheSystemText) {
    EXPECT_EQ(kmxmsi::callLine("GetINAInfoKmx", 0, "unused"),
              "GetINAInfoKmx -> 0 ERROR_SUCCESS: the operation succeeded");
    EXPECT_EQ(kmxmsi::callLine("SharePrinter", 2, "File not found."),
              "SharePrinter -> 2: File not found.");
    EXPECT_EQ(kmxmsi::callLine("X", 4242, ""), "X -> 4242: no text");
}

TEST(InstallerLog, BytesAreWrittenAsHexWithoutLosingHighOrZeroBytes) {
    EXPECT_EQ(kmxmsi::hexOf(std::string("\x00\x01\x7f\x80\xff", 5)), "00017f80ff");
    EXPECT_EQ(kmxmsi::hexOf(""), "");
}

// An export stand-in: answers `needed` bytes of 'a' when they fit, else 122 and the size.
struct FakeExport {
    explicit FakeExport(std::uint32_t n, int f = 0, bool lies = false)
        : needed(n), failure(f), liesAboutTheSize(lies) {}

    std::uint32_t needed;
    int failure;                         // a code to answer instead of any output
    bool liesAboutTheSize;               // 122 with a size no larger than the buffer
    std::vector<std::uint32_t> sizes;    // the size of each call

    int operator()(char* buffer, std::uint32_t size, std::uint32_t* length) {
        sizes.push_back(size);
        if (failure) return failure;
        if (liesAboutTheSize || needed > size) {
            *length = liesAboutTheSize ? size : needed;
            return kmxmsi::kBufferTooSmall;
        }
        std::memset(buffer, 'a', needed);
        *length = needed;
        return 0;
    }
};

TEST(BufferCall, AsksOnceMoreAtTheSizeNamedAndNoMore) {
    struct Case {
        FakeExport fake;
        int code;
        std::size_t outputSize;
        std::vector<std::uint32_t> sizes;
    } cases[] = {
        {FakeExport(10), 0, 10, {64}},
        {FakeExport(64), 0, 64, {64}},
        {FakeExport(65), 0, 65, {64, 65}},
        {FakeExport(5000), 0, 5000, {64, 5000}},
        {FakeExport(0, 1796), 1796, 0, {64}},
        {FakeExport(0, 0, true), 122, 0, {64}},
    };
    for (Case& c : cases) {
        std::string output;
        EXPECT_EQ(kmxmsi::callWithBuffer(std::ref(c.fake), output, 64), c.code) << c.fake.needed;
        EXPECT_EQ(output.size(), c.outputSize) << c.fake.needed;
        EXPECT_EQ(c.fake.sizes, c.sizes) << c.fake.needed;
    }
}

TEST(BufferCall, AnExportThatKeepsGrowingGets122AfterTheSecondCall) {
    std::vector<std::uint32_t> sizes;
    auto growing = [&](char*, std::uint32_t size, std::uint32_t* length) {
        sizes.push_back(size);
        *length = size + 1;
        return kmxmsi::kBufferTooSmall;
    };
    std::string output;
    EXPECT_EQ(kmxmsi::callWithBuffer(growing, output, 64), 122);
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{64, 65}));
    EXPECT_TRUE(output.empty());
}

TEST(ActionText, ThePinNeverReachesTheLog) {
    const std::pair<const char*, const char*> cases[] = {
        {"<PcName>4f00</PcName><PinNumber>1234</PinNumber><CodePage>1252</CodePage>",
         "<PcName>4f00</PcName><PinNumber>(hidden)</PinNumber><CodePage>1252</CodePage>"},
        {"<PinNumber></PinNumber>", "<PinNumber>(hidden)</PinNumber>"},
        {"<PinNumber>1</PinNumber><PinNumber>2</PinNumber>",
         "<PinNumber>(hidden)</PinNumber><PinNumber>(hidden)</PinNumber>"},
        // Left open: everything after the marker may be the PIN.
        {"<A>x</A><PinNumber>1234<CodePage>1252</CodePage>", "<A>x</A><PinNumber>(hidden)"},
        // Tags are case-sensitive: this is no PIN of the record.
        {"<pinnumber>1234</pinnumber>", "<pinnumber>1234</pinnumber>"},
        {"<PORTNAME>USB001</PORTNAME>", "<PORTNAME>USB001</PORTNAME>"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(kmxmsi::withPinHidden(text), shown) << text;
}

}  // namespace
