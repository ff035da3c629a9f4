// ASCII letter case, independent of any locale or code page: names the library compares or
// lower-cases (local ids, brand codes, port and computer names) must behave the same on every
// system, including 9x, which has no invariant locale. Bytes outside A-Z are left as they are.
#pragma once

#include <string>

namespace kmx {

inline char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string asciiLower(std::string text) {
    for (char& c : text) c = asciiLower(c);
    return text;
}

// Whole texts equal when A-Z and a-z count as the same.
inline bool equalsAsciiIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (asciiLower(*a) != asciiLower(*b)) return false;
    return *a == *b;
}

}  // namespace kmx
