// The printed form's line limit, item counts, repeated codes and fractional
// numbers.
#include <optional>
#include <string>
#include <vector>

#include "entrygrids/columnas.h"
#include "grids_fixture.h"
#include "vb/variant.h"

namespace entrygrids::testing {
namespace {

// The three grids are rebuilt for each test, and every count checked below follows from their
// rows. Tasks have "T1" and " T2 ", so blanks around a code still make a line. Articles have "A1",
// "A2" and "A3", while the blank-code row does not count. Others have two concepts. That gives 2 +
// 3 + 2 = 7 lines used.
class ControlesTest : public GridsTest {
protected:
    ControlesTest() {
        // 2 task lines, 3 article lines (one blank row between), 2 other concepts: 7 in all.
        Llena(tareas_, {"T1", " T2 ", ""});
        // The final "" of each list is the empty entry row at the bottom of the grid; "blank code
        // finds the entry row" in RepeatedCodes depends on such a row being there.
        Llena(articulos_, {"A1", "   ", "A2", "A3", ""}, kColsArticulos);
        // Giving row 2 a quantity shows that a quantity alone does not make a line. CuentaItems
        // still reports 3 articles and leaves the 99 out of the units.
        articulos_.SetTextMatrix(2, kColCantidad, "99");  // a row without code is no line
        Llena(otros_, {"Flete", "Seguro"});
    }

