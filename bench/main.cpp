// kmxbench: prints, for each row, the time of one export call beside the time of its floor, and
// the spread of their ratio. A row's sides run interleaved in rounds, taking turns at going first,
// so that a slow moment of the machine and any warmth one side leaves the other fall on both
// alike; every round runs each side long enough to take at least 50 ms, from the row's starting
// state where the row has one. The ratio of every round counts: min, median and max.
// Then the size rows: each shipped binary's bytes against its floor.
//   kmxbench [FILTER]     only the rows whose name contains FILTER ("size": the size rows)
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "bench_library.h"
#include "size_rows.h"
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

// The first answer of the current row that was not the one wanted, if any.
struct WrongAnswer {
    bool seen = false;
    int answer = 0, wanted = 0;
} wrongAnswer;

constexpr int kRounds = 7;
constexpr double kRoundSeconds = 0.05;
constexpr int kMostIterations = 200000;

// One side of a row: its loop and the per-call time of each round.
struct Side {
    const std::function<void()>* loop;
    std::vector<double> perCall;
    int iterations = 1;
    const std::function<void()>* before = nullptr;  // around each run, untimed
    const std::function<void()>* after = nullptr;
};

void bringBack(const Row& row) {
    if (row.resetState && !row.resetState()) {
        std::fprintf(stderr, "%s: the row's starting state cannot be brought back\n",
                     row.name.c_str());
        std::exit(1);
    }
}

double timed(const Row& row, const Side& side, int iterations) {
    bringBack(row);
    if (side.before && *side.before) (*side.before)();
    const double start = secondsNow();
    for (int i = 0; i < iterations; ++i) (*side.loop)();
    const double seconds = secondsNow() - start;
    if (side.after && *side.after) (*side.after)();
    return seconds / iterations;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Spread {
    double low, middle, high;
};

Spread ratios(const std::vector<double>& over, const std::vector<double>& under) {
    std::vector<double> r;
    for (std::size_t i = 0; i < over.size(); ++i)
        r.push_back(under[i] > 0 ? over[i] / under[i] : 0);
    return {*std::min_element(r.begin(), r.end()), median(r),
            *std::max_element(r.begin(), r.end())};
}

void printLine(const std::string& name, double exportUs, double baseUs, const Spread& s) {
    const std::string shown = name.size() > 60 ? name.substr(0, 57) + "..." : name;
    if (exportUs >= 0)
        std::printf("%-60s %12.2f %12.2f %6.2f %6.2f %6.2f\n", shown.c_str(), exportUs, baseUs,
                    s.low, s.middle, s.high);
    else
        std::printf("%-60s %12s %12.2f %6.2f %6.2f %6.2f\n", shown.c_str(), "", baseUs, s.low,
                    s.middle, s.high);
}

void runRow(Row& row) {
    // A row before this one may have called Uninitialize on its own load of the library, which
    // shares the initialised flag with the bench's load.
    benchLibrary().get<int(__cdecl*)()>("Initialize")();
    wrongAnswer = WrongAnswer();
    if (row.setUp) row.setUp();
    std::vector<Side> sides = {{&row.viaExport, {}, 1},
                               {&row.floor, {}, 1, &row.floorBefore, &row.floorAfter}};
    if (row.designed) sides.push_back({&row.designed, {}, 1});
    for (Side& side : sides) timed(row, side, 1);  // warm: first loads, first keys
    // Each side runs enough calls that its round takes kRoundSeconds.
    for (Side& side : sides) {
        const double once = std::max(timed(row, side, 1), 1e-9);
        side.iterations =
            std::min(kMostIterations,
                     std::max(row.iterations, static_cast<int>(std::ceil(kRoundSeconds / once))));
    }
    for (int round = 0; round < kRounds; ++round) {
        // Each round starts one side further on: export first, then the floor first, ...
        for (std::size_t k = 0; k < sides.size(); ++k) {
            Side& side = sides[(k + round) % sides.size()];
            side.perCall.push_back(timed(row, side, side.iterations));
        }
    }
    bringBack(row);
    if (row.tearDown) row.tearDown();
    const std::string label = row.internal ? "[internal] " + row.name : row.name;
    printLine(label, median(sides[0].perCall) * 1e6, median(sides[1].perCall) * 1e6,
              ratios(sides[0].perCall, sides[1].perCall));
    if (wrongAnswer.seen)
        std::printf("    (NOT A MEASURE: the export answered %d where %d was wanted)\n",
                    wrongAnswer.answer, wrongAnswer.wanted);
    if (row.designed) {
        printLine("  beside the floor with the design's cost", -1, median(sides[2].perCall) * 1e6,
                  ratios(sides[0].perCall, sides[2].perCall));
        std::printf("    (the design's cost, kept on purpose: %s)\n", row.designWhy.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

int noteAnswer(int answer, int wanted) {
    if (answer != wanted && !wrongAnswer.seen) wrongAnswer = {true, answer, wanted};
    return answer;
}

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
    std::printf(
        "%d rounds per row, each side of a round >= %.0f ms; ratio = export / floor, per round\n",
        kRounds, kRoundSeconds * 1e3);
    std::printf("%-60s %12s %12s %6s %6s %6s\n", "row", "export (us)", "floor (us)", "min",
                "median", "max");
    for (Row& row : rows())
        if (row.name.find(filter) != std::string::npos) runRow(row);
    if (filter.empty() || std::string("size").find(filter) != std::string::npos) printSizeRows();
    return 0;
}
