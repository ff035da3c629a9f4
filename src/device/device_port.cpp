#include "device/device_port.h"

#include "api/tagged.h"

namespace kmx {

bool readPortName(const char* params, std::string& port) {
    return getTag(params, "PORTNAME", port) && !port.empty();
}

int findDeviceBehind(DeviceLookup lookup, HMODULE ownModule, const std::string& port) {
    int device = 0;
    lookup(ownModule, port, &device);  // judged by the id, not the result
    return device;
}

}  // namespace kmx
