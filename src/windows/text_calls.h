// The two system conversions the ANSI text crossing makes, reached through one table. The shipped
// library's table (text_calls.cpp) names the system's own functions, so the normal path costs the
// same indirect call as the import itself; a test program that defines `systemTextCalls` itself
// links its own in place of that file, and so can make the conversions refuse a flag as the
// oldest systems do.
#pragma once

#include <windows.h>

namespace kmx {

struct TextCalls {
    int(WINAPI* toWide)(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out,
                        int size);
    int(WINAPI* toAnsi)(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out,
                        int size, LPCSTR defaultChar, LPBOOL usedDefault);
};

extern const TextCalls systemTextCalls;

}  // namespace kmx
