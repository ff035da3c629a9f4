#include "windows/mutex.h"

#include "foundation/exception.h"
#include "windows/security.h"

namespace kmx {

Mutex::Mutex(bool initialOwner, const std::string& name, bool everyone) : name(name) {
    if (everyone) {
        SecurityEveryone security(false, SecurityEveryone::kFullAccess);
        handle.reset(createMutex(security.getSecurityAttributes(), initialOwner, name));
    } else {
        handle.reset(createMutex(nullptr, initialOwner, name));
    }
}

HANDLE Mutex::createMutex(SECURITY_ATTRIBUTES* attributes, bool initialOwner,
                          const std::string& mutexName) {
    HANDLE created =
        ::CreateMutexA(attributes, initialOwner, mutexName.empty() ? nullptr : mutexName.c_str());
    if (!created)
        KMX_THROW(Win32Exception, "Mutex::createMutex() CreateMutex failed", ::GetLastError());
    if (initialOwner) {
        ++holdCount;
        ownerThreadId = ::GetCurrentThreadId();
    }
    return created;
}

bool Mutex::acquire(DWORD milliseconds) {
    switch (::WaitForSingleObject(handle.get(), milliseconds)) {
        case WAIT_OBJECT_0:
            ownerThreadId = ::GetCurrentThreadId();
            ++holdCount;
            return true;
        case WAIT_ABANDONED:
            // The previous owner ended holding it; its holds ended with it, and the system now
            // counts this one acquisition only. Counting on from the dead owner's holds would make
            // release() fail on a mutex this thread no longer holds.
            ownerThreadId = ::GetCurrentThreadId();
            holdCount = 1;
            return true;
        case WAIT_TIMEOUT:
            return false;
        default:
            KMX_THROW(Win32Exception, "Mutex::acquire() WaitForSingleObject failed",
                      ::GetLastError());
    }
}

void Mutex::release() {
    if (::GetCurrentThreadId() != ownerThreadId) return;
    // The count and the owner belong to whoever holds the system mutex. Once the last
    // ReleaseMutex returns, the next owner may already have written both, so this thread takes
    // its own count and forgets itself as owner before giving up the first hold.
    unsigned holds = holdCount;
    holdCount = 0;
    ownerThreadId = 0;
    for (; holds > 0; --holds) {
        if (!::ReleaseMutex(handle.get())) {
            const DWORD error = ::GetLastError();
            // Still the owner of the holds not given up.
            holdCount = holds;
            ownerThreadId = ::GetCurrentThreadId();
            KMX_THROW(Win32Exception, "Mutex::release() ReleaseMutex failed", error);
        }
    }
}

InterProcessLock::InterProcessLock(Mutex& mutex) : mutex(&mutex) {
    if (mutex.getName().empty())
        throw Win32Exception("InterProcessLock has no name", 0, "InterProcessLock", __LINE__);
    mutex.acquire(INFINITE);
}

InterProcessLock::~InterProcessLock() {
    // A destructor must not throw; a failed release leaves the holds to the system, which
    // releases them when the thread ends.
    try {
        mutex->release();
    } catch (const Exception&) {
    }
}

}  // namespace kmx
