// A module's file name as text. GetModuleFileName leaves its buffer unterminated when the name
// fills it (XP and earlier), so nobody reads that buffer directly.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// True and the full path of `module` (null: the program); false with the thread's last error
// set when the system cannot tell it. A name longer than MAX_PATH comes back cut at MAX_PATH.
inline bool moduleFileName(HMODULE module, std::string& path) {
    char buffer[MAX_PATH + 1] = {};
    const DWORD n = ::GetModuleFileNameA(module, buffer, MAX_PATH);
    if (n == 0) return false;
    path.assign(buffer, n < MAX_PATH ? n : MAX_PATH);
    return true;
}

// The same in UTF-16, which keeps every character of the folders' names (the ANSI call gives
// '?' for one outside the code page). False with ERROR_CALL_NOT_IMPLEMENTED on 95, 98 and Me,
// whose wide call is a stub.
inline bool moduleFileName(HMODULE module, std::wstring& path) {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD n = ::GetModuleFileNameW(module, buffer, MAX_PATH);
    if (n == 0) return false;
    path.assign(buffer, n < MAX_PATH ? n : MAX_PATH);
    return true;
}

// The part of `path` after its last backslash.
inline std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
inline std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace kmx
