// A (possibly named) mutex that counts the holds of its owning thread, and the scope that holds
// a named one. Named mutexes with the same name are one system mutex across processes.
#pragma once

#include <windows.h>

#include <string>

#include "foundation/unique.h"

namespace kmx {

class Mutex {
public:
    // Creates or opens the mutex; `everyone`: usable by every account. Raises Win32Exception.
    Mutex(bool initialOwner, const std::string& name, bool everyone);
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // CreateMutexA; with `initialOwner`, counts one hold for the calling thread.
    HANDLE createMutex(SECURITY_ATTRIBUTES* attributes, bool initialOwner, const std::string& name);
    // True once the calling thread owns it (also when a previous owner ended without releasing);
    // false on time-out; raises when the wait fails.
    bool acquire(DWORD milliseconds);
    // Gives up every hold of the owning thread; from any other thread it does nothing.
    void release();
    std::string getName() const { return name; }
    unsigned getHoldCount() const { return holdCount; }
    HANDLE get() const { return handle.get(); }

private:
    UniqueHandle handle;
    std::string name;
    // Written only by the thread that holds the system mutex, which serialises them.
    unsigned holdCount = 0;
    DWORD ownerThreadId = 0;
};

// Holds a named mutex for a scope, waiting without time-out.
class InterProcessLock {
public:
    // Raises Win32Exception "InterProcessLock has no name" (code 0) for an unnamed mutex.
    explicit InterProcessLock(Mutex& mutex);
    ~InterProcessLock();
    InterProcessLock(const InterProcessLock&) = delete;
    InterProcessLock& operator=(const InterProcessLock&) = delete;

private:
    Mutex* mutex;
};

}  // namespace kmx
