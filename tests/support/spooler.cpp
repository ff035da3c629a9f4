#include "support/spooler.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/exception.h"
#include "foundation/proc_address.h"
#include "windows/ansi_text.h"
#include "windows/spooler.h"

namespace kmxtest {

namespace {

const char kDriver[] = "Kmx Test Driver";

// AddPrinter needs an installed driver of the name it is given, so both printer constructors call
// this first. The result is not checked here: a missing driver shows up as the failed AddPrinter
// that the constructors report.
void ensureDriver() {
    DRIVER_INFO_3A driver = {};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>(kDriver);
    driver.pDriverPath = const_cast<char*>("wineps.drv");
    driver.pConfigFile = const_cast<char*>("wineps.drv");
    driver.pDataFile = const_cast<char*>("kmxtest.ppd");
    driver.pDefaultDataType = const_cast<char*>("RAW");
    ::AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES);
}

void deletePrinter(const std::string& name) {
    // DeletePrinter needs a handle opened with administer rights, which the default access does
    // not give.
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    kmx::UniquePrinter printer;
    // Opening fails when there is no such printer, and then there is nothing to delete. The
    // constructor relies on this when it clears leftovers.
    if (::OpenPrinterA(const_cast<char*>(name.c_str()), printer.receive(), &defaults))
        ::DeletePrinter(printer.get());
}

// Taken by value because OpenPrinterW wants a writable string.
void deletePrinterW(std::wstring name) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    kmx::UniquePrinter printer;
    if (::OpenPrinterW(&name[0], printer.receive(), &defaults)) ::DeletePrinter(printer.get());
}

// The record's text in the ANSI code page; raises 1113 for text the code page cannot hold.
std::string text(const wchar_t* value) {
    return kmx::ansiFromWide(value);
}

// Sends one command with a port name to the local port monitor; adding and deleting ports differ
// only in the command. False covers a monitor that cannot be opened, a call that fails and a
// command the monitor refuses.
bool transceive(const wchar_t* command, std::wstring wide) {
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    kmx::UniquePrinter monitor;
    // A name that starts with ",XcvMonitor " opens a port monitor instead of a printer, and its
    // commands need administer access to the server.
    if (!::OpenPrinterA(const_cast<char*>(",XcvMonitor Local Port"), monitor.receive(), &defaults))
        return false;
    using XcvData = BOOL(WINAPI*)(HANDLE, PCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD);
    // GetModuleHandleA loads nothing; winspool.drv is already in the process, since OpenPrinterA
    // above comes from it.
    auto xcvData = kmx::findProc<XcvData>(::GetModuleHandleA("winspool.drv"), "XcvDataW");
    DWORD needed = 0, status = 0;
    BYTE none = 0;
    // The input size is in bytes and includes the terminator: "LPT9:" has 5 characters and gives
    // (5 + 1) * 2 = 12. The return value tells whether the call got through, `status` what the
    // monitor made of it, so both must be good.
    return xcvData(monitor.get(), command, reinterpret_cast<BYTE*>(&wide[0]),
                   static_cast<DWORD>((wide.size() + 1) * 2), &none, 0, &needed, &status) &&
           status == ERROR_SUCCESS;
}

}  // namespace

TestPrinter::TestPrinter(const std::string& name, const std::string& port) : name_(name) {
    ensureDriver();
    deletePrinter(name_);  // a leftover of an interrupted run
    PRINTER_INFO_2A info = {};
    info.pPrinterName = &name_[0];
    info.pPortName = const_cast<char*>(port.c_str());
    info.pDriverName = const_cast<char*>(kDriver);
    info.pPrintProcessor = const_cast<char*>("WinPrint");
    info.pDatatype = const_cast<char*>("RAW");
    info.pComment = const_cast<char*>("front office");
    info.pLocation = const_cast<char*>("second floor");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    info.Priority = 3;
    // The handle goes at the end of the constructor; the printer itself stays until the destructor
    // deletes it by name.
    kmx::UniquePrinter printer(::AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info)));
    EXPECT_TRUE(printer) << "AddPrinterA " << name_ << ": " << ::GetLastError();
}

TestPrinter::~TestPrinter() {
    deletePrinter(name_);
}

WideTestPrinter::WideTestPrinter(const std::wstring& name, const std::wstring& port,
                                 const std::wstring& comment, const std::wstring& location)
    : name_(name) {
    ensureDriver();
    // PRINTER_INFO_2W has pointers to writable text, so the const arguments are copied. The copies
    // must live until AddPrinterW returns.
    std::wstring portName = port, commentText = comment, locationText = location;
    std::wstring driver = L"Kmx Test Driver", processor = L"WinPrint", datatype = L"RAW";
    PRINTER_INFO_2W info = {};
    info.pPrinterName = &name_[0];
    info.pPortName = &portName[0];
    info.pDriverName = &driver[0];
    info.pPrintProcessor = &processor[0];
    info.pDatatype = &datatype[0];
    info.pComment = &commentText[0];
    info.pLocation = &locationText[0];
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    deletePrinterW(name_);  // a leftover of an interrupted run
    kmx::UniquePrinter printer(::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info)));
    EXPECT_TRUE(printer) << "AddPrinterW: " << ::GetLastError();
}

