#include "code_text.h"

#include "script_text.h"

#include "contract/return_codes.h"
#include "foundation/exception.h"

#include <climits>

namespace kmxnsis {

namespace {

ScriptString asciiText(const std::string& text) {
    return ScriptString(text.begin(), text.end());
}

// The system's English text for a Windows error, on one line, in the script's width.
ScriptString systemText(DWORD code) {
#ifdef UNICODE
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    constexpr DWORD englishUs = 1033;
    wchar_t buffer[512];
    const DWORD written =
        ::FormatMessageW(flags, nullptr, code, englishUs, buffer, sizeof buffer / sizeof *buffer, nullptr);
    if (written == 0) return asciiText("Error getting message:" + std::to_string(::GetLastError()));
    ScriptString text(buffer, written);
    ScriptString line;
    for (wchar_t c : text)
        if (c != L'\r' && c != L'\n') line += c;
    return line;
#else
    return kmx::systemErrorText(static_cast<int>(code));
#endif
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
