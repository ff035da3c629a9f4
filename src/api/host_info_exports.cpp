// The exports that keep this computer's host-info record and present it to the scanners.
#include "api/export_frame.h"
#include "api/exports.h"
#include "device/host_info.h"

using kmx::exportFrame;

KMX_EXPORT GetScannerHostInfoKmx(char* buffer, std::uint32_t size, std::uint32_t* length) {
    return exportFrame([&] { return kmx::getScannerHostInfo({buffer, size, length}); });
}

KMX_EXPORT SetScannerHostInfoKmx(const char* params) {
    return exportFrame([&] { return kmx::setScannerHostInfo(params); });
}
