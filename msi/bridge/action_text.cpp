#include "action_text.h"

#include "contract/return_codes.h"
#include "contract/tagged.h"

namespace kmxmsi {

const char kIgnoreFailureTag[] = "KMXIGNOREFAILURE";

ActionInput parseActionInput(const std::string& data) {
    ActionInput input;
    input.params = data;
    std::string value;
    if (kmx::getTag(data, kIgnoreFailureTag, value)) {
        input.ignoreFailure = value == "1";
        // Removed, not passed on: exports that store their text as a record must not keep it.
        kmx::removeTag(input.params, kIgnoreFailureTag);
    }
    return input;
}

std::string escapeForInstallerLog(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '[' || c == ']' || c == '{' || c == '}') {
            out += "[\\";
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

std::string withPinHidden(const std::string& text) {
    static const std::string open = "<PinNumber>", close = "</PinNumber>";
    std::string out;
    std::size_t from = 0;
    for (std::size_t start; (start = text.find(open, from)) != std::string::npos;) {
        const std::size_t value = start + open.size();
        const std::size_t end = text.find(close, value);
        // An element left open hides the rest: the end of the PIN cannot be told.
        out.append(text, from, value - from).append("(hidden)");
        if (end == std::string::npos) return out;
        from = end;
    }
    return out.append(text, from, std::string::npos);
}

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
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
