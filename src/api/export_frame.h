// The frame every export runs in. Nothing but an int leaves an export: this is the one place
// where failures become return codes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <new>
#include <string>

#include "api/return_codes.h"
#include "foundation/exception.h"

namespace kmx {

// Set by Initialize, cleared by Uninitialize; not a counter.
extern volatile bool initialized;
// This library's module handle, recorded at process attach.
extern HMODULE ownModule;

// Runs `worker` and turns whatever it throws into a number: the Exception family into its own
// code, memory exhaustion into ERROR_NOT_ENOUGH_MEMORY, anything else into ERROR_INTERNAL_ERROR.
template <class Worker>
int runGuarded(Worker&& worker) noexcept {
    try {
        return worker();
    } catch (const Exception& e) {
        return e.getErrorCode();
    } catch (const std::bad_alloc&) {
        return kNotEnoughMemory;
    } catch (...) {
        return kInternalError;
    }
}

// The frame of every export but Initialize and Uninitialize: 1359 before Initialize, without
// looking at a single argument.
template <class Worker>
int exportFrame(Worker&& worker) noexcept {
    if (!initialized) return kInternalError;
    return runGuarded(worker);
}

// The output contract of the buffer exports: `*length` = the size of the output (text: with its
// terminating zero); 122 and the buffer untouched when it does not fit in `size`; else copied, 0.
int copyTextOut(const std::string& text, char* buffer, std::uint32_t size, std::uint32_t* length);
int copyBytesOut(const void* bytes, std::uint32_t count, void* buffer, std::uint32_t size,
                 std::uint32_t* length);

}  // namespace kmx
