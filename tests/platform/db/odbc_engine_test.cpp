// The ODBC engine, run for real through the driver manager against the
// SQLite ODBC driver on a database file in a temporary folder.
#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/adodb.h"
#include "engines.h"
#include "odbc_engine.h"
#include "support.h"

namespace {

using adodb::Engine;
using adodb::ResultSet;

// The driver takes the file name as written (no braces).
std::string ConnectionString(const std::string& driver, const std::string& database) {
    // The candidate may be a registered driver name or a full library path found on disk, and both
    // go inside the braces the same way.
    return "Driver={" + driver + "};Database=" + database + ";";
}

// Why no candidate driver connected.
std::string driverErrors;

// The SQLite ODBC driver: by its registered name, else by its file.
const std::string& SqliteDriver() {
    // The lambda runs once per process, so the probing and driverErrors are filled on the first
    // call only. Every later call returns the cached name, or the empty string when no candidate
    // opened.
    static const std::string driver = [] {
        std::vector<std::string> candidates = {"SQLite3"};
        // After the registered name, the library file is looked for in each of these folders, so a
        // driver installed but not registered can still be reached by its path.
        for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                                "/usr/lib64/odbc", "/usr/lib/odbc", "/usr/local/lib/odbc", "/usr/local/lib"}) {
            std::filesystem::path file = std::filesystem::path(dir) / "libsqlite3odbc.so";
            if (std::filesystem::exists(file)) candidates.push_back(file.string());
        }
        // A throwaway folder gives each candidate a database file it can create. Opening it is the
        // only test of the driver, and the returned engine is dropped at once.
        testsupport::TempDir probe;
        for (const std::string& candidate : candidates) {
            try {
                // OpenOdbcEngine accepts the SQLite driver under the SqlServer dialect here,
                // whereas Connection::Open refuses it (see the test of another dialect).
                adodb::OpenOdbcEngine(ConnectionString(candidate, probe.File("probe.db")),
                                      adodb::Dialect::SqlServer, 30);
                return candidate;
            } catch (const vb::Error& e) {
                driverErrors += candidate + ": " + e.Description() + "\n";
            }
        }
        // An empty name tells SetUp that every candidate failed, and driverErrors then holds one
        // line per candidate.
        return std::string();
    }();
    return driver;
}

class OdbcEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // When this fatal assertion fails, the test body is skipped and engine_ stays null, and
        // the message carries each candidate's reason.
        ASSERT_FALSE(SqliteDriver().empty())
            << "the SQLite ODBC driver is missing (scripts/setup installs libsqliteodbc)\n" << driverErrors;
        engine_ = Open();
    }

    // Each call opens a new connection to the same file in dir_, so a second engine sees only what
    // another has committed. Tests use it to look from outside, or to reopen after engine_ is
    // gone.
    std::unique_ptr<Engine> Open() {
        return adodb::OpenOdbcEngine(ConnectionString(SqliteDriver(), dir_.File("odbc.db")),
                                     adodb::Dialect::SqlServer, 30);
    }

    // The single value of a one-row, one-column query.
    vb::Variant Scalar(Engine& engine, const std::string& sql) {
        ResultSet rs = engine.Query(sql);
        EXPECT_EQ(rs.rows.size(), 1u) << sql;
        // With no rows, the empty Variant comes back after the count expectation has already
        // failed. at(0) throws if the row has no column.
        return rs.rows.empty() ? vb::Variant() : rs.rows[0].at(0);
    }

    // Members are destroyed in reverse order, so engine_ closes its connection before dir_ is
    // destroyed.
    testsupport::TempDir dir_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(OdbcEngineTest, QueryGivesAdoTypesAndTypedValues) {
    // One column per declared type the driver reports differently, so each mapping to an ADO type
    // is checked once.
    engine_->Execute(
        "CREATE TABLE T (ID INTEGER, AMOUNT REAL, NAME VARCHAR(20), CREATED DATETIME, PRICE MONEY,"
        " FLAG BIT, BORN DATE, NOTE TEXT, SMALL SMALLINT, BIG BIGINT, DATA BLOB)");
    // The BIGINT is 2^53 + 1, which a double cannot hold exactly, so reading it back unchanged
    // shows it never passed through a double.
    engine_->Execute(
        "INSERT INTO T VALUES (1, 2.5, 'A\xC3\xB1o \xC3\xBF', '2024-03-05 10:11:12', 12.5, 1, '2024-01-02',"
        " 'note', -3, 9007199254740993, x'00FF41')");
    // The second row sets only the key and an empty NAME. The empty string must read back as text
    // and not as Null.
    engine_->Execute("INSERT INTO T (ID, NAME) VALUES (2, '')");

    ResultSet rs = engine_->Query("SELECT * FROM T ORDER BY ID");

    // The driver reports DATETIME as SQL_TYPE_TIMESTAMP, DATE as SQL_TYPE_DATE
    // and MONEY as SQL_VARCHAR named "money", which the type name makes a
    // currency; BLOB is SQL_BINARY.
    struct Expected {
        const char* name;
        int type;
        vb::Variant value;
    };
    // SELECT * keeps declaration order, so entry i is compared with field i and with column i of
    // each row.
    const std::vector<Expected> expected = {
        {"ID", adodb::adInteger, 1},
        {"AMOUNT", adodb::adDouble, 2.5},
        {"NAME", adodb::adVarChar, "A\xC3\xB1o \xC3\xBF"},
        {"CREATED", adodb::adDBTimeStamp, vb::Date::FromParts(2024, 3, 5, 10, 11, 12)},
        {"PRICE", adodb::adCurrency, vb::Currency::FromTicks(125000)},
        {"FLAG", adodb::adBoolean, true},
        {"BORN", adodb::adDBDate, vb::Date::FromParts(2024, 1, 2)},
        {"NOTE", adodb::adLongVarChar, "note"},
        {"SMALL", adodb::adSmallInt, -3},
        {"BIG", adodb::adBigInt, 9007199254740993LL},
        {"DATA", adodb::adBinary, std::string("\x00\xFF\x41", 3)},
    };
    ASSERT_EQ(rs.fields.size(), expected.size());
    ASSERT_EQ(rs.rows.size(), 2u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rs.fields[i].Name, expected[i].name);
        EXPECT_EQ(rs.fields[i].Type, expected[i].type);
        EXPECT_EQ(rs.rows[0][i], expected[i].value);
        // The second row holds Null everywhere but its key and the empty name.
        if (i == 0) EXPECT_EQ(rs.rows[1][i], vb::Variant(2));
        else if (i == 2) EXPECT_EQ(rs.rows[1][i], vb::Variant(""));
        else EXPECT_TRUE(rs.rows[1][i].IsNull());
    }
    // DefinedSize comes from the declared VARCHAR(20).
    EXPECT_EQ(rs.fields[2].DefinedSize, 20);
}

TEST_F(OdbcEngineTest, LongTextIsReadWhole) {
    std::string text;
    // The trailing "end" makes a read that stops after any piece fail the comparison.
    for (int i = 0; i < 9000; ++i) text += "\xC3\xB1";  // 18000 bytes, read in several pieces
    text += "end";
    engine_->Execute("CREATE TABLE L (V TEXT)");
    engine_->Execute("INSERT INTO L VALUES ('" + text + "')");
    EXPECT_EQ(Scalar(*engine_, "SELECT V FROM L"), vb::Variant(text));
}

TEST_F(OdbcEngineTest, ExecuteGivesRowsAffected) {
    // Statements that touch no rows, such as CREATE, count 0.
    EXPECT_EQ(engine_->Execute("CREATE TABLE R (K INTEGER, V INTEGER)"), 0);
    EXPECT_EQ(engine_->Execute("INSERT INTO R VALUES (1, 0)"), 1);
    engine_->Execute("INSERT INTO R VALUES (2, 0)");
    engine_->Execute("INSERT INTO R VALUES (3, 1)");
    // Rows 1 and 2 have V = 0 and row 3 has V = 1, so 2 rows are affected.
    EXPECT_EQ(engine_->Execute("UPDATE R SET V = 5 WHERE V = 0"), 2);
    EXPECT_EQ(engine_->Execute("UPDATE R SET V = 6 WHERE K = 99"), 0);  // the driver says "no data"
    EXPECT_EQ(engine_->Execute("DELETE FROM R"), 3);
}

