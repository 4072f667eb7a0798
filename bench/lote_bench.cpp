// tv_batch_bench: building one batch of delivery notes whose inputs are
// discharged under numbers of a type without ranges, as a caller builds it
// (ActualizaStock in batch mode, one document after another into one
// SQLTemp), for 1,000 documents beside 100. Building is linear when the
// 1,000 take about ten times as long as the 100; scripts/bench holds the
// ratio to 12. Each run starts from a fresh database, outside the timing.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "documents/cls_cmn_cptes.h"
#include "entrygrids/columnas.h"
#include "foundation/db_dll.h"
#include "foundation/configuracion.h"
#include "foundation/session.h"
#include "listado.h"
#include "tabla.h"
#include "ui/flexgrid.h"
#include "ui/msgbox.h"
#include "vb/datetime.h"

namespace bench {

namespace {

using Reloj = std::chrono::steady_clock;

std::string Esquema() {
    std::ifstream archivo(std::filesystem::path(TARVOLIN_SOURCE_DIR) / "db" / "schema.sql");
    std::ostringstream texto;
    texto << archivo.rdbuf();
    return texto.str();
}

// A fresh database: a delivery note type with a sub-journal, an article with
// one input, and "PE" without any range.
void BaseNueva() {
    static const std::string esquema = Esquema();
    foundation::DB_Dll& db = foundation::Db();
    db.gCnn.Close();
    AbrirSesion(db, ":memory:");
    db.gCnn.Execute(esquema);
    db.gCnn.Execute(
        "INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, ES) VALUES ('RM', 1, 'STOCK', 'S');"
        "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, cuentacontableC, Costo) VALUES "
        "('A2', 'Tuerca', 'UN', '1.1.02', 5), ('I2', 'Insumo', 'KG', '1.1.09', 3);"
        "INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) VALUES ('A2', 'I2', 'KG', 2);"
        "INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, Descripcion, CUENTACONTABLE) VALUES ('M01', 'Ajuste', '5.1.01');"
        "INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES ('ST', 'Stock');"
        "INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES ('RM', 'ST')");
}

// One delivery note of one line of the article with an input.
void Grilla(ui::FlexGrid& g) {
    using namespace entrygrids;
    g.setObjectName("GrillaArticulos");
    g.SetCols(kColsArticulos);
    g.SetRows(3);
    g.SetFixedRows(1);
    g.SetTextMatrix(1, kColCodigo, "A2");
    g.SetTextMatrix(1, kColDescripcion, "Tuerca");
    g.SetTextMatrix(1, kColCantidad, "3");
    g.SetTextMatrix(1, kColUnidad, "UN");
    for (int columna : {kColAuxPideSerie, kColAuxesperecedero, kColAuxPideTalle, kColAuxInsumosPorPorcentaje,
                        kColAuxPesable}) {
        g.SetTextMatrix(1, columna, "0");
    }
}

// Builds the batch of `documentos` delivery notes; false when one was refused.
bool ArmaLote(int documentos, double& segundos) {
    BaseNueva();
    ui::ScriptedOperator operador;
    for (int i = 0; i < documentos; ++i) operador.AnswerMsgBox(ui::vbOK);
    ui::FlexGrid grilla;
    Grilla(grilla);
    std::string lote;
    bool bien = true;
    const Reloj::time_point inicio = Reloj::now();
    for (int i = 0; i < documentos && bien; ++i) {
        documents::ClsCmnCptes cmn;
        std::string deposito = "01", destino, motivo = "M01", tcOrigen, cpteOrigen;
        bool hayError = false;
        char numero[16];
        std::snprintf(numero, sizeof numero, "0001%08dX", i + 1);
        cmn.ActualizaStock(grilla, "RM", numero, "0", "05/03/2024", &deposito, &destino, &motivo, &tcOrigen,
                           &cpteOrigen, false, "PorDefault", true, &lote, &hayError);
        bien = !hayError;
    }
    segundos = std::chrono::duration<double>(Reloj::now() - inicio).count();
    return bien;
}

Medida Lote(int documentos) {
    return [documentos](benchmark::State& state) {
        for (auto _ : state) {
            double segundos = 0;
            if (!ArmaLote(documentos, segundos)) state.SkipWithError("a delivery note was refused");
            state.SetIterationTime(segundos);
        }
    };
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    foundation::gCaja = "1";
    foundation::gPeriodo = 2024;
    foundation::gUNegocio = "   1";
    vb::SetClock([] { return vb::Date::FromParts(2024, 3, 5, 9, 7, 31); });
    return bench::CorrerCasos(
        argc, argv,
        [] {
            for (benchmark::internal::Benchmark* b : bench::RegistrarCaso(
                     "batch of 1,000 delivery notes beside 100", bench::Lote(1000), bench::Lote(100))) {
                b->UseManualTime()->Iterations(1)->Repetitions(9);
            }
        },
        [] { foundation::Db().gCnn.Close(); }, 12);
}
