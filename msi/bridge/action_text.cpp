/*
 * Works on strings alone, around the call of the export: it first splits the ignore-failure tag
 * from the action's data, and later builds the log line, hides PINs and escapes the text. An
 * incomplete tag makes parsing fall back to passing the data on unchanged, while an unclosed PIN
 * element makes hiding cover more, not less.
 */
#include "action_text.h"

#include "api/client_library_exports.h"
#include "contract/return_codes.h"

namespace kmxmsi {

const char kIgnoreFailureTag[] = "KMXIGNOREFAILURE";

namespace {

template <class Text>
Text textOf(const std::string& ascii) {
    return Text(ascii.begin(), ascii.end());
}

}  // namespace

ActionInput parseActionInput(const std::wstring& data) {
    ActionInput input;
    input.params = data;
    const std::wstring open = textOf<std::wstring>('<' + std::string(kIgnoreFailureTag) + '>');
    const std::wstring close = textOf<std::wstring>("</" + std::string(kIgnoreFailureTag) + '>');
    // The comparison stops at the data's end, so empty or short data simply differs and is passed
    // on whole, as is data with a space before the tag.
    if (data.compare(0, open.size(), open) != 0) return input;
    const std::size_t end = data.find(close, open.size());
    if (end == std::wstring::npos) return input;
    // Exactly 1 counts: 0 or an empty value leaves the flag false, yet the tag is still cut off
    // below.
    input.ignoreFailure = data.compare(open.size(), end - open.size(), L"1") == 0;
    // Removed, not passed on: exports that store their text as a record must not keep it.
    input.params.erase(0, end + close.size());
    return input;
}

std::wstring escapeForInstallerLog(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'[' || c == L']' || c == L'{' || c == L'}') {
            out += L"[\\";
            out += c;
            out += L']';
        } else {
            out += c;
        }
    }
    return out;
}

template <class Text>
Text withPinHidden(const Text& text) {
    const Text open = textOf<Text>("<PinNumber>"), close = textOf<Text>("</PinNumber>");
    const Text hidden = textOf<Text>("(hidden)");
    Text out;
    std::size_t from = 0;
    for (std::size_t start; (start = text.find(open, from)) != Text::npos;) {
        const std::size_t value = start + open.size();
        const std::size_t end = text.find(close, value);
        // An element left open hides the rest: the end of the PIN cannot be told.
        out.append(text, from, value - from).append(hidden);
        if (end == Text::npos) return out;
        // Resuming at the closing tag, not after it, lets the next append copy that tag into the
        // output.
        from = end;
    }
    return out.append(text, from, Text::npos);
}
// The template's body is visible only here, so the two instantiations the header declares extern
// must be made here for callers to link.
template std::string withPinHidden(const std::string&);
template std::wstring withPinHidden(const std::wstring&);

std::wstring decimalText(long value) {
    return textOf<std::wstring>(std::to_string(value));
}

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that byte 0xE9 gives the indexes 14 and 9 and not a negative one.
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool usesClientLibrary(const std::string& exportName) {
#define KMXMSI_USES_CLIENT(name) if (exportName == #name) return true;
    KMX_CLIENT_LIBRARY_EXPORTS(KMXMSI_USES_CLIENT)
#undef KMXMSI_USES_CLIENT
    return false;
}

std::string callLine(const std::string& exportName, int code, const std::string& systemText) {
    std::string line = exportName + " -> " + std::to_string(code);
    if (const kmx::ReturnCodeInfo* info = kmx::describeReturnCode(code)) {
        line += ' ' + std::string(info->name) + ": " + info->meaning;
    } else {
        line += ": " + (systemText.empty() ? std::string("no text") : systemText);
    }
    return line;
}

}  // namespace kmxmsi
