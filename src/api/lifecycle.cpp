// Initialize and Uninitialize: the initialised flag and nothing else. Every export builds what it
// needs for its own call, so there is nothing to prepare or release here.
#include "api/export_frame.h"
#include "api/exports.h"

KMX_EXPORT Initialize() {
    const int code = kmx::runGuarded([] { return ERROR_SUCCESS; });
    if (code == ERROR_SUCCESS) kmx::initialized = true;
    return code;
}

KMX_EXPORT Uninitialize() {
    const int code = kmx::runGuarded([] { return ERROR_SUCCESS; });
    kmx::initialized = false;
    return code;
}
