// The exports that create spooler ports: one pointing at a printer share on another computer,
// and one of the product's own port monitor.
#include "api/export_frame.h"
#include "api/exports.h"
#include "integration/ports/kmx_port.h"
#include "integration/ports/p2p_port.h"

using kmx::exportFrame;

KMX_EXPORT CreateP2PPort(const char* params) {
    return exportFrame([&] { return kmx::createP2PPort(params); });
}

KMX_EXPORT AddPortKmx(const char* params) {
    return exportFrame([&] { return kmx::addPortKmx(params); });
}
