#include "device/friendly_name.h"

#include <cstring>
#include <vector>

#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "device/device_port.h"

namespace kmx {

namespace {

// The one property descriptor, for reading and for writing.
const char kMdnsNameProperty[] =
    "<Name>MdnsName</Name><Type>String</Type><Access>Writeable</Access>";
constexpr std::uint32_t kFirstReadBytes = 1024;
// A name the device claims to be longer than this is not a name.
constexpr std::uint32_t kMaxNameBytes = 64 * 1024;

}  // namespace

int getDeviceFriendlyName(const char* params, const OutputBuffer& out) {
    FoundDevice printer(lookupPrinter);
    if (const int refused = printer.find(params, out)) return refused;
    KmxClient& client = printer.client();
    const int device = printer.id();

    // Most names fit the first read. A longer one is read again with the size the library asks
    // for: its 122 is about this library's buffer, never the caller's.
    std::vector<char> reply(kFirstReadBytes, 0);
    std::uint32_t replyLength = 0;
    int result = client.getStringPrinter(device, kMdnsNameProperty, reply.data(),
                                         kFirstReadBytes, &replyLength);
    if (result == ERROR_INSUFFICIENT_BUFFER) {
        if (replyLength <= kFirstReadBytes || replyLength > kMaxNameBytes)
            return ERROR_INVALID_DATA;
        reply.assign(replyLength, 0);
        result = client.getStringPrinter(device, kMdnsNameProperty, reply.data(), replyLength,
                                         &replyLength);
        if (result == ERROR_INSUFFICIENT_BUFFER) return ERROR_INVALID_DATA;  // it keeps growing
    }
    if (result != 0) return result;
    std::string text;
    setTag(text, "MDNSNAME", std::string(reply.data(), strnlen(reply.data(), reply.size())));
    return out.copyText(text);
}

int setDeviceFriendlyName(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string port, name;
    if (!readPortName(params, port)) return ERROR_INVALID_PARAMETER;
    if (!getTag(params, "MDNSNAME", name) || name.empty()) return ERROR_INVALID_PARAMETER;
    FoundDevice printer(lookupPrinter);
    if (const int found = printer.findAt(port)) return found;
    return clientAnswerCode(
        printer.client().setStringPrinter(printer.id(), kMdnsNameProperty, name.c_str(),
                                          static_cast<std::uint32_t>(name.size() + 1)));
}

}  // namespace kmx
