// SharePrinter on a spooler holding 1, 100 and 1,000 printers, beside a bare loop of the spooler
// calls it makes.
#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

#include "bare_spooler.h"
#include "bench.h"
#include "support/library.h"
#include "support/spooler.h"

namespace {

// Printer 0 exists at every count, so one parameter text serves all three rows. bareShare spells
// out the same two names, and both must change together or the sides work on different printers.
const char kShareParams[] =
    "<PRINTOBJECTNAME>Kmx Bench Printer 0</PRINTOBJECTNAME><SHARENAME>BenchShare</SHARENAME>";

// Both names converted from the ANSI code page, then open, read level 2 (size, then fill), write
// it back shared, close, through the wide calls: what SharePrinter does.
void bareShare() {
    wchar_t name[64], share[32];
    // Length -1 converts the terminating NUL too: 19 characters plus NUL take 20 of the 64 places.
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "Kmx Bench Printer 0", -1, name, 64);
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "BenchShare", -1, share, 32);
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name, &printer, &defaults)) return;
    DWORD needed = 0;
    // With no buffer this call can only fail, but it leaves the record's size in needed.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    BYTE* buffer = new BYTE[needed];
    if (GetPrinterW(printer, 2, buffer, needed, &needed)) {
        PRINTER_INFO_2W* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
        // A null descriptor makes SetPrinterW leave the printer's security as it is.
        info->pSecurityDescriptor = nullptr;
        info->Attributes |= PRINTER_ATTRIBUTE_SHARED;
        // The record's strings are pointers, so share and buffer must both outlive the SetPrinterW
        // call.
        info->pShareName = share;
        SetPrinterW(printer, 2, buffer, 0);
    }
    delete[] buffer;
    ClosePrinter(printer);
}

// Members are destroyed in reverse order, the library before the printers, as the teardown does
// it.
struct PrinterSet {
    std::vector<std::unique_ptr<kmxtest::TestPrinter>> printers;
    std::unique_ptr<kmxtest::LoadedLibrary> library;
};

}  // namespace

KMX_BENCH_ROWS {
    for (int count : {1, 100, 1000}) {
        auto printers = std::make_shared<PrinterSet>();
        // The timed call dereferences library, which stays null until the setup has run.
        kmxbench::addRow({"SharePrinter, " + std::to_string(count) + " printers",
                          [printers] { printers->library->params("SharePrinter")(kShareParams); },
                          bareShare, 200,
                          [printers, count] {
                              for (int i = 0; i < count; ++i)
                                  printers->printers.emplace_back(new kmxtest::TestPrinter(
                                      "Kmx Bench Printer " + std::to_string(i)));
                              printers->library.reset(new kmxtest::LoadedLibrary());
                          },
                          [printers] {
                              printers->library.reset();
                              printers->printers.clear();
                          }});
    }
}
