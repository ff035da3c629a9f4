/*
 * Keeps the module handle in one atomic, so readers need no lock.
 */
#include "foundation/own_module.h"

#include <atomic>

namespace kmx {

namespace {

std::atomic<HMODULE> recorded{nullptr};

}  // namespace

void recordOwnModule(HMODULE module) noexcept {
    recorded.store(module);
}

HMODULE ownModule() noexcept {
    return recorded.load();
}

}  // namespace kmx
