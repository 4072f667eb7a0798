/*
 * Opens the program's session on a database file, with the error log's home folder chosen once per
 * user before the first open; builds the shared working copy of kListadas listed orders once and
 * opens the session on it; reads the quick-run switch; and registers benchmark cases, keeping each
 * case's name in the order registered for Casos.
 */
#include "listado.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/db_dll.h"
#include "foundation/session.h"

namespace bench {

void AbrirSesion(foundation::DB_Dll& db, const std::string& ruta) {
    // Errors go to a log of the benchmark's own, never next to the program;
    // one for each user the benchmarks run as (ComoOtroUsuario).
    static const std::filesystem::path home = [] {
        const uid_t usuario = geteuid();
        // Root shares one folder; any other user gets one suffixed with its id, so runs as
        // different users keep separate folders.
        const std::filesystem::path carpeta =
            std::filesystem::temp_directory_path() /
            (usuario == 0 ? std::string("tarvolin-bench-home") : "tarvolin-bench-home-" + std::to_string(usuario));
        std::filesystem::create_directories(carpeta);
        // Set before the first Open, so the session already logs to this folder.
        setenv("TARVOLIN_HOME", carpeta.c_str(), 1);
        return carpeta;
    }();
    db.gCnn.Open("Provider=SQLOLEDB;Data Source=" + ruta);
    foundation::gUsuarioLogeado = "bench";
}

OrdersFile& Listado() {
    // Built and opened only on the first call; later calls return the same copy with its session
    // already open.
    static OrdersFile* file = [] {
        static OrdersFile built(kListadas);
        AbrirSesion(foundation::Db(), built.Path());
        return &built;
    }();
    return *file;
}

bool Rapido() {
    const char* rapido = std::getenv("TARVOLIN_BENCH_QUICK");
    // Only the exact value "1" counts; "true" or "yes" leave the full sizes.
    return rapido && std::string(rapido) == "1";
}

std::vector<int> TamanosGrandes() {
    if (Rapido()) return {kListadas};
    return {kListadas, 5000000};
}

namespace {

std::vector<std::string>& LosCasos() {
    // Initialized on first use, so registering from anywhere finds the list ready.
    static std::vector<std::string> casos;
    return casos;
}

}  // namespace

std::array<benchmark::internal::Benchmark*, 2> RegistrarCaso(const std::string& caso, Medida programa,
                                                             Medida referencia) {
    LosCasos().push_back(caso);
    // Each case gets two runs, named "<case>/program" and "<case>/reference".
    std::array<benchmark::internal::Benchmark*, 2> registrados{
        benchmark::RegisterBenchmark((caso + "/program").c_str(), std::move(programa)),
        benchmark::RegisterBenchmark((caso + "/reference").c_str(), std::move(referencia))};
    for (benchmark::internal::Benchmark* b : registrados) b->Unit(benchmark::kMillisecond);
    return registrados;
}

benchmark::internal::Benchmark* RegistrarPar(const std::string& caso, Medida par) {
    LosCasos().push_back(caso);
    return benchmark::RegisterBenchmark((caso + "/pair").c_str(), std::move(par))->Unit(benchmark::kMillisecond);
}

const std::vector<std::string>& Casos() { return LosCasos(); }

}  // namespace bench
