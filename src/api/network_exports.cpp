// The export that registers remote subnets for the network transport's device search.
#include "api/export_frame.h"
#include "api/exports.h"
#include "net/remote_subnets.h"

using kmx::exportFrame;
using kmx::ownModule;

KMX_EXPORT RegisterRemoteSubnetsKmx(const char* params) {
    return exportFrame([&] { return kmx::registerRemoteSubnets(ownModule, params); });
}
