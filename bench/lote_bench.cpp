// tv_batch_bench: saving one batch of delivery notes whose inputs are
// discharged under numbers of a type without ranges, as a caller saves it:
// ActualizaStock in batch mode, one document after another into one
// SQLTemp, then the batch run through EjecutaConsultaSQL; and the same batch
// refused as it runs (another station stored the last note's discharge
// number meanwhile), the refusal told to the user in one box that names
// every note. Each row times the whole save of a larger batch beside a
// smaller one, each run from a fresh database built outside the timing:
// 1,000 notes beside 100 (linear: about 10, held to 12) and 4,000 beside
// 1,000 (about 4, held to 4.5). The table shows each side's fastest run: the
// machine's bursts of load fall on most runs of 4,000 notes and few of 1,000,
// so their medians measure the bursts.
//
// Beside them, the lists of a line's serials: the distinct serials of a list
// of 16,000 (StrSerieLote) and the count of its entries with their lots
// (Cuenta_Series_Lotes), beside a list of 4,000. The work is linear (the
// instructions counted grow 4.0 times); the larger list outgrows the
// processor's faster caches, which makes it 4.3 to 6 times slower here, so
// these rows are held to 8, where a comparison of each serial with every one
// before it grows 16 times.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "documents/cls_cmn_cptes.h"
#include "entrygrids/columnas.h"
#include "foundation/configuracion.h"
#include "foundation/db_dll.h"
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

std::string Contar(const std::string& sql) {
    const adodb::ResultSet filas = foundation::Db().gCnn.Query(sql);
    return filas.rows.empty() ? std::string() : vb::TextOf(filas.rows[0][0]);
}

// Saves a batch of `documentos` delivery notes: builds it, runs it and, when
// `rechazado`, tells the refusal. The seconds it took, outside the other
// station's store; "" when all went as it should, else what did not.
std::string Guarda(int documentos, bool rechazado, double& segundos) {
    BaseNueva();
    ui::ScriptedOperator operador;
    for (int i = 0; i < 4; ++i) operador.AnswerMsgBox(ui::vbOK);
    ui::FlexGrid grilla;
    Grilla(grilla);
    std::string lote;
    Reloj::time_point inicio = Reloj::now();
    for (int i = 0; i < documentos; ++i) {
        documents::ClsCmnCptes cmn;
        std::string deposito = "01", destino, motivo = "M01", tcOrigen, cpteOrigen;
        bool hayError = false;
        char numero[16];
        std::snprintf(numero, sizeof numero, "0001%08dX", i + 1);
        cmn.ActualizaStock(grilla, "RM", numero, "0", "05/03/2024", &deposito, &destino, &motivo, &tcOrigen,
                           &cpteOrigen, false, "PorDefault", true, &lote, &hayError);
        if (hayError) return "a delivery note was refused";
    }
    Reloj::duration tiempo = Reloj::now() - inicio;
    if (rechazado) {
        // Another station stores the last note's discharge number.
        char pe[16];
        std::snprintf(pe, sizeof pe, "0001%08dX", documentos);
        foundation::Db().gCnn.Execute(std::string("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE) VALUES ('PE', '") + pe +
                                      "')");
    }
    inicio = Reloj::now();
    const bool corrio = foundation::Db().EjecutaConsultaSQL(lote);
    segundos = std::chrono::duration<double>(tiempo + (Reloj::now() - inicio)).count();

    if (corrio == rechazado) return rechazado ? "the batch was not refused" : "the batch was refused";
    const std::size_t cajas = operador.Shown().size();
    // The numbering's notice of the discharge type, then the refusal.
    if (cajas != (rechazado ? 2u : 1u)) return "the user saw " + std::to_string(cajas) + " boxes";
    if (rechazado) {
        if (!operador.Shown()[1].prompt.starts_with("No se grabaron los comprobantes RM 0001-00000001-X, ")) {
            return "the refusal does not name the notes";
        }
        return Contar("SELECT COUNT(*) FROM V_MV_STOCK") == "1" ? "" : "a refused batch left rows";
    }
    return Contar("SELECT COUNT(DISTINCT IDCOMPROBANTE) FROM V_MV_STOCK WHERE TC = 'PE'") == std::to_string(documentos)
               ? ""
               : "the discharges do not have a number each";
}

