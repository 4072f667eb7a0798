/*
 * Runs the registered Google Benchmark cases and collects one statistic per case and side through
 * a console reporter subclass. Each aggregate run is filed under its case name, and the name's
 * last path part picks the side. After the run, a table prints each case's program and reference
 * milliseconds and their ratio. The same values are appended, tab-separated, to an optional
 * results file. Tabla must exist before `registrar` runs and must print before `cerrar` runs.
 */
#include "tabla.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "listado.h"

namespace bench {

namespace {

// The console's report, keeping the median (or fastest) run by case and side.
class Tabla : public benchmark::ConsoleReporter {
public:
    // The file of results is opened at once: the cases may go on as a user
    // that may not open it (ComoOtroUsuario).
    explicit Tabla(const Columnas& columnas) : columnas_(columnas) {
        // An unset or empty variable leaves resultados_ null, and every later write to the file is
        // skipped.
        if (const char* ruta = std::getenv("TARVOLIN_BENCH_RESULTS"); ruta && *ruta) {
            resultados_.reset(std::fopen(ruta, "a"));
            if (!resultados_) std::fprintf(stderr, "cannot open %s: the results go to the console only\n", ruta);
        }
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Only the aggregate named by columnas_.estadistica is kept. Per-repetition runs,
            // other aggregates and failed runs still reach the console below.
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != columnas_.estadistica || run.error_occurred) continue;
            const std::string& nombre = run.run_name.function_name;
            // "x/program" gives case "x" and side "program". A name without '/' is dropped.
            const std::size_t barra = nombre.rfind('/');
            if (barra == std::string::npos) continue;
            Tiempos& m = casos_[nombre.substr(0, barra)];
            // Any suffix other than "pair" or "program" is taken as the reference side.
            if (nombre.compare(barra + 1, std::string::npos, "pair") == 0) {
                // Both sides timed in each repetition: their counters' statistic.
                const auto programa = run.counters.find("program");
                const auto referencia = run.counters.find("reference");
                // A pair run missing either counter records neither side.
                if (programa == run.counters.end() || referencia == run.counters.end()) continue;
                m.programa = programa->second.value;
                m.referencia = referencia->second.value;
                continue;
            }
            (nombre.compare(barra + 1, std::string::npos, "program") == 0 ? m.programa : m.referencia) =
                run.GetAdjustedRealTime();
        }
        // Forwarded unchanged, so the console prints its usual lines as well.
        ConsoleReporter::ReportRuns(runs);
    }

    void Imprimir() const {
        std::FILE* resultados = resultados_.get();
        const std::string titulo = "case (" + columnas_.estadistica + ", ms)";
        std::printf("\n%-82s %14s %14s %7s\n", titulo.c_str(), columnas_.programa.c_str(),
                    columnas_.referencia.c_str(), "ratio");
        bool excede = false;
        for (const std::string& caso : Casos()) {
            const auto it = casos_.find(caso);
            if (it == casos_.end()) continue;  // not run
            // -1 is Tiempos' unset mark. A reference of 0 also fails, which keeps the division
            // below from dividing by zero.
            if (it->second.programa < 0 || it->second.referencia <= 0) {
                std::printf("%-82s %14s %14s %7s\n", caso.c_str(), "failed", "failed", "-");
                if (resultados) std::fprintf(resultados, "%s\tfailed\n", caso.c_str());
                continue;
            }
            const Tiempos& m = it->second;
            const double razon = m.programa / m.referencia;
            // For example, 3.0 ms against 2.0 ms gives 1.50, which is not above the default limit
            // of 1.5 because the test is strict.
            excede = excede || razon > columnas_.limite(caso);
            std::printf("%-82s %14.3f %14.3f %7.2f\n", caso.c_str(), m.programa, m.referencia, razon);
            if (resultados) std::fprintf(resultados, "%s\t%.3f\t%.3f\n", caso.c_str(), m.programa, m.referencia);
        }
        if (excede) std::printf("Some ratio is above its limit.\n");
        // The file itself is closed only when the Tabla is destroyed.
        if (resultados) std::fflush(resultados);
    }

private:
    struct Tiempos {
        // -1 marks a side with no recorded aggregate.
        double programa = -1;
        double referencia = -1;
    };
    std::map<std::string, Tiempos> casos_;
    Columnas columnas_;
    // unique_ptr calls fclose only on a non-null handle.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> resultados_{nullptr, std::fclose};
};

}  // namespace

void Fastest(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("fastest", [](const std::vector<double>& v) {
        // An empty set of repetitions gives 0.0.
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    });
}

int CorrerCasos(int argc, char** argv, const std::function<void()>& registrar, const std::function<void()>& cerrar,
                const Columnas& columnas) {
    // Defaults that the command line may override.
    std::vector<char*> args{argv[0]};
    // These strings live until the function returns, so the pointers in args stay valid for
    // Initialize.
    std::string defaults[] = {"--benchmark_enable_random_interleaving=true", "--benchmark_repetitions=15",
                              "--benchmark_report_aggregates_only=true"};
    for (std::string& d : defaults) args.push_back(d.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;

    // Built before registrar(), so the results file is opened before registration may switch to
    // another user.
    Tabla tabla(columnas);
    registrar();
    benchmark::RunSpecifiedBenchmarks(&tabla);
    tabla.Imprimir();
    benchmark::Shutdown();
    // Runs after the table has printed and the library has shut down.
    cerrar();
    return 0;
}

}  // namespace bench
