#include "windows/ansi_text.h"

#include <windows.h>

#include <cwchar>

#include "foundation/exception.h"
#include "windows/text_calls.h"

namespace kmx {

namespace {

#ifndef WC_ERR_INVALID_CHARS
#define WC_ERR_INVALID_CHARS 0x00000080
#endif

[[noreturn]] void noTranslation(const char* what) {
    KMX_THROW(Win32Exception, what, ERROR_NO_UNICODE_TRANSLATION);
}

// The flag asked for is one this system does not know: NT 4 refuses MB_ERR_INVALID_CHARS, and
// 95 and NT 4 have no WC_NO_BEST_FIT_CHARS.
bool flagRefused() {
    return ::GetLastError() == ERROR_INVALID_FLAGS;
}

// `text` read in the ANSI code page with `flags`; false with the system's error when it fails.
bool widen(const std::string& text, DWORD flags, std::wstring& out) {
    out.clear();
    const int length = static_cast<int>(text.size());
    const int size = systemTextCalls.toWide(CP_ACP, flags, text.data(), length, nullptr, 0);
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    return systemTextCalls.toWide(CP_ACP, flags, text.data(), length, &out[0], size) == size;
}

// `text` written in the ANSI code page with `flags`; false when it fails (the system's error) or
// when a character needed the default character (ERROR_NO_UNICODE_TRANSLATION). `askDefault`:
// whether the question may be asked at all (not for UTF-8).
bool narrowWith(const wchar_t* text, int length, DWORD flags, bool askDefault, std::string& out) {
    out.clear();
    BOOL usedDefault = FALSE;
    BOOL* ask = askDefault ? &usedDefault : nullptr;
    const int size =
        systemTextCalls.toAnsi(CP_ACP, flags, text, length, nullptr, 0, nullptr, ask);
    if (size > 0 && !usedDefault) {
        out.resize(static_cast<std::size_t>(size));
        if (systemTextCalls.toAnsi(CP_ACP, flags, text, length, &out[0], size, nullptr, ask) ==
                size &&
            !usedDefault)
            return true;
    }
    if (usedDefault) ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
}

// Narrow text of exactly the characters of `text`, or false. With UTF-8 as the ANSI code page
// (an option of Windows 10) the default-character question may not be asked; every character
// but a lone surrogate has a form there, and WC_ERR_INVALID_CHARS refuses those.
bool narrow(const wchar_t* text, int length, std::string& out) {
    out.clear();
    if (length == 0) return true;
    if (::GetACP() == CP_UTF8) return narrowWith(text, length, WC_ERR_INVALID_CHARS, false, out);
    if (narrowWith(text, length, WC_NO_BEST_FIT_CHARS, true, out)) return true;
    if (!flagRefused()) return false;
    // Without the flag a character may come out as a look-alike ("L" for "\u0141") rather than
    // the default character: the text is exact only when it reads back as itself.
    std::wstring back;
    return narrowWith(text, length, 0, true, out) && widen(out, 0, back) &&
           back.compare(0, back.size(), text, static_cast<std::size_t>(length)) == 0;
}

}  // namespace

std::wstring wideFromAnsi(const std::string& text) {
    std::wstring wide;
    if (text.empty()) return wide;
    if (widen(text, MB_ERR_INVALID_CHARS, wide)) return wide;
    if (flagRefused()) {
        // Without the flag an invalid byte is dropped or read as some character: the text is
        // valid only when that reads back as the very bytes given.
        std::string back;
        if (widen(text, 0, wide) &&
            narrowWith(wide.data(), static_cast<int>(wide.size()), 0, true, back) && back == text)
            return wide;
    }
    noTranslation("wideFromAnsi() text not valid in the ANSI code page");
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

}  // namespace kmx
