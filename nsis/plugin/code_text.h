// One line of text for a code a plugin function answered, in the script's own character width.
#pragma once

#include "script_call.h"

namespace kmxnsis {

// "CODE NAME: meaning" for a code of the library's table; "CODE: <system text>" for another
// number, the system's text in the script's width; a negative code (the library could not be
// used) names the Windows error behind it.
ScriptString codeText(int code);

// `text` read as a code: an optional '-' and decimal digits, within the range of a code. False
// for anything else (empty text, spaces, "12abc", a number out of range).
bool parseCode(const ScriptString& text, int& code);

}  // namespace kmxnsis
