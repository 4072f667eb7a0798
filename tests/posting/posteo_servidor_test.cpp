// The postings on a server, emulated on SQLite (servidor_emulado.h): the
// statements a posting run at once and a batch send the server, and what a
// refusal of either tells. A discharge ("PE") number of a type without
// ranges is recorded nowhere; whichever way the document is saved, the
// number is checked inside the document's unit before the row that stores
// it: on SQL Server in one statement with that row, reading with key-range
// locks; on Oracle after the lock of the number's series, kept until the
// unit ends.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/adodb.h"
#include "documents/cls_cmn_cptes.h"
#include "entrygrids/columnas.h"
#include "numbering/ast.h"
#include "posteo_fixture.h"
#include "servidor_emulado.h"
#include "vb/text.h"

namespace posting::testing {
namespace {

// The check of discharge number `numero` of the delivery note `nota`, as the
// server receives it: on SQL Server its reads carry key-range locks.
std::string Chequeo(const std::string& numero, const std::string& nota,
                    const std::string& bloqueo = " WITH (UPDLOCK, HOLDLOCK)") {
    return "IF EXISTS (SELECT * FROM V_MV_STOCK" + bloqueo + " WHERE TC = 'PE  ' AND IDCOMPROBANTE = '0001" + numero +
           "X') OR EXISTS (SELECT * FROM MV_ASIENTOS" + bloqueo + " WHERE TC = 'PE  ' AND SUCURSAL = '0001' AND NUMERO = '" +
           numero + "' AND LETRA = 'X') RAISERROR('Otra estación tomó el número " + numero +
           " del comprobante PE (sucursal 0001, letra X) antes de que se grabara la descarga de insumos del "
           "comprobante RM 0001-" + nota + "-X: no se grabó', 16, 1)";
}

bool EsDescarga(const std::string& sentencia) {
    return sentencia.find("INSERT INTO V_MV_STOCK") != std::string::npos &&
           sentencia.find("'PE  '") != std::string::npos;
}

// The last `cuantas` statements of a batch before its first discharge row.
std::vector<std::string> AntesDeLaDescarga(const std::string& lote, std::size_t cuantas) {
    const std::vector<std::string> sentencias = Sentencias(lote);
    std::size_t primera = 0;
    while (primera < sentencias.size() && !EsDescarga(sentencias[primera])) ++primera;
    if (primera == sentencias.size() || primera < cuantas) return {};
    return {sentencias.begin() + static_cast<std::ptrdiff_t>(primera - cuantas),
            sentencias.begin() + static_cast<std::ptrdiff_t>(primera)};
}

class ServidorTest : public PosteoTest {
protected:
    // The session's connection as a server over a file of the world, with
    // "PE" without ranges and an article whose input it discharges.
    ServidorEmulado& Servidor(ServidorEmulado::Transacciones modo,
                              adodb::Dialect dialecto = adodb::Dialect::SqlServer) {
        const std::string archivo = (home_.Path() / "servidor.db").string();
        EnArchivo(archivo);
        Ejecuta("DELETE FROM V_TA_CPTE WHERE CODIGO = 'PE'");
        Ejecuta("INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) "
                "VALUES ('A2', 'I2', 'KG', 2)");
        auto sqlite = std::make_unique<adodb::Connection>();
        sqlite->Open("Provider=SQLOLEDB;Data Source=" + archivo);
        auto motor = std::make_unique<ServidorEmulado>(std::move(sqlite), modo, dialecto,
                                                       (home_.Path() / "bloqueos").string());
        ServidorEmulado& servidor = *motor;
        db_.gCnn.Close();
        db_.gCnn.Attach(std::move(motor), dialecto == adodb::Dialect::Oracle
                                              ? "Provider=OraOLEDB.Oracle.1;Data Source=servidor"
                                              : "Provider=SQLOLEDB;Data Source=servidor");
        return servidor;
    }

    // Runs a batch the database is to refuse, with no box shown before: the
    // one box it shows.
    std::string Rechazo(std::string lote) {
        operador_.AnswerMsgBox(ui::vbOK);
        if (db_.EjecutaConsultaSQL(lote)) return "(the batch ran)";
        const std::size_t cajas = operador_.Shown().size();
        return cajas == 1 ? operador_.Shown()[0].prompt : "(" + std::to_string(cajas) + " boxes)";
    }

