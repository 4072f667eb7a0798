// The postings on SQL Server, emulated on SQLite (servidor_emulado.h): the
// statements a posting run at once and a batch send the server, and what a
// refusal of either tells. A discharge ("PE") number of a type without
// ranges is recorded nowhere; whichever way the document is saved, the
// number goes in one statement with the check that no stored document holds
// it, reading with key-range locks, inside the document's unit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/adodb.h"
#include "numbering/ast.h"
#include "posteo_fixture.h"
#include "servidor_emulado.h"
#include "vb/text.h"

namespace posting::testing {
namespace {

// The check of discharge number `numero` of the delivery note `nota`, as the
// server receives it.
std::string Chequeo(const std::string& numero, const std::string& nota) {
    return "IF EXISTS (SELECT * FROM V_MV_STOCK WITH (UPDLOCK, HOLDLOCK) WHERE TC = 'PE  ' AND IDCOMPROBANTE = '0001" +
           numero + "X') OR EXISTS (SELECT * FROM MV_ASIENTOS WITH (UPDLOCK, HOLDLOCK) WHERE TC = 'PE  ' AND "
           "SUCURSAL = '0001' AND NUMERO = '" + numero + "' AND LETRA = 'X') RAISERROR('Otra estación tomó el número " +
           numero + " del comprobante PE (sucursal 0001, letra X) antes de que se grabara la descarga de insumos del "
           "comprobante RM 0001-" + nota + "-X: no se grabó', 16, 1)";
}

bool EsDescarga(const std::string& sentencia) {
    return sentencia.find("INSERT INTO V_MV_STOCK") != std::string::npos &&
           sentencia.find("'PE  '") != std::string::npos;
}

class ServidorTest : public PosteoTest {
protected:
    // The session's connection as a server over a file of the world, with
    // "PE" without ranges and an article whose input it discharges.
    ServidorEmulado& Servidor(ServidorEmulado::Transacciones modo) {
        const std::string archivo = (home_.Path() / "servidor.db").string();
        EnArchivo(archivo);
        Ejecuta("DELETE FROM V_TA_CPTE WHERE CODIGO = 'PE'");
        Ejecuta("INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) "
                "VALUES ('A2', 'I2', 'KG', 2)");
        auto sqlite = std::make_unique<adodb::Connection>();
        sqlite->Open("Provider=SQLOLEDB;Data Source=" + archivo);
        auto motor = std::make_unique<ServidorEmulado>(std::move(sqlite), modo);
        ServidorEmulado& servidor = *motor;
        db_.gCnn.Close();
        db_.gCnn.Attach(std::move(motor), "Provider=SQLOLEDB;Data Source=servidor");
        return servidor;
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
        const std::vector<std::string> sentencias = Sentencias(c.sql);
        std::size_t primera = 0;
        while (primera < sentencias.size() && !EsDescarga(sentencias[primera])) ++primera;
        ASSERT_GT(primera, 0u);
        ASSERT_LT(primera, sentencias.size());
        EXPECT_EQ(sentencias[primera - 1], Chequeo("00000002", "00000013"));
        servidor.ejecutadas.clear();
        std::string lote = c.sql;
        ASSERT_TRUE(db_.EjecutaConsultaSQL(lote));
        ASSERT_EQ(servidor.ejecutadas.size(), 1u);
        EXPECT_NE(servidor.ejecutadas[0].texto.find(Chequeo("00000002", "00000013")), std::string::npos);
    }
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

// Another station stores the discharge number between the read that chose
// it and the check, with every statement committing alone: the posting run
// at once is refused as a batch is, naming its document and the number, and
// saving it again takes the next number; the number is on one document.
TEST_F(ServidorTest, ADischargeNumberAnotherStationStoredFirstIsRefusedAndTold) {
    ServidorEmulado& servidor = Servidor(ServidorEmulado::Transacciones::Sueltas);
    bool tomado = false;
    servidor.antes = [&](const std::string& sql) {
        if (tomado || sql.find("IF EXISTS (SELECT * FROM V_MV_STOCK WITH (UPDLOCK, HOLDLOCK)") == std::string::npos) {
            return;
        }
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
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM V_MV_STOCK"), "1");
    }
    {
        SCOPED_TRACE("saved again");
        operador_.ClearShown();
        const Llamada c = Nota("00000012", false, 1);
        EXPECT_FALSE(c.hayError);
        EXPECT_EQ(Valor("SELECT group_concat(IDCOMPROBANTE || ':' || IFNULL(IDCOMPROBANTE_ORIGEN, '-')) FROM "
                        "V_MV_STOCK WHERE TC = 'PE'"),
                  "000100000001X:-,000100000002X:000100000012X");
    }
    EXPECT_EQ(operador_.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace posting::testing
