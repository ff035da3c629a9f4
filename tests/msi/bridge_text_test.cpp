// The bridge's platform-free parts: what an action's data asks for, what its log line shows, and
// how a buffer export is called.
#include "action_kind.h"
#include "action_text.h"
#include "buffer_call.h"

#include "api/client_library_exports.h"
#include "api/export_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct InputCase {
    const wchar_t* data;
    const wchar_t* params;
    bool ignoreFailure;
};

TEST(ActionInput, TheIgnoreTagCountsOnlyAsTheFirstElementAndThenNeverReachesTheExport) {
    const InputCase cases[] = {
        {L"<PORTNAME>USB001</PORTNAME>", L"<PORTNAME>USB001</PORTNAME>", false},
        {L"<KMXIGNOREFAILURE>1</KMXIGNOREFAILURE><PORTNAME>USB001</PORTNAME>",
         L"<PORTNAME>USB001</PORTNAME>", true},
        {L"<KMXIGNOREFAILURE>1</KMXIGNOREFAILURE>", L"", true},
        // Only "1" asks; a first tag goes in every case, so a stored record never keeps it.
        {L"<KMXIGNOREFAILURE>0</KMXIGNOREFAILURE><A>x</A>", L"<A>x</A>", false},
        {L"<KMXIGNOREFAILURE>yes</KMXIGNOREFAILURE>", L"", false},
        {L"<KMXIGNOREFAILURE></KMXIGNOREFAILURE>", L"", false},
        // Anywhere else it is text of the data, as a property's value may carry it.
        {L"<PORTNAME>USB001</PORTNAME><KMXIGNOREFAILURE>1</KMXIGNOREFAILURE>",
         L"<PORTNAME>USB001</PORTNAME><KMXIGNOREFAILURE>1</KMXIGNOREFAILURE>", false},
        {L"<PORTNAME>NET_1</PORTNAME><KMXIGNOREFAILURE>1</KMXIGNOREFAILURE><X></PORTNAME>",
         L"<PORTNAME>NET_1</PORTNAME><KMXIGNOREFAILURE>1</KMXIGNOREFAILURE><X></PORTNAME>",
         false},
        {L" <KMXIGNOREFAILURE>1</KMXIGNOREFAILURE>", L" <KMXIGNOREFAILURE>1</KMXIGNOREFAILURE>",
         false},
        // Never closed: no tag of the bridge's.
        {L"<KMXIGNOREFAILURE>1", L"<KMXIGNOREFAILURE>1", false},
        // Case-sensitive, as every tag.
        {L"<kmxignorefailure>1</kmxignorefailure>", L"<kmxignorefailure>1</kmxignorefailure>",
         false},
        {L"", L"", false},
    };
    for (const InputCase& c : cases) {
        const kmxmsi::ActionInput input = kmxmsi::parseActionInput(c.data);
        EXPECT_EQ(input.params, c.params) << c.data;
        EXPECT_EQ(input.ignoreFailure, c.ignoreFailure) << c.data;
    }
}

TEST(InstallerLog, EveryFormattingCharacterIsEscapedAndNothingElse) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\Program Files\\Kmx\\scan.exe", L"C:\\Program Files\\Kmx\\scan.exe"},
        {L"[ProductName]", L"[\\[]ProductName[\\]]"},
        {L"{x}", L"[\\{]x[\\}]"},
        {L"[[1]]", L"[\\[][\\[]1[\\]][\\]]"},
        {L"<A>]</A>", L"<A>[\\]]</A>"},
        // A character whose code page 932 form ends in the byte of '[' is no formatting character.
        {L"C:\\\u30bd\u30d5\u30c8", L"C:\\\u30bd\u30d5\u30c8"},
        {L"", L""},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(kmxmsi::escapeForInstallerLog(text), escaped);
}

