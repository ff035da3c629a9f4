// What every device operation does first: read the port name and find the device behind it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "comm/kmx_client.h"

namespace kmx {

// The "PORTNAME" value of `params`; false when it is absent or empty.
bool readPortName(const char* params, std::string& port);

using DeviceLookup = int (*)(HMODULE, const std::string&, int*);

// Finds the device behind `port` (lookup with its discovery retry) and answers 0 with its id in
// `device`. Without a device: 126 or 127 when the client library could not be loaded or lacks the
// enumeration (the installer must learn that the library is the problem, not the port),
// otherwise 1796.
int findDeviceBehind(DeviceLookup lookup, HMODULE ownModule, const std::string& port, int& device);

// The opening of every device query: 87 for a null `params` or a missing or empty "PORTNAME",
// then the device behind the port (findDeviceBehind's answers).
int findQueriedDevice(const char* params, DeviceLookup lookup, HMODULE ownModule, int& device);

// The same for the queries that answer into a caller's buffer: 87 for a null pointer; the
// buffer's `size` bytes and `*length` are zeroed before the port is read.
int findQueriedDevice(const char* params, void* buffer, std::uint32_t size, std::uint32_t* length,
                      DeviceLookup lookup, HMODULE ownModule, int& device);

}  // namespace kmx
