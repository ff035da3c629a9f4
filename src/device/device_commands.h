// The command bytes the device queries send, and how their replies are judged. Plain data and
// plain functions: the reply rules are tested without a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kmx::commands {

// In the A5 frames the second and third bytes give, big-endian, the count of bytes that follow.
inline constexpr std::uint8_t kUnicodeQuery[] = {0x1B, 0x43, 0x53, 0x00, 0x00, 0x00, 0x80, 0x00};
inline constexpr std::uint8_t kInaQuery[] = {0xA5, 0x00, 0x07, 0x50, 0xE0,
                                             0x81, 0x00, 0x02, 0x05, 0x20};
inline constexpr std::uint8_t kWirelessQuery[] = {0xA5, 0x00, 0x07, 0x50, 0xE0,
                                                  0x81, 0x00, 0x02, 0x05, 0x27};
// The three network queries whose answers together tell whether the device still has its
// network defaults: its server name (as shipped: "print server"), and two settings whose
// shipped values are 0 and 1. They differ in their last byte, the setting asked for.
inline constexpr std::uint8_t kServerNameQuery[] = {0xA5, 0x00, 0x06, 0x50, 0xE0,
                                                    0xD7, 0x00, 0x28, 0x08};
inline constexpr std::uint8_t kSettingShippedAsZeroQuery[] = {0xA5, 0x00, 0x06, 0x50, 0xE0,
                                                              0xD7, 0x00, 0x28, 0x22};
inline constexpr std::uint8_t kSettingShippedAsOneQuery[] = {0xA5, 0x00, 0x06, 0x50, 0xE0,
                                                             0xD7, 0x00, 0x28, 0x02};
inline constexpr std::uint32_t kNetworkQueryBytes = sizeof kServerNameQuery;
static_assert(sizeof kSettingShippedAsZeroQuery == kNetworkQueryBytes &&
              sizeof kSettingShippedAsOneQuery == kNetworkQueryBytes);

inline constexpr std::size_t kUnicodeHeaderBytes = 8;
inline constexpr std::size_t kBidiReplyBytes = 32;
inline constexpr std::size_t kNpaReplyBytes = 1024;

// Each judges a reply the exchange answered 0 for; `reply` holds `length` valid bytes of a buffer
// of the size the query uses.
bool inaSupported(const std::uint8_t* reply, std::uint32_t length);
bool isPrintServer(const std::uint8_t* reply, std::uint32_t length);    // the server name's
bool bigEndianValueIs(const std::uint8_t* reply, std::uint32_t length,  // the settings'
                      std::uint32_t expected);

// <NETMODE>..</NETMODE><INAREADY>..</INAREADY><ACTIVELINK>..</ACTIVELINK>, or "" when the reply
// is not the 14-byte wireless answer.
std::string wirelessStateText(const std::uint8_t* reply, std::uint32_t length);

}  // namespace kmx::commands
