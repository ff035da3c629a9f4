/*
 * Runs small Runnables on real threads to check Thread, Event, Mutex and InterProcessLock. The
 * runnables live on the test's stack and report through their fields or the thread's exit code.
 * Several tests put the Thread in an inner block, because its destructor joins: after the closing
 * brace the fields can be read without a race. The last test repeats all four kinds and compares
 * the process's handle count.
 */
#include "windows/thread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "foundation/exception.h"
#include "windows/event.h"
#include "windows/mutex.h"

using namespace kmx;

namespace {

// Runs until released, recording that it started.
struct Gate : Runnable {
    std::atomic<bool> started{false};
    // Manual-reset and unset at first: run() blocks until the test sets it, and it then stays set.
    Event release{true, false, "", false};
    unsigned run() override {
        started = true;
        release.wait(INFINITE);
        return 7;
    }
};

TEST(ThreadTest, StartReturnsOnceTheThreadRunsAndWaitTellsWhetherItEnded) {
    // Declared before the thread, so destroyed after it: the thread uses the gate until it ends.
    Gate gate;
    Thread thread(&gate);
    thread.start();
    EXPECT_NE(0u, thread.getThreadId());
    // This cannot race with the end of the thread, as run() waits without a time limit until
    // release is set.
    EXPECT_FALSE(thread.wait(0));  // running
    gate.release.set();
    EXPECT_TRUE(thread.wait(5000));
    EXPECT_TRUE(thread.wait(0));  // ended
    EXPECT_TRUE(gate.started);
    DWORD code = 0;
    ::GetExitCodeThread(thread.get(), &code);
    EXPECT_EQ(7u, code);  // the runnable's result is the exit code
}

TEST(ThreadTest, DestructorJoinsARunningThread) {
    std::atomic<bool> finished{false};
    struct Slow : Runnable {
        std::atomic<bool>* finished;
        unsigned run() override {
            ::Sleep(100);
            *finished = true;
            return 0;
        }
    } slow;
    slow.finished = &finished;
    {
        // The sleep in run() outlasts the start, so without a join at the closing brace finished
        // would still be false.
        Thread thread(&slow);
        thread.start();
    }
    EXPECT_TRUE(finished);
    Thread neverStarted(&slow);  // only frees what it holds
}

TEST(ThreadTest, FunctionsAndFailuresOfTheRunnable) {
    int seen = 0;
    // The lambda captures nothing and so converts to a plain function pointer; seen reaches it
    // through the argument.
    RunnableFunction function(
        [](void* argument) -> unsigned {
            *static_cast<int*>(argument) = 5;
            return 3;
        },
        &seen);
    struct Raising : Runnable {
        unsigned run() override { KMX_THROW(Win32Exception, "x", 1460); }
    } raising;
    // The exit code has two sources: 3 is what the function returned, 1460 the code carried by the
    // exception.
    const struct {
        Runnable* runnable;
        DWORD code;
    } cases[] = {{&function, 3}, {&raising, 1460}};
    for (const auto& c : cases) {
        Thread thread(c.runnable);
        thread.start();
        // Fatal, because the exit code of a thread still running is STILL_ACTIVE and would tell
        // nothing.
        ASSERT_TRUE(thread.wait(5000));
        DWORD code = 0;
        ::GetExitCodeThread(thread.get(), &code);
        EXPECT_EQ(c.code, code);  // an exception never leaves the thread's entry
    }
    EXPECT_EQ(5, seen);
}

TEST(EventTest, WaitTimesOutOnAnEventNeverSet) {
    Event event(false, false, "", false);
    EXPECT_FALSE(event.wait(20));
    event.set();
    EXPECT_EQ(0u, event.getLastError());
    // This wait consumes the signal, which is why the next one fails.
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0));  // auto-reset
    Event named(true, true, "KmxTestsEvent", true);
    // Asks for an unset event, but the name exists already, so the existing event keeps its set
    // state.
    Event same(true, false, "KmxTestsEvent", false);
    EXPECT_TRUE(same.wait(0));  // one system event behind one name
}

