// The position and lot dialog through its opener (PidePosicionLote): the
// balances by position, the proposal, previous lists, the accept's checks
// and the lists it builds.
#include "lots/frm_lotey_posicion.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <string>
#include <vector>

#include "dialogos_fixture.h"

namespace lots::testing {
namespace {

// Depot 0001 has L1 at P1 and P2, L2 at P3, a zero L3 balance and a balance without position.
// Depot 0002's 50 must never show. The proposal lists P2 before P1 within L1.
class PosicionTest : public LotesTest {
protected:
    PosicionTest() {
        Posicion("0001", "P1", 2);
        Posicion("0001", "P2", 1);
        Posicion("0001", "P3", 3);
        Saldo("0001", "X", "P1", "L1", "UN", "5");
        Saldo("0001", "X", "P2", "L1", "UN", "5");
        Saldo("0001", "X", "P3", "L2", "UN", "10");
        Saldo("0001", "X", "P3", "L3", "UN", "0");  // no balance: not listed
        // The balance without a position becomes the last row, labelled "DEPOSITO 0001".
        Saldo("0001", "X", std::nullopt, std::nullopt, "UN", "2");  // the depot's balance
        Saldo("0002", "X", "P1", "L1", "UN", "50");  // another depot
    }

    // The last flag picks positions with lots (true) or positions only (false). The results land
    // in posiciones_ and lotes_.
    void Pide(const std::string& articulo, double cantidad, const std::string& posicionesAnt = {},
              const std::string& lotesAnt = {}, bool lote = true, const std::string& unidad = "UN") {
        Cmn().PidePosicionLote(articulo, unidad, cantidad, "0001", posicionesAnt, lotesAnt, posiciones_, lotes_,
                               true, lote);
    }

