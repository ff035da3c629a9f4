// The device's friendly (multicast DNS) name, read and changed through its string property.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kmx {

int getDeviceFriendlyName(HMODULE ownModule, const char* params, char* buffer, std::uint32_t size,
                          std::uint32_t* length);
int setDeviceFriendlyName(HMODULE ownModule, const char* params);

}  // namespace kmx
