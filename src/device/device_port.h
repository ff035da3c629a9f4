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

// One device query's hold on its device: finds the device behind the port, makes the query's
// client and, for queries that need it, opens the device; closes it again on every way out,
// exceptions included, before the client (and with it the client library) goes.
class DeviceSession {
public:
    using Opener = int (KmxClient::*)(int deviceId);
    // `open` and `close` null: the query needs no open.
    DeviceSession(HMODULE ownModule, DeviceLookup lookup, Opener open = nullptr,
                  Opener close = nullptr);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // 0 once the device is found (and open); otherwise findQueriedDevice's answer or the open's.
    int start(const char* params);
    int start(const char* params, void* buffer, std::uint32_t size, std::uint32_t* length);
    // For a port read already.
    int startAt(const std::string& port);

    KmxClient& client() { return client_; }
    int device() const { return device_; }

private:
    int openFound(int found);

    HMODULE ownModule_;
    DeviceLookup lookup_;
    Opener open_, close_;
    KmxClient client_;
    int device_ = 0;
    bool opened_ = false;
};

}  // namespace kmx
