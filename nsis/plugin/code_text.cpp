#include "code_text.h"

#include "script_text.h"

#include "contract/return_codes.h"

#include <climits>

namespace kmxnsis {

namespace {

ScriptString asciiText(const std::string& text) {
    return ScriptString(text.begin(), text.end());
}

// The system's text for a Windows error, on one line, in the script's width: English where the
// system has it, as the table's texts are; otherwise in the language the system picks for
// language 0 (a Windows without English messages). Both widths read the same room.
ScriptString systemText(DWORD code) {
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    constexpr DWORD languages[] = {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0};
    TCHAR buffer[512];
    DWORD written = 0;
    for (const DWORD language : languages) {
        written = ::FormatMessage(flags, nullptr, code, language, buffer,
                                  sizeof buffer / sizeof *buffer, nullptr);
        if (written != 0) break;
    }
    if (written == 0) return asciiText("Error getting message:" + std::to_string(::GetLastError()));
    ScriptString line;
    for (DWORD i = 0; i < written; ++i)
        if (buffer[i] != TEXT('\r') && buffer[i] != TEXT('\n')) line += buffer[i];
    return line;
}

}  // namespace

ScriptString codeText(int code) {
    const ScriptString number = asciiText(std::to_string(code));
    if (const kmx::ReturnCodeInfo* info = kmx::describeReturnCode(code))
        return number + scriptTextOf(std::string(" ") + info->kitName + ": " + info->meaning);
    if (code < 0)
        return number + asciiText(": the library could not be used: ") +
               systemText(static_cast<DWORD>(-static_cast<long long>(code)));
    return number + asciiText(": ") + systemText(static_cast<DWORD>(code));
}

bool parseCode(const ScriptString& text, int& code) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    if (i == text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    code = static_cast<int>(value);
    return true;
}

}  // namespace kmxnsis
