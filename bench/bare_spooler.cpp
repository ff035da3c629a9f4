/*
 * Asks the spooler for its level 1 ports and scans them for one name; a failed second call reads
 * as not listed.
 */
#include "bare_spooler.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace kmxbench {

bool bareListed(const char* name) {
    DWORD needed = 0, count = 0;
    EnumPortsA(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    bool found = false;
    if (EnumPortsA(nullptr, 1, buffer.data(), needed, &needed, &count)) {
        // Each pName points into buffer, which must outlive the scan.
        const auto* ports = reinterpret_cast<const PORT_INFO_1A*>(buffer.data());
        for (DWORD i = 0; i < count && !found; ++i) found = lstrcmpiA(ports[i].pName, name) == 0;
    }
    return found;
}

}  // namespace kmxbench
