// Lots of an article in a depot and the inputs of an article.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numbering/stock.h"
#include "stock_fixture.h"

namespace numbering {
namespace {

// Pads the text on the right with blanks up to ancho characters, the form in which the expected
// codes are compared; for example Fijo("L1", 6) gives "L1" followed by four blanks.
std::string Fijo(const std::string& texto, std::size_t ancho) { return texto + std::string(ancho - texto.size(), ' '); }

// A filled element as the tests write it: the code and the quantity.
struct Esperado {
    // Code as written before padding; an empty code stands for the part of the quantity that no
    // lot covers, as in the "lots fall short" case.
    std::string codigo;
    double cantidad;
};

// Fixture over the stock database; Run sends a statement to it, and the helpers below seed
// STK_SERIES_Y_LOTES before each call to ArticuloTieneLotes.
class LotesTest : public testing::StockDbTest {
protected:
    void Lote(const std::string& articulo, const std::string& deposito, const std::string& lote,
              const std::string& cantidad) {
        // The lot and the quantity go into the statement as SQL text, so a caller can pass a
        // quoted literal or the bare word NULL; the article and the depot are always put in quotes
        // here.
        Run("INSERT INTO STK_SERIES_Y_LOTES (IDARTICULO, IDDEPOSITO, NROLOTE, CANTIDAD) VALUES ('" + articulo +
            "', '" + deposito + "', " + lote + ", " + cantidad + ")");
    }
    // Lots L1, L2, ... of ART in depot 1 with these quantities (inserted in
    // reverse, so that the order comes from the lot number).
    void Lotes(const std::vector<double>& cantidades) {
        // Every case of the table test runs on the same fixture, so the lots of the previous case
        // are removed first.
        Run("DELETE FROM STK_SERIES_Y_LOTES");
        // The condition i-- > 0 counts an unsigned index down from size - 1 to 0 without wrapping;
        // for {5, 3, 10} it inserts L3 = 10, then L2 = 3, then L1 = 5.
        for (std::size_t i = cantidades.size(); i-- > 0;) {
            Lote("ART", "1", "'L" + std::to_string(i + 1) + "'", std::to_string(cantidades[i]));
        }
    }
    // Checks the size with ASSERT first, so a result of the wrong length returns from this helper
    // before the loop indexes past either end; then each element must carry the padded code, a
    // blank unit and the quantity within a few units in the last place.
    static void Compara(const std::vector<ItemCantidad>& lotes, const std::vector<Esperado>& esperados) {
        ASSERT_EQ(lotes.size(), esperados.size());
        for (std::size_t i = 0; i < lotes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lotes[i].CodigoItem, Fijo(esperados[i].codigo, kAnchoCodigoItem));
            // Lot elements carry four blanks as their unit in every case here.
            EXPECT_EQ(lotes[i].UnidadItem, "    ");
            EXPECT_DOUBLE_EQ(lotes[i].CantidadItem, esperados[i].cantidad);
        }
    }
};

// One row of the table test: the lot quantities for L1, L2, ..., the quantity asked for, the
// expected return value and the expected elements.
struct CasoLotes {
    const char* nombre;
    std::vector<double> lotes;
    double cantidad;
    bool resultado;
    std::vector<Esperado> elementos;
};

TEST_F(LotesTest, DistributesTheQuantityOverTheLotsInLotOrder) {
    // Lots are taken in order until the quantity is covered: with lots {5, 3, 10} and 12 asked, L1
    // gives 5 (7 left), L2 gives 3 (4 left) and L3 gives only 4 of its 10; what no lot covers goes
    // to one element with an empty code, and the return value is false only in the cases with no
    // lot at all.
    const std::vector<CasoLotes> casos = {
        {"a lot holds more than the rest", {5, 3, 10}, 12, true, {{"L1", 5}, {"L2", 3}, {"L3", 4}}},
        {"lots exactly cover it", {5, 3}, 8, true, {{"L1", 5}, {"L2", 3}}},
        {"lots fall short", {5, 3}, 10, true, {{"L1", 5}, {"L2", 3}, {"", 2}}},
        // Covered exactly at a lot with more lots after it: no element of 0.
        {"covered before the last lot", {5, 3, 4}, 8, true, {{"L1", 5}, {"L2", 3}}},
        {"quantity 0 with lots", {5, 3}, 0, true, {}},
        {"no lot", {}, 7, false, {{"", 7}}},
        {"no lot and quantity 0", {}, 0, false, {}},
        {"fractions", {0.5, 0.25}, 0.6, true, {{"L1", 0.5}, {"L2", 0.1}}},
        // 0.7 + 0.1 falls a rounding step short of 0.8: no element for the crumb.
        {"fractions that cover it with lots after", {0.7, 0.1, 5}, 0.8, true, {{"L1", 0.7}, {"L2", 0.1}}},
        {"fractions that cover it exactly", {0.7, 0.1}, 0.8, true, {{"L1", 0.7}, {"L2", 0.1}}},
    };
    for (const CasoLotes& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Lotes(caso.lotes);
        // The array starts with three elements, so each case also shows that the call resizes it
        // to exactly the elements it fills, down to none.
        std::vector<ItemCantidad> lotes(3);
        EXPECT_EQ(ArticuloTieneLotes("ART", "1", lotes, caso.cantidad), caso.resultado);
        Compara(lotes, caso.elementos);
    }
    // None of the cases brought a message to the operator.
    EXPECT_TRUE(operator_.Shown().empty());
}

TEST_F(LotesTest, OnlyLotsWithStockOfTheArticleInTheDepotCount) {
    // Of these rows only lot B counts: the others have no lot number, no or negative stock, or
    // belong to another depot or article; asking 5 gives 2 from B and 3 without a lot.
    Lote("ART", "1", "'B'", "2");
    Lote("ART", "1", "NULL", "50");   // no lot
    Lote("ART", "1", "'A'", "0");     // no stock
    Lote("ART", "1", "'C'", "-4");    // negative
    Lote("ART", "2", "'A'", "50");    // other depot
    Lote("OTRO", "1", "'A'", "50");   // other article
    // An empty array is grown by the call to hold the two elements.
    std::vector<ItemCantidad> lotes;
    EXPECT_TRUE(ArticuloTieneLotes("ART", "1", lotes, 5));
    Compara(lotes, {{"B", 2}, {"", 3}});
}

TEST_F(LotesTest, TheDepotMayComeAsACodeOrAsAnSqlLiteral) {
    Lote("ART", "0001", "'L1'", "5");
    // The doubled apostrophe makes the stored article O'K.
    Lote("O''K", "0001", "'L1'", "5");
    // The depot is written bare, with blanks around it, as a quoted literal and as a quoted
    // literal with trailing blanks; each spelling must find the lot of depot 0001.
    for (const std::string deposito : {"0001", " 0001 ", "'0001'", "'0001  '"}) {
        SCOPED_TRACE(deposito);
        std::vector<ItemCantidad> lotes;
        EXPECT_TRUE(ArticuloTieneLotes("ART", deposito, lotes, 2));
        Compara(lotes, {{"L1", 2}});
    }
    std::vector<ItemCantidad> lotes;
    // The article goes in with a single apostrophe, and the lot stored under O'K is still found.
    EXPECT_TRUE(ArticuloTieneLotes("O'K", "0001", lotes, 1));
    // No depot (the literal NULL) finds no lots; the whole quantity is lot-less.
    EXPECT_FALSE(ArticuloTieneLotes("ART", "NULL", lotes, 2));
    // The array kept from the call above is replaced by the single element without a lot.
    Compara(lotes, {{"", 2}});
    // A depot that is not a number is a code like any other, not a failure.
    EXPECT_FALSE(ArticuloTieneLotes("ART", "D'1", lotes, 2));
    // None of these calls, D'1 included, brought a message to the operator.
    EXPECT_TRUE(operator_.Shown().empty());
}

TEST_F(LotesTest, TheGridMarkerReadsNothingAndLeavesTheArray) {
    Lote("ART", "1", "'L1'", "5");
    // The array is seeded with a known quantity so the test can show that the marker calls leave
    // both its size and its contents alone.
    std::vector<ItemCantidad> lotes(2);
    lotes[0].CantidadItem = 9;
    // The marker is tried both as a lowercase literal and through the kElDelGrid constant; each
    // returns false.
    EXPECT_FALSE(ArticuloTieneLotes("ART", "eldelgrid", lotes, 2));
    EXPECT_FALSE(ArticuloTieneLotes("ART", kElDelGrid, lotes, 2));
    ASSERT_EQ(lotes.size(), 2u);
    EXPECT_DOUBLE_EQ(lotes[0].CantidadItem, 9);
    // No statement reached the database, so the marker is answered before any reading.
    EXPECT_TRUE(TakeStatements().empty());
}

TEST_F(LotesTest, ALongLotNumberIsCutToTheWidth) {
    // Thirty characters, longer than the code width.
    const std::string largo = "LOTE-0123456789-0123456789-XYZ";
    Lote("ART", "1", "'" + largo + "'", "5");
    std::vector<ItemCantidad> lotes;
    EXPECT_TRUE(ArticuloTieneLotes("ART", "1", lotes, 1));
    ASSERT_EQ(lotes.size(), 1u);
    // The cut code is compared without padding, since it fills the whole width.
    EXPECT_EQ(lotes[0].CodigoItem, largo.substr(0, kAnchoCodigoItem));
}

// Fixture for IdArticuloTieneInsumos, seeding V_MA_INSUMOS with one row per input of an article.
class InsumosTest : public testing::StockDbTest {
protected:
    void Insumo(const std::string& articulo, const std::string& insumo, const std::string& unidad,
                const std::string& cantidad) {
        Run("INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) VALUES ('" +
            articulo + "', '" + insumo + "', '" + unidad + "', " + cantidad + ")");
    }
    // An unfilled element holds NUL characters over the full code and unit widths and a quantity
    // of 0, unlike filled elements, which are padded with blanks; it follows the filled ones.
    static bool SinLlenar(const ItemCantidad& e) {
        return e.CodigoItem == std::string(kAnchoCodigoItem, '\0') &&
               e.UnidadItem == std::string(kAnchoUnidadItem, '\0') && e.CantidadItem == 0;
    }
};

// Three inputs of MESA and one of SILLA: the call must return the three of MESA in insertion order
// plus one unfilled element, shrinking the five-element array to four; the article is passed with
// blanks around it and still matches.
TEST_F(InsumosTest, OneElementPerInputInTableOrderThenAnUnfilledOne) {
    Insumo("MESA", "TORNILLO", "UN", "8");
    Insumo("MESA", "TABLA", "M2", "1.5");
    Insumo("MESA", "BARNIZ-DE-POLIURETANO-BRILLANTE", "LT", "NULL");
    Insumo("SILLA", "PATA", "UN", "4");
    std::vector<ItemCantidad> insumos(5);
    EXPECT_TRUE(IdArticuloTieneInsumos(" MESA ", insumos, false));
    ASSERT_EQ(insumos.size(), 4u);
    EXPECT_EQ(insumos[0].CodigoItem, Fijo("TORNILLO", kAnchoCodigoItem));
    // The unit is padded with blanks to four characters.
    EXPECT_EQ(insumos[0].UnidadItem, "UN  ");
    EXPECT_DOUBLE_EQ(insumos[0].CantidadItem, 8);
    EXPECT_EQ(insumos[1].CodigoItem, Fijo("TABLA", kAnchoCodigoItem));
    EXPECT_DOUBLE_EQ(insumos[1].CantidadItem, 1.5);
    EXPECT_EQ(insumos[2].CodigoItem, "BARNIZ-DE-POLIURETANO-BRI");  // cut at 25
    // A NULL quantity reads as 0.
    EXPECT_DOUBLE_EQ(insumos[2].CantidadItem, 0);
    EXPECT_TRUE(SinLlenar(insumos[3]));
}

// With the verifying flag set the call only answers whether inputs exist: it returns true but
// fills nothing, leaving a single unfilled element.
TEST_F(InsumosTest, OnlyVerifyingOrNoInputsLeaveOneUnfilledElement) {
    Insumo("O''NEIL", "TORNILLO", "UN", "8");
    std::vector<ItemCantidad> insumos(3);
    EXPECT_TRUE(IdArticuloTieneInsumos("O'NEIL", insumos, true));
    ASSERT_EQ(insumos.size(), 1u);
    EXPECT_TRUE(SinLlenar(insumos[0]));

    // Grown back to three so the next call has to shrink it again.
    insumos.resize(3);
    // An article with no inputs returns false and still leaves exactly one unfilled element.
    EXPECT_FALSE(IdArticuloTieneInsumos("NADA", insumos, false));
    ASSERT_EQ(insumos.size(), 1u);
    EXPECT_TRUE(SinLlenar(insumos[0]));
    EXPECT_TRUE(operator_.Shown().empty());
}

// Dropping the table makes the reading fail; the operator's answer is set to Abort before the
// call, and the call returns false after a single message whose title names AbrirRecordset.
TEST_F(InsumosTest, AFailureGoesToTheErrorRoutineWithTheRoutineName) {
    Run("DROP TABLE V_MA_INSUMOS");
    operator_.AnswerMsgBox(ui::vbAbort);
    std::vector<ItemCantidad> insumos;
    EXPECT_FALSE(IdArticuloTieneInsumos("MESA", insumos, false));
    ASSERT_EQ(operator_.Shown().size(), 1u);  // the reading tells it no second time
    EXPECT_NE(operator_.Shown()[0].title.find("AbrirRecordset"), std::string::npos);
}

}  // namespace
}  // namespace numbering
