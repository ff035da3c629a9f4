// SwitchAllPrintObjectPortsKmx with 1, 100 and 500 printers on the old port, beside a bare loop of
// the spooler calls the behaviour needs. Every call moves all of them, so the two sides take
// turns: each moves the printers back to where the other found them.
#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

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

// One call of a "buffer, size, size needed" spooler query into a buffer kept from the last one,
// asked again only when the answer grew.
template <class Call>
bool oneCall(std::vector<BYTE>& buffer, Call call) {
    DWORD needed = 0;
    if (call(buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) return true;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    buffer.resize(needed);
    return call(buffer.data(), needed, &needed) != FALSE;
}

// The calls the behaviour needs: the port list once (both ports looked up in it, ignoring
// case), the local printers listed once at level 2 through the wide calls and those on the old
// port picked, then each opened, read once (into one buffer kept at the largest record seen),
// written back on the new port online with no security descriptor, and closed.
void bareSwitch(SwitchSet& set) {
    static std::vector<BYTE> portList(16384), printerList(4096), record(4096);
    DWORD count = 0;
    if (!oneCall(portList, [&](BYTE* b, DWORD n, DWORD* needed) {
            return EnumPortsA(nullptr, 1, b, n, needed, &count);
        }))
        return;
    bool fromListed = false, toListed = false;
    const auto* ports = reinterpret_cast<const PORT_INFO_1A*>(portList.data());
    for (DWORD i = 0; i < count; ++i) {
        fromListed = fromListed || lstrcmpiA(ports[i].pName, set.from()) == 0;
        toListed = toListed || lstrcmpiA(ports[i].pName, set.to()) == 0;
    }
    if (!fromListed || !toListed) return;
    const std::wstring from = wide(set.from()), to = wide(set.to());
    if (!oneCall(printerList, [&](BYTE* b, DWORD n, DWORD* needed) {
            return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, n, needed, &count);
        }))
        return;
    std::vector<std::wstring> found;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(printerList.data());
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pPortName && lstrcmpiW(printers[i].pPortName, from.c_str()) == 0)
            found.emplace_back(printers[i].pPrinterName);
    std::wstring port = to;
    for (std::wstring& name : found) {
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE handle = nullptr;
        if (!OpenPrinterW(&name[0], &handle, &defaults)) continue;
        if (oneCall(record, [&](BYTE* b, DWORD n, DWORD* needed) {
                return GetPrinterW(handle, 2, b, n, needed);
            })) {
            auto* info = reinterpret_cast<PRINTER_INFO_2W*>(record.data());
            info->pPortName = &port[0];
            info->pSecurityDescriptor = nullptr;
            info->Attributes &= ~PRINTER_ATTRIBUTE_WORK_OFFLINE;
            SetPrinterW(handle, 2, record.data(), 0);
        }
        ClosePrinter(handle);
    }
    set.onA = !set.onA;
}

void viaExport(SwitchSet& set) {
    const std::string params =
        std::string("<OLDPORT>") + set.from() + "</OLDPORT><NEWPORT>" + set.to() + "</NEWPORT>";
    if (set.library->params("SwitchAllPrintObjectPortsKmx")(params.c_str()) == 0)
        set.onA = !set.onA;
}

}  // namespace

KMX_BENCH_ROWS {
    for (int count : {1, 100, 500}) {
        auto set = std::make_shared<SwitchSet>();
        kmxbench::addRow({"SwitchAllPrintObjectPortsKmx, " + std::to_string(count) + " printers",
                          [set] { viaExport(*set); }, [set] { bareSwitch(*set); },
                          count >= 500   ? 3
                          : count >= 100 ? 10
                                         : 200,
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
