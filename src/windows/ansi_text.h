// The one crossing between the installer's 8-bit text and the UTF-16 of the wide Windows calls.
// Every export takes its text in the process's ANSI code page (CP_ACP); wherever that text is
// handed to a wide call, or a wide answer becomes text we store, compare or hand back, it goes
// through these two functions and nowhere else. Where the system refuses the strict flags
// (ERROR_INVALID_FLAGS: MB_ERR_INVALID_CHARS on NT 4, WC_NO_BEST_FIT_CHARS on 95 and NT 4) the
// same rules hold: the text is converted without the flag and kept only when it converts back
// to exactly what was given.
#pragma once

#include <string>

namespace kmx {

// `text` read in the ANSI code page. Raises Win32Exception 1113 (ERROR_NO_UNICODE_TRANSLATION)
// when it is not valid there (a lead byte of code page 932 with no trail byte, say): a guess
// would name another file, printer or port.
std::wstring wideFromAnsi(const std::string& text);

// `text` written in the ANSI code page. Raises Win32Exception 1113 when a character has no form
// there: a '?' or a look-alike in its place would be stored or compared as another name.
std::string ansiFromWide(const std::wstring& text);
std::string ansiFromWide(const wchar_t* text);  // null reads as empty

}  // namespace kmx
