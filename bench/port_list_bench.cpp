// The library's internal port lookup, portExists, on a spooler holding 1, 100 and 1,000 extra
// ports, beside its floor: one EnumPortsA call into a buffer that holds the list, the size loop
// only when it does not, and every name compared.
#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

#include "bench.h"
#include "integration/ports/port_list.h"
#include "support/spooler.h"

namespace kmxbench {

namespace {

const char kMissing[] = "KMX_BENCH_MISSING";
const wchar_t kWideMissing[] = L"KMX_BENCH_MISSING";

volatile bool found;

bool floorListed(const char* name) {
    static std::vector<BYTE> buffer(16 * 1024);
    DWORD needed = 0, count = 0;
    while (!EnumPortsA(nullptr, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                       &count)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return false;
        buffer.resize(needed);
    }
    const auto* ports = reinterpret_cast<const PORT_INFO_1A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (lstrcmpiA(ports[i].pName, name) == 0) return true;
    return false;
}

// The ports live with the stand-in port monitor, written straight into its registry key: the
// local port monitor would take minutes to add a thousand ports one by one.
struct PortSet {
    std::unique_ptr<kmxtest::StandInMonitor> monitor;
};

}  // namespace

KMX_BENCH_ROWS {
    for (int count : {1, 100, 1000}) {
        auto ports = std::make_shared<PortSet>();
        addRow(Row("portExists, " + std::to_string(count) + " ports (+8 local)",
                   [] { found = kmx::portExists(kWideMissing); }, [] { found = floorListed(kMissing); },
                   1,
                   [ports, count] {
                       ports->monitor.reset(new kmxtest::StandInMonitor("Kmx Bench Port"));
                       for (int i = 0; i < count; ++i)
                           ports->monitor->addPort("KMX_BENCH_" + std::to_string(i));
                   },
                   [ports] { ports->monitor.reset(); })
                   .internalFunction());
    }
}

}  // namespace kmxbench
