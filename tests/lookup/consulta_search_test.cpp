// ConsultaSearch: the statement it builds (definition file, fallback,
// statement path), what it hands the dialogs and what it resets afterwards.
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/consultas_file.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "lookup_fixture.h"
#include "support.h"
#include "vb/text.h"

namespace lookup {
namespace {

using foundation::RegistroConsulta;

// What the list dialog was given when it showed.
struct Mostrado {
    // Cut from SQLInicial by dropping its last character, so the expected statements in the cases
    // carry no trailing blank.
    std::string sentencia;  // the statement, without the blank its load appends
    std::string filtroInicial;
    std::string campoBusqueda;
    std::string campoDevuelto;
    bool checkBoxes = false;
    bool usaCantidades = false;
    bool ordenarPorLwv = false;
    bool like = false;
    std::string valoresDefault;
    std::string muestraStock;
    vb::Variant stkNivel1;
    ColeccionPtr cmpsDevueltos;
};

// Fixture that seeds customers and families and creates four bare tables; the T_ tables are the
// ones the fallback cases (no definition record) build their statements from.
class ConsultaSearchTest : public testing::LookupDbTest {
protected:
    ConsultaSearchTest() {
        // C2 has DADA_DE_BAJA = 1, so the customers' default filter Dada_De_Baja = 0 drops it; C3
        // 'Zeta' is the only name that starts with "Zet", which the dialog tests type.
        Run("INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO, DADA_DE_BAJA) VALUES "
            "('C1', 'Acme', 'Ana', 0), ('C2', 'Baja SA', 'Beto', 1), ('C3', 'Zeta', 'Ciro', 0)");
        Run("INSERT INTO V_TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('01', 'Bebidas'), ('02', 'Almacen')");
        // Fields after ID are CODIGO, NOMBRE, PRECIO; the fallback lists them in reverse,
        // PRECIO,NOMBRE,CODIGO, and searches on NOMBRE.
        Run("CREATE TABLE T_PRECIOS (ID INTEGER PRIMARY KEY, CODIGO VARCHAR(10), NOMBRE VARCHAR(50), PRECIO MONEY)");
        // Has no NOMBRE field, so the fallback searches on CODIGO, replacing whatever search
        // column the caller passed.
        Run("CREATE TABLE T_CODIGOS (ID INTEGER PRIMARY KEY, CODIGO VARCHAR(10), PRECIO MONEY)");
        // Only ID and FECHAHORA_GRABACION, neither of which the fallback keeps, so the statement
        // selects " * " and has no ORDER BY.
        Run("CREATE TABLE T_SOLO_ID (ID INTEGER PRIMARY KEY, FECHAHORA_GRABACION DATETIME)");
        // DETALLE comes before ID and NOMBRE sits between other fields; the fallback lists
        // OTRO,NOMBRE,DETALLE and searches NOMBRE.
        Run("CREATE TABLE T_NOMBRES (DETALLE VARCHAR(10), ID INTEGER, NOMBRE VARCHAR(10), OTRO INT)");
    }

    // The service, created on first use (after the test's configuration keys).
    Lib_ClsCons3& Servicio() {
        // Every helper reaches the service through here, so a test's SetCfg calls made before its
        // first Servicio() call are in place when the service is built.
        if (!servicio_) servicio_ = std::make_unique<Lib_ClsCons3>();
        return *servicio_;
    }

    // Turns the definition file on, with these records.
    void Definiciones(const std::vector<RegistroConsulta>& registros) {
        // Records are written back to back in the given order; order matters when two records name
        // the same table, as in the refused-supplier test.
        std::string bytes;
        for (const RegistroConsulta& r : registros) bytes += foundation::RegistroConsultaABytes(r);
        DefinicionesEnBytes(bytes);
    }
    void DefinicionesEnBytes(const std::string& bytes) {
        // Rewrites the file on each call, so a loop that calls this again replaces the previous
        // records rather than adding to them.
        testsupport::WriteFile(home_.Path() / foundation::kArchivoConsultas, bytes);
        // Both settings are needed for ConsultaSearch to read the file; tests that never call this
        // get the fallback statements.
        Servicio().gUsarMascarasConsultas = true;
        Servicio().gRutaMascaraConsultas = home_.File(foundation::kArchivoConsultas);
    }

