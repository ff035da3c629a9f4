// Printers and ports of the real spooler for one test or benchmark, removed again afterwards.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace kmxtest {

// A local printer over a driver on Wine's PostScript driver, with a comment and a location so
// that a test can see whether anything but the share changed.
class TestPrinter {
public:
    explicit TestPrinter(const std::string& name, const std::string& port = "LPT1:");
    ~TestPrinter();
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// The level-2 record of a printer, its strings copied out.
struct PrinterState {
    std::string printerName, shareName, portName, driverName, comment, location, sepFile,
        printProcessor, datatype, parameters;
    DWORD attributes = 0, priority = 0, defaultPriority = 0, startTime = 0, untilTime = 0;
    bool hasSecurityDescriptor = false;
    bool read = false;  // false when the printer could not be opened or read
};
PrinterState readPrinter(const std::string& name);
// Every field of a printer's record in one line, for comparing whole records.
std::string describe(const PrinterState& p);
// Rewrites the printer's attributes through SetPrinterA, every other field kept.
bool setPrinterAttributes(const std::string& name, DWORD attributes);

// A local printer made through the wide calls: its name, comment and location may hold characters
// the ANSI code page cannot.
class WideTestPrinter {
public:
    WideTestPrinter(const std::wstring& name, const std::wstring& port,
                    const std::wstring& comment, const std::wstring& location);
    ~WideTestPrinter();
    WideTestPrinter(const WideTestPrinter&) = delete;
    WideTestPrinter& operator=(const WideTestPrinter&) = delete;
    const std::wstring& name() const { return name_; }

private:
    std::wstring name_;
};

// The texts of a printer's level-2 record as the spooler keeps them, read through the wide calls.
struct WidePrinterState {
    std::wstring printerName, shareName, portName, comment, location;
    DWORD attributes = 0;
    bool read = false;
};
WidePrinterState readPrinterW(const std::wstring& name);

// A damaged printer entry in the registry: EnumPrintersA lists it with its port, but OpenPrinterA
// refuses it (1801), because its "Port" is stored as REG_EXPAND_SZ. Removed when the scope ends.
class DamagedPrinter {
public:
    DamagedPrinter(const std::string& name, const std::string& port);
    ~DamagedPrinter();
    DamagedPrinter(const DamagedPrinter&) = delete;
    DamagedPrinter& operator=(const DamagedPrinter&) = delete;

private:
    std::string key_;
};

// Ports of the local port monitor, through its transceive interface.
bool addLocalPort(const std::string& name);
bool addLocalPort(const std::wstring& name);
bool deleteLocalPort(const std::string& name);
// By the name the monitor keeps: a name made of bytes from 0x80 up has no ANSI form that finds it.
bool deleteLocalPort(const std::wstring& name);
// Every port the spooler lists, by the names the monitors keep.
std::vector<std::wstring> widePortNames();
// Listed by EnumPortsA, compared exactly.
bool portListed(const std::string& name);

// Deletes the local port when the scope ends, whatever the test did.
class LocalPortCleanup {
public:
    explicit LocalPortCleanup(const std::string& name) : name_(name) { deleteLocalPort(name_); }
    ~LocalPortCleanup() { deleteLocalPort(name_); }
    LocalPortCleanup(const LocalPortCleanup&) = delete;
    LocalPortCleanup& operator=(const LocalPortCleanup&) = delete;

private:
    std::string name_;
};

// The stand-in for the product's port monitor (tests/doubles/port_monitor) registered under
// `name` for one scope, its configuration and record in its own registry key.
class StandInMonitor {
public:
    // `silentAddPortKey`: the key below HKLM whose "SilentAddPort" each request records.
    explicit StandInMonitor(const std::string& name, const std::string& silentAddPortKey = "");
    ~StandInMonitor();
    StandInMonitor(const StandInMonitor&) = delete;
    StandInMonitor& operator=(const StandInMonitor&) = delete;

    void setText(const char* value, const std::string& text);
    void setNumber(const char* value, DWORD number);
    // A port of this monitor, without asking the spooler.
    void addPort(const std::string& port);

    // What one AddPort request saw.
    struct Request {
        DWORD silentAddPort, tick, serverNull, window;
    };
    std::vector<Request> requests();
    const std::string& name() const { return name_; }

private:
    std::string name_, key_;
};

}  // namespace kmxtest
