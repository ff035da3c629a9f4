// kmxbench: prints, for each row, the time of one export call, the time of the bare calls it
// makes, and their ratio. A row's pair runs interleaved in rounds so that a slow moment of the
// machine falls on both sides alike; the best round of each side counts.
//   kmxbench [FILTER]     only the rows whose name contains FILTER
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "support/library.h"

namespace kmxbench {

namespace {

std::vector<Row>& rows() {
    static std::vector<Row> all;
    return all;
}

double secondsNow() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double perCall(const std::function<void()>& fn, int iterations) {
    const double start = secondsNow();
    for (int i = 0; i < iterations; ++i) fn();
    return (secondsNow() - start) / iterations;
}

constexpr int kRounds = 5;

}  // namespace

Registrar::Registrar(std::function<void()> addRows) {
    addRows();
}

void addRow(Row row) {
    rows().push_back(std::move(row));
}

}  // namespace kmxbench

int main(int argc, char** argv) {
    using namespace kmxbench;
    const std::string filter = argc > 1 ? argv[1] : "";
    std::printf("%-48s %14s %14s %7s\n", "export", "per call (us)", "bare (us)", "ratio");
    for (Row& row : rows()) {
        if (row.name.find(filter) == std::string::npos) continue;
        if (row.setUp) row.setUp();
        row.viaExport();  // warm: first loads, first keys
        row.bare();
        double best = 1e30, bestBare = 1e30;
        for (int round = 0; round < kRounds; ++round) {
            best = std::min(best, perCall(row.viaExport, row.iterations));
            bestBare = std::min(bestBare, perCall(row.bare, row.iterations));
        }
        if (row.tearDown) row.tearDown();
        std::printf("%-48s %14.2f %14.2f %7.2f\n", row.name.c_str(), best * 1e6, bestBare * 1e6,
                    bestBare > 0 ? best / bestBare : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
