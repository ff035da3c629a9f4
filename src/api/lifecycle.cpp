// Initialize and Uninitialize: the initialised flag, and at Uninitialize the process-wide objects
// the exports made on first use. An installer that loads the library for each task would
// otherwise keep, per load, the product settings' names and a reference on the socket and
// IP-helper libraries with a socket library start-up, none of which the unload can safely give
// back: FreeLibrary and WSACleanup must not run under the loader lock, which the unload holds.
#include "api/export_frame.h"
#include "api/exports.h"
#include "net/ip_library.h"
#include "settings/localize.h"

namespace {

void releaseProcessObjects() {
    kmx::IpLibrary::release();
    kmx::Localize::release();
}

}  // namespace

KMX_EXPORT Initialize() {
    const int code = kmx::runGuarded([] { return ERROR_SUCCESS; });
    if (code == ERROR_SUCCESS) kmx::initialized = true;
    return code;
}

// While another thread is still inside an export, nothing is released: the objects stay for the
// next Initialize (or until the process ends) rather than going while in use.
KMX_EXPORT Uninitialize() {
    kmx::initialized = false;
    return kmx::runGuarded([] {
        kmx::releaseWhenIdle(releaseProcessObjects);
        return ERROR_SUCCESS;
    });
}
