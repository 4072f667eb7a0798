// Session start-up from the command line, the log-in dialog or the
// configuration file, and the set-up after connecting.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "db/wait_notice.h"
#include "foundation/configuracion.h"
#include "foundation/db_dll.h"
#include "foundation/db_dll_connection.h"
#include "foundation/frm_acceso.h"
#include "foundation/session.h"
#include "helpers/helpers.h"
#include "lookup/lib_clscons3.h"
#include "schema_db.h"
#include "session_fixture.h"
#include "vb/datetime.h"
#include "vb/text.h"

namespace foundation {
namespace {

// The terminal name: "PC|USER" in upper case, at most 50 characters.
std::string Terminal() {
    const helpers::ClsEstacion& e = helpers::gEstacion();
    return vb::Left(vb::UCase(e.NombrePC()) + "|" + vb::UCase(e.NombreUsuario()), 50);
}

class IniciaSesionTest : public testing::SessionTest {
protected:
    IniciaSesionTest() {
        const char* argv[] = {"tarvolin"};
        SetLineaComandoProceso(1, argv);
    }

    void Start(std::string line, bool usarIni = false) {
        std::string cadena;
        Start(std::move(line), cadena, usarIni);
    }
    void Start(std::string line, std::string& cadena, bool usarIni = false) {
        SetTerminaPrograma([this](int code) { exitCode_ = code; });
        IniciaSesion(usarIni, line, cadena);
    }

    std::string Line(const std::string& database, const std::string& extra = "") const {
        return "@server=local;@dbname=" + database + ";@usuario=ana;@Password=;" + extra;
    }
    std::string ConsultasPath() const { return home_.File("consultas.tsm"); }
    std::size_t ModalsShown() const {
        std::size_t n = 0;
        for (const ui::RecordedBox& box : operator_.Shown()) n += box.kind == "ShowModal";
        return n;
    }

    std::optional<int> exitCode_;
};

TEST_F(IniciaSesionTest, ACommandLineConnectsWithoutTheDialog) {
    SetCfg("PERIODO", "7");
    Start(Line(DbPath(), " @UsuarioLogeado=someone; @ParametroAdicional=OC|12;"));

    const DB_Dll& db = Db();
    EXPECT_FALSE(exitCode_);
    EXPECT_EQ(ModalsShown(), 0u);
    EXPECT_TRUE(operator_.Shown().empty());
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn.State(), 1);
    EXPECT_EQ(db.gServidor, "local");
    EXPECT_EQ(db.gDBName, DbPath());
    EXPECT_EQ(db.gConnString, "PROVIDER=SQLOLEDB;Server=local;Database =" + DbPath() + ";UId=ana;Pwd=;");
    EXPECT_TRUE(db.gEsAdmin);
    EXPECT_EQ(gUsuarioLogeado, "ana");  // the user connected, not the key's value
    EXPECT_EQ(gParametroAdicional, "OC|12");
    EXPECT_EQ(gCaja, "1");
    EXPECT_EQ(db.gCnn.CommandTimeout(), 360);
    EXPECT_EQ(db.gCnn.IsolationLevel(), 256);
    EXPECT_EQ(gConexionODBC, "DSN=" + DbPath() + "; UID=ana; PWD=");
    EXPECT_EQ(db.gCnn.DefaultDatabase(), DbPath());

    // The set-up after connecting; the lookup service takes the session's settings.
    EXPECT_EQ(gRutaMascaraConsultas, Home() + "consultas.tsm");
    const lookup::Lib_ClsCons3& consultas = lookup::gConsultas();
    EXPECT_EQ(consultas.gConnString, db.gConnString);
    EXPECT_TRUE(consultas.gUsarMascarasConsultas);
    EXPECT_EQ(consultas.gRutaMascaraConsultas, Home() + "consultas.tsm");
    EXPECT_EQ(std::filesystem::file_size(ConsultasPath()), 9616u);
    EXPECT_TRUE(gConfiguracionLeida);
    EXPECT_EQ(gPeriodo, 7);
    EXPECT_EQ(gArchivoTareas, Home() + "TSDOCTareas.tsm");
    EXPECT_EQ(helpers::gEntorno().RutaApp(), Home());

