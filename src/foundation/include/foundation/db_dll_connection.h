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
// how long, and lets the user give up: the step waiting then fails as the
// file busy. The notice's text goes to the error log `gLogErr` when it first
// shows; the notice goes when the scope ends.
class AvisoDeEspera {
public:
    AvisoDeEspera(const std::string& base, const std::string& gLogErr);
    ~AvisoDeEspera();
    AvisoDeEspera(const AvisoDeEspera&) = delete;
    AvisoDeEspera& operator=(const AvisoDeEspera&) = delete;

private:
    bool Avisar(std::chrono::milliseconds esperado);

    std::string base_;
    std::string gLogErr_;
    adodb::WaitNotice anterior_;
    bool mostrado_ = false;
    long long segundos_ = 0;
};

}  // namespace foundation
