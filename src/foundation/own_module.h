// This library's own module: the one source of the product's identity. The local id, the
// registry root and the name of the client library all come from its file name.
#pragma once

#include <windows.h>

namespace kmx {

// Recorded by the entry point when the process attaches the library, before any export can run;
// a test program that drives the layers records the module it stands in for.
void recordOwnModule(HMODULE module) noexcept;

// The module recorded; null while none is.
HMODULE ownModule() noexcept;

}  // namespace kmx
