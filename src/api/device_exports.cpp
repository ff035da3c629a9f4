// The exports that ask a device about itself or change its friendly name.
#include "api/export_frame.h"
#include "api/exports.h"
#include "device/device_queries.h"
#include "device/friendly_name.h"

using kmx::exportFrame;

// The lambda may capture by reference because exportFrame runs it before returning. The buffer
// arguments are handed on as one group, and only once the initialised flag is seen set: before
// Initialize, even a call with null pointers answers 1359.
KMX_EXPORT GetSupportedUnicodeKmx(const char* params, void* buffer, std::uint32_t size,
                                  std::uint32_t* length) {
    return exportFrame([&] {
        return kmx::getSupportedUnicode(params, {buffer, size, length});
    });
}

KMX_EXPORT GetINAInfoKmx(const char* params, char* buffer, std::uint32_t size,
                         std::uint32_t* length) {
    return exportFrame([&] { return kmx::getInaInfo(params, {buffer, size, length}); });
}

// There is no buffer to fill, so the return code is the whole answer.
KMX_EXPORT VerifyPrinterConnectedKmx(const char* params) {
    return exportFrame([&] { return kmx::verifyPrinterConnected(params); });
}

KMX_EXPORT GetWirelessMedallionStateKmx(const char* params, char* buffer, std::uint32_t size,
                                        std::uint32_t* length) {
    return exportFrame([&] {
        return kmx::getWirelessMedallionState(params, {buffer, size, length});
    });
}

KMX_EXPORT GetDeviceFriendlyNameKmx(const char* params, char* buffer, std::uint32_t size,
                                    std::uint32_t* length) {
    return exportFrame([&] {
        return kmx::getDeviceFriendlyName(params, {buffer, size, length});
    });
}

// Goes through the same frame as the queries, so an exception while renaming also reaches the
// caller as a nonzero code.
KMX_EXPORT SetDeviceFriendlyNameKmx(const char* params) {
    return exportFrame([&] { return kmx::setDeviceFriendlyName(params); });
}
