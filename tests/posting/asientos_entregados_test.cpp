// What a station keeps of the numbers it handed out for statements not run
// yet, and how a refusal or failure of the database is told: seeded random
// walks of hand-outs and give-backs against plain models, the series of a
// number, and the advice each failure gets.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "db/adodb.h"
#include "posteo_fixture.h"
#include "posteo_interno.h"
#include "tramos.h"
#include "vb/error.h"

namespace posting::testing {
namespace {

using detail::AsientoAbierto;
using detail::RechazoBase;
using detail::Repetido;
using detail::Tramos;

// The first number from `desde` on that the model does not hold.
std::int32_t PrimeroLibre(const std::set<std::int32_t>& tenidos, std::int32_t desde) {
    while (tenidos.contains(desde)) ++desde;
    return desde;
}

// The runs of consecutive numbers the model holds.
std::size_t CuantosTramos(const std::set<std::int32_t>& tenidos) {
    std::size_t tramos = 0;
    for (const std::int32_t n : tenidos) tramos += tenidos.contains(n - 1) ? 0 : 1;
    return tramos;
}

// Numbers held and freed at random, a number held again now and then: from
// any point the first free number is the model's (never a held one, never
// past a free one), and held numbers that follow one another make one run.
TEST(TramosTest, TheFirstFreeNumberIsNeverHeldAndNeverSkipsAFreeOne) {
    for (const unsigned semilla : {1u, 20240305u, 77u}) {
        SCOPED_TRACE("seed " + std::to_string(semilla));
        std::mt19937 azar(semilla);
        const auto entre = [&](int desde, int hasta) { return std::uniform_int_distribution<int>(desde, hasta)(azar); };
        Tramos tramos;
        std::set<std::int32_t> modelo;
        for (int paso = 0; paso < 5000; ++paso) {
            const std::int32_t n = entre(1, 120);
            if (entre(0, 2) > 0) {
                tramos.Agrega(n);
                modelo.insert(n);
            } else {
                tramos.Quita(n);
                modelo.erase(n);
            }
            const std::int32_t desde = entre(0, 125);
            ASSERT_EQ(tramos.FinDelTramo(desde) + 1, PrimeroLibre(modelo, desde)) << "step " << paso;
            ASSERT_EQ(tramos.Cuantos(), CuantosTramos(modelo)) << "step " << paso;
        }
    }
}

class EntregadosTest : public PosteoTest {};

// Entry numbers handed out to several documents of one series, and given
// back, at random, beside those of another series: the number a document
// gets from any point is the first that no other document of its series
// holds (one only it holds is its own), never one another holds.
TEST_F(EntregadosTest, AnEntryNumberIsNeverOneAnotherDocumentHoldsAndNeverSkipsAFreeOne) {
    std::mt19937 azar(4242);
    const auto entre = [&](int desde, int hasta) { return std::uniform_int_distribution<int>(desde, hasta)(azar); };
    const std::vector<std::string> documentos = {"RM  000100000001X", "RM  000100000002X", "IR  000100000003X",
                                                 "CMV 000100000004X"};
    const auto asiento = [](const std::string& documento, std::int32_t numero, int mes) {
        return AsientoAbierto{.numero = numero, .documento = documento, .mes = mes, .periodo = "2024", .tipoReg = "ST"};
    };
    std::map<std::int32_t, std::set<std::string>> modelo;  // March's numbers -> the documents holding them
    for (int paso = 0; paso < 3000; ++paso) {
        const std::string& documento = documentos[static_cast<std::size_t>(entre(0, 3))];
        const std::int32_t n = entre(1, 40);
        switch (entre(0, 3)) {
            case 0:
            case 1:
                detail::Entrega({.documento = documento,
                                 .comprobante = documento,
                                 .asiento = asiento(documento, n, 3),
                                 .marcas = {"marca " + documento + " " + std::to_string(n)}});
                modelo[n].insert(documento);
                break;
            case 2:
                detail::Retira(documento, n);
                modelo[n].erase(documento);
                break;
            default: {
                // A document of another series (April): never in the way of March's numbers.
                const std::string deAbril = "RM  00020000000" + std::to_string(entre(1, 9)) + "X";
                detail::Entrega({.documento = deAbril,
                                 .comprobante = deAbril,
                                 .asiento = asiento(deAbril, n, 4),
                                 .marcas = {"abril " + deAbril + " " + std::to_string(n)}});
            }
        }
        const std::int32_t desde = entre(1, 45);
        std::int32_t esperado = desde;
        while (modelo.contains(esperado) && !modelo[esperado].empty() &&
               !(modelo[esperado].size() == 1 && modelo[esperado].contains(documento))) {
            ++esperado;
        }
        ASSERT_EQ(detail::NumeroSinEntregar(asiento(documento, 0, 3), desde), esperado) << "step " << paso;
    }
}

// The number of a document handed out is passed over within its own series
// of type, branch and letter: the numbers of another letter are not in the
// way.
TEST_F(EntregadosTest, TheSeriesOfANumberIncludesItsLetter) {
    Ejecuta("DELETE FROM V_TA_CPTE WHERE CODIGO = 'PE'");
    Ejecuta("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, UNEGOCIO, Letras, A_ULTIMO_NRO, A_NRO_DESDE, "
            "A_NRO_HASTA, A_SUC_DEFAULT) VALUES ('PE', 1, 'STOCK', '   1', 'A', 1, 1, 99999999, 1)");
    // Number 1 of letter A, and 2 to 9 of letter X, are handed out.
    detail::Entrega({.documento = "PE  000100000001A", .comprobante = "PE 0001-00000001-A", .marcas = {"1A"}});
    for (int n = 2; n <= 9; ++n) {
        const std::string numero = "0000000" + std::to_string(n);
        detail::Entrega(
            {.documento = "PE  0001" + numero + "X", .comprobante = "PE 0001-" + numero + "-X", .marcas = {numero}});
    }
    std::string sucursal = "0001";
    std::string letra = "A";
    EXPECT_EQ(detail::NumeroComprobanteSinEntregar("PE", sucursal, letra), "000100000002A");
}

// What each refusal or failure of a batch is told, and what to do about it:
// saving again where that takes new numbers or the failure may pass (a lock,
// a full disk, a lost connection: never "would be refused the same way");
// holding each document once where the batch held one twice; else
// correcting the documents or telling whoever keeps the database.
TEST(RechazoBaseTest, SavingAgainIsAdvisedOnlyWhereItCanSucceed) {
    const std::string otraVez = " No se guardó nada de ellos; vuelva a grabarlos.";
    const std::string unaVez = " No se guardó nada de ellos. Grabarlos de nuevo así sería rechazado igual: lleve cada "
                               "comprobante una sola vez en el lote.";
    const std::string corregir = " No se guardó nada de ellos. Grabarlos de nuevo así sería rechazado igual: corrija "
                                 "los comprobantes o avise a quien administra la base de datos.";
    const std::string sqlite = "SQLite";
    const std::string odbc = "ODBC";  // the ODBC engine's source
    struct Caso {
        const char* nombre;
        vb::Error error;
        Repetido donde;
        std::string texto;
        std::string queHacer;
    };
    const std::vector<Caso> casos = {
        {"busy", vb::Error(adodb::kErrFail, "database is locked", sqlite, 5), Repetido::Grabado,
         "la base de datos no grabó el lote: la base está bloqueada por otro usuario", otraVez},
        {"disk full", vb::Error(adodb::kErrFail, "database or disk is full", sqlite, 13), Repetido::Grabado,
         "la base de datos no grabó el lote: disco lleno", otraVez},
        {"a deadlock on the server", vb::Error(adodb::kErrFail, "Transaction was deadlocked", odbc, 1205, "40001"),
         Repetido::Grabado, "la base de datos no grabó el lote: la base canceló la operación por un bloqueo con otro "
         "usuario", otraVez},
        {"a lock timeout on the server", vb::Error(adodb::kErrFail, "Query timeout expired", odbc, 0, "HYT00"),
         Repetido::Grabado, "la base de datos no grabó el lote: se agotó el tiempo de espera de la base", otraVez},
        {"a full log on the server", vb::Error(adodb::kErrFail, "The transaction log is full", odbc, 9002, "42000"),
         Repetido::Grabado, "la base de datos no grabó el lote: disco lleno", otraVez},
        {"a number another station took",
         vb::Error(adodb::kErrRaised, "Otra estación tomó el número 00000007 ...", odbc, 50000, "42000"),
         Repetido::Grabado, "la base de datos rechazó el lote con el aviso \"Otra estación tomó el número 00000007 ...\"",
         otraVez},
        {"an entry number another station booked",
         vb::Error(adodb::kErrIntegrityViolation, "Cannot insert duplicate key row with unique index "
                   "'UX_MV_ASIENTOS_LINEA'", odbc, 2601, "23000"),
         Repetido::Grabado, "la base de datos rechazó el lote por repetir datos ya grabados", otraVez},
        {"an entry line held twice in the batch",
         vb::Error(adodb::kErrIntegrityViolation, "Cannot insert duplicate key row with unique index "
                   "'UX_MV_ASIENTOS_LINEA'", odbc, 2601, "23000"),
         Repetido::EnElLote, "la base de datos rechazó el lote por llevar dos veces, en el mismo lote, datos que no "
         "pueden repetirse", unaVez},
        {"a key of the site's own",
         vb::Error(adodb::kErrIntegrityViolation, "UNIQUE constraint failed: SITIO.CLAVE", sqlite, 2067),
         Repetido::NoSeSabe, "la base de datos rechazó el lote por repetir datos que no pueden repetirse, ya grabados "
         "o llevados dos veces en el mismo lote", corregir},
        {"a trigger", vb::Error(adodb::kErrIntegrityViolation, "depósito cerrado", sqlite, 1811), Repetido::Grabado,
         "la base de datos rechazó el lote con el aviso \"depósito cerrado\"", corregir},
        {"a text of the site's own", vb::Error(adodb::kErrRaised, "período cerrado", odbc, 50000, "42000"),
         Repetido::Grabado, "la base de datos rechazó el lote con el aviso \"período cerrado\"", corregir},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const RechazoBase rechazo = RechazoBase::De(caso.error);
        EXPECT_EQ(detail::TextoRechazoDeLaBase("el lote", rechazo, caso.donde),
                  caso.texto + " (el detalle quedó en el registro de errores).");
        EXPECT_EQ(detail::QueHacerTrasElRechazo(rechazo, caso.donde, true), caso.queHacer);
    }
}

}  // namespace
}  // namespace posting::testing
