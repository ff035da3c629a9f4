// The print spooler's handles and buffers. A printer handle has one owner; every spooler call
// that fills a caller's buffer is made through one helper that asks for the size, allocates, and
// asks again. Failures raise Win32Exception with the spooler's last error.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <atomic>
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

// The size a listing's one call starts at: a buffer that holds a usual list, or the longest list
// seen before. A longer list raises the first size of the next listing to what it needed, so
// that a spooler with thousands of entries is also asked once per listing; lists seldom shrink
// much.
class ListingSize {
public:
    explicit ListingSize(DWORD first) noexcept : first_(first) {}
    DWORD first() const noexcept { return first_.load(); }
    void saw(DWORD size) noexcept;

private:
    std::atomic<DWORD> first_;
};
ListingSize& localPrinterListSize();

// Raises Win32Exception `what` with the code of the spooler's last error.
[[noreturn]] void throwSpoolerFailure(const char* what);

// Records of one enumeration, in the spooler's order, in the buffer that holds their strings.
template <class Record>
struct RecordList {
    SpoolerBuffer buffer;
    DWORD count = 0;
    const Record* begin() const { return buffer.as<Record>(); }
    const Record* end() const { return begin() + count; }
};

// The level-1 records of the local server's ports: one call into a buffer that holds a few
// hundred ports or the longest list seen before (ListingSize), asked again only for a longer
// list.
using PortList = RecordList<PORT_INFO_1A>;
PortList enumPorts();

// The spooler's printer calls in their two forms. The wide ones (the NT family) read and write
// records whole: every field comes back exactly as the spooler keeps it, whatever the ANSI code
// page can hold. They are bound at run time, so that the library still loads on the 9x family,
// whose spooler has only the ANSI calls and keeps its printers in the ANSI code page; there the
// wide calls fail with 120.
template <class Char>
struct PrinterCalls;
template <>
struct PrinterCalls<char> {
    using Info = PRINTER_INFO_2A;
    using Defaults = PRINTER_DEFAULTSA;
    static BOOL open(char* name, HANDLE* printer, Defaults* defaults) {
        return ::OpenPrinterA(name, printer, defaults);
    }
    static BOOL get(HANDLE printer, BYTE* buffer, DWORD size, DWORD* needed) {
        return ::GetPrinterA(printer, 2, buffer, size, needed);
    }
    static BOOL set(HANDLE printer, BYTE* record) { return ::SetPrinterA(printer, 2, record, 0); }
    static BOOL enumerateLocal(BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
        return ::EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, count);
    }
};
template <>
struct PrinterCalls<wchar_t> {
    using Info = PRINTER_INFO_2W;
    using Defaults = PRINTER_DEFAULTSW;
    static BOOL open(wchar_t* name, HANDLE* printer, Defaults* defaults);
    static BOOL get(HANDLE printer, BYTE* buffer, DWORD size, DWORD* needed);
    static BOOL set(HANDLE printer, BYTE* record);
    static BOOL enumerateLocal(BYTE* buffer, DWORD size, DWORD* needed, DWORD* count);
};

// A printer (or a server or monitor) opened with null data type and device mode and the access
// given; its level-2 record in its own buffer; the record written back with command 0 (`what`
// names the call); the level-2 records of the local printers (connections to other computers'
// printers excluded), listed in one call where they fit the longest list seen before
// (localPrinterListSize). Each raises Win32Exception with the spooler's error.
template <class Char>
UniquePrinter openPrinterOf(const std::basic_string<Char>& name, ACCESS_MASK access) {
    typename PrinterCalls<Char>::Defaults defaults = {nullptr, nullptr, access};
    std::basic_string<Char> writable = name;
    UniquePrinter printer;
    if (!PrinterCalls<Char>::open(&writable[0], printer.receive(), &defaults))
        throwSpoolerFailure("openPrinter() OpenPrinter failed");
    return printer;
}
// `firstSize`: the record's size where the caller knows it already (0: asked first).
template <class Char>
SpoolerBuffer getPrinter2Of(HANDLE printer, DWORD firstSize = 0) {
    return querySized("getPrinter2() GetPrinter failed", firstSize,
                      [&](BYTE* buffer, DWORD size, DWORD* needed) {
                          return PrinterCalls<Char>::get(printer, buffer, size, needed);
                      });
}
template <class Char>
void setPrinter2Of(HANDLE printer, typename PrinterCalls<Char>::Info& record, const char* what) {
    if (!PrinterCalls<Char>::set(printer, reinterpret_cast<BYTE*>(&record)))
        throwSpoolerFailure(what);
}
template <class Char>
RecordList<typename PrinterCalls<Char>::Info> localPrintersOf() {
    RecordList<typename PrinterCalls<Char>::Info> printers;
    printers.buffer = querySized(
        "localPrinters() EnumPrinters failed", localPrinterListSize().first(),
        [&](BYTE* buffer, DWORD size, DWORD* needed) {
            return PrinterCalls<Char>::enumerateLocal(buffer, size, needed, &printers.count);
        });
    localPrinterListSize().saw(printers.buffer.size());
    return printers;
}

// The wide forms by name, for the NT family's callers.
inline UniquePrinter openPrinterW(const std::wstring& name, ACCESS_MASK access) {
    return openPrinterOf<wchar_t>(name, access);
}
inline SpoolerBuffer getPrinter2W(HANDLE printer) {
    return getPrinter2Of<wchar_t>(printer);
}
inline void setPrinter2W(HANDLE printer, PRINTER_INFO_2W& record, const char* what) {
    setPrinter2Of<wchar_t>(printer, record, what);
}
inline RecordList<PRINTER_INFO_2W> enumLocalPrintersW() {
    return localPrintersOf<wchar_t>();
}

}  // namespace kmx
