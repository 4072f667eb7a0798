/*
 * Reads the application's settings, one key per row of a configuration table, into the
 * process-wide globals below. Cfg looks up one trimmed key and gives its Valor column, " " when no
 * row holds the key, or "" when a step fails and the error answer does not let it go on.
 * LeeConfiguracion reads every key in a fixed order through Valor. It turns the text into flags
 * through EsSI, DefinidoYNoEsNO and NoEsNO, and into numbers through helpers that log a bad value
 * and fall back to a default. A wait the user gives up throws partway through, so the keys after
 * it keep their previous values.
 */
#include "foundation/configuracion.h"

#include <optional>

#include "db/adodb.h"
#include "db/wait_notice.h"
#include "db_dll_internal.h"
#include "foundation/db_dll.h"
#include "foundation/session.h"
#include "helpers/helpers.h"
#include "vb/conv.h"
#include "vb/steps.h"
#include "vb/text.h"

namespace foundation {

// LeeConfiguracion sets this to "ta_configuracion". Cfg puts "TA_CONFIGURACION" in its place only
// when it is blank.
std::string gTablaConfiguracion;
bool gMostrarStockenConsultas = false;
std::string gTituloClientes;
std::string gTituloProveedores;
std::string gArchivoTareas;
bool gExigeClaveConsultaLike = false;
bool gUsaConsultaLike = false;
std::string gCantidadDecimales;
bool gUsaMultilesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStkStockUdKg = false;
std::string gUNegocio;
std::string gUnidadMedidaM3;
std::string gUnidadMedidaBL;
std::string gUnidadMedidaKG;
std::int16_t gPeriodo = 0;
bool gValidaCodigoBarra = false;
bool gConfiguracionLeida = false;
bool gModuloOrdenDeTrabajo = false;
bool gV_ModificaCPrecio = false;
bool gC_ModificaCPrecio = false;
bool gMADERERA = false;
std::string gMAD_TIRAS;
std::string gMAD_P2;
std::string gMAD_ML;
std::string gMAD_M2;
std::string gMAD_HOJAS;
std::string gMAD_ML_P2;
std::string gMAD_M2_P2;
std::string gMAD_ML_M2;
std::string gCuentaCtroDist;
vb::Currency gMaxDto;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gSSBloqueoActivo = false;
std::string gTopDefault;

namespace {

// Used for CFondo when that value is 0, blank, missing or not a number.
constexpr std::int32_t kColorFondoPorDefecto = 0xFFFF00;

// A wait the user gave up ends the reading: nothing more is read, and the
// start tells it.
void TerminaSiSeDejoDeEsperar() {
    // GivenUpRefusal yields an error only after the user gave up a wait. Throwing it ends
    // LeeConfiguracion at the key being read.
    if (std::optional<vb::Error> abandono = adodb::GivenUpRefusal()) throw *abandono;
}

std::string Valor(const char* clave) {
    std::string aux;
    // Only the Valor column is wanted here, so the ValorAux text is dropped.
    std::string valor = Cfg(clave, aux);
    TerminaSiSeDejoDeEsperar();
    return valor;
}

// A number as configuration values are written: a sign, digits and "." or ","
// separators (TextoAMoneda reads which one is the decimal point).
bool EsNumero(std::string_view texto) {
    const std::string t = vb::Trim(texto);
    // An optional sign is skipped. "-1.234,5" passes, "12a" fails, and "+" fails because it has no
    // digit.
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    bool digito = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') digito = true;
        else if (c != '.' && c != ',') return false;
    }
    return digito;
}

// A value that does not read as its kind: one line in the error log.
void RegistraValorInvalido(const char* clave, const std::string& valor, const std::string& porDefecto) {
    const std::string mensaje = std::string("Valor de configuracion no valido: ") + clave + " = '" + valor +
                                "'; se toma " + porDefecto;
    detail::AnotaMensaje(Db().gLogErr, "LeeConfiguracion", mensaje, 0);
}

// The numeric value of a key; nullopt (and a log line) when the value is set
// but is not a number.
std::optional<double> Numero(const char* clave, const std::string& valor, const std::string& porDefecto) {
    // A blank value, including the " " that Cfg gives for a missing key, reads as 0 with no log
    // line.
    if (vb::Trim(valor).empty()) return 0.0;
    if (!EsNumero(valor)) {
        RegistraValorInvalido(clave, valor, porDefecto);
        return std::nullopt;
    }
    // TextoAMoneda decides whether "." or "," is the decimal point.
    return helpers::gFunciones().TextoAMoneda(vb::Trim(valor)).ToDouble();
}

std::int16_t Periodo(const std::string& valor) {
    const std::optional<double> n = Numero("PERIODO", valor, "0");
    if (!n) return 0;
    const double redondeado = vb::Round(*n, 0);
    // The value must fit in int16. "40000" is logged and PERIODO becomes 0.
    if (redondeado < -32768.0 || redondeado > 32767.0) {
        RegistraValorInvalido("PERIODO", valor, "0");
        return 0;
    }
    return static_cast<std::int16_t>(redondeado);
}

// A colour: the value as a 32-bit integer; `siCero` when it is 0, missing or
// not a colour.
std::int32_t Color(const char* clave, const std::string& valor, std::int32_t siCero) {
    const std::string porDefecto = std::to_string(siCero);
    const std::optional<double> n = Numero(clave, valor, porDefecto);
    if (!n) return siCero;
    const double redondeado = vb::Round(*n, 0);
    // The value must fit in a 32-bit integer. Anything outside is logged and gives siCero.
    if (redondeado < -2147483648.0 || redondeado > 2147483647.0) {
        RegistraValorInvalido(clave, valor, porDefecto);
        return siCero;
    }
    const auto color = static_cast<std::int32_t>(redondeado);
    // A stored 0 means "not set" and gives siCero. For CLetra, siCero is 0 as well.
    return color == 0 ? siCero : color;
}

vb::Currency Moneda(const char* clave, const std::string& valor) {
    // An invalid value gives a zero Currency. A valid one is parsed again, this time as a
    // currency.
    if (!Numero(clave, valor, "0")) return vb::Currency();
    return helpers::gFunciones().TextoAMoneda(vb::Trim(valor));
}

std::string UNegocio() {
    // Reads the UNegocio column of the ta_usuarios row whose nombre is gUsuarioLogeado, so the
    // user must already be known.
    const vb::Variant unidad = Db().DatosTabla("ta_usuarios", gUsuarioLogeado, "UNegocio", "nombre", 8, "", true);
    TerminaSiSeDejoDeEsperar();
    const helpers::ClsFunciones& f = helpers::gFunciones();
    // The text is set to width 4. A result that is still empty falls back to kUNegocioPorDefecto.
    const std::string ajustada = f.AjustaAncho(vb::TextOf(f.ValorCampo(unidad)), 4);
    return ajustada.empty() ? kUNegocioPorDefecto : ajustada;
}

}  // namespace

