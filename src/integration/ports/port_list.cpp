#include "integration/ports/port_list.h"

#include "foundation/ascii.h"
#include "windows/spooler.h"

namespace kmx {

bool samePortName(const char* a, const char* b) {
    return equalsAsciiIgnoringCase(a, b);
}

bool portExists(const char* portName) {
    const PortList ports = enumPorts();
    for (const PORT_INFO_1A& port : ports)
        if (port.pName && samePortName(port.pName, portName)) return true;
    return false;
}

}  // namespace kmx
