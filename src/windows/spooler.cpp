/*
 * Makes size-dependent spooler calls and lets later listings start from a size that sufficed
 * before. A listing passes its remembered size to querySized, which retries into larger blocks,
 * then reports the final size through saw(). Wide calls go through pointers looked up once, on
 * first use; a missing one fails as a refused spooler call does, so one error path serves both.
 * The remembered sizes and the pointers are shared by the whole process.
 */
#include "windows/spooler.h"

#include <atomic>

#include "foundation/exception.h"
#include "foundation/proc_address.h"
#include "windows/failure_code.h"

namespace kmx {

// A size of 0 still allocates one byte, so data() is not null while size() stays 0, unlike a
// default-constructed buffer. The trailing () zero-fills the block.
SpoolerBuffer::SpoolerBuffer(DWORD size) : bytes_(new BYTE[size == 0 ? 1 : size]()), size_(size) {}

void ListingSize::saw(DWORD size) noexcept {
    DWORD known = first_.load();
    // A failed exchange reloads `known`, so the loop ends once this size is stored or another
    // thread has stored one at least as large. The value never falls: after 20000, saw(16384)
    // changes nothing.
    while (size > known && !first_.compare_exchange_weak(known, size)) {
    }
}

namespace {
// Port names are short: 16 KiB holds several hundred of them with their records.
ListingSize portListSize{16 * 1024};
}  // namespace

ListingSize& localPrinterListSize() {
    // About a dozen level-2 records with their strings, device modes and descriptors.
    static ListingSize size{32 * 1024};
    return size;
}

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
        // Kept before the call, which overwrites `needed`. If 16384 was given and 20000 needed,
        // this round gives 20000; should the list by then need 21000, another round follows. An
        // answer that does not grow ends the loop.
        given = needed;
        if (call(buffer.data(), buffer.size(), &needed)) return buffer;
        error = ::GetLastError();
    }
    // Still too small here means the spooler asked for no more than it was given; that
    // contradiction is reported as ERROR_INVALID_DATA.
    KMX_THROW(Win32Exception, what,
              error == ERROR_INSUFFICIENT_BUFFER ? ERROR_INVALID_DATA : failureCodeOf(error));
}

void throwSpoolerFailure(const char* what) {
    KMX_THROW(Win32Exception, what, failureCodeOf(::GetLastError()));
}

namespace {

// The wide printer calls of the spooler library this library imports from, or null where the
// system has none (the 9x family).
struct WidePrinterCalls {
    using Open = BOOL(WINAPI*)(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW);
    using Get = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);
    using Set = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD);
    using Enumerate = BOOL(WINAPI*)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
    Open open;
    Get get;
    Set set;
    Enumerate enumerate;
};

const WidePrinterCalls& widePrinterCalls() {
    static const WidePrinterCalls calls = [] {
        const HMODULE spooler = ::GetModuleHandleA("winspool.drv");
        return WidePrinterCalls{findProc<WidePrinterCalls::Open>(spooler, "OpenPrinterW"),
                                findProc<WidePrinterCalls::Get>(spooler, "GetPrinterW"),
                                findProc<WidePrinterCalls::Set>(spooler, "SetPrinterW"),
                                findProc<WidePrinterCalls::Enumerate>(spooler, "EnumPrintersW")};
    }();
    return calls;
}

// Callers read the last error after FALSE. This code is not ERROR_INSUFFICIENT_BUFFER, so
// querySized raises without a retry.
BOOL notImplemented() {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

}  // namespace

BOOL PrinterCalls<wchar_t>::open(wchar_t* name, HANDLE* printer, Defaults* defaults) {
    const auto call = widePrinterCalls().open;
    return call ? call(name, printer, defaults) : notImplemented();
}

BOOL PrinterCalls<wchar_t>::get(HANDLE printer, BYTE* buffer, DWORD size, DWORD* needed) {
    const auto call = widePrinterCalls().get;
    return call ? call(printer, 2, buffer, size, needed) : notImplemented();
}

BOOL PrinterCalls<wchar_t>::set(HANDLE printer, BYTE* record) {
    const auto call = widePrinterCalls().set;
    return call ? call(printer, 2, record, 0) : notImplemented();
}

BOOL PrinterCalls<wchar_t>::enumerateLocal(BYTE* buffer, DWORD size, DWORD* needed,
                                           DWORD* count) {
    const auto call = widePrinterCalls().enumerate;
    return call ? call(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, count)
                : notImplemented();
}

PortList enumPorts() {
    PortList ports;
    ports.buffer =
        querySized("enumPorts() EnumPorts failed", portListSize.first(),
                   [&](BYTE* buffer, DWORD size, DWORD* needed) {
                       return ::EnumPortsA(nullptr, 1, buffer, size, needed, &ports.count);
                   });
    portListSize.saw(ports.buffer.size());
    return ports;
}

}  // namespace kmx