    // A delivery note of one line of the article with an input, posted at
    // once or into a batch, with answers for the boxes it is to show.
    Llamada Nota(const std::string& numero, bool lote, int cajas) {
        auto g = Grilla(1);
        Linea(*g, 1, "A2", "3");
        Llamada c{.tc = "RM", .numero = "0001" + numero + "X", .lote = lote};
        for (int i = 0; i < cajas; ++i) operador_.AnswerMsgBox(ui::vbOK);
        Postea(*g, c);
        return c;
    }
};

// A posting run at once sends the check and the discharge's first row as
// one statement, inside its transaction; a batch holds them one after the
// other and runs as one text. Both read with key-range locks.
TEST_F(ServidorTest, TheDischargeNumberIsCheckedInsideTheDocumentsUnitWithTheRowThatStoresIt) {
    ServidorEmulado& servidor = Servidor(ServidorEmulado::Transacciones::DeSqlite);
    {
        SCOPED_TRACE("a posting run at once");
        const Llamada c = Nota("00000012", false, 1);  // the numbering's notice
        ASSERT_FALSE(c.hayError);
        std::vector<ServidorEmulado::Sentencia> descargas;
        for (const ServidorEmulado::Sentencia& s : servidor.ejecutadas) {
            if (EsDescarga(s.texto)) descargas.push_back(s);
        }
        ASSERT_EQ(descargas.size(), 1u);
        EXPECT_TRUE(descargas[0].texto.starts_with(Chequeo("00000001", "00000012") + "\rINSERT INTO V_MV_STOCK"))
            << descargas[0].texto;
        EXPECT_TRUE(descargas[0].enTransaccion);
        EXPECT_FALSE(db_.gCnn.InTransaction());
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'PE' AND IDCOMPROBANTE = '000100000001X'"), "1");
    }
    {
        SCOPED_TRACE("a batch");
        Llamada c = Nota("00000013", true, 1);
        ASSERT_FALSE(c.hayError);
        EXPECT_EQ(AntesDeLaDescarga(c.sql, 1), std::vector<std::string>{Chequeo("00000002", "00000013")});
        servidor.ejecutadas.clear();
        std::string lote = c.sql;
        ASSERT_TRUE(db_.EjecutaConsultaSQL(lote));
        ASSERT_EQ(servidor.ejecutadas.size(), 1u);
        EXPECT_NE(servidor.ejecutadas[0].texto.find(Chequeo("00000002", "00000013")), std::string::npos);
    }
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

// Another station stores the discharge number between the read that chose
// it and the check (on Oracle, while the posting waits for the lock of the
// series), with every statement committing alone: the posting run at once
// is refused as a batch is, naming its document and the number, and saving
// it again takes the next number; the number is on one document.
class RechazoServidorTest : public ServidorTest, public ::testing::WithParamInterface<adodb::Dialect> {};

TEST_P(RechazoServidorTest, ADischargeNumberAnotherStationStoredFirstIsRefusedAndTold) {
    const bool oracle = GetParam() == adodb::Dialect::Oracle;
    ServidorEmulado& servidor = Servidor(ServidorEmulado::Transacciones::Sueltas, GetParam());
    // The statement the check begins with.
    const std::string inicio =
        oracle ? "BEGIN IF DBMS_LOCK.REQUEST(" : "IF EXISTS (SELECT * FROM V_MV_STOCK WITH (UPDLOCK, HOLDLOCK)";
    bool tomado = false;
    servidor.antes = [&](const std::string& sql) {
        if (tomado || sql.find(inicio) == std::string::npos) return;
        tomado = true;
        servidor.Sqlite().Execute("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE) VALUES ('PE', '000100000001X')");
    };
    const std::string aviso = "con el aviso \"Otra estación tomó el número 00000001 del comprobante PE (sucursal 0001, "
                              "letra X) antes de que se grabara la descarga de insumos del comprobante RM "
                              "0001-00000012-X: no se grabó\" (el detalle quedó en el registro de errores). No se "
                              "guardó nada del comprobante; vuelva a grabarlo.";
    {
        SCOPED_TRACE("a posting run at once");
        const Llamada c = Nota("00000012", false, 1);  // the refusal
        EXPECT_TRUE(c.hayError);
        ASSERT_TRUE(tomado);
        ASSERT_EQ(operador_.Shown().size(), 1u);
        EXPECT_EQ(operador_.Shown()[0].prompt,
                  "No se grabó el stock del comprobante RM 0001-00000012-X: la base de datos rechazó su descarga de "
                  "insumos PE 0001-00000001-X " + aviso);
    }
    {
        SCOPED_TRACE("a batch");
        tomado = false;
        Ejecuta("DELETE FROM V_MV_STOCK");
        operador_.ClearShown();
        Llamada c = Nota("00000012", true, 1);
        ASSERT_FALSE(c.hayError);
        operador_.AnswerMsgBox(ui::vbOK);
        EXPECT_FALSE(db_.EjecutaConsultaSQL(c.sql));
        ASSERT_TRUE(tomado);
        ASSERT_EQ(operador_.Shown().size(), 2u);  // the numbering's notice, then the refusal
        EXPECT_EQ(operador_.Shown()[1].prompt,
                  "No se grabó el comprobante RM 0001-00000012-X: la base de datos rechazó el lote que lo llevaba " +
                      aviso);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'PE'"), "1");
        // The server runs the batch as one text; Oracle's runner sends it a
        // statement at a time, and here each commits alone: the note's own
        // row, sent before the check, stays.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM V_MV_STOCK"), oracle ? "2" : "1");
        EXPECT_TRUE(servidor.Bloqueos().empty());
    }
    {
        SCOPED_TRACE("saved again");
        Ejecuta("DELETE FROM V_MV_STOCK WHERE TC <> 'PE'");
        operador_.ClearShown();
        const Llamada c = Nota("00000012", false, 1);
        EXPECT_FALSE(c.hayError);
        EXPECT_EQ(Valor("SELECT group_concat(IDCOMPROBANTE || ':' || IFNULL(IDCOMPROBANTE_ORIGEN, '-')) FROM "
                        "V_MV_STOCK WHERE TC = 'PE'"),
                  "000100000001X:-,000100000002X:000100000012X");
    }
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Servidores, RechazoServidorTest,
                         ::testing::Values(adodb::Dialect::SqlServer, adodb::Dialect::Oracle),
                         [](const ::testing::TestParamInfo<adodb::Dialect>& info) {
                             return info.param == adodb::Dialect::Oracle ? "Oracle" : "SqlServer";
                         });

// The lock of the discharge series and the check of discharge number
// `numero` of the delivery note `nota`, as Oracle receives them.
std::string BloqueoOracle(const std::string& nota) {
    return "BEGIN IF DBMS_LOCK.REQUEST(DBMS_UTILITY.GET_HASH_VALUE('numeracion PE  0001X', 0, 1073741824), "
           "DBMS_LOCK.X_MODE, 30, TRUE) NOT IN (0, 4) THEN RAISE_APPLICATION_ERROR(-20000, 'La base de "
           "datos no dio el bloqueo de la numeración del comprobante PE (sucursal 0001, letra X) para grabar la "
           "descarga de insumos del comprobante RM 0001-" + nota + "-X: no se grabó'); END IF; END;";
}
std::string ConsultaOracle(const std::string& numero) {
    return "SELECT 1 FROM DUAL WHERE EXISTS (SELECT * FROM V_MV_STOCK WHERE TC = 'PE  ' AND IDCOMPROBANTE = '0001" +
           numero + "X') OR EXISTS (SELECT * FROM MV_ASIENTOS WHERE TC = 'PE  ' AND SUCURSAL = '0001' AND NUMERO = '" +
           numero + "' AND LETRA = 'X')";
}

// What Oracle received from the lock of the discharge series on: the lock,
// the check and the discharge's first row, one after the other, each inside
// a transaction, with the lock held when the row is stored.
void ComparaConElBloqueo(const std::vector<ServidorEmulado::Sentencia>& recibidas, const std::string& numero,
                         const std::string& nota) {
    std::size_t bloqueo = 0;
    while (bloqueo < recibidas.size() && recibidas[bloqueo].texto != BloqueoOracle(nota)) ++bloqueo;
    ASSERT_LT(bloqueo + 2, recibidas.size());
    EXPECT_FALSE(recibidas[bloqueo].consulta);
    EXPECT_TRUE(recibidas[bloqueo + 1].consulta);
    EXPECT_EQ(recibidas[bloqueo + 1].texto, ConsultaOracle(numero));
    EXPECT_TRUE(recibidas[bloqueo + 2].texto.starts_with("INSERT INTO V_MV_STOCK(TC,IdComprobante,") &&
                EsDescarga(recibidas[bloqueo + 2].texto))
        << recibidas[bloqueo + 2].texto;
    for (std::size_t i = bloqueo; i < bloqueo + 3; ++i) EXPECT_TRUE(recibidas[i].enTransaccion) << recibidas[i].texto;
    // Nothing else reads the discharge's number on the way.
    std::size_t descargas = 0;
    for (const ServidorEmulado::Sentencia& s : recibidas) descargas += EsDescarga(s.texto) ? 1 : 0;
    EXPECT_EQ(descargas, 1u);
}

// On Oracle, which locks no row that is not there, a posting run at once
// and a batch both take the lock of the discharge number's series inside
// the document's unit, then check the number, then store it; the lock is
// held until the unit ends, and gone after it. The batch holds the lock's
// statement and the check before the row, and runs them in its own unit.
TEST_F(ServidorTest, OnOracleTheDischargeNumberIsCheckedUnderTheLockOfItsSeriesInsideTheDocumentsUnit) {
    ServidorEmulado& servidor = Servidor(ServidorEmulado::Transacciones::DeSqlite, adodb::Dialect::Oracle);
    std::vector<std::set<std::string>> alGrabar;  // the locks held as each discharge row is stored
    servidor.antes = [&](const std::string& sql) {
        if (EsDescarga(sql)) alGrabar.push_back(servidor.Bloqueos());
    };
    const std::set<std::string> serie = {"numeracion PE  0001X"};
    {
        SCOPED_TRACE("a posting run at once");
        const Llamada c = Nota("00000012", false, 1);  // the numbering's notice
        ASSERT_FALSE(c.hayError);
        ComparaConElBloqueo(servidor.recibidas, "00000001", "00000012");
        EXPECT_EQ(alGrabar, std::vector<std::set<std::string>>{serie});
        EXPECT_FALSE(db_.gCnn.InTransaction());
        EXPECT_TRUE(servidor.Bloqueos().empty());
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'PE' AND IDCOMPROBANTE = '000100000001X'"), "1");
    }
    {
        SCOPED_TRACE("a batch");
        Llamada c = Nota("00000013", true, 1);
        ASSERT_FALSE(c.hayError);
        EXPECT_EQ(AntesDeLaDescarga(c.sql, 2),
                  (std::vector<std::string>{BloqueoOracle("00000013"), Chequeo("00000002", "00000013", "")}));
        servidor.recibidas.clear();
        alGrabar.clear();
        std::string lote = c.sql;
        ASSERT_TRUE(db_.EjecutaConsultaSQL(lote));
        ComparaConElBloqueo(servidor.recibidas, "00000002", "00000013");
        EXPECT_EQ(alGrabar, std::vector<std::set<std::string>>{serie});
        EXPECT_FALSE(db_.gCnn.InTransaction());
        EXPECT_TRUE(servidor.Bloqueos().empty());
    }
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

// Another station holds the lock of the series and stores the number that a
// posting run at once, or a batch, chose; the posting or the batch waits for
// its commit before it checks, and is refused. (Were the check made before
// the lock, it would find nothing stored yet and store the number a second
// time.)
TEST_F(ServidorTest, OnOracleAPostingOrABatchWaitsForTheStationThatHoldsTheSeriesAndThenFindsItsNumber) {
    ServidorEmulado& servidor = Servidor(ServidorEmulado::Transacciones::Sueltas, adodb::Dialect::Oracle);
    const std::string tomado = "con el aviso \"Otra estación tomó el número 00000001 del comprobante PE (sucursal "
                               "0001, letra X) antes de que se grabara la descarga de insumos del comprobante RM "
                               "0001-00000012-X: no se grabó\"";
    for (const bool lote : {false, true}) {
        SCOPED_TRACE(lote ? "a batch" : "a posting run at once");
        Ejecuta("DELETE FROM V_MV_STOCK");
        operador_.ClearShown();
        Llamada c;
        if (lote) {
            c = Nota("00000012", true, 1);  // the numbering's notice; built holding no lock
            ASSERT_FALSE(c.hayError);
            operador_.ClearShown();
        }
        auto sqlite = std::make_unique<adodb::Connection>();
        sqlite->Open("Provider=SQLOLEDB;Data Source=" + (home_.Path() / "servidor.db").string());
        ServidorEmulado otra(std::move(sqlite), ServidorEmulado::Transacciones::Sueltas, adodb::Dialect::Oracle,
                             (home_.Path() / "bloqueos").string());
        otra.BeginTrans();
        otra.Execute(BloqueoOracle("00000099"));
        std::thread estacion;
        servidor.antes = [&](const std::string& sql) {
            if (!sql.starts_with("BEGIN IF DBMS_LOCK.REQUEST(") || estacion.joinable()) return;
            // The other station stores the number and commits once the posting asks for the lock.
            estacion = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                otra.Execute("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPROBANTE_ORIGEN) VALUES ('PE', "
                             "'000100000001X', '000100000099X')");
                otra.CommitTrans();
            });
        };
        operador_.AnswerMsgBox(ui::vbOK);  // the refusal
        if (lote) {
            EXPECT_FALSE(db_.EjecutaConsultaSQL(c.sql));
        } else {
            c = Nota("00000012", false, 0);
            EXPECT_TRUE(c.hayError);
        }
        ASSERT_TRUE(estacion.joinable());
        estacion.join();
        servidor.antes = nullptr;
        ASSERT_EQ(operador_.Shown().size(), 1u);
        EXPECT_NE(operador_.Shown()[0].prompt.find(tomado), std::string::npos) << operador_.Shown()[0].prompt;
        EXPECT_EQ(Valor("SELECT group_concat(IDCOMPROBANTE_ORIGEN) FROM V_MV_STOCK WHERE TC = 'PE'"), "000100000099X");
        EXPECT_TRUE(servidor.Bloqueos().empty());
    }
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

// Oracle's runner sends a batch a statement at a time: when the check of
// its second document fails, the box still names every document the batch
// held (none of them was stored), and their numbers are free again: saving
// them again takes the first number and the one after the stored one.
TEST_F(ServidorTest, OnOracleARefusedBatchNamesEveryDocumentItHeldAndFreesTheirNumbers) {
    Servidor(ServidorEmulado::Transacciones::DeSqlite, adodb::Dialect::Oracle);
    const auto Lote = [&](int cajas) {
        Llamada c{.tc = "RM", .numero = "000100000012X", .lote = true};
        for (int i = 0; i < cajas; ++i) operador_.AnswerMsgBox(ui::vbOK);
        for (const char* numero : {"000100000012X", "000100000013X"}) {
            auto g = Grilla(1);
            Linea(*g, 1, "A2", "3");
            c.numero = numero;
            Postea(*g, c);
            EXPECT_FALSE(c.hayError);
        }
        return c.sql;
    };
    std::string lote = Lote(1);  // the numbering's notice, once for the batch
    Ejecuta("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE) VALUES ('PE', '000100000002X')");  // another station's
    operador_.ClearShown();
    EXPECT_EQ(Rechazo(lote),
              "No se grabaron los comprobantes RM 0001-00000012-X y RM 0001-00000013-X: la base de datos rechazó el "
              "lote que los llevaba con el aviso \"Otra estación tomó el número 00000002 del comprobante PE (sucursal "
              "0001, letra X) antes de que se grabara la descarga de insumos del comprobante RM 0001-00000013-X: no "
              "se grabó\" (el detalle quedó en el registro de errores). No se guardó nada de ellos; vuelva a "
              "grabarlos.");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM V_MV_STOCK"), "1");

    lote = Lote(1);
    EXPECT_TRUE(db_.EjecutaConsultaSQL(lote));
    EXPECT_EQ(Valor("SELECT group_concat(IDCOMPROBANTE || ':' || IFNULL(IDCOMPROBANTE_ORIGEN, '-')) FROM (SELECT "
                    "DISTINCT IDCOMPROBANTE, IDCOMPROBANTE_ORIGEN FROM V_MV_STOCK WHERE TC = 'PE' ORDER BY 1)"),
              "000100000001X:000100000012X,000100000002X:-,000100000003X:000100000013X");
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

// A cost-of-sales entry on Oracle, of a CMV type without ranges: its batch
// locks the CMV series, then checks the number, then books it. Another
// station books the number meanwhile: the batch is refused naming the sale,
// and built again it takes the next number.
TEST_F(ServidorTest, OnOracleACostOfSalesNumberAnotherStationBookedIsRefusedNamingTheSale) {
    ServidorEmulado& servidor = Servidor(ServidorEmulado::Transacciones::Sueltas, adodb::Dialect::Oracle);
    Ejecuta("DELETE FROM V_TA_CPTE WHERE CODIGO = 'CMV'");
    Ejecuta("INSERT INTO V_TA_MotivoVta (IdMotivoVta, Descripcion) VALUES ('MV1', 'Venta')");
    Ejecuta("INSERT INTO V_TA_Input_Ventas (IdMotivoVta, COSTO_MERCADERIA) VALUES ('MV1', '4.1.01')");
    Configura("AsientosXStock", "SI");
    const auto Costo = [&] {
        auto g = Grilla(1);
        Linea(*g, 1, "A1", "3", {{entrygrids::kColAuxCosto, "10"}});
        std::string motivo = "MV1", tc = "FC", suc = "0001", nro = "00000020", letra = "X", fecha = "05/03/2024";
        bool esDebito = true;
        int secuencia = 1;
        documents::ClsCmnCptes cmn;
        return cmn.GeneraAsientoStock(*g, motivo, tc, suc, nro, letra, fecha, esDebito, 99, 0, &secuencia);
    };
    const std::string venta = "el costo de ventas del comprobante FC 0001-00000020-X";
    std::string lote = Costo();
    const std::vector<std::string> sentencias = Sentencias(lote);
    ASSERT_GT(sentencias.size(), 2u);
    EXPECT_EQ(sentencias[0],
              "BEGIN IF DBMS_LOCK.REQUEST(DBMS_UTILITY.GET_HASH_VALUE('numeracion CMV 0001X', 0, 1073741824), "
              "DBMS_LOCK.X_MODE, 30, TRUE) NOT IN (0, 4) THEN RAISE_APPLICATION_ERROR(-20000, 'La base "
              "de datos no dio el bloqueo de la numeración del comprobante CMV (sucursal 0001, letra X) para grabar " +
                  venta + ": no se grabó'); END IF; END;");
    EXPECT_TRUE(sentencias[1].starts_with("IF EXISTS (SELECT * FROM V_MV_STOCK WHERE TC = 'CMV ' AND IDCOMPROBANTE = "
                                          "'000100000001X') OR EXISTS ("))
        << sentencias[1];
    EXPECT_TRUE(sentencias[2].starts_with("INSERT INTO MV_ASIENTOS ")) << sentencias[2];

    servidor.antes = [&](const std::string& sql) {
        if (!sql.starts_with("BEGIN IF DBMS_LOCK.REQUEST(")) return;
        servidor.antes = nullptr;
        servidor.Sqlite().Execute("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CPTE_ORIGEN) VALUES ('CMV', "
                                  "'0001', '00000001', 'X', '000100000077X')");
    };
    EXPECT_EQ(Rechazo(lote),
              "No se grabó el comprobante CMV 0001-00000001-X (costo de ventas de FC 0001-00000020-X): la base de "
              "datos rechazó el lote que lo llevaba con el aviso \"Otra estación tomó el número 00000001 del "
              "comprobante CMV (sucursal 0001, letra X) antes de que se grabara " + venta + ": no se grabó\" (el "
              "detalle quedó en el registro de errores). No se guardó nada del comprobante; vuelva a grabarlo.");
    EXPECT_TRUE(servidor.Bloqueos().empty());

    lote = Costo();
    ASSERT_TRUE(db_.EjecutaConsultaSQL(lote));
    EXPECT_EQ(Valor("SELECT group_concat(NUMERO || ':' || CPTE_ORIGEN) FROM (SELECT DISTINCT NUMERO, CPTE_ORIGEN FROM "
                    "MV_ASIENTOS WHERE TC = 'CMV' ORDER BY 1)"),
              "00000001:000100000077X,00000002:000100000020X");
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace posting::testing
