// The main window on a database file reached by another name than the
// file's own: through a symbolic link (the window works on the file every
// other station uses), through a second name of the file (refused at the
// start), and a file replaced or removed under a running window (nothing is
// told done that the file under the name does not hold).
#include <QLabel>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "authorization/frm_autorizar_np_bloq.h"
#include "authorization/tsdbgrid.h"
#include "db/adodb.h"
#include "foundation/db_dll.h"
#include "foundation/session.h"
#include "support.h"
#include "ui/flexgrid.h"
#include "ui/msgbox.h"
#include "vb/text.h"

namespace authorization {
namespace {

constexpr const char* kSegundoNombre = "el archivo de la base de datos tiene otro nombre además de este";
constexpr const char* kYaNoEsElArchivo = "fue reemplazado o borrado mientras el programa lo usaba";

// Writes one byte into a pipe; waits for one. False when the other end closed it.
void Enviar(int fd) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &c, 1);
}
bool Recibir(int fd) {
    char c;
    return read(fd, &c, 1) == 1;
}

// In a process of its own: false, told on stderr, unless `cumple`.
bool Verifica(bool cumple, const std::string& que) {
    if (!cumple) std::fprintf(stderr, "%s\n", que.c_str());
    return cumple;
}

// The program's database in a folder of its own, `datos`, with 30 blocked
// orders in WAL mode (0001-00000001 to 0001-00000030); the window started
// on a name the test gives, as the program starts on its command line.
class ArchivoTest : public ::testing::Test {
protected:
    struct Fin {
        int codigo;
    };
    ArchivoTest() {
        foundation::SetTerminaPrograma([](int codigo) { throw Fin{codigo}; });
        std::filesystem::create_directory(datos_);
        using std::filesystem::perms;
        std::filesystem::permissions(home_.Path(), perms::all);
        std::filesystem::permissions(datos_, perms::all);
        Sql(archivo_, testsupport::ReadFile(testsupport::SourceDir() / "db" / "schema.sql"));
        Sql(archivo_, "PRAGMA journal_mode=WAL; INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('ana', '1');" +
                          Ordenes(30));
    }
    ~ArchivoTest() override {
        foundation::Db().gCnn.Close();
        foundation::Db().gOpenFlag = false;
        foundation::SetTerminaPrograma(nullptr);
    }

