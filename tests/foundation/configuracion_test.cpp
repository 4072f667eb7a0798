// The configuration table: Cfg, the yes/no readings, the start-up keys, and
// the helpers that read configuration keys.
#include <algorithm>
#include <filesystem>

#include "foundation/comunes.h"
#include "foundation/configuracion.h"
#include "foundation/db_dll.h"
#include "foundation/session.h"
#include "session_fixture.h"
#include "vb/regional.h"

namespace foundation {
namespace {

// Fixture for the configuration tests, built on SessionTest; the destructor sets an empty
// statement logger so the connection keeps no lambda holding `this` once the fixture is destroyed.
class ConfiguracionTest : public testing::SessionTest {
protected:
    ~ConfiguracionTest() override { Db().gCnn.SetStatementLogger({}); }
    // Connects and records every statement the connection runs.
    void ConnectAndLog() {
        Connect("ana");
        Db().gCnn.SetStatementLogger([this](const std::string& sql) { statements_.push_back(sql); });
    }
    // Filled by the logger that ConnectAndLog installs, oldest statement first, so front() is the
    // first SQL run after a clear().
    std::vector<std::string> statements_;
};

// EsSI is true only for "SI" in any case, with no trimming, so " SI" is false. DefinidoYNoEsNO is
// false for "NO" in any case and for empty or blank text. NoEsNO is true for everything except a
// case-insensitive "NO", blanks included; " NO" passes both because it is not trimmed.
TEST(YesNoReadings, ThreeWaysOfReadingASwitch) {
    const struct {
        const char* value;
        bool si, definidoYNoNo, noNo;
    } cases[] = {
        {"SI", true, true, true},     {"si", true, true, true},    {" SI", false, true, true},
        {"NO", false, false, false},  {"No", false, false, false}, {" NO", false, true, false},
        {"", false, false, true},     {" ", false, false, true},   {"X", false, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EsSI(c.value), c.si) << '"' << c.value << '"';
        EXPECT_EQ(DefinidoYNoEsNO(c.value), c.definidoYNoNo) << '"' << c.value << '"';
        EXPECT_EQ(NoEsNO(c.value), c.noNo) << '"' << c.value << '"';
    }
}

// Cfg trims the key (" UNO " finds UNO) but returns the value untrimmed (" a "). The second column
// goes into aux. A NULL value gives "" and clears aux; a missing key gives one blank and also
// clears aux. A blank gTablaConfiguracion is replaced by TA_CONFIGURACION before the query.
TEST_F(ConfiguracionTest, CfgGivesTheValueOrOneBlank) {
    Sql("INSERT INTO TA_CONFIGURACION VALUES ('UNO', ' a ', 'aux'), ('NULO', NULL, NULL), "
        "('O''Brien', 'quoted', ''), ('[FECHA DESDE]', '01/01/2024', '')");
    ConnectAndLog();
    gTablaConfiguracion = "  ";
    std::string aux = "kept";
    EXPECT_EQ(Cfg(" UNO ", aux), " a ");
    EXPECT_EQ(aux, "aux");
    EXPECT_EQ(gTablaConfiguracion, "TA_CONFIGURACION");
    EXPECT_EQ(Cfg("NULO", aux), "");
    EXPECT_EQ(aux, "");
    aux = "kept";
    EXPECT_EQ(Cfg("FALTA", aux), " ");
    EXPECT_EQ(aux, "");
    // A quote in the key is part of the key.
    EXPECT_EQ(Cfg("O'Brien", aux), "quoted");
    // The injection-shaped key is matched as literal text, so no row comes back and the result is
    // the one-blank "missing" answer with no message shown.
    EXPECT_EQ(Cfg("x' OR '1'='1", aux), " ");
    EXPECT_TRUE(operator_.Shown().empty());

    // Both the lower-case table name and the lower-case key come out upper-cased in the first
    // statement run.
    gTablaConfiguracion = "ta_configuracion";
    statements_.clear();
    EXPECT_EQ(Cfg("[fecha desde]", aux), "01/01/2024");
    ASSERT_FALSE(statements_.empty());
    EXPECT_EQ(statements_.front(),
              "SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WHERE CLAVE = '[FECHA DESDE]'");
}

// A key that cannot be read is told once, by the recordset's own report:
// whatever the answer, the recordset that did not open is not
// read, Cfg shows no second box ("(3704) ... cerrado") and gives "".
TEST_F(ConfiguracionTest, CfgReportsAFailureOnceAndGivesEmptyText) {
    ConnectAndLog();
    gTablaConfiguracion = "NO_SUCH_TABLE";
    // Abort and Ignore are checked alike. TSERR.LOG is removed each round so the single newline
    // counted belongs to this round's entry only.
    for (const int respuesta : {ui::vbAbort, ui::vbIgnore}) {
        SCOPED_TRACE(respuesta);
        operator_.ClearShown();
        std::filesystem::remove(home_.Path() / "TSERR.LOG");
        operator_.AnswerMsgBox(respuesta);
        std::string aux = "kept";
        EXPECT_EQ(Cfg("UNO", aux), "");
        EXPECT_EQ(aux, "kept");
        ASSERT_EQ(operator_.Shown().size(), 1u);
        EXPECT_NE(operator_.Shown()[0].title.find("AbrirRecordset"), std::string::npos);
        EXPECT_NE(operator_.Shown()[0].prompt.find("NO_SUCH_TABLE"), std::string::npos) << operator_.Shown()[0].prompt;
        const std::string registro = ErrorLog();
        EXPECT_EQ(std::count(registro.begin(), registro.end(), '\n'), 1) << registro;
    }
}

// With no rows in the configuration table, each global takes its fallback value. An unknown user
// still gets business unit "   1".
TEST_F(ConfiguracionTest, MissingKeysTakeTheirDefaults) {
    Connect("ana");
    gUsuarioLogeado = "nadie";  // not in ta_usuarios (a server's log-in lets such a user in)
    LeeConfiguracion(Home());
    EXPECT_EQ(gTablaConfiguracion, "ta_configuracion");
    EXPECT_FALSE(gMostrarStockenConsultas);
    EXPECT_EQ(gTituloClientes, "");
    EXPECT_EQ(gArchivoTareas, Home() + "TSDOCTareas.tsm");
    // The missing key's one-blank answer is stored as it is, without trimming.
    EXPECT_EQ(gCantidadDecimales, " ");
    EXPECT_FALSE(gUsaCCosto);
    EXPECT_EQ(gUNegocio, "   1");
    EXPECT_EQ(gPeriodo, 0);
    EXPECT_FALSE(gValidaCodigoBarra);
    EXPECT_TRUE(gConfiguracionLeida);
    // Default background colour; the matching foreground default is 0.
    EXPECT_EQ(gColorFondo, 0xFFFF00);
    EXPECT_EQ(gColorLetra, 0);
    EXPECT_TRUE(gModuloOrdenDeTrabajo);
    EXPECT_FALSE(gV_ModificaCPrecio);
    EXPECT_FALSE(gMADERERA);
    EXPECT_EQ(gMAD_TIRAS, "");
    EXPECT_EQ(gMaxDto, vb::Currency());
    EXPECT_FALSE(gSSBloqueoActivo);
    EXPECT_EQ(gTopDefault, "1000");
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_TRUE(operator_.Shown().empty());
}

// Some values are trimmed (TituloClientes, UNIDADDEMEDIDA_KG, MAD_TIRAS) and some are kept raw
// (CantidadDecimales, Top_Default). V_ModificaCPrecio " NO" reads true because only an exact "NO"
// counts as no, while MADERERA "X" reads true as defined and not NO.
TEST_F(ConfiguracionTest, ReadsEveryKindOfKey) {
    const std::pair<const char*, const char*> rows[] = {
        {"MostrarStockenConsultas", "si"}, {"TituloClientes", "  Clientes "}, {"USACCOSTO", " SI"},
        {"CantidadDecimales", " 3"},       {"UNIDADDEMEDIDA_KG", " KG "},     {"PERIODO", "2.5"},
        {"VALIDACODIGOBARRA", " si "},     {"CFondo", "255"},                 {"CLetra", "0"},
        {"ModuloOrdenDeTrabajo", "No"},    {"V_ModificaCPrecio", " NO"},      {"C_ModificaCPrecio", "NO"},
        {"MADERERA", "X"},                 {"MAD_TIRAS", " T "},              {"MaxDto", "12,5"},
        {"PideClave_StockNeg", ""},        {"SS_BloqueoActivo", "SI"},        {"Top_Default", " 50"},
    };
    for (const auto& [clave, valor] : rows) SetCfg(clave, valor);
    Connect("ana");
    gUsuarioLogeado = "ana";
    LeeConfiguracion(Home());
    EXPECT_TRUE(gMostrarStockenConsultas);
    EXPECT_EQ(gTituloClientes, "Clientes");
    EXPECT_FALSE(gUsaCCosto);  // the "SI" test does not trim
    EXPECT_EQ(gCantidadDecimales, " 3");
    EXPECT_EQ(gUnidadMedidaKG, "KG");
    EXPECT_EQ(gPeriodo, 2);  // halves to even
    EXPECT_TRUE(gValidaCodigoBarra);
    EXPECT_EQ(gColorFondo, 255);
    EXPECT_EQ(gColorLetra, 0);
    EXPECT_FALSE(gModuloOrdenDeTrabajo);
    EXPECT_TRUE(gV_ModificaCPrecio);
    EXPECT_FALSE(gC_ModificaCPrecio);
    EXPECT_TRUE(gMADERERA);
    EXPECT_EQ(gMAD_TIRAS, "T");
    // "12,5" is read as 12.5; at ten thousand ticks per currency unit that is 125000 ticks.
    EXPECT_EQ(gMaxDto, vb::Currency::FromTicks(125000));
    EXPECT_FALSE(gPideClaveStockNeg);
    EXPECT_TRUE(gSSBloqueoActivo);
    EXPECT_EQ(gTopDefault, " 50");
    EXPECT_EQ(gUNegocio, "2   ");
    EXPECT_EQ(ErrorLog(), "");
}

// PERIODO rounds halves to the even neighbour: 3.5 gives 4, 2.5 gives 2, -1.5 gives -2. Blanks
// around " 12 " are ignored, and 32767, the largest 16-bit signed value, is still accepted.
TEST_F(ConfiguracionTest, PeriodRoundsHalvesToEven) {
    const std::pair<const char*, int> cases[] = {{"3.5", 4}, {"2.5", 2}, {" 12 ", 12}, {"-1.5", -2}, {"32767", 32767}};
    Connect("ana");
    for (const auto& [valor, expected] : cases) {
        // Emptying the table each round leaves only the one PERIODO row being tested.
        Sql("DELETE FROM TA_CONFIGURACION");
        SetCfg("PERIODO", valor);
        LeeConfiguracion(Home());
        EXPECT_EQ(gPeriodo, expected) << valor;
    }
    EXPECT_EQ(ErrorLog(), "");
}

// Each case holds a value that cannot be read: text, 40000 (above 32767), 9999999999 (above a
// 32-bit long) or a percent sign. The globals are first set to other values so that the defaults
// seen afterwards prove the key was written, not skipped. The log entry names the key, the value
// and LeeConfiguracion, and no box is shown.
TEST_F(ConfiguracionTest, AValueThatDoesNotReadTakesTheDefaultAndIsLogged) {
    const struct {
        const char* clave;
        const char* valor;
    } cases[] = {{"PERIODO", "abc"}, {"PERIODO", "40000"}, {"CFondo", "zz"}, {"CLetra", "9999999999"},
                 {"MaxDto", "10%"}};
    Connect("ana");
    for (const auto& c : cases) {
        Sql("DELETE FROM TA_CONFIGURACION");
        SetCfg(c.clave, c.valor);
        gPeriodo = 99;
        gColorFondo = 1;
        gColorLetra = 1;
        gMaxDto = vb::Currency::FromTicks(1);
        std::filesystem::remove(home_.File("TSERR.LOG"));
        LeeConfiguracion(Home());
        EXPECT_EQ(gPeriodo, 0);
        EXPECT_EQ(gColorFondo, 0xFFFF00);
        EXPECT_EQ(gColorLetra, 0);
        EXPECT_EQ(gMaxDto, vb::Currency());
        const std::string log = ErrorLog();
        EXPECT_NE(log.find(c.clave), std::string::npos) << log;
        EXPECT_NE(log.find(c.valor), std::string::npos) << log;
        EXPECT_NE(log.find("LeeConfiguracion"), std::string::npos) << log;
    }
    EXPECT_TRUE(operator_.Shown().empty());
}

TEST_F(ConfiguracionTest, TopDefaultOfBlanksIsAThousand) {
    SetCfg("Top_Default", "  ");
    Connect("ana");
    LeeConfiguracion(Home());
    EXPECT_EQ(gTopDefault, "1000");
}

// A NULL unit (bob), a blank unit (eva) and an absent user (x) all fall back to "   1"; only ana
// has a unit of her own, "2   ".
TEST_F(ConfiguracionTest, BusinessUnitOfTheLoggedInUser) {
    Sql("INSERT INTO ta_usuarios (nombre, Administrador, UNegocio) VALUES ('bob', '0', NULL), ('eva', '0', '  ')");
    Connect("ana");
    const std::pair<const char*, const char*> cases[] = {{"ana", "2   "}, {"bob", "   1"}, {"eva", "   1"}, {"x", "   1"}};
    for (const auto& [user, expected] : cases) {
        gUsuarioLogeado = user;
        LeeConfiguracion(Home());
        EXPECT_EQ(gUNegocio, expected) << user;
    }
}

// With no SeparadorHora key the minutes are split as hours:minutes, so 125 gives "02:05" with two
// digits each, and the parts are written to horas and mins.
TEST_F(ConfiguracionTest, FormatoHoraDecimalUsesTheConfiguredSeparator) {
    Connect("ana");
    gTablaConfiguracion = "ta_configuracion";
    long horas = -1, mins = -1;
    EXPECT_EQ(FormatoHoraDecimal(125, horas, mins), "02:05");
    EXPECT_EQ(horas, 2);
    EXPECT_EQ(mins, 5);
    EXPECT_EQ(FormatoHoraDecimal(5, horas, mins), "00:05");
    EXPECT_EQ(horas, 0);
    EXPECT_EQ(mins, 5);

    SetCfg("SeparadorHora", "h");
    EXPECT_EQ(FormatoHoraDecimal(125, horas, mins), "02h05");

    // With "." as the separator the result turns into decimal hours: 90 minutes is 1.5 hours,
    // giving "1.50", and 30 gives ".50" with no leading zero. horas and mins stay untouched at -1.
    Sql("UPDATE TA_CONFIGURACION SET VALOR = '.' WHERE CLAVE = 'SeparadorHora'");
    // The output keeps "." whichever decimal separator the regional settings use.
    for (const char* decimal : {".", ","}) {
        vb::Regional regional;
        regional.decimalSeparator = decimal;
        regional.thousandsSeparator = std::string(decimal) == "." ? "," : ".";
        vb::ScopedRegional scoped(regional);
        horas = mins = -1;
        EXPECT_EQ(FormatoHoraDecimal(90, horas, mins), "1.50");
        EXPECT_EQ(FormatoHoraDecimal(30, horas, mins), ".50");
        EXPECT_EQ(horas, -1);
        EXPECT_EQ(mins, -1);
    }
}

}  // namespace
}  // namespace foundation
