// The crossing between the script's text and the library's 8-bit text in the installer's ANSI
// code page. A Unicode installer's text goes through the library's one strict conversion: a
// character the code page cannot hold is refused (Win32Exception 1113), never replaced by a
// look-alike that would name another program or printer. An ANSI installer's text is already in
// the code page and passes as it is.
#pragma once

#include "script_call.h"

#include <string>

namespace kmxnsis {

std::string libraryTextOf(const ScriptString& text);
ScriptString scriptTextOf(const std::string& text);

}  // namespace kmxnsis