    // Expects the list dialog; records what it was given, then runs `accion`
    // on it (by default it only closes).
    void AlMostrarLista(std::function<void(Lib_FrmCons3&)> accion = {}) {
        // The dynamic_cast on a reference throws std::bad_cast if some other widget (the tree
        // dialog) is shown, which fails the test instead of recording wrong data.
        operator_.OnModal([this, accion = std::move(accion)](QWidget& w) {
            auto& lista = dynamic_cast<Lib_FrmCons3&>(w);
            Mostrado m;
            // Drops the final character of SQLInicial, which is the blank the dialog's load
            // appends.
            m.sentencia = lista.SQLInicial().substr(0, lista.SQLInicial().size() - 1);
            m.filtroInicial = lista.FiltroInicial;
            m.campoBusqueda = lista.CampoBusqueda;
            m.campoDevuelto = lista.CampoDevuelto;
            m.checkBoxes = lista.CheckBoxes;
            m.usaCantidades = lista.UsaCantidades;
            m.ordenarPorLwv = lista.OrdenarPorLwv;
            m.like = lista.CfgUsaConsultaLIKE;
            m.valoresDefault = lista.ValoresDefault;
            m.muestraStock = lista.MuestraStock;
            m.stkNivel1 = lista.StkNivel1;
            m.cmpsDevueltos = lista.CmpsDevueltos;
            // Recorded before `accion` runs, so it holds what the service handed over, not what
            // the simulated operator then changed.
            mostrado_ = m;
            if (accion) accion(lista);
        });
    }