// The parameterised call through the driver: each kind of value reads back
// as it was bound, a text runs again with new values, and the markers must
// match the values.
TEST_F(OdbcEngineTest, ExecuteBoundBindsEachKindOfValue) {
    engine_->Execute(
        "CREATE TABLE P (K INTEGER, D DATETIME, M MONEY, B BIT, F REAL, T VARCHAR(20), L TEXT, N VARCHAR(5))");
    // 9000 single bytes plus one two-byte sequence, so the bound text is longer than one read
    // piece, as in LongTextIsReadWhole.
    const std::string largo = std::string(9000, 'x') + "\xC3\xB1";
    // The values are in column order. -125001 ticks is -12.5001 at ten thousand ticks to the unit.
    // The text holds a quote and a "?" that are bound as data, so neither is parsed as SQL nor
    // counted as a marker.
    const std::vector<vb::Variant> valores = {
        9007199254740993LL, vb::Date::FromParts(2024, 3, 5, 9, 7), vb::Currency::FromTicks(-125001), true, 1.25,
        "O'Brien \xC3\xB1 ?", largo, vb::Null};
    EXPECT_EQ(engine_->ExecuteBound("INSERT INTO P VALUES (?, ?, ?, ?, ?, ?, ?, ?)", valores), 1);
    ResultSet rs = engine_->Query("SELECT * FROM P");
    ASSERT_EQ(rs.rows.size(), 1u);
    // The whole row is compared with the bound vector, so each value must come back with its
    // Variant type as well as its value.
    EXPECT_EQ(rs.rows[0], valores);

    // The same statement text runs twice with new values. The second matches no key, gives 0, and
    // leaves the first update's values in place.
    EXPECT_EQ(engine_->ExecuteBound("UPDATE P SET T = ?, B = ? WHERE K = ?", {"otro", false, 9007199254740993LL}), 1);
    EXPECT_EQ(engine_->ExecuteBound("UPDATE P SET T = ?, B = ? WHERE K = ?", {"nada", true, 1}), 0);
    // The bit bound as false concatenates as 0, so the expected result is "otro0".
    EXPECT_EQ(Scalar(*engine_, "SELECT T || B FROM P"), vb::Variant("otro0"));

    // One value too few and one too many. Both are refused before running, as a syntax error that
    // names the statement's 2 markers.
    for (const std::vector<vb::Variant>& otros : {std::vector<vb::Variant>{"x"}, std::vector<vb::Variant>{"x", 1, 2}}) {
        try {
            engine_->ExecuteBound("UPDATE P SET T = ? WHERE K = ?", otros);
            ADD_FAILURE() << "ran with " << otros.size() << " values";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), adodb::kErrSyntax);
            EXPECT_NE(e.Description().find("marcas \"?\" en la sentencia: 2;"), std::string::npos) << e.Description();
        }
    }
    // Neither refused call changed the row.
    EXPECT_EQ(Scalar(*engine_, "SELECT T FROM P"), vb::Variant("otro"));
}

TEST_F(OdbcEngineTest, FailingStatementRaisesTheDriversError) {
    engine_->Execute("CREATE TABLE U (K INTEGER PRIMARY KEY)");
    engine_->Execute("INSERT INTO U VALUES (1)");
    // The SQLite driver reports every failure as SQLSTATE HY000, so each maps
    // to the general number; its native code tells them apart.
    struct Case {
        const char* sql;
        const char* message;
        long native;
    };
    // All three fail with HY000. Only the native code (1, or 19 for the constraint) and the
    // message tell them apart.
    for (const Case& c : std::vector<Case>{{"SELECT * FROM NOSUCH", "no such table: NOSUCH", 1},
                                           {"SELEC 1", "syntax error", 1},
                                           {"INSERT INTO U VALUES (1)", "UNIQUE constraint failed: U.K", 19}}) {
        SCOPED_TRACE(c.sql);
        try {
            engine_->Execute(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), adodb::kErrFail);
            EXPECT_EQ(e.SQLState(), "HY000");
            EXPECT_EQ(e.NativeError(), c.native);
            EXPECT_NE(e.Description().find(c.message), std::string::npos) << e.Description();
            EXPECT_EQ(e.Source(), "ODBC");
        }
        // Query raises on the same statements as Execute.
        EXPECT_THROW(engine_->Query(c.sql), vb::Error);
    }
    // The connection goes on working after a failure.
    EXPECT_EQ(Scalar(*engine_, "SELECT COUNT(*) FROM U"), vb::Variant(1));
}