// MsiGetMode's answers for the three script modes, as Windows and Wine give them, and whether
// the action then reads its data from CustomActionData (the script) or from its own property.
TEST(ActionKind, RollbackAndCommitWinOverScheduledAsWineAnswersIt) {
    using kmxmsi::ActionKind;
    const struct {
        bool scheduled, rollback, commit;
        ActionKind kind;
        const char* name;
        bool inScript;
    } cases[] = {
        {false, false, false, ActionKind::Immediate, "immediate", false},
        {true, false, false, ActionKind::Deferred, "deferred", true},
        {false, true, false, ActionKind::Rollback, "rollback", true},  // Windows
        {true, true, false, ActionKind::Rollback, "rollback", true},   // Wine
        {false, false, true, ActionKind::Commit, "commit", true},      // Windows
        {true, false, true, ActionKind::Commit, "commit", true},       // Wine
    };
    for (const auto& c : cases) {
        const ActionKind kind = kmxmsi::actionKindOf(c.scheduled, c.rollback, c.commit);
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_STREQ(kmxmsi::nameOf(kind), c.name);
        EXPECT_EQ(c.inScript, kmxmsi::runsInScript(kind))
            << c.name << (c.scheduled ? " (scheduled too)" : "");
    }
}

TEST(InstallerLog, CallLineNamesTheCodeOrFallsBackOnTheSystemText) {
    EXPECT_EQ(kmxmsi::callLine("GetINAInfoKmx", 0, "unused"),
              "GetINAInfoKmx -> 0 ERROR_SUCCESS: the operation succeeded");
    EXPECT_EQ(kmxmsi::callLine("SharePrinter", 2, "File not found."),
              "SharePrinter -> 2: File not found.");
    EXPECT_EQ(kmxmsi::callLine("X", 4242, ""), "X -> 4242: no text");
}

// The numbers of the _CODE properties and the log: every code an export, Windows or the kit can
// answer, negative ones included.
TEST(InstallerLog, NumbersAreWrittenInSignedDecimal) {
    const std::pair<long, const wchar_t*> cases[] = {
        {0, L"0"}, {122, L"122"}, {-126, L"-126"}, {2147483647L, L"2147483647"},
        {-2147483647L - 1, L"-2147483648"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(kmxmsi::decimalText(value), text) << value;
}

// The hint that the bridge carries no client library follows a 126 only from an export that
// needs that library; the spooler's and the network provider's 126 is about a system library.
TEST(InstallerLog, OnlyTheClientLibrarysExportsCanMeanNoClientLibraryIsBound) {
    const std::pair<const char*, bool> cases[] = {
        {"GetINAInfoKmx", true},        {"VerifyPrinterConnectedKmx", true},
        {"GetScannerHostInfoKmx", true}, {"SetScannerHostInfoKmx", true},
        {"RegisterRemoteSubnetsKmx", true}, {"CreateP2PPort", false},
        {"VerifySharedPrinter", false}, {"AddProgramFirewallException", false},
        {"SharePrinter", false},        {"Initialize", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(kmxmsi::usesClientLibrary(c.first), c.second) << c.first;
    // Every name of the list is one of the library's exports.
    std::vector<std::string> exports;
#define KMX_TEST_EXPORT(ordinal, name, shape, kind) exports.push_back(#name);
    KMX_EXPORT_TABLE(KMX_TEST_EXPORT)
#undef KMX_TEST_EXPORT
#define KMX_TEST_CLIENT(name) \
    EXPECT_NE(std::find(exports.begin(), exports.end(), #name), exports.end()) << #name;
    KMX_CLIENT_LIBRARY_EXPORTS(KMX_TEST_CLIENT)
#undef KMX_TEST_CLIENT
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
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(kmxmsi::withPinHidden(std::string(text)), shown) << text;
        // The data of an action is wide until it reaches the library: hidden there alike.
        const std::string narrow(shown);
        EXPECT_EQ(kmxmsi::withPinHidden(std::wstring(text, text + std::strlen(text))),
                  std::wstring(narrow.begin(), narrow.end())) << text;
    }
}

}  // namespace
