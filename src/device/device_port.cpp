#include "device/device_port.h"

#include <cstring>

#include "contract/output_buffer.h"
#include "contract/return_codes.h"
#include "contract/tagged.h"

namespace kmx {

bool readPortName(const char* params, std::string& port) {
    return getTag(params, "PORTNAME", port) && !port.empty();
}

int findDeviceBehind(DeviceLookup lookup, HMODULE ownModule, const std::string& port, int& device) {
    device = 0;
    const int result = lookup(ownModule, port, &device);
    if (device != 0) return ERROR_SUCCESS;  // judged by the id, not the result
    return result == ERROR_MOD_NOT_FOUND || result == ERROR_PROC_NOT_FOUND ? result : ERROR_UNKNOWN_PORT;
}

int findQueriedDevice(const char* params, DeviceLookup lookup, HMODULE ownModule, int& device) {
    device = 0;
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string port;
    if (!readPortName(params, port)) return ERROR_INVALID_PARAMETER;
    return findDeviceBehind(lookup, ownModule, port, device);
}

int findQueriedDevice(const char* params, void* buffer, std::uint32_t size, std::uint32_t* length,
                      DeviceLookup lookup, HMODULE ownModule, int& device) {
    device = 0;
    if (!params || !buffer || !length || lengthInsideBuffer(buffer, size, length))
        return ERROR_INVALID_PARAMETER;
    std::memset(buffer, 0, size);
    *length = 0;
    return findQueriedDevice(params, lookup, ownModule, device);
}

DeviceSession::DeviceSession(HMODULE ownModule, DeviceLookup lookup, Opener open, Opener close)
    : ownModule_(ownModule), lookup_(lookup), open_(open), close_(close), client_(ownModule, "", 0) {}

DeviceSession::~DeviceSession() {
    if (opened_) (client_.*close_)(device_);
}

int DeviceSession::start(const char* params) {
    return openFound(findQueriedDevice(params, lookup_, ownModule_, device_));
}

int DeviceSession::start(const char* params, void* buffer, std::uint32_t size,
                         std::uint32_t* length) {
    return openFound(findQueriedDevice(params, buffer, size, length, lookup_, ownModule_, device_));
}

int DeviceSession::startAt(const std::string& port) {
    return openFound(findDeviceBehind(lookup_, ownModule_, port, device_));
}

int DeviceSession::openFound(int found) {
    if (found != 0 || !open_) return found;
    const int result = (client_.*open_)(device_);
    opened_ = result == 0;
    return clientAnswerCode(result);
}

}  // namespace kmx
