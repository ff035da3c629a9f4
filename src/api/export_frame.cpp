#include "api/export_frame.h"

#include <atomic>

namespace kmx {

volatile bool initialized = false;

namespace {
// Export calls running, or kReleasing while releaseWhenIdle runs.
constexpr long kReleasing = -1;
std::atomic<long> callsRunning{0};
}  // namespace

CallInFlight::CallInFlight() noexcept {
    for (long running = callsRunning.load();;) {
        if (running == kReleasing) {
            ::Sleep(0);  // a release frees a few objects: over at once
            running = callsRunning.load();
        } else if (callsRunning.compare_exchange_weak(running, running + 1)) {
            return;
        }
    }
}

CallInFlight::~CallInFlight() {
    callsRunning.fetch_sub(1);
}

bool releaseWhenIdle(void (*release)()) noexcept {
    long idle = 0;
    if (!callsRunning.compare_exchange_strong(idle, kReleasing)) return false;
    try {
        release();
    } catch (...) {
        // What could not be released stays until the process ends, as it would have anyway.
    }
    callsRunning.store(0);
    return true;
}

}  // namespace kmx
