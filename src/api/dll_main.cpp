// Library entry point.
#include <windows.h>

#include "api/export_frame.h"
#include "foundation/os_version.h"
#include "foundation/own_module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Every version decision of the library rests on the record read at load; without it the
        // library would guess, so it refuses to load (LoadLibrary reports the failure).
        if (kmx::OsVersion::loadFailure()) return FALSE;
        // Thread notifications stay on: a thread's thread-local variables are freed when it ends
        // (runtime/module_entry.cpp). DisableThreadLibraryCalls would fail here anyway: the
        // run-time gives every DLL a static TLS directory.
        kmx::recordOwnModule(instance);
    }
    return TRUE;
}
