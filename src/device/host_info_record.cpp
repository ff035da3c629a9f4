#include "device/host_info_record.h"

#include "contract/tagged.h"

namespace kmx {

namespace {
constexpr std::size_t kNameCharacters = 14;
}  // namespace

std::string hexEncode(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text + std::string(1, '\0')) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string defaultHostInfo(const std::string& name, unsigned codePage, const std::string& pin) {
    std::string record;
    setTag(record, "PcName", hexEncode(name.substr(0, kNameCharacters)));
    setTag(record, "CodePage", std::to_string(codePage));
    setTag(record, "PinNumber", pin);
    return record;
}

bool isFourDigitPin(const std::string& pin) {
    if (pin.size() != 4) return false;
    for (char c : pin)
        if (c < '0' || c > '9') return false;
    return true;
}

bool splitHostInfoParams(const std::string& params, std::string& record, std::string& port) {
    // The tags are looked for in what would be stored: tags written inside the PORTNAME element
    // go with it, and a record without them would be handed out as this computer's.
    std::string stored = params;
    removeTag(stored, "PORTNAME");
    if (!isPlainTaggedText(stored)) return false;
    std::string field;
    for (const char* tag : {"PcName", "PinNumber", "CodePage"})
        if (!getSoleTag(stored, tag, field) || !getTag(stored, tag, field)) return false;
    port.clear();
    getTag(params, "PORTNAME", port);
    record = std::move(stored);
    return true;
}

}  // namespace kmx