    // Null until the first Servicio() call; each test gets its own fixture and so its own service.
    std::unique_ptr<Lib_ClsCons3> servicio_;
    // Empty until a list dialog shows; tests assert it to prove the dialog opened, and loops reset
    // it between passes.
    std::optional<Mostrado> mostrado_;
};

// ---- The statement --------------------------------------------------------------------------

struct CasoSentencia {
    const char* nombre;
    std::vector<RegistroConsulta> registros;  // empty: the definition file is off
    std::string sql;
    std::string campoBusqueda;  // the caller's value
    // Passed by pointer; ConsultaSearch may rewrite it (see WhereIsWrappedForTheCaller).
    std::string where;
    // An optional statement that replaces the fallback but loses to a definition record.
    std::string opcional;
    std::string sentencia;      // the statement the dialog runs
    std::string campoDespues;   // the caller's CampoBusqueda afterwards
};

// Lets the case table below use the default records in its initialisers.
std::vector<RegistroConsulta> PorDefecto() { return foundation::RegistrosConsultasPorDefecto(); }

// With a full SELECT the text is kept and only V_MA_ARTICULOS is renamed to VT_MA_ARTICULOS, in
// any case, with where not applied; with a bare table name the statement is built from the record
// or the fallback. Example: " VT_CLIENTES " with where "CODIGO = 'C2'" trims the name and puts "
// (CODIGO = 'C2') " in place of the default filter.
const std::vector<CasoSentencia> kCasosSentencia = {
    {"StatementKeepsItsText", {}, "SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES", "X", "CODIGO = 'C1'", "",
     "SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES", "X"},
    {"StatementReadsTheArticleView", PorDefecto(), "SELECT IDARTICULO FROM V_MA_ARTICULOS", "", "", "",
     "SELECT IDARTICULO FROM VT_MA_ARTICULOS", ""},
    {"LowerCaseStatementToo", {}, "select idarticulo from v_ma_articulos", "", "", "",
     "select idarticulo from VT_MA_ARTICULOS", ""},
    {"CustomersGetTheirDefaultFilter", PorDefecto(), "VT_CLIENTES", "", "", "",
     "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
     "RAZON_SOCIAL"},
    {"WhereReplacesTheDefaultFilter", PorDefecto(), " VT_CLIENTES ", "", "CODIGO = 'C2'", "",
     "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES WHERE  (CODIGO = 'C2')  ORDER BY RAZON_SOCIAL",
     "RAZON_SOCIAL"},
    {"TableNamesMatchWithoutCase", PorDefecto(), "vt_proveedores", "", "", "",
     "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
     "RAZON_SOCIAL"},
    {"ArticlesReadTheViewWithoutSuspended", PorDefecto(), "V_MA_ARTICULOS", "", "", "",
     "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION",
     "DESCRIPCION"},
    {"ArticlesKeepTheRecordsFilter",
     {{"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", "PUNTOPEDIDO > 0"}},
     "V_MA_ARTICULOS", "", "", "",
     "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS WHERE PUNTOPEDIDO > 0 ORDER BY DESCRIPCION",
     "DESCRIPCION"},
    {"TheCallersSearchColumnOrders", PorDefecto(), "VT_CLIENTES", "CODIGO", "", "",
     "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY CODIGO",
     "CODIGO"},
    {"ASingleColumnWithASearchColumn", {{"F", "V_TA_FAMILIAS", "|DESCRIPCION|", ""}}, "V_TA_FAMILIAS",
     "DESCRIPCION", "", "", "SELECT TOP 1000 DESCRIPCION FROM V_TA_FAMILIAS ORDER BY DESCRIPCION", "DESCRIPCION"},
    {"TheRepeatedTechniciansRecord", PorDefecto(), "V_TA_TECNICOS", "", "", "",
     "SELECT TOP 1000 NOMBRE,IDTECNICO FROM V_TA_TECNICOS ORDER BY NOMBRE", "NOMBRE"},
    {"NoRecordTakesTheTablesFields", PorDefecto(), "V_TA_FAMILIAS", "", "", "",
     "SELECT TOP 1000 DESCRIPCION,IDFAMILIA FROM V_TA_FAMILIAS ORDER BY DESCRIPCION", "DESCRIPCION"},
    {"FallbackNamesInReverseOrder", {}, "T_PRECIOS", "", "", "",
     "SELECT TOP 1000 PRECIO,NOMBRE,CODIGO FROM T_PRECIOS ORDER BY NOMBRE", "NOMBRE"},
    {"FallbackSearchesTheFirstFieldKept", {}, "T_CODIGOS", "X", "", "",
     "SELECT TOP 1000 PRECIO,CODIGO FROM T_CODIGOS ORDER BY CODIGO", "CODIGO"},
    {"FallbackSearchesTheLastNameField", {}, "T_NOMBRES", "", "", "",
     "SELECT TOP 1000 OTRO,NOMBRE,DETALLE FROM T_NOMBRES ORDER BY NOMBRE", "NOMBRE"},
    {"FallbackAppliesWhere", {}, "T_PRECIOS", "", "PRECIO > 1", "",
     "SELECT TOP 1000 PRECIO,NOMBRE,CODIGO FROM T_PRECIOS WHERE  (PRECIO > 1)  ORDER BY NOMBRE", "NOMBRE"},
    {"FallbackWithoutFieldsHasNoOrder", {}, "T_SOLO_ID", "", "", "", "SELECT TOP 1000  *  FROM T_SOLO_ID", ""},
    {"OptionalStatementReplacesTheFallback", {}, "T_PRECIOS", "", "", "SELECT CODIGO FROM T_PRECIOS",
     "SELECT CODIGO FROM T_PRECIOS", ""},
    {"ARecordWinsOverTheOptionalStatement", PorDefecto(), "VT_CLIENTES", "", "", "SELECT CODIGO FROM T_PRECIOS",
     "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
     "RAZON_SOCIAL"},
};

// Makes gtest print only the case's name when a case fails, instead of the struct's raw bytes.
void PrintTo(const CasoSentencia& caso, std::ostream* os) { *os << caso.nombre; }

class SentenciaTest : public ConsultaSearchTest, public ::testing::WithParamInterface<CasoSentencia> {};

TEST_P(SentenciaTest, BuildsTheStatement) {
    const CasoSentencia& caso = GetParam();
    // An empty record list leaves the definition file off, so only the fallback or the optional
    // statement can apply.
    if (!caso.registros.empty()) Definiciones(caso.registros);
    // Copies, because ConsultaSearch writes back through the campo and where pointers.
    std::string campo = caso.campoBusqueda;
    std::string where = caso.where;
    AlMostrarLista();
    // No returned-columns collection and an empty initial filter; only the statement inputs vary
    // between cases.
    Servicio().ConsultaSearch(caso.sql, nullptr, "", &campo, &where, caso.opcional);
    ASSERT_TRUE(mostrado_);
    EXPECT_EQ(mostrado_->sentencia, caso.sentencia);
    // The chosen search column must reach both the caller's variable and the dialog's
    // CampoBusqueda.
    EXPECT_EQ(campo, caso.campoDespues);
    EXPECT_EQ(mostrado_->campoBusqueda, caso.campoDespues);
    // None of these cases is refused, so no message box is expected.
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

INSTANTIATE_TEST_SUITE_P(ConsultaSearch, SentenciaTest, ::testing::ValuesIn(kCasosSentencia),
                         [](const auto& info) { return std::string(info.param.nombre); });

// By these pairs, an empty or one-word where is left as is, and so is one that begins with '(',
// while " (a = 1)" begins with a blank and is wrapped again.
TEST_F(ConsultaSearchTest, WhereIsWrappedForTheCaller) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"", ""},
        {"x", "x"},
        {"  x ", "  x "},
        {"a = 1", " (a = 1) "},
        {"(a = 1) OR b = 2", "(a = 1) OR b = 2"},
        {" (a = 1)", " ( (a = 1)) "},
    };
    for (const auto& [antes, despues] : casos) {
        std::string where = antes;
        // Re-armed on each pass, one handler for each search's dialog.
        AlMostrarLista();
        // A full SELECT, so the wrapped where is not put into the statement; only the caller's
        // string is rewritten.
        Servicio().ConsultaSearch("SELECT CODIGO FROM VT_CLIENTES", nullptr, "", nullptr, &where);
        EXPECT_EQ(where, despues) << antes;
    }
}

