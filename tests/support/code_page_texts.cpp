#include "support/code_page_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kmxtest {

namespace {

// 932: the second byte of katakana "so" (0x83 0x5C) is the byte of a backslash, and a lone lead
// byte 0x83 is no text at all. 1252: 0x80 is the euro sign.
const CodePageTexts kTexts[] = {
    {1252, "Drucker \x80 B\xfcro", L"Drucker \u20ac B\u00fcro", "Caf\xe9\x80", L"Caf\u00e9\u20ac",
     "C:\\kmx\\scan\x80\x93.exe", L"C:\\kmx\\scan\u20ac\u201c.exe", nullptr,
     L"\u0141\u00f3d\u017a"},
    {1250, "Drukarka \xa3\xf3" "d\x9f", L"Drukarka \u0141\u00f3d\u017a", "\xa3\xf3" "d\x9f",
     L"\u0141\u00f3d\u017a", "C:\\kmx\\\xbf\xf3\xb3w.exe", L"C:\\kmx\\\u017c\u00f3\u0142w.exe",
     nullptr, L"\u4e2d"},
    {1251, "\xcf\xf0\xe8\xed\xf2\xe5\xf0", L"\u041f\u0440\u0438\u043d\u0442\u0435\u0440",
     "\xcf\xe5\xf7\xe0\xf2\xfc", L"\u041f\u0435\u0447\u0430\u0442\u044c",
     "C:\\kmx\\\xf1\xea\xe0\xed.exe", L"C:\\kmx\\\u0441\u043a\u0430\u043d.exe", nullptr,
     L"\u00e9"},
    {932, "\x83v\x83\\\x83\x93 A", L"\u30d7\u30bd\u30f3 A", "\x83v\x83\\\x83\x93",
     L"\u30d7\u30bd\u30f3", "C:\\zq\\\x83v\x83\\\x83\x93.exe", L"C:\\zq\\\u30d7\u30bd\u30f3.exe",
     "C:\\zq\\\x83", L"\u0141"},
};

}  // namespace

const CodePageTexts* codePageTexts() {
    const UINT running = ::GetACP();
    if (const char* expected = std::getenv("KMX_EXPECT_ACP")) {
        EXPECT_EQ(static_cast<UINT>(std::atoi(expected)), running)
            << "the process does not run in the code page its test names";
        if (static_cast<UINT>(std::atoi(expected)) != running) return nullptr;
    }
    for (const CodePageTexts& row : kTexts)
        if (row.codePage == running) return &row;
    ADD_FAILURE() << "no texts for code page " << running;
    return nullptr;
}

}  // namespace kmxtest
