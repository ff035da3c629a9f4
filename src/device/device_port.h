// What every device operation does first: read the port name and find the device behind it.
#pragma once

#include <windows.h>

#include <string>

#include "comm/kmx_client.h"

namespace kmx {

// The "PORTNAME" value of `params`; false when it is absent or empty.
bool readPortName(const char* params, std::string& port);

using DeviceLookup = int (*)(HMODULE, const std::string&, int*);

// The device id behind `port` (lookup with its discovery retry), or 0 when no device answers.
int findDeviceBehind(DeviceLookup lookup, HMODULE ownModule, const std::string& port);

}  // namespace kmx
