#include "windows/spooler.h"

#include <atomic>

#include "contract/return_codes.h"
#include "foundation/exception.h"

namespace kmx {

SpoolerBuffer::SpoolerBuffer(DWORD size) : bytes_(new BYTE[size == 0 ? 1 : size]()), size_(size) {}

namespace {
// Port names are short: 16 KiB holds several hundred of them with their records. A longer list
// raises the first size of the next listing to what this one needed, so that a spooler with
// thousands of ports is also asked once per listing; the list seldom shrinks much.
constexpr DWORD kPortListFirstSize = 16 * 1024;
std::atomic<DWORD> portListFirstSize{kPortListFirstSize};
}  // namespace

SpoolerBuffer querySized(const char* what, const SizedSpoolerCall& call) {
    return querySized(what, 0, call);
}

SpoolerBuffer querySized(const char* what, DWORD firstSize, const SizedSpoolerCall& call) {
    SpoolerBuffer first = firstSize ? SpoolerBuffer(firstSize) : SpoolerBuffer();
    DWORD needed = 0;
    if (call(first.data(), first.size(), &needed)) return first;
    DWORD error = ::GetLastError();
    DWORD given = first.size();
    // Asking again only helps while the spooler wants more than it was last given.
    while (error == ERROR_INSUFFICIENT_BUFFER && needed > given) {
        SpoolerBuffer buffer(needed);
        given = needed;
        if (call(buffer.data(), buffer.size(), &needed)) return buffer;
        error = ::GetLastError();
    }
    KMX_THROW(Win32Exception, what,
              error == ERROR_INSUFFICIENT_BUFFER ? ERROR_INVALID_DATA : failureCodeOf(error));
}

UniquePrinter openPrinter(const std::string& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, access};
    UniquePrinter printer;
    if (!::OpenPrinterA(const_cast<char*>(name.c_str()), printer.receive(), &defaults))
        KMX_THROW(Win32Exception, "openPrinter() OpenPrinter failed for " + name,
                  failureCodeOf(::GetLastError()));
    return printer;
}

SpoolerBuffer getPrinter2(HANDLE printer) {
    return querySized("getPrinter2() GetPrinter failed",
                      [&](BYTE* buffer, DWORD size, DWORD* needed) {
                          return ::GetPrinterA(printer, 2, buffer, size, needed);
                      });
}

PortList enumPorts() {
    PortList ports;
    ports.buffer =
        querySized("enumPorts() EnumPorts failed", portListFirstSize.load(),
                   [&](BYTE* buffer, DWORD size, DWORD* needed) {
                       return ::EnumPortsA(nullptr, 1, buffer, size, needed, &ports.count);
                   });
    DWORD known = portListFirstSize.load();
    while (ports.buffer.size() > known &&
           !portListFirstSize.compare_exchange_weak(known, ports.buffer.size())) {
    }
    return ports;
}

PrinterList enumLocalPrinters() {
    PrinterList printers;
    printers.buffer = querySized("enumLocalPrinters() EnumPrinters failed",
                                 [&](BYTE* buffer, DWORD size, DWORD* needed) {
                                     return ::EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer,
                                                            size, needed, &printers.count);
                                 });
    return printers;
}

}  // namespace kmx