// A missing, empty, zero, non-numeric or too-large TopConsArt gives 1000; "7 filas" yields its
// leading 7; halves round to the even neighbour, so 12.5 gives 12 and 13.5 gives 14.
TEST_F(ConsultaSearchTest, TheRowCapComesFromTopConsArt) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> casos = {
        {std::nullopt, "1000"}, {"", "1000"}, {"0", "1000"}, {"abc", "1000"},  {"250", "250"},
        {"12.5", "12"},         {"13.5", "14"}, {"7 filas", "7"}, {"99999999999", "1000"},
    };
    Definiciones(PorDefecto());
    for (const auto& [valor, tope] : casos) {
        // Clears the table on each pass so a previous value does not linger and nullopt means the
        // key is absent.
        Run("DELETE FROM TA_CONFIGURACION");
        if (valor) SetCfg("TopConsArt", *valor);
        AlMostrarLista();
        Servicio().ConsultaSearch("VT_CLIENTES");
        ASSERT_TRUE(mostrado_);
        // Checks only the cap and the first column, which the customers' default record puts
        // first.
        EXPECT_TRUE(vb::StartsWith(mostrado_->sentencia, "SELECT TOP " + tope + " RAZON_SOCIAL"))
            << (valor ? *valor : "missing") << ": " << mostrado_->sentencia;
    }
}

