// The benchmark's rows: each export timed beside its floor, a bare loop making only the system or
// client-library calls the export's observable behaviour needs (the same codes, the same stored
// data, the same calls to the outside), in one process, so the table shows what the library adds.
// Where the library's design costs more than that floor on purpose, the row also times the floor
// with that cost put back, labelled as the design's cost, and says why.
#pragma once

#include <functional>
#include <string>

namespace kmxbench {

struct Row {
    Row(std::string name, std::function<void()> viaExport, std::function<void()> floor,
        int iterations, std::function<void()> setUp = nullptr,
        std::function<void()> tearDown = nullptr)
        : name(std::move(name)),
          viaExport(std::move(viaExport)),
          floor(std::move(floor)),
          iterations(iterations),
          setUp(std::move(setUp)),
          tearDown(std::move(tearDown)) {}

    // The floor with the cost the design keeps on purpose, and why it is kept.
    Row& sameDesign(std::function<void()> loop, std::string why) {
        designed = std::move(loop);
        designWhy = std::move(why);
        return *this;
    }
    // Runs before and after each run of the floor (its warm-up included), outside the timing:
    // what the floor holds only while it runs, so that the export's runs find it not held.
    Row& aroundFloor(std::function<void()> before, std::function<void()> after) {
        floorBefore = std::move(before);
        floorAfter = std::move(after);
        return *this;
    }
    // Brings back the row's starting state before each timed loop and answers whether it is
    // there; the run stops at a row whose state cannot be brought back.
    Row& resetBy(std::function<bool()> reset) {
        resetState = std::move(reset);
        return *this;
    }
    // The row times an internal function rather than an export.
    Row& internalFunction() {
        internal = true;
        return *this;
    }

    std::string name;  // the export and the case, e.g. "GetScannerHostInfoKmx"
    std::function<void()> viaExport;
    std::function<void()> floor;
    int iterations;  // the least per round; more are run until a round takes 50 ms
    // Called once before timing (create keys, printers...), and once after.
    std::function<void()> setUp;
    std::function<void()> tearDown;
    std::function<void()> designed;
    std::string designWhy;
    std::function<bool()> resetState;
    std::function<void()> floorBefore, floorAfter;
    bool internal = false;
};

// An export side notes each answer it gets: a row whose export answers other than `wanted` times
// a failure, and the table says so beside the row.
int noteAnswer(int answer, int wanted = 0);

// Adds rows at static initialisation time; files of rows register with KMX_BENCH_ROWS.
struct Registrar {
    explicit Registrar(std::function<void()> addRows);
};
void addRow(Row row);

}  // namespace kmxbench

#define KMX_BENCH_CAT2(a, b) a##b
#define KMX_BENCH_CAT(a, b) KMX_BENCH_CAT2(a, b)
// KMX_BENCH_ROWS { kmxbench::addRow({...}); ... }
#define KMX_BENCH_ROWS                                                        \
    static void KMX_BENCH_CAT(kmxBenchRows, __LINE__)();                      \
    static const kmxbench::Registrar KMX_BENCH_CAT(                           \
        kmxBenchRegistrar, __LINE__)(&KMX_BENCH_CAT(kmxBenchRows, __LINE__)); \
    static void KMX_BENCH_CAT(kmxBenchRows, __LINE__)()
