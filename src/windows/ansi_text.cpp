#include "windows/ansi_text.h"

#include <windows.h>

#include <cwchar>

#include "foundation/exception.h"

namespace kmx {

namespace {

#ifndef WC_ERR_INVALID_CHARS
#define WC_ERR_INVALID_CHARS 0x00000080
#endif

[[noreturn]] void noTranslation(const char* what) {
    KMX_THROW(Win32Exception, what, ERROR_NO_UNICODE_TRANSLATION);
}

// Narrow text of exactly the characters of `text`, or false. With UTF-8 as the ANSI code page
// (an option of Windows 10) the default-character question may not be asked; every character
// but a lone surrogate has a form there, and WC_ERR_INVALID_CHARS refuses those.
bool narrow(const wchar_t* text, int length, std::string& out) {
    out.clear();
    if (length == 0) return true;
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* askDefault = utf8 ? nullptr : &usedDefault;
    const int size =
        ::WideCharToMultiByte(CP_ACP, flags, text, length, nullptr, 0, nullptr, askDefault);
    if (size <= 0 || usedDefault) return false;
    out.resize(static_cast<std::size_t>(size));
    return ::WideCharToMultiByte(CP_ACP, flags, text, length, &out[0], size, nullptr,
                                 askDefault) == size &&
           !usedDefault;
}

}  // namespace

std::wstring wideFromAnsi(const std::string& text) {
    std::wstring wide;
    if (text.empty()) return wide;
    const int length = static_cast<int>(text.size());
    const int size =
        ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) noTranslation("wideFromAnsi() text not valid in the ANSI code page");
    wide.resize(static_cast<std::size_t>(size));
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, &wide[0],
                              size) != size)
        noTranslation("wideFromAnsi() text not valid in the ANSI code page");
    return wide;
}

std::string ansiFromWide(const wchar_t* text) {
    std::string out;
    if (!text) return out;
    if (!narrow(text, static_cast<int>(std::wcslen(text)), out))
        noTranslation("ansiFromWide() text without a form in the ANSI code page");
    return out;
}

std::string ansiFromWide(const std::wstring& text) {
    return ansiFromWide(text.c_str());
}

bool fitsAnsi(const wchar_t* text) {
    std::string ignored;
    return !text || narrow(text, static_cast<int>(std::wcslen(text)), ignored);
}

}  // namespace kmx
