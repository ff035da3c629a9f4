// The device queries: a device named by its spooler port ("PORTNAME") asked about itself through
// the client library. Each returns a Win32 error number; see the exports of the same names.
#pragma once

#include <windows.h>

#include "contract/output_buffer.h"

namespace kmx {

int getSupportedUnicode(const char* params, const OutputBuffer& out);
int getInaInfo(const char* params, const OutputBuffer& out);
int verifyPrinterConnected(const char* params);
int getWirelessMedallionState(const char* params, const OutputBuffer& out);

}  // namespace kmx
