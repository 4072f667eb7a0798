// Batches built on one station: delivery notes built into a caller's batch,
// each discharged under a "PE" number and booked under an entry of its own.
// A number given back is handed out again; batches built at once keep their
// numbers apart and are each told the discharge type's notice once; what a
// batch never run holds goes when the connection opens again; a batch that
// fails as it runs (a full disk) is told as one that saving again can mend.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "documents/cls_cmn_cptes.h"
#include "entrygrids/columnas.h"
#include "numbering/ast.h"
#include "posteo_fixture.h"
#include "vb/format.h"
#include "vb/text.h"

namespace posting::testing {
namespace {

using namespace entrygrids;

// What one delivery note put into its batch.
struct Nota {
    bool refusada = false;
    std::string descarga{};  // its "PE" number
    std::string asiento{};   // its entry number
};

class LotesTest : public PosteoTest {
protected:
    LotesTest() {
        Configura("AsientosXStock", "SI");
        Configura("MotivoStockRemito", "REM");
        Ejecuta("INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) "
                "VALUES ('A2', 'I2', 'KG', 2)");
    }

    void SinRango() { Ejecuta("DELETE FROM V_TA_CPTE WHERE CODIGO = 'PE'"); }

    // Builds delivery note RM 0001-<numero>-X into `lote`, answering `cajas` boxes.
    Nota Construye(const std::string& numero, std::string& lote, int cajas = 0) {
        auto g = Grilla(1);
        Linea(*g, 1, "A2", "3", {{kColAuxCosto, "5"}});
        Llamada c{.tc = "RM", .numero = "0001" + numero + "X", .lote = true, .sql = lote};
        for (int i = 0; i < cajas; ++i) operador_.AnswerMsgBox(ui::vbOK);
        Postea(*g, c);
        Nota nota{.refusada = c.hayError};
        for (const std::string& s : Sentencias(c.sql.substr(lote.size()))) {
            if (s.starts_with("INSERT INTO V_MV_STOCK") && s.find("'PE  '") != std::string::npos) {
                nota.descarga = vb::Replace(MapaInsert(s).at("IdComprobante"), "'", "");
            }
            if (s.starts_with("INSERT INTO MV_ASIENTOS")) {
                nota.asiento = vb::Replace(MapaInsert(s).at("[Numero Asiento]"), "'", "");
            }
        }
        lote = c.sql;
        return nota;
    }

    // How many times the discharge type's notice was shown since the last look.
    int Avisos() {
        int avisos = 0;
        for (const ui::RecordedBox& caja : operador_.Shown()) {
            if (caja.prompt.starts_with(numbering::kSinTalonarios)) ++avisos;
        }
        operador_.ClearShown();
        return avisos;
    }
};

// A note refused after its discharge took a number gives the number back:
// the next note of the batch takes it, and the numbers stored leave no gap,
// with or without a range.
TEST_F(LotesTest, ADischargeNumberGivenBackInABatchIsHandedOutAgain) {
    for (const bool conRango : {true, false}) {
        SCOPED_TRACE(conRango ? "with a range" : "without a range");
        if (!conRango) SinRango();
        // RM 0001-00000001-X is stored with its entry: posted again, it is refused.
        std::string previo;
        Construye("00000001", previo, conRango ? 0 : 1);
        ASSERT_TRUE(db_.EjecutaConsultaSQL(previo));
        Avisos();

        std::string lote;
        const Nota primera = Construye("00000002", lote, conRango ? 0 : 1);
        const Nota repetida = Construye("00000001", lote, 1);
        const Nota siguiente = Construye("00000003", lote);
        ASSERT_FALSE(primera.refusada);
        EXPECT_TRUE(repetida.refusada);
        ASSERT_FALSE(siguiente.refusada);
        ASSERT_EQ(operador_.Shown().size(), conRango ? 1u : 2u);  // the notice once, the refusal
        EXPECT_NE(operador_.Shown().back().prompt.find("ya tiene el asiento"), std::string::npos);
        operador_.ClearShown();
        EXPECT_EQ(primera.descarga, "000100000002X");
        EXPECT_EQ(siguiente.descarga, "000100000003X");
        ASSERT_TRUE(db_.EjecutaConsultaSQL(lote));
        EXPECT_EQ(Valor("SELECT group_concat(IDCOMPROBANTE) FROM (SELECT DISTINCT IDCOMPROBANTE FROM V_MV_STOCK "
                        "WHERE TC = 'PE' ORDER BY IDCOMPROBANTE)"),
                  "000100000001X,000100000002X,000100000003X");
        if (conRango) {
            EXPECT_EQ(Valor("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PE'"), "4");
        }
        Ejecuta("DELETE FROM V_MV_STOCK");
        Ejecuta("DELETE FROM MV_ASIENTOS");
    }
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

// Two batches built at once on one station, their notes interleaved, then a
// third while the first is never run: no two notes share a discharge or an
// entry number, each batch run is stored whole, and the numbering's notice
// is shown once for each batch, whatever became of the others.
TEST_F(LotesTest, BatchesBuiltAtOnceKeepTheirNumbersApartAndAreEachToldOnce) {
    SinRango();
    std::string uno, dos, tres;
    std::vector<Nota> notas;
    struct Paso {
        std::string* lote;
        const char* numero;
        int avisos;  // the notice: for the first note of each batch
    };
    for (const Paso& paso : std::vector<Paso>{{&uno, "00000011", 1},
                                              {&dos, "00000012", 1},
                                              {&uno, "00000013", 0},
                                              {&dos, "00000014", 0},
                                              {&dos, "00000015", 0},
                                              {&tres, "00000016", 1},
                                              {&uno, "00000017", 0},
                                              {&tres, "00000018", 0}}) {
        SCOPED_TRACE(paso.numero);
        notas.push_back(Construye(paso.numero, *paso.lote, paso.avisos));
        EXPECT_FALSE(notas.back().refusada);
        EXPECT_EQ(Avisos(), paso.avisos);
    }
    std::set<std::string> descargas, asientos;
    for (const Nota& nota : notas) {
        EXPECT_TRUE(descargas.insert(nota.descarga).second) << nota.descarga << " handed out twice";
        EXPECT_TRUE(asientos.insert(nota.asiento).second) << "entry " << nota.asiento << " handed out twice";
    }
    // The second batch runs first; the first is never run.
    ASSERT_TRUE(db_.EjecutaConsultaSQL(dos));
    ASSERT_TRUE(db_.EjecutaConsultaSQL(tres));
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT IDCOMPROBANTE) FROM V_MV_STOCK WHERE TC = 'PE'"), "5");
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT [NUMERO ASIENTO]) FROM MV_ASIENTOS"), "5");

