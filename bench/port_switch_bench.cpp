// SwitchAllPrintObjectPortsKmx with 1, 100 and 500 printers on the old port, beside a bare loop of
// the spooler calls it makes. Every call moves all of them, so the two sides take turns: each
// moves the printers back to where the other found them.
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

const char kPortA[] = "IP_10.8.0.1";
const char kPortB[] = "IP_10.8.0.2";

struct SwitchSet {
    std::vector<std::unique_ptr<kmxtest::TestPrinter>> printers;
    std::unique_ptr<kmxtest::LoadedLibrary> library;
    bool onA = true;  // where the printers are now

    const char* from() const { return onA ? kPortA : kPortB; }
    const char* to() const { return onA ? kPortB : kPortA; }
};

std::wstring wide(const char* text) {
    wchar_t out[64] = {};
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, out, 64);
    return out;
}

// Both ports looked up, the printers listed at level 2 through the wide calls and those on the
// old port picked (ignoring case), then each opened, read (size, then fill), written back on the
// new port online with no security descriptor, and closed.
void bareSwitch(SwitchSet& set) {
    if (!kmxbench::bareListed(set.from()) || !kmxbench::bareListed(set.to())) return;
    const std::wstring from = wide(set.from()), to = wide(set.to());
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> list(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, list.data(), needed, &needed, &count))
        return;
    std::vector<std::wstring> names;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(list.data());
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pPortName && lstrcmpiW(printers[i].pPortName, from.c_str()) == 0)
            names.emplace_back(printers[i].pPrinterName);
    std::wstring port = to;
    for (std::wstring& name : names) {
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (!OpenPrinterW(&name[0], &printer, &defaults)) continue;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> record(needed);
        if (GetPrinterW(printer, 2, record.data(), needed, &needed)) {
            auto* info = reinterpret_cast<PRINTER_INFO_2W*>(record.data());
            info->pPortName = &port[0];
            info->pSecurityDescriptor = nullptr;
            info->Attributes &= ~PRINTER_ATTRIBUTE_WORK_OFFLINE;
            SetPrinterW(printer, 2, record.data(), 0);
        }
        ClosePrinter(printer);
    }
    set.onA = !set.onA;
}

void viaExport(SwitchSet& set) {
    const std::string params = std::string("<OLDPORT>") + set.from() + "</OLDPORT><NEWPORT>" +
                               set.to() + "</NEWPORT>";
    if (set.library->params("SwitchAllPrintObjectPortsKmx")(params.c_str()) == 0)
        set.onA = !set.onA;
}

}  // namespace

KMX_BENCH_ROWS {
    for (int count : {1, 100, 500}) {
        auto set = std::make_shared<SwitchSet>();
        kmxbench::addRow({"SwitchAllPrintObjectPortsKmx, " + std::to_string(count) + " printers",
                          [set] { viaExport(*set); }, [set] { bareSwitch(*set); },
                          count >= 500 ? 3 : count >= 100 ? 10 : 200,
                          [set, count] {
                              kmxtest::addLocalPort(kPortA);
                              kmxtest::addLocalPort(kPortB);
                              for (int i = 0; i < count; ++i)
                                  set->printers.emplace_back(new kmxtest::TestPrinter(
                                      "Kmx Bench Switch " + std::to_string(i), kPortA));
                              set->library.reset(new kmxtest::LoadedLibrary());
                          },
                          [set] {
                              set->library.reset();
                              set->printers.clear();
                              kmxtest::deleteLocalPort(kPortA);
                              kmxtest::deleteLocalPort(kPortB);
                          }});
    }
}