TEST_F(OdbcEngineTest, TransactionsCommitAndRollBack) {
    engine_->Execute("CREATE TABLE X (K INTEGER)");

    engine_->BeginTrans();
    EXPECT_TRUE(engine_->InTransaction());
    // The refused BeginTrans leaves the first transaction open, and the rollback below still
    // closes it.
    EXPECT_THROW(engine_->BeginTrans(), vb::Error);  // no nested transactions
    engine_->Execute("INSERT INTO X VALUES (1)");
    engine_->RollbackTrans();
    EXPECT_FALSE(engine_->InTransaction());

    engine_->BeginTrans();
    engine_->Execute("INSERT INTO X VALUES (2)");
    engine_->CommitTrans();
    EXPECT_FALSE(engine_->InTransaction());
    EXPECT_THROW(engine_->CommitTrans(), vb::Error);
    EXPECT_THROW(engine_->RollbackTrans(), vb::Error);

    // Back in auto-commit: this insert needs no commit.
    engine_->Execute("INSERT INTO X VALUES (3)");

    // A transaction still open when the engine goes away is rolled back.
    engine_->BeginTrans();
    engine_->Execute("INSERT INTO X VALUES (4)");
    // Destroying the engine with a transaction open rolls it back, so 4 must not appear.
    engine_.reset();

    // A fresh connection sees only 2 (committed) and 3 (auto-commit). 1 was rolled back explicitly
    // and 4 on destruction.
    std::unique_ptr<Engine> other = Open();
    ResultSet rs = other->Query("SELECT K FROM X ORDER BY K");
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(rs.rows[0][0], vb::Variant(2));
    EXPECT_EQ(rs.rows[1][0], vb::Variant(3));
}

// What the engine refuses by itself it tells in Spanish, as every reason of
// the program's own layers.
TEST_F(OdbcEngineTest, ItsOwnReasonsAreSpanish) {
    engine_->Execute("CREATE TABLE X (K INTEGER)");
    struct Case {
        const char* name;
        std::function<void(Engine&)> call;
        std::string description;
    };
    // These checks go by exact message text. The fifth case has one marker and two values.
    const Case cases[] = {
        {"a second transaction",
         [](Engine& e) {
             e.BeginTrans();
             e.BeginTrans();
         },
         "ya hay una transacción en curso"},
        {"a commit without a transaction", [](Engine& e) { e.CommitTrans(); }, "no hay ninguna transacción en curso"},
        {"a rollback without a transaction", [](Engine& e) { e.RollbackTrans(); },
         "no hay ninguna transacción en curso"},
        {"a schema it has not", [](Engine& e) { e.OpenSchema(99, {}); },
         "El objeto o el proveedor no puede realizar la operación solicitada."},
        {"values for other markers", [](Engine& e) { e.ExecuteBound("INSERT INTO X VALUES (?)", {1, 2}); },
         "marcas \"?\" en la sentencia: 1; valores dados: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine per case keeps the transaction begun by the first case from changing what
        // the later cases see.
        std::unique_ptr<Engine> engine = Open();
        try {
            c.call(*engine);
            ADD_FAILURE() << "nothing raised";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Description(), c.description);
            // Besides matching exactly, the reason must contain no English word, as
            // testsupport::EnglishWordsIn finds none.
            EXPECT_EQ(testsupport::EnglishWordsIn(e.Description()), "");
        }
    }
}

// A batch outside a transaction runs in a transaction of its own (a server
// goes on after a failing statement, so only a rollback keeps the batch whole
// or not at all). The SQLite driver refuses any batch, which fails it here;
// afterwards the engine is back in auto-commit, and inside the caller's
// transaction a batch leaves that transaction open.
// A data source cannot tell whether its data changed: no change mark, so
// that who keeps a count counts again as before.
TEST_F(OdbcEngineTest, GivesNoChangeMark) {
    engine_->Execute("CREATE TABLE M (ID INT)");
    // An empty optional means the engine offers no mark at all, rather than a mark that never
    // moves.
    EXPECT_FALSE(engine_->CurrentChangeMark().has_value());
}

