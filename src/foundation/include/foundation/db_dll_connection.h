// The connection strings DB_Dll opens the session with. Every value goes in
// through the database layer's quoting, so that a ";" inside a password
// cannot add keys; simple values stand as written.
#pragma once

#include <chrono>
#include <string>

#include "db/wait_notice.h"
#include "foundation/db_dll.h"

namespace foundation {

inline constexpr const char* kProveedorOracle = "OraOLEDB.Oracle.1";

// "Provider=OraOLEDB.Oracle.1;Data Source=<db>;User Id=<user>;Password=<pwd>;"
std::string CadenaConexionOracle(const std::string& DBName, const std::string& Usuario,
                                 const std::string& Password);

// The string built from the connection values: the Oracle one when gServidor
// holds "#" anywhere, else "PROVIDER=SQLOLEDB;Server=S;Database =D;UId=U;Pwd=P;"
// followed by gExtended as it stands.
std::string ArmaCadenaConexion(const DB_Dll& db);

// For its scope, a wait for the database `base` another station holds
// (adodb::WaitNotice) shows, once it lasts half a second, that it waits and
// how long, and lets the user give up ("Cancelar"): the step waiting then
// fails as the file busy. The notice goes once the wait is over (or the
// scope ends); a later wait shows it anew. Each wait's text goes to the
// error log `gLogErr` when its notice first shows.
class AvisoDeEspera {
public:
    AvisoDeEspera(const std::string& base, const std::string& gLogErr);
    ~AvisoDeEspera();
    AvisoDeEspera(const AvisoDeEspera&) = delete;
    AvisoDeEspera& operator=(const AvisoDeEspera&) = delete;

    // Whether the user gave up a wait at this notice.
    bool Cancelado() const { return cancelado_; }

private:
    bool Avisar(std::chrono::milliseconds esperado);
    void Terminada();

    std::string base_;
    std::string gLogErr_;
    adodb::WaitNotice anterior_;
    adodb::WaitOverNotice terminadaAnterior_;
    bool mostrado_ = false;
    bool cancelado_ = false;
    long long segundos_ = 0;
};

}  // namespace foundation