WideTestPrinter::~WideTestPrinter() {
    deletePrinterW(name_);
}

// Calls `read` with the printer's level-2 record; false when it could not be opened or read, or
// `read` raised.
template <class Read>
bool withRecord(const std::wstring& name, Read read) {
    try {
        kmx::UniquePrinter printer = kmx::openPrinterW(name, PRINTER_ACCESS_USE);
        kmx::SpoolerBuffer buffer = kmx::getPrinter2W(printer.get());
        // The record and its strings lie in `buffer`, which ends with this block, so `read` must
        // copy whatever it keeps.
        read(*buffer.as<PRINTER_INFO_2W>());
        return true;
    } catch (const kmx::Exception&) {
        return false;
    }
}

// The fields both kinds of state keep, each text through `text`.
template <class State, class Text>
void copyCommonFields(State& state, const PRINTER_INFO_2W& info, Text text) {
    // When `text` raises, the fields after the failing one keep their initial values, and the
    // caller sees `read` false.
    state.printerName = text(info.pPrinterName);
    state.shareName = text(info.pShareName);
    state.portName = text(info.pPortName);
    state.comment = text(info.pComment);
    state.location = text(info.pLocation);
    state.attributes = info.Attributes;
}

WidePrinterState readPrinterW(const std::wstring& name) {
    WidePrinterState state;
    state.read = withRecord(name, [&](const PRINTER_INFO_2W& info) {
        // The spooler leaves absent fields null, and a wstring cannot be built from null, so they
        // become empty text.
        copyCommonFields(state, info,
                         [](const wchar_t* value) { return std::wstring(value ? value : L""); });
    });
    return state;
}

PrinterState readPrinter(const std::string& name) {
    PrinterState state;
    state.read = withRecord(kmx::wideFromAnsi(name), [&](const PRINTER_INFO_2W& info) {
        // Here the conversion can raise: a comment with characters outside the code page makes
        // `read` false, though the wide reader can still return it.
        copyCommonFields(state, info, &text);
        state.driverName = text(info.pDriverName);
        state.sepFile = text(info.pSepFile);
        state.printProcessor = text(info.pPrintProcessor);
        state.datatype = text(info.pDatatype);
        state.parameters = text(info.pParameters);
        state.priority = info.Priority;
        state.defaultPriority = info.DefaultPriority;
        state.startTime = info.StartTime;
        state.untilTime = info.UntilTime;
        state.hasSecurityDescriptor = info.pSecurityDescriptor != nullptr;
    });
    return state;
}

// Changes the attributes of an existing printer and leaves its other settings as they are.
// `attributes` replaces the whole set of bits, so a caller that wants to add one must pass the old
// bits too.
bool setPrinterAttributes(const std::string& name, DWORD attributes) {
    try {
        kmx::UniquePrinter printer = kmx::openPrinterW(kmx::wideFromAnsi(name), PRINTER_ALL_ACCESS);
        // Setting a level-2 record writes the other fields as well, so the current record is read
        // first and sent back with one field changed.
        kmx::SpoolerBuffer buffer = kmx::getPrinter2W(printer.get());
        auto* info = buffer.as<PRINTER_INFO_2W>();
        info->Attributes = attributes;
        kmx::setPrinter2W(printer.get(), *info, "setPrinterAttributes() SetPrinter failed");
        return true;
    } catch (const kmx::Exception&) {
        return false;
    }
}

// Puts the state on one line for test messages. Current and default priority share a field, so 3
// with a default of 1 reads "priority=3/1".
std::string describe(const PrinterState& p) {
    return "name=" + p.printerName + " share=" + p.shareName + " port=" + p.portName +
           " driver=" + p.driverName + " comment=" + p.comment + " location=" + p.location +
           " sep=" + p.sepFile + " processor=" + p.printProcessor + " datatype=" + p.datatype +
           " parameters=" + p.parameters + " attributes=" + std::to_string(p.attributes) +
           " priority=" + std::to_string(p.priority) + "/" + std::to_string(p.defaultPriority) +
           " times=" + std::to_string(p.startTime) + "-" + std::to_string(p.untilTime) +
           " sd=" + std::to_string(p.hasSecurityDescriptor) + " read=" + std::to_string(p.read);
}

// Writes a printer's key by hand with just a few of its values. AddPrinter is not involved, so the
// spooler does not check or complete the entry.
DamagedPrinter::DamagedPrinter(const std::string& name, const std::string& port)
    : key_("System\\CurrentControlSet\\Control\\Print\\Printers\\" + name) {
    const auto text = [&](const char* value, const std::string& data, DWORD type = REG_SZ) {
        // The size counts the terminator, as the registry expects for text: "RAW" is stored as 4
        // bytes.
        EXPECT_EQ(ERROR_SUCCESS, ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, key_.c_str(), value, type,
                                                   data.c_str(),
                                                   static_cast<DWORD>(data.size() + 1)));
    };
    text("Name", name);
    text("Port", port, REG_EXPAND_SZ);
    text("Printer Driver", kDriver);
    text("Print Processor", "WinPrint");
    text("Datatype", "RAW");
    const DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;
    EXPECT_EQ(ERROR_SUCCESS, ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, key_.c_str(), "Attributes",
                                               REG_DWORD, &attributes, sizeof attributes));
}