    // No INI file: toolbar style 1; the terminal is the workstation's.
    EXPECT_EQ(vb::CDbl(gEstiloToolbar), 1.0);
    EXPECT_EQ(gTerminal, Terminal());
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(IniciaSesionTest, AnEmptyLineAsksThroughTheLogInDialog) {
    operator_.OnModal([&](QWidget& widget) {
        auto& form = dynamic_cast<frmAcceso&>(widget);
        form.TxtServidor->setText("local");
        form.TxtDbName->setText(QString::fromStdString(DbPath()));
        form.TxtUserId->setText("ana");
        form.bcAceptar->click();
    });
    Start("");
    EXPECT_FALSE(exitCode_);
    EXPECT_EQ(ModalsShown(), 1u);
    EXPECT_TRUE(Db().gOpenFlag);
    EXPECT_EQ(gUsuarioLogeado, "ana");
    EXPECT_EQ(gCaja, "1");
    EXPECT_TRUE(gConfiguracionLeida);
}

TEST_F(IniciaSesionTest, TheProcessCommandLineIsReadWhenNoneIsGiven) {
    const std::string arg = Line(DbPath());
    const char* argv[] = {"tarvolin", arg.c_str()};
    SetLineaComandoProceso(2, argv);
    Start("");
    EXPECT_FALSE(exitCode_);
    EXPECT_EQ(ModalsShown(), 0u);
    EXPECT_EQ(gUsuarioLogeado, "ana");
}

TEST_F(IniciaSesionTest, CancellingTheLogInEndsTheProgram) {
    operator_.OnModal([](QWidget& widget) { dynamic_cast<frmAcceso&>(widget).bcCancelar->click(); });
    Start("");
    EXPECT_EQ(exitCode_, kSalidaSinConexion);
    EXPECT_FALSE(Db().gOpenFlag);
    // Nothing after the connection ran.
    EXPECT_FALSE(std::filesystem::exists(ConsultasPath()));
    EXPECT_FALSE(gConfiguracionLeida);
}

// On SQLite a user who is not in ta_usuarios is refused: one message, the
// program ends, and nothing after the connection runs.
TEST_F(IniciaSesionTest, AUserNotInTheUsersTableEndsTheProgramOnSqlite) {
    operator_.AnswerMsgBox(ui::vbOK);
    Start("@server=local;@dbname=" + DbPath() + ";@usuario=intruso;@Password=;");
    EXPECT_EQ(exitCode_, kSalidaSinConexion);
    EXPECT_FALSE(Db().gOpenFlag);
    EXPECT_EQ(Db().gCnn.State(), 0);
    ASSERT_EQ(operator_.Shown().size(), 1u);
    EXPECT_NE(operator_.Shown()[0].prompt.find("\"intruso\" no figura en la tabla ta_usuarios"), std::string::npos);
    EXPECT_EQ(ModalsShown(), 0u);
    EXPECT_NE(ErrorLog().find("intruso"), std::string::npos);
    EXPECT_EQ(gUsuarioLogeado, "");
    EXPECT_FALSE(std::filesystem::exists(ConsultasPath()));
    EXPECT_FALSE(gConfiguracionLeida);
}

TEST_F(IniciaSesionTest, AMissingDatabaseFileShowsTheConnectionError) {
    const std::string missing = home_.File("x.db");
    operator_.AnswerMsgBox(ui::vbNo);
    Start(Line(missing));
    EXPECT_EQ(exitCode_, kSalidaSinConexion);
    ASSERT_EQ(operator_.Shown().size(), 1u);
    EXPECT_EQ(operator_.Shown()[0].title, " Error de Conexion a Base de Datos");
    EXPECT_NE(operator_.Shown()[0].prompt.find("Descripcion: "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(ConsultasPath()));
}

// A file that is not the program's database: one message naming the file and
// what is wrong, one line in the error log, the program ends, and the file is
// byte for byte as it was, with no journal or WAL files beside it.
TEST_F(IniciaSesionTest, AFileThatIsNotTheProgramsDatabaseIsReportedOnceAndLeftAsItWas) {
    const std::string otra = home_.File("otra.db");
    sqlite3* conexion = nullptr;
    ASSERT_EQ(sqlite3_open(otra.c_str(), &conexion), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(conexion,
                           "CREATE TABLE notas (texto TEXT); CREATE TABLE ta_usuarios (nombre TEXT); "
                           "INSERT INTO notas VALUES ('hola');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(conexion);
    const std::string antes = testsupport::ReadFile(otra);
    operator_.AnswerMsgBox(ui::vbNo);

    Start(Line(otra));

    EXPECT_EQ(exitCode_, kSalidaSinConexion);
    ASSERT_EQ(operator_.Shown().size(), 1u);
    const std::string& texto = operator_.Shown()[0].prompt;
    EXPECT_NE(texto.find("a la base de datos le faltan las tablas TA_CONFIGURACION: " + otra), std::string::npos) << texto;
    const std::string log = ErrorLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("Rutina: - OpenServerADODB Mensaje Estado de Sql: 08001 "), std::string::npos) << log;
    EXPECT_NE(log.find(otra), std::string::npos) << log;
    EXPECT_NE(log.find("Respondió : No"), std::string::npos) << log;
    EXPECT_EQ(testsupport::ReadFile(otra), antes);
    EXPECT_FALSE(std::filesystem::exists(otra + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(otra + "-shm"));
    EXPECT_FALSE(std::filesystem::exists(otra + "-journal"));
}

// A start-up that fails tells why in Spanish (the engine's own words may
// follow in parentheses), whatever the database name stands for, without
// ever waiting on it: one connection error box, the program ends, and the
// file is left as it was.
TEST_F(IniciaSesionTest, AStartThatFailsSaysWhyInSpanish) {
    const std::string carpeta = home_.File("carpeta.db");
    std::filesystem::create_directory(carpeta);
    const std::string tuberia = home_.File("tuberia.db");
    ASSERT_EQ(mkfifo(tuberia.c_str(), 0600), 0);
    // A database written in a schema format newer than the engine reads.
    const std::string nueva = home_.File("nueva.db");
    CreateDatabase(nueva);
    std::string bytes = testsupport::ReadFile(nueva);
    bytes[47] = 9;
    testsupport::WriteFile(nueva, bytes);
    struct Caso {
        std::string nombre;
        std::string motivo;
    };
    const Caso casos[] = {
        {carpeta, "no es un archivo sino una carpeta: " + carpeta},
        {tuberia, "no es un archivo sino una tubería (FIFO): " + tuberia},
        {nueva, "la base de datos tiene un formato que el programa no lee (unsupported file format): " + nueva},
        {std::string(40000, 'd'), "la cadena de conexión es demasiado larga"},
        // Names longer than the system allows: one part of the path, and the
        // whole path (130,000 characters).
        {home_.File(std::string(300, 'n') + ".db"),
         "no se pudo abrir el archivo (el nombre es demasiado largo): " + home_.File(std::string(300, 'n') + ".db")},
        {home_.File(std::string(130000, 'd') + ".db"),
         "no se pudo abrir el archivo (el nombre es demasiado largo): " + home_.File(std::string(130000, 'd') + ".db")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        testing::ResetSession();
        operator_.ClearShown();
        exitCode_.reset();
        std::error_code ec;
        const std::string antes =
            std::filesystem::is_regular_file(caso.nombre, ec) ? testsupport::ReadFile(caso.nombre) : "";
        operator_.AnswerMsgBox(ui::vbNo);
        Start(Line(caso.nombre));
        EXPECT_EQ(exitCode_, kSalidaSinConexion);
        ASSERT_EQ(operator_.Shown().size(), 1u);
        EXPECT_EQ(operator_.Shown()[0].title, " Error de Conexion a Base de Datos");
        const std::string& texto = operator_.Shown()[0].prompt;
        EXPECT_NE(texto.find("Descripcion: " + caso.motivo + "\r"), std::string::npos) << texto.substr(0, 300);
        // The whole text goes to the error log, however long.
        EXPECT_NE(ErrorLog().find(caso.motivo), std::string::npos);
        if (!antes.empty()) {
            EXPECT_EQ(testsupport::ReadFile(caso.nombre), antes);
        }
    }
}

// Another station holding the file: a write under way in rollback-journal
// mode, so that no other station may read it until it ends.
class EstacionQueEscribe {
public:
    explicit EstacionQueEscribe(const std::string& archivo) {
        EXPECT_EQ(sqlite3_open(archivo.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~EstacionQueEscribe() { Cierra(); }
    // The write ends and the station closes the file.
    void Cierra() {
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// The user at the notice of a wait: gives up at its first showing, or sees
// it shown `vecesAntesDeCerrar` times and then the other station closes.
// A start that waits for the file without its notice fails at once, saying
// so: the engine tells a wait notice of the test's own, which start-up
// replaces for as long as it shows its notice; and within a short command
// timeout a connection error box that comes before the notice.
class OperadorQueEspera : public ui::ScriptedOperator {
public:
    explicit OperadorQueEspera(EstacionQueEscribe& estacion, int vecesAntesDeCerrar)
        : estacion_(estacion),
          vecesAntesDeCerrar_(vecesAntesDeCerrar),
          anterior_(adodb::SetWaitNotice([this](std::chrono::milliseconds) { return SinAviso("la espera"); })) {
        Db().gCnn.SetCommandTimeout(5);
    }
    ~OperadorQueEspera() override { adodb::SetWaitNotice(std::move(anterior_)); }
    bool Waiting(const std::string& prompt, const std::string& title) override {
        const bool sigue = ScriptedOperator::Waiting(prompt, title);
        if (++veces_ == vecesAntesDeCerrar_) estacion_.Cierra();
        return sigue;
    }
    int MsgBox(const std::string& prompt, int style, const std::string& title, const std::string& details) override {
        if (veces_ == 0) return SinAviso(prompt) ? ui::vbYes : ui::vbNo;
        return ScriptedOperator::MsgBox(prompt, style, title, details);
    }
    int veces_ = 0;

private:
    bool SinAviso(const std::string& que) {
        ADD_FAILURE() << "the start waited for a file another station holds without its wait notice: " << que;
        estacion_.Cierra();
        return false;
    }

    EstacionQueEscribe& estacion_;
    int vecesAntesDeCerrar_;
    adodb::WaitNotice anterior_;
};

// A start on a file another station holds shows, in Spanish, that it waits
// for it; the user may give up (the connection error box then says why, and
// the program ends, the file left as it was), or the start goes on and
// opens the file once the other station closes it, at whatever moment of
// the opening's retries that happens.
TEST_F(IniciaSesionTest, AStartOnAFileAnotherStationHoldsShowsThatItWaitsAndLetsTheUserGiveUp) {
    {
        EstacionQueEscribe estacion(DbPath());
        OperadorQueEspera operador(estacion, 0);
        operador.GiveUpWaitingAfter(1).AnswerMsgBox(ui::vbNo);
        Start(Line(DbPath()));
        EXPECT_EQ(exitCode_, kSalidaSinConexion);
        ASSERT_EQ(operador.Shown().size(), 2u);
        EXPECT_EQ(operador.Shown()[0].kind, "Waiting");
        EXPECT_NE(operador.Shown()[0].prompt.find("Esperando la base de datos " + DbPath() +
                                                  ":\notra estación la tiene bloqueada"),
                  std::string::npos)
            << operador.Shown()[0].prompt;
        EXPECT_EQ(operador.Shown()[1].title, " Error de Conexion a Base de Datos");
        EXPECT_NE(operador.Shown()[1].prompt.find("la base está bloqueada por otro usuario"), std::string::npos)
            << operador.Shown()[1].prompt;
        EXPECT_NE(ErrorLog().find("la base está bloqueada por otro usuario"), std::string::npos);
        EXPECT_FALSE(Db().gOpenFlag);
    }
    for (const int veces : {1, 2, 5}) {
        SCOPED_TRACE(veces);
        testing::ResetSession();
        exitCode_.reset();
        EstacionQueEscribe estacion(DbPath());
        OperadorQueEspera operador(estacion, veces);
        Start(Line(DbPath()));
        EXPECT_FALSE(exitCode_);
        EXPECT_TRUE(Db().gOpenFlag);
        EXPECT_EQ(operador.veces_, veces);
        ASSERT_EQ(operador.Shown().size(), 1u);  // the notice, once
        EXPECT_EQ(operador.Shown()[0].kind, "Waiting");
        EXPECT_TRUE(gConfiguracionLeida);
    }
}

// The user at a start that waits: gives up at the first notice, and answers
// each box by `responde` (its text given).
class OperadorQueCancela : public ui::ScriptedOperator {
public:
    OperadorQueCancela(std::function<void()> alCancelar, std::function<int(const std::string&)> responde)
        : alCancelar_(std::move(alCancelar)), responde_(std::move(responde)) {}
    bool Waiting(const std::string& prompt, const std::string& title) override {
        ScriptedOperator::Waiting(prompt, title);
        alCancelar_();
        return false;
    }
    int MsgBox(const std::string& prompt, int style, const std::string& title, const std::string& details) override {
        AnswerMsgBox(responde_(prompt));
        return ScriptedOperator::MsgBox(prompt, style, title, details);
    }

private:
    std::function<void()> alCancelar_;
    std::function<int(const std::string&)> responde_;
};

// A message through a pipe between processes: one byte; false when the
// other end was closed, or after half a minute (a start that never gave up).
void Envia(int fd) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &c, 1);
}
bool Recibe(int fd) {
    pollfd espera{fd, POLLIN, 0};
    char c;
    return poll(&espera, 1, 30000) == 1 && read(fd, &c, 1) == 1;
}

// Two pipes, each end closed once.
struct Tubo {
    Tubo() { EXPECT_EQ(pipe(fd), 0); }
    ~Tubo() {
        CierraLectura();
        CierraEscritura();
    }
    void CierraLectura() { Cierra(fd[0]); }
    void CierraEscritura() { Cierra(fd[1]); }
    static void Cierra(int& f) {
        if (f >= 0) close(f);
        f = -1;
    }
    int fd[2] = {-1, -1};
};

// In a process of its own: false, told on stderr, unless `cumple`.
bool Verifica(bool cumple, const std::string& que) {
    if (!cumple) std::fprintf(stderr, "%s\n", que.c_str());
    return cumple;
}

// A start whose reading meets another station's lock, the user giving up
// at the first notice.
struct CasoCancelarAlArrancar {
    const char* nombre;
    const char* sentencia;  // a text of the statement that meets the lock
    int vez;                // which of the statements holding it
    bool reintenta;         // "Sí" at the connection error box, the other station gone
};

void PrintTo(const CasoCancelarAlArrancar& c, std::ostream* os) { *os << c.nombre; }

class CancelarAlArrancarTest : public IniciaSesionTest,
                               public ::testing::WithParamInterface<CasoCancelarAlArrancar> {};

// A station that may only read a rollback-journal file starts while
// another station takes the file in the middle of the start's reading:
// "Cancelar" at the notice ends the wait as a busy file, and the connection
// error box says once that the base is locked, nothing read after it. "No"
// ends the program; "Sí" opens the log-in dialog and the start connects and
// reads anew.
TEST_P(CancelarAlArrancarTest, OneConnectionErrorBoxAndNothingReadAfterIt) {
    const CasoCancelarAlArrancar& caso = GetParam();
    SetCfg("PERIODO", "7");
    using std::filesystem::perms;
    std::filesystem::permissions(DbPath(), perms::owner_read | perms::group_read | perms::others_read);
    std::filesystem::permissions(home_.Path(), perms::all);
    Tubo tomar, tomada, soltar, soltada;
    const int estacion = testsupport::InProcessAsAnotherUser([&] {
        tomar.CierraLectura();
        tomada.CierraEscritura();
        soltar.CierraLectura();
        soltada.CierraEscritura();
        bool cancelada = false;   // the user gave up the wait
        bool respondida = false;  // the box after it was answered
        std::vector<std::string> despues;
        int vistas = 0;
        Db().gCnn.SetStatementLogger([&](const std::string& sql) {
            if (cancelada && !respondida) despues.push_back(sql);
            if (vb::Contains(sql, caso.sentencia, vb::Compare::Text) && ++vistas == caso.vez) {
                Envia(tomar.fd[1]);
                Recibe(tomada.fd[0]);
            }
        });
        OperadorQueCancela operador([&] { cancelada = true; },
                                    [&](const std::string&) {
                                        respondida = true;
                                        if (!caso.reintenta) return ui::vbNo;
                                        Envia(soltar.fd[1]);
                                        Recibe(soltada.fd[0]);
                                        return ui::vbYes;
                                    });
        operador.OnModal([](QWidget& widget) { dynamic_cast<frmAcceso&>(widget).bcAceptar->click(); });

        Start(Line(DbPath()));

        Db().gCnn.SetStatementLogger({});
        bool ok = Verifica(cancelada, "no notice was given up");
        const std::vector<ui::RecordedBox>& cajas = operador.Shown();
        std::string mostradas;
        for (const ui::RecordedBox& caja : cajas) mostradas += "\n" + caja.kind + ": " + caja.prompt;
        ok = Verifica(cajas.size() == (caso.reintenta ? 3u : 2u), std::to_string(cajas.size()) + " shown:" + mostradas) &&
             ok;
        if (cajas.size() >= 2) {
            ok = Verifica(cajas[0].kind == "Waiting", "first: " + cajas[0].kind) && ok;
            ok = Verifica(cajas[1].title == " Error de Conexion a Base de Datos", "box: " + cajas[1].title) && ok;
            ok = Verifica(cajas[1].prompt.find("Descripcion: la base está bloqueada por otro usuario") !=
                              std::string::npos,
                          cajas[1].prompt) &&
                 ok;
        }
        for (const std::string& sql : despues) std::fprintf(stderr, "ran after Cancelar: %s\n", sql.c_str());
        ok = Verifica(despues.empty(), "statements after Cancelar") && ok;
        if (caso.reintenta) {
            ok = Verifica(!exitCode_ && Db().gOpenFlag, "the start did not go on") && ok;
            ok = Verifica(cajas.size() == 3 && cajas[2].kind == "ShowModal", "no log-in dialog") && ok;
            ok = Verifica(gConfiguracionLeida && gPeriodo == 7, "the configuration was not read anew") && ok;
        } else {
            ok = Verifica(exitCode_ == kSalidaSinConexion, "the program was not ended") && ok;
            ok = Verifica(!gConfiguracionLeida, "the configuration was read") && ok;
        }
        return ok;
    });
    tomar.CierraEscritura();
    tomada.CierraLectura();
    soltar.CierraEscritura();
    soltada.CierraLectura();
    if (Recibe(tomar.fd[0])) {
        EstacionQueEscribe otra(DbPath());
        Envia(tomada.fd[1]);
        const bool pedido = Recibe(soltar.fd[0]);  // until the station asks, or ends
        otra.Cierra();
        if (pedido) Envia(soltada.fd[1]);
    }
    EXPECT_TRUE(testsupport::EndedWell(estacion));
    std::filesystem::permissions(DbPath(), perms::owner_read | perms::owner_write);
    const std::string registro = ErrorLog();
    EXPECT_NE(registro.find("estuvo bloqueada por otra estación; la espera duró "), std::string::npos) << registro;
    EXPECT_NE(registro.find(" y se canceló. Respondió : Cancelar"), std::string::npos) << registro;
}

INSTANTIATE_TEST_SUITE_P(
    Lecturas, CancelarAlArrancarTest,
    ::testing::Values(
        CasoCancelarAlArrancar{"TheUserCheckThenNo", "SELECT LTRIM(RTRIM(nombre)) FROM ta_usuarios", 1, false},
        CasoCancelarAlArrancar{"TheAdministratorCheckThenNo", "SELECT TOP 1 * FROM ta_usuarios", 1, false},
        CasoCancelarAlArrancar{"TheAdministratorCheckThenYes", "SELECT TOP 1 * FROM ta_usuarios", 1, true},
        CasoCancelarAlArrancar{"TheFirstKeyThenNo", "WHERE CLAVE =", 1, false},
        CasoCancelarAlArrancar{"TheFirstKeyThenYes", "WHERE CLAVE =", 1, true},
        CasoCancelarAlArrancar{"ALaterKeyThenNo", "WHERE CLAVE =", 9, false},
        CasoCancelarAlArrancar{"TheBusinessUnitThenYes", "SELECT TOP 1 * FROM ta_usuarios", 2, true}),
    [](const ::testing::TestParamInfo<CasoCancelarAlArrancar>& info) { return std::string(info.param.nombre); });

// A wait shorter than half a second shows nothing; from then on its notice
// tells how long the step has waited, in whole seconds that never go back
// (over several waits of the step too), under the title of what the user
// is doing, and it goes once the step is over.
// The user at the notice of a wait: every text it showed, and how many
// times it went.
class Avisos : public ui::ScriptedOperator {
public:
    bool Waiting(const std::string& prompt, const std::string& title) override {
        textos.push_back(prompt);
        return ScriptedOperator::Waiting(prompt, title);
    }
    void WaitOver() override {
        ++terminadas;
        ScriptedOperator::WaitOver();
    }
    std::vector<std::string> textos;
    int terminadas = 0;
};

TEST_F(IniciaSesionTest, TheWaitNoticeShowsFromHalfASecondWithItsSeconds) {
    Avisos avisos;
    using std::chrono::milliseconds;
    {
        const AvisoDeEspera aviso(kTituloConexion, "empresa.db", Db().gLogErr);
        EXPECT_TRUE(adodb::NoticeWait(milliseconds(0)));
        EXPECT_TRUE(adodb::NoticeWait(milliseconds(499)));
        EXPECT_TRUE(avisos.textos.empty());
        EXPECT_TRUE(adodb::NoticeWait(milliseconds(500)));
        EXPECT_TRUE(adodb::NoticeWait(milliseconds(2999)));
        EXPECT_TRUE(adodb::NoticeWait(milliseconds(3000)));
        EXPECT_TRUE(adodb::NoticeWait(milliseconds(100)));  // a later wait of the step
        EXPECT_EQ(avisos.terminadas, 0);
    }
    const std::string espera = "Esperando la base de datos empresa.db:\notra estación la tiene bloqueada (";
    EXPECT_EQ(avisos.textos, (std::vector<std::string>{espera + "0 s).", espera + "2 s).", espera + "3 s).",
                                                        espera + "3 s)."}));
    EXPECT_EQ(avisos.terminadas, 1);
    EXPECT_FALSE(adodb::WaitNoticeInstalled());
    for (const ui::RecordedBox& caja : avisos.Shown()) EXPECT_EQ(caja.title, " Conexion a Base de Datos");
}

// Once the connection's call that waited returns, its notice goes; a later
// wait in the same scope shows it anew, with its own seconds. The notice
// remembers that the user gave up.
TEST_F(IniciaSesionTest, TheNoticeGoesWhenTheWaitIsOverAndALaterWaitShowsItAnew) {
    Avisos avisos;
    using std::chrono::milliseconds;
    {
        const AvisoDeEspera aviso(kTituloConexion, "empresa.db", Db().gLogErr);
        {
            const adodb::WaitingCall llamada;
            EXPECT_TRUE(adodb::NoticeWait(milliseconds(3000)));
        }
        EXPECT_EQ(avisos.terminadas, 1);
        EXPECT_FALSE(aviso.Cancelado());
        avisos.GiveUpWaitingAfter(1);
        {
            const adodb::WaitingCall llamada;
            EXPECT_TRUE(adodb::NoticeWait(milliseconds(100)));
            EXPECT_EQ(avisos.textos.size(), 1u);
            EXPECT_FALSE(adodb::NoticeWait(milliseconds(1200)));
        }
        EXPECT_TRUE(aviso.Cancelado());
        EXPECT_EQ(avisos.terminadas, 2);
    }
    const std::string espera = "Esperando la base de datos empresa.db:\notra estación la tiene bloqueada (";
    EXPECT_EQ(avisos.textos, (std::vector<std::string>{espera + "3 s).", espera + "1 s)."}));
    EXPECT_EQ(avisos.terminadas, 2);  // nothing was left to take away when the scope ended
}

// "Cancelar" at a notice ends what is left of its scope: no call runs on
// the database until the notice goes. At the notice of a user's action the
// first reading that fails tells it, in the error routine's box; at the
// start's, no reading tells it (the start does, in the connection error
// box): the error routine shows and logs nothing, and the reading leaves.
TEST_F(IniciaSesionTest, CancelarEndsWhatIsLeftOfTheScopeAndOnlyTheStartTellsItThere) {
    adodb::Connection cn;
    testsupport::OpenSchemaDatabase(cn);
    for (const AlCancelar alCancelar : {AlCancelar::TerminaLaAccion, AlCancelar::TerminaLaConexion}) {
        const bool accion = alCancelar == AlCancelar::TerminaLaAccion;
        SCOPED_TRACE(accion ? "an action" : "the start");
        std::filesystem::remove(home_.Path() / "TSERR.LOG");
        Avisos avisos;
        avisos.GiveUpWaitingAfter(1);
        if (accion) avisos.AnswerMsgBox(ui::vbIgnore);
        {
            const AvisoDeEspera aviso("Cargando la lista", "empresa.db", Db().gLogErr, alCancelar);
            {
                const adodb::WaitingCall llamada;
                EXPECT_FALSE(adodb::NoticeWait(std::chrono::milliseconds(900)));
            }
            EXPECT_TRUE(aviso.Cancelado());
            EXPECT_TRUE(adodb::WaitGivenUp());
            std::optional<vb::Error> rechazo;
            try {
                cn.Execute("SELECT 1");
            } catch (const vb::Error& e) {
                rechazo = e;
            }
            ASSERT_TRUE(rechazo);
            const std::size_t antes = avisos.Shown().size();
            EXPECT_EQ(Db().TratamientoErrores(*rechazo, std::nullopt, "Cfg"), accion ? ui::vbIgnore : ui::vbAbort);
            EXPECT_EQ(avisos.Shown().size(), antes + (accion ? 1 : 0));
            EXPECT_EQ(ErrorLog().find("Rutina: - Cfg") != std::string::npos, accion) << ErrorLog();
        }
        EXPECT_FALSE(adodb::WaitGivenUp());
        EXPECT_EQ(testsupport::ErrorNumberOf([&] { cn.Execute("SELECT 1"); }), 0);
    }
}

// Each wait whose notice showed leaves one line in the error log, in the
// error routine's form, once it is over (none while it lasts): what the
// user was doing, the database, how long the wait lasted and how it ended.
// A wait the user gave up is answered "Cancelar".
struct CasoLineaDeEspera {
    const char* nombre;
    std::vector<long> dichas;  // milliseconds waited, as the engine tells them
    bool cancela;              // at the last of them
    bool falla;                // the call that waited ends in an error
    const char* fin;           // the line's message after "la espera duró "
    const char* respuesta;
};

TEST_F(IniciaSesionTest, EachWaitLeavesALineWithItsLengthAndHowItEndedOnceItIsOver) {
    const CasoLineaDeEspera casos[] = {
        {"a wait of 30 s that ended by itself", {600, 12000, 30400}, false, false, "30 s y terminó sola.", ""},
        {"a wait the user gave up", {700, 12300}, true, false, "12 s y se canceló.", "Cancelar"},
        {"a wait whose call failed", {900, 360000}, false, true, "360 s y terminó con un error.", ""},
        {"a wait too short for the notice", {100, 450}, false, false, nullptr, ""},
    };
    vb::SetClock([] { return vb::Date::FromParts(2024, 3, 5, 9, 7, 31); });
    for (const CasoLineaDeEspera& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::filesystem::remove(home_.Path() / "TSERR.LOG");
        Avisos avisos;
        {
            const AvisoDeEspera aviso("Autorizando comprobantes", "/datos/empresa.db", Db().gLogErr);
            try {
                const adodb::WaitingCall llamada;
                if (caso.cancela) avisos.GiveUpWaitingAfter(static_cast<int>(caso.dichas.size()));
                for (const long ms : caso.dichas) adodb::NoticeWait(std::chrono::milliseconds(ms));
                EXPECT_EQ(ErrorLog(), "");  // nothing while the wait lasts
                if (caso.falla) throw vb::Error(-2147467259, "la base está bloqueada por otro usuario");
            } catch (const vb::Error&) {
            }
            EXPECT_EQ(ErrorLog(), caso.fin == nullptr
                                      ? std::string()
                                      : "03-05-2024 09:07:31 Rutina: - Espera Mensaje Autorizando comprobantes: la "
                                        "base de datos /datos/empresa.db estuvo bloqueada por otra estación; la "
                                        "espera duró " + std::string(caso.fin) + " Respondió : " + caso.respuesta +
                                            "\r\n");
        }
        const std::string registro = ErrorLog();
        EXPECT_EQ(std::count(registro.begin(), registro.end(), '\n'), caso.fin == nullptr ? 0 : 1);
        for (const ui::RecordedBox& caja : avisos.Shown()) EXPECT_EQ(caja.title, "Autorizando comprobantes");
    }
    vb::SetClock(nullptr);
}

// The configuration is read under the start's notice: a wait for another
// station while it is read shows the notice.
TEST_F(IniciaSesionTest, AWaitWhileTheConfigurationIsReadShowsTheStartsNotice) {
    SetCfg("PERIODO", "7");
    std::vector<bool> respuestas;
    Db().gCnn.SetStatementLogger([&](const std::string& sql) {
        if (respuestas.empty() && vb::Contains(sql, "TA_CONFIGURACION", vb::Compare::Text)) {
            respuestas.push_back(adodb::NoticeWait(std::chrono::milliseconds(800)));
        }
    });

    Start(Line(DbPath()));

    Db().gCnn.SetStatementLogger({});
    EXPECT_EQ(respuestas, std::vector<bool>{true});
    ASSERT_EQ(operator_.Shown().size(), 1u);
    EXPECT_EQ(operator_.Shown()[0].kind, "Waiting");
    EXPECT_EQ(operator_.Shown()[0].prompt,
              "Esperando la base de datos " + DbPath() + ":\notra estación la tiene bloqueada (0 s).");
    EXPECT_TRUE(gConfiguracionLeida);
    EXPECT_EQ(gPeriodo, 7);
    EXPECT_FALSE(adodb::WaitNoticeInstalled());
}

// A configuration file that is no regular file (a FIFO would hold the
// program for good) is reported once; start-up goes on with its defaults.
TEST_F(IniciaSesionTest, AConfigurationFileThatIsAFifoIsReportedAndStartUpGoesOn) {
    ASSERT_EQ(mkfifo(home_.File("ZE000va.INI").c_str(), 0600), 0);
    operator_.AnswerMsgBox(ui::vbOK);
    Start(Line(DbPath()));
    EXPECT_FALSE(exitCode_);
    ASSERT_EQ(operator_.Shown().size(), 1u);
    EXPECT_NE(operator_.Shown()[0].prompt.find("No se lee la configuración: " + home_.File("ZE000va.INI") +
                                               " no es un archivo sino una tubería (FIFO)"),
              std::string::npos)
        << operator_.Shown()[0].prompt;
    EXPECT_NE(ErrorLog().find("no es un archivo sino una tubería (FIFO)"), std::string::npos);
    EXPECT_EQ(vb::CDbl(gEstiloToolbar), 1.0);
    EXPECT_TRUE(Db().gOpenFlag);
    EXPECT_TRUE(gConfiguracionLeida);
}

TEST_F(IniciaSesionTest, RetryingAfterAConnectionErrorGoesThroughTheDialog) {
    const std::string notSqlite = home_.File("x.db");
    testsupport::WriteFile(notSqlite, std::string(2048, 'x'));
    operator_.AnswerMsgBox(ui::vbYes).OnModal([&](QWidget& widget) {
        auto& form = dynamic_cast<frmAcceso&>(widget);
        form.TxtDbName->setText(QString::fromStdString(DbPath()));
        form.bcAceptar->click();
    });
    Start(Line(notSqlite));
    EXPECT_FALSE(exitCode_);
    EXPECT_TRUE(Db().gOpenFlag);
    EXPECT_EQ(Db().gDBName, DbPath());
    EXPECT_TRUE(gConfiguracionLeida);
    EXPECT_EQ(testsupport::ReadFile(notSqlite), std::string(2048, 'x'));
}

TEST_F(IniciaSesionTest, AnOracleServerBuildsTheOracleString) {
    std::string cadena;
    Start("@server=#ORCL;@dbname=" + DbPath() + ";@usuario=ana;@Password=p;w;", cadena);
    // The Oracle data source is the database name (here an SQLite file).
    EXPECT_EQ(cadena, "Provider=OraOLEDB.Oracle.1;Data Source=" + DbPath() + ";User Id=ana;Password=p;");
    EXPECT_EQ(Db().gServidor, "ORCL");
    EXPECT_EQ(Db().gConnString, cadena);
    EXPECT_TRUE(Db().gOpenFlag);
}

TEST_F(IniciaSesionTest, AnOracleSourceThatCannotBeOpenedShowsTheDriversMessage) {
    // Oracle goes through an ODBC data source; none is defined on this machine.
    const testsupport::ScopedEnv noUserDsn("ODBCINI", home_.File("odbc.ini"));
    operator_.AnswerMsgBox(ui::vbNo);
    Start("@server=#ORCL;@dbname=TARVOLIN_NO_SUCH_SOURCE;@usuario=ana;@Password=p;");

    EXPECT_EQ(exitCode_, kSalidaSinConexion);
    EXPECT_FALSE(Db().gOpenFlag);
    ASSERT_EQ(operator_.Shown().size(), 1u);
    const ui::RecordedBox& box = operator_.Shown()[0];
    EXPECT_EQ(box.title, " Error de Conexion a Base de Datos");
    EXPECT_EQ(box.style, ui::vbYesNo | ui::vbCritical);
    // The driver manager's own state and message reach the user.
    EXPECT_NE(box.prompt.find(" Estado de Sql: IM002"), std::string::npos) << box.prompt;
    EXPECT_NE(box.prompt.find("Data source name not found"), std::string::npos) << box.prompt;
    EXPECT_NE(box.prompt.find(" - Desea Intentarlo Nuevamente??? "), std::string::npos);
}

// An ODBC source that does not speak the program's SQL (here the SQLite ODBC
// driver, reached as SQL Server through the driver setting and as Oracle
// through a data source) is told at connection, in one Spanish box with its
// line in the error log, and the program ends: no query ever runs on it.
struct OdbcSource {
    const char* name;
    const char* driverSetting;  // TARVOLIN_ODBC_DRIVER
    const char* server;
    const char* database;  // "<file>" stands for the database file
    const char* refused;
};

void PrintTo(const OdbcSource& c, std::ostream* os) { *os << c.name; }

class OdbcSourceAtStartTest : public IniciaSesionTest, public ::testing::WithParamInterface<OdbcSource> {
protected:
    OdbcSourceAtStartTest() {
        // The SQLite driver reads a data source through libodbcinst, which it
        // loads and unloads with each connection, losing the library's cache
        // of the .ini files (a leak to the sanitizer): kept loaded here.
        static void* const odbcinst = dlopen("libodbcinst.so.2", RTLD_NOW);
        (void)odbcinst;
    }
};

TEST_P(OdbcSourceAtStartTest, NeitherSqlServerNorOracleIsToldInOneBoxAtConnection) {
    const OdbcSource& c = GetParam();
    const std::string file = home_.File("empresa.sqlodbc");
    testsupport::WriteFile(home_.File("odbc.ini"), "[TVPRUEBA]\nDriver=SQLite3\nDatabase=" + file + "\n");
    const testsupport::ScopedEnv userDsn("ODBCINI", home_.File("odbc.ini"));
    const testsupport::ScopedEnv driver("TARVOLIN_ODBC_DRIVER", std::string(c.driverSetting));
    const std::string database = c.database == std::string("<file>") ? file : c.database;
    operator_.AnswerMsgBox(ui::vbNo);
    Start("@server=" + std::string(c.server) + ";@dbname=" + database + ";@usuario=ana;@Password=p;");

    EXPECT_EQ(exitCode_, kSalidaSinConexion);
    EXPECT_FALSE(Db().gOpenFlag);
    EXPECT_EQ(Db().gCnn.State(), 0);
    ASSERT_EQ(operator_.Shown().size(), 1u);
    const ui::RecordedBox& box = operator_.Shown()[0];
    EXPECT_EQ(box.title, " Error de Conexion a Base de Datos");
    const std::string reason = std::string("la conexión ODBC llega a una base SQLite, no a ") + c.refused;
    EXPECT_NE(box.prompt.find("Descripcion: " + reason), std::string::npos) << box.prompt;
    EXPECT_EQ(testsupport::EnglishWordsIn(box.prompt), "") << box.prompt;
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("Rutina: - OpenServerADODB"), std::string::npos) << log;
    EXPECT_NE(log.find(reason), std::string::npos) << log;
    EXPECT_FALSE(gConfiguracionLeida);
}

INSTANTIATE_TEST_SUITE_P(
    Odbc, OdbcSourceAtStartTest,
    ::testing::Values(OdbcSource{"AsSqlServer", "SQLite3", "srv", "<file>", "SQL Server"},
                      OdbcSource{"AsOracle", "", "#ORCL", "TVPRUEBA", "Oracle"}),
    [](const ::testing::TestParamInfo<OdbcSource>& info) { return info.param.name; });

TEST_F(IniciaSesionTest, AnUnwritableDefinitionFileIsReportedAndStartUpGoesOn) {
    // A dangling link: the file does not exist and cannot be created.
    std::filesystem::create_symlink(home_.File("missing/consultas.tsm"), ConsultasPath());
    operator_.AnswerMsgBox(ui::vbOK);
    Start(Line(DbPath()));

    EXPECT_FALSE(exitCode_);
    ASSERT_EQ(operator_.Shown().size(), 1u);
    EXPECT_EQ(operator_.Shown()[0].style & 0xF0, ui::vbCritical);
    EXPECT_NE(operator_.Shown()[0].title.find("IniciaSesion"), std::string::npos);
    EXPECT_NE(ErrorLog().find("IniciaSesion"), std::string::npos) << ErrorLog();
    // The steps that do not depend on the file still ran.
    EXPECT_TRUE(gConfiguracionLeida);
    EXPECT_EQ(Db().gCnn.DefaultDatabase(), DbPath());
}

TEST_F(IniciaSesionTest, AnExistingDefinitionFileIsLeftAlone) {
    testsupport::WriteFile(ConsultasPath(), "x");
    Start(Line(DbPath()));
    EXPECT_EQ(testsupport::ReadFile(ConsultasPath()), "x");
}

TEST_F(IniciaSesionTest, AnOpenConnectionSkipsTheCommandLine) {
    Connect("ana");
    Start("@server=other;@dbname=other.db;@usuario=bob;@Caja=5;");
    EXPECT_FALSE(exitCode_);
    EXPECT_EQ(Db().gDBName, DbPath());
    EXPECT_EQ(gCaja, "");  // the keys were not read
    EXPECT_EQ(gConexionODBC, "DSN=" + DbPath() + "; UID=ana; PWD=");
    EXPECT_TRUE(gConfiguracionLeida);
    EXPECT_EQ(Db().gCnn.DefaultDatabase(), DbPath());
}

TEST_F(IniciaSesionTest, AnEmptyDatabaseNameReadsNoConfiguration) {
    Connect("ana");
    Db().gDBName.clear();
    Db().gCnn.SetDefaultDatabase("before");
    Start("");
    EXPECT_FALSE(gConfiguracionLeida);
    EXPECT_EQ(Db().gCnn.DefaultDatabase(), "");
}

// The database section of the configuration file, for this workstation.
std::string Seccion() {
    const helpers::ClsEstacion& e = helpers::gEstacion();
    return vb::UCase(e.NombrePC()) + "|" + vb::UCase(e.NombreUsuario()) + "BaseDeDatos";
}

TEST_F(IniciaSesionTest, TheConfigurationFileStandsInForAnEmptyLine) {
    const helpers::ClsFunciones& f = helpers::gFunciones();
    testsupport::WriteFile(home_.File("ZE000va.INI"),
                           "[" + Seccion() + "]\nServidor=lo|cal\nDbName=" + DbPath() +
                               "\nUsuario=" + f.CodificaClave("ana") + "\nUserPassWord=" + f.CodificaClave("") +
                               "\n");
    Start("", true);
    EXPECT_FALSE(exitCode_);
    EXPECT_EQ(ModalsShown(), 0u);
    EXPECT_EQ(Db().gServidor, "local");
    EXPECT_EQ(Db().gUsuario, "ana");
    EXPECT_EQ(gCaja, "1");
}

TEST_F(IniciaSesionTest, TheConfigurationFileHasNoBuiltInCredentials) {
    testsupport::WriteFile(home_.File("ZE000va.INI"),
                           "[" + Seccion() + "]\nServidor=local\nDbName=" + DbPath() + "\n");
    operator_.AnswerMsgBox(ui::vbOK);  // no user: on SQLite the log-in is refused
    Start("", true);
    EXPECT_EQ(exitCode_, kSalidaSinConexion);
    EXPECT_EQ(Db().gUsuario, "");
    EXPECT_EQ(Db().gUserPassWord, "");
    EXPECT_EQ(Db().gConnString, "PROVIDER=SQLOLEDB;Server=local;Database =" + DbPath() + ";UId=;Pwd=;");
}

TEST_F(IniciaSesionTest, TheToolbarStyleIsTheLeadingNumber) {
    for (const auto& [value, expected] : {std::pair{"0", 0.0}, {"2.5x", 2.5}, {"abc", 0.0}}) {
        testsupport::WriteFile(home_.File("ZE000va.INI"), "[" + Terminal() + "]\nFlatToolbars=" + value + "\n");
        testing::ResetSession();
        Start(Line(DbPath()));
        EXPECT_EQ(vb::CDbl(gEstiloToolbar), expected) << value;
    }
}

}  // namespace
}  // namespace foundation