TEST_F(OdbcEngineTest, AFailedBatchLeavesNoTransactionBehind) {
    engine_->Execute("CREATE TABLE B (K INTEGER PRIMARY KEY)");
    // A semicolon and a line break make this a batch, which the SQLite driver refuses, and the
    // engine must not stay in its own transaction.
    EXPECT_THROW(engine_->Execute("INSERT INTO B VALUES (1);\r\nINSERT INTO B VALUES (2)"), vb::Error);
    EXPECT_FALSE(engine_->InTransaction());
    engine_->Execute("INSERT INTO B VALUES (3)");
    // A separate connection counts 1 row: 3 was committed without a CommitTrans, and neither row
    // of the failed batch stayed.
    EXPECT_EQ(Scalar(*Open(), "SELECT COUNT(*) FROM B"), vb::Variant(1));  // committed by itself

    engine_->BeginTrans();
    // Inside the caller's transaction, the failure leaves that transaction for the caller to end.
    EXPECT_THROW(engine_->Execute("INSERT INTO B VALUES (4);\r\nINSERT INTO B VALUES (5)"), vb::Error);
    EXPECT_TRUE(engine_->InTransaction());
    engine_->RollbackTrans();
}

TEST(OdbcEngine, BatchesAreTextsOfSeveralStatements) {
    struct Case {
        const char* sql;
        bool batch;
    };
    // A trailing semicolon or line break alone is not a batch. Separators inside quotes, brackets
    // or a "--" comment do not count. An unclosed quote is taken as one statement.
    const Case cases[] = {
        {"UPDATE T SET A = 1", false},
        {"UPDATE T SET A = 1;", false},
        {"UPDATE T SET A = 1\r\n", false},
        {"UPDATE T SET A = 'x;\r\ny'", false},
        {"UPDATE T SET [a;\nb] = 1 -- one;\n", false},
        {"UPDATE T SET A = 1\r\nUPDATE T SET B = 2", true},
        {"UPDATE T SET A = 1; INSERT INTO T VALUES (1)", true},
        {"UPDATE T SET A = 'open", false},
    };
    for (const Case& c : cases) EXPECT_EQ(adodb::odbc::IsBatch(c.sql), c.batch) << c.sql;
}

TEST_F(OdbcEngineTest, OpenSchemaListsTablesAndColumns) {
    engine_->Execute("CREATE TABLE A_B (X INTEGER NOT NULL, Y VARCHAR(5))");
    engine_->Execute("CREATE TABLE AXB (Z INTEGER)");
    engine_->Execute("CREATE VIEW V_AB AS SELECT X FROM A_B");
    const vb::Variant none;

    ResultSet tables = engine_->OpenSchema(adodb::adSchemaTables, {});
    ASSERT_EQ(tables.fields.size(), 4u);
    EXPECT_EQ(tables.fields[0].Name, "TABLE_CATALOG");
    EXPECT_EQ(tables.fields[1].Name, "TABLE_SCHEMA");
    EXPECT_EQ(tables.fields[2].Name, "TABLE_NAME");
    EXPECT_EQ(tables.fields[3].Name, "TABLE_TYPE");
    std::vector<std::string> listed;
    // Columns 2 and 3 are the name and type. Sorting makes the check independent of the order the
    // driver lists them in.
    for (const auto& row : tables.rows) listed.push_back(vb::TextOf(row[2]) + " " + vb::TextOf(row[3]));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"AXB TABLE", "A_B TABLE", "V_AB VIEW"}));

    // A restriction names one table exactly: "_" is no wild card.
    ResultSet one = engine_->OpenSchema(adodb::adSchemaTables, {none, none, "A_B"});
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0][2], vb::Variant("A_B"));

    ResultSet columns = engine_->OpenSchema(adodb::adSchemaColumns, {none, none, "A_B", none});
    std::vector<std::string> names;
    for (const auto& f : columns.fields) names.push_back(f.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME",
                                               "ORDINAL_POSITION", "DATA_TYPE", "CHARACTER_MAXIMUM_LENGTH",
                                               "IS_NULLABLE"}));
    ASSERT_EQ(columns.rows.size(), 2u);
    // Each row from TABLE_NAME on (begin() + 2 skips catalog and schema). INTEGER has no character
    // length and is Null. NOT NULL gives IS_NULLABLE false, and VARCHAR(5) gives 5.
    const std::vector<std::vector<vb::Variant>> expected = {
        {"A_B", "X", 1, adodb::adInteger, vb::Null, false},
        {"A_B", "Y", 2, adodb::adVarChar, 5, true},
    };
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(std::vector<vb::Variant>(columns.rows[r].begin() + 2, columns.rows[r].end()), expected[r]);
    }

    ResultSet y = engine_->OpenSchema(adodb::adSchemaColumns, {none, none, "A_B", "Y"});
    ASSERT_EQ(y.rows.size(), 1u);
    EXPECT_EQ(y.rows[0][3], vb::Variant("Y"));

    EXPECT_THROW(engine_->OpenSchema(99, {}), vb::Error);
}

