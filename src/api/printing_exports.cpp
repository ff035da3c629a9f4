// The exports that share a local printer and check a printer share on another computer.
#include "api/export_frame.h"
#include "api/exports.h"
#include "integration/printing/printer_share.h"
#include "integration/printing/remote_system.h"

using kmx::exportFrame;

KMX_EXPORT SharePrinter(const char* params) {
    return exportFrame([&] { return kmx::sharePrinter(params); });
}

KMX_EXPORT VerifySharedPrinter(const char* params) {
    return exportFrame([&] { return kmx::verifySharedPrinter(params); });
}
