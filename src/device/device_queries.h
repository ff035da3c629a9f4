// The device queries: a device named by its spooler port ("PORTNAME") asked about itself through
// the client library. Each returns a Win32 error number; see the exports of the same names.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kmx {

int getSupportedUnicode(HMODULE ownModule, const char* params, void* buffer, std::uint32_t size,
                        std::uint32_t* length);
int getInaInfo(HMODULE ownModule, const char* params, char* buffer, std::uint32_t size,
               std::uint32_t* length);
int verifyPrinterConnected(HMODULE ownModule, const char* params);
int getWirelessMedallionState(HMODULE ownModule, const char* params, char* buffer,
                              std::uint32_t size, std::uint32_t* length);

}  // namespace kmx
