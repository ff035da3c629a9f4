#include "integration/ports/port_switch.h"

#include <string>
#include <vector>

#include "contract/tagged.h"
#include "foundation/exception.h"
#include "foundation/os_version.h"
#include "integration/ports/kmx_port.h"
#include "integration/ports/port_list.h"
#include "net/search_settings.h"
#include "net/subnet_entries.h"
#include "windows/ansi_text.h"
#include "windows/spooler.h"
#include "windows/wide_case.h"

namespace kmx {

namespace {

// The elements of a comma-separated port list, each as the spooler keeps it (spaces included).
std::vector<std::wstring> elementsOf(const std::wstring& ports) {
    std::vector<std::wstring> elements;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = ports.find(L',', start);
        elements.push_back(ports.substr(start, comma == std::wstring::npos ? comma : comma - start));
        if (comma == std::wstring::npos) return elements;
        start = comma + 1;
    }
}

// One element without the spaces around it: a list written by hand may have spaces after its
// commas, and the spooler keeps them.
std::wstring trimmed(const std::wstring& element) {
    const std::size_t first = element.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    return element.substr(first, element.find_last_not_of(L' ') - first + 1);
}

bool isPort(const std::wstring& element, const std::wstring& port) {
    return equalIgnoringCase(trimmed(element), port);
}

// Record text as the wide text the ports are compared and switched in, and back.
std::wstring wideOf(const wchar_t* text) {
    return text ? text : L"";
}
std::wstring wideOf(const char* text) {
    return wideFromAnsi(text ? text : "");
}
template <class Char>
std::basic_string<Char> recordText(const std::wstring& text);
template <>
std::wstring recordText<wchar_t>(const std::wstring& text) {
    return text;
}
template <>
std::string recordText<char>(const std::wstring& text) {
    return ansiFromWide(text);
}

// A printer on the old port: its own name, and the bytes its level-2 record took in the
// enumeration, which its own read starts at.
template <class Char>
struct PrinterOnPort {
    std::basic_string<Char> name;
    DWORD recordSize;
};

// The bytes of one level-2 record and what it points to, as the enumeration gave them, with room
// for the alignment of each part: its own read fits in one call unless the printer grew since.
template <class Char>
DWORD recordSizeOf(const typename PrinterCalls<Char>::Info& record) {
    constexpr DWORD kAlignment = 8;
    DWORD bytes = sizeof record;
    for (const Char* text :
         {record.pServerName, record.pPrinterName, record.pShareName, record.pPortName,
          record.pDriverName, record.pComment, record.pLocation, record.pSepFile,
          record.pPrintProcessor, record.pDatatype, record.pParameters})
        if (text)
            bytes += static_cast<DWORD>((std::char_traits<Char>::length(text) + 1) * sizeof(Char)) +
                     kAlignment;
    if (record.pDevMode)
        bytes += record.pDevMode->dmSize + record.pDevMode->dmDriverExtra + kAlignment;
    if (record.pSecurityDescriptor)
        bytes += ::GetSecurityDescriptorLength(record.pSecurityDescriptor) + kAlignment;
    return bytes;
}

// The local printers printing to `port`, by their own names, in the spooler's order.
template <class Char>
std::vector<PrinterOnPort<Char>> printersOn(const std::wstring& port) {
    std::vector<PrinterOnPort<Char>> names;
    for (const auto& printer : localPrintersOf<Char>())
        if (printer.pPrinterName && printsTo(wideOf(printer.pPortName).c_str(), port))
            names.push_back({printer.pPrinterName, recordSizeOf<Char>(printer)});
    return names;
}

// True when the printer now prints to `newPort` in place of `oldPort` and is online; false when
// it could not be opened, read or updated, which leaves it as it was. Written back with no
// security descriptor: every other field stays exactly as it was, and the printer's owner and
// access list are not the installer's to rewrite.
template <class Char>
bool movePrinter(const PrinterOnPort<Char>& found, const std::wstring& oldPort,
                 const std::wstring& newPort) {
    try {
        UniquePrinter printer = openPrinterOf<Char>(found.name, PRINTER_ALL_ACCESS);
        SpoolerBuffer record = getPrinter2Of<Char>(printer.get(), found.recordSize);
        auto* info = record.as<typename PrinterCalls<Char>::Info>();
        std::basic_string<Char> ports =
            recordText<Char>(switchedPortList(wideOf(info->pPortName), oldPort, newPort));
        info->pPortName = &ports[0];
        info->pSecurityDescriptor = nullptr;
        info->Attributes &= ~static_cast<DWORD>(PRINTER_ATTRIBUTE_WORK_OFFLINE);
        setPrinter2Of<Char>(printer.get(), *info, "movePrinter() SetPrinter failed");
        return true;
    } catch (const Win32Exception&) {
        return false;
    }
}

// The switch itself, through the spooler calls of one form: 1168, 31 or 0.
template <class Char>
int movePrinters(const std::wstring& oldPort, const std::wstring& newPort) {
    const std::vector<PrinterOnPort<Char>> printers = printersOn<Char>(oldPort);
    if (printers.empty()) return ERROR_NOT_FOUND;
    bool moved = false;
    for (const auto& found : printers)
        if (movePrinter<Char>(found, oldPort, newPort)) moved = true;
    return moved ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

}  // namespace

bool printsTo(const wchar_t* ports, const std::wstring& port) {
    if (!ports) return false;
    for (const std::wstring& element : elementsOf(ports))
        if (isPort(element, port)) return true;
    return false;
}

std::wstring switchedPortList(const std::wstring& ports, const std::wstring& oldPort,
                              const std::wstring& newPort) {
    bool newListed = false;
    for (const std::wstring& element : elementsOf(ports))
        if (isPort(element, newPort) && !isPort(element, oldPort)) newListed = true;
    std::wstring switched;
    bool first = true;
    for (const std::wstring& element : elementsOf(ports)) {
        std::wstring kept = element;
        if (isPort(element, oldPort)) {
            if (newListed) continue;
            kept = newPort;
            newListed = true;
        }
        if (!first) switched += L',';
        switched += kept;
        first = false;
    }
    return switched;
}

int switchAllPrintObjectPorts(const char* params) {
    if (!params) return ERROR_INVALID_PARAMETER;
    std::string address, mask;
    // Both go into the stored search settings: refused before anything is written or moved.
    if (!getSoleTag(params, "IPADDRESS", address) || !getSoleTag(params, "NETMASK", mask))
        return ERROR_INVALID_PARAMETER;
    std::string oldPort, newPort;
    getTag(params, "OLDPORT", oldPort);
    getTag(params, "NEWPORT", newPort);
    // Every text is checked in the code page before anything is stored, looked at or made: a
    // port name refused after the subnet was stored would leave half a call behind. The address
    // and the mask each on their own, since the '|' they are stored with can be read as the
    // second byte of a character.
    const std::wstring wideOld = wideFromAnsi(oldPort);
    const std::wstring wideNew = wideFromAnsi(newPort);
    const bool registers = !address.empty() && !mask.empty();
    if (registers) {
        static_cast<void>(wideFromAnsi(address));
        static_cast<void>(wideFromAnsi(mask));
        appendRemoteSubnets(subnetEntry(address, mask));
    }
    if (oldPort.empty() || newPort.empty()) return ERROR_INVALID_PARAMETER;
    // Both ports from one listing: the spooler's port list is the call's dearest question.
    const PortListing listed;
    if (!listed.lists(wideOld)) return ERROR_UNKNOWN_PORT;
    if (!listed.lists(wideNew)) {
        const int made = addMonitorPort(newPort);
        if (made != ERROR_SUCCESS) return made;
    }

    // The NT family through the wide calls; the 9x family has only the ANSI ones, and keeps its
    // printers in the ANSI code page, so they lose nothing there.
    return OsVersion::instance().isNtFamily() ? movePrinters<wchar_t>(wideOld, wideNew)
                                              : movePrinters<char>(wideOld, wideNew);
}

}  // namespace kmx
