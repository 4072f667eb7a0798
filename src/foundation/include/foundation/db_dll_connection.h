// The connection strings DB_Dll opens the session with. Every value goes in
// through the database layer's quoting, so that a ";" inside a password
// cannot add keys; simple values stand as written.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "db/wait_notice.h"
#include "foundation/db_dll.h"
#include "helpers/error_routine.h"

namespace foundation {

inline constexpr const char* kProveedorOracle = "OraOLEDB.Oracle.1";

// "Provider=OraOLEDB.Oracle.1;Data Source=<db>;User Id=<user>;Password=<pwd>;"
std::string CadenaConexionOracle(const std::string& DBName, const std::string& Usuario,
                                 const std::string& Password);

// The string built from the connection values: the Oracle one when gServidor
// holds "#" anywhere, else "PROVIDER=SQLOLEDB;Server=S;Database =D;UId=U;Pwd=P;"
// followed by gExtended as it stands.
std::string ArmaCadenaConexion(const DB_Dll& db);

// The connection error box for the failure `err` (the provider's first
// error when there is one): "Sí" asks for the log-in again, prefilled, and
// builds the connection string from it (true); "No", or the log-in
// cancelled, leaves gOpenFlag False (false). The box leaves its line in the
// error log.
bool ReintentaConexion(DB_Dll& db, const vb::Error& err);

// What the user is doing while the session's connection opens and its
// configuration is read: the title of the wait's notice then.
inline constexpr const char* kTituloConexion = " Conexion a Base de Datos";

// What the user's "Cancelar" at a wait's notice ends: the rest of the scope
// runs nothing on the database (adodb::WaitGivenUp), and either the user's
// action tells it, in the error box of the first reading that fails, or
// the start of the session does, in the connection error box: the opening
// of the connection, the check of the user and the reading of the
// configuration show no box of their own for it
// (helpers::GiveUpToldByCaller).
enum class AlCancelar { TerminaLaAccion, TerminaLaConexion };

// For its scope, a wait for the database `base` another station holds
// (adodb::WaitNotice) shows, once it lasts half a second, that it waits and
// how long, under the title `que` (what the user is doing), and lets the
// user give up ("Cancelar"): the call waiting then fails as the file busy,
// and so does every later call of the scope, as `alCancelar` says. The
// notice goes once the wait is over
// (or the scope ends); a later wait shows it anew. A wait whose notice
// showed leaves one line in the error log `gLogErr` when it is over: what
// the user was doing, the database, how long the wait lasted and how it
// ended ("terminó sola", "terminó con un error", or cancelled, answered
// "Cancelar").
class AvisoDeEspera {
public:
    AvisoDeEspera(std::string que, const std::string& base, const std::string& gLogErr,
                  AlCancelar alCancelar = AlCancelar::TerminaLaAccion);
    ~AvisoDeEspera();
    AvisoDeEspera(const AvisoDeEspera&) = delete;
    AvisoDeEspera& operator=(const AvisoDeEspera&) = delete;

    // Whether the user gave up a wait at this notice.
    bool Cancelado() const { return cancelado_; }
    // Raises the failure the wait given up ended with, when the user gave
    // up a wait at this notice.
    void FallaSiCancelado() const;

private:
    using Reloj = std::chrono::steady_clock;

    bool Avisar(std::chrono::milliseconds esperado);
    void Terminada(adodb::WaitEnd fin);
    void AnotarEspera(adodb::WaitEnd fin) const;

    std::string que_;
    std::string base_;
    std::string gLogErr_;
    std::optional<helpers::GiveUpToldByCaller> loDiceElInicio_;
    int excepciones_;  // unwinding under way when the scope began
    adodb::WaitNotice anterior_;
    adodb::WaitOverNotice terminadaAnterior_;
    bool mostrado_ = false;    // the notice of the wait going on shows
    bool abandonada_ = false;  // the user gave up the wait going on
    bool cancelado_ = false;
    long long segundos_ = 0;   // shown of the wait going on
    Reloj::time_point desde_;  // when the wait going on began
};

}  // namespace foundation
