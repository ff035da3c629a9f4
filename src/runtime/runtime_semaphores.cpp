// The semaphores created in this module, on record until they are closed. The run-time behind
// its internal mutexes creates unnamed semaphores that it never closes (the unwinder's frame
// registry, the lock of function-local static initialisation, the thread-local storage of the
// run-time's own making, ...), some of them from code compiled into the run-time that no
// interface of ours reaches. Every call in this module goes through the module's import slots,
// so this file fills the slots of CreateSemaphoreW and CloseHandle itself: a semaphore is
// recorded when it is created and forgotten when it is closed, and whatever is left when the
// module is freed is closed then.
//
// This file must not call CreateSemaphoreW or CloseHandle by name: those calls would go through
// the slots defined here.
#include <windows.h>

#include "runtime/module_runtime.h"
#include "foundation/proc_address.h"

namespace {

using CreateSemaphoreWFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR);
using CloseHandleFn = BOOL(WINAPI*)(HANDLE);

// More than the run-time ever has open at once; one past the last is simply not recorded.
constexpr int kCapacity = 64;
kmx::runtime::SpinLock lock;
HANDLE open[kCapacity];

template <class Fn>
Fn kernel32(const char* name) {
    return kmx::findProc<Fn>(::GetModuleHandleA("kernel32.dll"), name);
}

// Looked up on first use, without a guarded static: the guard takes a run-time mutex, which
// comes here for its semaphore.
CloseHandleFn closeHandle = nullptr;
CloseHandleFn realCloseHandle() {
    if (!closeHandle) closeHandle = kernel32<CloseHandleFn>("CloseHandle");
    return closeHandle;
}

void record(HANDLE semaphore) {
    kmx::runtime::SpinGuard held(lock);
    for (HANDLE& slot : open) {
        if (!slot) {
            slot = semaphore;
            return;
        }
    }
}

void forget(HANDLE handle) {
    kmx::runtime::SpinGuard held(lock);
    for (HANDLE& slot : open)
        if (slot == handle) slot = nullptr;
}

HANDLE WINAPI createRecordedSemaphore(LPSECURITY_ATTRIBUTES security, LONG initial, LONG maximum,
                                      LPCWSTR name) {
    if (name) {
        // A named semaphore may be shared with others: created as asked, not recorded.
        auto create = kernel32<CreateSemaphoreWFn>("CreateSemaphoreW");
        return create ? create(security, initial, maximum, name) : nullptr;
    }
    // Unnamed, the ANSI call is the same object, and it also works on the 9x family, whose
    // CreateSemaphoreW only fails.
    HANDLE semaphore = ::CreateSemaphoreA(security, initial, maximum, nullptr);
    if (semaphore) record(semaphore);
    return semaphore;
}

BOOL WINAPI closeRecordedHandle(HANDLE handle) {
    // Forgotten before it is closed: once closed, the same value may be handed out again.
    forget(handle);
    return realCloseHandle()(handle);
}

}  // namespace

// The import slots (the names the linker gives them); every call of these functions in the
// module jumps through them.
extern "C" {
CreateSemaphoreWFn kmxCreateSemaphoreWSlot __asm__("__imp__CreateSemaphoreW@16") =
    createRecordedSemaphore;
CloseHandleFn kmxCloseHandleSlot __asm__("__imp__CloseHandle@4") = closeRecordedHandle;
}

namespace kmx::runtime {

void releaseSemaphores() noexcept {
    SpinGuard held(lock);
    for (HANDLE& slot : open) {
        if (slot) realCloseHandle()(slot);
        slot = nullptr;
    }
}

}  // namespace kmx::runtime
