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

// Within a small bound of `before`; heap bytes and address space within that bound plus what
// `wine` says Wine itself was seen to keep for the same platform calls. Prints both.
void expectFlat(const Footprint& before, const Footprint& after, const Footprint& wine = {});

// `step(i)` `warmUp` times, then `count` times between two measurements (fewer once a step
// failed).
template <class Step>
void expectFlatOver(int warmUp, int count, Step&& step, const Footprint& wine = {}) {
    for (int i = 0; i < warmUp; ++i) step(i);
    const Footprint before = measure();
    for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) step(i);
    expectFlat(before, measure(), wine);
}

}  // namespace kmxtest
