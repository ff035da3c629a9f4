// The network exports: remote subnets for the network transport's device search, and moving a
// device's printers to its new port.
#include "api/export_frame.h"
#include "api/exports.h"
#include "integration/ports/port_switch.h"
#include "net/remote_subnets.h"

using kmx::exportFrame;

KMX_EXPORT RegisterRemoteSubnetsKmx(const char* params) {
    return exportFrame([&] { return kmx::registerRemoteSubnets(params); });
}

KMX_EXPORT SwitchAllPrintObjectPortsKmx(const char* params) {
    return exportFrame([&] { return kmx::switchAllPrintObjectPorts(params); });
}
