// IPv4 addresses and masks as the library handles them: unsigned 32-bit values in host byte
// order, the most significant byte first in the dotted text.
#pragma once

#include <cstdint>
#include <string>

namespace kmx {

// The mask of the address's class: 255.0.0.0 (A), 255.255.0.0 (B), 255.255.255.0 (C), and 0 for
// everything from 224.0.0.0 up.
std::uint32_t classfulMask(std::uint32_t address);
// "%d.%d.%d.%d", most significant byte first.
std::string formatDottedQuad(std::uint32_t address);
// The socket library's inet_addr in host order: 0xFFFFFFFF for a text it cannot parse (and for
// 255.255.255.255 itself). Reaches the socket library through IpLibrary, which may raise its
// set-up failure.
std::uint32_t parseDottedQuad(const std::string& text);

}  // namespace kmx