TEST(MutexTest, HoldsAreCountedAndReleasedAtOnce) {
    Mutex mutex(false, "KmxTestsCounted", true);
    EXPECT_TRUE(mutex.acquire(0));
    EXPECT_TRUE(mutex.acquire(0));
    EXPECT_EQ(2u, mutex.getHoldCount());
    // Another thread cannot take it, and its release changes nothing.
    struct Other : Runnable {
        Mutex* mutex;
        // Starts as the wrong answer, so the test also fails if run() never gets to the acquire.
        bool acquired = true;
        unsigned run() override {
            mutex->release();
            // A second object with its own handle: the refusal comes from the system mutex, not
            // from the first object's count.
            Mutex sameName(false, "KmxTestsCounted", false);
            acquired = sameName.acquire(0);
            return 0;
        }
    } other;
    other.mutex = &mutex;
    {
        Thread thread(&other);
        thread.start();
    }
    EXPECT_FALSE(other.acquired);
    EXPECT_EQ(2u, mutex.getHoldCount());
    // One release gives up both holds: the count goes from 2 to 0, not to 1.
    mutex.release();
    EXPECT_EQ(0u, mutex.getHoldCount());
    // Taken by another thread through this object, the mutex shows whether the system's own count
    // dropped to zero as well.
    Mutex sameName(false, "KmxTestsCounted", false);
    struct Taker : Runnable {
        Mutex* mutex;
        bool acquired = false;
        unsigned run() override {
            acquired = mutex->acquire(0);
            mutex->release();
            return 0;
        }
    } taker;
    taker.mutex = &sameName;
    {
        Thread thread(&taker);
        thread.start();
    }
    EXPECT_TRUE(taker.acquired);  // both holds were given up
}

TEST(MutexTest, AbandonedMutexIsAcquired) {
    Mutex mutex(false, "", false);
    struct Abandoner : Runnable {
        Mutex* mutex;
        unsigned run() override {
            // The thread ends without a release, so Windows marks the mutex abandoned and grants
            // it to the next wait.
            mutex->acquire(0);
            return 0;  // ends holding it
        }
    } abandoner;
    abandoner.mutex = &mutex;
    {
        Thread thread(&abandoner);
        thread.start();
    }
    EXPECT_TRUE(mutex.acquire(1000));
    EXPECT_EQ(1u, mutex.getHoldCount());  // the dead owner's hold is not counted on
    mutex.release();
    EXPECT_EQ(0u, mutex.getHoldCount());
    // With true as first argument the creating thread owns the mutex at once, which counts as one
    // hold.
    Mutex owned(true, "", false);
    EXPECT_EQ(1u, owned.getHoldCount());
    owned.release();
}

TEST(InterProcessLockTest, RefusesAnUnnamedMutexAndHoldsANamedOne) {
    Mutex unnamed(false, "", false);
    try {
        InterProcessLock lock(unnamed);
        ADD_FAILURE() << "an unnamed mutex was accepted";
    } catch (const Win32Exception& e) {
        EXPECT_EQ("InterProcessLock has no name", e.getMessage());
        EXPECT_EQ(0, e.getErrorCode());
    }
    Mutex named(false, "KmxTestsScoped", false);
    {
        // The lock takes the mutex here and gives it back at the closing brace.
        InterProcessLock lock(named);
        EXPECT_EQ(1u, named.getHoldCount());
    }
    EXPECT_EQ(0u, named.getHoldCount());
}

TEST(SynchronisationTest, ThousandsOfObjectsLeaveTheHandleCountWhereItWas) {
    struct Nothing : Runnable {
        unsigned run() override { return 0; }
    } nothing;
    // Warm up what the first use of each kind allocates once.
    {
        Thread t(&nothing);
        t.start();
        Event e(false, false, "", true);
        Mutex m(false, "KmxWarm", true);
    }
    DWORD before = 0, after = 0;
    ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &before));
    for (int i = 0; i < 2000; ++i) {
        Thread thread(&nothing);
        thread.start();
        // The two remainders vary name and last argument independently: i = 0 is unnamed with
        // true, i = 1 named with false, i = 3 named with true.
        Event event(true, false, i % 2 ? "KmxTestsLeakEvent" : "", i % 3 == 0);
        Mutex mutex(false, "KmxTestsLeakMutex", i % 2 == 0);
        // Declared last and so destroyed first: the mutex is released before its handle is closed.
        // The thread goes last and is joined before the next pass.
        InterProcessLock lock(mutex);
    }
    ASSERT_TRUE(::GetProcessHandleCount(::GetCurrentProcess(), &after));
    // Exact equality is meant: one handle leaked per pass would add 2000.
    EXPECT_EQ(before, after);
}

}  // namespace