// Which databases take which dialect, by the name their driver gives them.
TEST(OdbcDialectRefusal, SqlServersAndOraclesOnly) {
    struct Case {
        const char* product;
        adodb::Dialect dialect;
        bool taken;
    };
    // A product is taken only under its own dialect. The same name under the other dialect is
    // refused, as is an empty product name.
    const Case cases[] = {
        {"Microsoft SQL Server", adodb::Dialect::SqlServer, true},
        {"Oracle", adodb::Dialect::Oracle, true},
        {"SQLite", adodb::Dialect::SqlServer, false},
        {"PostgreSQL", adodb::Dialect::SqlServer, false},
        {"Microsoft SQL Server", adodb::Dialect::Oracle, false},
        {"Oracle", adodb::Dialect::SqlServer, false},
        {"", adodb::Dialect::SqlServer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        const std::optional<std::string> refusal = adodb::odbc::DialectRefusal(c.product, c.dialect);
        EXPECT_EQ(!refusal.has_value(), c.taken);
        if (refusal) {
            EXPECT_EQ(testsupport::EnglishWordsIn(*refusal), "") << *refusal;
        }
    }
    // The full wording of one refusal, checked word for word.
    EXPECT_EQ(adodb::odbc::DialectRefusal("SQLite", adodb::Dialect::SqlServer),
              "la conexión ODBC llega a una base SQLite, no a SQL Server: el programa trabaja por ODBC sólo con "
              "SQL Server, u Oracle con un servidor que empieza con \"#\"");
}

// The connection does not open on a source that does not speak the
// program's SQL: the refusal is its provider error, and nothing stays open.
TEST_F(OdbcEngineTest, AConnectionToASourceOfAnotherDialectIsRefused) {
    // No dialect is passed to Open here, and the refusal names SQL Server as the dialect expected.
    adodb::Connection cn;
    try {
        cn.Open(ConnectionString(SqliteDriver(), dir_.File("otra.db3")));
        FAIL() << "opened";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), adodb::kErrFail);
        // rfind at position 0 is a prefix test: the description begins with the refusal.
        EXPECT_EQ(e.Description().rfind("la conexión ODBC llega a una base SQLite, no a SQL Server", 0), 0u)
            << e.Description();
    }
    // The connection stays closed and its Errors collection holds the one refusal, as a provider
    // error with HY000 and source ODBC.
    EXPECT_EQ(cn.State(), adodb::adStateClosed);
    ASSERT_EQ(cn.Errors().Count(), 1u);
    EXPECT_EQ(cn.Errors().Item(0).SQLState, "HY000");
    EXPECT_EQ(cn.Errors().Item(0).Source, "ODBC");
}

TEST(OdbcEngine, MissingDriverFailsWithTheDriverManagersMessage) {
    testsupport::TempDir dir;
    try {
        // No driver goes by this name, so the driver manager itself fails the connect.
        adodb::OpenOdbcEngine("Driver={TarvolinNoSuchDriver};Database=" + dir.File("x.db") + ";",
                              adodb::Dialect::SqlServer, 30);
        FAIL() << "connected";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), adodb::kErrFail);
        // The driver manager's own text and the missing name pass through into the description.
        EXPECT_NE(e.Description().find("[unixODBC][Driver Manager]"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find("TarvolinNoSuchDriver"), std::string::npos) << e.Description();
        EXPECT_FALSE(e.SQLState().empty());
        EXPECT_EQ(e.Source(), "ODBC");
    }
}

