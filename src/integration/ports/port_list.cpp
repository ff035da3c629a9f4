/*
 * Looks a port name up in the spooler's list as it stood when the PortListing was built, so a port
 * added later is found only through a new listing, as portExists makes.
 */
#include "integration/ports/port_list.h"

#include "foundation/exception.h"
#include "windows/ansi_text.h"
#include "windows/wide_case.h"

namespace kmx {

bool samePortName(const std::wstring& a, const std::wstring& b) {
    return equalIgnoringCase(a, b);
}

bool portExists(const std::wstring& portName) {
    return PortListing().lists(portName);
}

bool PortListing::lists(const std::wstring& portName) const {
    for (const PORT_INFO_1A& port : ports) {
        if (!port.pName) continue;
        std::wstring listed;
        // Caught per entry, so one unreadable name does not hide the ports after it.
        try {
            listed = wideFromAnsi(port.pName);
        } catch (const Win32Exception&) {
            continue;  // no text of the code page: no name it could be
        }
        if (samePortName(listed, portName)) return true;
    }
    return false;
}

}  // namespace kmx
