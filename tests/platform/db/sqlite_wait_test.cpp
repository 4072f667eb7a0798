// Waiting for another station that holds an SQLite file: the engine's busy
// wait tells the wait notice how long it has waited, within the command
// timeout, from the first statement of a start on; the notice hears when
// the wait is over.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "db_test_support.h"
#include "db/adodb.h"
#include "db/wait_notice.h"
#include "engines.h"

namespace {

using adodb::Connection;
using dbtest::ErrorOf;
using dbtest::Scalar;
using std::chrono::milliseconds;

std::string Url(const std::string& path) { return "Provider=SQLOLEDB;Data Source=" + path; }

// Another station on the file: it takes the right to write it, as a write
// transaction under way holds it, until it lets go.
class OtraEstacion {
public:
    explicit OtraEstacion(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK); }
    ~OtraEstacion() {
        Suelta();
        sqlite3_close(db_);
    }
    void Exec(const char* sql) { EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_); }
    void Toma() { Exec("BEGIN IMMEDIATE"); }
    void Suelta() {
        if (sqlite3_get_autocommit(db_) == 0) Exec("COMMIT");
    }

private:
    sqlite3* db_ = nullptr;
};

// A notice of the test's own for its scope: what it was told, in order
// ("over" once a wait is over), and what it answers. It gives up past five
// seconds, so that a wait that would not end fails the test soon.
class Aviso {
public:
    explicit Aviso(std::function<bool(milliseconds)> responde = {}) : responde_(std::move(responde)) {
        adodb::SetWaitNotice([this](milliseconds esperado) {
            esperas.push_back(esperado);
            eventos.push_back("wait");
            if (esperado > std::chrono::seconds(5)) return false;
            return !responde_ || responde_(esperado);
        });
        adodb::SetWaitOverNotice([this](adodb::WaitEnd fin) {
            eventos.push_back("over");
            fines.push_back(fin);
        });
    }
    ~Aviso() {
        adodb::SetWaitNotice({});
        adodb::SetWaitOverNotice({});
    }
    std::vector<milliseconds> esperas;
    std::vector<std::string> eventos;
    std::vector<adodb::WaitEnd> fines;  // how each wait ended, as the notice was told

private:
    std::function<bool(milliseconds)> responde_;
};

class EsperaTest : public ::testing::Test {
protected:
    EsperaTest() {
        OtraEstacion creadora(path_);
        creadora.Exec("PRAGMA journal_mode=WAL; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (1);");
    }
    testsupport::TempDir dir_;
    std::string path_ = dir_.File("empresa.db");
};

// While a notice shows, the busy wait still ends with the command timeout,
// also one set after the wait began to tell the notice: the statement then
// fails as the file busy, the notice having been told of waits shorter than
// the timeout only, and then that the wait is over.
TEST_F(EsperaTest, TheBusyWaitKeepsTheCommandTimeoutWhileTheNoticeShows) {
    for (const bool antes : {true, false}) {
        SCOPED_TRACE(antes ? "the timeout set before the notice" : "the timeout set while the notice is told");
        Connection cn;
        cn.SetCommandTimeout(30);
        cn.Open(Url(path_));
        Aviso aviso;
        if (antes) {
            cn.SetCommandTimeout(1);
            Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");
        } else {
            Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE");  // the busy wait now tells the notice
            cn.SetCommandTimeout(1);
        }
        OtraEstacion otra(path_);
        otra.Toma();

        const auto inicio = std::chrono::steady_clock::now();
        const vb::Error e = ErrorOf([&] { cn.BeginTrans(); });
        const auto duro = std::chrono::steady_clock::now() - inicio;

        EXPECT_NE(e.Description().find("la base está bloqueada por otro usuario"), std::string::npos) << e.Description();
        ASSERT_FALSE(aviso.esperas.empty()) << "the wait did not tell the notice";
        EXPECT_LT(aviso.esperas.back(), milliseconds(1000));
        EXPECT_GE(duro, milliseconds(1000));
        EXPECT_EQ(aviso.eventos.back(), "over");
        EXPECT_EQ(std::count(aviso.eventos.begin(), aviso.eventos.end(), "over"), 1);
        EXPECT_EQ(aviso.fines, std::vector<adodb::WaitEnd>{adodb::WaitEnd::Failed});
        EXPECT_FALSE(cn.InTransaction());
    }
}

// A statement that waited tells the notice once, when it goes on, that the
// wait is over; a statement that did not wait tells it nothing.
TEST_F(EsperaTest, TheNoticeHearsOnceThatTheWaitIsOverWhenTheStatementGoesOn) {
    Connection cn;
    cn.SetCommandTimeout(5);
    cn.Open(Url(path_));
    OtraEstacion otra(path_);
    otra.Toma();
    Aviso aviso([&](milliseconds esperado) {
        if (esperado >= milliseconds(100)) otra.Suelta();
        return true;
    });

    cn.Execute("UPDATE V_MV_CPTE SET ID = 2");

    ASSERT_GE(aviso.eventos.size(), 2u);
    EXPECT_EQ(aviso.eventos.back(), "over");
    EXPECT_EQ(std::count(aviso.eventos.begin(), aviso.eventos.end(), "over"), 1);
    EXPECT_EQ(aviso.fines, std::vector<adodb::WaitEnd>{adodb::WaitEnd::WentOn});
    const std::size_t antes = aviso.eventos.size();
    cn.Execute("UPDATE V_MV_CPTE SET ID = 3");
    EXPECT_EQ(aviso.eventos.size(), antes);
    EXPECT_EQ(Scalar(cn, "SELECT ID FROM V_MV_CPTE"), vb::Variant(3));
}

