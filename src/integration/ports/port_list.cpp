#include "integration/ports/port_list.h"

#include "windows/spooler.h"

namespace kmx {

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool samePortName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (asciiLower(*a) != asciiLower(*b)) return false;
    return *a == *b;
}

bool portExists(const char* portName) {
    const PortList ports = enumPorts();
    for (const PORT_INFO_1A& port : ports)
        if (port.pName && samePortName(port.pName, portName)) return true;
    return false;
}

}  // namespace kmx
