#include "windows/spooler.h"

#include "contract/return_codes.h"
#include "foundation/exception.h"

namespace kmx {

SpoolerBuffer::SpoolerBuffer(DWORD size) : bytes_(new BYTE[size == 0 ? 1 : size]()), size_(size) {}

SpoolerBuffer querySized(const char* what, const SizedSpoolerCall& call) {
    DWORD needed = 0;
    if (call(nullptr, 0, &needed)) return SpoolerBuffer();
    DWORD error = ::GetLastError();
    DWORD given = 0;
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

UniquePrinter openPrinterW(const std::wstring& name, ACCESS_MASK access) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    UniquePrinter printer;
    if (!::OpenPrinterW(const_cast<wchar_t*>(name.c_str()), printer.receive(), &defaults))
        KMX_THROW(Win32Exception, "openPrinterW() OpenPrinter failed",
                  failureCodeOf(::GetLastError()));
    return printer;
}

SpoolerBuffer getPrinter2W(HANDLE printer) {
    return querySized("getPrinter2W() GetPrinter failed",
                      [&](BYTE* buffer, DWORD size, DWORD* needed) {
                          return ::GetPrinterW(printer, 2, buffer, size, needed);
                      });
}

void setPrinter2W(HANDLE printer, PRINTER_INFO_2W& record, const char* what) {
    if (!::SetPrinterW(printer, 2, reinterpret_cast<BYTE*>(&record), 0))
        KMX_THROW(Win32Exception, what, failureCodeOf(::GetLastError()));
}

PortList enumPorts() {
    PortList ports;
    ports.buffer =
        querySized("enumPorts() EnumPorts failed", [&](BYTE* buffer, DWORD size, DWORD* needed) {
            return ::EnumPortsA(nullptr, 1, buffer, size, needed, &ports.count);
        });
    return ports;
}

WidePrinterList enumLocalPrintersW() {
    WidePrinterList printers;
    printers.buffer = querySized("enumLocalPrintersW() EnumPrinters failed",
                                 [&](BYTE* buffer, DWORD size, DWORD* needed) {
                                     return ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer,
                                                            size, needed, &printers.count);
                                 });
    return printers;
}

}  // namespace kmx
