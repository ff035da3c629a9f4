// Thread-local variables of this module. The compiler turns every thread-local variable (the
// run-time's exception-handling globals of each thread among them) into a control object and
// asks __emutls_get_address for the calling thread's copy. The run-time's own version takes a TLS
// index and a mutex for good; this one keeps its index and every thread's copies on record and
// gives them back when the thread ends or the module is freed.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/module_runtime.h"

namespace {

// The compiler's control object of one thread-local variable (its layout is the compiler's).
struct ControlObject {
    std::uintptr_t size;
    std::uintptr_t align;
    volatile std::uintptr_t index;  // the variable's slot + 1; 0 until its first use
    const void* initial;            // the initial image, or null for zeros
};

// One thread's copies, linked into the module's list so that freeing the module finds them all.
struct ThreadBlock {
    ThreadBlock* next;
    ThreadBlock* previous;
    std::uintptr_t capacity;
    void** copies;  // by slot; each copy has its heap block's address in the word before it
};

kmx::runtime::SpinLock lock;
volatile DWORD tlsIndex = TLS_OUT_OF_INDEXES;
std::uintptr_t slotsGiven = 0;
ThreadBlock* threads = nullptr;

void* allocate(std::size_t size) {
    void* memory = ::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, size);
    if (!memory) std::abort();  // no way to report from inside the exception machinery
    return memory;
}

void release(void* memory) { ::HeapFree(::GetProcessHeap(), 0, memory); }

DWORD indexForModule() {
    if (tlsIndex == TLS_OUT_OF_INDEXES) {
        kmx::runtime::SpinGuard held(lock);
        if (tlsIndex == TLS_OUT_OF_INDEXES) tlsIndex = ::TlsAlloc();
        if (tlsIndex == TLS_OUT_OF_INDEXES) std::abort();
    }
    return tlsIndex;
}

std::uintptr_t slotOf(ControlObject* object) {
    if (object->index == 0) {
        kmx::runtime::SpinGuard held(lock);
        if (object->index == 0) object->index = ++slotsGiven;
    }
    return object->index - 1;
}

ThreadBlock* blockOfThisThread(DWORD index) {
    auto* block = static_cast<ThreadBlock*>(::TlsGetValue(index));
    if (block) return block;
    block = static_cast<ThreadBlock*>(allocate(sizeof(ThreadBlock)));
    {
        kmx::runtime::SpinGuard held(lock);
        block->next = threads;
        if (threads) threads->previous = block;
        threads = block;
    }
    ::TlsSetValue(index, block);
    return block;
}

void makeRoom(ThreadBlock& block, std::uintptr_t slot) {
    if (slot < block.capacity) return;
    std::uintptr_t capacity = block.capacity ? block.capacity * 2 : 8;
    while (capacity <= slot) capacity *= 2;
    auto** copies = static_cast<void**>(allocate(capacity * sizeof(void*)));
    if (block.copies) {
        std::memcpy(copies, block.copies, block.capacity * sizeof(void*));
        release(block.copies);
    }
    block.copies = copies;
    block.capacity = capacity;
}

void* newCopy(const ControlObject& object) {
    const std::uintptr_t align = object.align > sizeof(void*) ? object.align : sizeof(void*);
    auto* memory = static_cast<char*>(allocate(object.size + align + sizeof(void*)));
    const auto address =
        (reinterpret_cast<std::uintptr_t>(memory) + sizeof(void*) + align - 1) & ~(align - 1);
    void** copy = reinterpret_cast<void**>(address);
    copy[-1] = memory;
    if (object.initial) std::memcpy(copy, object.initial, object.size);
    return copy;
}

void freeBlock(ThreadBlock* block) {
    for (std::uintptr_t i = 0; i < block->capacity; ++i)
        if (block->copies[i]) release(static_cast<void**>(block->copies[i])[-1]);
    if (block->copies) release(block->copies);
    release(block);
}

}  // namespace

extern "C" void* __emutls_get_address(ControlObject* object) {
    // Windows clears the last error on a successful TlsGetValue; the thread's error must
    // survive a throw or a thread-local read between a failing call and GetLastError().
    const DWORD lastError = ::GetLastError();
    const std::uintptr_t slot = slotOf(object);
    ThreadBlock* block = blockOfThisThread(indexForModule());
    makeRoom(*block, slot);
    if (!block->copies[slot]) block->copies[slot] = newCopy(*object);
    ::SetLastError(lastError);
    return block->copies[slot];
}

// Thread-local variables defined as common symbols in several objects: the largest wins.
extern "C" void __emutls_register_common(ControlObject* object, std::uintptr_t size,
                                         std::uintptr_t align, const void* initial) {
    if (object->size < size) {
        object->size = size;
        object->initial = nullptr;
    }
    if (object->align < align) object->align = align;
    if (initial && size == object->size) object->initial = initial;
}

namespace kmx::runtime {

void releaseThreadStorage() noexcept {
    if (tlsIndex == TLS_OUT_OF_INDEXES) return;
    const DWORD lastError = ::GetLastError();
    auto* block = static_cast<ThreadBlock*>(::TlsGetValue(tlsIndex));
    if (block) {
        {
            SpinGuard held(lock);
            if (block->previous) block->previous->next = block->next;
            if (block->next) block->next->previous = block->previous;
            if (threads == block) threads = block->next;
        }
        ::TlsSetValue(tlsIndex, nullptr);
        freeBlock(block);
    }
    ::SetLastError(lastError);
}

void releaseAllThreadStorage() noexcept {
    SpinGuard held(lock);
    while (threads) {
        ThreadBlock* next = threads->next;
        freeBlock(threads);
        threads = next;
    }
    if (tlsIndex != TLS_OUT_OF_INDEXES) ::TlsFree(tlsIndex);
    tlsIndex = TLS_OUT_OF_INDEXES;
}

}  // namespace kmx::runtime
