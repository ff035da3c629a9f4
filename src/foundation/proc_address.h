// Typed function addresses from GetProcAddress: the signature is written once, at the cast.
#pragma once

#include <windows.h>

namespace kmx {

template <class Fn>
Fn procAs(FARPROC address) {
    // Through a generic function pointer: a direct cast between function types is flagged.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(address));
}

template <class Fn>
Fn findProc(HMODULE module, const char* name) {
    return procAs<Fn>(::GetProcAddress(module, name));
}

}  // namespace kmx
