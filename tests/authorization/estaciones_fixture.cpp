/*
 * Test support for a second station writing to the window's database file. MotorSinMarca forwards
 * each statement to its own connection, and on demand hides the change mark, fails counts and runs
 * hooks around each query. GridEstacionesTest::EnLaEstacion runs a test body in one of three ways:
 * as the station that may write, behind that engine, or in a process of its own that may only
 * read. In that last case Escribir inlines each statement's values and sends the statement down a
 * pipe. The parent runs it through OtraEstacion and answers with one byte.
 */
#include "estaciones_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "support.h"

namespace authorization::testing {

// Fixed runs of spaces, then "≈" only when aproximada: (2, 5, true) gives "Página ≈2 de 5" after
// those spaces.
std::string Etiqueta(std::int64_t pagina, std::int64_t ultima, bool aproximada) {
    return "        Página        " + std::string(aproximada ? "≈" : "") + std::to_string(pagina) + " de " +
           std::to_string(ultima);
}

// Both ends are included, so Del(3, 5) is {3, 4, 5}; desde greater than hasta gives an empty
// vector.
std::vector<long> Del(long desde, long hasta) {
    std::vector<long> claves;
    for (long k = desde; k <= hasta; ++k) claves.push_back(k);
    return claves;
}

std::string Nombre(long clave) {
    char nombre[32];
    // Padded to at least three digits: 7 gives "Cliente 007", 1234 gives "Cliente 1234".
    std::snprintf(nombre, sizeof nombre, "Cliente %03ld", clave);
    return nombre;
}

// Only these two stations can tell that the file changed.
bool SabeSiCambio(Estacion estacion) { return estacion == Estacion::Escribe || estacion == Estacion::SoloLectura; }

const char* NombreDeEstacion(Estacion estacion) {
    switch (estacion) {
    case Estacion::Escribe: return "MayWrite";
    case Estacion::SinMarca: return "TellsNothing";
    case Estacion::SoloLectura: return "ReadOnly";
    case Estacion::SoloLecturaSinAviso: return "ReadOnlyTellsNothing";
    case Estacion::SoloLecturaHastaQueOtraAbra: return "ReadOnlyUntilAnotherOpens";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

void PrintTo(Estacion estacion, std::ostream* os) { *os << NombreDeEstacion(estacion); }

// ---- An engine that tells nothing of changes ------------------------------------------------

long MotorSinMarca::ExecuteBound(const std::string& sql, const std::vector<vb::Variant>& values) {
    long filas = 0;
    // filas receives the count of rows the connection reports as affected.
    cn_.Execute(sql, values, filas);
    return filas;
}

void MotorSinMarca::FallarSiConteo(const std::string& sql) const {
    // rfind at position 0 is a prefix test, so only statements that begin exactly with "SELECT
    // COUNT(*)" fail, and only while fallarConteos is set.
    if (fallarConteos && sql.rfind("SELECT COUNT(*)", 0) == 0) {
        throw vb::Error(adodb::kErrFail, "the count failed", "test");
    }
}

adodb::ResultSet MotorSinMarca::Query(const std::string& sql) { return QueryBound(sql, {}); }

adodb::ResultSet MotorSinMarca::QueryBound(const std::string& sql, const std::vector<vb::Variant>& values) {
    // antesDeConsulta sees even a count that is then made to fail; trasConsulta runs only after
    // the query returned.
    if (antesDeConsulta) antesDeConsulta(sql);
    FallarSiConteo(sql);
    adodb::ResultSet filas = values.empty() ? cn_.Query(sql) : cn_.Query(sql, values);
    if (trasConsulta) trasConsulta(sql);
    return filas;
}

std::optional<adodb::ChangeMark> MotorSinMarca::CurrentChangeMark() {
    // With conMarca false there is no mark at all, as from an engine that tells nothing of
    // changes.
    return conMarca ? cn_.CurrentChangeMark() : std::nullopt;
}

adodb::ResultSet MotorSinMarca::OpenSchema(int schema, const std::vector<vb::Variant>& restrictions) {
    // The schema recordset's fields and rows are copied into a plain ResultSet.
    adodb::Recordset rs = cn_.OpenSchema(schema, restrictions);
    adodb::ResultSet result;
    result.fields = rs.FieldInfos();
    result.rows = rs.GetRows();
    return result;
}

// ---- The other station's writes, for a station in a process of its own ---------------------

namespace {

// A value as an SQL literal (numbers with a point, whatever the locale).
std::string Literal(const vb::Variant& valor) {
    // Empty and Null both become NULL. std::to_chars ignores the locale, so a double always has a
    // point. Quotes are doubled: O'Brien becomes 'O''Brien'.
    if (valor.IsEmpty() || valor.IsNull()) return "NULL";
    if (valor.IsInteger()) return std::to_string(std::get<std::int64_t>(valor.Get()));
    if (valor.IsDouble()) {
        char texto[32];
        const auto fin = std::to_chars(texto, texto + sizeof texto, std::get<double>(valor.Get()));
        return std::string(texto, fin.ptr);
    }
    if (valor.IsText()) {
        std::string literal = "'";
        for (const char c : std::get<std::string>(valor.Get())) {
            literal += c == '\'' ? std::string("''") : std::string(1, c);
        }
        return literal + "'";
    }
    // Any other kind fails the test but still yields NULL, so the statement runs.
    ADD_FAILURE() << "no literal for this value";
    return "NULL";
}

// `sql` with each "?" replaced, in order, by the literal of its value.
std::string ConValores(const std::string& sql, const std::vector<vb::Variant>& valores) {
    std::string texto;
    std::size_t siguiente = 0;
    for (const char c : sql) {
        // "k=? AND n=?" with {1, "x"} gives "k=1 AND n='x'"; any "?" past the last value stays as
        // it is.
        if (c == '?' && siguiente < valores.size()) {
            texto += Literal(valores[siguiente++]);
        } else {
            texto += c;
        }
    }
    return texto;
}

bool EscribirTodo(int fd, const void* datos, std::size_t largo) {
    const char* p = static_cast<const char*>(datos);
    // write may take fewer bytes than asked, so the loop goes on until all are sent; an error or
    // zero ends it with false.
    while (largo > 0) {
        const ssize_t n = ::write(fd, p, largo);
        if (n <= 0) return false;
        p += n;
        largo -= static_cast<std::size_t>(n);
    }
    return true;
}

bool LeerTodo(int fd, void* datos, std::size_t largo) {
    char* p = static_cast<char*>(datos);
    while (largo > 0) {
        const ssize_t n = ::read(fd, p, largo);
        // A read of zero means the other end closed the pipe, and that is reported as false.
        if (n <= 0) return false;
        p += n;
        largo -= static_cast<std::size_t>(n);
    }
    return true;
}

// The next statement down the pipe; nullopt once the station closed it.
std::optional<std::string> LeerSentencia(int fd) {
    // Each statement is framed as a 32-bit length in host byte order, followed by that many bytes.
    std::uint32_t largo = 0;
    if (!LeerTodo(fd, &largo, sizeof largo)) return std::nullopt;
    std::string sql(largo, '\0');
    if (!LeerTodo(fd, sql.data(), largo)) return std::nullopt;
    return sql;
}

// The other station: runs each statement on a connection of its own that
// it opens and closes for each one, or keeps open once told.
class OtraEstacion {
public:
    OtraEstacion(std::string archivo, bool abierta) : archivo_(std::move(archivo)) {
        // Opened here, the one connection stays open for the object's whole life.
        if (abierta) Abrir();
    }
    ~OtraEstacion() { sqlite3_close(db_); }

    bool Ejecutar(const std::string& sql) {
        // kMantenerAbierta is a command rather than SQL: it opens the connection and keeps it for
        // the statements after it.
        if (sql == kMantenerAbierta) return Abrir();
        const bool abierta = db_ != nullptr;
        if (!abierta && !Abrir()) return false;
        char* error = nullptr;
        const bool ok = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
        if (!ok) std::fprintf(stderr, "the other station's statement failed: %s\n%s\n", error, sql.c_str());
        sqlite3_free(error);
        // A connection opened just for this statement is closed at once, so the station holds
        // nothing between statements.
        if (!abierta) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
        return ok;
    }

private:
    bool Abrir() {
        if (db_ == nullptr && sqlite3_open(archivo_.c_str(), &db_) != SQLITE_OK) return false;
        // Waits up to 30 seconds for another holder's lock instead of failing at once as busy.
        sqlite3_busy_timeout(db_, 30000);
        return true;
    }
    std::string archivo_;
    sqlite3* db_ = nullptr;
};

}  // namespace

void GridEstacionesTest::Escribir(const std::string& sql, const std::vector<vb::Variant>& valores) {
    // In the same process the statement runs directly on otra_, with its values still bound.
    if (!remota_) {
        long filas = 0;
        otra_.Execute(sql, valores, filas);
        return;
    }
    const std::string texto = ConValores(sql, valores);
    const auto largo = static_cast<std::uint32_t>(texto.size());
    char hecho = 0;
    // The reply byte waits for the parent, so the write is done before the body goes on; any other
    // reply than 1 fails the test.
    const bool enviada = EscribirTodo(remota_->envia, &largo, sizeof largo) &&
                         EscribirTodo(remota_->envia, texto.data(), texto.size()) &&
                         LeerTodo(remota_->recibe, &hecho, 1);
    if (!enviada || hecho != 1) ADD_FAILURE() << "the other station did not write: " << texto;
}

void GridEstacionesTest::EnLaEstacion(Estacion estacion, const std::function<void()>& cuerpo) {
    if (estacion == Estacion::Escribe) {
        cuerpo();
    } else if (estacion == Estacion::SinMarca) {
        // gCnn takes ownership of the engine, while sinMarca_ keeps a raw pointer to it; interna_
        // is opened on the same connection string.
        interna_.Open(db_.gCnn.ConnectionString());
        auto motor = std::make_unique<MotorSinMarca>(interna_);
        sinMarca_ = motor.get();
        db_.gCnn.Attach(std::move(motor), interna_.ConnectionString());
        cuerpo();
    } else {
        ComoEstacionDeSoloLectura(estacion, cuerpo);
    }
}

// The session's file, read-only for everybody, is moved into a folder of its
// own (one the station may only go through, where nothing may tell it of
// changes), the application folder staying open to all for the error log.
void GridEstacionesTest::ComoEstacionDeSoloLectura(Estacion estacion, const std::function<void()>& cuerpo) {
    using std::filesystem::perms;
    // Both connections are closed before the file is moved.
    db_.gCnn.Close();
    otra_.Close();
    const std::filesystem::path carpeta = home_.Path() / "datos";
    std::filesystem::create_directory(carpeta);
    const std::string archivo = (carpeta / "empresa.db").string();
    std::filesystem::rename(home_.File("empresa.db"), archivo);
    // For SoloLecturaSinAviso the file is switched to a rollback journal before it becomes
    // read-only.
    const bool diario = estacion == Estacion::SoloLecturaSinAviso;
    if (diario) {
        OtraEstacion cambio(archivo, false);
        ASSERT_TRUE(cambio.Ejecutar("PRAGMA journal_mode=DELETE"));
    }
    std::filesystem::permissions(archivo, perms::owner_read | perms::group_read | perms::others_read);
    std::filesystem::permissions(home_.Path(), perms::all);
    // Only SoloLectura gets a folder that all may write; the others may only pass through it.
    std::filesystem::permissions(carpeta, estacion == Estacion::SoloLectura
                                              ? perms::all
                                              : perms::owner_all | perms::group_exec | perms::others_exec);
    int sentencias[2], respuestas[2];
    ASSERT_EQ(pipe(sentencias), 0);
    ASSERT_EQ(pipe(respuestas), 0);
    const int estacionDeSoloLectura = testsupport::InProcessAsAnotherUser([&] {
        close(sentencias[0]);
        close(respuestas[1]);
        // remota_ is set only in the child, so its Escribir calls go down the pipe.
        remota_ = Remota{sentencias[1], respuestas[0]};
        db_.gCnn.Open("Provider=SQLOLEDB;Data Source=" + archivo);
        cuerpo();
        return !::testing::Test::HasFailure();
    });
    close(sentencias[1]);
    close(respuestas[0]);
    {
        // With diario the other station keeps its connection open from the start.
        OtraEstacion otra(archivo, diario);
        // The parent serves statements until the child closes its end, and stops early if a reply
        // cannot be sent.
        while (const std::optional<std::string> sql = LeerSentencia(sentencias[0])) {
            const char hecho = otra.Ejecutar(*sql) ? 1 : 0;
            if (!EscribirTodo(respuestas[1], &hecho, 1)) break;
        }
    }
    close(sentencias[0]);
    close(respuestas[1]);
    EXPECT_TRUE(testsupport::EndedWell(estacionDeSoloLectura)) << "the station that may not write failed";
    // The folder is opened to all again once the station has ended.
    std::filesystem::permissions(carpeta, perms::all);
}

}  // namespace authorization::testing
