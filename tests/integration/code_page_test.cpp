// Text in the installer's ANSI code page, end to end: the conversion itself, then each export that
// hands text to a wide spooler call, read back through the wide API against Wine's real spooler.
// Run once per code page (see CMakeLists.txt: LC_ALL chooses it); the texts are those of
// support/code_page_texts.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>

#include "foundation/exception.h"
#include "support/code_page_texts.h"
#include "support/library.h"
#include "support/spooler.h"
#include "windows/ansi_text.h"

namespace {

using kmxtest::CodePageTexts;
using kmxtest::kForeignComment;
using kmxtest::kForeignLocation;

int codeOf(void (*step)(const CodePageTexts&), const CodePageTexts& texts) {
    try {
        step(texts);
        return 0;
    } catch (const kmx::Exception& failure) {
        return failure.getErrorCode();
    }
}

TEST(CodePageText, EachTextMeansItsCharactersBothWays) {
    const CodePageTexts* texts = kmxtest::codePageTexts();
    ASSERT_NE(nullptr, texts);
    const std::pair<const char*, const wchar_t*> pairs[] = {
        {texts->printer, texts->widePrinter},
        {texts->share, texts->wideShare},
        {texts->path, texts->widePath},
    };
    for (const auto& pair : pairs) {
        EXPECT_EQ(std::wstring(pair.second), kmx::wideFromAnsi(pair.first)) << pair.first;
        EXPECT_EQ(std::string(pair.first), kmx::ansiFromWide(pair.second)) << pair.first;
        EXPECT_TRUE(kmx::fitsAnsi(pair.second));
    }
    EXPECT_EQ(L"", kmx::wideFromAnsi(""));
    EXPECT_EQ("", kmx::ansiFromWide(nullptr));
    // Never a '?' or a look-alike in place of a character the code page lacks.
    EXPECT_FALSE(kmx::fitsAnsi(texts->foreign));
    EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION, codeOf([](const CodePageTexts& t) {
                  kmx::ansiFromWide(std::wstring(L"a") + t.foreign);
              }, *texts));
    if (texts->invalid) {
        EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION, codeOf([](const CodePageTexts& t) {
                      kmx::wideFromAnsi(t.invalid);
                  }, *texts));
    }
}

std::string tag(const char* key, const std::string& value) {
    return std::string("<") + key + ">" + value + "</" + key + ">";
}

class CodePageSpoolerTest : public ::testing::Test {
protected:
    void SetUp() override {
        texts = kmxtest::codePageTexts();
        ASSERT_NE(nullptr, texts);
    }
    int call(const char* name, const std::string& params) {
        return library.params(name)(params.c_str());
    }

    const CodePageTexts* texts = nullptr;
    kmxtest::LoadedLibrary library;
};

// The share name arrives as the installer wrote it; the printer keeps every other character of
// its record, also those the code page cannot hold.
TEST_F(CodePageSpoolerTest, SharePrinterTakesTheNamesAndKeepsTheRecord) {
    kmxtest::WideTestPrinter printer(texts->widePrinter, L"LPT1:", kForeignComment,
                                     kForeignLocation);
    const kmxtest::WidePrinterState before = kmxtest::readPrinterW(texts->widePrinter);
    ASSERT_TRUE(before.read);
    EXPECT_EQ(0, call("SharePrinter", tag("PRINTOBJECTNAME", texts->printer) +
                                          tag("SHARENAME", texts->share)));
    const kmxtest::WidePrinterState after = kmxtest::readPrinterW(texts->widePrinter);
    ASSERT_TRUE(after.read);
    EXPECT_EQ(std::wstring(texts->wideShare), after.shareName);
    EXPECT_EQ(before.printerName, after.printerName);
    EXPECT_EQ(std::wstring(kForeignComment), after.comment);
    EXPECT_EQ(std::wstring(kForeignLocation), after.location);
    EXPECT_EQ(before.portName, after.portName);
    EXPECT_EQ(before.attributes | PRINTER_ATTRIBUTE_SHARED, after.attributes);
    if (texts->invalid) {
        EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION,
                  call("SharePrinter", tag("PRINTOBJECTNAME", texts->printer) +
                                           tag("SHARENAME", texts->invalid)));
        EXPECT_EQ(std::wstring(texts->wideShare), kmxtest::readPrinterW(texts->widePrinter).shareName);
    }
}

