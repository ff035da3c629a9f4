#include "device/device_queries.h"

#include <cstring>
#include <limits>
#include <vector>

#include "contract/output_buffer.h"
#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "device/device_commands.h"
#include "device/device_port.h"

namespace kmx {

namespace {

constexpr std::uint32_t kCacheBytes = 2048;

template <std::size_t N>
std::uint32_t countOf(const std::uint8_t (&)[N]) {
    return static_cast<std::uint32_t>(N);
}

// A reply buffer and its length, both zeroed for each exchange.
struct Reply {
    explicit Reply(std::size_t capacity) : bytes(capacity, 0) {}
    std::uint32_t capacity() const { return static_cast<std::uint32_t>(bytes.size()); }
    std::vector<std::uint8_t> bytes;
    std::uint32_t length = 0;
};

// One network query of the INA set; a failed or malformed answer leaves its condition false.
struct NetworkAnswer {
    int result;
    bool holds;
};

template <class Judge>
NetworkAnswer askNetwork(KmxClient& client, int device, const std::uint8_t* command, Judge judge) {
    Reply reply(commands::kNpaReplyBytes);
    const int result = client.exchangeNpaPrinter(device, command, 9, reply.bytes.data(),
                                                 reply.capacity(), &reply.length);
    return {result, result == 0 && judge(reply.bytes.data(), reply.length)};
}

}  // namespace

int getSupportedUnicode(HMODULE ownModule, const char* params, void* buffer, std::uint32_t size,
                        std::uint32_t* length) {
    DeviceSession session(ownModule, lookupScanner, &KmxClient::openScanner,
                          &KmxClient::closeScanner);
    if (const int refused = session.start(params, buffer, size, length)) return refused;
    KmxClient& client = session.client();
    const int device = session.device();
    // Room for the header on top of what the caller can take, without wrapping around.
    const std::uint64_t wanted = std::uint64_t{size} + commands::kUnicodeHeaderBytes;
    const std::uint32_t capacity = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(wanted, std::numeric_limits<std::uint32_t>::max()));
    std::vector<std::uint8_t> reply(capacity);
    const int result = client.exchangeDataScanner(device, commands::kUnicodeQuery,
                                                  countOf(commands::kUnicodeQuery), reply.data(),
                                                  capacity, length);

    const std::uint32_t header = commands::kUnicodeHeaderBytes;
    if (result == ERROR_INSUFFICIENT_BUFFER) {
        // The room given was the caller's size plus the header, so a claim of more than that
        // is the caller's buffer being too small; anything else is a reply without meaning.
        if (*length <= capacity) {
            *length = 0;
            return ERROR_INVALID_DATA;
        }
        *length -= header;  // the payload size needed
    } else if (result == 0) {
        if (*length < header) {
            // A reply without its header carries no payload to report.
            *length = 0;
            return ERROR_INVALID_DATA;
        }
        const std::uint32_t payload = *length - header;
        if (payload > size) {
            // The library claims more than the room it was given: never copy past `size`.
            *length = payload;
            return ERROR_INSUFFICIENT_BUFFER;
        }
        std::memcpy(buffer, reply.data() + header, payload);
        *length = payload;
    }
    return result;
}

int getInaInfo(HMODULE ownModule, const char* params, char* buffer, std::uint32_t size,
               std::uint32_t* length) {
    DeviceSession session(ownModule, lookupPrinter, &KmxClient::openPrinter,
                          &KmxClient::closePrinter);
    if (const int refused = session.start(params, buffer, size, length)) return refused;
    KmxClient& client = session.client();
    const int device = session.device();
    Reply ina(commands::kBidiReplyBytes);
    const int inaResult =
        client.exchangeBidiPrinter(device, commands::kInaQuery, countOf(commands::kInaQuery),
                                   ina.bytes.data(), ina.capacity(), &ina.length);
    if (inaResult != 0 || !commands::inaSupported(ina.bytes.data(), ina.length))
        return clientAnswerCode(inaResult);

    const NetworkAnswer name =
        askNetwork(client, device, commands::kNetworkQuery1, commands::isPrintServer);
    const NetworkAnswer address = askNetwork(
        client, device, commands::kNetworkQuery2,
        [](const std::uint8_t* r, std::uint32_t n) { return commands::bigEndianValueIs(r, n, 0); });
    const NetworkAnswer mode = askNetwork(
        client, device, commands::kNetworkQuery3,
        [](const std::uint8_t* r, std::uint32_t n) { return commands::bigEndianValueIs(r, n, 1); });

    std::string out;
    setTag(out, "INASUPPORTED", "1");
    setTag(out, "NETDEFAULTS", name.holds && address.holds && mode.holds ? "1" : "0");
    int result = copyTextOut(out, buffer, size, length);
    if (result == 0) result = clientAnswerCode(mode.result);
    return result;
}

int verifyPrinterConnected(HMODULE ownModule, const char* params) {
    DeviceSession session(ownModule, lookupPrinter);
    if (const int refused = session.start(params)) return refused;
    std::vector<std::uint8_t> cache(kCacheBytes, 0);
    std::uint32_t cacheLength = 0;
    return clientAnswerCode(session.client().getCachePrinter(session.device(), cache.data(),
                                                             kCacheBytes, &cacheLength));
}

int getWirelessMedallionState(HMODULE ownModule, const char* params, char* buffer,
                              std::uint32_t size, std::uint32_t* length) {
    DeviceSession session(ownModule, lookupPrinter, &KmxClient::openPrinter,
                          &KmxClient::closePrinter);
    if (const int refused = session.start(params, buffer, size, length)) return refused;
    Reply state(commands::kBidiReplyBytes);
    const int exchanged = session.client().exchangeBidiPrinter(
        session.device(), commands::kWirelessQuery, countOf(commands::kWirelessQuery), state.bytes.data(),
        state.capacity(), &state.length);
    const std::string out =
        exchanged == 0 ? commands::wirelessStateText(state.bytes.data(), state.length) : "";
    const int copied = copyTextOut(out, buffer, size, length);
    return copied != 0 ? copied : clientAnswerCode(exchanged);
}

}  // namespace kmx
