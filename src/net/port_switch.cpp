#include "net/port_switch.h"

#include <cstring>
#include <vector>

#include "contract/tagged.h"
#include "foundation/exception.h"
#include "integration/ports/kmx_port.h"
#include "integration/ports/port_list.h"
#include "net/search_settings.h"
#include "settings/localize.h"
#include "windows/spooler.h"

namespace kmx {

namespace {

// The local printers printing to `port`, in the spooler's order.
std::vector<std::string> printersOn(const std::string& port) {
    std::vector<std::string> names;
    for (const PRINTER_INFO_2A& printer : enumLocalPrinters())
        if (printer.pPrinterName && printsTo(printer.pPortName, port))
            names.emplace_back(printer.pPrinterName);
    return names;
}

// True when the printer now prints to `port` alone and is online; false when it could not be
// opened, read or updated, which leaves it as it was.
bool movePrinter(const std::string& name, const std::string& port) {
    try {
        UniquePrinter printer = openPrinter(name, PRINTER_ALL_ACCESS);
        SpoolerBuffer record = getPrinter2(printer.get());
        auto* info = record.as<PRINTER_INFO_2A>();
        info->pPortName = const_cast<char*>(port.c_str());  // read, never written
        info->Attributes &= ~static_cast<DWORD>(PRINTER_ATTRIBUTE_WORK_OFFLINE);
        return ::SetPrinterA(printer.get(), 2, record.data(), 0) != FALSE;
    } catch (const Win32Exception&) {
        return false;
    }
}

}  // namespace

std::string subnetEntry(const std::string& address, const std::string& mask) {
    return address + "|1:" + mask + ";";
}

bool printsTo(const char* ports, const std::string& port) {
    if (!ports) return false;
    for (const char* element = ports;; ++element) {
        const char* end = std::strchr(element, ',');
        const char* last = end ? end : element + std::strlen(element);
        // A list written by hand may have spaces after its commas; the spooler keeps them.
        while (element < last && *element == ' ') ++element;
        while (last > element && last[-1] == ' ') --last;
        if (port.compare(0, std::string::npos, element, last - element) == 0) return true;
        if (!end) return false;
        element = end;
    }
}

int switchAllPrintObjectPorts(HMODULE ownModule, const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string address, mask;
    // Both go into the stored search settings: refused before anything is written or moved.
    if (!getSoleTag(params, "IPADDRESS", address) || !getSoleTag(params, "NETMASK", mask))
        return ERROR_INVALID_PARAMETER;
    if (!address.empty() && !mask.empty()) {
        Localize::createInstance(ownModule);
        appendRemoteSubnets(subnetEntry(address, mask));
    }

    std::string oldPort, newPort;
    getTag(params, "OLDPORT", oldPort);
    getTag(params, "NEWPORT", newPort);
    if (oldPort.empty() || newPort.empty()) return ERROR_INVALID_PARAMETER;
    if (!portExists(oldPort.c_str())) return ERROR_UNKNOWN_PORT;
    if (!portExists(newPort.c_str())) {
        const int made = addMonitorPort(ownModule, newPort);
        if (made != ERROR_SUCCESS) return made;
    }

    const std::vector<std::string> printers = printersOn(oldPort);
    if (printers.empty()) return ERROR_NOT_FOUND;
    bool moved = false;
    for (const std::string& name : printers)
        if (movePrinter(name, newPort)) moved = true;
    return moved ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

}  // namespace kmx