TEST_F(ConsultaSearchTest, DefinitionTablesIgnoreCharacters0And255) {
    // A record with an empty table field; the bytes below put the table name in afterwards.
    RegistroConsulta registro{"CLIENTES", "", "|CODIGO|RAZON_SOCIAL|", ""};
    std::string bytes = foundation::RegistroConsultaABytes(registro);
    // The explicit length 14 is needed because a std::string built from a char pointer would stop
    // at the first '\0'.
    bytes.replace(100, 14, std::string("\0VT_CLIENTES\xFF\0", 14));
    DefinicionesEnBytes(bytes);
    AlMostrarLista();
    Servicio().ConsultaSearch("VT_CLIENTES");
    ASSERT_TRUE(mostrado_);
    // The record's two fields keep their order and the first becomes the search column; with an
    // empty record filter, the customers' Dada_De_Baja = 0 still applies.
    EXPECT_EQ(mostrado_->sentencia,
              "SELECT TOP 1000 CODIGO,RAZON_SOCIAL FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY CODIGO");
}

// Each setting leaves no usable record, so every pass must build the T_PRECIOS fallback statement.
TEST_F(ConsultaSearchTest, ADefinitionFileThatCannotBeReadHasNoRecord) {
    const std::vector<std::function<void()>> archivos = {
        // Missing.
        [this] {
            Servicio().gUsarMascarasConsultas = true;
            Servicio().gRutaMascaraConsultas = home_.File("no_existe.tsm");
        },
        // A folder.
        [this] {
            // A directory with the file's name, so reading it as a file fails.
            std::filesystem::create_directory(home_.Path() / "carpeta.tsm");
            Servicio().gUsarMascarasConsultas = true;
            Servicio().gRutaMascaraConsultas = home_.File("carpeta.tsm");
        },
        // Empty, and a short record.
        [this] { DefinicionesEnBytes(""); },
        [this] { DefinicionesEnBytes(std::string(150, ' ')); },
    };
    for (const auto& preparar : archivos) {
        preparar();
        AlMostrarLista();
        Servicio().ConsultaSearch("T_PRECIOS");
        ASSERT_TRUE(mostrado_);
        EXPECT_EQ(mostrado_->sentencia, "SELECT TOP 1000 PRECIO,NOMBRE,CODIGO FROM T_PRECIOS ORDER BY NOMBRE");
        // Reset so the next pass's ASSERT_TRUE proves that pass's own dialog showed.
        mostrado_.reset();
    }
}

// A record with one column or none ("|CODIGO|", "", "||") and no search column from the caller is
// refused; compare ASingleColumnWithASearchColumn, where DESCRIPCION was passed.
TEST_F(ConsultaSearchTest, ARecordWithOneColumnNeedsASearchColumn) {
    for (const char* campos : {"|CODIGO|", "", "||"}) {
        // Rewrites the definition file for each pass's column list.
        Definiciones({{"T", "VT_CLIENTES", campos, ""}});
        auto cmps = std::make_shared<Coleccion>(Coleccion{vb::Variant("CODIGO")});
        std::string campo;
        std::string where = "a = 1";
        Servicio().Checks = true;
        Servicio().CampoDevuelto = "CODIGO";
        // Clears what earlier passes showed, so Boxes counts only this pass's message.
        operator_.ClearShown();
        operator_.AnswerMsgBox(ui::vbOK);
        Servicio().ConsultaSearch("VT_CLIENTES", &cmps, "", &campo, &where);
        const auto cajas = Boxes("MsgBox");
        ASSERT_EQ(cajas.size(), 1U) << campos;
        EXPECT_EQ(cajas[0].prompt, "Debe configurar la consulta para esta tabla");
        EXPECT_EQ(cajas[0].title, "Aviso al operador");
        EXPECT_EQ(cajas[0].style, ui::vbInformation + ui::vbOKOnly);
        EXPECT_TRUE(Boxes("ShowModal").empty());
        // A refused search changes none of Checks, CampoDevuelto, the collection or campo, unlike
        // an accepted one.
        EXPECT_TRUE(Servicio().Checks);
        EXPECT_EQ(Servicio().CampoDevuelto, "CODIGO");
        ASSERT_TRUE(cmps);
        EXPECT_EQ(cmps->size(), 1U);
        EXPECT_EQ(campo, "");
    }
}

