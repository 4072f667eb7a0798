// tv_index_cost: what the list's indexes cost the programs that write orders,
// on the kept file of --orders=N listed orders (1,000,000 unless told; the
// rows of orders_file.h, a company's). Two working copies of it, one with the
// schema's indexes and one without the list's (IX_V_MV_CPTE_LISTA_*), each
// vacuumed; on each, raw SQLite in WAL mode, committing as the program does
// (synchronous FULL, each commit waiting for the disk) and without that wait
// (synchronous OFF):
//   - a bulk insert: 20,000 new orders in one transaction, the time a row;
//   - single inserts: 200 new orders, each in a transaction of its own;
//   - authorizations: 200 orders spread over the file, each its UPDATE and
//     its action record in a transaction of its own, as the program does.
// Prints each beside the other copy's and the two files' sizes.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "orders_file.h"

namespace bench {

namespace {

using Reloj = std::chrono::steady_clock;

constexpr int kEnLote = 20000;
constexpr int kSueltas = 200;

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

// A working copy of the kept file, vacuumed; without the list's indexes
// unless `conIndices`.
class Copia {
public:
    Copia(int filas, bool conIndices) : filas_(filas) {
        ruta_ = (std::filesystem::temp_directory_path() / ("tarvolin-index-cost-" + std::to_string(getpid()) +
                                                           (conIndices ? "-with" : "-without") + ".db"))
                    .string();
        std::filesystem::copy_file(KeptOrders(filas), ruta_, std::filesystem::copy_options::overwrite_existing);
        Check(OpenRaw(ruta_, &db_), db_);
        if (!conIndices) {
            std::string quitar;
            RawRows(db_,
                    "SELECT name FROM sqlite_schema WHERE type = 'index' AND "
                    "name LIKE 'IX!_V!_MV!_CPTE!_LISTA!_%' ESCAPE '!'",
                    [&](int, const unsigned char* nombre) {
                        quitar += "DROP INDEX " + std::string(reinterpret_cast<const char*>(nombre)) + ";";
                    });
            RawExec(db_, quitar);
        }
        RawExec(db_, "VACUUM; PRAGMA wal_checkpoint(TRUNCATE)");
        tamano_ = std::filesystem::file_size(ruta_);
    }
    ~Copia() {
        sqlite3_close(db_);
        for (const char* sufijo : {"", "-wal", "-shm"}) std::filesystem::remove(ruta_ + sufijo);
    }
    Copia(const Copia&) = delete;
    Copia& operator=(const Copia&) = delete;

    std::uintmax_t Tamano() const { return tamano_; }

    // Seconds a row of a bulk insert.
    double EnLote(bool espera) {
        Sincronia(espera);
        sqlite3_stmt* inserta = RawPrepare(db_, kInsertOrder);
        const Reloj::time_point inicio = Reloj::now();
        RawExec(db_, "BEGIN IMMEDIATE");
        for (int i = 0; i < kEnLote; ++i) Insertar(inserta);
        RawExec(db_, "COMMIT");
        const double segundos = Segundos(inicio);
        sqlite3_finalize(inserta);
        return segundos / kEnLote;
    }

    // Seconds an insert of a single order.
    double Suelta(bool espera) {
        Sincronia(espera);
        sqlite3_stmt* inserta = RawPrepare(db_, kInsertOrder);
        const Reloj::time_point inicio = Reloj::now();
        for (int i = 0; i < kSueltas; ++i) {
            RawExec(db_, "BEGIN IMMEDIATE");
            Insertar(inserta);
            RawExec(db_, "COMMIT");
        }
        const double segundos = Segundos(inicio);
        sqlite3_finalize(inserta);
        return segundos / kSueltas;
    }

    // Seconds an authorization: the order's UPDATE and its action record.
    double Autorizacion(bool espera) {
        Sincronia(espera);
        sqlite3_stmt* actualiza = RawPrepare(
            db_,
            "UPDATE V_MV_CPTE SET BLOQUEADA = 0 , OBSERVACIONES = '' WHERE ID = ? AND BLOQUEADA = 1 AND TC = 'NP'");
        sqlite3_stmt* registra = RawPrepare(
            db_,
            "INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,Usuario,PC,"
            "SYSTEMUSER,NUMEROASIENTO) VALUES ('NP  ',?,0,'AO','2026-01-02 03:04:00','bench','PC','',0)");
        const Reloj::time_point inicio = Reloj::now();
        for (int i = 0; i < kSueltas; ++i) {
            // Orders spread over the file, none authorized twice.
            const int id = 1 + static_cast<int>((static_cast<std::uint64_t>(autorizadas_++) * 7919 + 13) % filas_);
            char numero[32];
            std::snprintf(numero, sizeof numero, "0001-%08d", id);
            RawExec(db_, "BEGIN IMMEDIATE");
            sqlite3_bind_int(actualiza, 1, id);
            Check(sqlite3_step(actualiza), db_);
            sqlite3_reset(actualiza);
            sqlite3_bind_text(registra, 1, numero, -1, SQLITE_TRANSIENT);
            Check(sqlite3_step(registra), db_);
            sqlite3_reset(registra);
            RawExec(db_, "COMMIT");
        }
        const double segundos = Segundos(inicio);
        sqlite3_finalize(actualiza);
        sqlite3_finalize(registra);
        return segundos / kSueltas;
    }

private:
    void Sincronia(bool espera) {
        RawExec(db_, espera ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    }
    void Insertar(sqlite3_stmt* inserta) {
        BindOrder(inserta, filas_ + ++insertadas_);
        Check(sqlite3_step(inserta), db_);
        sqlite3_reset(inserta);
    }

    int filas_;
    std::string ruta_;
    sqlite3* db_ = nullptr;
    std::uintmax_t tamano_ = 0;
    int insertadas_ = 0;
    int autorizadas_ = 0;
};

void Linea(const char* que, double sin, double con, double escala, const char* unidad) {
    std::printf("%-44s %10.3f %10.3f %s  %5.2fx  %+.3f %s\n", que, sin * escala, con * escala, unidad, con / sin,
                (con - sin) * escala, unidad);
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    int ordenes = 1000000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--orders=", 0) == 0) ordenes = std::atoi(a.c_str() + 9);
    }
    bench::Copia sin(ordenes, false);
    bench::Copia con(ordenes, true);
    std::printf("%d orders; without the list's indexes, with them, with/without, difference\n", ordenes);
    for (const bool espera : {true, false}) {
        std::printf("%s\n", espera ? "each commit waiting for the disk (synchronous FULL):"
                                   : "without that wait (synchronous OFF):");
        bench::Linea("  bulk insert (20,000 in one transaction), a row", sin.EnLote(espera), con.EnLote(espera), 1e6,
                     "us");
        bench::Linea("  single insert", sin.Suelta(espera), con.Suelta(espera), 1e3, "ms");
        bench::Linea("  authorization (UPDATE + action record)", sin.Autorizacion(espera), con.Autorizacion(espera),
                     1e3, "ms");
    }
    bench::Linea("file size", static_cast<double>(sin.Tamano()), static_cast<double>(con.Tamano()), 1.0 / (1 << 20),
                 "MB");
    return 0;
}
