// Opening an SQLite file: what is checked before the program uses it, what a
// file that fails is left as, files the program may not write, stations
// opening the file at once or while others open, close and write it, and a
// disk found full.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db_test_support.h"
#include "db/adodb.h"
#include "db/log_detail.h"
#include "db/wait_notice.h"
#include "engines.h"
#include "vb/conv.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace {

using adodb::Connection;
using dbtest::ErrorOf;
using dbtest::Scalar;
using testsupport::AsAnotherUser;
using testsupport::EndedWell;
using testsupport::InProcess;
using testsupport::InProcessAsAnotherUser;

std::string Url(const std::string& path) { return "Provider=SQLOLEDB;Data Source=" + path; }

// The refusal of a database file with a second name.
constexpr const char* kSegundoNombre = "el archivo de la base de datos tiene otro nombre además de este";

// How a station names the database file: by the file's own name, or by a
// symbolic link to it, beside it or in another folder (the folder of the
// link is none of the file's: the journal, the log and its index lie beside
// the file itself).
enum class ComoSeNombra { SuNombre, EnlaceAlLado, EnlaceDesdeOtraCarpeta };

std::string NombreDeLaManera(const ::testing::TestParamInfo<ComoSeNombra>& info) {
    switch (info.param) {
    case ComoSeNombra::SuNombre: return "ItsOwnName";
    case ComoSeNombra::EnlaceAlLado: return "ALinkBesideIt";
    case ComoSeNombra::EnlaceDesdeOtraCarpeta: return "ALinkFromAnotherFolder";
    }
    return "?";
}

void PrintTo(ComoSeNombra como, std::ostream* os) { *os << NombreDeLaManera({como, 0}); }

// Stations that name the file in each of these ways behave alike.
class AbrirPorNombre : public ::testing::TestWithParam<ComoSeNombra> {
protected:
    // The name under which the stations of the test open `path`: the
    // file's own, or a link to it made here (relative beside it, as
    // `ln -s empresa_2026.db empresa.db` makes it).
    std::string Nombre(const std::string& path) {
        const std::filesystem::path archivo(path);
        std::filesystem::path enlace;
        switch (GetParam()) {
        case ComoSeNombra::SuNombre: return path;
        case ComoSeNombra::EnlaceAlLado:
            enlace = archivo.parent_path() / "acceso.db";
            std::filesystem::create_symlink(archivo.filename(), enlace);
            break;
        case ComoSeNombra::EnlaceDesdeOtraCarpeta:
            enlace = otraCarpeta_.Path() / archivo.filename();
            std::filesystem::remove(enlace);  // a link of a case before
            std::filesystem::create_symlink(archivo, enlace);
            break;
        }
        return enlace.string();
    }

private:
    testsupport::TempDir otraCarpeta_;
};

// Runs SQL on a file directly, outside the layer.
void ExecDirect(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Every file of a folder by name, with its bytes; a link by where it leads,
// anything else that is no regular file by its kind (a FIFO is not opened).
std::map<std::string, std::string> FilesIn(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::filesystem::file_status status = entry.symlink_status();
        std::string& content = files[entry.path().filename()];
        if (std::filesystem::is_symlink(status)) content = "link to " + std::filesystem::read_symlink(entry).string();
        else if (std::filesystem::is_regular_file(status)) content = testsupport::ReadFile(entry.path());
        else content = "kind " + std::to_string(static_cast<int>(status.type()));
    }
    return files;
}

// A database in WAL mode built by `sql`, left as a program that stopped
// without closing it leaves it: its write-ahead log and the log's index
// beside it, holding what was written.
void WithLeftOverLog(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, ("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;" + sql).c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    std::map<std::string, std::string> left;
    for (const char* side : {"", "-wal", "-shm"}) left[path + side] = testsupport::ReadFile(path + side);
    sqlite3_close(db);  // checkpoints and removes the log; it is put back as it was
    for (const auto& [file, bytes] : left) testsupport::WriteFile(file, bytes);
}

// Overwrites bytes [from, to) of a file.
void Damage(const std::string& path, std::size_t from, std::size_t to) {
    std::string bytes = testsupport::ReadFile(path);
    ASSERT_GT(bytes.size(), to);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to),
              '\x5A');
    testsupport::WriteFile(path, bytes);
}

constexpr const char* kTwoThousandRows =
    "CREATE TABLE V_MV_CPTE (ID INT, TEXTO VARCHAR(100)); CREATE TABLE V_MV_CPTEACCIONES (ID INT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
    "INSERT INTO V_MV_CPTE SELECT i, printf('%080d', i) FROM n;";

// A file is used only after it proved to be a database that reads and holds
// the tables asked for; any other is left byte for byte as it was, and so are
// the files beside it, and nothing is created beside it.
TEST(AbrirSqlite, AFileThatIsNotTheDatabaseAskedForIsLeftUntouched) {
    const testsupport::TempDir dir;
    const std::string missing = dir.File("missing.db");
    const std::string foreign = dir.File("notes.db");
    const std::string empty = dir.File("empty.db");
    const std::string other = dir.File("other.db");
    const std::string damaged = dir.File("damaged.db");
    const std::string walLeft = dir.File("wal-left.db");
    const std::string walClosed = dir.File("wal-closed.db");
    const std::string loop = dir.File("loop.db");
    const std::string dangling = dir.File("dangling.db");
    std::filesystem::create_symlink("loop.db", loop);
    std::filesystem::create_symlink("missing.db", dangling);
    testsupport::WriteFile(foreign, "These are notes, not a database.\n");
    testsupport::WriteFile(empty, "");
    ExecDirect(other, "CREATE TABLE V_MV_CPTE (ID INT); CREATE TABLE notas (texto TEXT);");
    // The header reads, the schema on the first page does not.
    ExecDirect(damaged, kTwoThousandRows);
    Damage(damaged, 100, 4096);
    // Another program's databases in WAL mode, one with a log left beside it.
    WithLeftOverLog(walLeft, "CREATE TABLE notas (texto TEXT); INSERT INTO notas VALUES ('hola');");
    ExecDirect(walClosed, "PRAGMA journal_mode=WAL; CREATE TABLE notas (texto TEXT);");
    ASSERT_TRUE(std::filesystem::exists(walLeft + "-wal") && std::filesystem::exists(walLeft + "-shm"));

    struct Case {
        std::string path;
        std::vector<std::string> tables;
        std::string message;
    };
    const Case cases[] = {
        {missing, {}, "no se pudo abrir el archivo"},
        {dangling, {}, "no se pudo abrir el archivo (no existe)"},
        {loop, {}, "sus enlaces simbólicos llevan de uno a otro sin llegar a ningún archivo"},
        {foreign, {}, "el archivo no es una base de datos"},
        {empty, {}, "no es una base de datos"},
        {other, {"v_mv_cpte", "V_MV_CPTEACCIONES", "ta_usuarios"},
         "a la base de datos le faltan las tablas V_MV_CPTEACCIONES, ta_usuarios"},
        {damaged, {"V_MV_CPTE"}, "la base de datos está dañada"},
        {walLeft, {"V_MV_CPTE"}, "a la base de datos le faltan las tablas V_MV_CPTE"},
        {walClosed, {"V_MV_CPTE"}, "a la base de datos le faltan las tablas V_MV_CPTE"},
    };
    const std::map<std::string, std::string> before = FilesIn(dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Connection cn;
        cn.RequireTables(c.tables);
        const vb::Error e = ErrorOf([&] { cn.Open(Url(c.path)); });
        EXPECT_EQ(e.Number(), adodb::kErrFail);
        EXPECT_NE(e.Description().find(c.message), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find(c.path), std::string::npos) << e.Description();
        EXPECT_EQ(e.Source(), "SQLite");
        EXPECT_EQ(e.SQLState(), "08001");
        EXPECT_EQ(cn.State(), adodb::adStateClosed);
        ASSERT_EQ(cn.Errors().Count(), 1u);
        EXPECT_EQ(cn.Errors().Item(0).Description, e.Description());
    }
    EXPECT_TRUE(FilesIn(dir.Path()) == before);  // byte for byte; no journal, no WAL files

    // The same file with every table asked for opens, and only then turns to WAL.
    Connection cn;
    cn.RequireTables({"V_MV_CPTE", "NOTAS"});
    cn.RequireTables({"notas"});
    EXPECT_EQ(cn.RequiredTables(), (std::vector<std::string>{"V_MV_CPTE", "NOTAS"}));
    cn.Open(Url(other));
    EXPECT_EQ(Scalar(cn, "PRAGMA journal_mode"), vb::Variant("wal"));
}

// The checks see the database as it is, also what a write-ahead log holds
// that the file does not yet: a log left over, or one another station writes.
TEST(AbrirSqlite, TheChecksReadWhatTheWriteAheadLogHolds) {
    const testsupport::TempDir dir;
    const std::string left = dir.File("left.db");
    const std::string live = dir.File("live.db");
    const char* const tablas = "CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (7);";
    WithLeftOverLog(left, tablas);
    ExecDirect(live, "PRAGMA journal_mode=WAL");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(live.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, (std::string("PRAGMA wal_autocheckpoint=0;") + tablas).c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    for (const std::string& path : {left, live}) {
        SCOPED_TRACE(path);
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(path));
        EXPECT_EQ(Scalar(cn, "SELECT ID FROM V_MV_CPTE"), vb::Variant(7));
    }
    sqlite3_close(other);
}

// Start-up reads the header and the schema, not every page: a file damaged
// elsewhere opens, and the damage is reported, in Spanish, by the statement
// that reads it.
TEST(AbrirSqlite, APageDamagedBeyondTheSchemaIsReportedWhenRead) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("damaged.db");
    ExecDirect(path, kTwoThousandRows);
    Damage(path, 12288, 40000);
    Connection cn;
    cn.RequireTables({"V_MV_CPTE", "V_MV_CPTEACCIONES"});
    cn.Open(Url(path));
    EXPECT_EQ(Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTEACCIONES"), vb::Variant(0));
    const vb::Error e = ErrorOf([&] { Scalar(cn, "SELECT COUNT(*), MAX(TEXTO) FROM V_MV_CPTE"); });
    EXPECT_EQ(e.Number(), adodb::kErrFail);
    EXPECT_EQ(e.NativeError() & 0xFF, SQLITE_CORRUPT);
    EXPECT_EQ(e.Description().rfind("la base de datos está dañada (", 0), 0u) << e.Description();
}

// Whether the other end of a pipe was closed (a message to stop).
bool Closed(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// Writes one byte into a pipe (a message); a full pipe, or one nobody
// reads any more, drops it.
void Send(int fd) {
    std::signal(SIGPIPE, SIG_IGN);
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &c, 1);
}

// Waits for one message on a pipe; false when the other end closed it.
bool Receive(int fd) {
    char c;
    return read(fd, &c, 1) == 1;
}

// Runs `body` as another user, in a process started before `opening` opens
// the file in this one, once it did: a process started with the file open
// would share this process's locks and log index of it (the engine keeps
// them per process), and read it as this process does.
pid_t InProcessAsAnotherUserOnceOpen(const std::function<void()>& opening, const std::function<bool()>& body) {
    int abierta[2];
    if (pipe(abierta) != 0) return -1;
    const pid_t child = InProcessAsAnotherUser([&] {
        close(abierta[1]);
        const bool opened = Receive(abierta[0]);
        return opened && body();
    });
    close(abierta[0]);
    opening();
    Send(abierta[1]);
    close(abierta[1]);
    return child;
}

// The file read-only for everybody, in a folder open to all: its owner's
// stations keep what they opened before to write.
void MakeReadOnly(const std::string& path, const std::filesystem::path& dir) {
    using std::filesystem::perms;
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
    std::filesystem::permissions(dir, perms::all);
}

// Nothing in the folder belongs to the user of InProcessAsAnotherUser, who may not
// write the file: a log or index of that user's would stop the others.
void ExpectNothingOfAnotherUser(const std::filesystem::path& dir) {
    if (geteuid() != 0) return;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        struct stat st {};
        ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
        EXPECT_NE(st.st_uid, 65534u) << entry.path();
    }
}

