// Text in the installer's ANSI code page, end to end: the conversion itself, then each export that
// hands text to a wide spooler call, read back through the wide API against Wine's real spooler.
// Run once per code page (see CMakeLists.txt: LC_ALL chooses it); the texts are those of
// support/code_page_texts.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/exception.h"
#include "foundation/proc_address.h"
#include "foundation/unique.h"
#include "integration/ports/port_list.h"
#include "integration/printing/remote_system.h"
#include "settings/registry_key64.h"
#include "support/code_page_texts.h"
#include "support/library.h"
#include "support/registry.h"
#include "support/renamed_library.h"
#include "support/paths.h"
#include "support/search_settings.h"
#include "support/simulator.h"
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
    }
    EXPECT_EQ(L"", kmx::wideFromAnsi(""));
    EXPECT_EQ("", kmx::ansiFromWide(nullptr));
    // Never a '?' or a look-alike in place of a character the code page lacks.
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

// Text bound for the registry is stored only when it reads back as it was given: a value ending
// in a lead byte, or holding a pair the code page does not have, answers 1113 with nothing
// stored (the registry's conversion would take the next byte, a ';' or the next element's '<',
// for the second half of a character, and glue the next registration onto it). The library is
// renamed into the Valkenstoop family, which no other test program stores anything under.
const std::string kBrand = "Software\\Valkenstoop";

class CodePageStoredTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        texts = kmxtest::codePageTexts();
        ASSERT_NE(nullptr, texts);
        if (texts->codePage != 932) GTEST_SKIP() << "a double-byte code page only";
        clean();
        library.reset(new kmxtest::RenamedLibrary("vkcpinst.dll",
                                                  kmxtest::clientLibraryName().c_str()));
    }
    void TearDown() override {
        library.reset();
        clean();
    }
    static void clean() {
        kmx::RegistryKey64::recurseDeleteKey(kBrand, kmx::RootKey{HKEY_LOCAL_MACHINE});
    }
    int call(const char* name, const std::string& params) {
        return (*library)->params(name)(params.c_str());
    }
    // Both records byte for byte as the registry keeps them.
    static std::pair<kmxtest::RawValue, kmxtest::RawValue> records() {
        return {kmxtest::readStored(kmxtest::searchKeyOf(kBrand), "Search1"),
                kmxtest::readStored(kBrand + "\\Kmx\\Shared\\Settings", "HostInfo1")};
    }

    const CodePageTexts* texts = nullptr;
    kmxtest::SimulatedDevices devices{R"({"devices": []})"};
    std::unique_ptr<kmxtest::RenamedLibrary> library;
};

TEST_F(CodePageStoredTextTest, TextTheCodePageCannotReadBackIsNeverStored) {
    const std::string hostInfo = "<PcName>6869</PcName><PinNumber>1234</PinNumber>";
    ASSERT_EQ(0, call("RegisterRemoteSubnetsKmx",
                      tag("RemoteSubnets", "10.1.1.0:255.255.255.0;")));
    ASSERT_EQ(0, call("SetScannerHostInfoKmx", hostInfo + tag("CodePage", "932")));
    const auto before = records();
    ASSERT_TRUE(before.first.exists && before.second.exists);

    const struct {
        const char* exportName;
        std::string params;
    } refused[] = {
        // A lead byte at the end of a mask, of an address-only entry (stored before "|1:"), and a
        // pair the code page lacks.
        {"RegisterRemoteSubnetsKmx", tag("RemoteSubnets", "10.2.2.0:255.255.255.0\x81;")},
        {"RegisterRemoteSubnetsKmx", tag("RemoteSubnets", "10.2.2.0;10.3.3.0\x81;")},
        {"RegisterRemoteSubnetsKmx", tag("RemoteSubnets", "10.2.2.0:255.255.\x81\x7f.0;")},
        // The switch's subnet and its ports, all checked before anything is stored.
        {"SwitchAllPrintObjectPortsKmx", tag("IPADDRESS", "10.7.7.7") +
                                             tag("NETMASK", "255.255.255.0\x81") +
                                             tag("OLDPORT", "LPT1:") + tag("NEWPORT", "FILE:")},
        {"SwitchAllPrintObjectPortsKmx", tag("IPADDRESS", "10.7.7.7\x81") +
                                             tag("NETMASK", "255.255.255.0") +
                                             tag("OLDPORT", "LPT1:") + tag("NEWPORT", "FILE:")},
        {"SwitchAllPrintObjectPortsKmx", tag("IPADDRESS", "10.7.7.7") +
                                             tag("NETMASK", "255.255.255.0") +
                                             tag("OLDPORT", "LPT1:\x81") + tag("NEWPORT", "FILE:")},
        // A value of the host-info record: at its end, and a pair the code page lacks.
        {"SetScannerHostInfoKmx", hostInfo + tag("CodePage", "932") + tag("Note", "ab\x81")},
        {"SetScannerHostInfoKmx", hostInfo + tag("CodePage", "9\x81\x7f" "32")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.exportName + std::string(" ") + c.params);
        EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION, call(c.exportName, c.params));
        EXPECT_EQ(before, records());
    }

    // A later good registration is read back whole, right after the earlier one.
    EXPECT_EQ(0, call("RegisterRemoteSubnetsKmx", tag("RemoteSubnets", "10.2.2.0:255.255.0.0;")));
    EXPECT_EQ("<LocalSubnets>1</LocalSubnets><RemoteSubnets>10.1.1.0|1:255.255.255.0;"
              "10.2.2.0|1:255.255.0.0;</RemoteSubnets>",
              kmxtest::readRaw(kmxtest::searchKeyOf(kBrand), "Search1").text());
    // And a host-info record of valid double-byte text, read back whole.
    const std::string note = tag("Note", std::string(texts->share));
    EXPECT_EQ(0, call("SetScannerHostInfoKmx", hostInfo + tag("CodePage", "932") + note));
    const kmxtest::TextResult got =
        kmxtest::callOut((*library)->get<kmxtest::OutFn>("GetScannerHostInfoKmx"), 256);
    EXPECT_EQ(0, got.result);
    EXPECT_EQ(hostInfo + tag("CodePage", "932") + note, got.text);
}

