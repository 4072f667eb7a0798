// The line quantities the three openers of the lot dialogs take or refuse:
// a quantity a dialog cannot list is refused before the dialog is built, in
// one box that names the article and the quantity, and the caller's line
// keeps what it had.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialogos_fixture.h"
#include "entrygrids/columnas.h"
#include "lots/frm_carga_lotesy_series.h"
#include "lots/frm_lotey_posicion.h"

namespace lots::testing {
namespace {

enum class Abridor { Entrada, Salida, Posicion };

// Why an opener refuses; kAdmitida when it opens its dialog.
constexpr const char* kAdmitida = nullptr;
constexpr const char* kNoPositiva = "debe ser Mayor a Cero";
constexpr const char* kNoEntera = "cada unidad lleva su propio Número de Serie o Talle, y la Cantidad debe ser Entera";
constexpr const char* kDemasiadas = "se carga una fila por unidad, y no pueden ser más de 10.000";

struct Caso {
    const char* nombre;
    Abridor abridor;
    bool serie;
    bool talle;
    double cantidad;
    const char* texto;   // the quantity as the box shows it
    const char* motivo;  // kAdmitida, or the reason told
    int filas;           // entry mode, when admitted: the rows of units (-1: not checked)
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

// The article of each kind of line: L1 by lot, S1 by serial, T1 by size, X by position.
std::string ArticuloDe(const Caso& c) {
    if (c.abridor == Abridor::Posicion) return "X";
    if (c.talle) return "T1";
    return c.serie ? "S1" : "L1";
}

class CantidadesTest : public LotesTest, public ::testing::WithParamInterface<Caso> {
protected:
    CantidadesTest() {
        Configura("DepositoDefault", "0001");
        Articulo("L1", "KG", false, true);
        Articulo("S1", "UN", true, false);
        Articulo("T1", "UN", true, false);
        Stock("L1", "0001", "LA", std::nullopt, std::nullopt, 5);
        Stock("L1", "0001", "LB", std::nullopt, std::nullopt, 3);
        Stock("S1", "0001", std::nullopt, "SN1", std::nullopt, 1);
        Stock("S1", "0001", std::nullopt, "SN2", std::nullopt, 1);
        Stock("T1", "0001", std::nullopt, "38-Rojo-M", std::nullopt, 4);
        Posicion("0001", "P1", 1);
        Posicion("0001", "P2", 2);
        Saldo("0001", "X", "P1", "L1", "UN", "5");
        Saldo("0001", "X", "P2", "L2", "UN", "3");
    }

    // The caller's line: row 1 of its articles grid, with the lists it holds.
    void PreparaLinea(const Caso& c) {
        grilla_->SetTextMatrix(1, entrygrids::kColCodigo, ArticuloDe(c));
        grilla_->SetTextMatrix(1, entrygrids::kColAuxNroLote, anteriores1_);
        grilla_->SetTextMatrix(1, entrygrids::kColAuxNroSerie, anteriores2_);
    }

    // Calls the opener as a document-entry form does, storing the results in
    // its line.
    void Abre(const Caso& c) {
        ui::FlexGrid& g = *grilla_;
        const std::string articulo = ArticuloDe(c);
        const std::string ant1 = g.TextMatrix(1, entrygrids::kColAuxNroLote);
        const std::string ant2 = g.TextMatrix(1, entrygrids::kColAuxNroSerie);
        std::string nvo1;
        std::string nvo2;
        switch (c.abridor) {
        case Abridor::Entrada:
            // Lots in column 21, serials in 22.
            Cmn().PideSerieLote(articulo, cantidad_, ant2, ant1, nvo2, nvo1, c.serie, !c.serie, c.talle);
            break;
        case Abridor::Salida:
            Cmn().PideSerieLote_Salidas(g, articulo, "Descripción", cantidad_, ant1, ant2, nvo1, nvo2, !c.serie,
                                        c.serie, c.talle, &deposito_, true);
            break;
        case Abridor::Posicion:
            Cmn().PidePosicionLote(articulo, "UN", cantidad_, "0001", ant1, ant2, nvo1, nvo2, true, true);
            break;
        }
        g.SetTextMatrix(1, entrygrids::kColAuxNroLote, nvo1);
        g.SetTextMatrix(1, entrygrids::kColAuxNroSerie, nvo2);
    }

    Textos Linea() const {
        Textos celdas;
        for (int col = 0; col < grilla_->Cols(); ++col) celdas.push_back(grilla_->TextMatrix(1, col));
        return celdas;
    }

