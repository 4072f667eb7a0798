// A server as a posting meets it, emulated on an SQLite connection: the
// session's connection speaks the server's dialect (SQL Server's or
// Oracle's), so statements are built and rewritten as for the server (lock
// hints, RAISERROR checks, Oracle's rewriting and script runner), and each
// runs on SQLite, recorded as the server would receive it. Transactions are
// either SQLite's own, or, with `Sueltas`, none: every statement (a text of
// several sent at once, together) commits alone, as reads behave on a server
// where nothing holds the rows they read, and a transaction begun holds
// nothing and a rollback undoes nothing.
//
// On Oracle, what SQLite does not speak is read back into its terms (TO_DATE
// of a literal, the ROWNUM limit, NVL, DUAL), and the lock statement of
// DB_Dll::BloqueoOracle takes a user lock as Oracle's DBMS_LOCK does: named
// by its text, exclusive, waited for while another connection holds it
// (without end: the tests' waits are short),
// across processes (a byte lock on the file `bloqueos`, at the name's hash),
// and kept until the transaction ends, committed or rolled back.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/adodb.h"
#include "vb/error.h"
#include "vb/text.h"

namespace posting::testing {

class ServidorEmulado final : public adodb::Engine {
public:
    enum class Transacciones { DeSqlite, Sueltas };

    // A statement the server received, and whether a transaction was open.
    struct Sentencia {
        std::string texto;
        bool enTransaccion = false;
        bool consulta = false;  // a query (recibidas only)
    };

