/*
 * Counts COM allocator blocks through one static spy whose hooks raise a shared counter after an
 * allocation and lower it before a free. The MallocCounter constructor zeroes that counter and
 * registers the spy, and the destructor revokes it. COM accepts one registered spy per process, so
 * two MallocCounter objects must not be alive together.
 */
#include "malloc_counter.h"

#include <windows.h>
// before the COM headers, which need its types
#include <gtest/gtest.h>
#include <objbase.h>

namespace kmxtest {

namespace {

// Changed with interlocked calls because COM may be allocating on several threads at once.
volatile LONG outstandingBlocks = 0;

// Lets every request through unchanged and counts what was handed out and given back.
class CountingSpy : public IMallocSpy {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IMallocSpy) {
            *out = static_cast<IMallocSpy*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // A static object: the references do not decide its life.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
    void* STDMETHODCALLTYPE PostAlloc(void* block) override {
        // A failed allocation arrives as null and adds nothing.
        if (block) ::InterlockedIncrement(&outstandingBlocks);
        return block;
    }
    void* STDMETHODCALLTYPE PreFree(void* block, BOOL spied) override {
        // Blocks from before the registration come with spied false and are skipped. Without that,
        // freeing one old block would take the count from 0 to -1 and could hide a leak.
        if (block && spied) ::InterlockedDecrement(&outstandingBlocks);
        return block;
    }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    // The block must be handed on through the out parameter. A resized block is still one block,
    // so the count stays as it is.
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** out, BOOL) override {
        *out = block;
        return size;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override { return block; }
    void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int answer) override { return answer; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}
};

CountingSpy spy;

}  // namespace

MallocCounter::MallocCounter() {
    outstandingBlocks = 0;
    EXPECT_EQ(S_OK, ::CoRegisterMallocSpy(&spy));
}

MallocCounter::~MallocCounter() {
    ::CoRevokeMallocSpy();
}

long MallocCounter::outstanding() const {
    return outstandingBlocks;
}

}  // namespace kmxtest
