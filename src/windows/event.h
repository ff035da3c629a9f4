// An event object; raises Win32Exception on failures.
#pragma once

#include <windows.h>

#include <string>

#include "foundation/unique.h"

namespace kmx {

class Event {
public:
    // `everyone`: created with attributes that let every account use it (named events shared
    // across accounts).
    Event(bool manualReset, bool initialState, const std::string& name, bool everyone);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // CreateEventA; an empty name makes an unnamed event.
    HANDLE createEvent(SECURITY_ATTRIBUTES* attributes, bool manualReset, bool initialState,
                       const std::string& name);
    void set();
    // True when signalled within the time, false on time-out; raises when the wait fails.
    bool wait(DWORD milliseconds);

    HANDLE get() const { return handle.get(); }
    DWORD getLastError() const { return lastError; }

private:
    UniqueHandle handle;
    std::string name;
    DWORD lastError = 0;
};

}  // namespace kmx
