// The frame every export runs in. Nothing but an int leaves an export: this is the one place
// where failures become return codes.
#pragma once

#include <windows.h>

#include <new>

#include "contract/return_codes.h"
#include "foundation/exception.h"

namespace kmx {

// Set by Initialize, cleared by Uninitialize; not a counter.
extern volatile bool initialized;

// Runs `worker` and turns whatever it throws into a number: the Exception family into its own
// code, memory exhaustion into ERROR_NOT_ENOUGH_MEMORY, anything else into ERROR_INTERNAL_ERROR.
// A failure never becomes 0: an exception whose code is 0 (a logical failure with no system
// error behind it) answers ERROR_INTERNAL_ERROR.
template <class Worker>
int runGuarded(Worker&& worker) noexcept {
    try {
        return worker();
    } catch (const Exception& e) {
        const int code = e.getErrorCode();
        return code != ERROR_SUCCESS ? code : ERROR_INTERNAL_ERROR;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL_ERROR;
    }
}

// Counts an export call as running for its scope; waits while releaseWhenIdle runs.
class CallInFlight {
public:
    CallInFlight() noexcept;
    ~CallInFlight();
    CallInFlight(const CallInFlight&) = delete;
    CallInFlight& operator=(const CallInFlight&) = delete;
};

// Runs `release` when no export call is running, holding new calls off until it returns; does
// nothing and answers false while one is. For Uninitialize: what the calls made for the whole
// process may go only when nothing can be using it.
bool releaseWhenIdle(void (*release)()) noexcept;

// The frame of every export but Initialize and Uninitialize: 1359 before Initialize, without
// looking at a single argument.
template <class Worker>
int exportFrame(Worker&& worker) noexcept {
    const CallInFlight running;
    if (!initialized) return ERROR_INTERNAL_ERROR;
    return runGuarded(worker);
}

}  // namespace kmx
