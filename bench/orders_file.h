// SQLite files with the project's schema and many blocked orders of type NP
// (every row listed by the main window): each size built once and kept outside
// the repository, and working copies of them for the benchmarks that write;
// plus the small raw-SQLite helpers the benchmarks compare against.
#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

inline void RawExec(sqlite3* db, const std::string& sql) {
    Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
}

inline sqlite3_stmt* RawPrepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db);
    return st;
}

// The raw side's connection: one thread, no per-call lock, as the program's
// layer opens its own.
inline int OpenRaw(const std::string& path, sqlite3** db) {
    return sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
}

// Where the built files are kept: TARVOLIN_BENCH_CACHE, else the user's cache folder.
inline std::filesystem::path CacheFolder() {
    if (const char* dir = std::getenv("TARVOLIN_BENCH_CACHE"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "tarvolin-bench";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".cache" / "tarvolin-bench";
}

inline std::string Schema() {
    std::ifstream in(std::string(TARVOLIN_SOURCE_DIR) + "/db/schema.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    return schema.str();
}

// Whether a statement of the schema creates an index (leading blanks and
// "--" comments skipped).
inline bool CreatesIndex(const char* sql) {
    for (;;) {
        while (*sql && std::isspace(static_cast<unsigned char>(*sql))) ++sql;
        if (sql[0] != '-' || sql[1] != '-') break;
        while (*sql && *sql != '\n') ++sql;
    }
    std::string words;
    for (; *sql && words.size() < 12; ++sql) {
        if (std::isspace(static_cast<unsigned char>(*sql))) {
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else {
            words += static_cast<char>(std::toupper(static_cast<unsigned char>(*sql)));
        }
    }
    return words.rfind("CREATE INDEX", 0) == 0 || words.rfind("CREATE UNIQU", 0) == 0;
}

// Runs the schema's statements in order, except those that create an index,
// which it returns (to be run once the rows are in: sorting them once is far
// quicker than keeping every index in order through millions of inserts).
inline std::vector<std::string> SchemaWithoutIndexes(sqlite3* db, const std::string& schema) {
    std::vector<std::string> indexes;
    const char* next = schema.c_str();
    while (*next) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        Check(sqlite3_prepare_v2(db, next, -1, &st, &tail), db);
        if (st) {
            const std::string sql(next, tail);
            if (CreatesIndex(sql.c_str())) {
                indexes.push_back(sql);
            } else {
                const int rc = sqlite3_step(st);
                if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                    sqlite3_finalize(st);
                    Check(rc, db);
                }
            }
            sqlite3_finalize(st);
        }
        next = tail;
    }
    return indexes;
}

// The insert of an order, blocked (listed by the main window) or not, and
// its values for order `id` (BindOrder).
inline std::string InsertOrder(bool blocked) {
    return std::string("INSERT INTO V_MV_CPTE (ID, TC, IDCOMPROBANTE, FECHA, FECHAESTFIN, NOMBRE, IMPORTE, "
                       "OBSERVACIONES, BLOQUEADA) VALUES (?1, 'NP', ?2, ?3, ?4, ?5, ?6, ?7, ") +
           (blocked ? "1)" : "0)");
}
inline const std::string kInsertOrder = InsertOrder(true);

// A company's orders, the same on every build: a number in sequence; a
// customer of about 20,000, named as companies and people are (accents
// included), each order's taken at random; dates spread over twelve years,
// the due date up to three months later; amounts from 10 to 1,000,000 with
// cents, most of them small; one of seven reasons of block in the
// observations.
class FilasDeEmpresa {
public:
    // The customer, date, due date, amount and reason of order `id`.
    struct Fila {
        char numero[32], fecha[32], vence[32], cliente[96];
        double importe;
        const char* motivo;
    };

    static Fila De(int id) {
        std::uint64_t azar = static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ULL;
        Fila f{};
        std::snprintf(f.numero, sizeof f.numero, "0001-%08d", id);
        const int anio = 2014 + static_cast<int>(Mezcla(azar) % 12);
        const int mes = 1 + static_cast<int>(Mezcla(azar) % 12);
        const int dia = 1 + static_cast<int>(Mezcla(azar) % 28);
        const int plazo = 1 + static_cast<int>(Mezcla(azar) % 3);
        std::snprintf(f.fecha, sizeof f.fecha, "%04d-%02d-%02d 00:00:00", anio, mes, dia);
        std::snprintf(f.vence, sizeof f.vence, "%04d-%02d-%02d 00:00:00", anio + (mes + plazo - 1) / 12,
                      (mes + plazo - 1) % 12 + 1, dia);
        Cliente(Mezcla(azar) % 20000, f.cliente, sizeof f.cliente);
        // Ten to a million, evenly spread over the powers of ten, with cents.
        const double exponente = 1.0 + 5.0 * static_cast<double>(Mezcla(azar) % 1000000) / 1000000.0;
        f.importe = static_cast<double>(static_cast<long long>(std::pow(10.0, exponente) * 100.0)) / 100.0;
        static const char* const motivos[] = {"Límite de crédito excedido", "Cheque rechazado", "Deuda vencida",
                                              "Precio fuera de lista",       "Descuento especial",
                                              "Cliente sin datos fiscales",  "Condición de pago especial"};
        f.motivo = motivos[Mezcla(azar) % 7];
        return f;
    }

private:
    static std::uint64_t Mezcla(std::uint64_t& estado) {
        std::uint64_t z = (estado += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Customer `n`: a company ("Distribuidora Núñez Hnos. S.R.L.") or a
    // person ("Álvarez, María José").
    static void Cliente(std::uint64_t n, char* nombre, std::size_t tamano) {
        static const char* const apellidos[] = {
            "García", "Fernández", "González", "Rodríguez", "López", "Martínez", "Sánchez", "Pérez", "Gómez",
            "Martín", "Jiménez", "Ruiz", "Hernández", "Díaz", "Moreno", "Álvarez", "Muñoz", "Romero", "Alonso",
            "Gutiérrez", "Navarro", "Torres", "Domínguez", "Vázquez", "Ramos", "Gil", "Ramírez", "Serrano",
            "Blanco", "Suárez", "Molina", "Castro", "Ortiz", "Rubio", "Marín", "Núñez", "Iglesias", "Medina",
            "Garrido", "Santos"};
        static const char* const nombres[] = {"María José", "Juan Carlos", "Ana", "Luis", "Carmen", "Jorge",
                                              "Lucía", "Óscar", "Isabel", "Pablo", "Elena", "Raúl"};
        static const char* const rubros[] = {"Distribuidora", "Almacén", "Ferretería", "Supermercado",
                                             "Farmacia", "Autoservicio", "Comercial", "Óptica", "Librería",
                                             "Transportes"};
        static const char* const sociedades[] = {"S.A.", "S.R.L.", "Hnos. S.R.L.", "y Cía.", "S.A.S."};
        const std::uint64_t a = n % 40, b = n / 40 % 40, c = n / 1600;
        if (n % 3 == 0) {
            std::snprintf(nombre, tamano, "%s, %s", apellidos[a], nombres[(b + c) % 12]);
        } else {
            std::snprintf(nombre, tamano, "%s %s %s %s", rubros[c % 10], apellidos[a], apellidos[b],
                          sociedades[(a + c) % 5]);
        }
    }
};

// The values of order `id` bound to an InsertOrder statement.
inline void BindOrder(sqlite3_stmt* insert, int id) {
    const FilasDeEmpresa::Fila f = FilasDeEmpresa::De(id);
    sqlite3_bind_int(insert, 1, id);
    sqlite3_bind_text(insert, 2, f.numero, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, f.fecha, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, f.vence, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, f.cliente, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 6, f.importe);
    sqlite3_bind_text(insert, 7, f.motivo, -1, SQLITE_STATIC);
}

// Writes the schema, the user "bench" and `rows` listed orders to a new file.
inline void BuildOrders(const std::string& path, int rows) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db);
    RawExec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;");
    const std::vector<std::string> indexes = SchemaWithoutIndexes(db, Schema());
    RawExec(db, "BEGIN; INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('bench', '1')");
    sqlite3_stmt* insert = RawPrepare(db, kInsertOrder);
    for (int id = 1; id <= rows; ++id) {
        BindOrder(insert, id);
        Check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    RawExec(db, "COMMIT");
    for (const std::string& index : indexes) RawExec(db, index);
    RawExec(db, "ANALYZE; PRAGMA journal_mode=WAL;");
    Check(sqlite3_close(db), db);
}

// What BuildOrders writes in each row; a change here gets files of its own.
inline constexpr const char* kRowsForm = "rows 3: a company's customers, dates, amounts and reasons";

// The kept file of `rows` listed orders, built on first use. Its name carries
// the digest of the schema and of the rows' form, so that a changed schema
// (or rows) gets a file of its own.
inline std::string KeptOrders(int rows) {
    const std::filesystem::path folder = CacheFolder();
    std::filesystem::create_directories(folder);
    const std::string schema = Schema();
    char digest[32];
    std::snprintf(digest, sizeof digest, "%016zx", std::hash<std::string>{}(schema + kRowsForm));
    const std::string path = (folder / ("orders-" + std::to_string(rows) + "-" + digest + ".db")).string();
    // One process builds it; another waits for it.
    const int lock = open((path + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path + ".lock");
    if (!std::filesystem::exists(path)) {
        std::cerr << "Building " << rows << " listed orders in " << path << " (kept for the next runs)..." << std::endl;
        const std::string building = path + ".building";
        std::filesystem::remove(building);
        BuildOrders(building, rows);
        std::filesystem::rename(building, path);
    }
    close(lock);
    return path;
}

// A working copy of the kept file, for benchmarks that write; removed at the end.
class OrdersFile {
public:
    explicit OrdersFile(int rows) : rows_(rows) {
        path_ = (std::filesystem::temp_directory_path() /
                 ("tarvolin-bench-" + std::to_string(getpid()) + "-" + std::to_string(rows) + ".db"))
                    .string();
        std::filesystem::copy_file(KeptOrders(rows), path_, std::filesystem::copy_options::overwrite_existing);
        Check(OpenRaw(path_, &db_), db_);
    }
    // The kept file itself, opened as it stands: for benchmarks that only read.
    struct Kept {};
    OrdersFile(int rows, Kept) : rows_(rows), path_(KeptOrders(rows)), keep_(true) {
        Check(OpenRaw(path_, &db_), db_);
    }
    ~OrdersFile() {
        sqlite3_close(db_);
        if (keep_) return;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    }
    OrdersFile(const OrdersFile&) = delete;
    OrdersFile& operator=(const OrdersFile&) = delete;

    int Rows() const { return rows_; }
    sqlite3* Raw() { return db_; }
    const std::string& Path() const { return path_; }

private:
    int rows_;
    std::string path_;
    bool keep_ = false;
    sqlite3* db_ = nullptr;
};

// Runs a query on the raw connection, handing every column of every row to
// `sink` as text; the row count.
template <class Sink>
int RawRows(sqlite3* db, const std::string& sql, Sink&& sink) {
    sqlite3_stmt* st = RawPrepare(db, sql);
    int rows = 0;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) sink(c, sqlite3_column_text(st, c));
        ++rows;
    }
    sqlite3_finalize(st);
    Check(rc, db);
    return rows;
}

inline std::int64_t RawCount(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = RawPrepare(db, sql);
    Check(sqlite3_step(st), db);
    const std::int64_t n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

}  // namespace bench
