#include "footprint.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/unique.h"

namespace kmxtest {

int countFreeTlsSlots() {
    std::vector<DWORD> taken;
    for (DWORD index; (index = ::TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(index);
    for (DWORD index : taken) ::TlsFree(index);
    return static_cast<int>(taken.size());
}

namespace {

// Wine's GetProcessHandleCount answers 0; a new handle takes the lowest free slot instead.
std::intptr_t freshHandleValue() {
    kmx::UniqueHandle event(::CreateEventA(nullptr, FALSE, FALSE, nullptr));
    return reinterpret_cast<std::intptr_t>(event.get());
}

std::int64_t addressSpaceInUseKb() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    ::GlobalMemoryStatusEx(&status);
    return static_cast<std::int64_t>(status.ullTotalVirtual - status.ullAvailVirtual) / 1024;
}

std::int64_t heapBytesInUse() {
    HANDLE heaps[256];
    const DWORD count = std::min<DWORD>(::GetProcessHeaps(256, heaps), 256);
    std::int64_t total = 0;
    for (DWORD i = 0; i < count; ++i) {
        PROCESS_HEAP_ENTRY entry = {};
        ::HeapLock(heaps[i]);
        while (::HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        ::HeapUnlock(heaps[i]);
    }
    return total;
}

int loadedModules() {
    HMODULE modules[1024];
    DWORD needed = 0;
    if (!::EnumProcessModules(::GetCurrentProcess(), modules, sizeof modules, &needed)) return -1;
    return static_cast<int>(needed / sizeof(HMODULE));
}

}  // namespace

Footprint measure() {
    return {countFreeTlsSlots(), freshHandleValue(), addressSpaceInUseKb(), heapBytesInUse(),
            loadedModules()};
}

// Before the run-time released its per-module resources, a cycle or a call cost up to a TLS
// slot, two to seven semaphores and 19 KB or more of heap: thousands of them show far beyond
// these bounds.
void expectFlat(const Footprint& before, const Footprint& after, const Footprint& wine) {
    EXPECT_GE(after.freeTlsSlots, before.freeTlsSlots - 2);
    EXPECT_LE(after.handles, before.handles + 4 * 8);  // handle values step by 4
    EXPECT_LE(after.addressSpaceKb, before.addressSpaceKb + 1024 + wine.addressSpaceKb);
    EXPECT_LE(after.heapBytes, before.heapBytes + 64 * 1024 + wine.heapBytes);
    EXPECT_EQ(after.modules, before.modules);
    std::printf("TLS slots free %d -> %d, fresh handle %d -> %d, address space %lld -> %lld KB, "
                "heap in use %lld -> %lld bytes, modules %d -> %d\n",
                before.freeTlsSlots, after.freeTlsSlots, static_cast<int>(before.handles),
                static_cast<int>(after.handles), static_cast<long long>(before.addressSpaceKb),
                static_cast<long long>(after.addressSpaceKb),
                static_cast<long long>(before.heapBytes), static_cast<long long>(after.heapBytes),
                before.modules, after.modules);
}

}  // namespace kmxtest
