/*
 * Runs a Runnable on its own thread and holds start() back until that thread has signalled an
 * event on start()'s stack. The record handed across belongs to the Thread, whose destructor waits
 * before its members go.
 */
#include "windows/thread.h"

#include <process.h>

#include "foundation/exception.h"
#include "windows/event.h"

namespace kmx {

Thread::Thread(Runnable* runnable) : runnable(runnable) {}

Thread::~Thread() {
    // Without a successful start() the handle is empty and there is nothing to wait for.
    if (handle) ::WaitForSingleObject(handle.get(), INFINITE);
}

void Thread::start() {
    Event started(true, false, "", false);
    startRecord.reset(new StartRecord{runnable, &started});
    const std::uintptr_t created =
        ::_beginthreadex(nullptr, stackSize, &Thread::threadEntry, startRecord.get(), 0, &threadId);
    if (created == 0) {
        const DWORD error = ::GetLastError();
        throw Win32Exception("Thread::start()", static_cast<int>(error), "", 0);
    }
    handle.reset(reinterpret_cast<HANDLE>(created));
    ::SetThreadPriority(handle.get(), priority);
    // The record points to the local `started`; returning before the new thread has signalled
    // would leave it a dangling pointer.
    started.wait(INFINITE);
    startRecord->startEvent = nullptr;  // the new thread touches it only to set it
}

bool Thread::wait(DWORD milliseconds) {
    const DWORD answer = ::WaitForSingleObject(handle.get(), milliseconds);
    return answer == WAIT_OBJECT_0 || answer == WAIT_ABANDONED;
}

// The new thread's first function. Nothing may unwind out of it into the run-time's frames.
unsigned __stdcall Thread::threadEntry(void* record) {
    auto* start = static_cast<StartRecord*>(record);
    Runnable* work = start->runnable;
    try {
        start->startEvent->set();
        return work->run();
    } catch (const Exception& e) {
        return static_cast<unsigned>(e.getErrorCode());
    } catch (...) {
        return ERROR_INTERNAL_ERROR;
    }
}

}  // namespace kmx