// A database the program may not write (the file, or its folder) is read as
// it stands: its rows show, a change fails, and nothing is left beside it
// (a log owned by this user would stop the stations that may write). The
// folder that counts is the file's, also where a link from a folder the
// user may write leads to it.
TEST(AbrirSqlite, ADatabaseThatMayNotBeWrittenIsReadWithNothingBesideIt) {
    struct Case {
        const char* name;
        std::filesystem::perms file;
        std::filesystem::perms folder;
        bool porEnlace = false;
    };
    using std::filesystem::perms;
    const Case cases[] = {
        {"file read-only", perms::owner_read | perms::group_read | perms::others_read, perms::all},
        {"folder read-only", perms::all & ~(perms::owner_exec | perms::group_exec | perms::others_exec),
         perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec | perms::others_read |
             perms::others_exec},
        {"folder read-only, through a link from a folder open to all",
         perms::all & ~(perms::owner_exec | perms::group_exec | perms::others_exec),
         perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec | perms::others_read |
             perms::others_exec,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir dir;
        const std::string path = dir.File("empresa.db");
        {
            dbtest::CreateEmptyDatabase(path);
            Connection cn;
            cn.Open(Url(path));  // turns it to WAL mode, as the program's files are
            cn.Execute("CREATE TABLE V_MV_CPTE (ID INT)\r\nINSERT INTO V_MV_CPTE VALUES (1)");
            EXPECT_FALSE(cn.ReadOnly());
        }
        const std::map<std::string, std::string> before = FilesIn(dir.Path());
        ASSERT_EQ(before.size(), 1u);
        const testsupport::TempDir abierta;
        std::string nombre = path;
        if (c.porEnlace) {
            std::filesystem::permissions(abierta.Path(), perms::all);
            nombre = abierta.File("empresa.db");
            std::filesystem::create_symlink(path, nombre);
        }
        std::filesystem::permissions(path, c.file);
        std::filesystem::permissions(dir.Path(), c.folder);
        const bool read = AsAnotherUser([&] {
            Connection cn;
            cn.RequireTables({"V_MV_CPTE"});
            cn.Open(Url(nombre));
            const bool rows = Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE") == vb::Variant(1);
            const bool refused = testsupport::ErrorNumberOf([&] { cn.Execute("DELETE FROM V_MV_CPTE"); }) != 0;
            const bool known = cn.ReadOnly();  // from the start, for the window to say so
            if (!rows || !refused || !known) {
                std::fprintf(stderr, "rows read: %d, change refused: %d, known read-only: %d\n", rows, refused, known);
            }
            return rows && refused && known;
        });
        std::filesystem::permissions(dir.Path(), perms::all);
        EXPECT_TRUE(read);
        EXPECT_TRUE(FilesIn(dir.Path()) == before);
        EXPECT_EQ(FilesIn(abierta.Path()).size(), c.porEnlace ? 1u : 0u);
    }
}

// A station that may not write the file, started while another station has
// it open with rows only in its write-ahead log, reads them through the log,
// with the functions of the dialect and the texts as stored, whatever name
// reaches the file.
TEST_P(AbrirPorNombre, AStationThatMayNotWriteReadsThroughAnotherStationsLog) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT, NOMBRE VARCHAR(20));");
    const std::string nombre = Nombre(path);
    MakeReadOnly(path, dir.Path());
    sqlite3* otra = nullptr;
    const auto opening = [&] {
        ASSERT_EQ(sqlite3_open(path.c_str(), &otra), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(otra, "PRAGMA wal_autocheckpoint=0; INSERT INTO V_MV_CPTE VALUES (1, 'Peña');", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    };
    const bool leyo = EndedWell(InProcessAsAnotherUserOnceOpen(opening, [&] {
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(nombre));
        // The connection it keeps tells whether the file changed.
        const std::optional<adodb::ChangeMark> marca = cn.CurrentChangeMark();
        return Scalar(cn, "SELECT LEN(NOMBRE) FROM V_MV_CPTE WHERE CHARINDEX('ñ', NOMBRE) = 3") == vb::Variant(4) &&
               Scalar(cn, "SELECT NOMBRE FROM V_MV_CPTE") == vb::Variant("Peña") && marca.has_value() &&
               cn.CurrentChangeMark() == marca;
    }));
    sqlite3_close(otra);
    EXPECT_TRUE(leyo);
    ExpectNothingOfAnotherUser(dir.Path());
}

// A station that may not write the file runs queries with bound values (the
// list's next and previous pages bind the edge of the page shown), as a
// connection and as a recordset, and tells what each cost: while nobody else
// has the file open, and while another station has it open with rows only
// in its log.
TEST(AbrirSqlite, AStationThatMayNotWriteBindsValuesAndTellsTheCost) {
    for (const bool otraAbierta : {false, true}) {
        SCOPED_TRACE(otraAbierta ? "another station has the file open" : "nobody else has the file open");
        const testsupport::TempDir dir;
        const std::string path = dir.File("empresa.db");
        ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT, NOMBRE VARCHAR(20));"
                         "INSERT INTO V_MV_CPTE VALUES (1, 'uno'), (2, 'dos'), (3, 'tres');");
        MakeReadOnly(path, dir.Path());
        sqlite3* otra = nullptr;
        const auto opening = [&] {
            if (!otraAbierta) return;
            ASSERT_EQ(sqlite3_open(path.c_str(), &otra), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(otra, "PRAGMA wal_autocheckpoint=0; INSERT INTO V_MV_CPTE VALUES (4, 'cuatro');",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        };
        const long long filas = otraAbierta ? 4 : 3;
        const bool leyo = EndedWell(InProcessAsAnotherUserOnceOpen(opening, [&] {
            Connection cn;
            cn.RequireTables({"V_MV_CPTE"});
            cn.Open(Url(path));
            bool ok = true;
            // Twice each: the second run steps the statement kept from the first.
            for (int vez = 0; vez < 2; ++vez) {
                const adodb::ResultSet siguientes =
                    cn.Query("SELECT ID FROM V_MV_CPTE WHERE ID > ? ORDER BY ID", {vb::Variant(1)});
                std::vector<vb::Variant> ids;
                for (const auto& fila : siguientes.rows) ids.push_back(fila.at(0));
                std::vector<vb::Variant> esperados;
                for (long long id = 2; id <= filas; ++id) esperados.push_back(vb::Variant(id));
                const long long pasos = cn.LastQueryCost().steps;
                if (ids != esperados || pasos <= 0) {
                    std::fprintf(stderr, "query %d: %zu rows, %lld steps\n", vez, ids.size(), pasos);
                    ok = false;
                }
                adodb::Recordset rs;
                rs.Open("SELECT NOMBRE FROM V_MV_CPTE WHERE ID = ?", {vb::Variant(filas)}, cn);
                const bool nombre =
                    !rs.EOF() && rs.Fields("NOMBRE").Value() == vb::Variant(otraAbierta ? "cuatro" : "tres");
                if (!nombre || cn.LastQueryCost().steps <= 0) {
                    std::fprintf(stderr, "recordset %d: name %d, %lld steps\n", vez, nombre,
                                 cn.LastQueryCost().steps);
                    ok = false;
                }
            }
            return ok;
        }));
        if (otra) sqlite3_close(otra);
        EXPECT_TRUE(leyo);
        ExpectNothingOfAnotherUser(dir.Path());
    }
}

// Whether a process sleeps between two tries, as one that waits for a
// lock does; false once it ended.
bool SleepsBetweenTries(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    in >> number;  // "running" is no number
    return in && (number == SYS_nanosleep || number == SYS_clock_nanosleep);
}

// Stations that start while another holds the file wait for it (the busy
// timeout holds from the first read) instead of failing with "database is
// locked". Each station is a process of its own; the file is let go only
// once every station met it held and waits.
TEST(AbrirSqlite, StationsOpeningAtOnceWaitForTheFile) {
    constexpr int kEstaciones = 6;
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // The stations are started before this process opens the file.
    std::vector<pid_t> estaciones;
    for (int i = 0; i < kEstaciones; ++i) {
        estaciones.push_back(InProcess([&] {
            close(go[1]);
            char c;
            const bool started = read(go[0], &c, 1) == 0;  // the pipe closes: all start together
            Connection cn;
            cn.RequireTables({"V_MV_CPTE"});
            cn.Open(Url(path));
            return started && Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE") == vb::Variant(1);
        }));
    }
    close(go[0]);
    ExecDirect(path, "CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (1);");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    close(go[1]);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const pid_t estacion : estaciones) {
        bool espera = false;
        while (!(espera = SleepsBetweenTries(estacion)) && std::chrono::steady_clock::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(espera) << "a station that does not wait for the file";
    }
    EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    int opened = 0;
    for (const pid_t estacion : estaciones) opened += EndedWell(estacion) ? 1 : 0;
    EXPECT_EQ(opened, kEstaciones);
    Connection cn;
    cn.Open(Url(path));
    EXPECT_EQ(Scalar(cn, "PRAGMA journal_mode"), vb::Variant("wal"));
}

// Stations that open the file while others open and close it, and one
// writes, all get in: each station is a process of its own that opens the
// file through the layer, reads a row and closes it, again and again, so
// that the write-ahead log and its index come and go under the others. Two
// of them may not write the file (when the tests run as root), and leave
// nothing beside it.
TEST(AbrirSqlite, EveryStationGetsInWhileOthersOpenAndClose) {
    constexpr int kEstaciones = 6;
    constexpr int kAperturas = 150;
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TEXTO TEXT);"
                     "INSERT INTO V_MV_CPTE (TEXTO) VALUES ('primera');");
    int alto[2];
    ASSERT_EQ(pipe(alto), 0);
    // The station that writes opens, inserts and closes until the others are done.
    const pid_t escritora = InProcess([&] {
        close(alto[1]);
        int escritas = 0;
        while (!Closed(alto[0])) {
            Connection cn;
            cn.RequireTables({"V_MV_CPTE"});
            cn.Open(Url(path));
            cn.Execute("INSERT INTO V_MV_CPTE (TEXTO) VALUES ('otra')");
            ++escritas;
        }
        return escritas > 0;
    });
    close(alto[0]);
    using std::filesystem::perms;
    std::filesystem::permissions(dir.Path(), perms::owner_all | perms::group_read | perms::group_exec |
                                                 perms::others_read | perms::others_exec);
    std::vector<pid_t> estaciones;
    for (int i = 0; i < kEstaciones; ++i) {
        estaciones.push_back((i < 2 ? InProcessAsAnotherUser : InProcess)([&] {
            int fallidas = 0;
            for (int n = 0; n < kAperturas; ++n) {
                try {
                    Connection cn;
                    cn.RequireTables({"V_MV_CPTE"});
                    cn.Open(Url(path));
                    if (Scalar(cn, "SELECT TEXTO FROM V_MV_CPTE WHERE ID = 1") != vb::Variant("primera")) ++fallidas;
                } catch (const vb::Error& e) {
                    std::fprintf(stderr, "station %d, opening %d: %s\n", i, n, e.Description().c_str());
                    ++fallidas;
                }
            }
            return fallidas == 0;
        }));
    }
    int bien = 0;
    for (const pid_t estacion : estaciones) bien += EndedWell(estacion) ? 1 : 0;
    close(alto[1]);
    EXPECT_TRUE(EndedWell(escritora));
    EXPECT_EQ(bien, kEstaciones);
    ExpectNothingOfAnotherUser(dir.Path());
}


// Waits for a message sent after this call: those already waiting are dropped.
bool ReceiveNext(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    char c;
    while (read(fd, &c, 1) == 1) {
    }
    fcntl(fd, F_SETFL, flags);
    return Receive(fd);
}

// What a station sees in one load. The control row counts the orders in the
// same transaction that adds one, and an order is renamed in the statement
// that unblocks it: one state of the file shows both alike.
struct Load {
    long long ordenes = -1;
    long long control = -2;
    long long bloqueadas = -1;
    long long recorridas = -2;  // blocked orders found walking the pages
    long long malNombradas = -1;
    long long ultima = 0;  // the last blocked order
    // Each statement read one state of the file.
    bool OneState() const { return ordenes == control && malNombradas == 0; }
    std::string Text() const {
        return "orders " + std::to_string(ordenes) + ", control " + std::to_string(control) + ", blocked " +
               std::to_string(bloqueadas) + ", walked " + std::to_string(recorridas) + ", misnamed " +
               std::to_string(malNombradas);
    }
};

long long Entero(const vb::Variant& value) { return value.IsInteger() ? std::get<std::int64_t>(value.Get()) : -1; }