// What SQL Server drivers report, which the SQLite driver never does.
TEST(OdbcEngine, ServerStatesAndTypesMap) {
    struct StateCase {
        const char* state;
        long number;
    };
    // 23000 and 23505 give the integrity number, 42S02 gives no table, and 42000, 42S22 and 37000
    // give syntax. Anything else, HY000 or a connection state such as 08001, gives the general
    // number.
    for (const StateCase& c : std::vector<StateCase>{{"23000", adodb::kErrIntegrityViolation},
                                                     {"23505", adodb::kErrIntegrityViolation},
                                                     {"42S02", adodb::kErrNoTable},
                                                     {"42000", adodb::kErrSyntax},
                                                     {"42S22", adodb::kErrSyntax},
                                                     {"37000", adodb::kErrSyntax},
                                                     {"HY000", adodb::kErrFail},
                                                     {"08001", adodb::kErrFail}}) {
        EXPECT_EQ(adodb::odbc::ErrorNumberOf(c.state), c.number) << c.state;
    }
    // A batch's own RAISERROR (message 50000) reaches the person, whatever its state.
    EXPECT_EQ(adodb::odbc::ErrorNumberOf("42000", adodb::kNativeRaised), adodb::kErrRaised);
    EXPECT_EQ(adodb::odbc::ErrorNumberOf("HY000", adodb::kNativeRaised), adodb::kErrRaised);

    struct TypeCase {
        int sqlType;
        const char* typeName;
        int adoType;
    };
    // The SQL type alone does not decide: SQL_DECIMAL named "money" or "smallmoney" is a currency,
    // but named "decimal(18,2)" it is numeric.
    for (const TypeCase& c : std::vector<TypeCase>{{SQL_DECIMAL, "money", adodb::adCurrency},
                                                   {SQL_DECIMAL, "smallmoney", adodb::adCurrency},
                                                   {SQL_NUMERIC, "numeric", adodb::adNumeric},
                                                   {SQL_DECIMAL, "decimal(18,2)", adodb::adNumeric},
                                                   {SQL_TINYINT, "tinyint", adodb::adUnsignedTinyInt},
                                                   {SQL_TYPE_TIMESTAMP, "datetime", adodb::adDBTimeStamp},
                                                   {SQL_CHAR, "char", adodb::adChar},
                                                   {SQL_WCHAR, "nchar", adodb::adWChar},
                                                   {SQL_WVARCHAR, "nvarchar", adodb::adVarWChar},
                                                   {SQL_WLONGVARCHAR, "ntext", adodb::adLongVarWChar},
                                                   {SQL_VARBINARY, "varbinary", adodb::adVarBinary},
                                                   {SQL_LONGVARBINARY, "image", adodb::adLongVarBinary}}) {
        EXPECT_EQ(adodb::odbc::AdoTypeOf(c.sqlType, c.typeName), c.adoType) << c.typeName;
    }
}

// Values as SQL Server drivers write them, and text a loosely typed
// database holds in a typed column.
TEST(OdbcEngine, ValuesReadByType) {
    const vb::Date day = vb::Date::FromParts(2024, 3, 5);
    struct Case {
        int adoType;
        const char* text;
        vb::Variant value;
    };
    // Currency reads four decimals as ticks: "1234.5678" gives 12345678. A fifth decimal rounds
    // half to even: 0.5 tick gives 0, 1.5 gives 2, and 0.51 gives 1.
    const std::vector<Case> cases = {
        {adodb::adDBTimeStamp, "2024-03-05 10:11:12.000", vb::Date::FromParts(2024, 3, 5, 10, 11, 12)},
        {adodb::adDBTimeStamp, "2024-03-05 00:00:00.500", vb::Date::FromSerial(day.Serial() + 0.5 / 86400)},
        {adodb::adDBTimeStamp, "1899-12-29 06:00:00.5", vb::Date::FromSerial(-1.25 - 0.5 / 86400)},
        {adodb::adDBTime, "18:00:00", vb::Date::FromSerial(0.75)},
        {adodb::adCurrency, "1234.5678", vb::Currency::FromTicks(12345678)},
        {adodb::adCurrency, "-922337203685477.5808", vb::Currency::FromTicks(INT64_MIN)},
        {adodb::adCurrency, "0.00005", vb::Currency::FromTicks(0)},    // halves to even
        {adodb::adCurrency, "0.00015", vb::Currency::FromTicks(2)},
        {adodb::adCurrency, "0.000051", vb::Currency::FromTicks(1)},
        {adodb::adCurrency, "-.5", vb::Currency::FromTicks(-5000)},
        {adodb::adCurrency, "922337203685477.5808", "922337203685477.5808"},  // does not fit
        {adodb::adNumeric, "12.50", 12.5},
        {adodb::adBoolean, "0", false},
        {adodb::adBigInt, "9223372036854775807", INT64_MAX},
        {adodb::adInteger, "2.5", 2.5},
        {adodb::adInteger, "abc", "abc"},
        {adodb::adDBTimeStamp, "05/03/2024", "05/03/2024"},
        {adodb::adVarWChar, "123", "123"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adodb::odbc::ValueOf(c.adoType, c.text), c.value) << c.adoType << " " << c.text;
    }
}

}  // namespace