    ui::FlexGrid tareas_;
    ui::FlexGrid articulos_;
    ui::FlexGrid otros_;
};

// One row of the line-limit table. lineasEntrada and lineasAnteriores are handed to the check, and
// lineasSalida and usadasSalida are what `lineas` and `usadas` must hold afterwards. A
// usadasSalida of -5 means the count was never written.
struct CasoLineas {
    const char* nombre;
    std::optional<int> limite;  // TA_CONFIG_IMP_CPTE row for FC / A
    long agregar;
    // The value `lineas` holds before the call. When lineasAnteriores is -1 it serves as the
    // limit: in "limit given by the caller", 7 used + 1 added = 8 ≤ 8 gives true.
    int lineasEntrada;
    int lineasAnteriores;
    bool resultado;
    int lineasSalida;
    int usadasSalida;
};

// With a limit of 10 and 7 lines used, adding 3 reaches exactly 10 and passes, while adding 4
// makes 11 and fails. With no row, or a limit of 0, the answer is true and `usadas` keeps its -5.
TEST_F(ControlesTest, LineLimitOfThePrintedForm) {
    const std::vector<CasoLineas> casos = {
        {"no row: no limit", std::nullopt, 50, 0, 0, true, 0, -5},
        {"limit 0: no limit", 0, 50, 0, 0, true, 0, -5},
        {"room for 3 more", 10, 3, 0, 0, true, 10, 7},
        {"no room for 4 more", 10, 4, 0, 0, false, 10, 7},
        {"limit given by the caller", std::nullopt, 1, 8, -1, true, 8, 7},
        {"limit 0 given by the caller reads nothing", 5, 99, 0, -1, true, 0, -5},
    };
    for (const CasoLineas& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Every case starts from an empty table, so rows from an earlier case cannot supply this
        // one's limit.
        Sql("DELETE FROM TA_CONFIG_IMP_CPTE");
        if (caso.limite) {
            Sql("INSERT INTO TA_CONFIG_IMP_CPTE (ID, TC, LETRA, CANTLINEAS) VALUES (2, 'FC', 'A', " +
                std::to_string(*caso.limite) + ")");
            // The decoy rows are a second FC/A row (ID 5) and an FC/B row (ID 1), both with a
            // limit of 1. The expected results use only the limit of the ID 2 row, so neither
            // decoy may be the row read.
            Sql("INSERT INTO TA_CONFIG_IMP_CPTE (ID, TC, LETRA, CANTLINEAS) VALUES (5, 'FC', 'A', 1)");
            Sql("INSERT INTO TA_CONFIG_IMP_CPTE (ID, TC, LETRA, CANTLINEAS) VALUES (1, 'FC', 'B', 1)");
        }
        int lineas = caso.lineasEntrada;
        // The sentinel shows whether the check wrote the count. It stays -5 in every case where no
        // limit applies.
        int usadas = -5;
        // Called before the check so that, for the -1 cases, the later call shows only the
        // statements the check itself ran, and there must be none.
        Sentencias();
        EXPECT_EQ(Cmn().ValidaCantidadLineasCpte("FC", "A", &tareas_, &articulos_, &otros_, &lineas, &usadas,
                                                 caso.agregar, caso.lineasAnteriores),
                  caso.resultado);
        EXPECT_EQ(lineas, caso.lineasSalida);
        EXPECT_EQ(usadas, caso.usadasSalida);
        if (caso.lineasAnteriores == -1) {
            EXPECT_TRUE(Sentencias().empty());
        }
    }
}

// Grids passed as null are skipped. Articles alone give 3 lines, exactly the limit of 3, so the
// check passes. Adding the 2 task lines makes 5, over the limit, so it fails.
TEST_F(ControlesTest, LineLimitSkipsGridsPassedAsNoObject) {
    Sql("INSERT INTO TA_CONFIG_IMP_CPTE (ID, TC, LETRA, CANTLINEAS) VALUES (1, 'FC', 'A', 3)");
    int lineas = 0;
    int usadas = 0;
    EXPECT_TRUE(Cmn().ValidaCantidadLineasCpte("FC", "A", nullptr, &articulos_, nullptr, &lineas, &usadas));
    EXPECT_EQ(usadas, 3);
    EXPECT_FALSE(Cmn().ValidaCantidadLineasCpte("FC", "A", &tareas_, &articulos_, nullptr, &lineas, &usadas));
    EXPECT_EQ(usadas, 5);
}

// The row's TC is stored as F'C. The check finds its limit of 3, so it reads 3 and fails on 7
// lines, with no message box. That shows the apostrophe went into the query as part of the
// literal.
TEST_F(ControlesTest, LineLimitQueryKeepsTheTextsAsLiterals) {
    Sql("INSERT INTO TA_CONFIG_IMP_CPTE (ID, TC, LETRA, CANTLINEAS) VALUES (1, 'F''C', 'A', 3)");
    int lineas = 0;
    int usadas = 0;
    EXPECT_FALSE(Cmn().ValidaCantidadLineasCpte("F'C", "A", &tareas_, &articulos_, &otros_, &lineas, &usadas));
    EXPECT_EQ(lineas, 3);
    EXPECT_TRUE(operator_.Shown().empty());
}

// Without the table the query cannot be opened. The only message is the one from AbrirRecordset,
// and the check answers false.
TEST_F(ControlesTest, LineLimitFailureIsReportedAndAnswersFalse) {
    Sql("DROP TABLE TA_CONFIG_IMP_CPTE");
    // The query is reported where it is opened; the check's reading of it
    // tells it no second time.
    operator_.AnswerMsgBox(ui::vbAbort);
    int lineas = 0;
    EXPECT_FALSE(Cmn().ValidaCantidadLineasCpte("FC", "A", &tareas_, &articulos_, &otros_, &lineas));
    ASSERT_EQ(operator_.Shown().size(), 1u);
    EXPECT_NE(operator_.Shown()[0].title.find("AbrirRecordset"), std::string::npos);
}

struct CasoUnidades {
    std::vector<std::string> cantidades;
    long unidades;
};

// The quantities are 2, " 3.5 " (blanks trimmed) and "abc" (counted as 0). Row 2's 99 is left out
// because that row has no code. 2 + 3.5 = 5.5, which rounds half to even, giving 6.
TEST_F(ControlesTest, ItemCountsAndTotalUnits) {
    long tareas = -1;
    long articulos = -1;
    long otros = -1;
    long unidades = -1;
    articulos_.SetTextMatrix(1, kColCantidad, "2");
    articulos_.SetTextMatrix(3, kColCantidad, " 3.5 ");
    articulos_.SetTextMatrix(4, kColCantidad, "abc");
    EXPECT_EQ(Cmn().CuentaItems(&tareas_, &articulos_, &otros_, &tareas, &articulos, &otros, &unidades), 7);
    EXPECT_EQ(tareas, 2);
    EXPECT_EQ(articulos, 3);
    EXPECT_EQ(otros, 2);
    EXPECT_EQ(unidades, 6);  // 5.5 rounds to the even 6

    // Units are summed exactly and rounded once.
    const std::vector<CasoUnidades> casos = {
        {{"1.5", "1.5"}, 3}, {{"0.5", "0.5"}, 1}, {{"0.5"}, 0}, {{"2.5", "-1"}, 2}, {{}, 0}};
    // Rounding once after an exact sum: 1.5 + 1.5 = 3, 0.5 + 0.5 = 1, a lone 0.5 goes to the even
    // 0, and 2.5 - 1 = 1.5 goes to 2. An empty grid gives 0.
    for (const CasoUnidades& caso : casos) {
        ui::FlexGrid g;
        std::vector<std::string> codigos(caso.cantidades.size(), "A");
        Llena(g, codigos, kColsArticulos);
        for (std::size_t i = 0; i < caso.cantidades.size(); ++i)
            g.SetTextMatrix(static_cast<int>(i) + 1, kColCantidad, caso.cantidades[i]);
        Cmn().CuentaItems(nullptr, &g, nullptr, nullptr, nullptr, nullptr, &unidades);
        EXPECT_EQ(unidades, caso.unidades) << ::testing::PrintToString(caso.cantidades);
    }

    // With every grid null the total is 0 and each output is set to 0, replacing the -1 and the
    // values left by the earlier calls.
    EXPECT_EQ(Cmn().CuentaItems(nullptr, nullptr, nullptr, &tareas, &articulos, &otros, &unidades), 0);
    EXPECT_EQ(tareas + articulos + otros + unidades, 0);
}

// The same seven cases run against the task, article and other-concept searches, so all three must
// match codes the same way. `fila` starts at -7 and must keep it when nothing is found.
TEST_F(ControlesTest, RepeatedCodes) {
    struct Caso {
        const char* nombre;
        std::string codigo;
        long ignorar;
        bool resultado;
        long fila;
    };
    ui::FlexGrid g;
    Llena(g, {" t01 ", "T02", "X", "Y", "T02", ""});
    const std::vector<Caso> casos = {
        {"case and blanks ignored", "T01", 0, true, 1},
        {"first of two", "T02", 0, true, 2},
        {"the row ignored is skipped", "T02", 2, true, 5},
        {"only on the ignored row", "T01", 1, false, -7},
        {"absent", "Z", 0, false, -7},
        {"blank code finds the entry row", "  ", 0, true, 6},
        {"ignored row beyond the grid skips nothing", "X", 99, true, 3},
    };
    using Metodo = bool (documents::ClsCmnCptes::*)(ui::FlexGrid&, const std::string&, long, long*);
    for (Metodo metodo : {&documents::ClsCmnCptes::TareaRepetida, &documents::ClsCmnCptes::ArticuloRepetido,
                          &documents::ClsCmnCptes::OtrosConceptosRepetidos}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.nombre);
            // The sentinel shows that a failed search leaves the row untouched. A found code
            // writes its 1-based grid row, for example 5 for the second "T02" when row 2 is
            // ignored.
            long fila = -7;
            EXPECT_EQ((Cmn().*metodo)(g, caso.codigo, caso.ignorar, &fila), caso.resultado);
            EXPECT_EQ(fila, caso.fila);
        }
    }
}

// A number is fractional only when it has a non-zero part after the point, whether it comes as a
// double or as text. Values past 32767 and 3000000000.0 check that the answer does not depend on a
// 16-bit range.
TEST_F(ControlesTest, FractionalNumbers) {
    struct Caso {
        vb::Variant numero;
        bool fraccion;
    };
    const std::vector<Caso> casos = {
        {2.5, true},     {3.5, true},      {3.0, false},      {"7", false},        {"0.25", true},
        {-1.5, true},    {32767.0, false}, {32768.5, true},   {40000.5, true},     {40000.0, false},
        {-40000.5, true}, {"123456789.25", true}, {3000000000.0, false}};
    // No 16-bit step: beyond 32767 the answer is still the number's own.
    for (const Caso& caso : casos) EXPECT_EQ(Cmn().NumeroEsFraccion(caso.numero), caso.fraccion) << vb::CStr(caso.numero);
    // Null is not taken as 0. The call raises the invalid-use-of-null error.
    EXPECT_EQ(testsupport::ErrorNumberOf([&] { Cmn().NumeroEsFraccion(vb::Null); }), vb::kErrInvalidUseOfNull);
}

}  // namespace
}  // namespace entrygrids::testing
