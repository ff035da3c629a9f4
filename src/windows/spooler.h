// The print spooler's handles and buffers. A printer handle has one owner; every spooler call
// that fills a caller's buffer is made through one helper that asks for the size, allocates, and
// asks again. Failures raise Win32Exception with the spooler's last error.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "foundation/unique.h"

namespace kmx {

struct PrinterTraits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type printer) noexcept { ::ClosePrinter(printer); }
};
// OpenPrinter results: printers, and servers or monitors opened for transceive calls.
using UniquePrinter = Unique<PrinterTraits>;

// A block the spooler fills with records and the strings they point to. Allocated with new, so
// it is aligned for any record.
class SpoolerBuffer {
public:
    SpoolerBuffer() = default;
    explicit SpoolerBuffer(DWORD size);

    BYTE* data() const { return bytes_.get(); }
    DWORD size() const { return size_; }
    template <class Record>
    Record* as() const {
        return reinterpret_cast<Record*>(bytes_.get());
    }

private:
    std::unique_ptr<BYTE[]> bytes_;
    DWORD size_ = 0;
};

// One spooler call of the "buffer, its size, the size needed" kind; answers the call's BOOL.
using SizedSpoolerCall = std::function<BOOL(BYTE* buffer, DWORD size, DWORD* needed)>;

// Asks `call` for the size with no buffer, allocates it and asks again. When the answer grew in
// between (a port or printer added meanwhile) it asks once more with the new size, so a size
// question never ends in ERROR_INSUFFICIENT_BUFFER. Raises Win32Exception named `what` with the
// spooler's error otherwise. A call that needs no bytes at all gives an empty buffer.
SpoolerBuffer querySized(const char* what, const SizedSpoolerCall& call);
// The same, with a first call into a buffer of `firstSize` bytes in place of the size question:
// one call where the answer fits, the size question's loop where it does not.
SpoolerBuffer querySized(const char* what, DWORD firstSize, const SizedSpoolerCall& call);

// OpenPrinterA with null data type and device mode and the access given; raises on failure.
UniquePrinter openPrinter(const std::string& name, ACCESS_MASK access);

// The level-2 record of an open printer, in its own buffer.
SpoolerBuffer getPrinter2(HANDLE printer);

// Records of one enumeration, in the spooler's order, in the buffer that holds their strings.
template <class Record>
struct RecordList {
    SpoolerBuffer buffer;
    DWORD count = 0;
    const Record* begin() const { return buffer.as<Record>(); }
    const Record* end() const { return begin() + count; }
};

// The level-1 records of the local server's ports: one call into a buffer that holds a few
// hundred ports or the longest list seen before, asked again only for a longer list.
using PortList = RecordList<PORT_INFO_1A>;
PortList enumPorts();

// The level-2 records of the local printers (connections to other computers' printers excluded).
using PrinterList = RecordList<PRINTER_INFO_2A>;
PrinterList enumLocalPrinters();

}  // namespace kmx
