// Texts an installer on a Western, Polish, Russian or Japanese Windows passes, each as the bytes of
// its ANSI code page and as the characters it means, for the code page this process runs in.
// Tests run under several code pages (Wine takes a process's code page from LC_ALL); when the test
// sets KMX_EXPECT_ACP, the process must really run in that code page.
#pragma once

#include <windows.h>

namespace kmxtest {

struct CodePageTexts {
    UINT codePage;
    const char* printer;  // a printer name
    const wchar_t* widePrinter;
    const char* share;  // a share name, also the share part of a port name
    const wchar_t* wideShare;
    const char* path;  // a program path
    const wchar_t* widePath;
    const char* invalid;     // text that is not valid in the code page, or null
    const wchar_t* foreign;  // characters the code page has no form for
};

// The row of this process's code page; null (and a test failure) when there is none, or when the
// process does not run in the code page KMX_EXPECT_ACP names.
const CodePageTexts* codePageTexts();

// Characters no tested code page holds, for fields that must come back exactly.
constexpr wchar_t kForeignComment[] = L"Etage 2 \u4e2d\u6587 \u20ac \u20aa";
constexpr wchar_t kForeignLocation[] = L"\u0141\u00f3d\u017a \u20aa \u0416";

}  // namespace kmxtest