// The second byte of a double-byte character is never folded as an ASCII letter: 932's
// 0x83 0x41 (katakana "a") and 0x83 0x61 (katakana "di") differ only in the case that byte would
// have as a letter.
TEST_F(CodePageSpoolerTest, DoubleByteNamesAreComparedAndFoldedAsCharacters) {
    if (texts->codePage != 932) GTEST_SKIP() << "a double-byte code page only";
    EXPECT_EQ("pc\x83\x41", kmx::RemoteSystem("PC\x83\x41").getSystemName());
    const std::wstring widePort = L"KMXCP_\u30a2";
    kmxtest::deleteLocalPort(widePort);
    ASSERT_TRUE(kmxtest::addLocalPort(widePort));
    EXPECT_TRUE(kmx::portExists(L"kmxcp_\u30a2"));
    EXPECT_FALSE(kmx::portExists(L"KMXCP_\u30c2"));
    // The switch asks the spooler for the other character's port: not listed.
    EXPECT_EQ(ERROR_UNKNOWN_PORT,
              call("SwitchAllPrintObjectPortsKmx",
                   tag("OLDPORT", "KMXCP_\x83\x61") + tag("NEWPORT", "FILE:")));
    kmxtest::deleteLocalPort(widePort);
}

// The library in a folder whose name the code page cannot hold (a user name in the temp folder,
// where the MSI bridge writes it) finds its client library beside it as from a folder of plain
// letters: it takes its own folder from the wide name, not from the ANSI one full of '?'.
class CodePageLibraryFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        texts = kmxtest::codePageTexts();
        ASSERT_NE(nullptr, texts);
    }

    // VerifyPrinterConnectedKmx from a copy of the library and the simulated client library in
    // the folder `name` below the test program's own.
    int verifyFrom(const std::wstring& name) {
        const std::wstring folder = kmx::wideFromAnsi(kmxtest::binDir()) + name + L"\\";
        const std::wstring library = folder + L"cpfoinst.dll";
        const std::wstring client = folder + L"cpfodvcm.dll";
        EXPECT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << ::GetLastError();
        EXPECT_TRUE(::CopyFileW(kmx::wideFromAnsi(kmxtest::libraryPath()).c_str(), library.c_str(),
                                FALSE));
        EXPECT_TRUE(::CopyFileW(kmx::wideFromAnsi(kmxtest::clientLibraryPath()).c_str(),
                                client.c_str(), FALSE));
        int answer = -1;
        {
            kmx::UniqueModule loaded(
                ::LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
            EXPECT_TRUE(loaded) << ::GetLastError();
            if (loaded) {
                auto call = [&](const char* name) { return kmx::findProc<int(__cdecl*)()>(loaded.get(), name); };
                EXPECT_EQ(0, call("Initialize")());
                answer = kmx::findProc<kmxtest::ParamsFn>(loaded.get(), "VerifyPrinterConnectedKmx")(
                    "<PORTNAME>NET_192.0.2.10</PORTNAME>");
                call("Uninitialize")();
            }
        }
        ::DeleteFileW(library.c_str());
        ::DeleteFileW(client.c_str());
        ::RemoveDirectoryW(folder.c_str());
        return answer;
    }

    const CodePageTexts* texts = nullptr;
    kmxtest::SimulatedDevices devices{R"({"devices": [
        {"kind": "printer", "port": "NET_192.0.2.10", "transport": "network",
         "address": "192.0.2.10", "connected": true}]})"};
};

TEST_F(CodePageLibraryFolderTest, ADeviceExportAnswersAsFromAPlainFolder) {
    const int plain = verifyFrom(L"cp-plain");
    EXPECT_EQ(0, plain);
    EXPECT_EQ(plain, verifyFrom(std::wstring(L"cp-") + texts->foreign)) << "beside the library in a folder the code page cannot name";
}

}  // namespace
