// A file call with a path, made wide, and made again with the path in the ANSI code page where
// the system has only the ANSI call: the 9x family answers ERROR_CALL_NOT_IMPLEMENTED for the
// wide file calls. The path goes through the library's one conversion; one that the code page
// cannot hold names no file there, and the call fails with 1113.
#pragma once

#include <windows.h>

#include <string>

#include "foundation/exception.h"
#include "windows/ansi_text.h"

namespace kmxmsi {

// `wide(const wchar_t*)` and `ansi(const char*)` are the two forms of one call; answers what
// the form that ran answered, with its last error.
template <class Wide, class Ansi>
auto withPath(const std::wstring& path, Wide wide, Ansi ansi) -> decltype(wide(path.c_str())) {
    ::SetLastError(ERROR_SUCCESS);
    const auto answer = wide(path.c_str());
    if (::GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return answer;
    std::string narrow;
    try {
        narrow = kmx::ansiFromWide(path);
    } catch (const kmx::Exception& e) {
        ::SetLastError(static_cast<DWORD>(e.getErrorCode()));
        return answer;
    }
    return ansi(narrow.c_str());
}

}  // namespace kmxmsi