// A missing key comes back as " ", which is never "SI", so the flag stays off.
bool EsSI(std::string_view valor) { return vb::Equals(valor, "SI"); }

// The flag is off when the key is missing or "NO", and on for any other value.
bool DefinidoYNoEsNO(std::string_view valor) { return !vb::Trim(valor).empty() && !vb::Equals(valor, "NO"); }

// Unlike the two above, a missing key leaves the flag on. Only an explicit "NO" turns it off.
bool NoEsNO(std::string_view valor) { return !vb::Equals(vb::Trim(valor), "NO"); }

std::string Cfg(const std::string& Clave, std::string& ValorAux) {
    DB_Dll& db = Db();
    const std::string clave = vb::Trim(Clave);
    std::string resultado;
    std::string sql;
    adodb::Recordset rs;

    // Ignore goes on; any other answer, Retry included, ends with "".
    const vb::ErrorHandler onError = [&db](const vb::Error& err) {
        // The handler passes on only the go-on answer. Any other answer returns 0, which stops
        // RunSteps.
        return db.TratamientoErrores(err, std::nullopt, "Cfg") == vb::kAnswerGoOn ? vb::kAnswerGoOn : 0;
    };
    // completo is false when a step failed and the handler did not let it go on. The caller then
    // gets "".
    const bool completo = vb::RunSteps(
        {
            [&] {
                if (vb::Trim(gTablaConfiguracion).empty()) gTablaConfiguracion = "TA_CONFIGURACION";
            },
            [&] {
                sql = "SELECT VALOR, valoraux FROM " + gTablaConfiguracion +
                      " WHERE CLAVE = " + vb::TextOf(db.SQLValue(vb::Variant(clave), "'"));
                // For the two date keys the whole statement is uppercased, the key literal and
                // table name included.
                if (vb::Equals(clave, "[FECHA HASTA]") || vb::Equals(clave, "[FECHA DESDE]")) sql = vb::UCase(sql);
            },
            [&] { db.AbrirRecordset(sql, rs, nullptr, adodb::adOpenForwardOnly, adodb::adLockReadOnly, -1, true); },
            [&] {
                // On a forward-only recordset, BOF right after opening means no row. The " "
                // result tells a missing key apart from a failed read, which gives "".
                if (rs.BOF()) {
                    resultado = " ";
                    ValorAux.clear();
                } else {
                    const helpers::ClsFunciones& f = helpers::gFunciones();
                    resultado = vb::TextOf(f.ValorCampo(rs.Fields("Valor")));
                    ValorAux = vb::TextOf(f.ValorCampo(rs.Fields("ValorAux")));
                }
            },
            [&] { db.CierraRecordset(rs); },
        },
        onError);
    return completo ? resultado : std::string();
}

