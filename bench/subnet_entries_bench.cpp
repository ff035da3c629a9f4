// Turning a registered list into stored entries, beside one plain pass over the same list that
// appends the same pieces: the ratio stays flat from 10,000 to 100,000 address-only entries
// while the work grows with the list.
#include <memory>
#include <string>

#include "bench.h"
#include "net/subnet_entries.h"

namespace kmxbench {

namespace {

const std::string kMask = "255.255.255.0";

std::string addressOnly(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += "10." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250) + ".1;";
    return list;
}

std::string onePass(const std::string& list) {
    std::string added;
    added.reserve(list.size() + list.size() / 2);
    std::size_t start = 0;
    for (std::size_t end; (end = list.find(';', start)) != std::string::npos; start = end + 1)
        added.append(list, start, end - start).append("|1:").append(kMask).append(";");
    return added;
}

void addRows(int count, int iterations) {
    static std::string sink;
    const auto list = std::make_shared<std::string>(addressOnly(count));
    addRow(Row("normaliseSubnetList (" + std::to_string(count) + " address-only entries)",
               [list] {
                   sink = kmx::normaliseSubnetList(*list, [](const std::string&) { return kMask; });
               },
               [list] { sink = onePass(*list); }, iterations)
               .internalFunction());
}

}  // namespace

KMX_BENCH_ROWS {
    addRows(10000, 20);
    addRows(100000, 2);
}

}  // namespace kmxbench
