// Helpers of the fault tests: a watchdog for calls that may never return, a call abandoned the
// way a host's own exception handler abandons it, the simulator's hang, malformed registry values
// and keys that cannot be made.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/unique.h"
#include "support/registry.h"

namespace kmxtest {
namespace faults {

// Runs `work` on a thread of its own and waits at most `milliseconds`. A call still running then
// is left running (and endIfAnythingStuck ends the process at the end of the test).
bool finishesWithin(DWORD milliseconds, std::function<void()> work);
// Ends this process with exit code 1 when a watched call never finished: its thread may hold
// anything, and a clean exit could wait on it.
void endIfAnythingStuck();

// A call running on a thread of its own from construction on.
class BackgroundCall {
public:
    explicit BackgroundCall(std::function<int()> call);
    ~BackgroundCall();
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;
    bool finished(DWORD milliseconds);
    int result() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    kmx::UniqueHandle thread_;
};

// The simulator's hang (KMX_SIM_FAULT=<function>:hang) in this process: whether a call is stuck
// in it within `milliseconds`, and letting it (and any later one) go on.
bool waitForHang(DWORD milliseconds);
void releaseHang();

// Runs `call` on a thread of its own; an access violation on that thread is recovered the way a
// host's handler does it, by leaving the call's frames behind and ending the thread. Answers the
// exception's code, or 0 when the call returned.
DWORD exceptionOfAbandonedCall(std::function<int()> call);

// One way of storing a value, made from the text a well-formed value would hold.
struct Malformed {
    const char* what;
    DWORD type;
    std::string bytes;
    bool text;            // read as a string (the text up to its first zero)
    std::string readsAs;  // that text
};
// Every way: text without its terminating zero, with text after a zero, empty, of 70,000 bytes,
// REG_EXPAND_SZ, REG_MULTI_SZ, REG_BINARY (also empty), REG_NONE, REG_DWORD of 4, 2 and 8 bytes,
// REG_QWORD.
std::vector<Malformed> malformations(const std::string& text);
// `size` bytes 01 02 03 ... (at most 8).
std::string dword(std::size_t size);

// Whether the key has no subkeys and no values (or does not exist).
bool keyEmpty(const std::string& key);
void removeTree(const std::string& path);
// The key `path` created volatile, its missing parents not: no non-volatile key can be made
// below it.
void createVolatileKey(const std::string& path);

}  // namespace faults
}  // namespace kmxtest