    std::unique_ptr<ui::FlexGrid> grilla_ = GrillaArticulos(2);
    double cantidad_ = 0;
    std::string deposito_;  // left to the opener to fill in
    std::string anteriores1_ = "|A|";
    std::string anteriores2_ = "|B|";
};

TEST_P(CantidadesTest, AQuantityTheDialogCannotListIsRefusedBeforeItIsBuilt) {
    const Caso& c = GetParam();
    const std::string articulo = ArticuloDe(c);
    if (c.abridor == Abridor::Salida) {
        anteriores1_ = "|LA" + Y + "|";
        anteriores2_ = "|1|";
    } else if (c.abridor == Abridor::Posicion) {
        anteriores1_ = "|P1*1|";
        anteriores2_ = "|L1|";
    }
    PreparaLinea(c);
    const Textos linea = Linea();
    cantidad_ = c.cantidad;
    if (c.motivo != kAdmitida) operator_.AnswerMsgBox(ui::vbOK);

    bool mostrado = false;
    double cantidadDelDialogo = 0;
    int filas = -1;
    operator_.OnModal([&](QWidget& w) {
        mostrado = true;
        if (auto* frm = dynamic_cast<FrmCargaLotesySeries*>(&w)) {
            cantidadDelDialogo = frm->Cantidad;
            filas = frm->MSFlexGrid1().Rows() - 1;
            frm->CmdCancelar_Click();
        } else {
            auto& pos = Como<FrmLoteyPosicion>(w);
            cantidadDelDialogo = pos.Cantidad1;
            pos.CmdCancelar_Click();
        }
    });
    Abre(c);

    // A cancel hands the line's lists back: the line is unchanged either way.
    EXPECT_EQ(Linea(), linea);
    EXPECT_DOUBLE_EQ(cantidad_, c.cantidad);
    if (c.motivo == kAdmitida) {
        EXPECT_TRUE(mostrado);
        EXPECT_TRUE(Cajas("MsgBox").empty());
        EXPECT_DOUBLE_EQ(cantidadDelDialogo, c.cantidad);
        if (c.filas >= 0) {
            EXPECT_EQ(filas, c.filas);
        }
        if (c.abridor == Abridor::Salida) {
            EXPECT_EQ(deposito_, "0001");
        }
        return;
    }
    EXPECT_FALSE(mostrado);
    const auto cajas = Cajas("MsgBox");
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].prompt, std::string("La Cantidad ") + c.texto + " del Artículo " + articulo +
                                   " no puede cargarse: " + c.motivo);
    EXPECT_EQ(cajas[0].title, "Aviso al Operador");
    EXPECT_EQ(cajas[0].style, ui::vbCritical | ui::vbOKOnly);
    EXPECT_EQ(deposito_, "");  // not even the default depot is filled in
}

const Caso kCasos[] = {
    // Entry mode: one row per unit.
    {"EntryLot3", Abridor::Entrada, false, false, 3, "3", kAdmitida, 3},
    {"EntryLotFourTenths", Abridor::Entrada, false, false, 0.4, "0,4", kAdmitida, 1},
    {"EntryLotTwoAndAHalf", Abridor::Entrada, false, false, 2.5, "2,5", kAdmitida, 2},
    {"EntryLot10000", Abridor::Entrada, false, false, 10000, "10000", kAdmitida, 10000},
    {"EntryLotMinus3", Abridor::Entrada, false, false, -3, "-3", kNoPositiva, -1},
    {"EntryLot10001", Abridor::Entrada, false, false, 10001, "10001", kDemasiadas, -1},
    {"EntryLotBarcode", Abridor::Entrada, false, false, 12345678, "12345678", kDemasiadas, -1},
    {"EntrySerial2", Abridor::Entrada, true, false, 2, "2", kAdmitida, 2},
    {"EntrySerialFourTenths", Abridor::Entrada, true, false, 0.4, "0,4", kNoEntera, -1},
    {"EntrySerialTwoAndAHalf", Abridor::Entrada, true, false, 2.5, "2,5", kNoEntera, -1},
    {"EntrySerialMinus3", Abridor::Entrada, true, false, -3, "-3", kNoPositiva, -1},
    {"EntrySerialBarcode", Abridor::Entrada, true, false, 12345678, "12345678", kDemasiadas, -1},
    {"EntrySizeOneAndAHalf", Abridor::Entrada, true, true, 1.5, "1,5", kNoEntera, -1},
    // Pick mode: the depot's stock, one row a serial.
    {"PickLot6", Abridor::Salida, false, false, 6, "6", kAdmitida, -1},
    {"PickLotFourTenths", Abridor::Salida, false, false, 0.4, "0,4", kAdmitida, -1},
    {"PickLotBarcode", Abridor::Salida, false, false, 12345678, "12345678", kAdmitida, -1},
    {"PickLotMinus3", Abridor::Salida, false, false, -3, "-3", kNoPositiva, -1},
    {"PickSerial1", Abridor::Salida, true, false, 1, "1", kAdmitida, -1},
    {"PickSerialFourTenths", Abridor::Salida, true, false, 0.4, "0,4", kNoEntera, -1},
    {"PickSerialMinus3", Abridor::Salida, true, false, -3, "-3", kNoPositiva, -1},
    {"PickSerialBarcode", Abridor::Salida, true, false, 12345678, "12345678", kDemasiadas, -1},
    {"PickSizeOneAndAHalf", Abridor::Salida, true, true, 1.5, "1,5", kAdmitida, -1},
    // Positions: one row a position.
    {"Position3", Abridor::Posicion, false, false, 3, "3", kAdmitida, -1},
    {"PositionFourTenths", Abridor::Posicion, false, false, 0.4, "0,4", kAdmitida, -1},
    {"PositionBarcode", Abridor::Posicion, false, false, 12345678, "12345678", kAdmitida, -1},
    {"PositionMinus3", Abridor::Posicion, false, false, -3, "-3", kNoPositiva, -1},
};

INSTANTIATE_TEST_SUITE_P(Abridores, CantidadesTest, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace lots::testing
