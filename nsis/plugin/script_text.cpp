/*
 * Converts script text to and from the ANSI code page, or just copies it when built without
 * UNICODE.
 */
#include "script_text.h"

#ifdef UNICODE
#include "windows/ansi_text.h"
#endif

namespace kmxnsis {

#ifdef UNICODE

std::string libraryTextOf(const ScriptString& text) {
    // A failed conversion raises before answerOf opens the library.
    return kmx::ansiFromWide(text);
}

ScriptString scriptTextOf(const std::string& text) {
    return kmx::wideFromAnsi(text);
}

#else

std::string libraryTextOf(const ScriptString& text) {
    return text;
}

ScriptString scriptTextOf(const std::string& text) {
    // ScriptString is std::string here.
    return text;
}

#endif

}  // namespace kmxnsis