    std::string posiciones_ = "antes";
    std::string lotes_ = "antes";
};

// 12 is proposed as 5 + 5 from L1, then 2 of the 10 at P3, with 0 left for the depot row. Focus is
// expected on the depot row's quantity cell.
TEST_F(PosicionTest, PositionsAndLotsAreProposedInLotAndEntryOrder) {
    operator_.OnModal([](QWidget& w) {
        auto& frm = Como<FrmLoteyPosicion>(w);
        const ui::FlexGrid& g = frm.MSFlexGrid1();
        EXPECT_FALSE(frm.EsConsultaDePosicionLote);
        EXPECT_EQ(frm.windowTitle().toStdString(), "Posiciones y Lotes (Deposito: 0001)");
        EXPECT_EQ(frm.lblArticulo().text().toStdString(), "X");
        EXPECT_EQ(Columna(g, 0).size(), 4u);
        EXPECT_EQ((Textos{g.TextMatrix(0, 0), g.TextMatrix(0, 1), g.TextMatrix(0, 2), g.TextMatrix(0, 3),
                          g.TextMatrix(0, 4)}),
                  (Textos{"POSICION", "LOTE", "UNIDAD", "DISPONIBLE", "CANT."}));
        EXPECT_EQ(Columna(g, 0), (Textos{"P2", "P1", "P3", "DEPOSITO 0001"}));
        EXPECT_EQ(Columna(g, 1), (Textos{"L1", "L1", "L2", ""}));
        EXPECT_EQ(Columna(g, 2), (Textos{"UN", "UN", "UN", ""}));
        EXPECT_EQ(Columna(g, 3), (Textos{"5", "5", "10", "2"}));
        EXPECT_EQ(Columna(g, 4), (Textos{"5", "5", "2", "0"}));
        EXPECT_EQ(g.Row(), 4);
        EXPECT_EQ(g.Col(), 4);
        frm.CmdAceptar_Click();
    });
    Pide("X", 12);
    EXPECT_EQ(posiciones_, "|P2*5|P1*5|P3*2|");
    EXPECT_EQ(lotes_, "|L1|L1|L2|");
}

// In positions-only mode, the first row covers all 3, the later position rows stay empty and the
// depot row shows 0. The position list pairs each position with its quantity after "*".
TEST_F(PosicionTest, PositionsModeHidesTheLotAndBuildsOnlyPositions) {
    operator_.OnModal([](QWidget& w) {
        auto& frm = Como<FrmLoteyPosicion>(w);
        const ui::FlexGrid& g = frm.MSFlexGrid1();
        EXPECT_EQ(frm.windowTitle().toStdString(), "Posiciones (Deposito: 0001)");
        EXPECT_EQ(g.TextMatrix(0, 1), "");
        EXPECT_EQ(g.ColWidth(1), 0);
        EXPECT_EQ(Columna(g, 1), (Textos{"", "", "", ""}));
        EXPECT_EQ(Columna(g, 4), (Textos{"3", "", "", "0"}));  // position rows start empty
        frm.CmdAceptar_Click();
    });
    Pide("X", 3, "", "", false);
    EXPECT_EQ(posiciones_, "|P2*3|");
    EXPECT_EQ(lotes_, "");  // not touched: the dialog's own empty list
}

// The previous lists pair each "position*quantity" with the lot at the same index. P1/L1 gets 3,
// and "*2" with no lot goes to the depot row. P9 and P3/L9 match no row and are dropped. Only rows
// with a quantity reach the lists.
TEST_F(PosicionTest, PreviousListsGoBackIntoTheirRows) {
    operator_.OnModal([](QWidget& w) {
        auto& frm = Como<FrmLoteyPosicion>(w);
        EXPECT_TRUE(frm.EsConsultaDePosicionLote);
        // P9 and P3 with lot L9 are no longer there; the entry without position goes to the depot row.
        EXPECT_EQ(Columna(frm.MSFlexGrid1(), 4), (Textos{"0", "3", "0", "2"}));
        frm.CmdAceptar_Click();
    });
    Pide("X", 5, "|P1*3|*2|P9*4|P3*1|", "|L1||L1|L9|");
    EXPECT_EQ(posiciones_, "|P1*3|*2|");
    EXPECT_EQ(lotes_, "|L1||");
}

// Cancel returns the previous lists even after a quantity was typed.
TEST_F(PosicionTest, CancelHandsBackTheLinesLists) {
    operator_.OnModal([](QWidget& w) {
        auto& frm = Como<FrmLoteyPosicion>(w);
        frm.MSFlexGrid1().SetTextMatrix(1, 4, "4");  // typed, then cancelled
        frm.CmdCancelar_Click();
    });
    Pide("X", 5, "|P1*3|*2|", "|L1||");
    EXPECT_EQ(posiciones_, "|P1*3|*2|");
    EXPECT_EQ(lotes_, "|L1||");
}

// 0.1 + 0.2 is accepted as 0.3 without a question, and both lists keep the row order.
TEST_F(PosicionTest, FractionsAddingUpToTheLineAreAcceptedWithoutAQuestion) {
    Posicion("0001", "F1", 1);
    Posicion("0001", "F2", 2);
    Saldo("0001", "F", "F1", "L1", "UN", "0.1");
    Saldo("0001", "F", "F2", "L2", "UN", "0.2");
    operator_.OnModal([](QWidget& w) {
        auto& frm = Como<FrmLoteyPosicion>(w);
        EXPECT_EQ(Columna(frm.MSFlexGrid1(), 4), (Textos{"0,1", "0,2"}));
        frm.CmdAceptar_Click();
        EXPECT_FALSE(frm.isVisible());
    });
    Pide("F", 0.3);
    EXPECT_TRUE(Cajas("MsgBox").empty());
    EXPECT_EQ(posiciones_, "|F1*0,1|F2*0,2|");
    EXPECT_EQ(lotes_, "|L1|L2|");
}

// With no balances the grid has only its header. Accept is refused, since 0 is less than 4, and
// the dialog stays open until cancel, which leaves both lists empty.
TEST_F(PosicionTest, WithoutBalancesOnlyCancelLeaves) {
    operator_.AnswerMsgBox(ui::vbOK);
    operator_.OnModal([](QWidget& w) {
        auto& frm = Como<FrmLoteyPosicion>(w);
        EXPECT_EQ(frm.MSFlexGrid1().Rows(), 1);
        frm.CmdAceptar_Click();
        EXPECT_TRUE(frm.isVisible());
        frm.CmdCancelar_Click();
    });
    Pide("NADA", 4);
    const auto cajas = Cajas("MsgBox");
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].prompt, "La suma de cantidades informadas es Menor a la cantidad solicitada ");
    EXPECT_EQ(cajas[0].title, "Aviso al Operador!!!");
    EXPECT_EQ(cajas[0].style, ui::vbInformation);
    EXPECT_EQ(posiciones_, "");
    EXPECT_EQ(lotes_, "");
}

// A single row takes all 5 requested even though its balance is 1. With no position and no lot,
// the tokens are "*5" and empty.
TEST_F(PosicionTest, ASingleRowTakesTheWholeQuantity) {
    Saldo("0001", "Z", std::nullopt, std::nullopt, "UN", "1");
    operator_.OnModal([](QWidget& w) { Como<FrmLoteyPosicion>(w).CmdAceptar_Click(); });
    Pide("Z", 5);
    EXPECT_EQ(posiciones_, "|*5|");
    EXPECT_EQ(lotes_, "||");
}

