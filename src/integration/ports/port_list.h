// The local spooler's list of ports, as the port exports and the port switching consult it.
#pragma once

#include <string>

namespace kmx {

// True when the local spooler lists a port of this name: the whole name, ASCII letters compared
// without regard to case. Raises Win32Exception when the spooler cannot list its ports.
bool portExists(const char* portName);

// The comparison portExists makes.
bool samePortName(const char* a, const char* b);

}  // namespace kmx
