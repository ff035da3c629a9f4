/*
 * Creates a kernel event in the constructor, keeps its handle for the object's life, and signals
 * or waits on it. System failures become exceptions carrying the error code; a time-out is just
 * false.
 */
#include "windows/event.h"

#include "foundation/exception.h"
#include "windows/security.h"

namespace kmx {

Event::Event(bool manualReset, bool initialState, const std::string& name, bool everyone)
    : name(name) {
    if (everyone) {
        // Needed only during the create call: the system copies the descriptor into the new event.
        SecurityEveryone security(false, SecurityEveryone::kFullAccess);
        handle.reset(
            createEvent(security.getSecurityAttributes(), manualReset, initialState, name));
    } else {
        handle.reset(createEvent(nullptr, manualReset, initialState, name));
    }
}

HANDLE Event::createEvent(SECURITY_ATTRIBUTES* attributes, bool manualReset, bool initialState,
                          const std::string& eventName) {
    // If the name already exists, this opens that event and ignores manualReset and initialState.
    HANDLE created = ::CreateEventA(attributes, manualReset, initialState,
                                    eventName.empty() ? nullptr : eventName.c_str());
    if (!created) {
        const DWORD error = ::GetLastError();
        throw Win32Exception("Event::createEvent() failed", static_cast<int>(error), "", 0);
    }
    return created;
}

void Event::set() {
    // Cleared first so getLastError() reflects the latest set(); wait() never changes it.
    lastError = 0;
    if (!::SetEvent(handle.get())) {
        lastError = ::GetLastError();
        KMX_THROW(Win32Exception, "Event::set() failed", lastError);
    }
}

bool Event::wait(DWORD milliseconds) {
    switch (::WaitForSingleObject(handle.get(), milliseconds)) {
        case WAIT_OBJECT_0:
            return true;
        case WAIT_TIMEOUT:
            return false;
        case WAIT_FAILED:
            KMX_THROW(Win32Exception, "Event::wait() failed", ::GetLastError());
        default:
            return false;
    }
}

}  // namespace kmx