// The proposal is capped by each balance: 20 becomes 12.5 + 7.5, and 30 stops at 22.5. The -3
// depot balance is offered 0. The balance "12.5" is read with a point and shown with a comma.
TEST_F(PosicionTest, TheProposalStopsAtTheBalancesAndReadsDecimalBalances) {
    struct Caso {
        double cantidad;
        Textos esperado;
    };
    Posicion("0001", "Q1", 1);
    Posicion("0001", "Q2", 2);
    Saldo("0001", "W", "Q1", "L1", "UN", "12.5");
    Saldo("0001", "W", "Q2", "L1", "UN", "10");
    Saldo("0001", "W", std::nullopt, std::nullopt, "UN", "-3");  // a negative depot balance offers nothing
    const std::vector<Caso> casos = {
        {20, {"12,5", "7,5", "0"}},
        {30, {"12,5", "10", "0"}},
        {4, {"4", "0", "0"}},
    };
    for (const Caso& c : casos) {
        operator_.OnModal([&](QWidget& w) {
            auto& frm = Como<FrmLoteyPosicion>(w);
            EXPECT_EQ(Columna(frm.MSFlexGrid1(), 3), (Textos{"12,5", "10", "-3"}));
            EXPECT_EQ(Columna(frm.MSFlexGrid1(), 4), c.esperado) << c.cantidad;
            frm.CmdCancelar_Click();
        });
        Pide("W", c.cantidad);
    }
}

// The equivalence makes 1 CJ equal 12 UN, so a balance of 24 UN shows as 2 CJ on a CJ line.
TEST_F(PosicionTest, BalancesAreShownInTheLinesUnit) {
    Articulo("K", "UN", false, false);
    Sql("INSERT INTO S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Coeficiente) VALUES ('K', 'CJ', 'UN', 12)");
    Saldo("0001", "K", "P1", "L1", "UN", "24");
    operator_.OnModal([](QWidget& w) {
        auto& frm = Como<FrmLoteyPosicion>(w);
        EXPECT_EQ(Columna(frm.MSFlexGrid1(), 2), (Textos{"CJ"}));
        EXPECT_EQ(Columna(frm.MSFlexGrid1(), 3), (Textos{"2"}));  // 24 units are 2 boxes
        frm.CmdCancelar_Click();
    });
    Pide("K", 1, "", "", true, "CJ");
}

// The typed 5 + 4 = 9 exceeds 3. The first accept is answered No, so the critical notice appears
// and the dialog stays open. The second is answered Yes, which sets Cantidad1 to 9 and builds the
// list from rows P2 and P1.
TEST_F(PosicionTest, ATotalAboveTheQuantityIsAdjustedOrRefused) {
    operator_.AnswerMsgBox(ui::vbNo).AnswerMsgBox(ui::vbOK).AnswerMsgBox(ui::vbYes);
    double ajustada = 0;
    operator_.OnModal([&](QWidget& w) {
        auto& frm = Como<FrmLoteyPosicion>(w);
        frm.MSFlexGrid1().SetTextMatrix(1, 4, "5");
        frm.MSFlexGrid1().SetTextMatrix(2, 4, "4");
        frm.CmdAceptar_Click();  // No: refused
        EXPECT_TRUE(frm.isVisible());
        frm.CmdAceptar_Click();  // Yes: adjusted
        EXPECT_FALSE(frm.isVisible());
        ajustada = frm.Cantidad1;
    });
    Pide("X", 3);
    const auto cajas = Cajas("MsgBox");
    ASSERT_EQ(cajas.size(), 3u);
    EXPECT_EQ(cajas[0].prompt,
              "La suma de las cantidades Informadas, supera a la solicitada en el Formulario de Carga de Datos\r\n"
              "¿Desea Ajustar la Cantidad Solicitada en el Formulario?");
    EXPECT_EQ(cajas[1].prompt, "Debe Ajustar la suma de las cantidades a :3");
    EXPECT_EQ(cajas[1].title, "Aviso al Operador");
    EXPECT_DOUBLE_EQ(ajustada, 9);
    EXPECT_EQ(posiciones_, "|P2*5|P1*4|");
}

