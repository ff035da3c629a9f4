#include "device/device_queries.h"

#include <algorithm>
#include <limits>
#include <vector>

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

// One network query of the INA set: whether its answer is the shipped one. A failed or
// malformed answer is not.
struct NetworkAnswer {
    int result;
    bool shipped;
};

template <class Judge>
NetworkAnswer askNetwork(KmxClient& client, int device, const std::uint8_t* command, Judge judge) {
    Reply reply(commands::kNpaReplyBytes);
    const int result =
        client.exchangeNpaPrinter(device, command, commands::kNetworkQueryBytes, reply.bytes.data(),
                                  reply.capacity(), &reply.length);
    return {result, result == 0 && judge(reply.bytes.data(), reply.length)};
}

}  // namespace

int getSupportedUnicode(const char* params, const OutputBuffer& out) {
    FoundDevice scanner(lookupScanner, &KmxClient::openScanner, &KmxClient::closeScanner);
    if (const int refused = scanner.find(params, out)) return refused;
    // Room for the header on top of what the caller can take, without wrapping around.
    const std::uint64_t wanted = std::uint64_t{out.capacity()} + commands::kUnicodeHeaderBytes;
    const std::uint32_t capacity = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(wanted, std::numeric_limits<std::uint32_t>::max()));
    std::vector<std::uint8_t> reply(capacity);
    std::uint32_t replyLength = 0;
    const int result = scanner.client().exchangeDataScanner(scanner.id(), commands::kUnicodeQuery,
                                                            countOf(commands::kUnicodeQuery),
                                                            reply.data(), capacity, &replyLength);

    // A reply without meaning copies nothing and leaves the length at the 0 it was cleared to.
    const std::uint32_t header = commands::kUnicodeHeaderBytes;
    if (result == ERROR_INSUFFICIENT_BUFFER) {
        // The room given was the caller's size plus the header, so a claim of more than that
        // is the caller's buffer being too small; anything else is a reply without meaning.
        if (replyLength <= capacity) return ERROR_INVALID_DATA;
        return out.tooSmall(replyLength - header);  // the payload size needed
    }
    if (result != 0) {
        out.setLength(replyLength);  // as the client library left it
        return result;
    }
    // A reply without its header carries no payload to report.
    if (replyLength < header) return ERROR_INVALID_DATA;
    // A library that claims more than the room it was given gets 122 here, and nothing is ever
    // copied past the caller's size.
    return out.copyBytes(reply.data() + header, replyLength - header);
}

int getInaInfo(const char* params, const OutputBuffer& out) {
    FoundDevice printer(lookupPrinter, &KmxClient::openPrinter, &KmxClient::closePrinter);
    if (const int refused = printer.find(params, out)) return refused;
    KmxClient& client = printer.client();
    const int device = printer.id();
    Reply ina(commands::kBidiReplyBytes);
    const int inaResult =
        client.exchangeBidiPrinter(device, commands::kInaQuery, countOf(commands::kInaQuery),
                                   ina.bytes.data(), ina.capacity(), &ina.length);
    if (inaResult != 0 || !commands::inaSupported(ina.bytes.data(), ina.length))
        return clientAnswerCode(inaResult);

    const NetworkAnswer serverName =
        askNetwork(client, device, commands::kServerNameQuery, commands::isPrintServer);
    const NetworkAnswer zeroSetting = askNetwork(
        client, device, commands::kSettingShippedAsZeroQuery,
        [](const std::uint8_t* r, std::uint32_t n) { return commands::bigEndianValueIs(r, n, 0); });
    const NetworkAnswer oneSetting = askNetwork(
        client, device, commands::kSettingShippedAsOneQuery,
        [](const std::uint8_t* r, std::uint32_t n) { return commands::bigEndianValueIs(r, n, 1); });

    std::string text;
    setTag(text, "INASUPPORTED", "1");
    const bool shipped = serverName.shipped && zeroSetting.shipped && oneSetting.shipped;
    setTag(text, "NETDEFAULTS", shipped ? "1" : "0");
    int result = out.copyText(text);
    if (result == 0) result = clientAnswerCode(oneSetting.result);
    return result;
}

int verifyPrinterConnected(const char* params) {
    FoundDevice printer(lookupPrinter);
    if (const int refused = printer.find(params)) return refused;
    std::vector<std::uint8_t> cache(kCacheBytes, 0);
    std::uint32_t cacheLength = 0;
    return clientAnswerCode(
        printer.client().getCachePrinter(printer.id(), cache.data(), kCacheBytes, &cacheLength));
}

int getWirelessMedallionState(const char* params, const OutputBuffer& out) {
    FoundDevice printer(lookupPrinter, &KmxClient::openPrinter, &KmxClient::closePrinter);
    if (const int refused = printer.find(params, out)) return refused;
    Reply state(commands::kBidiReplyBytes);
    const int exchanged = printer.client().exchangeBidiPrinter(
        printer.id(), commands::kWirelessQuery, countOf(commands::kWirelessQuery),
        state.bytes.data(), state.capacity(), &state.length);
    if (exchanged != 0) {
        // The query's failure is the answer whatever the size: 122 would promise that a retry
        // at *length succeeds. The empty text still goes where it fits, *length 1.
        static_cast<void>(out.copyText(""));
        return clientAnswerCode(exchanged);
    }
    return out.copyText(commands::wirelessStateText(state.bytes.data(), state.length));
}

}  // namespace kmx
