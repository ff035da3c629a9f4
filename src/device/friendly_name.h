// The device's friendly (multicast DNS) name, read and changed through its string property.
#pragma once

#include <windows.h>

#include "contract/output_buffer.h"

namespace kmx {

int getDeviceFriendlyName(const char* params, const OutputBuffer& out);
int setDeviceFriendlyName(const char* params);

}  // namespace kmx
