// The host-info record: hex names, the default record, PINs and the parameters of a set.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>

#include "contract/tagged.h"
#include "device/host_info_record.h"
#include "fuzz_check.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // upper case is never written
}

// Appends to bytes, so callers pass an empty string. On a bad digit it returns false and leaves
// there what it had decoded so far.
bool hexDecode(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2) return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high << 4 | low);
    }
    return true;
}

void checkHex(const std::string& text) {
    std::string decoded;
    KMX_FUZZ_CHECK(hexDecode(kmx::hexEncode(text), decoded));
    // hexEncode also encodes a closing zero byte: "A" gives "4100" and empty text gives "00".
    KMX_FUZZ_CHECK(decoded == text + std::string(1, '\0'));
}

void checkDefaultRecord(const std::string& name, unsigned codePage, const std::string& pin) {
    const std::string record = kmx::defaultHostInfo(name, codePage, pin);
    // The name is cut before it is encoded, so a 20-byte name gives 14 bytes and the closing zero,
    // 30 digits in all.
    const std::string hex = kmx::hexEncode(name.substr(0, 14));
    KMX_FUZZ_CHECK(record == "<PcName>" + hex + "</PcName><CodePage>" + std::to_string(codePage) +
                                 "</CodePage><PinNumber>" + pin + "</PinNumber>");
    // The name's first 14 bytes come back from the record, whatever bytes the name holds.
    std::string read, decoded;
    KMX_FUZZ_CHECK(kmx::getTag(record, "PcName", read) && hexDecode(read, decoded));
    KMX_FUZZ_CHECK(decoded == name.substr(0, 14) + std::string(1, '\0'));
    KMX_FUZZ_CHECK(kmx::getTag(record, "CodePage", read) && read == std::to_string(codePage));
    // A value ends at the first close marker, so a pin holding one would be read back short.
    if (pin.find("</PinNumber>") == std::string::npos)
        KMX_FUZZ_CHECK(kmx::getTag(record, "PinNumber", read) && read == pin);
}

void checkPin(const std::string& pin) {
    // std::stoi throws on text without a number, so only accepted PINs go further.
    if (!kmx::isFourDigitPin(pin)) return;
    // A PIN is its own number written with four digits.
    const int number = std::stoi(pin);
    char written[8];
    std::snprintf(written, sizeof written, "%04d", number);
    // The range is tested as well because "-123" prints as "-123" again and would pass the
    // comparison alone; "+123" prints as "0123" and fails it.
    KMX_FUZZ_CHECK(number >= 0 && number <= 9999 && pin == written);
}

void checkSplit(const std::string& params) {
    // Marked starting values show whether a refused call left both outputs alone.
    std::string record = "\x01record", port = "\x01port";
    const bool accepted = kmx::splitHostInfoParams(params, record, port);
    std::string expectedPort, expectedRecord = params;
    // PORTNAME may be missing: expectedPort then stays empty, and the record can still be
    // accepted.
    kmx::getTag(params, "PORTNAME", expectedPort);
    kmx::removeTag(expectedRecord, "PORTNAME");
    // Stored only when every reader reads the record alike: plain tagged text, each field once.
    bool complete = kmx::isPlainTaggedText(expectedRecord);
    for (const char* tag : {"PcName", "PinNumber", "CodePage"}) {
        // The literal is in two parts because a hex escape takes in every hex digit after it, here
        // the "ab" of "absent".
        std::string sole = "\x01" "absent";
        // getSoleTag can succeed without finding the tag, so an unchanged sole counts as a missing
        // field. A single missing field makes complete false for good.
        complete = kmx::getSoleTag(expectedRecord, tag, sole) && sole != "\x01" "absent" && complete;
    }
    KMX_FUZZ_CHECK(accepted == complete);
    if (!accepted) {
        KMX_FUZZ_CHECK(record == "\x01record" && port == "\x01port");
        return;
    }
    KMX_FUZZ_CHECK(port == expectedPort && record == expectedRecord);
    KMX_FUZZ_CHECK(record.size() <= params.size());
    for (const char* tag : {"PcName", "PinNumber", "CodePage"}) {
        std::string first, sole;
        KMX_FUZZ_CHECK(kmx::getTag(record, tag, first) && kmx::getSoleTag(record, tag, sole));
        KMX_FUZZ_CHECK(first == sole && kmx::isPlainValue(first));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const unsigned codePage = input.ConsumeIntegral<unsigned>();
    const std::string name = input.ConsumeRandomLengthString(40);
    const std::string pin = input.ConsumeRandomLengthString(8);
    // Takes all that is left, so it has to come after the other draws.
    const std::string params = input.ConsumeRemainingBytesAsString();

    checkHex(name);
    checkDefaultRecord(name, codePage, pin);
    checkPin(pin);
    checkSplit(params);
    return 0;
}
