// ClsCmnCptes: opening the document picker end to end, the charges total,
// the charges-control window and the two document-relation queries.
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include "documents/cls_cmn_cptes.h"
#include "lookup/frm_cons_comprobantes.h"
#include "lookup_fixture.h"
#include "support.h"
#include "vb/text.h"

namespace documents {
namespace {

using lookup::FrmConsComprobantes;
using lookup::testing::LookupDbTest;

// Fixture for the lookup and charges tests: it seeds the sales and purchase rows the picker lists,
// holds the object under test and records what the picker received.
class ConsultasTest : public LookupDbTest {
protected:
    // Each of FC and PR gets two sales documents, with complements 5 and 6. In the cases below,
    // row 0 of an FC or PR picker yields the second document and row 1 yields the first.
    ConsultasTest() {
        for (const char* tc : {"FC", "PR"}) {
            Venta(tc, "0001-00000001A", 5);
            Venta(tc, "0001-00000002B", 6);
        }
        // Two approved orders for account P1. In the OrdenesDeCompra case, checking both rows
        // makes the answer "O-2,O-1": the checked rows are joined with commas in row order.
        Run("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, APROBADO) VALUES ('OC', 'O-1', 'P1', 1)");
        Run("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, APROBADO) VALUES ('OC', 'O-2', 'P1', 1)");
        // The only unfinished purchase delivery. "RM/PENDIENTES_COMPRAS" with the filter CUENTA =
        // 'P7' finds it and reports P7 as the supplier.
        Run("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FINALIZADO) VALUES ('RMC', 'R-1', 'P7', 0)");
    }
    // The type and number are spliced into the SQL unescaped, so callers pass literals that
    // contain no quotes.
    void Venta(const std::string& tc, const std::string& nro, int complemento) {
        Run("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA) VALUES ('" + tc + "', '" + nro + "', " +
            std::to_string(complemento) + ", '100')");
    }
    // The next picker: the filter it was given is kept, rows are checked and
    // one is selected, then `boton` is clicked.
    void Picker(std::vector<int> marcadas, int elegida, bool aceptar = true) {
        // The handler runs later, inside ConsultaComprobante, once the picker is shown modally.
        // That is why the lambda copies the row lists instead of referring to Picker's parameters.
        operator_.OnModal([this, marcadas, elegida, aceptar](QWidget& ventana) {
            // The cast relies on the modal window being the document picker. The tests confirm
            // this through the box title.
            auto& picker = static_cast<FrmConsComprobantes&>(ventana);
            // The picker's filter and type are copied out so the test can check how the filter
            // Variant and the mode word were turned into text.
            filtroVisto_ = picker.Filtro;
            tcVisto_ = picker.TC;
            // A missing row records a non-fatal failure and returns null, so the steps below skip
            // it rather than dereference it.
            auto fila = [&picker](int r) {
                QTreeWidgetItem* item = picker.ListView1->topLevelItem(r);
                if (!item) ADD_FAILURE() << "no row " << r;
                return item;
            };
            for (int r : marcadas) {
                if (QTreeWidgetItem* item = fila(r)) item->setCheckState(0, Qt::Checked);
            }
            // -1 leaves every row unselected, which models accepting without a choice.
            if (elegida >= 0) {
                if (QTreeWidgetItem* item = fila(elegida)) item->setSelected(true);
            }
            (aceptar ? picker.CmdAceptar : picker.CmdCancelar)->click();
        });
    }

