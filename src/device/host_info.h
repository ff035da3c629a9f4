// This computer's host-info record (computer name, its code page, a PIN) that scanners use to
// address scans to it: kept in the product's Shared settings as "HostInfo1" and presented to
// scanners when their HID interface is opened.
#pragma once

#include <windows.h>

#include <string>

#include "contract/output_buffer.h"
#include "device/host_info_record.h"

namespace kmx {

int getScannerHostInfo(const OutputBuffer& out);
int setScannerHostInfo(const char* params);

}  // namespace kmx
