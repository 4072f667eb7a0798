// What the error routine's box says of a failure of the program's own
// layers (the data layer, its SQL adapter, the grid): the reason is in
// Spanish, as the same runtime gives it on a Spanish system.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/adodb.h"
#include "helpers/error_routine.h"
#include "support.h"
#include "ui/flexgrid.h"
#include "vb/text.h"

namespace {

struct BoxReason {
    const char* name;
    std::function<void(adodb::Connection& cn)> call;  // on a database with the table T (A INT)
    long number;
    const char* description;
};

void PrintTo(const BoxReason& c, std::ostream* os) { *os << c.name; }

class BoxReasonTest : public ::testing::TestWithParam<BoxReason> {};

// The error `call` raises on `cn` (a failure of the test when none).
vb::Error Raised(const std::function<void(adodb::Connection& cn)>& call, adodb::Connection& cn) {
    try {
        call(cn);
    } catch (...) {
        return vb::CurrentError();
    }
    ADD_FAILURE() << "nothing raised";
    return vb::Error(0, "");
}

TEST_P(BoxReasonTest, IsSpanish) {
    const BoxReason& c = GetParam();
    adodb::Connection cn;
    cn.Open("Data Source=:memory:");
    cn.Execute("CREATE TABLE T (A INT)");
    const vb::Error e = Raised(c.call, cn);
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_EQ(e.Description(), c.description);
    const std::string box = helpers::ErrorMessage(e);
    EXPECT_EQ(testsupport::EnglishWordsIn(box), "") << box;
}

adodb::Recordset Empty(adodb::Connection& cn) {
    adodb::Recordset rs;
    rs.Open("SELECT A FROM T", cn);
    return rs;
}

const BoxReason kBoxReasons[] = {
    {"RecordsetClosed", [](adodb::Connection&) { (void)adodb::Recordset().EOF(); }, 3704,
     "La operación no está permitida si el objeto está cerrado."},
    {"ConnectionClosed", [](adodb::Connection&) { adodb::Connection().Execute("SELECT 1"); }, 3704,
     "La operación no está permitida si el objeto está cerrado."},
    {"RecordsetOpenedTwice",
     [](adodb::Connection& cn) {
         adodb::Recordset rs = Empty(cn);
         rs.Open("SELECT A FROM T", cn);
     },
     3705, "La operación no está permitida si el objeto está abierto."},
    {"NoCurrentRecord", [](adodb::Connection& cn) { Empty(cn).MoveFirst(); }, 3021,
     "BOF o EOF es True, o el registro actual se eliminó; la operación solicitada requiere un registro actual."},
    {"FieldNotInTheRecordset", [](adodb::Connection& cn) { (void)Empty(cn).Fields("B"); }, 3265,
     "No se encontró el elemento en la colección que corresponde al nombre o al ordinal solicitado."},
    {"ProviderErrorPastTheLast", [](adodb::Connection& cn) { (void)cn.Errors().Item(0); }, 9,
     "Subíndice fuera del intervalo"},
    {"SchemaTheEngineHasNot", [](adodb::Connection& cn) { cn.OpenSchema(99); }, 3251,
     "El objeto o el proveedor no puede realizar la operación solicitada."},
    {"UnclosedQuote", [](adodb::Connection& cn) { cn.Execute("UPDATE T SET A = 'x"); }, adodb::kErrSyntax,
     "la sentencia tiene una comilla sin cerrar"},
    {"TopPercent", [](adodb::Connection& cn) { cn.Execute("SELECT TOP 10 PERCENT * FROM T"); }, adodb::kErrSyntax,
     "TOP ... PERCENT no se admite"},
    {"MarkersAndValues",
     [](adodb::Connection& cn) {
         long filas = 0;
         cn.Execute("UPDATE T SET A = ?", {}, filas);
     },
     adodb::kErrSyntax, "marcas \"?\" en la sentencia: 1; valores dados: 0"},
    {"GridRowOutOfTheGrid", [](adodb::Connection&) { ui::FlexGrid().SetRow(99); }, 30009, "Valor de fila no válido"},
    {"GridColumnOutOfTheGrid", [](adodb::Connection&) { ui::FlexGrid().SetCol(99); }, 30010,
     "Valor de columna no válido"},
    {"GridCellOutOfTheGrid", [](adodb::Connection&) { (void)ui::FlexGrid().TextMatrix(99, 0); }, 381,
     "Subíndice fuera del intervalo"},
};

INSTANTIATE_TEST_SUITE_P(OwnLayers, BoxReasonTest, ::testing::ValuesIn(kBoxReasons),
                         [](const ::testing::TestParamInfo<BoxReason>& info) { return info.param.name; });

// What the embedded engine says of a statement it cannot run reaches the
// box as a short Spanish reason with the engine's own words after it in
// parentheses; what the program's own functions say (and a trigger's RAISE,
// the database's own words) is given as it stands. The ADO-like number and SQL state follow the
// engine's code, as before.
struct EngineReason {
    const char* name;
    const char* setup;  // on a database with T (A INTEGER PRIMARY KEY, B TEXT NOT NULL UNIQUE)
    std::function<void(adodb::Connection& cn)> call;
    long number;
    const char* state;
    const char* reason;       // the Spanish reason; nullptr: the description stands alone
    const char* description;  // the engine's words after the reason, or the whole description
};

void PrintTo(const EngineReason& c, std::ostream* os) { *os << c.name; }

class EngineReasonTest : public ::testing::TestWithParam<EngineReason> {};

TEST_P(EngineReasonTest, IsSpanishWithTheEnginesWordsAfterIt) {
    const EngineReason& c = GetParam();
    adodb::Connection cn;
    cn.Open("Data Source=:memory:");
    cn.Execute("CREATE TABLE T (A INTEGER PRIMARY KEY, B TEXT NOT NULL UNIQUE)");
    cn.Execute("INSERT INTO T VALUES (1, 'uno')");
    if (*c.setup) cn.Execute(c.setup);
    const vb::Error e = Raised(c.call, cn);
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_EQ(e.SQLState(), c.state);
    EXPECT_EQ(e.Source(), "SQLite");
    const std::string engineWords = c.reason ? std::string(" (") + c.description + ")" : "";
    EXPECT_EQ(e.Description(), c.reason ? c.reason + engineWords : std::string(c.description));
    // The box without the engine's words holds no English.
    std::string box = helpers::ErrorMessage(e);
    if (vb::EndsWith(box, engineWords)) box.erase(box.size() - engineWords.size());
    EXPECT_EQ(testsupport::EnglishWordsIn(box), "") << box;
}

void Run(adodb::Connection& cn, const char* sql) { cn.Execute(sql); }

const EngineReason kEngineReasons[] = {
    {"NoSuchTable", "", [](adodb::Connection& cn) { Run(cn, "SELECT * FROM NOPE"); }, adodb::kErrNoTable, "42S02",
     "la tabla no existe", "no such table: NOPE"},
    {"NoSuchColumn", "", [](adodb::Connection& cn) { Run(cn, "SELECT NOPE FROM T"); }, adodb::kErrSyntax, "42000",
     "la columna no existe", "no such column: NOPE"},
    {"NoSuchFunction", "", [](adodb::Connection& cn) { Run(cn, "SELECT NOPE(A) FROM T"); }, adodb::kErrSyntax,
     "42000", "la función no existe", "no such function: NOPE"},
    {"SyntaxError", "", [](adodb::Connection& cn) { Run(cn, "SELECT A FROM T WHERE A = = 1"); }, adodb::kErrSyntax,
     "42000", "error de sintaxis en la sentencia", "near \"=\": syntax error"},
    {"AmbiguousColumn", "CREATE TABLE U (A INT)",
     [](adodb::Connection& cn) { Run(cn, "SELECT A FROM T, U"); }, adodb::kErrSyntax, "42000",
     "el nombre de la columna es ambiguo", "ambiguous column name: A"},
    {"Unique", "", [](adodb::Connection& cn) { Run(cn, "INSERT INTO T VALUES (2, 'uno')"); },
     adodb::kErrIntegrityViolation, "23000", "la fila no cumple una restricción de la base",
     "UNIQUE constraint failed: T.B"},
    {"NotNull", "", [](adodb::Connection& cn) { Run(cn, "INSERT INTO T VALUES (2, NULL)"); },
     adodb::kErrIntegrityViolation, "23000", "la fila no cumple una restricción de la base",
     "NOT NULL constraint failed: T.B"},
    {"DatatypeMismatch", "", [](adodb::Connection& cn) { Run(cn, "INSERT INTO T VALUES ('x', 'dos')"); },
     adodb::kErrFail, "HY000", "el dato no es del tipo de la columna", "datatype mismatch"},
    {"ReadOnly", "PRAGMA query_only = 1", [](adodb::Connection& cn) { Run(cn, "DELETE FROM T"); }, adodb::kErrFail,
     "HY000", "la base es de sólo lectura", "attempt to write a readonly database"},
    {"AnyOther", "",
     [](adodb::Connection& cn) {
         cn.BeginTrans();
         cn.BeginTrans();
     },
     adodb::kErrFail, "HY000", "error de la base de datos", "cannot start a transaction within a transaction"},
    {"AConversionOfTheProgramsOwn", "", [](adodb::Connection& cn) { Run(cn, "SELECT CONVERT(INT, 'abc')"); },
     adodb::kErrFail, "HY000", nullptr, "Error de conversión al convertir el valor varchar 'abc' al tipo de datos int."},
};

INSTANTIATE_TEST_SUITE_P(Sqlite, EngineReasonTest, ::testing::ValuesIn(kEngineReasons),
                         [](const ::testing::TestParamInfo<EngineReason>& info) { return info.param.name; });

}  // namespace
