// The tree lookup dialog: the hierarchy of codes, the validated single and
// checked choices, cancel, check propagation and the two searches.
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <optional>

#include "lookup/lib_frmcons3tree.h"
#include "lookup_fixture.h"
#include "vb/text.h"

namespace lookup {
namespace {

using testing::LookupDbTest;

// The rows come back in ORDEN, the order in which Filas inserted them, so each test builds its
// tree in the order its codes were listed. Mostrar uses this statement whenever a test leaves SQL
// empty.
constexpr const char* kArbol = "SELECT CODIGO, DESCRIPCION FROM ARBOL ORDER BY ORDEN";

// The tree as text: each node's key, its children between braces.
std::string Forma(const QTreeWidgetItem& nodo) {
    // Renders a node as its key, with its children in braces separated by commas. A leaf gives
    // just its key with no empty braces, and a node A01 holding A0101 and A0102 gives
    // "A01{A0101,A0102}".
    std::string texto = Lib_FrmCons3Tree::ClaveDeNodo(nodo);
    if (nodo.childCount() == 0) return texto;
    texto += "{";
    for (int i = 0; i < nodo.childCount(); ++i) texto += (i ? "," : "") + Forma(*nodo.child(i));
    return texto + "}";
}

// Top-level items are joined by "|". No expected shape in this file contains "|", so each result
// here is the rendering of the single root "A".
std::string Forma(const Lib_FrmCons3Tree& dlg) {
    std::string texto;
    for (int i = 0; i < dlg.TreeV->topLevelItemCount(); ++i) texto += (i ? "|" : "") + Forma(*dlg.TreeV->topLevelItem(i));
    return texto;
}

// Sends one KeyPress with no modifiers through sendEvent, which delivers it synchronously, so the
// widget's handlers have already run when Tecla returns. No KeyRelease follows.
void Tecla(QWidget* destino, int tecla) {
    QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier);
    QCoreApplication::sendEvent(destino, &evento);
}

// The constructor creates ARBOL before any test body runs, so every test starts with the table and
// fills it through Filas or Run.
class TreeDialogTest : public LookupDbTest {
protected:
    TreeDialogTest() {
        Run("CREATE TABLE ARBOL (ORDEN INT, CODIGO VARCHAR(10), DESCRIPCION VARCHAR(50))");
    }

    // One row per code, in this order, described "Desc <code>"; a code
    // followed by "=" takes a Null description.
    void Filas(const std::vector<std::string>& codigos) {
        // orden starts at 0 and is pre-incremented, so the first row gets ORDEN 1. For example,
        // Filas({"01", "02="}) inserts (1, '01', 'Desc 01') and (2, '02', NULL).
        int orden = 0;
        for (const std::string& codigo : codigos) {
            const bool nulo = vb::EndsWith(codigo, "=");
            // The trailing "=" is cut off before the code is used, so "02=" stores the code 02. An
            // empty string stays an empty code with the description 'Desc '.
            const std::string c = nulo ? codigo.substr(0, codigo.size() - 1) : codigo;
            Run("INSERT INTO ARBOL VALUES (" + std::to_string(++orden) + ", '" + c + "', " +
                (nulo ? std::string("NULL") : "'Desc " + c + "'") + ")");
        }
    }