// CreateP2PPort makes the port of the share as it is named in the code page, and the switch finds
// that port and moves printers onto it: one whose name the code page cannot hold, and a pooled
// one that keeps its other ports. The old port is named in another letter case.
TEST_F(CodePageSpoolerTest, ThePortOfAShareIsMadeAndPrintersMoveOntoIt) {
    const std::wstring widePort = std::wstring(L"\\\\pc1\\") + texts->wideShare;
    kmxtest::deleteLocalPort(widePort);
    kmxtest::LocalPortCleanup old("KMXCP_OLD");
    ASSERT_TRUE(kmxtest::addLocalPort("KMXCP_OLD"));
    EXPECT_EQ(0, call("CreateP2PPort", tag("SYSTEMNAME", "pc1") + tag("SHARENAME", texts->share)));
    const std::vector<std::wstring> ports = kmxtest::widePortNames();
    EXPECT_NE(ports.end(), std::find(ports.begin(), ports.end(), widePort));

    const std::wstring foreignName = std::wstring(L"Kmx CP ") + texts->foreign + L" \u20aa";
    kmxtest::WideTestPrinter foreign(foreignName, L"KMXCP_OLD", kForeignComment, kForeignLocation);
    kmxtest::WideTestPrinter pooled(texts->widePrinter, L"LPT2:,KMXCP_OLD,FILE:", kForeignComment,
                                    kForeignLocation);
    EXPECT_EQ(0, call("SwitchAllPrintObjectPortsKmx",
                      tag("OLDPORT", "kmxcp_old") +
                          tag("NEWPORT", std::string("\\\\pc1\\") + texts->share)));
    const kmxtest::WidePrinterState moved = kmxtest::readPrinterW(foreignName);
    EXPECT_EQ(widePort, moved.portName);
    EXPECT_EQ(std::wstring(kForeignComment), moved.comment);
    EXPECT_EQ(std::wstring(kForeignLocation), moved.location);
    const kmxtest::WidePrinterState pool = kmxtest::readPrinterW(texts->widePrinter);
    EXPECT_EQ(L"LPT2:," + widePort + L",FILE:", pool.portName);
    EXPECT_EQ(std::wstring(kForeignComment), pool.comment);
    EXPECT_EQ(std::wstring(kForeignLocation), pool.location);
    if (texts->invalid) {
        EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION,
                  call("CreateP2PPort", tag("SYSTEMNAME", "pc1") + tag("SHARENAME", texts->invalid)));
        EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION,
                  call("SwitchAllPrintObjectPortsKmx",
                       tag("OLDPORT", "KMXCP_OLD") + tag("NEWPORT", texts->invalid)));
    }
    kmxtest::deleteLocalPort(widePort);
}

// The 260-unit limit counts UTF-16 units, not bytes: a 932 name of 130 double-byte characters
// and 8 more is 138 units long but 268 bytes.
TEST_F(CodePageSpoolerTest, ThePortNameLimitCountsUtf16Units) {
    if (texts->codePage != 932) GTEST_SKIP() << "a double-byte code page only";
    std::string share;
    std::wstring wideShare;
    for (int i = 0; i < 130; ++i) {
        share += texts->share;
        wideShare += texts->wideShare;
    }
    share.resize(2 * 130);
    wideShare.resize(130);
    const std::wstring widePort = L"\\\\pc1\\" + wideShare;
    EXPECT_EQ(0, call("CreateP2PPort", tag("SYSTEMNAME", "pc1") + tag("SHARENAME", share)));
    const std::vector<std::wstring> ports = kmxtest::widePortNames();
    EXPECT_NE(ports.end(), std::find(ports.begin(), ports.end(), widePort));
    kmxtest::deleteLocalPort(widePort);
}

}  // namespace