// The first statement of a start that may write turns the file to WAL mode.
// Another station that begins to commit a change in rollback-journal mode
// between the start's checks and that statement (it holds the file pending:
// no station may begin to read it) makes the statement wait in the engine's
// busy wait, which tells the notice; the file turns to WAL mode once the
// other station's commit is through.
TEST_F(EsperaTest, TheFirstStatementOfAWritableStartWaitsUnderTheNotice) {
    const std::string path = dir_.File("diario.db");
    OtraEstacion otra(path);
    otra.Exec("PRAGMA journal_mode=DELETE; CREATE TABLE V_MV_CPTE (ID INT); INSERT INTO V_MV_CPTE VALUES (1);");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    bool pendiente = false;
    // The checks read the file on a connection that holds it shared: the
    // other station's commit stops there, holding the file pending.
    adodb::SetQuietReadHook([&](adodb::QuietMoment momento) {
        if (momento != adodb::QuietMoment::Read || pendiente) return;
        ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE V_MV_CPTE SET ID = 2;", nullptr, nullptr, nullptr), SQLITE_OK);
        pendiente = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_BUSY;
    });
    Aviso aviso([&](milliseconds) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return true;
    });
    Connection cn;
    cn.SetCommandTimeout(5);
    cn.RequireTables({"V_MV_CPTE"});

    cn.Open(Url(path));

    adodb::SetQuietReadHook({});
    EXPECT_TRUE(pendiente);
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);
    sqlite3_close(db);
    ASSERT_FALSE(aviso.esperas.empty()) << "the switch to WAL mode waited without telling the notice";
    EXPECT_EQ(aviso.eventos.back(), "over");
    EXPECT_EQ(Scalar(cn, "PRAGMA journal_mode"), vb::Variant("wal"));
    EXPECT_EQ(Scalar(cn, "SELECT ID FROM V_MV_CPTE"), vb::Variant(2));
}

// A wait the user gave up ends what he was doing: the statement fails as
// the file busy, and from then on every call of a connection fails at once
// with that error, running nothing and asking no notice (though the other
// station let go), but a rollback, which still undoes the transaction
// under way. Trying again (Resume), or a notice installed anew, runs calls
// again.
TEST_F(EsperaTest, AWaitGivenUpRefusesEveryLaterCallButARollback) {
    const std::string otroArchivo = dir_.File("otra.db");
    OtraEstacion(otroArchivo).Exec("PRAGMA journal_mode=WAL; CREATE TABLE DATOS (N INT);");
    for (const bool anew : {false, true}) {
        SCOPED_TRACE(anew ? "a notice installed anew" : "the user tries again");
        Connection enCurso;  // a transaction under way on another file
        enCurso.Open(Url(otroArchivo));
        enCurso.BeginTrans();
        enCurso.Execute("INSERT INTO DATOS VALUES (1)");
        Connection cn;
        cn.SetCommandTimeout(5);
        cn.Open(Url(path_));
        OtraEstacion otra(path_);
        otra.Toma();
        std::vector<std::string> corridas;
        cn.SetStatementLogger([&](const std::string& sql) { corridas.push_back(sql); });
        {
            Aviso aviso([](milliseconds esperado) { return esperado < milliseconds(50); });

            const vb::Error dada = ErrorOf([&] { cn.Execute("UPDATE V_MV_CPTE SET ID = 5"); });
            otra.Suelta();
            const vb::Error despues = ErrorOf([&] { Scalar(cn, "SELECT COUNT(*) FROM V_MV_CPTE"); });
            const vb::Error enOtra = ErrorOf([&] { enCurso.Execute("INSERT INTO DATOS VALUES (2)"); });

            EXPECT_NE(dada.Description().find("la base está bloqueada por otro usuario"), std::string::npos)
                << dada.Description();
            EXPECT_TRUE(adodb::WaitGivenUp());
            for (const vb::Error* e : {&despues, &enOtra}) {
                EXPECT_EQ(e->Number(), dada.Number());
                EXPECT_EQ(e->Description(), dada.Description());
            }
            EXPECT_EQ(corridas, std::vector<std::string>{"UPDATE V_MV_CPTE SET ID = 5"});
            EXPECT_EQ(cn.Errors().Count(), 1u);
            EXPECT_EQ(aviso.fines, std::vector<adodb::WaitEnd>{adodb::WaitEnd::Failed});
            const std::size_t dichas = aviso.esperas.size();
            EXPECT_FALSE(adodb::NoticeWait(milliseconds(10)));
            EXPECT_EQ(aviso.esperas.size(), dichas);

            enCurso.RollbackTrans();
            EXPECT_FALSE(enCurso.InTransaction());
            if (!anew) {
                adodb::ResumeAfterGiveUp();
                EXPECT_EQ(Scalar(enCurso, "SELECT COUNT(*) FROM DATOS"), vb::Variant(0));
            }
        }
        EXPECT_FALSE(adodb::WaitGivenUp());
        EXPECT_EQ(Scalar(cn, "SELECT ID FROM V_MV_CPTE"), vb::Variant(1));
        EXPECT_EQ(Scalar(enCurso, "SELECT COUNT(*) FROM DATOS"), vb::Variant(0));
    }
}

}  // namespace
