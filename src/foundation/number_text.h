// Unsigned numbers as text, in decimal or hex (lower case), with zeros in front up to a least
// number of digits. The few places that write numbers into text use this rather than the C
// run-time's printf family, whose standard-conforming form links a floating-point formatter of
// about 95 KB into every binary that calls it.
#pragma once

#include <string>

namespace kmx {

inline std::string digitsOf(unsigned long value, unsigned base, unsigned leastDigits = 1) {
    char reversed[32];
    unsigned n = 0;
    do {
        reversed[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    std::string text(n < leastDigits ? leastDigits - n : 0, '0');
    while (n > 0) text += reversed[--n];
    return text;
}

inline std::string decimal(unsigned long value, unsigned leastDigits = 1) {
    return digitsOf(value, 10, leastDigits);
}

inline std::string hex(unsigned long value, unsigned leastDigits = 1) {
    return digitsOf(value, 16, leastDigits);
}

}  // namespace kmx
