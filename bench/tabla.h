// What every benchmark program of this folder runs: its cases, each case's
// program and reference repetitions interleaved in random order, so that a
// load on the machine weighs on both sides alike; then each case's medians
// (or fastest runs, where the program says so) side by side with their ratio, also written, one case a line, to the file
// named by TARVOLIN_BENCH_RESULTS ("case<TAB>program ms<TAB>reference ms",
// or "case<TAB>failed"), from which scripts/bench makes its table.
#pragma once

#include <functional>
#include <string>

namespace benchmark::internal {
class Benchmark;
}

namespace bench {

// What a program's table shows: the titles of its two columns (the program's
// side of each case, and what it is set beside), which run of each side's
// repetitions it shows, and the ratio each case is held to.
struct Columnas {
    std::string programa = "this program";
    std::string referencia = "raw SQLite";
    // "median", or "fastest" where bursts of the machine's own load fall on
    // most long runs and few short ones, so that the median of a long case
    // measures the bursts, not the work (the program registers the statistic:
    // Fastest below).
    std::string estadistica = "median";
    std::function<double(const std::string& caso)> limite = [](const std::string&) { return 1.5; };
};

// Adds the "fastest" statistic to a benchmark's repetitions.
void Fastest(benchmark::internal::Benchmark* b);

// Reads Google Benchmark's options (15 repetitions unless told), runs
// `registrar`, then the cases, prints the table (saying when a ratio is above
// its limit) and runs `cerrar`. The exit status for main.
int CorrerCasos(int argc, char** argv, const std::function<void()>& registrar, const std::function<void()>& cerrar,
                const Columnas& columnas = {});

}  // namespace bench