// A supplier lookup refused after a customer was chosen hands back nothing of
// the customer, and leaves the caller's variables as they were.
TEST_F(ConsultaSearchTest, ARefusedLookupAfterAChosenOneHandsBackNothing) {
    std::vector<RegistroConsulta> registros = PorDefecto();
    // Placed ahead of the default records, so this one-column record is the one used for
    // VT_PROVEEDORES and the search is refused.
    registros.insert(registros.begin(), {"PROVEEDORES", "VT_PROVEEDORES", "|CODIGO|", ""});
    Definiciones(registros);
    Servicio().CampoDevuelto = "CODIGO";
    AlMostrarLista([](Lib_FrmCons3& lista) {
        // "Zet" selects Zeta, so the first search returns C3 and fills Valores.
        lista.CmbSearch[0]->setEditText("Zet");
        lista.CmdAceptar->click();
    });
    auto cmpsCliente = std::make_shared<Coleccion>(Coleccion{vb::Variant("RAZON_SOCIAL")});
    Servicio().ConsultaSearch("VT_CLIENTES", &cmpsCliente);
    ASSERT_EQ(Servicio().ValorDevuelto, vb::Variant("C3  "));
    ASSERT_TRUE(Servicio().Valores);
    ASSERT_FALSE(Servicio().Valores->empty());

    // Second search: these inputs are set as a caller would set them, to show the refusal leaves
    // them all alone.
    operator_.ClearShown();
    operator_.AnswerMsgBox(ui::vbOK);
    Servicio().CampoDevuelto = "CODIGO";
    Servicio().Checks = true;
    auto cmps = std::make_shared<Coleccion>(Coleccion{vb::Variant("RAZON_SOCIAL")});
    std::string campo;
    std::string where = "CODIGO <> 'P9'";
    Servicio().ConsultaSearch("VT_PROVEEDORES", &cmps, "Ze", &campo, &where);
    ASSERT_EQ(Boxes("MsgBox").size(), 1U);
    EXPECT_EQ(Boxes("MsgBox")[0].prompt, "Debe configurar la consulta para esta tabla");
    EXPECT_TRUE(Boxes("ShowModal").empty());
    // The refusal clears ValorDevuelto, Valores and Cantidades, so nothing of the customer chosen
    // earlier is returned.
    EXPECT_EQ(Servicio().ValorDevuelto, vb::Variant(""));
    ASSERT_TRUE(Servicio().Valores);
    EXPECT_TRUE(Servicio().Valores->empty());
    ASSERT_TRUE(Servicio().Cantidades);
    EXPECT_TRUE(Servicio().Cantidades->empty());
    // The caller's where keeps its text and is not wrapped, unlike a search that reaches the
    // dialog.
    EXPECT_EQ(where, "CODIGO <> 'P9'");
    EXPECT_EQ(campo, "");
    ASSERT_TRUE(cmps);
    EXPECT_EQ(*cmps, (Coleccion{vb::Variant("RAZON_SOCIAL")}));
    EXPECT_TRUE(Servicio().Checks);
    EXPECT_EQ(Servicio().CampoDevuelto, "CODIGO");
}

// ---- What the list dialog gets and gives back -------------------------------------------------

