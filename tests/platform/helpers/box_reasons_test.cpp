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

namespace {

struct BoxReason {
    const char* name;
    std::function<void(adodb::Connection& cn)> call;  // on a database with the table T (A INT)
    long number;
    const char* description;
};

void PrintTo(const BoxReason& c, std::ostream* os) { *os << c.name; }

class BoxReasonTest : public ::testing::TestWithParam<BoxReason> {};

TEST_P(BoxReasonTest, IsSpanish) {
    const BoxReason& c = GetParam();
    adodb::Connection cn;
    cn.Open("Data Source=:memory:");
    cn.Execute("CREATE TABLE T (A INT)");
    try {
        c.call(cn);
        FAIL() << "nothing raised";
    } catch (...) {
        const vb::Error e = vb::CurrentError();
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_EQ(e.Description(), c.description);
        const std::string box = helpers::ErrorMessage(e);
        EXPECT_EQ(testsupport::EnglishWordsIn(box), "") << box;
    }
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

}  // namespace
