// Opening the session's connection, with the log-in dialog and the connection
// error dialog.
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "db/connstring.h"
#include "db/wait_notice.h"
#include "db_dll_internal.h"
#include "foundation/db_dll.h"
#include "foundation/db_dll_connection.h"
#include "foundation/frm_acceso.h"
#include "foundation/sql_literal.h"
#include "helpers/error_routine.h"
#include "ui/msgbox.h"
#include "vb/conv.h"
#include "vb/steps.h"
#include "vb/text.h"

namespace foundation {

namespace {

constexpr const char* kRutinaConexion = "OpenServerADODB";
// Where the error log places a wait's notice.
constexpr const char* kRutinaEspera = "Espera";
// The provider's number for a log-in the database refused.
constexpr long kErrAccesoDenegado = -2147217843;

std::string Q(const std::string& value) { return adodb::QuoteConnectionValue(value); }

std::string TextOf(const QLineEdit* box) { return box->text().toStdString(); }

// The connection values lead to Oracle: a server marked with "#", or a
// connection string (start-up's, which drops the mark) for the Oracle provider.
bool ConexionOracle(const DB_Dll& db) {
    if (vb::Contains(db.gServidor, "#")) return true;
    const auto proveedor =
        adodb::FindConnectionValue(adodb::ParseConnectionString(db.gConnString), {"Provider"});
    return proveedor && vb::Contains(*proveedor, "OraOLEDB", vb::Compare::Text);
}

// Asks for the connection values, prefilled with the current ones: after a
// failed Oracle connection the dialog opens on "ORACLE" and the server with
// its "#", so that a retry goes to the same engine. Returns gOpenFlag: True
// when the user confirmed, False when he cancelled.
bool PideAcceso(DB_Dll& db) {
    const bool oracle = ConexionOracle(db);
    const std::string servidor = oracle && !vb::Contains(db.gServidor, "#") ? "#" + db.gServidor : db.gServidor;
    frmAcceso form;
    form.TxtDbName->setText(QString::fromStdString(db.gDBName));
    form.TxtServidor->setText(QString::fromStdString(servidor));
    form.TxtUserId->setText(QString::fromStdString(db.gUsuario));
    form.TxtUserPassword->setText(QString::fromStdString(db.gUserPassWord));
    form.CboPlataformaDB->setCurrentIndex(oracle ? 1 : 0);

    ui::ShowModal(form);

    if (form.Aceptar) {
        db.gOpenFlag = true;
        db.gDBName = TextOf(form.TxtDbName);
        db.gServidor = TextOf(form.TxtServidor);
        db.gUsuario = TextOf(form.TxtUserId);
        db.gUserPassWord = TextOf(form.TxtUserPassword);
        if (form.CboPlataformaDB->currentIndex() > 0) {
            db.gProveedor = kProveedorOracle;
            if (!vb::Contains(db.gServidor, "#")) db.gServidor = "#" + db.gServidor;
        } else {
            db.gProveedor = DB_Dll::pSQLOLEDB();
        }
    } else {
        db.gOpenFlag = false;
    }
    return db.gOpenFlag;
}

// " Estado de Sql: ...\rNumero de Error: ...\r... - Desea Intentarlo Nuevamente??? "
std::string TextoErrorConexion(const adodb::ProviderError& e) {
    return " Estado de Sql: " + e.SQLState + "\r" + "Numero de Error: " + std::to_string(e.Number) + "\r" +
           "Descripcion: " + e.Description + "\r" + "Codigo Nativo: " + std::to_string(e.NativeError) +
           "\r" + " - Desea Intentarlo Nuevamente??? ";
}

// On SQLite no server checks who logs in (the file's permissions guard the
// data): the user must be a row of ta_usuarios, the name compared as its
// column compares (COLLATE NOCASE in the schema: SQLite's trim functions
// drop a column's collation, so it is named here), blanks around it aside.
// The user goes on under the name as stored, so that the administrator
// check, the business unit and the actions recorded find that row.
// Otherwise the connection is closed again and the log-in refused with an
// error that is no provider's; a check that fails closes it too, and its
// error goes on to the connection error dialog.
void RequiereUsuarioRegistrado(DB_Dll& db) {
    if (db.gCnn.GetDialect() != adodb::Dialect::Sqlite) return;
    std::optional<std::string> registrado;
    try {
        adodb::Recordset rs;
        rs.Open("SELECT LTRIM(RTRIM(nombre)) FROM ta_usuarios WHERE LTRIM(RTRIM(nombre)) = " +
                    SqlText(vb::Trim(db.gUsuario)) + " COLLATE NOCASE ORDER BY nombre",
                db.gCnn);
        if (!rs.EOF()) registrado = vb::TextOf(rs.Fields(std::size_t{0}).Value());
    } catch (const vb::Error&) {
        db.gCnn.Close();
        throw;
    }
    if (registrado) {
        db.gUsuario = *registrado;
        return;
    }
    db.gCnn.Close();
    db.gCnn.Errors().Clear();
    throw vb::Error(kErrAccesoDenegado, "El usuario \"" + db.gUsuario + "\" no figura en la tabla ta_usuarios de " +
                                            db.gDBName + ": no puede ingresar.");
}

}  // namespace

// A wait for other stations this long goes unnoticed; a longer one shows
// its notice, with "Cancelar".
constexpr std::chrono::milliseconds kAvisoDeEsperaTras{500};

AvisoDeEspera::AvisoDeEspera(std::string que, const std::string& base, const std::string& gLogErr,
                             AlCancelar alCancelar)
    : que_(std::move(que)),
      base_(base),
      gLogErr_(gLogErr),
      excepciones_(std::uncaught_exceptions()),
      anterior_(adodb::SetWaitNotice([this](std::chrono::milliseconds esperado) { return Avisar(esperado); })),
      terminadaAnterior_(adodb::SetWaitOverNotice([this](adodb::WaitEnd fin) { Terminada(fin); })) {
    if (alCancelar == AlCancelar::TerminaLaConexion) loDiceElInicio_.emplace();
}

AvisoDeEspera::~AvisoDeEspera() {
    adodb::SetWaitNotice(std::move(anterior_));
    adodb::SetWaitOverNotice(std::move(terminadaAnterior_));
    Terminada(std::uncaught_exceptions() > excepciones_ ? adodb::WaitEnd::Failed : adodb::WaitEnd::WentOn);
}

// The seconds shown never go back, also over several waits of one call.
bool AvisoDeEspera::Avisar(std::chrono::milliseconds esperado) {
    if (!mostrado_ && esperado < kAvisoDeEsperaTras) return true;
    if (!mostrado_) desde_ = Reloj::now() - esperado;
    segundos_ = std::max<long long>(segundos_, std::chrono::duration_cast<std::chrono::seconds>(esperado).count());
    const std::string texto = "Esperando la base de datos " + base_ + ":\notra estación la tiene bloqueada (" +
                              std::to_string(segundos_) + " s).";
    mostrado_ = true;
    const bool sigue = ui::Waiting(texto, que_);
    abandonada_ = abandonada_ || !sigue;
    cancelado_ = cancelado_ || !sigue;
    return sigue;
}

void AvisoDeEspera::Terminada(adodb::WaitEnd fin) {
    if (!mostrado_) return;
    vb::IgnoreErrors([&] { ui::WaitOver(); });
    vb::IgnoreErrors([&] { AnotarEspera(fin); });
    mostrado_ = false;
    abandonada_ = false;
    segundos_ = 0;
}

void AvisoDeEspera::FallaSiCancelado() const {
    if (!cancelado_) return;
    if (std::optional<vb::Error> abandono = adodb::GivenUpRefusal()) throw *abandono;
}

// "Autorizando comprobantes: la base de datos X estuvo bloqueada por otra
// estación; la espera duró 31 s y terminó sola." A wait the user gave up is
// answered "Cancelar".
void AvisoDeEspera::AnotarEspera(adodb::WaitEnd fin) const {
    const long long duro = std::max<long long>(
        segundos_, std::chrono::duration_cast<std::chrono::seconds>(Reloj::now() - desde_).count());
    const char* como = abandonada_                        ? "se canceló"
                       : fin == adodb::WaitEnd::WentOn ? "terminó sola"
                                                        : "terminó con un error";
    const std::string texto = vb::Trim(que_) + ": la base de datos " + base_ +
                              " estuvo bloqueada por otra estación; la espera duró " + std::to_string(duro) +
                              " s y " + como + ".";
    detail::AnotaMensaje(gLogErr_, kRutinaEspera, texto, abandonada_ ? ui::vbCancel : 0);
}

std::string CadenaConexionOracle(const std::string& DBName, const std::string& Usuario,
                                 const std::string& Password) {
    return std::string("Provider=") + kProveedorOracle + ";Data Source=" + Q(DBName) + ";User Id=" + Q(Usuario) +
           ";Password=" + Q(Password) + ";";
}

std::string ArmaCadenaConexion(const DB_Dll& db) {
    if (vb::Contains(db.gServidor, "#")) return CadenaConexionOracle(db.gDBName, db.gUsuario, db.gUserPassWord);
    return "PROVIDER=" + DB_Dll::pSQLOLEDB() + ";" + "Server=" + Q(db.gServidor) + ";" + "Database =" +
           Q(db.gDBName) + ";" + "UId=" + Q(db.gUsuario) + ";" + "Pwd=" + Q(db.gUserPassWord) + ";" +
           db.gExtended;
}

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, std::string& ConnString, bool ValidaAdmin) {
    gOpenFlag = true;
    if (gProveedor.empty()) gProveedor = pSQLOLEDB();
    gConnString = vb::Trim(ConnString).empty() ? ArmaCadenaConexion(*this) : ConnString;

    if (PideParametrosSQL) {
        if (!PideAcceso(*this)) return;
        gConnString = ArmaCadenaConexion(*this);
    }

    // A provider error offers a retry through the log-in dialog; any other
    // error is shown and leaves gOpenFlag telling whether the connection is open.
    // Every box shown here also leaves its line in the error log.
    const vb::ErrorHandler onError = [this](const vb::Error& err) -> int {
        if (gCnn.Errors().Count() > 0) return ReintentaConexion(*this, err) ? vb::kAnswerRepeat : 0;
        detail::AnotaError(gLogErr, err, kRutinaConexion, ui::MsgBox(err.Description()));
        gOpenFlag = gCnn.State() == adodb::adStateOpen;
        return 0;
    };

    // The opening, the check of the user and the administrator check wait
    // under one notice: a wait given up in any of them ends the opening,
    // the connection closed again, in the connection error box, whose "Sí"
    // opens it anew from the start.
    vb::RunStep(
        [&] {
            gCnn.SetCursorLocation(static_cast<int>(lCursor));
            const AvisoDeEspera aviso(kTituloConexion, gDBName, gLogErr, AlCancelar::TerminaLaConexion);
            gCnn.Open(gConnString, "", "", -1);
            RequiereUsuarioRegistrado(*this);
            gEsAdmin = !ValidaAdmin ||
                       vb::Val(vb::TextOf(DatosTabla("ta_usuarios", gUsuario, "Administrador", "nombre", 8, "", true))) == 1;
            if (aviso.Cancelado()) {
                gCnn.Close();
                aviso.FallaSiCancelado();
            }
        },
        onError);
}

bool ReintentaConexion(DB_Dll& db, const vb::Error& err) {
    const adodb::ProviderError error =
        db.gCnn.Errors().Count() > 0
            ? db.gCnn.Errors().Item(0)
            : adodb::ProviderError{err.Number(), err.Description(), err.Source(), err.SQLState(), err.NativeError()};
    const std::string text = TextoErrorConexion(error);
    const int respuesta = ui::MsgBox(text, ui::vbYesNo + ui::vbCritical, " Error de Conexion a Base de Datos");
    detail::AnotaMensaje(db.gLogErr, kRutinaConexion, helpers::LoggedMessage(text, err), respuesta);
    if (respuesta != ui::vbYes) {
        db.gOpenFlag = false;
        return false;
    }
    db.gCnn.Errors().Clear();
    if (!PideAcceso(db)) return false;
    db.gConnString = ArmaCadenaConexion(db);
    return true;
}

}  // namespace foundation