    // Opens the dialog on kArbol and lets `accion` act on it while shown.
    void Mostrar(Lib_FrmCons3Tree& dlg, std::function<void(Lib_FrmCons3Tree&)> accion) {
        // SQL is only filled when empty, so a test may set its own statement before calling
        // Mostrar.
        if (dlg.SQL.empty()) dlg.SQL = kArbol;
        // The handler is registered before ShowModal so it acts while the dialog is modal. Each
        // action in this file ends by accepting, rejecting or hiding the dialog, which ends the
        // modal run.
        operator_.OnModal([&dlg, accion](QWidget&) { accion(dlg); });
        ui::ShowModal(dlg);
    }
};

// ---- Building the hierarchy ----------------------------------------------------------

struct CasoArbol {
    // nombre becomes the generated test name through the lambda in the instantiation, and forma is
    // the expected rendering from Forma.
    const char* nombre;
    std::vector<std::string> codigos;
    std::vector<int> respuestas;  // answers to error boxes, in order
    std::string forma;
};

// Each parameter runs in its own fixture, so ARBOL holds only that case's rows.
class TreeShapeTest : public TreeDialogTest, public ::testing::WithParamInterface<CasoArbol> {};

// Keys are "A" followed by the code. In the expected shapes, each code hangs under the nearest
// earlier node whose code it begins with, or under the root when none exists. Examples: 0101 in
// SinPadre goes under the root, and 2 in SubeDosNiveles climbs back two levels. Codes of equal
// length keep their row order.
TEST_P(TreeShapeTest, CodesNestByLength) {
    const CasoArbol& caso = GetParam();
    Filas(caso.codigos);
    // The answers are queued before the build, one per error box the case expects. 3 is taken as
    // Abort and 5 as Ignore, as the case comments below describe.
    for (int r : caso.respuestas) operator_.AnswerMsgBox(r);
    Lib_FrmCons3Tree dlg;
    dlg.SQL = kArbol;
    // Form_Load is called directly, without showing the dialog, and builds the tree from SQL.
    dlg.Form_Load();
    EXPECT_EQ(Forma(dlg), caso.forma);
    // The number of boxes must equal the number of queued answers, so a case without answers
    // expects a build with no report. Every box must name ArmarTreeVAutomatico in its title.
    EXPECT_EQ(Boxes("MsgBox").size(), caso.respuestas.size());
    for (const ui::RecordedBox& box : Boxes("MsgBox")) EXPECT_TRUE(vb::Contains(box.title, "ArmarTreeVAutomatico"));
    // Valores exists and is empty after loading, even in the mode without check boxes.
    ASSERT_TRUE(dlg.Valores);
    EXPECT_TRUE(dlg.Valores->empty());
}

// Trace for RepetidoIgnorado: the rows are 01, 01 and 02. The second 01 fails on the key A01, and
// answer 5 skips it, so 02 is still added. Answer 3 stops the build after A01. An empty code would
// make the key "A", which the root already holds.
INSTANTIATE_TEST_SUITE_P(
    Casos, TreeShapeTest,
    ::testing::Values(
        CasoArbol{"DosNiveles", {"01", "0101", "0102", "02", "0201"}, {}, "A{A01{A0101,A0102},A02{A0201}}"},
        CasoArbol{"SubeUnNivel", {"01", "0101", "02"}, {}, "A{A01{A0101},A02}"},
        CasoArbol{"SinPadre", {"0101", "02"}, {}, "A{A0101,A02}"},
        CasoArbol{"UnLargoEnOrdenDeFilas", {"03", "01", "02"}, {}, "A{A03,A01,A02}"},
        CasoArbol{"SubeDosNiveles", {"1", "11", "111", "2"}, {}, "A{A1{A11{A111}},A2}"},
        CasoArbol{"SoloLaRaiz", {}, {}, "A"},
        // A repeated code fails on its key: Ignore passes over that row, Abort
        // leaves the tree as far as it got.
        CasoArbol{"RepetidoIgnorado", {"01", "01", "02"}, {5}, "A{A01,A02}"},
        CasoArbol{"RepetidoAbandona", {"01", "01", "02"}, {3}, "A{A01}"},
        CasoArbol{"CodigoVacioIgnorado", {"", "01"}, {5}, "A{A01}"}),
    [](const ::testing::TestParamInfo<CasoArbol>& info) { return info.param.nombre; });

// Node text is "code - description". A Null description leaves nothing after the dash. The root's
// text, "Consulta...", is also the window title. CodigoDeNodo gives the code without the key's
// leading "A".
TEST_F(TreeDialogTest, NodeTextsAndTheRoot) {
    Filas({"01", "02="});
    Lib_FrmCons3Tree dlg;
    dlg.SQL = kArbol;
    dlg.Form_Load();
    const QTreeWidgetItem* raiz = dlg.Nodo("A");
    ASSERT_TRUE(raiz);
    EXPECT_EQ(raiz->text(0).toStdString(), "Consulta...");
    EXPECT_TRUE(raiz->isExpanded());
    EXPECT_EQ(dlg.Nodo("A01")->text(0).toStdString(), "01 - Desc 01");
    EXPECT_EQ(dlg.Nodo("A02")->text(0).toStdString(), "02 - ");  // Null description
    EXPECT_EQ(Lib_FrmCons3Tree::CodigoDeNodo(*dlg.Nodo("A02")), "02");
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Consulta...");
}

// A statement that fails raises one box, from AbrirRecordset. After answer 3 the build stops
// without a second report, and the tree is only the root.
TEST_F(TreeDialogTest, AStatementThatFailsLeavesTheRootAfterOneReport) {
    operator_.AnswerMsgBox(3);  // AbrirRecordset's own box; the read tells it no second time
    Lib_FrmCons3Tree dlg;
    dlg.SQL = "SELECT CODIGO FROM NO_EXISTE";
    dlg.Form_Load();
    EXPECT_EQ(Forma(dlg), "A");
    ASSERT_EQ(Boxes("MsgBox").size(), 1u);
    EXPECT_TRUE(vb::Contains(Boxes("MsgBox")[0].title, "AbrirRecordset"));
}

// ---- Choice ----------------------------------------------------------------------------

struct CasoEleccion {
    const char* nombre;
    // The cases tie campo to a table for validation: IDFAMILIA to V_TA_FAMILIAS, IDPOSICION to
    // ma_posiciones and CODIGO to TA_CCOSTO. FamiliaEnMinusculas shows that the name matches in
    // any case.
    const char* campo;
    const char* elegido;  // key of the selected node
    std::optional<std::string> valor;  // nullopt: ValorDevuelto untouched
};

class TreeSingleChoiceTest : public TreeDialogTest, public ::testing::WithParamInterface<CasoEleccion> {};

// Each of the three tables holds one code. A selected code found in the table for campo is
// returned, and a code not found gives "". A campo with no table leaves ValorDevuelto as it was.
// In every case the dialog closes as accepted with no box.
TEST_P(TreeSingleChoiceTest, TheChosenCodeIsValidatedAgainstItsTable) {
    const CasoEleccion& caso = GetParam();
    Filas({"01", "0101", "02", "03"});
    Run("INSERT INTO V_TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('01', 'Familia')");
    Run("INSERT INTO ma_posiciones (iddeposito, idposicion, descripcion) VALUES ('1', '0101', 'Estante')");
    Run("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('02', 'Centro')");
    Lib_FrmCons3Tree dlg;
    dlg.CampoDevuelto = caso.campo;
    // This sentinel shows whether the dialog wrote ValorDevuelto at all. value_or turns the
    // nullopt case into a comparison against it.
    dlg.ValorDevuelto = "sin tocar";
    Mostrar(dlg, [&](Lib_FrmCons3Tree& d) {
        d.TreeV->setCurrentItem(d.Nodo(caso.elegido));
        d.CmdAceptar->click();
    });
    EXPECT_EQ(dlg.ValorDevuelto, vb::Variant(caso.valor.value_or("sin tocar")));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// Trace for PosicionInexistente: A01 is selected, and its code 01 is not in ma_posiciones, which
// holds only 0101, so the result is "". For LaRaizNoEsValida, the root's empty code is not in
// TA_CCOSTO.
INSTANTIATE_TEST_SUITE_P(
    Casos, TreeSingleChoiceTest,
    ::testing::Values(CasoEleccion{"Familia", "IDFAMILIA", "A01", "01"},
                      CasoEleccion{"FamiliaEnMinusculas", "idfamilia", "A01", "01"},
                      CasoEleccion{"FamiliaInexistente", "IDFAMILIA", "A03", ""},
                      CasoEleccion{"Posicion", "IDPOSICION", "A0101", "0101"},
                      CasoEleccion{"PosicionInexistente", "IDPOSICION", "A01", ""},
                      CasoEleccion{"CentroDeCosto", "CODIGO", "A02", "02"},
                      CasoEleccion{"LaRaizNoEsValida", "CODIGO", "A", ""},
                      CasoEleccion{"OtraColumnaNoDevuelveNada", "IDARTICULO", "A01", std::nullopt}),
    [](const ::testing::TestParamInfo<CasoEleccion>& info) { return info.param.nombre; });

struct CasoMarcado {
    const char* nombre;
    const char* campo;
    // marcados are keys checked in the order listed. valores is expected in tree order, whatever
    // the check order.
    std::vector<const char*> marcados;
    std::vector<std::string> valores;
};

class TreeCheckedChoiceTest : public TreeDialogTest, public ::testing::WithParamInterface<CasoMarcado> {};

// In checked mode, Aceptar fills Valores in tree order and leaves ValorDevuelto untouched. Only
// IDPOSICION codes are filtered against a table here: CODIGO and IDFAMILIA pass as checked, and
// any other column yields none.
TEST_P(TreeCheckedChoiceTest, CheckedCodesInNodeOrder) {
    const CasoMarcado& caso = GetParam();
    Filas({"01", "0101", "02", "03"});
    Run("INSERT INTO ma_posiciones (iddeposito, idposicion, descripcion) VALUES ('1', '03', 'Estante')");
    Run("INSERT INTO ma_posiciones (iddeposito, idposicion, descripcion) VALUES ('1', '01', 'Pasillo')");
    Lib_FrmCons3Tree dlg;
    dlg.CampoDevuelto = caso.campo;
    dlg.CheckBoxes = true;
    dlg.ValorDevuelto = "sin tocar";
    Mostrar(dlg, [&](Lib_FrmCons3Tree& d) {
        for (const char* clave : caso.marcados) d.Nodo(clave)->setCheckState(0, Qt::Checked);
        d.CmdAceptar->click();
    });
    ASSERT_TRUE(dlg.Valores);
    std::vector<std::string> valores;
    for (const vb::Variant& v : *dlg.Valores) valores.push_back(vb::TextOf(v));
    EXPECT_EQ(valores, caso.valores);
    EXPECT_EQ(dlg.ValorDevuelto, vb::Variant("sin tocar"));
    EXPECT_FALSE(dlg.isVisible());
}

// Trace for SoloPosicionesExistentes: A01 (and A0101 through propagation), A02 and A03 end up
// checked. ma_posiciones holds 03 and 01, so 0101 and 02 drop out, leaving 01 and 03. Checking the
// root checks every node, and its own empty code comes first.
INSTANTIATE_TEST_SUITE_P(
    Casos, TreeCheckedChoiceTest,
    ::testing::Values(
        // Checking 01 checks 0101 below it as well.
        CasoMarcado{"CodigoSinValidar", "CODIGO", {"A03", "A01"}, {"01", "0101", "03"}},
        CasoMarcado{"FamiliaSinValidar", "IDFAMILIA", {"A02"}, {"02"}},
        CasoMarcado{"SoloPosicionesExistentes", "IDPOSICION", {"A01", "A02", "A03"}, {"01", "03"}},
        CasoMarcado{"LaRaizMarcadaDaUnCodigoVacio", "CODIGO", {"A0101", "A"}, {"", "01", "0101", "02", "03"}},
        CasoMarcado{"OtraColumnaNada", "IDARTICULO", {"A01"}, {}}),
    [](const ::testing::TestParamInfo<CasoMarcado>& info) { return info.param.nombre; });

// With nothing selected, Aceptar reports through a box titled HScroll1_Change whose prompt carries
// "(91)". Answer 3 keeps the dialog open. Answer 5 carries on with no code, which validates to "",
// and the dialog then closes.
TEST_F(TreeDialogTest, AcceptingWithNothingSelectedGoesToTheErrorRoutine) {
    Filas({"01"});
    Run("INSERT INTO V_TA_FAMILIAS (IDFAMILIA, DESCRIPCION) VALUES ('01', 'Familia')");
    Lib_FrmCons3Tree dlg;
    dlg.CampoDevuelto = "IDFAMILIA";
    dlg.ValorDevuelto = "antes";
    bool visibleTrasAbortar = false;
    // The answers are consumed in order: the first box gets 3 and the second gets 5.
    operator_.AnswerMsgBox(3).AnswerMsgBox(5);
    Mostrar(dlg, [&](Lib_FrmCons3Tree& d) {
        d.TreeV->clearSelection();
        d.CmdAceptar->click();  // Abort: the dialog stays open
        visibleTrasAbortar = d.isVisible();
        d.CmdAceptar->click();  // Ignore: no code, so nothing valid, and it closes
    });
    EXPECT_TRUE(visibleTrasAbortar);
    ASSERT_EQ(Boxes("MsgBox").size(), 2u);
    EXPECT_TRUE(vb::Contains(Boxes("MsgBox")[0].title, "HScroll1_Change"));
    EXPECT_TRUE(vb::Contains(Boxes("MsgBox")[0].prompt, "(91)"));
    EXPECT_EQ(dlg.ValorDevuelto, vb::Variant(""));
    EXPECT_FALSE(dlg.isVisible());
}

// Both routes reject the dialog. They set ValorDevuelto to "" and make Valores and CmpsDevueltos
// null, even though CmpsDevueltos was set beforehand and A01 was checked.
TEST_F(TreeDialogTest, CancelarAndEscReleaseTheResults) {
    Filas({"01"});
    // Each route runs on a new dialog, and streaming conEsc into each expectation tells a
    // failure's route apart.
    for (bool conEsc : {false, true}) {
        Lib_FrmCons3Tree dlg;
        dlg.CheckBoxes = true;
        dlg.CampoDevuelto = "CODIGO";
        dlg.ValorDevuelto = "antes";
        dlg.CmpsDevueltos = std::make_shared<Coleccion>();
        Mostrar(dlg, [&](Lib_FrmCons3Tree& d) {
            d.Nodo("A01")->setCheckState(0, Qt::Checked);
            if (conEsc) {
                // Esc goes to the tree, a child widget, and the expectations below require that it
                // still rejects the whole dialog.
                Tecla(d.TreeV, Qt::Key_Escape);
            } else {
                d.CmdCancelar->click();
            }
        });
        EXPECT_EQ(dlg.ValorDevuelto, vb::Variant("")) << conEsc;
        EXPECT_FALSE(dlg.Valores) << conEsc;
        EXPECT_FALSE(dlg.CmpsDevueltos) << conEsc;
        EXPECT_FALSE(dlg.isVisible()) << conEsc;
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << conEsc;
    }
}

// Double-clicking accepts in the same way as Aceptar: the code 01 passes the TA_CCOSTO check for
// CODIGO and is returned.
TEST_F(TreeDialogTest, DoubleClickAccepts) {
    Filas({"01"});
    Run("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('01', 'Centro')");
    Lib_FrmCons3Tree dlg;
    dlg.CampoDevuelto = "CODIGO";
    Mostrar(dlg, [](Lib_FrmCons3Tree& d) {
        d.TreeV->setCurrentItem(d.Nodo("A01"));
        // The signal is emitted directly instead of simulating mouse events. The current item is
        // set first, as a real double-click would also do.
        emit d.TreeV->itemDoubleClicked(d.Nodo("A01"), 0);
    });
    EXPECT_EQ(dlg.ValorDevuelto, vb::Variant("01"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// ---- Check propagation -------------------------------------------------------------------

TEST_F(TreeDialogTest, ACheckReachesThreeLevelsDown) {
    // In this chain each code is one level below the previous one, so A11111 sits four levels
    // under A1 and three under A11.
    Filas({"1", "11", "111", "1111", "11111", "2"});
    Lib_FrmCons3Tree dlg;
    dlg.SQL = kArbol;
    dlg.CheckBoxes = true;
    dlg.Form_Load();
    auto estado = [&](const char* clave) { return dlg.Nodo(clave)->checkState(0) == Qt::Checked; };

    dlg.Nodo("A11111")->setCheckState(0, Qt::Checked);  // a leaf: nothing above changes
    EXPECT_FALSE(estado("A1111"));
    dlg.Nodo("A1")->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(estado("A11"));
    EXPECT_TRUE(estado("A111"));
    EXPECT_TRUE(estado("A1111"));
    EXPECT_FALSE(estado("A"));
    EXPECT_FALSE(estado("A2"));
    // Unchecking spreads just as far as checking: A11 through A1111 clear, but A11111, four levels
    // down, keeps the check it got on its own.
    dlg.Nodo("A1")->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(estado("A11"));
    EXPECT_FALSE(estado("A1111"));
    EXPECT_TRUE(estado("A11111"));  // four levels down: kept
    // Cleared first, so the check seen afterwards can only have come from A11.
    dlg.Nodo("A11111")->setCheckState(0, Qt::Unchecked);
    dlg.Nodo("A11")->setCheckState(0, Qt::Checked);  // A11111 is three levels below A11
    EXPECT_TRUE(estado("A11111"));
    EXPECT_FALSE(estado("A1"));
}

TEST_F(TreeDialogTest, WithoutCheckBoxesNodesHaveNone) {
    Filas({"01"});
    Lib_FrmCons3Tree dlg;
    dlg.SQL = kArbol;
    dlg.Form_Load();
    // Without CheckBoxes, nodes carry no check-state data at all, not merely an unchecked state.
    EXPECT_FALSE(dlg.Nodo("A01")->data(0, Qt::CheckStateRole).isValid());
}

// ---- Searches ------------------------------------------------------------------------------

struct CasoBusqueda {
    const char* nombre;
    std::string sql;
    // Each text is put in the box and searched in turn, so later conditions pile onto the
    // statement left by earlier ones.
    std::vector<std::string> textos;  // one server search each
    std::string resultado;
};

class TreeServerSearchTest : public TreeDialogTest, public ::testing::WithParamInterface<CasoBusqueda> {};

// BusquedaServidor rewrites SQL by inserting a Descripcion like '%text%' condition ahead of ORDER
// BY. It joins with "and" when a WHERE is present and adds "where" otherwise, then empties the
// search box. The expected strings spell out the doubled and trailing spaces of the inserted text
// exactly.
TEST_P(TreeServerSearchTest, TheConditionGoesBeforeTheOrderByPart) {
    const CasoBusqueda& caso = GetParam();
    Filas({"01", "02"});
    Lib_FrmCons3Tree dlg;
    dlg.SQL = caso.sql;
    dlg.Form_Load();
    for (const std::string& texto : caso.textos) {
        dlg.CmbSearch->setEditText(QString::fromStdString(texto));
        dlg.BusquedaServidor();
    }
    EXPECT_EQ(dlg.SQL, caso.resultado);
    EXPECT_TRUE(dlg.CmbSearch->currentText().isEmpty());
    EXPECT_TRUE(Boxes("MsgBox").empty());  // every statement built still runs
}

// Trace for DosBusquedasSeSuman: the second search sees the WHERE already present, so it adds a
// second "and" condition, again before ORDER BY. In ApostrofeEnElTexto the quote is doubled to ''
// inside the pattern.
INSTANTIATE_TEST_SUITE_P(
    Casos, TreeServerSearchTest,
    ::testing::Values(
        CasoBusqueda{"ConWhereYOrden",
                     "SELECT CODIGO, DESCRIPCION FROM ARBOL WHERE ORDEN > 0 ORDER BY ORDEN",
                     {"ab"},
                     "SELECT CODIGO, DESCRIPCION FROM ARBOL WHERE ORDEN > 0  and Descripcion like '%ab%' ORDER BY ORDEN"},
        CasoBusqueda{"DosBusquedasSeSuman",
                     "SELECT CODIGO, DESCRIPCION FROM ARBOL WHERE ORDEN > 0 ORDER BY ORDEN",
                     {"ab", "c"},
                     "SELECT CODIGO, DESCRIPCION FROM ARBOL WHERE ORDEN > 0  and Descripcion like '%ab%'  and "
                     "Descripcion like '%c%' ORDER BY ORDEN"},
        CasoBusqueda{"SinWhere", "select codigo, descripcion from arbol order by orden", {"x"},
                     "select codigo, descripcion from arbol  where Descripcion like '%x%' order by orden"},
        CasoBusqueda{"SinOrden", "SELECT CODIGO, DESCRIPCION FROM ARBOL", {"x"},
                     "SELECT CODIGO, DESCRIPCION FROM ARBOL where Descripcion like '%x%' "},
        // A quote typed in the box stays inside the pattern.
        CasoBusqueda{"ApostrofeEnElTexto", "SELECT CODIGO, DESCRIPCION FROM ARBOL", {"d'01"},
                     "SELECT CODIGO, DESCRIPCION FROM ARBOL where Descripcion like '%d''01%' "},
        // "order" inside a name is no ORDER BY part.
        CasoBusqueda{"OrderSinBy", "SELECT CODIGO AS ORDERED, DESCRIPCION FROM ARBOL", {"x"},
                     "SELECT CODIGO AS ORDERED, DESCRIPCION FROM ARBOL where Descripcion like '%x%' "}),
    [](const ::testing::TestParamInfo<CasoBusqueda>& info) { return info.param.nombre; });

// F5 in the search edit runs the server search and reloads the tree. The test expects TORN to
// match only Tornillos, whose code is 02. The reload drops A01 along with its check and leaves
// Valores empty. The box's Tag property then names the searched column.
TEST_F(TreeDialogTest, F5SearchesTheServerAndReloads) {
    Filas({"01", "02", "03"});
    Run("UPDATE ARBOL SET DESCRIPCION = 'Tornillos' WHERE CODIGO = '02'");
    Lib_FrmCons3Tree dlg;
    dlg.CheckBoxes = true;
    dlg.CampoDevuelto = "CODIGO";
    Mostrar(dlg, [](Lib_FrmCons3Tree& d) {
        d.Nodo("A01")->setCheckState(0, Qt::Checked);
        d.CmbSearch->setEditText("TORN");
        Tecla(d.CmbSearch->lineEdit(), Qt::Key_F5);
        EXPECT_EQ(Forma(d), "A{A02}");
        EXPECT_TRUE(d.Valores && d.Valores->empty());
        // Nueva rebuilds from the narrowed statement, so only A02 comes back.
        d.CmdNueva->click();  // rebuilds from the statement as the search left it
        EXPECT_EQ(Forma(d), "A{A02}");
        d.CmdAceptar->click();
    });
    EXPECT_TRUE(dlg.Valores->empty());
    EXPECT_EQ(dlg.CmbSearch->property("Tag").toString().toStdString(), "Descripcion");
}

// "Nueva Busqueda" rebuilds the tree and leaves the returned values alone.
TEST_F(TreeDialogTest, NuevaBusquedaLeavesTheReturnedValuesAlone) {
    // Nueva keeps the same Valores object and its contents, here the pushed "01", and it does not
    // touch ValorDevuelto.
    Filas({"01", "02"});
    Lib_FrmCons3Tree dlg;
    dlg.CheckBoxes = true;
    dlg.ValorDevuelto = "antes";
    std::shared_ptr<Coleccion> antes;
    Mostrar(dlg, [&](Lib_FrmCons3Tree& d) {
        antes = d.Valores;
        ASSERT_TRUE(antes);
        antes->push_back(vb::Variant("01"));
        // This row is added while the dialog is shown, so A03 appearing proves that Nueva queries
        // again.
        Run("INSERT INTO ARBOL VALUES (3, '03', 'Desc 03')");
        d.CmdNueva->click();
        EXPECT_EQ(Forma(d), "A{A01,A02,A03}");
        EXPECT_EQ(d.Valores, antes);
        EXPECT_EQ(d.ValorDevuelto, vb::Variant("antes"));
        // hide() closes the dialog without accepting or cancelling, so the values stay as Nueva
        // left them.
        d.hide();
    });
    ASSERT_EQ(dlg.Valores, antes);
    ASSERT_EQ(antes->size(), 1U);
    EXPECT_EQ(vb::TextOf(antes->front()), "01");
}

TEST_F(TreeDialogTest, ArrowKeysInTheSearchBoxMoveToTheTree) {
    Filas({"01"});
    Lib_FrmCons3Tree dlg;
    Mostrar(dlg, [](Lib_FrmCons3Tree& d) {
        // The window is activated so that focus can move between its widgets while the test checks
        // focusWidget.
        d.activateWindow();
        d.CmbSearch->setFocus();
        Tecla(d.CmbSearch->lineEdit(), Qt::Key_Down);
        EXPECT_EQ(d.focusWidget(), d.TreeV);
        d.CmdCancelar->click();
    });
}

// Editing the search text selects a node as the user types, without any server search. The match
// is on a description start in any case, or on a code. Trace: "bu" picks A0101 (Bulones) because
// it comes before A03 (bujes) in tree order. Text that matches nothing keeps the previous
// selection. Empty text and "consulta" both select the root, whose text is Consulta....
TEST_F(TreeDialogTest, TypingSelectsTheFirstNodeThatBeginsWithTheText) {
    Filas({"01", "0101", "02", "03"});
    Run("UPDATE ARBOL SET DESCRIPCION = 'Bulones' WHERE CODIGO = '0101'");
    Run("UPDATE ARBOL SET DESCRIPCION = 'bujes' WHERE CODIGO = '03'");
    Lib_FrmCons3Tree dlg;
    dlg.SQL = kArbol;
    dlg.Form_Load();
    auto elegido = [&] {
        const auto items = dlg.TreeV->selectedItems();
        return items.isEmpty() ? std::string("-") : Lib_FrmCons3Tree::ClaveDeNodo(*items.front());
    };
    struct Caso {
        const char* texto;
        const char* clave;
    };
    for (const Caso& caso : std::vector<Caso>{{"bu", "A0101"},     // description, any case
                                              {"BUJ", "A03"},
                                              {"02", "A02"},        // code
                                              {"zz", "A02"},        // no match: unchanged
                                              {"", "A"},            // the root
                                              {"consulta", "A"}}) {
        dlg.CmbSearch->setEditText(caso.texto);
        EXPECT_EQ(elegido(), caso.clave) << caso.texto;
    }
    // Choosing A0101 earlier opened A01, and A01 stays expanded after the later choices move
    // elsewhere.
    EXPECT_TRUE(dlg.Nodo("A01")->isExpanded());  // the parent of a chosen node is opened
}

}  // namespace
}  // namespace lookup
