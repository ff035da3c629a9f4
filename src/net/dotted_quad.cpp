/*
 * Derives the classful mask of an IPv4 address from its leading bits and formats addresses as
 * text: 0xC0A80105 has the mask 0xFFFFFF00 and reads 192.168.1.5.
 */
#include "net/dotted_quad.h"

#include "foundation/number_text.h"

namespace kmx {

std::uint32_t classfulMask(std::uint32_t address) {
    if ((address & 0x80000000u) == 0) return 0xFF000000u;
    if ((address & 0xC0000000u) == 0x80000000u) return 0xFFFF0000u;
    if ((address & 0xE0000000u) == 0xC0000000u) return 0xFFFFFF00u;
    return 0;
}

std::string formatDottedQuad(std::uint32_t address) {
    return decimal(address >> 24) + '.' + decimal((address >> 16) & 0xFF) + '.' +
           decimal((address >> 8) & 0xFF) + '.' + decimal(address & 0xFF);
}

}  // namespace kmx