    static std::string Ordenes(int n) {
        return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
               ") INSERT INTO V_MV_CPTE (ID, TC, IDCOMPROBANTE, FECHA, FECHAESTFIN, NOMBRE, IMPORTE, OBSERVACIONES, "
               "BLOQUEADA) SELECT i, 'NP', printf('0001-%08d', i), '2024-01-01 00:00:00', '2024-02-01 00:00:00', "
               "'Cliente ' || i, i, 'obs', 1 FROM n;";
    }
    static void Sql(const std::string& archivo, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(archivo.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // What another station reads in the file: the first column of each row.
    static std::vector<std::string> Lee(const std::string& archivo, const std::string& sql) {
        sqlite3* db = nullptr;
        std::vector<std::string> filas;
        if (sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                filas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return filas;
    }

    // Form_Load as main runs it on the file named `nombre`; the exit status,
    // or -1 when it did not end the program.
    int Arranca(FrmAutorizarNPBloq& ventana, const std::string& nombre) {
        std::string programa = "tarvolin";
        std::string linea = "@server=local;@dbname=" + nombre + ";@usuario=ana;@Password=;";
        char* argv[] = {programa.data(), linea.data()};
        foundation::SetLineaComandoProceso(2, argv);
        try {
            ventana.Form_Load();
        } catch (const Fin& fin) {
            return fin.codigo;
        }
        return -1;
    }

    // The texts of a column of the window's list, row by row, but blanks:
    // the orders it shows (their numbers), its record numbers.
    static std::vector<std::string> Columna(FrmAutorizarNPBloq& ventana, int columna) {
        ui::FlexGrid& grid = ventana.TsDbGrid1().MsFlexGrid();
        std::vector<std::string> textos;
        for (int r = 1; r < grid.Rows(); ++r) {
            if (!grid.TextMatrix(r, columna).empty()) textos.push_back(grid.TextMatrix(r, columna));
        }
        return textos;
    }
    static std::vector<std::string> Mostradas(FrmAutorizarNPBloq& ventana) { return Columna(ventana, 2); }
    static std::vector<std::string> Numeros(FrmAutorizarNPBloq& ventana) { return Columna(ventana, 0); }
    static std::string Etiqueta(FrmAutorizarNPBloq& ventana) {
        return ventana.TsDbGrid1().findChild<QLabel*>("lblPaginas")->text().simplified().toStdString();
    }
    // Selects the rows `desde` to `hasta` of the page shown.
    static void Selecciona(FrmAutorizarNPBloq& ventana, int desde, int hasta) {
        ventana.TsDbGrid1().MsFlexGrid().SetRow(desde);
        ventana.TsDbGrid1().MsFlexGrid().SetRowSel(hasta);
    }
    // F2 on the rows selected, answering "Sí" (and, `conAviso`, OK to the
    // box of the orders left).
    void Autoriza(FrmAutorizarNPBloq& ventana, bool conAviso = false) {
        operador_.AnswerMsgBox(ui::vbYes);
        if (conAviso) operador_.AnswerMsgBox(ui::vbOK);
        ventana.Form_KeyDown(ui::vk::F1 + 1, 0);
    }
    std::vector<std::string> LineasDelLog() const { return testsupport::ReadLines(home_.Path() / "TSERR.LOG"); }

    testsupport::TempDir home_;
    testsupport::ScopedEnv homeEnv_{"TARVOLIN_HOME", home_.Path().string()};
    std::filesystem::path datos_ = home_.Path() / "datos";
    std::string archivo_ = (datos_ / "empresa.db").string();
    testsupport::TempDir otraCarpeta_;
    ui::ScriptedOperator operador_;
};

// ---- A symbolic link -------------------------------------------------------------------------

// How the window names the file: by a link beside it, or from another folder.
class ArchivoPorEnlace : public ArchivoTest, public ::testing::WithParamInterface<bool> {
protected:
    std::string Enlace() {
        const std::filesystem::path enlace = GetParam() ? otraCarpeta_.Path() / "empresa.db" : datos_ / "acceso.db";
        std::filesystem::create_symlink(GetParam() ? std::filesystem::path(archivo_) : "empresa.db", enlace);
        return enlace.string();
    }
};

// A window started through a link authorizes orders in the file every other
// station uses: the file's own log holds them, and nothing lies beside the
// link. A station that may only read, started through the link while this
// one holds the file with those orders only in its log, shows the list
// without them, and its label the pages the list has.
TEST_P(ArchivoPorEnlace, TheWindowWorksOnTheFileTheOtherStationsUse) {
    const std::string enlace = Enlace();
    int abierta[2], vista[2];
    for (int* p : {abierta, vista}) ASSERT_EQ(pipe(p), 0);
    // The station that may only read is started before this one opens the
    // file, so that it shares none of this process's hold on it.
    const int lectora = testsupport::InProcessAsAnotherUser([&] {
        close(abierta[1]);
        close(vista[0]);
        if (!Recibir(abierta[0])) return false;
        foundation::Db().gCnn.Open("Provider=SQLOLEDB;Data Source=" + enlace);
        FrmAutorizarNPBloq ventana;
        ventana.CmdCargar_Click();
        const std::vector<std::string> mostradas = Mostradas(ventana);
        bool ok = Verifica(foundation::Db().gCnn.ReadOnly(), "the station may write");
        ok = Verifica(mostradas.size() == 10 && mostradas.front() == "0001-00000011",
                      "first shown: " + (mostradas.empty() ? std::string("none") : mostradas.front())) &&
             ok;
        ok = Verifica(Etiqueta(ventana) == "Página 1 de 2", "label: " + Etiqueta(ventana)) && ok;
        Enviar(vista[1]);
        return ok;
    });
    close(abierta[0]);
    close(vista[1]);
    std::filesystem::permissions(archivo_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);

    FrmAutorizarNPBloq ventana;
    ASSERT_EQ(Arranca(ventana, enlace), -1);
    EXPECT_FALSE(foundation::Db().gCnn.ReadOnly());
    foundation::Db().gCnn.Execute("PRAGMA wal_autocheckpoint=0");
    Selecciona(ventana, 1, 10);
    Autoriza(ventana);
    EXPECT_EQ(operador_.Shown().size(), 1u) << "only the question";
    EXPECT_EQ(Mostradas(ventana).front(), "0001-00000011");
    EXPECT_EQ(Lee(archivo_, "SELECT COUNT(*) FROM V_MV_CPTE WHERE BLOQUEADA = 0"), std::vector<std::string>{"10"});
    EXPECT_EQ(Lee(archivo_, "SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE TIPO_ACCION = 'AO'"),
              std::vector<std::string>{"10"});
    EXPECT_GT(std::filesystem::file_size(archivo_ + "-wal"), 0u);
    for (const char* lado : {"-wal", "-shm", "-journal"}) {
        EXPECT_FALSE(std::filesystem::exists(enlace + lado)) << lado;
    }
    Enviar(abierta[1]);
    EXPECT_TRUE(Recibir(vista[0]));
    close(abierta[1]);
    close(vista[0]);
    EXPECT_TRUE(testsupport::EndedWell(lectora));
}

INSTANTIATE_TEST_SUITE_P(Enlaces, ArchivoPorEnlace, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FromAnotherFolder" : "BesideIt");
                         });

// ---- A second name -----------------------------------------------------------------------------

// A file with a second name is refused at the start, by a station that may
// write and by one that may only read: one box says what to do, its line
// in the error log names the file, and "No" ends the program with every
// byte as it was.
TEST_F(ArchivoTest, AFileWithASecondNameIsRefusedAtTheStartWithOneBox) {
    const std::string segundo = otraCarpeta_.File("respaldo.db");
    ASSERT_EQ(link(archivo_.c_str(), segundo.c_str()), 0);
    const std::string antes = testsupport::ReadFile(archivo_);
    // Whether the start was refused as it must be; told on stderr otherwise.
    const auto rehusada = [&] {
        operador_.ClearShown();
        operador_.AnswerMsgBox(ui::vbNo);
        std::filesystem::remove(home_.Path() / "TSERR.LOG");
        FrmAutorizarNPBloq ventana;
        bool ok = Verifica(Arranca(ventana, archivo_) == foundation::kSalidaSinConexion, "the program went on");
        const std::vector<ui::RecordedBox> cajas = operador_.Shown();
        ok = Verifica(cajas.size() == 1, std::to_string(cajas.size()) + " boxes") && ok;
        const std::string texto = cajas.empty() ? "" : cajas[0].prompt;
        ok = Verifica(texto.find(kSegundoNombre) != std::string::npos &&
                          texto.find("cp empresa.db copia && mv copia empresa.db") != std::string::npos,
                      texto) &&
             ok;
        const std::vector<std::string> log = LineasDelLog();
        ok = Verifica(log.size() == 1 && log[0].find(archivo_ + " tiene 2 nombres") != std::string::npos,
                      log.empty() ? "no log line" : log[0]) &&
             ok;
        for (const char* lado : {"-wal", "-shm", "-journal"}) {
            ok = Verifica(!std::filesystem::exists(archivo_ + lado), std::string(lado) + " made") && ok;
        }
        return Verifica(testsupport::ReadFile(archivo_) == antes, "the file changed") && ok;
    };
    EXPECT_TRUE(rehusada());
    std::filesystem::permissions(archivo_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    EXPECT_TRUE(testsupport::AsAnotherUser(rehusada));
}

// ---- A file replaced or removed under the window --------------------------------------------------

// What is done to the file under a running window.
struct Sustitucion {
    const char* name;
    void (*act)(const std::string& archivo, const std::string& restore);
    bool copia;  // the name stands for the copy after it
};

constexpr Sustitucion kSustituciones[] = {
    {"a copy renamed into its place",
     [](const std::string& archivo, const std::string& restore) { std::filesystem::rename(restore, archivo); },
     true},
    {"removed", [](const std::string& archivo, const std::string&) { std::filesystem::remove(archivo); }, false},
};

void PrintTo(const Sustitucion& sustitucion, std::ostream* os) { *os << sustitucion.name; }

class ArchivoSustituido : public ArchivoTest, public ::testing::WithParamInterface<Sustitucion> {
protected:
    ArchivoSustituido() {
        Sql(restore_, testsupport::ReadFile(testsupport::SourceDir() / "db" / "schema.sql"));
        Sql(restore_, "PRAGMA journal_mode=WAL; INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('ana', '1');" +
                          Ordenes(3));
    }
    std::string restore_ = (datos_ / "restore.db").string();
};

// F2 over ten orders once the file was replaced or removed under a window
// that had authorized an order before: nothing is written and no order is
// told authorized; one box says what happened, with every order under the
// reason, and that the program must be opened again; the copy under the
// name stays as it was. F1 then says so once, and the list shows no order
// and no page, its empty row no record number.
TEST_P(ArchivoSustituido, F2TellsNoOrderAuthorizedAndF1SaysWhyOnce) {
    FrmAutorizarNPBloq ventana;
    ASSERT_EQ(Arranca(ventana, archivo_), -1);
    Selecciona(ventana, 1, 1);
    Autoriza(ventana);
    ASSERT_EQ(Lee(archivo_, "SELECT COUNT(*) FROM V_MV_CPTE WHERE BLOQUEADA = 0"), std::vector<std::string>{"1"});
    operador_.ClearShown();
    ASSERT_EQ(Mostradas(ventana).size(), 10u);
    const std::string copia = testsupport::ReadFile(restore_);
    Selecciona(ventana, 1, 10);
    GetParam().act(archivo_, restore_);

    Autoriza(ventana, true);
    const std::vector<ui::RecordedBox> cajas = operador_.Shown();
    ASSERT_EQ(cajas.size(), 2u) << "the question, and one box after it";
    EXPECT_EQ(cajas[1].prompt.rfind("Comprobantes autorizados: 0 de 10. No autorizados: 10.", 0), 0u)
        << cajas[1].prompt;
    EXPECT_NE(cajas[1].prompt.find(kYaNoEsElArchivo), std::string::npos) << cajas[1].prompt;
    EXPECT_NE(cajas[1].prompt.find("vuelva a abrirlo"), std::string::npos) << cajas[1].prompt;
    if (GetParam().copia) {
        EXPECT_EQ(testsupport::ReadFile(archivo_), copia);
    } else {
        EXPECT_FALSE(std::filesystem::exists(archivo_));
    }

    operador_.ClearShown();
    for (int i = 0; i < 4; ++i) operador_.AnswerMsgBox(ui::vbAbort);
    ventana.Form_KeyDown(ui::vk::F1, 0);
    ASSERT_EQ(operador_.Shown().size(), 1u);
    EXPECT_NE(operador_.Shown()[0].prompt.find(kYaNoEsElArchivo), std::string::npos) << operador_.Shown()[0].prompt;
    EXPECT_TRUE(Mostradas(ventana).empty());
    EXPECT_TRUE(Numeros(ventana).empty()) << "an empty row bears no record number";
    EXPECT_EQ(Etiqueta(ventana), "Página 0 de 0");
    const std::vector<std::string> log = LineasDelLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(archivo_), std::string::npos) << log.back();
}

// A station that may only read, showing the list, when the file is replaced
// or removed: its watch takes it for a change, and F1 says once that the
// file is no longer the one the program opened, the list showing no order.
// A copy written over the file in place is the same file with other
// contents: F1 shows them.
TEST_P(ArchivoSustituido, AStationThatMayOnlyReadTellsTheTruthAtItsNextLoad) {
    for (const std::string& archivo : {archivo_, restore_}) {
        std::filesystem::permissions(archivo, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
    }
    int lista[2], hecho[2];
    for (int* p : {lista, hecho}) ASSERT_EQ(pipe(p), 0);
    const std::string copia = testsupport::ReadFile(restore_);
    const int lectora = testsupport::InProcessAsAnotherUser([&] {
        close(lista[0]);
        close(hecho[1]);
        foundation::Db().gCnn.Open("Provider=SQLOLEDB;Data Source=" + archivo_);
        FrmAutorizarNPBloq ventana;
        ventana.CmdCargar_Click();
        bool ok = Verifica(Mostradas(ventana).size() == 10, "no list");
        const std::optional<adodb::ChangeMark> marca = foundation::Db().gCnn.CurrentChangeMark();
        Enviar(lista[1]);
        if (!Recibir(hecho[0])) return false;
        ok = Verifica(foundation::Db().gCnn.CurrentChangeMark() != marca, "the mark stayed put") && ok;
        operador_.ClearShown();
        for (int i = 0; i < 4; ++i) operador_.AnswerMsgBox(ui::vbAbort);
        ventana.Form_KeyDown(ui::vk::F1, 0);
        const std::vector<ui::RecordedBox> cajas = operador_.Shown();
        ok = Verifica(cajas.size() == 1 && cajas[0].prompt.find(kYaNoEsElArchivo) != std::string::npos,
                      cajas.empty() ? "no box" : cajas[0].prompt) &&
             ok;
        ok = Verifica(Mostradas(ventana).empty() && Numeros(ventana).empty(), "rows left") && ok;
        return Verifica(Etiqueta(ventana) == "Página 0 de 0", "label: " + Etiqueta(ventana)) && ok;
    });
    close(lista[1]);
    close(hecho[0]);
    if (Recibir(lista[0])) {
        GetParam().act(archivo_, restore_);
        Enviar(hecho[1]);
    }
    close(lista[0]);
    close(hecho[1]);
    EXPECT_TRUE(testsupport::EndedWell(lectora));
}

INSTANTIATE_TEST_SUITE_P(Sustituciones, ArchivoSustituido, ::testing::ValuesIn(kSustituciones),
                         [](const ::testing::TestParamInfo<Sustitucion>& info) {
                             return std::string(info.param.copia ? "ACopyRenamedIntoItsPlace" : "Removed");
                         });

// A copy written over the file in place, under a station that may only
// read: the same file with other contents, which its next load shows.
TEST_F(ArchivoTest, AStationThatMayOnlyReadShowsACopyWrittenOverTheFile) {
    const std::string restore = (datos_ / "restore.db").string();
    Sql(restore, testsupport::ReadFile(testsupport::SourceDir() / "db" / "schema.sql"));
    Sql(restore, "INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('ana', '1');" + Ordenes(3));
    std::filesystem::permissions(archivo_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    int lista[2], hecho[2];
    for (int* p : {lista, hecho}) ASSERT_EQ(pipe(p), 0);
    const int lectora = testsupport::InProcessAsAnotherUser([&] {
        close(lista[0]);
        close(hecho[1]);
        foundation::Db().gCnn.Open("Provider=SQLOLEDB;Data Source=" + archivo_);
        FrmAutorizarNPBloq ventana;
        ventana.CmdCargar_Click();
        bool ok = Verifica(Mostradas(ventana).size() == 10, "no list");
        Enviar(lista[1]);
        if (!Recibir(hecho[0])) return false;
        operador_.ClearShown();
        ventana.Form_KeyDown(ui::vk::F1, 0);
        ok = Verifica(operador_.Shown().empty(), "a box") && ok;
        ok = Verifica(Mostradas(ventana).size() == 3, std::to_string(Mostradas(ventana).size()) + " orders shown") && ok;
        return Verifica(Etiqueta(ventana) == "Página 1 de 1", "label: " + Etiqueta(ventana)) && ok;
    });
    close(lista[1]);
    close(hecho[0]);
    if (Recibir(lista[0])) {
        std::filesystem::copy_file(restore, archivo_, std::filesystem::copy_options::overwrite_existing);
        Enviar(hecho[1]);
    }
    close(lista[0]);
    close(hecho[1]);
    EXPECT_TRUE(testsupport::EndedWell(lectora));
}

}  // namespace
}  // namespace authorization
