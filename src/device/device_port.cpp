#include "device/device_port.h"

#include "api/return_codes.h"
#include "api/tagged.h"

namespace kmx {

bool readPortName(const char* params, std::string& port) {
    return getTag(params, "PORTNAME", port) && !port.empty();
}

int findDeviceBehind(DeviceLookup lookup, HMODULE ownModule, const std::string& port,
                     int& device) {
    device = 0;
    const int result = lookup(ownModule, port, &device);
    if (device != 0) return kSuccess;  // judged by the id, not the result
    return result == kModNotFound || result == kProcNotFound ? result : kUnknownPort;
}

}  // namespace kmx
