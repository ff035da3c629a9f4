// The library's C interface. Every export takes 8-bit text, caller-owned buffers and integers,
// and returns a Win32 error number (0 = success).
#pragma once

#include <cstdint>

#define KMX_EXPORT extern "C" int __cdecl

KMX_EXPORT Initialize();
KMX_EXPORT Uninitialize();
