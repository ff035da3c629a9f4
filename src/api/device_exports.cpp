// The exports that ask a device about itself or change its friendly name.
#include "api/export_frame.h"
#include "api/exports.h"
#include "device/device_queries.h"
#include "device/friendly_name.h"

using kmx::exportFrame;
using kmx::ownModule;

KMX_EXPORT GetSupportedUnicodeKmx(const char* params, void* buffer, std::uint32_t size,
                                  std::uint32_t* length) {
    return exportFrame([&] {
        return kmx::getSupportedUnicode(ownModule, params, {buffer, size, length});
    });
}

KMX_EXPORT GetINAInfoKmx(const char* params, char* buffer, std::uint32_t size,
                         std::uint32_t* length) {
    return exportFrame([&] { return kmx::getInaInfo(ownModule, params, {buffer, size, length}); });
}

KMX_EXPORT VerifyPrinterConnectedKmx(const char* params) {
    return exportFrame([&] { return kmx::verifyPrinterConnected(ownModule, params); });
}

KMX_EXPORT GetWirelessMedallionStateKmx(const char* params, char* buffer, std::uint32_t size,
                                        std::uint32_t* length) {
    return exportFrame([&] {
        return kmx::getWirelessMedallionState(ownModule, params, {buffer, size, length});
    });
}

KMX_EXPORT GetDeviceFriendlyNameKmx(const char* params, char* buffer, std::uint32_t size,
                                    std::uint32_t* length) {
    return exportFrame([&] {
        return kmx::getDeviceFriendlyName(ownModule, params, {buffer, size, length});
    });
}

KMX_EXPORT SetDeviceFriendlyNameKmx(const char* params) {
    return exportFrame([&] { return kmx::setDeviceFriendlyName(ownModule, params); });
}
