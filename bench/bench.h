// The benchmark's rows: each export timed beside a bare loop making the same system or
// client-library calls, in one process, so the table shows what the library adds on top.
#pragma once

#include <functional>
#include <string>

namespace kmxbench {

struct Row {
    std::string name;             // the export and the case, e.g. "GetScannerHostInfoKmx"
    std::function<void()> viaExport;
    std::function<void()> bare;   // the calls the export cannot avoid, made directly
    int iterations;
    // Called once before timing (create keys, printers...), and once after.
    std::function<void()> setUp;
    std::function<void()> tearDown;
};

// Adds rows at static initialisation time; files of rows register with KMX_BENCH_ROWS.
struct Registrar {
    explicit Registrar(std::function<void()> addRows);
};
void addRow(Row row);

}  // namespace kmxbench

#define KMX_BENCH_CAT2(a, b) a##b
#define KMX_BENCH_CAT(a, b) KMX_BENCH_CAT2(a, b)
// KMX_BENCH_ROWS { kmxbench::addRow({...}); ... }
#define KMX_BENCH_ROWS                                                                    \
    static void KMX_BENCH_CAT(kmxBenchRows, __LINE__)();                                  \
    static const kmxbench::Registrar KMX_BENCH_CAT(kmxBenchRegistrar, __LINE__)(          \
        &KMX_BENCH_CAT(kmxBenchRows, __LINE__));                                          \
    static void KMX_BENCH_CAT(kmxBenchRows, __LINE__)()