void LeeConfiguracion(const std::string& RutaApp) {
    // This is reset on every reading, so a blank table name left from earlier never reaches Cfg.
    gTablaConfiguracion = "ta_configuracion";
    gMostrarStockenConsultas = EsSI(Valor("MostrarStockenConsultas"));
    gTituloClientes = vb::Trim(Valor("TituloClientes"));
    gTituloProveedores = vb::Trim(Valor("TituloProveedores"));
    // RutaApp is joined as it stands, so it must already end in a path separator.
    gArchivoTareas = RutaApp + "TSDOCTareas.tsm";
    gExigeClaveConsultaLike = EsSI(Valor("EXIGECLAVECONSULTALIKEARTICULOS"));
    gUsaConsultaLike = EsSI(Valor("UsaConsultaLike"));
    gCantidadDecimales = Valor("CantidadDecimales");
    gUsaMultilesMonedas = EsSI(Valor("UsaMultilesMonedas"));
    gUsaFacturaProforma = EsSI(Valor("UsaFacturaProforma"));
    gUsaCCosto = EsSI(Valor("USACCOSTO"));
    gUsaStkStockUdKg = EsSI(Valor("USA_STK_STOCK_UDKG"));
    // This needs gUsuarioLogeado set before the reading.
    gUNegocio = UNegocio();
    gUnidadMedidaM3 = vb::Trim(Valor("UNIDADDEMEDIDA_M3"));
    gUnidadMedidaBL = vb::Trim(Valor("UNIDADDEMEDIDA_BL"));
    gUnidadMedidaKG = vb::Trim(Valor("UNIDADDEMEDIDA_KG"));
    gPeriodo = Periodo(Valor("PERIODO"));
    gValidaCodigoBarra = EsSI(vb::Trim(Valor("VALIDACODIGOBARRA")));
    gConfiguracionLeida = true;
    // The colour helpers take the key again so a bad value can be logged under its name.
    gColorFondo = Color("CFondo", Valor("CFondo"), kColorFondoPorDefecto);
    gColorLetra = Color("CLetra", Valor("CLetra"), 0);
    gModuloOrdenDeTrabajo = NoEsNO(Valor("ModuloOrdenDeTrabajo"));
    gV_ModificaCPrecio = DefinidoYNoEsNO(Valor("V_ModificaCPrecio"));
    gC_ModificaCPrecio = DefinidoYNoEsNO(Valor("C_ModificaCPrecio"));
    gMADERERA = DefinidoYNoEsNO(Valor("MADERERA"));
    gMAD_TIRAS = vb::Trim(Valor("MAD_TIRAS"));
    gMAD_P2 = vb::Trim(Valor("MAD_P2"));
    gMAD_ML = vb::Trim(Valor("MAD_ML"));
    gMAD_M2 = vb::Trim(Valor("MAD_M2"));
    gMAD_HOJAS = vb::Trim(Valor("MAD_HOJAS"));
    gMAD_ML_P2 = vb::Trim(Valor("MAD_ML_P2"));
    gMAD_M2_P2 = vb::Trim(Valor("MAD_M2_P2"));
    gMAD_ML_M2 = vb::Trim(Valor("MAD_ML_M2"));
    gCuentaCtroDist = vb::Trim(Valor("CuentaCtroDist"));
    // MaxDto becomes 0 when it is blank, missing or not a number.
    gMaxDto = Moneda("MaxDto", Valor("MaxDto"));
    gPideClaveStockNeg = DefinidoYNoEsNO(Valor("PideClave_StockNeg"));
    gPideClaveMarkUpBase = DefinidoYNoEsNO(Valor("PideClave_MarkUpBase"));
    gPideClaveLimiteCredito = DefinidoYNoEsNO(Valor("PideClave_LimiteCredito"));
    gSSBloqueoActivo = EsSI(Valor("SS_BloqueoActivo"));
    const std::string top = Valor("Top_Default");
    // A blank Top_Default becomes "1000". Any other value is kept untrimmed.
    gTopDefault = vb::Trim(top).empty() ? std::string("1000") : top;
}

}  // namespace foundation