    ServidorEmulado(std::unique_ptr<adodb::Connection> sqlite, Transacciones modo,
                    adodb::Dialect dialecto = adodb::Dialect::SqlServer, const std::string& bloqueos = {})
        : sqlite_(std::move(sqlite)), modo_(modo), dialecto_(dialecto) {
        if (!bloqueos.empty()) bloqueos_ = ::open(bloqueos.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    ~ServidorEmulado() override {
        if (bloqueos_ >= 0) ::close(bloqueos_);  // its locks go with it
    }
    ServidorEmulado(const ServidorEmulado&) = delete;
    ServidorEmulado& operator=(const ServidorEmulado&) = delete;

    std::vector<Sentencia> ejecutadas;              // every statement that changes rows
    std::vector<Sentencia> recibidas;               // every statement and query, in order
    std::function<void(const std::string&)> antes;  // sees each statement before it runs

    adodb::Dialect GetDialect() const override { return dialecto_; }
    long Execute(const std::string& sql) override {
        Recibe(sql, false);
        if (antes) antes(sql);
        if (const std::optional<std::string> nombre = Bloqueo(sql)) {
            Bloquea(*nombre);
            return 0;
        }
        return sqlite_->Execute(ParaSqlite(sql));
    }
    long ExecuteBound(const std::string& sql, const std::vector<vb::Variant>& values) override {
        Recibe(sql, false);
        if (antes) antes(sql);
        long filas = 0;
        sqlite_->Execute(ParaSqlite(sql), values, filas);
        return filas;
    }
    adodb::ResultSet Query(const std::string& sql) override {
        Recibe(sql, true);
        return sqlite_->Query(ParaSqlite(sql));
    }
    adodb::ResultSet QueryBound(const std::string& sql, const std::vector<vb::Variant>& values) override {
        Recibe(sql, true);
        return sqlite_->Query(ParaSqlite(sql), values);
    }
    void BeginTrans() override {
        if (modo_ == Transacciones::DeSqlite) sqlite_->BeginTrans();
        else abierta_ = true;
    }
    void CommitTrans() override {
        if (modo_ == Transacciones::DeSqlite) sqlite_->CommitTrans();
        else abierta_ = false;
        Libera();
    }
    void RollbackTrans() override {
        if (modo_ == Transacciones::DeSqlite) sqlite_->RollbackTrans();
        else abierta_ = false;
        Libera();
    }
    bool InTransaction() const override {
        return modo_ == Transacciones::DeSqlite ? sqlite_->InTransaction() : abierta_;
    }
    adodb::ResultSet OpenSchema(int, const std::vector<vb::Variant>&) override {
        throw vb::Error(3251, "Object or provider is not capable of performing requested operation.");
    }
    void SetCommandTimeout(long seconds) override { sqlite_->SetCommandTimeout(seconds); }

    // The SQLite connection under it, for another station's statements.
    adodb::Connection& Sqlite() { return *sqlite_; }
    // The user locks the connection holds, by name.
    const std::set<std::string>& Bloqueos() const { return tomados_; }

private:
    void Recibe(const std::string& sql, bool consulta) {
        const Sentencia s{sql, InTransaction(), consulta};
        recibidas.push_back(s);
        if (!consulta) ejecutadas.push_back(s);
    }

    std::string ParaSqlite(const std::string& sql) const {
        if (dialecto_ == adodb::Dialect::SqlServer) return vb::Replace(sql, " WITH (UPDLOCK, HOLDLOCK)", "");
        static const std::regex kToDate(R"(TO_DATE\(('[^']*'),\s*'[^']*'\))", std::regex::icase);
        static const std::regex kRownum(R"(\s(WHERE|AND) ROWNUM <= (\d+))");
        std::string texto = std::regex_replace(sql, kToDate, "$1");
        texto = std::regex_replace(texto, kRownum, " LIMIT $2");
        return vb::Replace(vb::Replace(texto, " FROM DUAL", ""), "NVL(", "IFNULL(");
    }

    // The name the statement locks, when it is the lock statement.
    std::optional<std::string> Bloqueo(const std::string& sql) const {
        static const std::regex kBloqueo(
            R"(^BEGIN IF DBMS_LOCK\.REQUEST\(DBMS_UTILITY\.GET_HASH_VALUE\('((?:[^']|'')*)', 0, 1073741824\), )"
            R"(DBMS_LOCK\.X_MODE, (?:DBMS_LOCK\.MAXWAIT|\d+), TRUE\) NOT IN \(0, 4\) THEN RAISE_APPLICATION_ERROR\(-20000, )"
            R"('(?:[^']|'')*'\); END IF; END;$)");
        std::smatch m;
        if (dialecto_ != adodb::Dialect::Oracle || !std::regex_match(sql, m, kBloqueo)) return std::nullopt;
        return vb::Replace(m[1].str(), "''", "'");
    }

    // Waits for the lock of the name and holds it, as DBMS_LOCK.REQUEST with
    // release_on_commit; a lock the connection holds is granted again.
    void Bloquea(const std::string& nombre) {
        if (bloqueos_ < 0) throw vb::Error(3251, "no lock file for DBMS_LOCK");
        struct flock byte = Byte(nombre, F_WRLCK);
        while (::fcntl(bloqueos_, F_OFD_SETLKW, &byte) != 0) {
            if (errno != EINTR) throw vb::Error(-2147467259, "DBMS_LOCK.REQUEST failed");
        }
        tomados_.insert(nombre);
    }

    void Libera() {
        for (const std::string& nombre : tomados_) {
            struct flock byte = Byte(nombre, F_UNLCK);
            ::fcntl(bloqueos_, F_OFD_SETLK, &byte);
        }
        tomados_.clear();
    }

    // The byte of the name: FNV-1a, as GET_HASH_VALUE into 2^30.
    static struct flock Byte(const std::string& nombre, short tipo) {
        std::uint32_t hash = 2166136261u;
        for (unsigned char c : nombre) hash = (hash ^ c) * 16777619u;
        struct flock byte {};
        byte.l_type = tipo;
        byte.l_whence = SEEK_SET;
        byte.l_start = static_cast<off_t>(hash % 1073741824u);
        byte.l_len = 1;
        return byte;
    }

    std::unique_ptr<adodb::Connection> sqlite_;
    Transacciones modo_;
    adodb::Dialect dialecto_;
    bool abierta_ = false;
    int bloqueos_ = -1;
    std::set<std::string> tomados_;
};

}  // namespace posting::testing
