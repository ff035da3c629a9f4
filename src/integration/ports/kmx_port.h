// Having the product's own port monitor add its port.
#pragma once

#include <windows.h>

#include <string>

namespace kmx {

// Requests made before giving up on the port, and the pause after each one that did not find it.
constexpr int kAddPortAttempts = 10;
constexpr DWORD kAddPortPauseMs = 5000;

// AddPortKmx: asks the monitor "<DefaultModelName> Port" to add a port, with "SilentAddPort" = 1
// set before every request, until the spooler lists <PORTNAME>: 0 once it does, 1796 after the
// last attempt (a request the monitor refuses is asked again). Without a PORTNAME, one request:
// 0 when the monitor accepted it, else the spooler's error (50: no such monitor). A PORTNAME that
// is no text of the ANSI code page raises 1113 before the monitor is asked. Registry failures
// raise.
int addPortKmx(const char* params);

// The same for a port named directly (an empty name: one request, answered as above).
int addMonitorPort(const std::string& port);

}  // namespace kmx
