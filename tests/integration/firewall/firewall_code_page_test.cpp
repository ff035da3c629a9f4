// Program paths and display names in the installer's ANSI code page reach both firewall
// generations as the characters they mean. Run per code page (see CMakeLists.txt); the texts are
// those of support/code_page_texts.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "firewall_fixture.h"
#include "support/code_page_texts.h"

namespace kmxtest {

namespace {

using FirewallCodePageChild = FirewallExportTest;

// A null name leaves the DISPLAYNAME tag out, the form the removals below use. The bytes go in
// unconverted, so they stay text of the code page.
std::string tags(const char* path, const char* name) {
    std::string params = std::string("<PROGRAMPATH>") + path + "</PROGRAMPATH>";
    return name ? params + "<DISPLAYNAME>" + name + "</DISPLAYNAME>" : params;
}

// A BSTR as the double's journal writes it.
std::string journalText(const std::wstring& text) {
    std::string out = "\"";
    for (wchar_t c : text) {
        if (c < 0x100) {
            out += static_cast<char>(c);
        } else {
            // Seven bytes are needed at most: backslash, u, four digits (wchar_t has 16 bits on
            // Windows) and the terminator.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}

bool journaled(const std::vector<std::string>& journal, const std::string& line) {
    return std::find(journal.begin(), journal.end(), line) != journal.end();
}

TEST_F(FirewallCodePageChild, TextReachesTheFirewallAsItsCharacters) {
    const CodePageTexts* texts = codePageTexts();
    ASSERT_NE(nullptr, texts);
    // The low byte is the major version: 5 for Windows XP takes the journal branch, 6 for Vista
    // the rules branch. The top bit marks the Windows 9x family, which has no rules either.
    const bool ruleBased = ::GetVersion() & 0x80000000 ? false : LOBYTE(::GetVersion()) >= 6;
    EXPECT_EQ(0, add(tags(texts->path, texts->printer).c_str()));
    if (ruleBased) {
        const std::vector<fwdouble::StoredRule> rules = firewall.rules();
        // Has to end the test on a mismatch, as rules[0] is read next.
        ASSERT_EQ(1u, rules.size());
        EXPECT_EQ(std::wstring(texts->widePath), rules[0].applicationName);
        EXPECT_EQ(std::wstring(texts->widePrinter), rules[0].name);
    } else {
        const std::vector<std::string> journal = firewall.journal();
        EXPECT_TRUE(journaled(journal, "INetFwAuthorizedApplication::put_ProcessImageFileName(" +
                                           journalText(texts->widePath) + ")"));
        EXPECT_TRUE(journaled(journal, "INetFwAuthorizedApplication::put_Name(" +
                                           journalText(texts->widePrinter) + ")"));
    }
    firewall.clearJournal();
    EXPECT_EQ(0, remove(tags(texts->path, nullptr).c_str()));
    // A removal goes through the per-profile list in both generations, so this line is expected
    // whichever branch ran above.
    EXPECT_TRUE(journaled(firewall.journal(), "INetFwAuthorizedApplications::Remove(" +
                                                  journalText(texts->widePath) + ")"));
    EXPECT_TRUE(firewall.rules().empty());

    if (!texts->invalid) return;
    // Not text of the code page: nothing reaches the firewall beyond the availability probe.
    firewall.clearJournal();
    EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION, add(tags(texts->invalid, texts->printer).c_str()));
    EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION, add(tags(texts->path, texts->invalid).c_str()));
    EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION, remove(tags(texts->invalid, nullptr).c_str()));
    // The journal is not cleared between the three calls, so it holds one probe for each and
    // nothing else.
    EXPECT_EQ(profileWorker() + profileWorker() + profileWorker(), firewall.journal());
}

TEST(FirewallCodePages, BothGenerationsInThisCodePage) {
    for (const char* version : {"winxp", "vista"}) {
        SCOPED_TRACE(version);
        // The fixture skips its tests outside a child process, so the checks above only run when
        // launched from here, once per version.
        expectChildPassed(runTestsInChild("FirewallCodePageChild.*", version));
    }
}

}  // namespace

}  // namespace kmxtest