// "*" and "|" split the lists: a row with a quantity whose position (or lot)
// holds one is refused at the accept, the other rows still serve.
TEST_F(PosicionTest, ACodeThatWouldSplitItsListIsRefused) {
    // Each case puts one offending code on row 1 and a valid Q2 row on row 2. The expected lists
    // are those of the second accept, where only Q2 carries 3.
    struct Caso {
        const char* nombre;
        std::string articulo, posicion, lote;
        bool conLotes;
        std::string aviso;
        std::string posiciones, lotes;  // with that row at 0 (positions mode leaves the lots empty)
    };
    const std::string avisoLote = "Un Número de Lote o de Serie no puede contener los caracteres \"|\" ni \"" + Y + "\"";
    const std::vector<Caso> casos = {
        {"asterisk in the position", "C1", "Q*1", "M1", true,
         "La Posición \"Q*1\" no puede contener los caracteres \"*\" ni \"|\"", "|Q2*3|", "|N2|"},
        {"bar in the position", "C2", "Q|1", "M1", false,
         "La Posición \"Q|1\" no puede contener los caracteres \"*\" ni \"|\"", "|Q2*3|", ""},
        {"bar in the lot", "C3", "Q3", "M|1", true, avisoLote, "|Q2*3|", "|N2|"},
    };
    // Q2 is given the highest value of the cases' positions, so it lists after the offending row.
    Posicion("0001", "Q2", 9);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Posicion("0001", c.posicion, 1);
        Saldo("0001", c.articulo, c.posicion, c.lote, "UN", "5");
        Saldo("0001", c.articulo, "Q2", "N2", "UN", "5");
        operator_.ClearShown();
        operator_.AnswerMsgBox(ui::vbOK);
        posiciones_ = lotes_ = "antes";
        operator_.OnModal([&](QWidget& w) {
            auto& frm = Como<FrmLoteyPosicion>(w);
            ui::FlexGrid& g = frm.MSFlexGrid1();
            ASSERT_EQ(Columna(g, 0), (Textos{c.posicion, "Q2"}));
            // A quantity on the offending row is refused, and the cursor returns to row 1 with no
            // list built. Setting that row to 0 lets the same accept succeed.
            g.SetTextMatrix(1, 4, "3");
            g.SetTextMatrix(2, 4, "0");
            frm.CmdAceptar_Click();
            EXPECT_TRUE(frm.isVisible());
            EXPECT_EQ(g.Row(), 1);
            EXPECT_EQ(frm.Posiciones, "");  // no list yet
            // At 0 the row stays out of the lists, and nothing is refused.
            g.SetTextMatrix(1, 4, "0");
            g.SetTextMatrix(2, 4, "3");
            frm.CmdAceptar_Click();
            EXPECT_FALSE(frm.isVisible());
        });
        Cmn().PidePosicionLote(c.articulo, "UN", 3, "0001", "", "", posiciones_, lotes_, true, c.conLotes);
        const auto cajas = Cajas("MsgBox");
        ASSERT_EQ(cajas.size(), 1u);
        EXPECT_EQ(cajas[0].prompt, c.aviso);
        EXPECT_EQ(cajas[0].title, "Aviso al Operador");
        EXPECT_EQ(cajas[0].style, ui::vbCritical | ui::vbOKOnly);
        EXPECT_EQ(posiciones_, c.posiciones);
        EXPECT_EQ(lotes_, c.lotes);
    }
}

// Lots alone (positions flag false) build a five-column grid with one empty row and list nothing
// on cancel. A later call with quantity 0 opens no dialog despite its previous list.
TEST_F(PosicionTest, ALotAloneListsNothing) {
    operator_.OnModal([](QWidget& w) {
        auto& frm = Como<FrmLoteyPosicion>(w);
        const ui::FlexGrid& g = frm.MSFlexGrid1();
        EXPECT_EQ(frm.windowTitle().toStdString(), "Números de Lote (Deposito: 0001)");
        EXPECT_EQ(g.Cols(), 5);
        EXPECT_EQ(g.Rows(), 2);  // the designed empty row, no balances without previous lists
        EXPECT_EQ(g.TextMatrix(0, 0), "");
        frm.CmdCancelar_Click();
    });
    Cmn().PidePosicionLote("X", "UN", 2, "0001", "", "", posiciones_, lotes_, false, true);
    EXPECT_EQ(posiciones_, "");
    EXPECT_EQ(lotes_, "");

    operator_.ClearShown();
    Cmn().PidePosicionLote("X", "UN", 0, "0001", "|P1*1|", "", posiciones_, lotes_);
    EXPECT_TRUE(operator_.Shown().empty());
}

}  // namespace
}  // namespace lots::testing
