// What a process has in use, measured before and after thousands of loads or calls of the shipped
// DLLs: anything they leave behind pushes one of these up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

namespace kmxtest {

struct Footprint {
    int freeTlsSlots;       // TlsAlloc succeeds this many times
    std::intptr_t handles;  // the value of a freshly created handle: leaked handles push it up
    std::int64_t addressSpaceKb;
    // Heaps grow their reserved address space in large steps: the bytes in use in every heap of
    // the process show a leak long before the address space does.
    std::int64_t heapBytes;
    int modules;  // loaded modules: a library loaded and never freed stays on the list
};

Footprint measure();
// How many times TlsAlloc succeeds (the slots are freed again).
int countFreeTlsSlots();

// Within a small bound of `before`, heap bytes within that bound plus `wineHeapBytes` (what Wine
// itself was seen to keep for the same platform calls); prints both.
void expectFlat(const Footprint& before, const Footprint& after, std::int64_t wineHeapBytes = 0);

// `step(i)` `warmUp` times, then `count` times between two measurements (fewer once a step
// failed).
template <class Step>
void expectFlatOver(int warmUp, int count, Step&& step, std::int64_t wineHeapBytes = 0) {
    for (int i = 0; i < warmUp; ++i) step(i);
    const Footprint before = measure();
    for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) step(i);
    expectFlat(before, measure(), wineHeapBytes);
}

}  // namespace kmxtest