    ClsCmnCptes cptes_;
    // Keeps this value only when no picker ran during the test.
    std::string filtroVisto_ = "sin mostrar";
    std::string tcVisto_;
};

// ---- ConsultaComprobante ----------------------------------------------------------------

struct CasoConsulta {
    const char* nombre;
    const char* tc;
    vb::Variant filtro;
    std::vector<int> marcadas;
    int elegida;
    bool aceptar;
    // The expected answer, complement, supplier and the filter text the picker must have received.
    std::string respuesta, idComplemento, proveedor, filtroVisto;
};

class ConsultaComprobanteTest : public ConsultasTest, public ::testing::WithParamInterface<CasoConsulta> {};

// Every output starts as "antes", so each case proves the call overwrites all three outputs,
// clearing them to "" when nothing was chosen.
TEST_P(ConsultaComprobanteTest, ThePickersChoiceReachesTheCaller) {
    const CasoConsulta& caso = GetParam();
    std::string respuesta = "antes", id = "antes", proveedor = "antes";
    Picker(caso.marcadas, caso.elegida, caso.aceptar);
    cptes_.ConsultaComprobante(caso.tc, respuesta, caso.filtro, &id, &proveedor);
    EXPECT_EQ(respuesta, caso.respuesta);
    EXPECT_EQ(id, caso.idComplemento);
    EXPECT_EQ(proveedor, caso.proveedor);
    EXPECT_EQ(filtroVisto_, caso.filtroVisto);
    // Exactly one picker is opened per call, and no message box appears on any of these paths.
    ASSERT_EQ(Boxes("ShowModal").size(), 1u);
    EXPECT_EQ(Boxes("ShowModal")[0].title, "Consulta de Comprobantes");
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// Worked cases: the number 1 as a filter reaches the picker as the text "1". PR answers with
// complement "0" even though the chosen row has 6. OC with rows 0 and 1 checked gives "O-2,O-1".
// Cancelling clears every output.
INSTANTIATE_TEST_SUITE_P(
    Casos, ConsultaComprobanteTest,
    ::testing::Values(
        CasoConsulta{"Factura", "FC", {}, {}, 1, true, "0001-00000001A", "5", "", ""},
        CasoConsulta{"FacturaFiltrada", "FC", "IDCOMPLEMENTO = 6", {}, 0, true, "0001-00000002B", "6", "",
                     "IDCOMPLEMENTO = 6"},
        CasoConsulta{"FiltroNumerico", "FC", vb::Variant(1), {}, -1, true, "", "", "", "1"},
        CasoConsulta{"Presupuesto", "PR", {}, {}, 0, true, "0001-00000002B", "0", "", ""},
        CasoConsulta{"OrdenesDeCompra", "OC", {}, {0, 1}, 0, true, "O-2,O-1", "0", "", ""},
        CasoConsulta{"RemitoDeCompraPendiente", "RM/PENDIENTES_COMPRAS", "CUENTA = 'P7'", {}, 0, true, "R-1", "",
                     "P7", "CUENTA = 'P7'"},
        CasoConsulta{"Cancelado", "FC", {}, {}, 0, false, "", "", "", ""},
        CasoConsulta{"AceptadoSinElegir", "FC", {}, {}, -1, true, "", "", "", ""}),
    [](const ::testing::TestParamInfo<CasoConsulta>& info) { return info.param.nombre; });

// The second call cancels after the first one filled the outputs. All three outputs come back
// empty, so nothing carries over from the earlier picker. The "/ANTICIPOS" suffix is dropped,
// leaving "FC" as the type.
TEST_F(ConsultasTest, EveryCallStartsWithANewPicker) {
    std::string respuesta, id, proveedor;
    Picker({}, 0);
    cptes_.ConsultaComprobante("FC", respuesta, {}, &id, &proveedor);
    EXPECT_EQ(respuesta, "0001-00000002B");
    EXPECT_EQ(id, "6");
    Picker({}, -1, false);
    cptes_.ConsultaComprobante("FC/ANTICIPOS", respuesta, {}, &id, &proveedor);
    EXPECT_EQ(tcVisto_, "FC");  // the mode word became its code
    EXPECT_EQ(respuesta, "");
    EXPECT_EQ(id, "");
    EXPECT_EQ(proveedor, "");
}

// A lowercase type is accepted, and the complement and supplier outputs may be left out.
TEST_F(ConsultasTest, OmittedResultsAreNotNeeded) {
    std::string respuesta;
    Picker({}, 0);
    cptes_.ConsultaComprobante("fc", respuesta);
    EXPECT_EQ(respuesta, "0001-00000002B");
}

// A Null filter cannot become text: the error routine is asked; Ignore goes
// on without a filter, Abort leaves before the picker is shown.
TEST_F(ConsultasTest, ANullFilterGoesToTheErrorRoutine) {
    std::string respuesta = "antes";
    // The first answer lets the call go on, so the picker receives an empty filter and the choice
    // of row 0 still arrives.
    operator_.AnswerMsgBox(5);
    Picker({}, 0);
    cptes_.ConsultaComprobante("FC", respuesta, vb::Null);
    ASSERT_EQ(Boxes("MsgBox").size(), 1u);
    EXPECT_TRUE(vb::Contains(Boxes("MsgBox")[0].title, "ConsultaComprobante"));
    EXPECT_EQ(filtroVisto_, "");
    EXPECT_EQ(respuesta, "0001-00000002B");

    // The recorded boxes are cleared so the second half counts only its own. No picker handler is
    // queued because none should open.
    operator_.ClearShown();
    operator_.AnswerMsgBox(3);
    respuesta = "antes";
    cptes_.ConsultaComprobante("FC", respuesta, vb::Null);
    EXPECT_TRUE(Boxes("ShowModal").empty());
    EXPECT_EQ(respuesta, "antes");
}

// ---- ImporteCargosReales ---------------------------------------------------------------

TEST_F(ConsultasTest, ChargesOfAnAccount) {
    // C1 sums to 10.5 + 4.25 = 14.75. C2 holds only a NULL balance.
    Run("INSERT INTO V_MV_CargosAplicados (CUENTA, SALDO) VALUES ('C1', 10.5)");
    Run("INSERT INTO V_MV_CargosAplicados (CUENTA, SALDO) VALUES ('C1', 4.25)");
    Run("INSERT INTO V_MV_CargosAplicados (CUENTA, SALDO) VALUES ('C2', NULL)");
    Run("INSERT INTO V_MV_CargosAplicados (CUENTA, SALDO) VALUES ('O''X', 3)");
    struct Caso {
        const char* cuenta;
        std::int64_t diezmilesimos;
    };
    // Amounts are ten-thousandths: 14.75 becomes 147500 and 3 becomes 30000. "  C1 " is trimmed
    // before matching. A NULL sum and an unknown account both give 0, and the quote in O'X is
    // doubled so the row is found.
    for (const Caso& caso : std::vector<Caso>{{"C1", 147500}, {"  C1 ", 147500}, {"C2", 0}, {"C9", 0}, {"O'X", 30000}}) {
        EXPECT_EQ(cptes_.ImporteCargosReales(caso.cuenta).Ticks(), caso.diezmilesimos) << caso.cuenta;
    }
    EXPECT_TRUE(Boxes("MsgBox").empty());
    // The first statement shows the trimmed account in quotes and the SUM aliased as IMPORTE.
    EXPECT_EQ(TakeStatements().front(),
              "SELECT SUM (SALDO) AS IMPORTE FROM V_MV_CargosAplicados WHERE CUENTA = 'C1'");
}

TEST_F(ConsultasTest, ChargesThatCannotBeReadAreZero) {
    // Without the view the open fails. The call reports it once and then returns 0 instead of
    // raising to the caller.
    Run("DROP TABLE V_MV_CargosAplicados");
    operator_.AnswerMsgBox(5);  // the open's own report; the read tells it no second time
    EXPECT_EQ(cptes_.ImporteCargosReales("C1").Ticks(), 0);
    ASSERT_EQ(Boxes("MsgBox").size(), 1u);
    EXPECT_TRUE(vb::Contains(Boxes("MsgBox")[0].title, "AbrirRecordset"));
}

// ---- ControlDeCargosReales -----------------------------------------------------------------

class VentanaCargos : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Cliente MEMBER cliente)
    Q_PROPERTY(QString Matricula MEMBER matricula)

public:
    // Both are declared Qt properties, so ControlDeCargosReales can set them by name. The "x"
    // start values show they get overwritten.
    QString cliente = "x";
    QString matricula = "x";
};

TEST_F(ConsultasTest, TheChargesWindowGetsClientAndPlateAndIsShownModally) {
    VentanaCargos ventana;
    QString visto;
    // The properties are read while the window is modal, which proves they are set before it is
    // shown.
    operator_.OnModal([&](QWidget& w) { visto = w.property("Cliente").toString() + "|" + w.property("Matricula").toString(); });
    cptes_.ControlDeCargosReales(ventana, "C001", "AB123");
    EXPECT_EQ(visto.toStdString(), "C001|AB123");
    operator_.OnModal([](QWidget&) {});
    // When the plate is left out, Matricula is set to empty rather than keeping "AB123" from the
    // previous call.
    cptes_.ControlDeCargosReales(ventana, "C002");
    EXPECT_EQ(ventana.matricula.toStdString(), "");
    EXPECT_EQ(Boxes("ShowModal").size(), 2u);
}

TEST_F(ConsultasTest, AWindowWithoutThePropertiesFailsToTheCaller) {
    QWidget ventana;
    EXPECT_EQ(testsupport::ErrorNumberOf([&] { cptes_.ControlDeCargosReales(ventana, "C001"); }), 438);
    EXPECT_TRUE(Boxes("ShowModal").empty());
    EXPECT_FALSE(ventana.property("Cliente").isValid());  // nothing was added to it
}

// ---- Document relations ----------------------------------------------------------------------

class RelacionesTest : public LookupDbTest {
protected:
    // Origin NP 0001-00000001A has children FC 100 and NC 30 (annulled) on complement 0, and FC
    // 50.25 on complement 1. 0001-00000002A has only an annulled child.
    RelacionesTest() {
        Hijo("FC", "NP", "0001-00000001A", 0, 0, 100);
        Hijo("FC", "NP", "0001-00000001A", 1, 0, 50.25);
        Hijo("NC", "NP", "0001-00000001A", 0, 1, 30);
        Hijo("FC", "NP", "0001-00000002A", 1, 1, 70);   // only an annulled child
        Hijo("RM", "RM", "0001-00000003A", 2, 0, 5);
        Hijo("FC", "NP", "O'Brien", 0, 0, 8);
    }
    // A document created from the origin TCORIGEN / COMPROBANTEORIGEN / COMPLEMENTOORIGEN.
    void Hijo(const std::string& tc, const std::string& tcOrigen, const std::string& origen, int complemento,
              int anulada, double importe) {
        // The static counter keeps every child's IDCOMPROBANTE distinct, including across fixture
        // instances.
        static int numero = 0;
        // The origin's quotes are doubled so "O'Brien" can be stored.
        Run("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, TCORIGEN, COMPROBANTEORIGEN, COMPLEMENTOORIGEN, ANULADA, "
            "IMPORTE) VALUES ('" + tc + "', 'H" + std::to_string(++numero) + "', '" + tcOrigen + "', '" +
            vb::Replace(origen, "'", "''") + "', " + std::to_string(complemento) + ", " + std::to_string(anulada) +
            ", " + std::to_string(importe) + ")");
    }
    ClsCmnCptes cptes_;
};

struct CasoRelacion {
    const char* tc;
    const char* nro;
    const char* complemento;
    bool anulados;
    bool relacionado;
};

TEST_F(RelacionesTest, EstaRelacionadoAOtroComprobante) {
    // A complement with no children ("2") and a document whose children are all annulled both give
    // false unless annulled children are counted. An empty or blank complement is looked up as 0,
    // and RM 0001-00000003A has no child on complement 0.
    const std::vector<CasoRelacion> casos = {
        {"NP", "0001-00000001A", "0", false, true},
        {" np ", " 0001-00000001A ", "1", false, true},  // type and number trimmed, any case
        {"NP", "0001-00000001A", "2", false, false},
        {"NP", "0001-00000002A", "1", false, false},      // only annulled children
        {"NP", "0001-00000002A", "1", true, true},
        {"RM", "0001-00000003A", " 2", false, true},      // the complement goes in as given
        {"NP", "0001-00000009A", "0", true, false},
        {"NP", "O'Brien", "0", false, true},
        {"NP", "0001-00000001A", "0' OR '1'='1", true, false},
        // An omitted (empty) complement is the complement 0.
        {"NP", "0001-00000001A", "", false, true},
        {"NP", "0001-00000001A", "  ", true, true},
        {"RM", "0001-00000003A", "", true, false},
    };
    for (const CasoRelacion& c : casos) {
        EXPECT_EQ(cptes_.EstaRelacionadoAOtroComprobante(c.tc, c.nro, c.complemento, c.anulados), c.relacionado)
            << c.tc << " " << c.nro << " [" << c.complemento << "] " << c.anulados;
    }
    // With the defaults, complement 0 is used and annulled children do not count.
    EXPECT_TRUE(cptes_.EstaRelacionadoAOtroComprobante("NP", "0001-00000001A"));
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// The type is trimmed, uppercased and padded to four characters ('NP  '), and the number is
// trimmed. A given complement goes in quoted and untrimmed (' 1'), while an empty one becomes the
// bare 0. "ANULADA = 0" is appended only when annulled children are excluded.
TEST_F(RelacionesTest, TheRelationStatement) {
    cptes_.EstaRelacionadoAOtroComprobante(" NP", "0001-00000001A ", " 1");
    cptes_.EstaRelacionadoAOtroComprobante("NP", "0001-00000001A", "", true);
    const std::vector<std::string> sentencias = TakeStatements();
    ASSERT_EQ(sentencias.size(), 2u);
    EXPECT_EQ(sentencias[0],
              "SELECT * FROM V_MV_CPTE WHERE TCORIGEN = 'NP  ' AND COMPROBANTEORIGEN = '0001-00000001A' AND "
              "COMPLEMENTOORIGEN = ' 1'  AND ANULADA = 0");
    EXPECT_EQ(sentencias[1],
              "SELECT * FROM V_MV_CPTE WHERE TCORIGEN = 'NP  ' AND COMPROBANTEORIGEN = '0001-00000001A' AND "
              "COMPLEMENTOORIGEN = 0 ");
}

// Children of every complement count, except annulled ones: 100 + 50.25 = 150.25, which is
// 1502500. The annulled NC 30 is left out, and so is 0001-00000002A's only child, which gives 0.
// O'Brien's 8 gives 80000.
TEST_F(RelacionesTest, ObtieneImporteCptesAsociados) {
    struct Caso {
        const char* tc;
        const char* nro;
        std::int64_t diezmilesimos;
    };
    for (const Caso& c : std::vector<Caso>{{"NP", "0001-00000001A", 1502500},  // every complement, no annulled
                                           {" NP ", "0001-00000001A  ", 1502500},
                                           {"NP", "0001-00000002A", 0},
                                           {"NP", "0001-00000009A", 0},
                                           {"NP", "O'Brien", 80000}}) {
        EXPECT_EQ(cptes_.ObtieneImporteCptesAsociados(c.tc, c.nro).Ticks(), c.diezmilesimos) << c.nro;
    }
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// A query that fails is reported and then reaches the caller: it is never
// taken for "not related" or for an amount of 0.
TEST_F(RelacionesTest, AFailedQueryReachesTheCaller) {
    Run("DROP TABLE V_MV_CPTE");
    // One answer is queued for each failed query. Each query is reported before its error reaches
    // the caller.
    operator_.AnswerMsgBox(5).AnswerMsgBox(5);
    EXPECT_NE(testsupport::ErrorNumberOf([&] { cptes_.EstaRelacionadoAOtroComprobante("NP", "1"); }), 0);
    EXPECT_NE(testsupport::ErrorNumberOf([&] { cptes_.ObtieneImporteCptesAsociados("NP", "1"); }), 0);
    EXPECT_EQ(Boxes("MsgBox").size(), 2u);
}

}  // namespace
}  // namespace documents

#include "cls_cmn_cptes_consultas_test.moc"