// Removes the key with its values and subkeys, including any added to it since.
DamagedPrinter::~DamagedPrinter() {
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, key_.c_str());
}

// Byte for byte, as the library widens port names: bytes from 0x80 up are not negative.
std::wstring widened(const std::string& name) {
    std::wstring wide;
    // Byte 0xE9 becomes 0x00E9; through a signed char it would become 0xFFE9.
    for (unsigned char c : name) wide += static_cast<wchar_t>(c);
    return wide;
}

bool addLocalPort(const std::string& name) {
    return addLocalPort(widened(name));
}

bool addLocalPort(const std::wstring& name) {
    return transceive(L"AddPort", name);
}

bool deleteLocalPort(const std::string& name) {
    return deleteLocalPort(widened(name));
}

bool deleteLocalPort(const std::wstring& name) {
    return transceive(L"DeletePort", name);
}

std::vector<std::wstring> widePortNames() {
    // The first call passes no buffer and just asks for the size needed.
    DWORD needed = 0, count = 0;
    ::EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
    // The extra byte keeps the buffer from being empty when no port exists and `needed` is 0.
    std::vector<BYTE> buffer(needed + 1);
    std::vector<std::wstring> names;
    // The list is also empty when the second call fails, for instance because a port was added
    // between the two and the buffer is now too small.
    if (!::EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return names;
    const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    // The names point into `buffer`, so they are copied before it goes.
    for (DWORD i = 0; i < count; ++i) names.emplace_back(ports[i].pName ? ports[i].pName : L"");
    return names;
}

// Compares the 8-bit names exactly, so a name that differs in case counts as not listed.
bool portListed(const std::string& name) {
    const kmx::PortList ports = kmx::enumPorts();
    for (const PORT_INFO_1A& port : ports)
        if (port.pName && name == port.pName) return true;
    return false;
}

// Registers a port monitor by writing its key. A key left by an interrupted run is deleted first;
// otherwise its ports and recorded requests would show up in this test.
StandInMonitor::StandInMonitor(const std::string& name, const std::string& silentAddPortKey)
    : name_(name), key_("System\\CurrentControlSet\\Control\\Print\\Monitors\\" + name) {
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, key_.c_str());
    setText("Driver", "kmxportmon.dll");
    setText("Self", name_);
    // With an empty argument the value is not written at all, which is not the same as an empty
    // value.
    if (!silentAddPortKey.empty()) setText("SilentAddPortKey", silentAddPortKey);
}

StandInMonitor::~StandInMonitor() {
    // The spooler forgets the monitor it may have loaded, then the key goes with its ports.
    ::DeleteMonitorA(nullptr, nullptr, &name_[0]);
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, key_.c_str());
}

void StandInMonitor::setText(const char* value, const std::string& text) {
    EXPECT_EQ(ERROR_SUCCESS, ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, key_.c_str(), value, REG_SZ,
                                               text.c_str(), static_cast<DWORD>(text.size() + 1)));
}

void StandInMonitor::setNumber(const char* value, DWORD number) {
    EXPECT_EQ(ERROR_SUCCESS, ::RegSetKeyValueA(HKEY_LOCAL_MACHINE, key_.c_str(), value, REG_DWORD,
                                               &number, sizeof number));
}

// A port is a subkey under "Ports" without any values. Adding one that exists just opens it and
// passes.
void StandInMonitor::addPort(const std::string& port) {
    kmx::UniqueKey key;
    EXPECT_EQ(ERROR_SUCCESS,
              ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, (key_ + "\\Ports\\" + port).c_str(), 0, nullptr,
                                0, KEY_READ, nullptr, key.receive(), nullptr));
}

// Reads back the requests recorded under the monitor's key. "Requests" holds their number and the
// records are numbered from 1, so a count of 2 means "Request1" and "Request2", returned in that
// order.
std::vector<StandInMonitor::Request> StandInMonitor::requests() {
    std::vector<Request> seen;
    // The count stays 0 when the value does not exist yet, and the result is then empty.
    DWORD count = 0, size = sizeof count;
    ::RegGetValueA(HKEY_LOCAL_MACHINE, key_.c_str(), "Requests", RRF_RT_REG_DWORD, nullptr, &count,
                   &size);
    for (DWORD n = 1; n <= count; ++n) {
        // Zeroed first, so a record that is missing or shorter than the struct leaves zeros rather
        // than stray bytes.
        Request request = {};
        // RegGetValueA overwrites `size` with the number of bytes it found, so it must be set
        // again for each record.
        size = sizeof request;
        ::RegGetValueA(HKEY_LOCAL_MACHINE, key_.c_str(), ("Request" + std::to_string(n)).c_str(),
                       RRF_RT_REG_BINARY, nullptr, &request, &size);
        seen.push_back(request);
    }
    return seen;
}

}  // namespace kmxtest
