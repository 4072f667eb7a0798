// SQL Server as a posting meets it, emulated on an SQLite connection: the
// session's connection speaks SQL Server's dialect, so statements are built
// as for the server (lock hints, RAISERROR checks), and each runs on SQLite
// without the lock hints SQLite does not know, recorded as the server would
// receive it. Transactions are either SQLite's own, or, with `Sueltas`, none:
// every statement (a text of several sent at once, together) commits alone,
// as reads behave on a server where nothing holds the rows they read, and a
// transaction begun holds nothing and a rollback undoes nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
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
    };

    ServidorEmulado(std::unique_ptr<adodb::Connection> sqlite, Transacciones modo)
        : sqlite_(std::move(sqlite)), modo_(modo) {}

    std::vector<Sentencia> ejecutadas;                 // every statement that changes rows
    std::function<void(const std::string&)> antes;  // sees each of them before it runs

    adodb::Dialect GetDialect() const override { return adodb::Dialect::SqlServer; }
    long Execute(const std::string& sql) override {
        ejecutadas.push_back({sql, InTransaction()});
        if (antes) antes(sql);
        return sqlite_->Execute(SinBloqueos(sql));
    }
    long ExecuteBound(const std::string& sql, const std::vector<vb::Variant>& values) override {
        ejecutadas.push_back({sql, InTransaction()});
        if (antes) antes(sql);
        long filas = 0;
        sqlite_->Execute(SinBloqueos(sql), values, filas);
        return filas;
    }
    adodb::ResultSet Query(const std::string& sql) override { return sqlite_->Query(SinBloqueos(sql)); }
    adodb::ResultSet QueryBound(const std::string& sql, const std::vector<vb::Variant>& values) override {
        return sqlite_->Query(SinBloqueos(sql), values);
    }
    void BeginTrans() override {
        if (modo_ == Transacciones::DeSqlite) sqlite_->BeginTrans();
        else abierta_ = true;
    }
    void CommitTrans() override {
        if (modo_ == Transacciones::DeSqlite) sqlite_->CommitTrans();
        else abierta_ = false;
    }
    void RollbackTrans() override {
        if (modo_ == Transacciones::DeSqlite) sqlite_->RollbackTrans();
        else abierta_ = false;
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

private:
    static std::string SinBloqueos(const std::string& sql) { return vb::Replace(sql, " WITH (UPDLOCK, HOLDLOCK)", ""); }

    std::unique_ptr<adodb::Connection> sqlite_;
    Transacciones modo_;
    bool abierta_ = false;
};

}  // namespace posting::testing
