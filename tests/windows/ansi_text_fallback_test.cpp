// The one text conversion on systems that refuse its strict flags: NT 4 answers
// ERROR_INVALID_FLAGS for MB_ERR_INVALID_CHARS, 95 and NT 4 for WC_NO_BEST_FIT_CHARS. This
// program defines the conversion's table of system calls itself (in place of the library's
// text_calls.cpp), so it can refuse those flags as those systems do while the real conversions
// of Wine do the rest. Run once per code page (CMakeLists.txt: LC_ALL chooses it).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/exception.h"
#include "support/code_page_texts.h"
#include "windows/ansi_text.h"
#include "windows/text_calls.h"

namespace {

// What the stand-ins refuse, and how often they did.
struct Refusal {
    bool strictFlags = false;
    int refused = 0;
} refusal;

int WINAPI toWide(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int size) {
    if (refusal.strictFlags && (flags & MB_ERR_INVALID_CHARS)) {
        ++refusal.refused;
        ::SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return ::MultiByteToWideChar(codePage, flags, text, length, out, size);
}

int WINAPI toAnsi(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int size,
                  LPCSTR defaultChar, LPBOOL usedDefault) {
    if (refusal.strictFlags && (flags & WC_NO_BEST_FIT_CHARS)) {
        ++refusal.refused;
        ::SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return ::WideCharToMultiByte(codePage, flags, text, length, out, size, defaultChar,
                                 usedDefault);
}

}  // namespace

namespace kmx {
const TextCalls systemTextCalls = {&toWide, &toAnsi};
}  // namespace kmx

namespace {

using kmxtest::CodePageTexts;

int codeOf(void (*step)(const std::string&, const std::wstring&), const std::string& narrow,
           const std::wstring& wide) {
    try {
        step(narrow, wide);
        return 0;
    } catch (const kmx::Exception& failure) {
        return failure.getErrorCode();
    }
}

void toWideStep(const std::string& narrow, const std::wstring&) {
    kmx::wideFromAnsi(narrow);
}
void toAnsiStep(const std::string&, const std::wstring& wide) {
    kmx::ansiFromWide(wide);
}

// Bytes that are no text of the code page, beyond the table's own: a lead byte with a trail byte
// that cannot follow it, and a lone lead byte before ASCII (932 only).
std::vector<std::string> invalidTexts(const CodePageTexts& texts) {
    std::vector<std::string> invalid;
    if (texts.invalid) invalid.push_back(texts.invalid);
    if (texts.codePage == 932) {
        invalid.push_back("ab\x81\x7f" "cd");
        invalid.push_back("ab\x81;");
    }
    return invalid;
}

class AnsiTextFallbackTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        texts = kmxtest::codePageTexts();
        ASSERT_NE(nullptr, texts);
        refusal = Refusal{GetParam(), 0};
    }
    void TearDown() override { refusal = Refusal{}; }
    const CodePageTexts* texts = nullptr;
};

// With the strict flags refused or not, every text comes out the same: valid text converted
// exactly both ways, invalid bytes and characters without an exact form refused (1113).
TEST_P(AnsiTextFallbackTest, AnswersAlikeWithTheStrictFlagsOrWithout) {
    const std::pair<const char*, const wchar_t*> valid[] = {
        {texts->printer, texts->widePrinter},
        {texts->share, texts->wideShare},
        {texts->path, texts->widePath},
        {"plain ASCII ?", L"plain ASCII ?"},
    };
    for (const auto& pair : valid) {
        SCOPED_TRACE(pair.first);
        EXPECT_EQ(std::wstring(pair.second), kmx::wideFromAnsi(pair.first));
        EXPECT_EQ(std::string(pair.first), kmx::ansiFromWide(pair.second));
    }
    for (const std::string& bytes : invalidTexts(*texts)) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION, codeOf(toWideStep, bytes, L""));
    }
    // Characters the code page lacks: without WC_NO_BEST_FIT_CHARS "\u0141" would come out as
    // a look-alike "L" in 1252, which the read-back shows.
    const std::wstring foreign[] = {texts->foreign, std::wstring(L"a") + texts->foreign + L"b",
                                    L"x\u20aa"};
    for (const std::wstring& wide : foreign) {
        EXPECT_EQ(ERROR_NO_UNICODE_TRANSLATION, codeOf(toAnsiStep, "", wide));
    }
    if (GetParam()) EXPECT_LT(0, refusal.refused);  // the refusals were met, and converted around
    else EXPECT_EQ(0, refusal.refused);
}

INSTANTIATE_TEST_SUITE_P(StrictFlags, AnsiTextFallbackTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Refused" : "Accepted";
                         });

}  // namespace