TEST_F(ConsultaSearchTest, TheListDialogGetsTheCallersSettings) {
    // "si" and "SI" both turn the settings on; MuestraStock and StkNivel1 are handed over as the
    // stored text.
    SetCfg("MostrarStockenConsultas", "si");
    SetCfg("Stk_Nivel1", "255");
    SetCfg("UsaConsultaLIKE", "SI");
    Definiciones(PorDefecto());
    auto cmps = std::make_shared<Coleccion>(Coleccion{vb::Variant("CODIGO")});
    Servicio().CampoDevuelto = "CODIGO";
    Servicio().Checks = true;
    Servicio().UsaCantidades = true;
    AlMostrarLista();
    // Initial filter "Ze", no search column or where, no optional statement, the list rather than
    // the tree (false), and "|C1|" as the default values.
    Servicio().ConsultaSearch("VT_CLIENTES", &cmps, "Ze", nullptr, nullptr, "", false, "|C1|");
    ASSERT_TRUE(mostrado_);
    EXPECT_EQ(mostrado_->filtroInicial, "Ze");
    EXPECT_EQ(mostrado_->campoDevuelto, "CODIGO");
    EXPECT_TRUE(mostrado_->checkBoxes);
    EXPECT_TRUE(mostrado_->usaCantidades);
    EXPECT_TRUE(mostrado_->like);
    EXPECT_FALSE(mostrado_->ordenarPorLwv);  // the statement has its ORDER BY
    EXPECT_EQ(mostrado_->valoresDefault, "|C1|");
    EXPECT_EQ(mostrado_->muestraStock, "si");
    EXPECT_EQ(mostrado_->stkNivel1, vb::Variant("255"));
    EXPECT_TRUE(mostrado_->cmpsDevueltos);
    EXPECT_TRUE(Servicio().UsaCantidades);  // never reset
}

// A full SELECT with no ORDER BY, so the list is told to sort itself.
TEST_F(ConsultaSearchTest, AStatementWithoutOrderIsSortedByTheList) {
    AlMostrarLista();
    Servicio().ConsultaSearch("SELECT CODIGO FROM VT_CLIENTES");
    ASSERT_TRUE(mostrado_);
    EXPECT_TRUE(mostrado_->ordenarPorLwv);
}

TEST_F(ConsultaSearchTest, ASingleChoiceComesBackAndTheInputsAreReset) {
    Definiciones(PorDefecto());
    auto cmps = std::make_shared<Coleccion>(Coleccion{vb::Variant("CONTACTO"), vb::Variant("RAZON_SOCIAL")});
    // A second reference to the caller's collection, since the search nulls cmps and the test
    // still needs to see the collection emptied.
    const ColeccionPtr delLlamador = cmps;
    Servicio().CampoDevuelto = "CODIGO";
    ColeccionPtr cantidadesDelDialogo;
    AlMostrarLista([&](Lib_FrmCons3& lista) {
        lista.CmbSearch[0]->setEditText("Zet");  // selects Zeta
        cantidadesDelDialogo = lista.Cantidades;
        lista.CmdAceptar->click();
    });
    Servicio().ConsultaSearch("VT_CLIENTES", &cmps);
    EXPECT_EQ(Servicio().ValorDevuelto, vb::Variant("C3  "));  // sub-items are padded to 4
    ASSERT_TRUE(Servicio().Valores);
    // The chosen row's values for the requested columns, in cmps' order: CONTACTO, then
    // RAZON_SOCIAL.
    EXPECT_EQ(*Servicio().Valores, (Coleccion{vb::Variant("Ciro"), vb::Variant("Zeta")}));
    // The same pointer the dialog held, not a copy.
    EXPECT_EQ(Servicio().Cantidades, cantidadesDelDialogo);  // the dialog's own, empty
    ASSERT_TRUE(Servicio().Cantidades);
    EXPECT_TRUE(Servicio().Cantidades->empty());
    // After an accepted choice the caller's pointer is nulled and its collection emptied, and
    // Checks and CampoDevuelto are cleared so the next search starts without them.
    EXPECT_FALSE(cmps);
    EXPECT_TRUE(delLlamador->empty());
    EXPECT_FALSE(Servicio().Checks);
    EXPECT_EQ(Servicio().CampoDevuelto, "");
}

