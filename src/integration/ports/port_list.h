// The local spooler's list of ports, as the port exports and the port switching consult it.
#pragma once

#include <string>

namespace kmx {

// True when the local spooler lists a port of this name: the whole name, compared as the spooler
// compares port names (samePortName). Raises Win32Exception when the spooler cannot list its
// ports.
bool portExists(const std::wstring& portName);

// The comparison portExists makes: whole names, letter case aside in every script, in wide text
// (each listed name read through the one conversion), so that the second byte of a double-byte
// character is never folded as if it were an ASCII letter.
bool samePortName(const std::wstring& a, const std::wstring& b);

}  // namespace kmx