Medida Lote(int documentos, bool rechazado) {
    return [documentos, rechazado](benchmark::State& state) {
        for (auto _ : state) {
            double segundos = 0;
            if (const std::string falla = Guarda(documentos, rechazado, segundos); !falla.empty()) {
                state.SkipWithError(falla.c_str());
            }
            state.SetIterationTime(segundos);
        }
    };
}

// A line's lists of `n` serials and their lots: each serial twice, the second
// time in other letter case, so that n / 2 are distinct.
struct Listas {
    std::string series = "|";
    std::string lotes = "|";
};
Listas ListasDe(int n) {
    Listas listas;
    for (int i = 0; i < n; ++i) {
        char serie[24];
        std::snprintf(serie, sizeof serie, i % 2 == 0 ? "SN-%07d|" : "sn-%07d|", i / 2);
        listas.series += serie;
        listas.lotes += "L" + std::to_string(i % 7) + "|";
    }
    return listas;
}

// Times `cuenta` on the lists of `n` serials; it must find n / 2 distinct.
Medida Lista(int n, const std::function<long(documents::ClsCmnCptes&, const Listas&)>& cuenta) {
    return [n, cuenta](benchmark::State& state) {
        BaseNueva();  // the class reads its settings
        ui::ScriptedOperator operador;
        const Listas listas = ListasDe(n);
        documents::ClsCmnCptes cmn;
        for (auto _ : state) {
            if (cuenta(cmn, listas) != n / 2) state.SkipWithError("the distinct serials were miscounted");
        }
        if (!operador.Shown().empty()) state.SkipWithError(("the user saw: " + operador.Shown()[0].prompt).c_str());
    };
}

long SeriesDistintas(documents::ClsCmnCptes& cmn, const Listas& listas) {
    // One blank before every distinct serial.
    const std::string distintas = cmn.StrSerieLote(listas.series);
    return static_cast<long>(std::count(distintas.begin(), distintas.end(), ' '));
}

long EntradasDistintas(documents::ClsCmnCptes& cmn, const Listas& listas) {
    return cmn.Cuenta_Series_Lotes(listas.series, listas.lotes);
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    foundation::gCaja = "1";
    foundation::gPeriodo = 2024;
    foundation::gUNegocio = "   1";
    vb::SetClock([] { return vb::Date::FromParts(2024, 3, 5, 9, 7, 31); });
    struct Caso {
        const char* nombre;
        int grande;
        int chico;
        bool rechazado;
        int repeticiones;
    };
    const Caso casos[] = {
        {"save a batch of 1,000 delivery notes beside 100", 1000, 100, false, 11},
        {"save a batch of 4,000 delivery notes beside 1,000", 4000, 1000, false, 7},
        {"refused batch of 1,000 delivery notes beside 100", 1000, 100, true, 11},
        {"refused batch of 4,000 delivery notes beside 1,000", 4000, 1000, true, 7},
    };
    return bench::CorrerCasos(
        argc, argv,
        [&] {
            for (const Caso& caso : casos) {
                for (benchmark::internal::Benchmark* b :
                     bench::RegistrarCaso(caso.nombre, bench::Lote(caso.grande, caso.rechazado),
                                          bench::Lote(caso.chico, caso.rechazado))) {
                    b->UseManualTime()->Iterations(1)->Repetitions(caso.repeticiones);
                    bench::Fastest(b);
                }
            }
            const std::pair<const char*, long (*)(documents::ClsCmnCptes&, const bench::Listas&)> listas[] = {
                {"lot lists: distinct serials of 16,000 beside 4,000", bench::SeriesDistintas},
                {"lot lists: a line's entries, 16,000 serials with lots beside 4,000", bench::EntradasDistintas},
            };
            for (const auto& [nombre, cuenta] : listas) {
                for (benchmark::internal::Benchmark* b :
                     bench::RegistrarCaso(nombre, bench::Lista(16000, cuenta), bench::Lista(4000, cuenta))) {
                    b->Repetitions(7);
                    bench::Fastest(b);
                }
            }
        },
        [] { foundation::Db().gCnn.Close(); },
        {.programa = "larger",
         .referencia = "smaller",
         .estadistica = "fastest",
         .limite = [](const std::string& caso) {
             if (caso.starts_with("lot lists: ")) return 8.0;
             return caso.ends_with(" beside 100") ? 12.0 : 4.5;
         }});
}