    // A batch begun after them is told again.
    std::string cuatro;
    Construye("00000019", cuatro, 1);
    EXPECT_EQ(Avisos(), 1);
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

// A batch built and never run keeps its numbers handed out until the
// connection opens again; then the same notes take the same numbers, and
// the notice is shown again.
TEST_F(LotesTest, OpeningTheConnectionAgainGivesBackWhatABatchNeverRunHeld) {
    const std::string archivo = (home_.Path() / "reabre.db").string();
    EnArchivo(archivo);
    Configura("AsientosXStock", "SI");
    Configura("MotivoStockRemito", "REM");
    Ejecuta("INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) "
            "VALUES ('A2', 'I2', 'KG', 2)");
    SinRango();
    const auto construye = [&](const std::vector<std::string>& numeros) {
        std::string lote;
        std::vector<Nota> notas;
        for (const std::string& numero : numeros) notas.push_back(Construye(numero, lote, notas.empty() ? 1 : 0));
        EXPECT_EQ(Avisos(), 1);
        return notas;
    };
    const std::vector<Nota> antes = construye({"00000021", "00000022"});
    // Still open: other notes take other numbers.
    const std::vector<Nota> abierta = construye({"00000023", "00000024"});
    EXPECT_NE(abierta[0].descarga, antes[0].descarga);
    EXPECT_NE(abierta[0].asiento, antes[0].asiento);

    db_.gCnn.Close();
    db_.gCnn.Open("Provider=SQLOLEDB;Data Source=" + archivo);
    const std::vector<Nota> despues = construye({"00000023", "00000024"});
    ASSERT_EQ(despues.size(), antes.size());
    for (std::size_t i = 0; i < antes.size(); ++i) {
        EXPECT_EQ(despues[i].descarga, antes[i].descarga);
        EXPECT_EQ(despues[i].asiento, antes[i].asiento);
    }
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

// A batch that fails as it runs, the disk full, is told naming its notes,
// as a failure that saving again can mend, and keeps nothing; run again once
// there is room, it is stored.
TEST_F(LotesTest, ABatchThatFailsOnAFullDiskIsToldAsOneToSaveAgain) {
    constexpr int kNotas = 20;  // more rows than the pages stored have room for
    std::string lote;
    for (int i = 0; i < kNotas; ++i) Construye(vb::Format(31 + i, "00000000"), lote);
    Ejecuta("PRAGMA max_page_count = " + Valor("PRAGMA page_count"));
    std::string sql = lote;
    operador_.AnswerMsgBox(ui::vbOK);
    EXPECT_FALSE(db_.EjecutaConsultaSQL(sql));
    ASSERT_EQ(operador_.Shown().size(), 1u);
    const std::string& aviso = operador_.Shown()[0].prompt;
    EXPECT_TRUE(aviso.starts_with("No se grabaron los comprobantes RM 0001-00000031-X, RM 0001-00000032-X, ")) << aviso;
    EXPECT_TRUE(aviso.ends_with(" y RM 0001-00000050-X: la base de datos no grabó el lote que los llevaba: disco lleno "
                                "(el detalle quedó en el registro de errores). No se guardó nada de ellos; vuelva a "
                                "grabarlos."))
        << aviso;
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM V_MV_STOCK"), "0");

    Ejecuta("PRAGMA max_page_count = 1000000");
    sql = lote;
    ASSERT_TRUE(db_.EjecutaConsultaSQL(sql));
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT IDCOMPROBANTE) FROM V_MV_STOCK"), std::to_string(2 * kNotas));
}

}  // namespace
}  // namespace posting::testing