// One load: the counts in one statement, then the blocked orders page by
// page (ten at a time, as the list pages).
Load LoadOnce(Connection& cn) {
    Load c;
    const std::vector<vb::Variant> cuentas =
        dbtest::Column(cn, "SELECT COUNT(*) FROM V_MV_CPTE UNION ALL SELECT TOTAL FROM CONTROL UNION ALL "
                           "SELECT COUNT(*) FROM V_MV_CPTE WHERE BLOQUEADA = 1");
    c.ordenes = Entero(cuentas.at(0));
    c.control = Entero(cuentas.at(1));
    c.bloqueadas = Entero(cuentas.at(2));
    c.recorridas = 0;
    c.malNombradas = 0;
    for (bool mas = true; mas;) {
        adodb::Recordset rs;
        rs.Open("SELECT TOP 10 ID, NOMBRE FROM V_MV_CPTE WHERE BLOQUEADA = 1 AND ID > " + std::to_string(c.ultima) +
                    " ORDER BY ID",
                cn);
        mas = !rs.EOF();
        for (; !rs.EOF(); rs.MoveNext()) {
            c.ultima = Entero(rs.Fields("ID").Value());
            if (rs.Fields("NOMBRE").Value() != vb::Variant("bloqueada")) ++c.malNombradas;
            ++c.recorridas;
        }
    }
    return c;
}

// A station that may not write the file, started while no other station has
// it open (nothing beside the file), shows what other stations write after
// it started: each load reads one whole state of the file, the latest, and a
// sound file is never reported as damaged. First a station adds 500 orders,
// writes its log back into the file and closes it; then another adds and
// unblocks orders and writes its log back, again and again, while the first
// station goes on loading. The same whatever name reaches the file: counts
// that never were, or a sound file called damaged, come of a look beside
// the name instead of beside the file.
TEST_P(AbrirPorNombre, AStationThatMayNotWriteShowsWhatOthersWrite) {
    constexpr long long kPrimeras = 100;
    constexpr long long kAltas = 500;
    constexpr int kCambios = 300;
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, BLOQUEADA INT, NOMBRE TEXT, TEXTO TEXT);"
                     "CREATE TABLE CONTROL (TOTAL INT);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                     "INSERT INTO V_MV_CPTE SELECT i, 1, 'bloqueada', printf('%0200d', i) FROM n;"
                     "INSERT INTO CONTROL VALUES (100);");
    ASSERT_FALSE(std::filesystem::exists(path + "-wal") || std::filesystem::exists(path + "-shm"));
    const std::string nombre = Nombre(path);
    // Messages: the writer is ready, the reader asks for the 500 orders, they
    // are written, the reader asks for the changes, the reader loaded once more.
    int listo[2], altas[2], altasHechas[2], cambios[2], cargas[2];
    for (int* p : {listo, altas, altasHechas, cambios, cargas}) ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(fcntl(cargas[1], F_SETFL, O_NONBLOCK), 0);
    const auto cierra = [](std::initializer_list<int> fds) {
        for (const int fd : fds) close(fd);
    };

    // The stations that write open the file before it becomes read-only.
    const pid_t escritora = InProcess([&] {
        cierra({listo[0], altas[1], altasHechas[0], cambios[1], cargas[1]});
        sqlite3* primera = nullptr;
        sqlite3* segunda = nullptr;
        if (sqlite3_open_v2(path.c_str(), &primera, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_open_v2(path.c_str(), &segunda, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            return false;
        }
        sqlite3_busy_timeout(primera, 30000);
        sqlite3_busy_timeout(segunda, 30000);
        const auto ejecuta = [](sqlite3* db, const std::string& sql) {
            char* error = nullptr;
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return true;
            std::fprintf(stderr, "writer: %s\n", error ? error : "?");
            sqlite3_free(error);
            return false;
        };
        Send(listo[1]);
        if (!Receive(altas[0])) return false;
        bool ok = ejecuta(primera,
                          "PRAGMA wal_autocheckpoint=0; BEGIN IMMEDIATE;"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                          "INSERT INTO V_MV_CPTE SELECT 100 + i, 1, 'bloqueada', printf('%0200d', i) FROM n;"
                          "UPDATE CONTROL SET TOTAL = TOTAL + 500; COMMIT; PRAGMA wal_checkpoint(TRUNCATE);");
        ok = sqlite3_close(primera) == SQLITE_OK && ok;
        Send(altasHechas[1]);
        if (!ok || !Receive(cambios[0])) return false;
        for (int i = 0; i < kCambios && ok; ++i) {
            ok = ejecuta(segunda, "BEGIN IMMEDIATE;"
                                  "INSERT INTO V_MV_CPTE (BLOQUEADA, NOMBRE, TEXTO) VALUES (1, 'bloqueada', 'nueva');"
                                  "UPDATE V_MV_CPTE SET BLOQUEADA = 0, NOMBRE = 'desbloqueada' WHERE ID = "
                                  "(SELECT MIN(ID) FROM V_MV_CPTE WHERE BLOQUEADA = 1 AND ID % 3 = " +
                                      std::to_string(i % 3) + "); UPDATE CONTROL SET TOTAL = TOTAL + 1; COMMIT;");
            // Now and then the log goes back into the file; the reader loads between changes.
            if (ok && i % 25 == 24) ok = ejecuta(segunda, "PRAGMA wal_checkpoint(TRUNCATE)");
            if (ok && i % 5 == 4) ok = ReceiveNext(cargas[0]);
        }
        return sqlite3_close(segunda) == SQLITE_OK && ok;
    });
    cierra({listo[1], altas[0], altasHechas[1], cambios[0], cargas[0]});
    ASSERT_TRUE(Receive(listo[0]));
    close(listo[0]);
    MakeReadOnly(path, dir.Path());
    const pid_t lectora = InProcessAsAnotherUser([&] {
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(nombre));
        const Load inicial = LoadOnce(cn);
        bool ok = inicial.OneState() && inicial.ordenes == kPrimeras && inicial.recorridas == kPrimeras;
        if (!ok) std::fprintf(stderr, "at the start: %s\n", inicial.Text().c_str());
        Send(altas[1]);
        if (!Receive(altasHechas[0])) return false;
        // The file changed while nothing was beside it: the new orders show, on every page.
        const Load tras = LoadOnce(cn);
        if (!tras.OneState() || tras.ordenes != kPrimeras + kAltas || tras.recorridas != tras.bloqueadas ||
            tras.ultima != kPrimeras + kAltas) {
            std::fprintf(stderr, "after 500 orders: %s\n", tras.Text().c_str());
            ok = false;
        }
        Send(cambios[1]);
        int vistas = 0;
        for (bool siguen = true; siguen;) {
            siguen = !Closed(altasHechas[0]);  // the writer ends by closing its pipes
            const Load c = LoadOnce(cn);
            Send(cargas[1]);
            ++vistas;
            if (!c.OneState()) {
                std::fprintf(stderr, "load %d: %s\n", vistas, c.Text().c_str());
                ok = false;
            }
            if (!siguen && (c.ordenes != kPrimeras + kAltas + kCambios || c.recorridas != c.bloqueadas)) {
                std::fprintf(stderr, "at the end: %s\n", c.Text().c_str());
                ok = false;
            }
        }
        return ok;
    });
    cierra({altas[1], altasHechas[0], cambios[1], cargas[1]});
    EXPECT_TRUE(EndedWell(escritora));
    EXPECT_TRUE(EndedWell(lectora));
    ExpectNothingOfAnotherUser(dir.Path());
}


// A transaction begun by a station that may not write the file, while
// nobody else had it open, reads the file alone; once another station opens
// the file and writes through its log (whose pages may go back into the
// file under the reads), a read in that transaction fails as the file being
// busy instead of returning what it read. Once the transaction is rolled
// back, the new row shows.
TEST(AbrirSqlite, AStationThatMayNotWriteFailsAReadInATransactionOnceAnotherWrites) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (1);");
    int empezada[2], escrita[2];
    for (int* p : {empezada, escrita}) ASSERT_EQ(pipe(p), 0);
    MakeReadOnly(path, dir.Path());
    const pid_t lectora = InProcessAsAnotherUser([&] {
        close(empezada[0]);
        close(escrita[1]);
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(path));
        cn.BeginTrans();
        bool ok = Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE") == vb::Variant(1);
        Send(empezada[1]);
        if (!Receive(escrita[0])) return false;
        try {
            const vb::Variant leida = Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");
            std::fprintf(stderr, "the read in the transaction returned %s\n", vb::CStr(leida).c_str());
            ok = false;
        } catch (const vb::Error& e) {
            if ((e.NativeError() & 0xFF) != SQLITE_BUSY) {
                std::fprintf(stderr, "%s\n", e.Description().c_str());
                ok = false;
            }
        }
        cn.RollbackTrans();
        return ok && !cn.InTransaction() && Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE") == vb::Variant(2);
    });
    close(empezada[1]);
    close(escrita[0]);
    sqlite3* otra = nullptr;
    if (Receive(empezada[0])) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &otra), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(otra, "PRAGMA wal_autocheckpoint=0; INSERT INTO V_MV_CPTE VALUES (2);", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        Send(escrita[1]);
    }
    close(escrita[1]);
    EXPECT_TRUE(EndedWell(lectora));
    close(empezada[0]);
    sqlite3_close(otra);
    ExpectNothingOfAnotherUser(dir.Path());
}

// A station's view of the file in one statement: the blocked orders, and the
// count the same transaction keeps of them.
std::vector<vb::Variant> Blocked(Connection& cn) {
    return dbtest::Column(cn, "SELECT COUNT(*) FROM V_MV_CPTE WHERE BLOQUEADA = 1 UNION ALL "
                              "SELECT BLOQUEADAS FROM CONTROL");
}

// 2,000 blocked orders, in rollback-journal mode.
constexpr const char* kBlockedOrders =
    "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, BLOQUEADA INT, NOMBRE TEXT, TEXTO TEXT);"
    "CREATE TABLE CONTROL (BLOQUEADAS INT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
    "INSERT INTO V_MV_CPTE SELECT i, 1, 'bloqueada', printf('%0200d', i) FROM n;"
    "INSERT INTO CONTROL VALUES (2000);";

constexpr const char* kUnblockAll =
    "UPDATE V_MV_CPTE SET BLOQUEADA = 0, NOMBRE = 'desbloqueada'; UPDATE CONTROL SET BLOQUEADAS = 0;";

// A writer in rollback-journal mode killed in the middle of `change`, after
// a small cache made it write pages of the change into the file.
void KillWriterInTheMiddleOf(const std::string& path, const std::string& change) {
    const std::string before = testsupport::ReadFile(path);
    const pid_t writer = InProcess([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, ("PRAGMA cache_size=5; BEGIN;" + change).c_str(), nullptr, nullptr, nullptr) !=
                SQLITE_OK) {
            return false;
        }
        std::raise(SIGKILL);
        return false;
    });
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(testsupport::ReadFile(path + "-journal").substr(0, 8), "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7");
    ASSERT_NE(testsupport::ReadFile(path), before);  // pages of the change are in the file
}

// A writer killed in the middle of unblocking every order.
void KillWriterHalfWay(const std::string& path) { KillWriterInTheMiddleOf(path, kUnblockAll); }

// A write-ahead log that holds every order unblocked, committed, left
// beside the file without its index (a copy, or a deletion from outside).
void LeaveLogWithoutIndex(const std::string& path) {
    WithLeftOverLog(path, kUnblockAll);
    std::filesystem::remove(path + "-shm");
    ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);
}

