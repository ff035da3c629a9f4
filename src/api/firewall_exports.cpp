// The exports that let the product's programs through Windows Firewall and record whether
// program and peer-to-peer exceptions are wanted.
#include "api/export_frame.h"
#include "api/exports.h"
#include "integration/firewall/firewall_exceptions.h"

using kmx::exportFrame;

KMX_EXPORT AddProgramFirewallException(const char* params) {
    return exportFrame([&] { return kmx::addProgramFirewallException(params); });
}

KMX_EXPORT RemoveProgramFirewallException(const char* params) {
    return exportFrame([&] { return kmx::removeProgramFirewallException(params); });
}

KMX_EXPORT CreateP2PExceptions() {
    return exportFrame([&] { return kmx::createP2PExceptions(); });
}

KMX_EXPORT EnableFirewallExceptionsKmx(const char* params) {
    return exportFrame([&] { return kmx::enableFirewallExceptions(params); });
}
