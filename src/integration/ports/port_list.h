// The local spooler's list of ports, as the port exports and the port switching consult it.
#pragma once

#include <string>

#include "windows/spooler.h"

namespace kmx {

// One listing of the local spooler's ports, for asking about several names: each question is
// answered from the same list, so a call that checks two ports asks the spooler once. Raises
// Win32Exception when the spooler cannot list its ports.
class PortListing {
public:
    PortListing() : ports(enumPorts()) {}
    // True when the listing holds a port of this name: the whole name, compared as the spooler
    // compares port names (samePortName).
    bool lists(const std::wstring& portName) const;

private:
    PortList ports;
};

// PortListing().lists(portName): a listing of its own for one question.
bool portExists(const std::wstring& portName);

// The comparison portExists makes: whole names, letter case aside in every script, in wide text
// (each listed name read through the one conversion), so that the second byte of a double-byte
// character is never folded as if it were an ASCII letter.
bool samePortName(const std::wstring& a, const std::wstring& b);

}  // namespace kmx