// A station that may not write the file never shows a change that was not
// committed, and never shows an older state as if it were the latest: when
// it cannot read the committed state (a journal left by a writer killed half
// way, which only a station that may write can undo; a log without its
// index), every load and every opening says so, in Spanish, and never calls
// the file damaged. Once a station that may write has opened the file, the
// station shows its committed state. Each case has a station that opened
// the file before and one that opens it after. No station holds the file
// while it cannot be read: each refusal comes at once, from one look at the
// file, and the wait notice, which would say a station holds it, is never
// told. The same whatever name reaches the file: a look for the journal
// beside the name would show the change never committed.
TEST_P(AbrirPorNombre, AStationThatMayNotWriteShowsOnlyTheCommittedState) {
    struct Case {
        const char* name;
        const char* setup;
        void (*leave)(const std::string&);
        long long committed;  // the blocked orders once a station that may write opened the file
    };
    const Case cases[] = {
        {"a journal left half way", "", KillWriterHalfWay, 2000},
        {"a log without its index", "PRAGMA journal_mode=WAL;", LeaveLogWithoutIndex, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir dir;
        const std::string path = dir.File("empresa.db");
        ExecDirect(path, std::string(c.setup) + kBlockedOrders);
        const std::string nombre = Nombre(path);
        MakeReadOnly(path, dir.Path());
        int abierta[2], dejada[2], vista[2], reparada[2];
        for (int* p : {abierta, dejada, vista, reparada}) ASSERT_EQ(pipe(p), 0);
        const pid_t lectora = InProcessAsAnotherUser([&] {
            for (const int fd : {abierta[0], dejada[1], vista[0], reparada[1]}) close(fd);
            const auto refused = [](const std::function<void()>& load) {
                const vb::Error e = ErrorOf(load);
                const std::string& text = e.Description();
                const bool ok = text.find("una estación que pueda grabar en la base") != std::string::npos &&
                                text.find("-wal") == std::string::npos && text.find("-shm") == std::string::npos &&
                                text.find("dañada") == std::string::npos;
                if (!ok) std::fprintf(stderr, "refusal: %s\n", text.c_str());
                return ok;
            };
            Connection antes;
            antes.RequireTables({"V_MV_CPTE"});
            antes.Open(Url(nombre));
            const std::vector<vb::Variant> todas{vb::Variant(2000), vb::Variant(2000)};
            bool ok = Blocked(antes) == todas;
            Send(abierta[1]);
            if (!Receive(dejada[0])) return false;
            int avisos = 0, miradas = 0;
            adodb::SetWaitNotice([&](std::chrono::milliseconds) { return ++avisos, true; });
            adodb::SetQuietReadHook([&](adodb::QuietMoment moment) { miradas += moment == adodb::QuietMoment::Looked; });
            for (int carga = 0; carga < 2; ++carga) ok = refused([&] { Blocked(antes); }) && ok;
            Connection despues;
            despues.RequireTables({"V_MV_CPTE"});
            ok = refused([&] { despues.Open(Url(nombre)); }) && ok;
            ok = despues.State() == adodb::adStateClosed && ok;
            adodb::SetWaitNotice({});
            adodb::SetQuietReadHook(nullptr);
            if (avisos != 0 || miradas != 3) {
                std::fprintf(stderr, "the wait notice was told %d times, the file looked at %d times\n", avisos,
                             miradas);
                ok = false;
            }
            Send(vista[1]);
            if (!Receive(reparada[0])) return false;
            despues.Open(Url(nombre));
            const std::vector<vb::Variant> committed{vb::Variant(c.committed), vb::Variant(c.committed)};
            for (Connection* cn : {&antes, &despues}) {
                const std::vector<vb::Variant> seen = Blocked(*cn);
                if (seen != committed) {
                    std::fprintf(stderr, "after a station that may write opened it: %s blocked, %s counted\n",
                                 vb::CStr(seen.at(0)).c_str(), vb::CStr(seen.at(1)).c_str());
                    ok = false;
                }
            }
            return ok;
        });
        for (const int fd : {abierta[1], dejada[0], vista[1], reparada[0]}) close(fd);
        if (Receive(abierta[0])) {
            c.leave(path);
            Send(dejada[1]);
            if (Receive(vista[0])) {
                // A station that may write opens the file: it undoes the change left half way, or reads the log.
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                EXPECT_EQ(sqlite3_exec(db, "PRAGMA integrity_check", nullptr, nullptr, nullptr), SQLITE_OK);
                sqlite3_close(db);
                Send(reparada[1]);
            }
        }
        for (const int fd : {abierta[0], dejada[1], vista[0], reparada[1]}) close(fd);
        EXPECT_TRUE(EndedWell(lectora));
        ExpectNothingOfAnotherUser(dir.Path());
    }
}

// A journal that bears the mark of one with pages to put back, as a writer
// that ended half way leaves it (written by the station's own user).
void LeaveMarkedJournal(const std::string& path) {
    testsupport::WriteFile(path + "-journal", std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) +
                                                  std::string(504, '\0'));
}

// Another station holding the file shared, as a station that has it open
// holds it: a process of its own, which lets the file go once `release` is
// closed.
struct Holder {
    pid_t process;
    int release;
};

// A lock of `type` on the bytes SQLite locks shared.
struct flock SharedBytes(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000 + 2;
    lock.l_len = 510;
    return lock;
}

Holder HoldingShared(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return {-1, -1};
    const pid_t process = InProcess([&] {
        close(ready[0]);
        close(release[1]);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock lock = SharedBytes(F_RDLCK);
        const bool held = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
        Send(ready[1]);
        Receive(release[0]);
        return held;
    });
    close(ready[1]);
    close(release[0]);
    Receive(ready[0]);
    close(ready[0]);
    return {process, release[1]};
}

// A station that may not write waits a moment before it says that it cannot
// read the committed state while another station holds the file (one that
// opens it may be about to show that state), looking again meanwhile: a
// hidden state that goes within the moment is read. Once a load said so,
// the next one that finds it so says so at once; once a load read, the
// moment is waited again. While no other station holds the file, a load
// says so at once.
TEST(AbrirSqlite, AStationThatMayNotWriteWaitsAMomentBeforeItSaysItCannotRead) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, kBlockedOrders);
    MakeReadOnly(path, dir.Path());
    EXPECT_TRUE(AsAnotherUser([&] {
        const Holder otra = HoldingShared(path);
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(path));
        int miradas = 0;
        std::function<void()> alMirar;
        adodb::SetQuietReadHook([&](adodb::QuietMoment moment) {
            if (moment != adodb::QuietMoment::Looked) return;
            ++miradas;
            if (alMirar) alMirar();
        });
        // How a load ends, and how many times it looked at the file.
        const auto carga = [&](std::function<void()> cada) {
            miradas = 0;
            alMirar = std::move(cada);
            std::string fin;
            try {
                fin = vb::CStr(Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE WHERE BLOQUEADA = 1"));
            } catch (const vb::Error& e) {
                fin = e.Description().find("una estación que pueda grabar en la base") != std::string::npos
                          ? "refused"
                          : e.Description();
            }
            return std::pair(fin, miradas);
        };
        LeaveMarkedJournal(path);
        const auto desaparece = carga([&] {
            if (miradas == 3) std::filesystem::remove(path + "-journal");
        });
        LeaveMarkedJournal(path);
        const auto espera = carga({});
        const auto enseguida = carga({});
        std::filesystem::remove(path + "-journal");
        const auto leida = carga({});
        LeaveMarkedJournal(path);
        const auto otraVez = carga({});
        std::filesystem::remove(path + "-journal");
        const auto deNuevo = carga({});
        close(otra.release);
        const bool solta = EndedWell(otra.process);
        LeaveMarkedJournal(path);
        const auto nadie = carga({});
        adodb::SetQuietReadHook(nullptr);
        std::filesystem::remove(path + "-journal");
        const bool ok = solta && desaparece == std::pair(std::string("2000"), 3) && espera.first == "refused" &&
                        espera.second > 3 && enseguida == std::pair(std::string("refused"), 1) &&
                        leida == std::pair(std::string("2000"), 1) && otraVez.first == "refused" &&
                        otraVez.second > 3 && deNuevo == leida && nadie == std::pair(std::string("refused"), 1);
        if (!ok) {
            std::fprintf(stderr, "%s/%d %s/%d %s/%d %s/%d %s/%d %s/%d\n", desaparece.first.c_str(),
                         desaparece.second, espera.first.c_str(), espera.second, enseguida.first.c_str(),
                         enseguida.second, leida.first.c_str(), leida.second, otraVez.first.c_str(), otraVez.second,
                         nadie.first.c_str(), nadie.second);
        }
        return ok;
    }));
}

// A log reset and not yet written again holds no frames: its header's salt
// is not its first frame's. A station that may not write reads the file
// alone beside it, as a station that may write reads it, and never refuses.
TEST(AbrirSqlite, AStationThatMayNotWriteReadsBesideALogResetWithNoFrames) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, std::string("PRAGMA journal_mode=WAL;") + kBlockedOrders);
    WithLeftOverLog(path, kUnblockAll);
    std::filesystem::remove(path + "-shm");
    std::string log = testsupport::ReadFile(path + "-wal");
    ASSERT_GT(log.size(), 32u + 24u);
    log[16] = static_cast<char>(log[16] + 1);  // the header's first salt, as a reset moves it on
    testsupport::WriteFile(path + "-wal", log);
    MakeReadOnly(path, dir.Path());
    EXPECT_TRUE(AsAnotherUser([&] {
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(path));
        const std::vector<vb::Variant> seen = Blocked(cn);
        if (seen != std::vector<vb::Variant>{vb::Variant(2000), vb::Variant(2000)}) {
            std::fprintf(stderr, "%s blocked, %s counted\n", vb::CStr(seen.at(0)).c_str(), vb::CStr(seen.at(1)).c_str());
            return false;
        }
        return true;
    }));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Connection writer;
    writer.RequireTables({"V_MV_CPTE"});
    writer.Open(Url(path));
    EXPECT_EQ(Blocked(writer), (std::vector<vb::Variant>{vb::Variant(2000), vb::Variant(2000)}));
    ExpectNothingOfAnotherUser(dir.Path());
}

// Sixty tables more, so that the schema spans pages beyond the first (the
// writer holds the first page, and never writes it before it commits).
std::string ManyTables() {
    std::string sql;
    for (int i = 0; i < 60; ++i) {
        sql += "CREATE TABLE TA_RELLENO_" + std::to_string(i) + " (CODIGO_DE_LA_FILA TEXT, DESCRIPCION_LARGA TEXT, "
               "OBSERVACIONES_DEL_USUARIO TEXT, FECHA_DE_ALTA TEXT);";
    }
    return sql;
}

