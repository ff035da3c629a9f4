// What every device operation does first: read the port name and find the device behind it.
#pragma once

#include <windows.h>

#include <string>

#include "comm/kmx_client.h"
#include "contract/output_buffer.h"

namespace kmx {

// The "PORTNAME" value of `params`; false when it is absent or empty.
bool readPortName(const char* params, std::string& port);

using DeviceLookup = int (*)(const std::string&, int*);

// Finds the device behind `port` (lookup with its discovery retry) and answers 0 with its id in
// `device`. Without a device: 126 or 127 when the client library could not be loaded or lacks the
// enumeration (the installer must learn that the library is the problem, not the port),
// otherwise 1796.
int findDeviceBehind(DeviceLookup lookup, const std::string& port, int& device);

// The device one device query works on, with the client it talks through: found behind the
// query's port and, for queries that need it, opened; closed again on every way out, exceptions
// included, before the client (and with it the client library) goes.
class FoundDevice {
public:
    using Opener = int (KmxClient::*)(int deviceId);
    // `open` and `close` null: the query needs no open.
    explicit FoundDevice(DeviceLookup lookup, Opener open = nullptr, Opener close = nullptr);
    ~FoundDevice();
    FoundDevice(const FoundDevice&) = delete;
    FoundDevice& operator=(const FoundDevice&) = delete;

    // 0 once the device is found (and open). Otherwise 87 for a null `params` or a missing or
    // empty "PORTNAME", then findDeviceBehind's answers, then the open's.
    int find(const char* params);
    // The same for the queries that answer into a caller's buffer: first the buffer's check
    // (87), then its `size` bytes and the length are zeroed, before the port is read.
    int find(const char* params, const OutputBuffer& out);
    // For a port read already.
    int findAt(const std::string& port);

    KmxClient& client() { return client_; }
    int id() const { return id_; }

private:
    int openFound(int found);

    DeviceLookup lookup_;
    Opener open_, close_;
    KmxClient client_;
    int id_ = 0;
    bool opened_ = false;
};

}  // namespace kmx
