/*
 * Runs calls that may hang or crash on threads of their own, so that a test can time them, let go
 * of them and still go on. A hang is handled in order: start the call in the background, wait for
 * the release event to exist, set it, then wait for the thread. A crash is caught by a vectored
 * handler that redirects the faulting thread to its exit. Both paths share one process-wide flag
 * for threads left behind, which decides whether the process must be terminated at the end. The
 * remaining functions prepare and inspect registry data in the 64-bit view.
 */
#include "faults_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "foundation/unique.h"
#include "settings/registry_key64.h"

namespace kmxtest {
namespace faults {

namespace {

// Once set it stays set: a call that finishes later does not clear it.
std::atomic<bool> anythingStuck{false};

std::string releaseEventName() {
    return "kmxsim.release." + std::to_string(::GetCurrentProcessId());
}

// Null stands for every failure, a missing key as much as a denied one.
HKEY openKey(const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

}  // namespace

// Owned jointly by the BackgroundCall and its thread, so a stuck call can outlive the object that
// started it. The result reads -1 until the call returns.
struct BackgroundCall::State {
    std::function<int()> call;
    std::atomic<int> result{-1};
};

namespace {
DWORD WINAPI runCall(void* parameter) {
    // The thread owns this heap-allocated pointer: it copies it, then frees it, before the call
    // that may never return.
    auto* held = static_cast<std::shared_ptr<BackgroundCall::State>*>(parameter);
    std::shared_ptr<BackgroundCall::State> state = *held;
    delete held;
    state->result = state->call();
    return 0;
}
}  // namespace

BackgroundCall::BackgroundCall(std::function<int()> call) : state_(std::make_shared<State>()) {
    state_->call = std::move(call);
    // A thread procedure of its own (not std::thread): a stuck call's thread is left behind.
    thread_.reset(
        ::CreateThread(nullptr, 0, runCall, new std::shared_ptr<State>(state_), 0, nullptr));
}

BackgroundCall::~BackgroundCall() {
    if (!finished(0)) anythingStuck = true;
}

bool BackgroundCall::finished(DWORD milliseconds) {
    return thread_ && ::WaitForSingleObject(thread_.get(), milliseconds) == WAIT_OBJECT_0;
}

int BackgroundCall::result() const {
    return state_->result;
}

bool finishesWithin(DWORD milliseconds, std::function<void()> work) {
    BackgroundCall call([work] {
        work();
        return 0;
    });
    const bool done = call.finished(milliseconds);
    if (!done) anythingStuck = true;
    return done;
}

void endIfAnythingStuck() {
    if (!anythingStuck) return;
    // TerminateProcess writes out no stdio buffers, so the test output would be lost without these
    // flushes.
    std::fflush(stdout);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 1);
}

bool waitForHang(DWORD milliseconds) {
    for (DWORD waited = 0; waited <= milliseconds; waited += 20) {
        // The event's existence is the sign, not its state. Call this before releaseHang, which
        // creates the event itself if there is none.
        kmx::UniqueHandle event(::OpenEventA(SYNCHRONIZE, FALSE, releaseEventName().c_str()));
        if (event) return true;
        ::Sleep(20);
    }
    return false;
}

void releaseHang() {
    // Kept open, and so set, for the rest of the process: a call that reloads the simulator
    // re-arms its fault, and that hang must pass as well.
    static kmx::UniqueHandle event(
        ::CreateEventA(nullptr, TRUE, FALSE, releaseEventName().c_str()));
    if (event) ::SetEvent(event.get());
}

namespace {

struct Abandoned {
    std::function<int()> call;
    DWORD threadId = 0;
    std::atomic<DWORD> code{0};
};
// Points into the stack frame of exceptionOfAbandonedCall, so only one such call can run at a
// time.
Abandoned* abandoning = nullptr;

void __cdecl leaveTheCallBehind() {
    ::ExitThread(EXCEPTION_ACCESS_VIOLATION);
}

LONG CALLBACK recoverLikeTheHost(EXCEPTION_POINTERS* exception) {
    // A vectored handler sees the exceptions of every thread; all but an access violation on the
    // watched thread are passed on.
    if (!abandoning || ::GetCurrentThreadId() != abandoning->threadId ||
        exception->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    abandoning->code = exception->ExceptionRecord->ExceptionCode;
    // Execution resumes in leaveTheCallBehind without unwinding, so no destructor or handler of
    // the abandoned frames runs. Eip exists only in 32-bit x86 builds.
    exception->ContextRecord->Eip = reinterpret_cast<DWORD>(&leaveTheCallBehind);
    return EXCEPTION_CONTINUE_EXECUTION;
}

DWORD WINAPI runAbandonable(void* parameter) {
    auto* state = static_cast<Abandoned*>(parameter);
    state->call();
    return 0;
}

}  // namespace

DWORD exceptionOfAbandonedCall(std::function<int()> call) {
    Abandoned state;
    state.call = std::move(call);
    abandoning = &state;
    PVOID handler = ::AddVectoredExceptionHandler(1, recoverLikeTheHost);
    DWORD threadId = 0;
    kmx::UniqueHandle thread(
        ::CreateThread(nullptr, 0, runAbandonable, &state, CREATE_SUSPENDED, &threadId));
    // The thread starts suspended so that its id is stored before it can fault; otherwise the
    // handler might not recognise it.
    state.threadId = threadId;
    ::ResumeThread(thread.get());
    const bool ended = ::WaitForSingleObject(thread.get(), 10000) == WAIT_OBJECT_0;
    ::RemoveVectoredExceptionHandler(handler);
    abandoning = nullptr;
    if (!ended) {
        anythingStuck = true;
        ADD_FAILURE() << "the crashing call neither crashed nor returned";
    }
    // Still 0 when the call returned without a crash.
    return state.code;
}

std::string dword(std::size_t size) {
    // The explicit length cuts the bytes: 2 gives 01 02, and 8 is the most the literal holds.
    return std::string("\x01\x02\x03\x04\x05\x06\x07\x08", size);
}

std::vector<Malformed> malformations(const std::string& text) {
    const std::string nul(1, '\0');
    // A value far larger than any the library writes: 70,000 bytes of well-formed tagged text.
    const std::string oversized = text + "<Pad>" + std::string(70000, 'x') + "</Pad>";
    // An empty REG_SZ is paired with true and an empty text, unlike the non-text types, which are
    // paired with false.
    return {
        {"REG_SZ without its terminating zero", REG_SZ, text, true, text},
        {"REG_SZ with text after a zero", REG_SZ, text + nul + "after" + nul, true, text},
        {"empty REG_SZ", REG_SZ, "", true, ""},
        {"REG_SZ of 70,000 bytes", REG_SZ, oversized + nul, true, oversized},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, text + nul, true, text},
        {"REG_MULTI_SZ", REG_MULTI_SZ, text + nul + nul, false, ""},
        {"REG_BINARY", REG_BINARY, text, false, ""},
        {"empty REG_BINARY", REG_BINARY, "", false, ""},
        {"REG_NONE", REG_NONE, "", false, ""},
        {"REG_DWORD", REG_DWORD, dword(4), false, ""},
        {"REG_DWORD of 2 bytes", REG_DWORD, dword(2), false, ""},
        {"REG_DWORD of 8 bytes", REG_DWORD, dword(8), false, ""},
        {"REG_QWORD", REG_QWORD, dword(8), false, ""},
    };
}

bool keyEmpty(const std::string& path) {
    kmx::UniqueKey key(openKey(path, KEY_READ));
    // A key that cannot be opened counts as empty.
    if (!key) return true;
    DWORD subKeys = 0, values = 0;
    ::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr);
    return subKeys == 0 && values == 0;
}

void removeTree(const std::string& path) {
    kmx::RegistryKey64::recurseDeleteKey(path, kmx::RootKey{HKEY_LOCAL_MACHINE});
}

void createVolatileKey(const std::string& path) {
    // Missing parents would be made volatile with it: make them as the library would first.
    const std::size_t slash = path.rfind('\\');
    if (slash != std::string::npos) {
        kmx::UniqueKey parent;
        ASSERT_EQ(
            ERROR_SUCCESS,
            ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.substr(0, slash).c_str(), 0, nullptr, 0,
                              KEY_READ | KEY_WOW64_64KEY, nullptr, parent.receive(), nullptr));
    }
    // The volatile option takes effect only if this call creates the key; an existing one keeps
    // its kind.
    kmx::UniqueKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                KEY_READ | KEY_WOW64_64KEY, nullptr, key.receive(), nullptr));
}

}  // namespace faults
}  // namespace kmxtest
