// Text of the 8-bit interface handed to a wide-character Windows call: converted in the system
// ANSI code page, as the system's own 8-bit calls convert it.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// Bytes the code page does not map become what the system's own conversion makes of them.
inline std::wstring widenAnsi(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int units = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, &wide[0], units);
    return wide;
}

}  // namespace kmx
