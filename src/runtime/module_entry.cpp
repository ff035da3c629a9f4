// The entry point of every shipped DLL (kmx_module() in src/CMakeLists.txt): the
// run-time's own entry (static constructors and destructors, DllMain) runs first, then what the
// run-time leaves behind is released: only then has the last static destructor run.
#include <windows.h>

#include "runtime/module_runtime.h"

extern "C" BOOL WINAPI DllMainCRTStartup(HANDLE module, DWORD reason, LPVOID reserved);

namespace __gnu_cxx {
void __freeres() noexcept;  // the run-time's emergency exception pool
}

namespace {

void releaseModuleRuntime() {
    __gnu_cxx::__freeres();
    kmx::runtime::releaseAllThreadStorage();
    kmx::runtime::releaseSemaphores();
}

}  // namespace

extern "C" BOOL WINAPI kmxModuleEntry(HANDLE module, DWORD reason, LPVOID reserved) {
    const BOOL result = DllMainCRTStartup(module, reason, reserved);
    switch (reason) {
        case DLL_THREAD_DETACH:
            kmx::runtime::releaseThreadStorage();
            break;
        case DLL_PROCESS_ATTACH:
            // A refused load is unloaded without a detach call: the run-time has already run
            // its own detach.
            if (!result) releaseModuleRuntime();
            break;
        case DLL_PROCESS_DETACH:
            // At process exit (reserved set) the process takes everything with it, and other
            // threads may still be inside the module.
            if (!reserved) releaseModuleRuntime();
            break;
    }
    return result;
}