// A writer killed in the middle of a change that drops a table and unblocks
// every order: the file alone lacks the table.
void KillWriterDroppingATable(const std::string& path) {
    KillWriterInTheMiddleOf(path, "DROP TABLE CONTROL; UPDATE V_MV_CPTE SET BLOQUEADA = 0;");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(("file:" + path + "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                              nullptr),
              SQLITE_OK);
    EXPECT_NE(sqlite3_exec(db, "SELECT * FROM CONTROL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A log without its index that holds, committed, the tables and every order
// unblocked: the file alone holds another table only.
void LeaveTablesInLogWithoutIndex(const std::string& path) {
    WithLeftOverLog(path, std::string(kBlockedOrders) + kUnblockAll);
    std::filesystem::remove(path + "-shm");
}

// A station that may write the file starts on the committed state where the
// file alone does not hold it: after a writer killed half way (the change
// undone, as any opening undoes it) and beside a log without its index (the
// log read). It never calls such a file damaged nor refuses it, and the file
// stays sound. A file that fails its checks all the same is left as it was.
TEST(AbrirSqlite, AStationThatMayWriteChecksTheCommittedState) {
    struct Case {
        const char* name;
        std::string setup;
        void (*leave)(const std::string&);
        long long committed;  // blocked orders
    };
    const Case cases[] = {
        {"a journal left half way", kBlockedOrders, KillWriterHalfWay, 2000},
        {"a journal left half way by a change that drops a table", std::string(kBlockedOrders) + ManyTables(),
         KillWriterDroppingATable, 2000},
        {"a log without its index", std::string("PRAGMA journal_mode=WAL;") + kBlockedOrders, LeaveLogWithoutIndex, 0},
        {"a log without its index that holds the tables", "PRAGMA journal_mode=WAL; CREATE TABLE NOTAS (T TEXT);",
         LeaveTablesInLogWithoutIndex, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir dir;
        const std::string path = dir.File("empresa.db");
        ExecDirect(path, c.setup);
        c.leave(path);
        {
            Connection cn;
            cn.RequireTables({"V_MV_CPTE", "CONTROL"});
            try {
                cn.Open(Url(path));
            } catch (const vb::Error& e) {
                ADD_FAILURE() << e.Description();
                continue;
            }
            const vb::Variant committed(c.committed);
            EXPECT_EQ(Blocked(cn), (std::vector<vb::Variant>{committed, committed}));
            EXPECT_EQ(Scalar(cn, "PRAGMA integrity_check"), vb::Variant("ok"));
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "SELECT * FROM CONTROL; PRAGMA integrity_check", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    // Another program's database, its log left without its index.
    const testsupport::TempDir dir;
    const std::string path = dir.File("notas.db");
    ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE NOTAS (T TEXT);");
    WithLeftOverLog(path, "CREATE TABLE MAS_NOTAS (T TEXT);");
    std::filesystem::remove(path + "-shm");
    const std::map<std::string, std::string> before = FilesIn(dir.Path());
    Connection cn;
    cn.RequireTables({"V_MV_CPTE", "MAS_NOTAS"});
    const vb::Error e = ErrorOf([&] { cn.Open(Url(path)); });
    EXPECT_NE(e.Description().find("a la base de datos le faltan las tablas V_MV_CPTE:"), std::string::npos)
        << e.Description();
    EXPECT_TRUE(FilesIn(dir.Path()) == before);
}

// A station that may write starts on a log-mode file whose log's index was
// removed while another station holds the file: it waits for that station
// in the engine's busy wait, which tells the wait notice how long it has
// waited, and ends as soon as the user gives up there, the file called busy.
// Without a notice the wait lasts the command timeout.
TEST(AbrirSqlite, TheBusyWaitOfAStartTellsTheWaitNoticeAndEndsWhenTheUserGivesUp) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    sqlite3* otra = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE V_MV_CPTE (ID INT);"
                           "INSERT INTO V_MV_CPTE VALUES (1); BEGIN; SELECT * FROM V_MV_CPTE;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::filesystem::remove(path + "-shm");

    std::vector<std::chrono::milliseconds> avisos;
    adodb::SetWaitNotice([&](std::chrono::milliseconds esperado) {
        avisos.push_back(esperado);
        return esperado < std::chrono::milliseconds(300);
    });
    Connection cn;
    cn.SetCommandTimeout(5);
    cn.RequireTables({"V_MV_CPTE"});
    const vb::Error e = ErrorOf([&] { cn.Open(Url(path)); });
    adodb::SetWaitNotice({});
    EXPECT_NE(e.Description().find("bloqueada"), std::string::npos) << e.Description();
    ASSERT_FALSE(avisos.empty()) << "the start waited without telling the wait notice";
    EXPECT_TRUE(std::is_sorted(avisos.begin(), avisos.end()));
    // The wait ended where the user gave up.
    EXPECT_EQ(std::count_if(avisos.begin(), avisos.end(), [](auto a) { return a >= std::chrono::milliseconds(300); }),
              1);
    sqlite3_exec(otra, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(otra);
}

// A station that may write starts while another station (a process of its
// own) holds the file in WAL mode and the log's index was removed under it,
// with a log of any size: empty (all written back into the file) or with
// frames. It waits, telling the wait notice, and opens once that station
// has written and closed the file, never making a second index of the same
// log; then it writes too, and every row is there, the file sound. The
// same whatever name reaches the file: beside a link there is no log to
// wait for.
TEST_P(AbrirPorNombre, AStationThatMayWriteWaitsForAStationWhoseLogsIndexWasRemoved) {
    const struct {
        const char* name;
        const char* leave;
    } cases[] = {
        {"an empty log", "PRAGMA wal_checkpoint(TRUNCATE);"},
        {"a log with frames", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir dir;
        const std::string path = dir.File("empresa.db");
        ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (1);");
        const std::string nombre = Nombre(path);
        int lista[2], espera[2];
        for (int* p : {lista, espera}) ASSERT_EQ(pipe(p), 0);
        const pid_t otra = InProcess([&] {
            close(lista[0]);
            close(espera[1]);
            sqlite3* db = nullptr;
            const auto ejecuta = [&](const std::string& sql) {
                return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
            };
            bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                      ejecuta("PRAGMA wal_autocheckpoint=0; INSERT INTO V_MV_CPTE VALUES (2);") && ejecuta(c.leave);
            Send(lista[1]);
            Receive(espera[0]);  // the other station waits (or never will)
            ok = ejecuta("INSERT INTO V_MV_CPTE VALUES (3);") && ok;
            return sqlite3_close(db) == SQLITE_OK && ok;
        });
        close(lista[1]);
        close(espera[0]);
        ASSERT_TRUE(Receive(lista[0]));
        ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
        ASSERT_EQ(std::filesystem::file_size(path + "-wal") == 0, *c.leave != '\0');
        std::filesystem::remove(path + "-shm");
        int avisos = 0;
        adodb::SetWaitNotice([&](std::chrono::milliseconds) {
            if (++avisos == 1) Send(espera[1]);
            return true;
        });
        Connection cn;
        cn.SetCommandTimeout(60);
        cn.RequireTables({"V_MV_CPTE"});
        try {
            cn.Open(Url(nombre));
        } catch (const vb::Error& e) {
            ADD_FAILURE() << e.Description();
        }
        adodb::SetWaitNotice({});
        close(espera[1]);
        close(lista[0]);
        EXPECT_TRUE(EndedWell(otra));
        EXPECT_GT(avisos, 0) << "the station did not wait";
        if (cn.State() != adodb::adStateOpen) continue;
        cn.Execute("INSERT INTO V_MV_CPTE VALUES (4)");
        EXPECT_EQ(dbtest::Column(cn, "SELECT ID FROM V_MV_CPTE ORDER BY ID"),
                  (std::vector<vb::Variant>{vb::Variant(1), vb::Variant(2), vb::Variant(3), vb::Variant(4)}));
        EXPECT_EQ(Scalar(cn, "PRAGMA integrity_check"), vb::Variant("ok"));
    }
}

// A database file with a second name (a hard link, beside it or in another
// folder) is refused at opening by every station, by either name, one that
// may write and one that may only read: two stations on two names would
// keep two logs of one file. One message says what to do, naming the file
// as the user gave it; the error log names the file, how many names it has
// and the link that led to it, where one did; every file stays byte for
// byte as it was. A copy of its own put in its place, as the message says,
// opens.
TEST(AbrirSqlite, ADatabaseFileWithASecondNameIsRefusedByEveryStation) {
    for (const bool otraCarpeta : {false, true}) {
        SCOPED_TRACE(otraCarpeta ? "the second name in another folder" : "the second name beside it");
        const testsupport::TempDir dir, otra;
        const std::string path = dir.File("empresa.db");
        ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (7);");
        const std::string segundo = (otraCarpeta ? otra : dir).File("respaldo.db");
        ASSERT_EQ(link(path.c_str(), segundo.c_str()), 0);
        const std::string enlace = otra.File("acceso.db");
        std::filesystem::create_symlink(path, enlace);
        const std::map<std::string, std::string> before = FilesIn(dir.Path());
        // Whether opening `nombre` is refused as it must be; told on stderr otherwise.
        const auto rehusada = [&](const std::string& nombre) {
            Connection cn;
            cn.RequireTables({"V_MV_CPTE"});
            const vb::Error e = ErrorOf([&] { cn.Open(Url(nombre)); });
            const std::string& texto = e.Description();
            const std::string registro = adodb::LogDetail(e);
            const std::filesystem::path archivo = std::filesystem::canonical(nombre);
            const std::string propio = archivo.filename().string();
            const std::string llega = nombre == enlace ? " (" + enlace + " lleva a él)" : "";
            const bool ok = texto.rfind(kSegundoNombre, 0) == 0 && texto.ends_with(": " + nombre) &&
                            texto.find("cp " + propio + " copia && mv copia " + propio) != std::string::npos &&
                            registro.find(archivo.string() + llega + " tiene 2 nombres") != std::string::npos &&
                            cn.State() == adodb::adStateClosed;
            if (!ok) std::fprintf(stderr, "%s (%s)\n", texto.c_str(), registro.c_str());
            return ok;
        };
        for (const std::string& nombre : {path, segundo, enlace}) EXPECT_TRUE(rehusada(nombre));
        EXPECT_TRUE(FilesIn(dir.Path()) == before);
        MakeReadOnly(path, dir.Path());
        EXPECT_TRUE(AsAnotherUser([&] { return rehusada(path) && rehusada(segundo) && rehusada(enlace); }));
        EXPECT_TRUE(FilesIn(dir.Path()) == before);

        using std::filesystem::perms;
        std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
        std::filesystem::copy_file(path, dir.File("copia"));
        std::filesystem::rename(dir.File("copia"), path);
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(path));
        cn.Execute("INSERT INTO V_MV_CPTE VALUES (8)");
        EXPECT_EQ(Scalar(cn, "SELECT SUM(ID) FROM V_MV_CPTE"), vb::Variant(15));
        EXPECT_EQ(testsupport::ReadFile(segundo), before.at("empresa.db")) << "the other name keeps the old file";
    }
}

// The refusal of a station whose file no longer bears its name.
constexpr const char* kYaNoEsElArchivo = "fue reemplazado o borrado mientras el programa lo usaba";

// Where a file moved away goes.
std::string Apartado(const std::string& path) {
    return std::filesystem::path(path).replace_filename("apartada.db").string();
}

// What is done to the file a station has open, by the name given or by the
// file's own: another file put under the name as a copy is restored
// (`mv restore.db empresa.db`), the file moved away, the file removed, the
// link pointed at another file.
struct Sustitucion {
    const char* name;
    bool link;  // only for a station that names the file by a link
    void (*act)(const std::string& path, const std::string& nombre, const std::string& restore);
};

constexpr Sustitucion kSustituciones[] = {
    {"a copy renamed into its place", false,
     [](const std::string& path, const std::string&, const std::string& restore) {
         std::filesystem::rename(restore, path);
     }},
    {"moved away", false,
     [](const std::string& path, const std::string&, const std::string&) {
         std::filesystem::rename(path, Apartado(path));
     }},
    {"removed", false,
     [](const std::string& path, const std::string&, const std::string&) { std::filesystem::remove(path); }},
    {"the link pointed at a copy", true,
     [](const std::string&, const std::string& nombre, const std::string& restore) {
         std::filesystem::remove(nombre);
         std::filesystem::create_symlink(restore, nombre);
     }},
};

// The file `path` with ten orders in WAL mode, and beside it `restore`, a
// copy of it with three.
void ArchivoYCopia(const std::string& path, const std::string& restore) {
    const std::string orders =
        "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT, BLOQUEADA INT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO V_MV_CPTE SELECT i, 1 FROM n;";
    ExecDirect(path, vb::Replace(orders, "?", "10"));
    ExecDirect(restore, vb::Replace(orders, "?", "3"));
}

// Whether `load` fails as a station whose file no longer bears its name
// fails: in plain words naming the file as the user gave it, the error log
// naming the file (`path`) and the name given, and what they are now; told
// on stderr otherwise.
bool YaNoEsElArchivo(const std::function<void()>& load, const std::string& nombre, const std::string& path) {
    try {
        load();
    } catch (const vb::Error& e) {
        const std::string registro = adodb::LogDetail(e);
        const bool ok = adodb::DatabaseFileGone(e) && e.Description().find(kYaNoEsElArchivo) != std::string::npos &&
                        e.Description().find(nombre) != std::string::npos &&
                        adodb::FailureReason(e).find(kYaNoEsElArchivo) != std::string::npos &&
                        registro.find(path) != std::string::npos && registro.find(nombre) != std::string::npos;
        if (!ok) std::fprintf(stderr, "%s (%s)\n", e.Description().c_str(), adodb::LogDetail(e).c_str());
        return ok;
    }
    std::fprintf(stderr, "the station went on\n");
    return false;
}

// A station that may write, with the file open, whose file another file
// replaces under the name (a copy restored by renaming it into place), or
// which is moved away or removed: from then on it writes nothing and reads
// nothing, each change and each load saying so (never a success that the
// file under the name does not hold), and the file under the name holds
// nothing of it; a transaction begun before is not committed. The same
// whatever name reaches the file, and where that name is a link, when the
// link is pointed at another file.
TEST_P(AbrirPorNombre, AStationThatMayWriteWritesNothingOnceItsFileNoLongerBearsItsName) {
    for (const Sustitucion& sustitucion : kSustituciones) {
        if (sustitucion.link && GetParam() == ComoSeNombra::SuNombre) continue;
        SCOPED_TRACE(sustitucion.name);
        const testsupport::TempDir dir;
        const std::string path = dir.File("empresa.db");
        const std::string restore = dir.File("restore.db");
        ArchivoYCopia(path, restore);
        const std::string copia = testsupport::ReadFile(restore);
        const std::string nombre = Nombre(path);
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(nombre));
        cn.Execute("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = 1");
        cn.BeginTrans();
        cn.Execute("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = 2");

        sustitucion.act(path, nombre, restore);
        const std::map<std::string, std::string> tras = FilesIn(dir.Path());

        EXPECT_TRUE(YaNoEsElArchivo([&] { cn.CommitTrans(); }, nombre, path));
        cn.RollbackTrans();
        EXPECT_TRUE(
            YaNoEsElArchivo([&] { cn.Execute("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = 3"); }, nombre, path));
        EXPECT_TRUE(YaNoEsElArchivo(
            [&] {
                long filas = 0;
                cn.Execute("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = ?", {vb::Variant(3)}, filas);
            },
            nombre, path));
        EXPECT_TRUE(YaNoEsElArchivo(
            [&] {
                cn.Execute("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = 3\r\n"
                           "UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = 4");
            },
            nombre, path));
        EXPECT_TRUE(YaNoEsElArchivo([&] { cn.BeginTrans(); }, nombre, path));
        EXPECT_TRUE(YaNoEsElArchivo([&] { Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE"); }, nombre, path));
        EXPECT_TRUE(YaNoEsElArchivo([&] { cn.OpenSchema(adodb::adSchemaTables); }, nombre, path));
        cn.Close();
        // Nothing was written since: what the name stands for now is the
        // copy as it was, and no file was made under the name. Where the link
        // was pointed elsewhere, the file itself, under its own name, was
        // closed as a station closes it, with the one change committed before.
        if (std::filesystem::exists(nombre)) EXPECT_EQ(testsupport::ReadFile(nombre), copia);
        if (!sustitucion.link) {
            EXPECT_TRUE(FilesIn(dir.Path()) == tras);
            continue;
        }
        Connection propio;
        propio.Open(Url(path));
        EXPECT_EQ(Scalar(propio, "SELECT COUNT(*) FROM V_MV_CPTE WHERE BLOQUEADA = 0"), vb::Variant(1));
    }
}

// A change that waits for another station while the file is replaced under
// its name goes into the file the station holds once that station lets go:
// it is not told done, since the file under the name does not hold it.
TEST(AbrirSqlite, AChangeCommittedAsTheFileIsReplacedIsNotToldDone) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    const std::string restore = dir.File("restore.db");
    ArchivoYCopia(path, restore);
    const std::string copia = testsupport::ReadFile(restore);
    Connection cn;
    cn.RequireTables({"V_MV_CPTE"});
    cn.Open(Url(path));
    sqlite3* otra = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // While the change waits, the copy is put in place and the other station lets go.
    adodb::SetWaitNotice([&](std::chrono::milliseconds) {
        if (sqlite3_get_autocommit(otra) == 0) {
            std::filesystem::rename(restore, path);
            sqlite3_exec(otra, "COMMIT", nullptr, nullptr, nullptr);
        }
        return true;
    });
    EXPECT_TRUE(YaNoEsElArchivo([&] { cn.Execute("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = 1"); }, path, path));
    adodb::SetWaitNotice({});
    sqlite3_close(otra);
    EXPECT_EQ(testsupport::ReadFile(path), copia);
}

// A station that may not write, with the file open, whose file is replaced
// under its name, moved away or removed: its change mark moves (or it can
// tell no more), and its next load says that the file no longer bears its
// name, as does every load after it. A copy written over the file in place
// is the same file with other contents: the mark moves, and the next load
// shows them.
TEST_P(AbrirPorNombre, AStationThatMayNotWriteTellsTheTruthOnceItsFileNoLongerBearsItsName) {
    struct Caso {
        const char* name;
        const Sustitucion* sustitucion;  // none: a copy written over the file
    };
    std::vector<Caso> casos{{"a copy written over it", nullptr}};
    for (const Sustitucion& s : kSustituciones) {
        if (!s.link || GetParam() != ComoSeNombra::SuNombre) casos.push_back({s.name, &s});
    }
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.name);
        const testsupport::TempDir dir;
        const std::string path = dir.File("empresa.db");
        const std::string restore = dir.File("restore.db");
        ArchivoYCopia(path, restore);
        const std::string nombre = Nombre(path);
        MakeReadOnly(path, dir.Path());
        MakeReadOnly(restore, dir.Path());
        int lista[2], hecho[2];
        for (int* p : {lista, hecho}) ASSERT_EQ(pipe(p), 0);
        const pid_t estacion = InProcessAsAnotherUser([&] {
            close(lista[0]);
            close(hecho[1]);
            Connection cn;
            cn.RequireTables({"V_MV_CPTE"});
            cn.Open(Url(nombre));
            bool ok = Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE") == vb::Variant(10);
            const std::optional<adodb::ChangeMark> antes = cn.CurrentChangeMark();
            Send(lista[1]);
            if (!Receive(hecho[0])) return false;
            const std::optional<adodb::ChangeMark> despues = cn.CurrentChangeMark();
            if (antes && despues == antes) {
                std::fprintf(stderr, "the mark stayed put\n");
                ok = false;
            }
            if (!caso.sustitucion) {
                const vb::Variant ordenes = Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");
                if (ordenes != vb::Variant(3)) std::fprintf(stderr, "%s orders shown\n", vb::CStr(ordenes).c_str());
                return ok && ordenes == vb::Variant(3);
            }
            for (int carga = 0; carga < 2; ++carga) {
                ok = YaNoEsElArchivo([&] { Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE"); }, nombre, path) && ok;
            }
            return ok;
        });
        close(lista[1]);
        close(hecho[0]);
        if (Receive(lista[0])) {
            if (caso.sustitucion) {
                caso.sustitucion->act(path, nombre, restore);
            } else {
                std::filesystem::copy_file(restore, path, std::filesystem::copy_options::overwrite_existing);
            }
            Send(hecho[1]);
        }
        close(lista[0]);
        close(hecho[1]);
        EXPECT_TRUE(EndedWell(estacion));
        ExpectNothingOfAnotherUser(dir.Path());
    }
}

// Whether a process holds the file shared (as a station holds it), seen
// from another process.
bool HeldShared(const std::string& path) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock lock = SharedBytes(F_WRLCK);
        _exit(fd >= 0 && fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? 0 : 1);
    }
    return EndedWell(child);
}

// What may stand beside a database under the name of one of its files.
enum class Extrano { SegundoNombre, OtraBase, EnlaceALaBase, EnlaceAOtra, EnlaceRoto, Fifo, Carpeta, Dispositivo };

struct ArchivoExtrano {
    const char* name;
    Extrano kind;
    const char* logged;  // what the error log says it is
};

constexpr ArchivoExtrano kExtranos[] = {
    {"a hard link to the database", Extrano::SegundoNombre, "es el archivo de la propia base con otro nombre"},
    {"a hard link to another database", Extrano::OtraBase, "es un enlace fijo: el mismo archivo tiene 2 nombres"},
    {"a symbolic link to the database", Extrano::EnlaceALaBase, "es un enlace simbólico a "},
    {"a symbolic link to another database", Extrano::EnlaceAOtra, "es un enlace simbólico a "},
    {"a dangling symbolic link", Extrano::EnlaceRoto, ", que no lleva a ningún archivo"},
    {"a FIFO", Extrano::Fifo, "no es un archivo sino una tubería (FIFO)"},
    {"a folder", Extrano::Carpeta, "no es un archivo sino una carpeta"},
    {"a device", Extrano::Dispositivo, "no es un archivo sino un dispositivo"},
};

// Puts `kind` at `name`, beside the database `path`; `otra` is another
// database. False where the system does not let this process make it (a
// device, when not root).
bool PutBeside(Extrano kind, const std::string& name, const std::string& path, const std::string& otra) {
    switch (kind) {
    case Extrano::SegundoNombre: return link(path.c_str(), name.c_str()) == 0;
    case Extrano::OtraBase: return link(otra.c_str(), name.c_str()) == 0;
    case Extrano::EnlaceALaBase: return symlink(path.c_str(), name.c_str()) == 0;
    case Extrano::EnlaceAOtra: return symlink(otra.c_str(), name.c_str()) == 0;
    case Extrano::EnlaceRoto: return symlink((path + ".gone").c_str(), name.c_str()) == 0;
    case Extrano::Fifo: return mkfifo(name.c_str(), 0666) == 0;
    case Extrano::Carpeta: return mkdir(name.c_str(), 0777) == 0;
    case Extrano::Dispositivo: return mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    }
    return false;
}

constexpr const char* kRehusada = "junto a la base de datos hay un archivo que lleva el nombre de uno de los archivos";

// A station that may write the file refuses it while a journal, a log or a
// log's index beside it is anything but a regular file of the database's
// own, before it opens anything to write: once, at opening, in plain words
// (the files only in the error log's detail), and every file stays byte for
// byte as it was, the other database too. A station that may not write
// reads the file beside the same files, as it reads it beside none, and
// looking at them does not end the hold it has on the file; but the
// database under a second name is a database with two names, which it
// refuses. Once the file beside is taken away, the station that may write
// opens the file, sound.
TEST(AbrirSqlite, AStationThatMayWriteRefusesAFileBesideItThatIsNoneOfItsOwn) {
    for (const char* modo : {"WAL", "DELETE"}) {
        for (const char* lado : {"-wal", "-journal", "-shm"}) {
            for (const ArchivoExtrano& extrano : kExtranos) {
                SCOPED_TRACE(std::string(modo) + " mode, " + lado + ": " + extrano.name);
                const testsupport::TempDir dir;
                const std::string path = dir.File("empresa.db");
                const std::string otra = dir.File("otra.db");
                ExecDirect(path, "PRAGMA journal_mode=" + std::string(modo) +
                                     "; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (7);");
                ExecDirect(otra, "CREATE TABLE NOTAS (T TEXT); INSERT INTO NOTAS VALUES ('otra');");
                const std::string nombre = path + lado;
                if (!PutBeside(extrano.kind, nombre, path, otra)) {
                    ASSERT_EQ(extrano.kind, Extrano::Dispositivo) << std::strerror(errno);
                    continue;
                }
                const std::map<std::string, std::string> before = FilesIn(dir.Path());
                {
                    Connection cn;
                    cn.RequireTables({"V_MV_CPTE"});
                    const vb::Error e = ErrorOf([&] { cn.Open(Url(path)); });
                    EXPECT_EQ(e.Description().rfind(kRehusada, 0), 0u) << e.Description();
                    EXPECT_TRUE(e.Description().ends_with(": " + path)) << e.Description();
                    EXPECT_EQ(e.Description().find(lado), std::string::npos) << e.Description();
                    const std::string detalle = adodb::LogDetail(e);
                    const std::string archivo = std::filesystem::canonical(dir.Path()).string() + "/empresa.db" + lado;
                    EXPECT_NE(detalle.find(archivo + " "), std::string::npos) << detalle;
                    EXPECT_NE(detalle.find(extrano.logged), std::string::npos) << detalle;
                    EXPECT_EQ(cn.State(), adodb::adStateClosed);
                    ASSERT_EQ(cn.Errors().Count(), 1u);
                }
                EXPECT_TRUE(FilesIn(dir.Path()) == before);

                MakeReadOnly(path, dir.Path());
                const bool leyo = AsAnotherUser([&] {
                    std::optional<bool> sostenida;
                    adodb::SetQuietReadHook([&](adodb::QuietMoment moment) {
                        if (moment == adodb::QuietMoment::Read && !sostenida) sostenida = HeldShared(path);
                    });
                    Connection cn;
                    cn.RequireTables({"V_MV_CPTE"});
                    if (extrano.kind == Extrano::SegundoNombre) {
                        const vb::Error e = ErrorOf([&] { cn.Open(Url(path)); });
                        adodb::SetQuietReadHook(nullptr);
                        return e.Description().rfind(kSegundoNombre, 0) == 0 && cn.State() == adodb::adStateClosed;
                    }
                    cn.Open(Url(path));
                    const vb::Variant id = Scalar(cn, "SELECT ID FROM V_MV_CPTE");
                    if (id != vb::Variant(7) || sostenida != std::optional(true)) {
                        std::fprintf(stderr, "read %s, held %d\n", vb::CStr(id).c_str(), sostenida.value_or(false));
                        return false;
                    }
                    return true;
                });
                EXPECT_TRUE(leyo);
                EXPECT_TRUE(FilesIn(dir.Path()) == before);

                using std::filesystem::perms;
                std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
                std::filesystem::remove(nombre);
                Connection cn;
                cn.RequireTables({"V_MV_CPTE"});
                cn.Open(Url(path));
                cn.Execute("INSERT INTO V_MV_CPTE VALUES (8)");
                EXPECT_EQ(Scalar(cn, "SELECT SUM(ID) FROM V_MV_CPTE"), vb::Variant(15));
                EXPECT_EQ(Scalar(cn, "PRAGMA integrity_check"), vb::Variant("ok"));
                EXPECT_EQ(testsupport::ReadFile(otra), before.at("otra.db"));
            }
        }
    }
}

// A file put beside the database after the look that comes before the
// opening (while the file's committed state is checked) is refused where
// the engine opens it to write, or by a look once the connection is set up:
// the opening fails with the same refusal, and the database, in WAL mode as
// the program leaves it, stays byte for byte as it was, and so does what
// the name beside it stands for.
TEST(AbrirSqlite, AFilePutBesideTheDatabaseAfterTheLookIsRefusedWhereItIsOpened) {
    for (const char* lado : {"-wal", "-journal", "-shm"}) {
        for (const ArchivoExtrano& extrano : kExtranos) {
            SCOPED_TRACE(std::string(lado) + ": " + extrano.name);
            const testsupport::TempDir dir;
            const std::string path = dir.File("empresa.db");
            const std::string otra = dir.File("otra.db");
            ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT);"
                             "INSERT INTO V_MV_CPTE VALUES (7);");
            ExecDirect(otra, "CREATE TABLE NOTAS (T TEXT); INSERT INTO NOTAS VALUES ('otra');");
            const std::string nombre = path + lado;
            const auto ausente = [&] { return !std::filesystem::exists(std::filesystem::symlink_status(nombre)); };
            if (!PutBeside(extrano.kind, nombre, path, otra)) {
                ASSERT_EQ(extrano.kind, Extrano::Dispositivo) << std::strerror(errno);
                continue;
            }
            const std::map<std::string, std::string> before = FilesIn(dir.Path());
            std::filesystem::remove(nombre);
            adodb::SetQuietReadHook([&](adodb::QuietMoment moment) {
                if (moment == adodb::QuietMoment::Looked && ausente()) {
                    EXPECT_TRUE(PutBeside(extrano.kind, nombre, path, otra));
                }
            });
            Connection cn;
            cn.RequireTables({"V_MV_CPTE"});
            const vb::Error e = ErrorOf([&] { cn.Open(Url(path)); });
            adodb::SetQuietReadHook({});
            EXPECT_EQ(e.Description().rfind(kRehusada, 0), 0u) << e.Description();
            EXPECT_NE(adodb::LogDetail(e).find(extrano.logged), std::string::npos) << adodb::LogDetail(e);
            EXPECT_EQ(cn.State(), adodb::adStateClosed);
            const std::map<std::string, std::string> after = FilesIn(dir.Path());
            for (const auto& [name, content] : before) {
                EXPECT_TRUE(after.count(name) && after.at(name) == content) << name;
            }
        }
    }
}

// The same while another connection of this process holds the file, as a
// station holds it: the opening is refused in the same words, and the
// process keeps its hold on the file (a descriptor of the database under
// the name beside it, closed, would end every lock the process holds on
// it), so that the connection open goes on reading and writing the file
// that every other station sees.
TEST(AbrirSqlite, AFileRefusedBesideTheDatabaseLeavesTheProcessItsHoldOnTheFile) {
    // The log and its index are there while the file is held: the journal's name is free.
    const std::string lado = "-journal";
    {
        for (const Extrano tipo : {Extrano::SegundoNombre, Extrano::OtraBase}) {
            SCOPED_TRACE(tipo == Extrano::SegundoNombre ? "the database" : "another file");
            const testsupport::TempDir dir;
            const std::string path = dir.File("empresa.db");
            const std::string otra = dir.File("otra.db");
            ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (7);");
            ExecDirect(otra, "CREATE TABLE NOTAS (T TEXT);");
            Connection primera;
            primera.RequireTables({"V_MV_CPTE"});
            primera.Open(Url(path));
            primera.Execute("INSERT INTO V_MV_CPTE VALUES (8)");
            ASSERT_TRUE(HeldShared(path));
            const std::string nombre = path + lado;
            adodb::SetQuietReadHook([&](adodb::QuietMoment moment) {
                if (moment == adodb::QuietMoment::Looked && !std::filesystem::exists(nombre)) {
                    EXPECT_TRUE(PutBeside(tipo, nombre, path, otra));
                }
            });
            Connection segunda;
            segunda.RequireTables({"V_MV_CPTE"});
            const vb::Error e = ErrorOf([&] { segunda.Open(Url(path)); });
            adodb::SetQuietReadHook({});
            EXPECT_EQ(e.Description().rfind(kRehusada, 0), 0u) << e.Description();
            EXPECT_TRUE(HeldShared(path)) << "the process let the file go";
            std::filesystem::remove(nombre);
            primera.Execute("INSERT INTO V_MV_CPTE VALUES (9)");
            EXPECT_EQ(Scalar(primera, "SELECT SUM(ID) FROM V_MV_CPTE"), vb::Variant(24));
            EXPECT_EQ(Scalar(primera, "PRAGMA integrity_check"), vb::Variant("ok"));
        }
    }
}

// A station that may not write the file reads the committed state beside a
// writer in the middle of a change in rollback-journal mode: its journal
// bears the journal's mark (it does not wait for the disk, so the mark is
// written at once), but the writer holds the file reserved and has written
// nothing into it. Once the writer commits, the change shows.
TEST(AbrirSqlite, AStationThatMayNotWriteReadsBesideAWriterInTheMiddleOfAChange) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, kBlockedOrders);
    MakeReadOnly(path, dir.Path());
    int leida[2], confirmada[2];
    for (int* p : {leida, confirmada}) ASSERT_EQ(pipe(p), 0);
    sqlite3* escritora = nullptr;
    const auto opening = [&] {
        ASSERT_EQ(sqlite3_open(path.c_str(), &escritora), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(escritora, (std::string("PRAGMA synchronous=OFF; BEGIN;") + kUnblockAll).c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(testsupport::ReadFile(path + "-journal").substr(0, 8), "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7");
    };
    const pid_t lectora = InProcessAsAnotherUserOnceOpen(opening, [&] {
        close(leida[0]);
        close(confirmada[1]);
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(path));
        const std::vector<vb::Variant> antes = Blocked(cn);
        Send(leida[1]);
        if (!Receive(confirmada[0])) return false;
        const std::vector<vb::Variant> despues = Blocked(cn);
        const bool ok = antes == std::vector<vb::Variant>{vb::Variant(2000), vb::Variant(2000)} &&
                        despues == std::vector<vb::Variant>{vb::Variant(0), vb::Variant(0)};
        if (!ok) {
            std::fprintf(stderr, "during the change: %s blocked; after it: %s blocked\n",
                         vb::CStr(antes.at(0)).c_str(), vb::CStr(despues.at(0)).c_str());
        }
        return ok;
    });
    close(leida[1]);
    close(confirmada[0]);
    if (Receive(leida[0])) {
        EXPECT_EQ(sqlite3_exec(escritora, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        Send(confirmada[1]);
    }
    close(leida[0]);
    close(confirmada[1]);
    EXPECT_TRUE(EndedWell(lectora));
    sqlite3_close(escritora);
    ExpectNothingOfAnotherUser(dir.Path());
}

// A station that may not write the file reads it again when another station
// opens, closes or starts writing it at the moments that matter: a station
// that closes the file once the files beside it were looked at (its log and
// index go away before the connection opens); one that opens it and writes
// at that moment (the file alone no longer holds the latest state); one that
// does so once the file alone was read. Each time the station shows the
// latest state, and it did read again.
TEST(AbrirSqlite, AStationThatMayNotWriteReadsAgainWhenAnotherStationActsMeanwhile) {
    enum class Act { Close, OpenAndWrite };
    struct Case {
        const char* name;
        bool openAtStart;  // another station has the file open, a row in its log
        bool duringOpening;  // the station acts while the file is opened, else during a load
        adodb::QuietMoment moment;
        Act act;
    };
    using adodb::QuietMoment;
    const Case cases[] = {
        {"closes once the files beside were looked at", true, true, QuietMoment::Looked, Act::Close},
        {"opens and writes once the files beside were looked at", false, false, QuietMoment::Looked,
         Act::OpenAndWrite},
        {"opens and writes once the file alone was read", false, false, QuietMoment::Read, Act::OpenAndWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir dir;
        const std::string path = dir.File("empresa.db");
        ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (1);");
        sqlite3* otra = nullptr;
        const auto writes = [&] {
            ASSERT_EQ(sqlite3_open(path.c_str(), &otra), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(otra, "PRAGMA wal_autocheckpoint=0; INSERT INTO V_MV_CPTE VALUES (2);", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
        };
        MakeReadOnly(path, dir.Path());
        int pedido[2], hecho[2];
        for (int* p : {pedido, hecho}) ASSERT_EQ(pipe(p), 0);
        const auto opening = [&] {
            if (c.openAtStart) writes();
        };
        const pid_t lectora = InProcessAsAnotherUserOnceOpen(opening, [&] {
            close(pedido[0]);
            close(hecho[1]);
            int vistas = 0;
            bool pedida = false;
            const auto hook = [&](QuietMoment moment) {
                if (moment == QuietMoment::Looked) ++vistas;
                if (moment == c.moment && !pedida) {
                    pedida = true;
                    Send(pedido[1]);
                    Receive(hecho[0]);
                }
            };
            Connection cn;
            cn.RequireTables({"V_MV_CPTE"});
            if (c.duringOpening) adodb::SetQuietReadHook(hook);
            cn.Open(Url(path));
            if (!c.duringOpening) {
                vistas = 0;
                adodb::SetQuietReadHook(hook);
            }
            const vb::Variant filas = Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");
            adodb::SetQuietReadHook(nullptr);
            if (!pedida || vistas < 2 || filas != vb::Variant(2)) {
                std::fprintf(stderr, "asked %d, looked %d times, %s rows\n", pedida, vistas, vb::CStr(filas).c_str());
                return false;
            }
            return true;
        });
        close(pedido[1]);
        close(hecho[0]);
        if (Receive(pedido[0])) {
            if (c.act == Act::Close) {
                ASSERT_EQ(sqlite3_close(otra), SQLITE_OK);
                otra = nullptr;
                ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
            } else {
                writes();
            }
            Send(hecho[1]);
        }
        close(pedido[0]);
        close(hecho[1]);
        EXPECT_TRUE(EndedWell(lectora));
        if (otra) sqlite3_close(otra);
        ExpectNothingOfAnotherUser(dir.Path());
    }
}

// A station that may not write the file, on the connection it keeps through
// the log's index, tries a load again while another station sets that index
// up anew: the index's header is found invalid (as a station leaves it that
// sets the index up from the log), the load fails and is tried again, and
// once a station that may write has set the index up (writing a row), the
// load shows the committed state, that row included.
TEST(AbrirSqlite, AStationThatMayNotWriteReadsAgainWhileTheLogsIndexIsSetUpAnew) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (1);");
    MakeReadOnly(path, dir.Path());
    int pedido[2], hecho[2];
    for (int* p : {pedido, hecho}) ASSERT_EQ(pipe(p), 0);
    sqlite3* otra = nullptr;
    const auto opening = [&] {
        ASSERT_EQ(sqlite3_open(path.c_str(), &otra), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(otra, "PRAGMA wal_autocheckpoint=0; INSERT INTO V_MV_CPTE VALUES (2);", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    };
    const pid_t lectora = InProcessAsAnotherUserOnceOpen(opening, [&] {
        for (const int fd : {pedido[0], hecho[1]}) close(fd);
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(path));
        const bool ok = Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE") == vb::Variant(2);
        int intentos = 0;
        adodb::SetQuietReadHook([&](adodb::QuietMoment moment) {
            if (moment != adodb::QuietMoment::Kept || ++intentos > 2) return;
            Send(pedido[1]);  // first try: the index goes invalid; second: a station sets it up
            Receive(hecho[0]);
        });
        const vb::Variant filas = Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");
        adodb::SetQuietReadHook(nullptr);
        if (!ok || intentos < 2 || filas != vb::Variant(3)) {
            std::fprintf(stderr, "%d tries, %s rows\n", intentos, vb::CStr(filas).c_str());
            return false;
        }
        return true;
    });
    for (const int fd : {pedido[1], hecho[0]}) close(fd);
    if (Receive(pedido[0])) {
        const std::string invalid(96, '\0');  // both copies of the index's header
        const int shm = open((path + "-shm").c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_EQ(pwrite(shm, invalid.data(), invalid.size(), 0), static_cast<ssize_t>(invalid.size()));
        close(shm);
        Send(hecho[1]);
        if (Receive(pedido[0])) {
            EXPECT_EQ(sqlite3_exec(otra, "INSERT INTO V_MV_CPTE VALUES (3);", nullptr, nullptr, nullptr), SQLITE_OK);
            Send(hecho[1]);
        }
    }
    for (const int fd : {pedido[0], hecho[1]}) close(fd);
    EXPECT_TRUE(EndedWell(lectora));
    sqlite3_close(otra);
    ExpectNothingOfAnotherUser(dir.Path());
}

// Mounts a small file system of this process's own (a mount namespace of
// its own, inside a user namespace when not root) on `dir`; false where the
// system does not let a process do so.
bool MountDiskOfItsOwn(const std::string& dir, const char* size) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (uid != 0) {
        testsupport::WriteFile("/proc/self/setgroups", "deny");
        testsupport::WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        testsupport::WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tarvolin", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

// A disk found full when the write-ahead log's index is set up at opening:
// the message says "disco lleno", not the engine's "disk I/O error". The disk
// is a small file system of the test's own, filled to the last byte.
TEST(AbrirSqlite, ADiskFoundFullIsCalledFull) {
    const testsupport::TempDir dir;
    int salida[2];
    ASSERT_EQ(pipe(salida), 0);
    const pid_t proceso = InProcess([&] {
        close(salida[0]);
        const auto informa = [&](const std::string& texto) {
            return write(salida[1], texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
        };
        if (!MountDiskOfItsOwn(dir.Path().string(), "256k")) return informa("skip");
        const std::string path = dir.File("empresa.db");
        ExecDirect(path, "PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (1);");
        // The rest of the disk is taken.
        const std::string relleno(4096, 'x');
        std::FILE* lleno = std::fopen(dir.File("relleno").c_str(), "w");
        while (lleno && std::fwrite(relleno.data(), 1, relleno.size(), lleno) == relleno.size() &&
               std::fflush(lleno) == 0) {
        }
        if (lleno) std::fclose(lleno);
        try {
            Connection cn;
            cn.RequireTables({"V_MV_CPTE"});
            cn.Open(Url(path));
            Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");
            return informa("opened");
        } catch (const vb::Error& e) {
            return informa(e.Description());
        }
    });
    close(salida[1]);
    std::string texto;
    char buffer[512];
    for (ssize_t n; (n = read(salida[0], buffer, sizeof buffer)) > 0;) {
        texto.append(buffer, static_cast<std::size_t>(n));
    }
    close(salida[0]);
    ASSERT_TRUE(EndedWell(proceso));
    if (texto == "skip") GTEST_SKIP() << "this system does not let a process mount a file system of its own";
    EXPECT_EQ(texto.rfind("disco lleno (", 0), 0u) << texto;
}

}  // namespace

// A connection's change mark moves with what another station commits and
// with what the connection itself writes, and with nothing else: reads,
// a transaction rolled back with no row changed, and a reopening (another
// opening never matches).
TEST(AbrirSqlite, TheChangeMarkMovesWithEveryCommittedChange) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, "CREATE TABLE V_MV_CPTE (ID INT, NOMBRE VARCHAR(20)); INSERT INTO V_MV_CPTE VALUES (1, 'a');");
    Connection cn;
    cn.Open(Url(path));
    Connection otra;
    otra.Open(Url(path));
    const auto mark = [&] {
        const std::optional<adodb::ChangeMark> m = cn.CurrentChangeMark();
        EXPECT_TRUE(m.has_value());
        return m.value_or(adodb::ChangeMark{});
    };
    adodb::ChangeMark before = mark();
    Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");
    Scalar(otra, "SELECT COUNT(*) FROM V_MV_CPTE");
    cn.BeginTrans();
    cn.RollbackTrans();
    EXPECT_EQ(mark(), before) << "nothing changed";
    const std::function<void()> changes[] = {
        [&] { otra.Execute("INSERT INTO V_MV_CPTE VALUES (2, 'b')"); },
        [&] { otra.Execute("UPDATE V_MV_CPTE SET NOMBRE = 'c' WHERE ID = 1"); },
        [&] { cn.Execute("DELETE FROM V_MV_CPTE WHERE ID = 2"); },
        [&] { ExecDirect(path, "INSERT INTO V_MV_CPTE VALUES (3, 'd')"); },
        [&] { cn.Close(); cn.Open(Url(path)); },
    };
    for (const auto& change : changes) {
        change();
        const adodb::ChangeMark after = mark();
        EXPECT_NE(after, before);
        EXPECT_EQ(mark(), after) << "asked again";
        before = after;
    }
    // A reopening with nothing changed differs by its opening alone.
    cn.Close();
    cn.Open(Url(path));
    const adodb::ChangeMark reopened = mark();
    EXPECT_NE(reopened, before);
    EXPECT_EQ(reopened.others, before.others);
    EXPECT_EQ(reopened.own, before.own);
    cn.Close();
    EXPECT_FALSE(cn.CurrentChangeMark().has_value()) << "closed";
}

namespace {

// What the mark of a station that may not write the file must be after a
// step, against the one before it.
enum class Then {
    Same,   // nothing was committed: the same mark
    Moved,  // something was: another mark
    None,   // it cannot be told: no mark at all
};

// Something this process does to the file between two marks of the station.
struct MarkStep {
    const char* name;
    std::function<void()> change;
    Then then;
};

// Runs a station that may not write the file it names `nombre` as another
// user, in a process of its own started before `opening` runs here; before
// each step it reads the file, and after it reads the file three times,
// taking its mark each time: the first as the step says, the others the
// same (none where there is none). The steps' changes are made here, while
// the station waits.
bool MarksAsTheStepsSay(const std::string& nombre, const std::function<void()>& opening,
                        const std::vector<MarkStep>& steps) {
    int ready[2], done[2];
    if (pipe(ready) != 0 || pipe(done) != 0) return false;
    const pid_t station = InProcessAsAnotherUserOnceOpen(opening, [&] {
        close(ready[0]);
        close(done[1]);
        Connection cn;
        cn.RequireTables({"V_MV_CPTE"});
        cn.Open(Url(nombre));
        Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");
        std::optional<adodb::ChangeMark> before = cn.CurrentChangeMark();
        bool ok = true;
        for (const MarkStep& step : steps) {
            Send(ready[1]);
            if (!Receive(done[0])) return false;
            for (int read = 0; read < 3; ++read) {
                Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");
                const std::optional<adodb::ChangeMark> mark = cn.CurrentChangeMark();
                const Then then = read == 0 || step.then == Then::None ? step.then : Then::Same;
                const bool as = then == Then::None ? !mark.has_value()
                                                   : mark && before && (then == Then::Same) == (*mark == *before);
                if (!as) {
                    std::fprintf(stderr, "%s, read %d: %s mark, %s\n", step.name, read, mark ? "a" : "no",
                                 mark && before ? (*mark == *before ? "the same" : "another") : "-");
                    ok = false;
                }
                before = mark;
            }
        }
        return ok;
    });
    close(ready[1]);
    close(done[0]);
    for (const MarkStep& step : steps) {
        if (!Receive(ready[0])) break;
        step.change();
        Send(done[1]);
    }
    close(ready[0]);
    close(done[1]);
    return EndedWell(station);
}

// A database of ten orders, in WAL mode or in rollback-journal mode, read-only
// for everybody in a folder that is open to all (or that others may only go
// through, so that they cannot watch it).
std::string OrdersFile(const testsupport::TempDir& dir, bool wal, bool folderReadable) {
    const std::string path = dir.File("empresa.db");
    ExecDirect(path, std::string(wal ? "PRAGMA journal_mode=WAL;" : "PRAGMA journal_mode=DELETE;") +
                         "CREATE TABLE V_MV_CPTE (ID INT, BLOQUEADA INT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                         "INSERT INTO V_MV_CPTE SELECT i, 1 FROM n;");
    MakeReadOnly(path, dir.Path());
    using std::filesystem::perms;
    if (!folderReadable) {
        std::filesystem::permissions(dir.Path(), perms::owner_all | perms::group_exec | perms::others_exec);
    }
    return path;
}

}  // namespace

// A station that may not write the file answers a mark that moves with every
// change another station commits and stays put while none does, whether it
// keeps a connection to the file or reads it anew at each load, in WAL mode
// and in rollback-journal mode, whatever name reaches the file (the watch is
// of the file's folder, not the link's); where it can tell nothing (it may
// not watch the file's folder and keeps no connection), it answers none,
// never one that stays put while the file changes.
TEST_P(AbrirPorNombre, AStationThatMayNotWriteAnswersAMarkThatMovesWithEveryChange) {
    struct Case {
        const char* name;
        bool wal;
        bool folderReadable;
        bool writerStaysOpen;  // a station that may write keeps the file open from the start
        Then afterAChange;
    };
    const Case cases[] = {
        {"WAL mode, nobody holds the file", true, true, false, Then::Moved},
        {"WAL mode, another station holds the file", true, true, true, Then::Moved},
        {"rollback-journal mode", false, true, false, Then::Moved},
        {"rollback-journal mode, another connection open", false, true, true, Then::Moved},
        {"a folder the station may not read, nobody holds the file", true, false, false, Then::None},
        {"rollback-journal mode in a folder the station may not read", false, false, true, Then::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir dir;
        const std::string path = OrdersFile(dir, c.wal, c.folderReadable);
        sqlite3* writer = nullptr;
        const auto write = [&](const std::string& sql) {
            if (writer) {
                ASSERT_EQ(sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            } else {
                ExecDirect(path, sql);  // opens, writes and closes
            }
        };
        const Then nothing = c.afterAChange == Then::None ? Then::None : Then::Same;
        const std::vector<MarkStep> steps = {
            {"nothing", [] {}, nothing},
            {"an order authorized", [&] { write("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = 1"); }, c.afterAChange},
            {"nothing again", [] {}, nothing},
            {"an order added", [&] { write("INSERT INTO V_MV_CPTE VALUES (11, 1)"); }, c.afterAChange},
            {"a change rolled back", [&] { write("BEGIN; DELETE FROM V_MV_CPTE; ROLLBACK;"); }, nothing},
            {"another station opens, reads and closes", [&] { ExecDirect(path, "SELECT COUNT(*) FROM V_MV_CPTE"); },
             nothing},
            {"an order removed", [&] { write("DELETE FROM V_MV_CPTE WHERE ID = 2"); }, c.afterAChange},
        };
        const auto opening = [&] {
            if (c.writerStaysOpen) {
                ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
            }
        };
        EXPECT_TRUE(MarksAsTheStepsSay(Nombre(path), opening, steps));
        sqlite3_close(writer);
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    }
}

// A station that ended just after a checkpoint left an empty write-ahead log
// and its index beside the file, and nobody holds the file: the engine, on
// the connection a station that may not write keeps through that index,
// takes every read for a change; the station's mark stays put all the same
// until another station commits something.
TEST(AbrirSqlite, AStationThatMayNotWriteKeepsItsMarkOverALogLeftEmpty) {
    const testsupport::TempDir dir;
    const std::string path = OrdersFile(dir, true, true);
    ASSERT_TRUE(EndedWell(InProcess([&] {
        sqlite3* db = nullptr;
        return sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
               sqlite3_exec(db, "UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = 3; PRAGMA wal_checkpoint(TRUNCATE);",
                            nullptr, nullptr, nullptr) == SQLITE_OK;  // and ends without closing it
    })));
    ASSERT_TRUE(std::filesystem::exists(path + "-shm"));
    ASSERT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
    const std::vector<MarkStep> steps = {
        {"nothing", [] {}, Then::Same},
        {"nothing again", [] {}, Then::Same},
        {"another station opens and reads", [&] { ExecDirect(path, "SELECT COUNT(*) FROM V_MV_CPTE"); }, Then::Same},
        {"an order authorized", [&] { ExecDirect(path, "UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = 4"); },
         Then::Moved},
        {"nothing after it", [] {}, Then::Same},
    };
    EXPECT_TRUE(MarksAsTheStepsSay(path, [] {}, steps));
}

INSTANTIATE_TEST_SUITE_P(Nombres, AbrirPorNombre,
                         ::testing::Values(ComoSeNombra::SuNombre, ComoSeNombra::EnlaceAlLado,
                                           ComoSeNombra::EnlaceDesdeOtraCarpeta),
                         NombreDeLaManera);
