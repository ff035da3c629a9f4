/*
 * Holds a failure's message, code and raise location, and renders the code as text: the base class
 * as a bare number, the two subclasses with a prefix and the Windows message that systemErrorText
 * formats into a fixed buffer.
 */
#include "foundation/exception.h"

#include <windows.h>

#include <algorithm>

namespace kmx {

Exception::Exception(const std::string& message, int errorCode, const std::string& sourceFile,
                     int sourceLine)
    : message(message), errorCode(errorCode), sourceFile(sourceFile), sourceLine(sourceLine) {}

std::string Exception::getErrorText() const {
    return errorCode == 0 ? std::string() : std::to_string(errorCode);
}

int Exception::getErrorCode() const {
    return errorCode;
}

std::string Exception::getMessage() const {
    return message;
}

std::string Win32Exception::getErrorText() const {
    if (errorCode == 0) return std::string();
    return "Win32(" + std::to_string(errorCode) + ") " + systemErrorText(errorCode);
}

std::string WinSockException::getErrorText() const {
    return "WINSOCK(" + std::to_string(errorCode) + ") " + systemErrorText(errorCode);
}

std::string systemErrorText(int code) {
    // Without FORMAT_MESSAGE_IGNORE_INSERTS, a system text containing %1 would need arguments, and
    // none are passed.
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    constexpr DWORD englishUs = 1033;
    char buffer[256];
    DWORD written = ::FormatMessageA(flags, nullptr, static_cast<DWORD>(code), englishUs, buffer,
                                     sizeof buffer, nullptr);
    // A text too long for the 256-byte buffer also ends here, as does a code with no English text.
    if (written == 0) return "Error getting message:" + std::to_string(::GetLastError());
    std::string text(buffer, written);
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
        text.end());
    return text;
}

}  // namespace kmx
