#include "replies.h"

#include <algorithm>

namespace kmxsim {

namespace {

// The device side of the protocol is written here on its own, not shared with the library, so a
// wrong byte on either side shows up in the tests instead of agreeing with itself.
const Bytes kUnicodeQuery = {0x1B, 0x43, 0x53, 0x00, 0x00, 0x00, 0x80, 0x00};
const Bytes kInaQuery = {0xA5, 0x00, 0x07, 0x50, 0xE0, 0x81, 0x00, 0x02, 0x05, 0x20};
const Bytes kWirelessQuery = {0xA5, 0x00, 0x07, 0x50, 0xE0, 0x81, 0x00, 0x02, 0x05, 0x27};
const Bytes kNetworkQuery1 = {0xA5, 0x00, 0x06, 0x50, 0xE0, 0xD7, 0x00, 0x28, 0x08};
const Bytes kNetworkQuery2 = {0xA5, 0x00, 0x06, 0x50, 0xE0, 0xD7, 0x00, 0x28, 0x22};
const Bytes kNetworkQuery3 = {0xA5, 0x00, 0x06, 0x50, 0xE0, 0xD7, 0x00, 0x28, 0x02};

// An A5 reply frame: the command's first bytes with the big-endian count of what follows the
// count field, then the payload.
Bytes frame(const Bytes& command, std::size_t headerBytes, const Bytes& payload) {
    Bytes reply(command.begin(), command.begin() + static_cast<std::ptrdiff_t>(headerBytes));
    reply.insert(reply.end(), payload.begin(), payload.end());
    const std::size_t following = reply.size() - 3;
    reply[1] = static_cast<std::uint8_t>(following >> 8);
    reply[2] = static_cast<std::uint8_t>(following);
    return reply;
}

Bytes bigEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

}  // namespace

std::optional<Bytes> replyTo(const Device& device, const Bytes& command) {
    auto raw = device.replies.find(toHex(command.data(), command.size()));
    if (raw != device.replies.end()) return raw->second;

    if (command == kUnicodeQuery && device.unicodePayload) {
        Bytes reply(8, 0);  // header: status and reserved bytes
        reply.insert(reply.end(), device.unicodePayload->begin(), device.unicodePayload->end());
        return reply;
    }
    if (command == kInaQuery && device.ina) {
        // 12 bytes: the 10 command bytes, a status byte, then 1 = INA supported.
        return frame(command, 10, {0x00, static_cast<std::uint8_t>(device.ina->supported ? 1 : 0)});
    }
    if (command == kWirelessQuery && device.wireless) {
        // 14 bytes: the command, a status byte, then mode, ready and link.
        return frame(command, 10,
                     {0x00, device.wireless->mode, device.wireless->ready, device.wireless->link});
    }
    if (device.ina && device.ina->supported) {
        if (command == kNetworkQuery1) {
            // 23 bytes: 9 command bytes, a status byte, a 13-byte zero-padded text.
            Bytes text(13, 0);
            std::copy_n(device.ina->serverName.begin(),
                        std::min<std::size_t>(12, device.ina->serverName.size()), text.begin());
            Bytes payload = {0x00};
            payload.insert(payload.end(), text.begin(), text.end());
            return frame(command, 9, payload);
        }
        if (command == kNetworkQuery2 || command == kNetworkQuery3) {
            Bytes payload = {0x00};
            Bytes value =
                bigEndian(command == kNetworkQuery2 ? device.ina->query2 : device.ina->query3);
            payload.insert(payload.end(), value.begin(), value.end());
            return frame(command, 9, payload);  // 14 bytes
        }
    }
    return std::nullopt;
}

}  // namespace kmxsim
