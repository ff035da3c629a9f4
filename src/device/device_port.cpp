/*
 * Turns a port name into a device ready for use: both find overloads lead to findAt, whose lookup
 * result openFound either passes back or follows with the open. Destruction undoes only an open
 * that succeeded.
 */
#include "device/device_port.h"

#include "contract/return_codes.h"
#include "contract/tagged.h"

namespace kmx {

bool readPortName(const char* params, std::string& port) {
    return getTag(params, "PORTNAME", port) && !port.empty();
}

int findDeviceBehind(DeviceLookup lookup, const std::string& port, int& device) {
    // Zero means no device below, so an id left from before must not survive a failed lookup.
    device = 0;
    const int result = lookup(port, &device);
    if (device != 0) return ERROR_SUCCESS;  // judged by the id, not the result
    return result == ERROR_MOD_NOT_FOUND || result == ERROR_PROC_NOT_FOUND ? result : ERROR_UNKNOWN_PORT;
}

FoundDevice::FoundDevice(DeviceLookup lookup, Opener open, Opener close)
    : lookup_(lookup), open_(open), close_(close), client_(KmxClient::forLocalComputer()) {}

FoundDevice::~FoundDevice() {
    if (opened_) (client_.*close_)(id_);
}

int FoundDevice::find(const char* params) {
    std::string port;
    if (!params || !readPortName(params, port)) return ERROR_INVALID_PARAMETER;
    return findAt(port);
}

int FoundDevice::find(const char* params, const OutputBuffer& out) {
    // Must precede clear(), which writes through both pointers.
    if (!params || out.check() != 0) return ERROR_INVALID_PARAMETER;
    out.clear();
    return find(params);
}

int FoundDevice::findAt(const std::string& port) {
    return openFound(findDeviceBehind(lookup_, port, id_));
}

int FoundDevice::openFound(int found) {
    if (found != 0 || !open_) return found;
    const int result = (client_.*open_)(id_);
    // Stays false after a failed open, so the destructor does not close a device that was never
    // opened.
    opened_ = result == 0;
    return clientAnswerCode(result);
}

}  // namespace kmx
