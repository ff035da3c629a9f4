// Threads started through the C run-time, with a start hand-shake: start() returns only once the
// new thread runs.
#pragma once

#include <windows.h>

#include <memory>

#include "foundation/unique.h"

namespace kmx {

class Event;

class Runnable {
public:
    virtual ~Runnable() = default;
    virtual unsigned run() = 0;
};

// A plain function with one untyped argument as a Runnable.
class RunnableFunction : public Runnable {
public:
    using Function = unsigned (*)(void*);
    RunnableFunction(Function function, void* argument) : function(function), argument(argument) {}
    unsigned run() override { return function(argument); }

private:
    Function function;
    void* argument;
};

class Thread {
public:
    static constexpr unsigned kDefaultStackSize = 1048576;

    // `runnable` is not owned and must outlive this object. Nothing is started yet.
    explicit Thread(Runnable* runnable);
    // Waits for the thread without time-out.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Raises Win32Exception "Thread::start()" when no thread can be created. The thread's exit
    // code is what run() returns (the code of an Exception it raised, or 1359 for another).
    void start();
    // True when the thread has ended within the time.
    bool wait(DWORD milliseconds);
    DWORD getThreadId() const { return threadId; }
    HANDLE get() const { return handle.get(); }

private:
    struct StartRecord {
        Runnable* runnable;
        Event* startEvent;
    };
    static unsigned __stdcall threadEntry(void* record);

    std::unique_ptr<StartRecord> startRecord;
    unsigned stackSize = kDefaultStackSize;
    unsigned threadId = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    UniqueHandle handle;
    Runnable* runnable;
};

}  // namespace kmx
