#include "device/friendly_name.h"

#include <cstring>
#include <vector>

#include "contract/output_buffer.h"
#include "contract/return_codes.h"
#include "contract/tagged.h"
#include "device/device_port.h"

namespace kmx {

namespace {

// The one property descriptor, for reading and for writing.
const char kMdnsNameProperty[] =
    "<Name>MdnsName</Name><Type>String</Type><Access>Writeable</Access>";
constexpr std::uint32_t kMaxNameBytes = 1024;

}  // namespace

int getDeviceFriendlyName(HMODULE ownModule, const char* params, char* buffer, std::uint32_t size,
                          std::uint32_t* length) {
    int device = 0;
    if (const int refused =
            findQueriedDevice(params, buffer, size, length, lookupPrinter, ownModule, device))
        return refused;
    KmxClient client(ownModule, "", 0);

    std::vector<char> reply(kMaxNameBytes, 0);
    std::uint32_t replyLength = 0;
    const int result = client.getStringPrinter(device, kMdnsNameProperty, reply.data(),
                                               kMaxNameBytes, &replyLength);
    if (result != 0) return result;
    std::string out;
    setTag(out, "MDNSNAME", std::string(reply.data(), strnlen(reply.data(), kMaxNameBytes)));
    return copyTextOut(out, buffer, size, length);
}

int setDeviceFriendlyName(HMODULE ownModule, const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string port, name;
    if (!readPortName(params, port)) return ERROR_INVALID_PARAMETER;
    if (!getTag(params, "MDNSNAME", name) || name.empty()) return ERROR_INVALID_PARAMETER;
    int device = 0;
    if (const int found = findDeviceBehind(lookupPrinter, ownModule, port, device)) return found;
    KmxClient client(ownModule, "", 0);
    return client.setStringPrinter(device, kMdnsNameProperty, name.c_str(),
                                   static_cast<std::uint32_t>(name.size() + 1));
}

}  // namespace kmx
