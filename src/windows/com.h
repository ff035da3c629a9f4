// Owners for what COM hands out: an interface pointer, a BSTR, and a thread's membership of an
// apartment. Each releases exactly what it obtained, so no code path needs its own Release,
// SysFreeString or CoUninitialize.
#pragma once

#include <windows.h>
// before the COM headers, which need its types
#include <objbase.h>
#include <oleauto.h>

#include "foundation/unique.h"

namespace kmx {

template <class Interface>
struct ComTraits {
    using type = Interface*;
    static type invalid() noexcept { return nullptr; }
    static void close(type p) noexcept { p->Release(); }
};

// One reference to a COM object, released when the owner ends.
template <class Interface>
class ComPtr : public Unique<ComTraits<Interface>> {
public:
    using Unique<ComTraits<Interface>>::Unique;
    Interface* operator->() const noexcept { return this->get(); }
    // For creation functions that fill a void**.
    void** receiveVoid() noexcept { return reinterpret_cast<void**>(this->receive()); }
};

struct BstrTraits {
    using type = BSTR;
    static type invalid() noexcept { return nullptr; }
    static void close(type s) noexcept { ::SysFreeString(s); }
};

// A BSTR this code allocated. A failed allocation leaves it empty (null).
class Bstr : public Unique<BstrTraits> {
public:
    explicit Bstr(const wchar_t* text) : Unique(::SysAllocString(text)) {}
    // The string's length in characters; 0 for a failed allocation.
    unsigned length() const noexcept { return ::SysStringLen(get()); }
};

// CoInitializeEx on the calling thread, balanced by CoUninitialize only when it succeeded
// (S_OK or S_FALSE): a thread that already belonged to another apartment (RPC_E_CHANGED_MODE)
// is left exactly as it was.
class ComApartment {
public:
    explicit ComApartment(DWORD flags) noexcept : result_(::CoInitializeEx(nullptr, flags)) {}
    ~ComApartment() {
        if (joined()) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    HRESULT result() const noexcept { return result_; }
    bool joined() const noexcept { return SUCCEEDED(result_); }
    // COM can be used on this thread: either this object joined an apartment, or the thread was
    // already in one of the other kind.
    bool usable() const noexcept { return joined() || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

}  // namespace kmx
