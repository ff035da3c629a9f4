/*
 * Judges device replies by exact length before reading fixed offsets, so a reply of another size
 * yields false or empty text without being indexed.
 */
#include "device/device_commands.h"

#include <cstring>

#include "contract/tagged.h"

namespace kmx::commands {

bool inaSupported(const std::uint8_t* reply, std::uint32_t length) {
    return length == 12 && reply[11] == 1;
}

bool isPrintServer(const std::uint8_t* reply, std::uint32_t length) {
    if (length != 23) return false;
    const char* text = reinterpret_cast<const char*>(reply + 10);
    // The scan is bounded by the full reply buffer, not by `length`, so `reply` must point to
    // kNpaReplyBytes readable bytes.
    return std::string(text, strnlen(text, kNpaReplyBytes - 10)) == "print server";
}

bool bigEndianValueIs(const std::uint8_t* reply, std::uint32_t length, std::uint32_t expected) {
    if (length != 14) return false;
    // Widened before shifting, since a promoted signed int could overflow at 24 bits. Bytes 0, 0,
    // 1, 2 give 258.
    const std::uint32_t value = std::uint32_t{reply[10]} << 24 | std::uint32_t{reply[11]} << 16 |
                                std::uint32_t{reply[12]} << 8 | reply[13];
    return value == expected;
}

std::string wirelessStateText(const std::uint8_t* reply, std::uint32_t length) {
    std::string out;
    if (length != 14) return out;
    setTag(out, "NETMODE", std::to_string(reply[11]));
    setTag(out, "INAREADY", std::to_string(reply[12]));
    setTag(out, "ACTIVELINK", std::to_string(reply[13]));
    return out;
}

}  // namespace kmx::commands
