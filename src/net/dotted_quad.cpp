#include "net/dotted_quad.h"

#include <cstdio>

namespace kmx {

std::uint32_t classfulMask(std::uint32_t address) {
    if ((address & 0x80000000u) == 0) return 0xFF000000u;
    if ((address & 0xC0000000u) == 0x80000000u) return 0xFFFF0000u;
    if ((address & 0xE0000000u) == 0xC0000000u) return 0xFFFFFF00u;
    return 0;
}

std::string formatDottedQuad(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

}  // namespace kmx