TEST_F(ConsultaSearchTest, CheckedRowsComeBackAndChecksIsReset) {
    Servicio().Checks = true;
    Servicio().CampoDevuelto = "CODIGO";
    AlMostrarLista([](Lib_FrmCons3& lista) {
        // Under ORDER BY CODIGO, rows 0 and 2 are C1 and C3; C2 is listed because this statement
        // carries no Dada_De_Baja filter.
        lista.ListView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
        lista.ListView1->topLevelItem(2)->setCheckState(0, Qt::Checked);
        lista.CmdAceptar->click();
    });
    Servicio().ConsultaSearch("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES ORDER BY CODIGO");
    ASSERT_TRUE(Servicio().Valores);
    // Ticked values come from CODIGO without the four-character padding a single choice gets.
    EXPECT_EQ(*Servicio().Valores, (Coleccion{vb::Variant("C1"), vb::Variant("C3")}));
    EXPECT_FALSE(Servicio().Checks);
    EXPECT_EQ(Servicio().CampoDevuelto, "");
}

TEST_F(ConsultaSearchTest, CancelLeavesNoValues) {
    auto cmps = std::make_shared<Coleccion>(Coleccion{vb::Variant("CODIGO")});
    // A stale value, to prove that cancel clears it.
    Servicio().ValorDevuelto = vb::Variant("viejo");
    AlMostrarLista([](Lib_FrmCons3& lista) { lista.CmdCancelar->click(); });
    Servicio().ConsultaSearch("SELECT CODIGO FROM VT_CLIENTES", &cmps);
    EXPECT_EQ(Servicio().ValorDevuelto, vb::Variant(""));
    // After cancel, Valores is null rather than an empty collection.
    EXPECT_FALSE(Servicio().Valores);
    EXPECT_FALSE(cmps);
}

// ---- The tree dialog ------------------------------------------------------------------------------

TEST_F(ConsultaSearchTest, TreeViewShowsTheTreeDialog) {
    // Caller state is set here to show the tree path resets it as the list path does.
    Servicio().CampoDevuelto = "IDFAMILIA";
    Servicio().Checks = true;
    auto valores = std::make_shared<Coleccion>(Coleccion{vb::Variant("01")});
    auto cmps = std::make_shared<Coleccion>(Coleccion{vb::Variant("X")});
    std::string sql;
    bool casillas = false;
    std::string campoDevuelto;
    operator_.OnModal([&](QWidget& w) {
        auto& arbol = dynamic_cast<Lib_FrmCons3Tree&>(w);
        sql = arbol.SQL;
        casillas = arbol.CheckBoxes;
        campoDevuelto = arbol.CampoDevuelto;
        // Plays the operator's choice by writing the tree dialog's results directly; the service
        // copies them back after the modal returns.
        arbol.ValorDevuelto = vb::Variant("02");
        arbol.Valores = valores;
    });
    // The final true picks the tree dialog; the statement is handed over unchanged.
    Servicio().ConsultaSearch("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA", &cmps, "",
                              nullptr, nullptr, "", true);
    EXPECT_EQ(sql, "SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA");
    EXPECT_TRUE(casillas);
    EXPECT_EQ(campoDevuelto, "IDFAMILIA");
    EXPECT_EQ(Servicio().ValorDevuelto, vb::Variant("02"));
    // The same pointer the dialog held, not a copy.
    EXPECT_EQ(Servicio().Valores, valores);
    EXPECT_FALSE(Servicio().Checks);
    EXPECT_EQ(Servicio().CampoDevuelto, "");
    // Nulled on the tree path too.
    EXPECT_FALSE(cmps);
}

}  // namespace
}  // namespace lookup
