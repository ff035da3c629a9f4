// What the static C/C++ run-time of a shipped DLL keeps per loaded module, and how the module
// gives it back when it is freed.
//
// An installer loads and frees the library many times in one process, and the library loads and
// frees its client library two or three times per device call. The run-time linked into each DLL
// creates a few resources for the life of the module and never releases them: unnamed
// semaphores behind its internal mutexes (the unwinder's frame registry, the lock around
// function-local static initialisation, ...), and a TLS index plus per-thread blocks for
// thread-local variables (the exception-handling globals are one). Each load/free cycle would
// leave them behind until the process runs out of TLS indexes or address space.
//
// So the module provides thread-local storage itself (thread_local_storage.cpp) and keeps a
// record of the run-time's semaphores (runtime_semaphores.cpp); its entry point
// (module_entry.cpp) releases both once everything else, static destructors included, has run.
#pragma once

#include <windows.h>

namespace kmx::runtime {

// A lock that needs no kernel object and no initialisation (zero is unlocked), for the short
// critical sections of the run-time's own bookkeeping, which may run before any constructor.
class SpinLock {
public:
    void lock() noexcept {
        while (::InterlockedExchange(&held_, 1) != 0) ::Sleep(0);
    }
    void unlock() noexcept { ::InterlockedExchange(&held_, 0); }

private:
    volatile LONG held_ = 0;
};

class SpinGuard {
public:
    explicit SpinGuard(SpinLock& lock) noexcept : lock_(lock) { lock_.lock(); }
    ~SpinGuard() { lock_.unlock(); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    SpinLock& lock_;
};

// Frees the calling thread's thread-local variables (at thread exit).
void releaseThreadStorage() noexcept;
// Frees every thread's thread-local variables and the TLS index (when the module is freed).
void releaseAllThreadStorage() noexcept;
// Closes every semaphore created in this module that is still open (when the module is freed).
void releaseSemaphores() noexcept;

}  // namespace kmx::runtime
