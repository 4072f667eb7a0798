// DB_Dll: synonyms, SQL literals, schema checks and name helpers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "db_dll_fixture.h"
#include "foundation/sql_literal.h"
#include "vb/regional.h"

namespace foundation::testing {
namespace {

using ::testing::IsEmpty;

// A regional setting whose decimal separator is the comma. Under it, SQLValue turns the text
// "1.234,56" into 1234.56 by dropping the point and reading the comma as the decimal mark.
const vb::Regional kComa{",", ".", 2, "/", ":"};
// The opposite setting, with a decimal point. Cases run under both settings, so a literal that
// comes out the same proves it does not follow the regional separator.
const vb::Regional kPunto{".", ",", 2, "/", ":"};

// ---- SS_TSinonimos -----------------------------------------------------------------

TEST(DbDllSinonimos, ReplacesTheTablesBetweenTheirNeighboursForRestrictedUsers) {
    // One row per statement: the admin flag to set before the call, the SQL given, and the exact
    // text SS_TSinonimos must return.
    struct Case {
        bool admin;
        std::string sql;
        std::string expected;
    };
    // A listed table name is replaced only between neighbours the rewriter accepts. It is kept at
    // the end of the text, after a comma, and before a closing parenthesis, but replaced after
    // "(", "{" or a space when a space or dot follows. Lower case comes back upper case.
    // AC_CUENTASDIARIO_CCOSTO gets a synonym spelled differently, not just an SS_ prefix.
    // "@Admin_" is removed in any case for every user, but only outside literals.
    const std::vector<Case> cases = {
        {false, "SELECT * FROM MA_CUENTAS WHERE X=1", "SELECT * FROM SS_MA_CUENTAS WHERE X=1"},
        {false, "SELECT * FROM MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},  // at the end
        {false, "SELECT * FROM A,MA_CUENTAS WHERE 1=1", "SELECT * FROM A,MA_CUENTAS WHERE 1=1"},
        {false, "SELECT * FROM (SELECT 1 FROM MA_CUENTAS) X", "SELECT * FROM (SELECT 1 FROM MA_CUENTAS) X"},
        {false, "SELECT ma_cuentas.CODIGO FROM ma_cuentas WHERE 1=1",
         "SELECT SS_MA_CUENTAS.CODIGO FROM SS_MA_CUENTAS WHERE 1=1"},
        {false, "{MA_CUENTAS.CODIGO} {V_TA_CAJAS.CODIGO}", "{SS_MA_CUENTAS.CODIGO} {V_TA_CAJAS.CODIGO}"},
        {false, "SELECT (MV_ASIENTOS.A),MV_ASIENTOS.B FROM MV_ASIENTOS WHERE 1=1",
         "SELECT (SS_MV_ASIENTOS.A),SS_MV_ASIENTOS.B FROM SS_MV_ASIENTOS WHERE 1=1"},
        {false, "SELECT * FROM (V_TA_DEPOSITO D JOIN V_TA_FAMILIAS F ON 1=1)",
         "SELECT * FROM (SS_V_TA_DEPOSITO D JOIN SS_V_TA_FAMILIAS F ON 1=1)"},
        {false, "SELECT * FROM AC_CUENTASDIARIO_CCOSTO WHERE 1=1",
         "SELECT * FROM SS_AC_CUENTAS_DIARIO_CCOSTO WHERE 1=1"},
        {false, "SELECT * FROM AC_CUENTASDIARIO A JOIN (AC_CUENTASDIARIO_CCOSTO.X",
         "SELECT * FROM SS_AC_CUENTASDIARIO A JOIN (SS_AC_CUENTAS_DIARIO_CCOSTO.X"},
        {false, "SELECT * FROM @Admin_V_TA_CAJAS WHERE 1=1", "SELECT * FROM V_TA_CAJAS WHERE 1=1"},
        {false, "SELECT * FROM @admin_ma_cuentas WHERE 1=1", "SELECT * FROM MA_CUENTAS WHERE 1=1"},
        {true, "SELECT * FROM MA_CUENTAS WHERE X=1", "SELECT * FROM MA_CUENTAS WHERE X=1"},
        {true, "SELECT * FROM @ADMIN_V_TA_CAJAS WHERE 1=1", "SELECT * FROM V_TA_CAJAS WHERE 1=1"},
        // Values are never rewritten: names and markers inside literals stay.
        {false, "SELECT * FROM MA_CUENTAS WHERE NOMBRE = ' MA_CUENTAS ' AND X = '@Admin_'",
         "SELECT * FROM SS_MA_CUENTAS WHERE NOMBRE = ' MA_CUENTAS ' AND X = '@Admin_'"},
        {false, "SELECT * FROM MA_CUENTAS WHERE N = 'O''Brien (MV_ASIENTOS.' AND @Admin_V_TA_CAJAS.X=1",
         "SELECT * FROM SS_MA_CUENTAS WHERE N = 'O''Brien (MV_ASIENTOS.' AND V_TA_CAJAS.X=1"},
        {false, "SELECT * FROM V_TA_CAJAS WHERE A = '@admin_ma_cuentas' OR B = ' V_TA_CAJAS.'",
         "SELECT * FROM SS_V_TA_CAJAS WHERE A = '@admin_ma_cuentas' OR B = ' V_TA_CAJAS.'"},
        {true, "UPDATE T SET A = 'x@Admin_y', B = '' WHERE @Admin_C = 1", "UPDATE T SET A = 'x@Admin_y', B = '' WHERE C = 1"},
        // A literal left open runs to the end: the engine reports the statement.
        {false, "SELECT * FROM MA_CUENTAS WHERE N = 'abc MA_CUENTAS ", "SELECT * FROM SS_MA_CUENTAS WHERE N = 'abc MA_CUENTAS "},
        {true, "SELECT '@Admin_ FROM @Admin_X", "SELECT '@Admin_ FROM @Admin_X"},
    };
    // One DB_Dll serves every row, so each field the call reads must be set again per row.
    DB_Dll db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // For an admin no SS_ names are put in, but the @Admin_ markers are still removed, as the
        // admin rows show.
        db.gEsAdmin = c.admin;
        EXPECT_EQ(db.SS_TSinonimos(c.sql), c.expected);
    }
}

// ---- SQLValue and the literal helpers ---------------------------------------------------

TEST(DbDllSQLValue, WritesTheLiteralOfAValue) {
    // The marker decides the form of the literal. With "@", text is read as a regional number and
    // empty or Null gives 0. With "'", the value is quoted and Null gives NULL. With "", the value
    // is written bare and Null gives NULL.
    struct Case {
        vb::Variant valor;
        std::string tipo;
        const vb::Regional* regional;
        std::string expected;
    };
    // Trace for the third row: "1.234,56" under kComa drops the point as a digit group and reads
    // the comma as the decimal mark, giving "1234.56". Bare doubles and Currency values are always
    // written with a point.
    const std::vector<Case> cases = {
        {"12,5", "@", &kComa, "12.5"},
        {"12.5", "@", &kPunto, "12.5"},
        {"1.234,56", "@", &kComa, "1234.56"},
        {12.5, "@", &kComa, "12.5"},
        {"", "@", &kComa, "0"},
        {vb::Null, "@", &kComa, "0"},
        {vb::Null, "'", &kComa, "NULL"},
        {vb::Null, "", &kComa, "NULL"},
        {"O'Brien", "'", &kComa, "'O''Brien'"},
        {"abc", "'", &kComa, "'abc'"},
        {"abc", "", &kComa, "abc"},
        {42, "", &kComa, "42"},
        {42, "'", &kComa, "'42'"},
        {12.5, "", &kComa, "12.5"},  // never the regional comma in a bare number
        {vb::Currency::FromDouble(-3.25), "", &kComa, "-3.25"},
        {12.5, "", &kPunto, "12.5"},
    };
    DB_Dll db;
    for (const Case& c : cases) {
        // The trace names the value, the marker and the separator, so a failing row can be told
        // apart from its neighbours.
        SCOPED_TRACE(::testing::Message() << vb::TextOf(c.valor) << " [" << c.tipo << "] decimal "
                                          << c.regional->decimalSeparator);
        // The row's setting is in force only for this iteration's call, so one row's separator
        // does not leak into the next.
        vb::ScopedRegional regional(*c.regional);
        // The literal comes back as a text Variant even for numbers, so the comparison is against
        // text.
        EXPECT_EQ(db.SQLValue(c.valor, c.tipo), vb::Variant(c.expected));
    }
}

// SqlText doubles each apostrophe and wraps the result in two more. For example, "a'b''c" has
// three inner apostrophes, which become six, plus the outer pair.
TEST(SqlLiteral, DoublesApostrophesAndWritesADecimalPoint) {
    EXPECT_EQ(SqlText(""), "''");
    EXPECT_EQ(SqlText("'"), "''''");
    EXPECT_EQ(SqlText("a'b''c"), "'a''b''''c'");
    // The comma setting is in force for the number checks, yet SqlNumber still writes a point. A
    // whole value such as 7 gets no fractional part.
    vb::ScopedRegional regional(kComa);
    EXPECT_EQ(SqlNumber(-1234.5), "-1234.5");
    EXPECT_EQ(SqlNumber(0.25), "0.25");
    EXPECT_EQ(SqlNumber(7), "7");
}

// ---- Schema checks and AddField -------------------------------------------------------------

class DbDllSchemaTest : public DbDllTest {
protected:
    // Each schema test starts with a one-row table T_CAMPOS whose ID is 1. The AddField,
    // VerCampoDB and BuscaUltimoCodigo tests alter and read it.
    DbDllSchemaTest() {
        Run("CREATE TABLE T_CAMPOS (ID INT)");
        Run("INSERT INTO T_CAMPOS VALUES (1)");
    }
};

// ExisteTablaDB gets the padded name as given, while ExisteCampoDB gets the trimmed table but the
// padded field. So the trimming of each argument shown here happens inside the called method, and
// case is ignored on both.
TEST_F(DbDllSchemaTest, ExisteTablaDBAndExisteCampoDBCompareTrimmedNamesWithoutCase) {
    struct Case {
        std::string tabla;
        std::string campo;
        bool tabla_existe;
        bool campo_existe;
    };
    const std::vector<Case> cases = {
        {"ta_usuarios", "nombre", true, true},
        {" TA_USUARIOS ", " NOMBRE ", true, true},
        {"TA_USUARIOS", "NO_CAMPO", true, false},
        {"SS_MA_CUENTAS", "cuenta", true, true},  // views count too
        {"NO_EXISTE", "ID", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabla + "." + c.campo);
        EXPECT_EQ(db_.ExisteTablaDB(c.tabla), c.tabla_existe);
        // A table name that does not exist yields false for any field, not an error.
        EXPECT_EQ(db_.ExisteCampoDB(vb::Trim(c.tabla), c.campo), c.campo_existe);
    }
    // Neither lookup may show the operator a message, even for a missing table.
    EXPECT_THAT(operator_.Shown(), IsEmpty());
}

TEST_F(DbDllSchemaTest, AddFieldRunsTheAlterTableAndTheColumnAppears) {
    // The arguments are table, field, type, whether nulls are allowed, and the default. False
    // writes "Not Null". A default adds a constraint named DF_<table>_<field> after two spaces, on
    // the dbo owner.
    db_.AddField("T_CAMPOS", "CAMPO1", "INT", false, vb::Variant(0));
    EXPECT_EQ(LastStatement(), "ALTER TABLE dbo.T_CAMPOS ADD CAMPO1 INT Not Null  CONSTRAINT DF_T_CAMPOS_CAMPO1 "
                               "DEFAULT (0)");
    // Without a default the statement ends at "Null " with its trailing space.
    db_.AddField("T_CAMPOS", "NOTA", "VARCHAR(10)", true);
    EXPECT_EQ(LastStatement(), "ALTER TABLE dbo.T_CAMPOS ADD NOTA VARCHAR(10) Null ");

    EXPECT_TRUE(db_.ExisteCampoDB("T_CAMPOS", "CAMPO1"));
    EXPECT_TRUE(db_.ExisteCampoDB("T_CAMPOS", "NOTA"));
    // The row that already existed reads back "0" in CAMPO1, showing the default filled the
    // existing row when the column was added.
    EXPECT_EQ(db_.DatosTabla("T_CAMPOS", "1", "CAMPO1", "ID", 3, "", true), vb::Variant("0"));
    EXPECT_THAT(operator_.Shown(), IsEmpty());
    EXPECT_EQ(ErrorLog(), "");
}

// Under the comma setting the default 0.5 must still reach the server as "0.5". Otherwise the
// ALTER would not parse, and the column check at 169 would fail.
TEST_F(DbDllSchemaTest, AddFieldWritesAFractionalDefaultWithADecimalPoint) {
    vb::ScopedRegional regional(kComa);
    db_.AddField("T_CAMPOS", "TASA", "FLOAT", true, vb::Variant(0.5));
    EXPECT_EQ(LastStatement(), "ALTER TABLE dbo.T_CAMPOS ADD TASA FLOAT Null  CONSTRAINT DF_T_CAMPOS_TASA "
                               "DEFAULT (0.5)");
    EXPECT_TRUE(db_.ExisteCampoDB("T_CAMPOS", "TASA"));
}

// VerCampoDB answers true in every case here. Only the third argument decides whether a missing
// column is added.
TEST_F(DbDllSchemaTest, VerCampoDBAddsAMissingColumnOnlyWhenAskedAndAlwaysAnswersTrue) {
    EXPECT_TRUE(db_.VerCampoDB("T_CAMPOS", "SIN_AGREGAR", false, "INT", true, std::nullopt));
    EXPECT_FALSE(db_.ExisteCampoDB("T_CAMPOS", "SIN_AGREGAR"));

    EXPECT_TRUE(db_.VerCampoDB("T_CAMPOS", "NUEVO", true, "INT", true, std::nullopt));
    EXPECT_TRUE(db_.ExisteCampoDB("T_CAMPOS", "NUEVO"));

    // Discards the statements recorded so far, so the check at 182 sees only those of the two
    // calls below.
    TakeStatements();
    // The existing column matches despite lower case, and the missing table is not created.
    // Neither call may issue an ALTER.
    EXPECT_TRUE(db_.VerCampoDB("T_CAMPOS", "nuevo", true, "INT", true, std::nullopt));  // already there
    EXPECT_TRUE(db_.VerCampoDB("NO_EXISTE", "X", true, "INT", true, std::nullopt));
    EXPECT_THAT(TakeStatements(), ::testing::Not(::testing::Contains(::testing::HasSubstr("ALTER"))));
    EXPECT_THAT(operator_.Shown(), IsEmpty());
}

// ---- BuscaUltimoCodigo ----------------------------------------------------------------------

TEST_F(DbDllSchemaTest, BuscaUltimoCodigoReadsTheHighestValue) {
    // A blank condition adds no WHERE clause. MAX comes back as the double 1.0.
    EXPECT_EQ(db_.BuscaUltimoCodigo("T_CAMPOS", "ID", vb::Variant(), "  "), vb::Variant(1.0));
    EXPECT_EQ(LastStatement(), "SELECT MAX(ID) AS MAYOR FROM T_CAMPOS");
    // When no row matches, the result is 0.0 rather than Null.
    EXPECT_EQ(db_.BuscaUltimoCodigo("T_CAMPOS", "ID", vb::Variant(), "ID > 5"), vb::Variant(0.0));
    EXPECT_EQ(LastStatement(), "SELECT MAX(ID) AS MAYOR FROM T_CAMPOS WHERE ID > 5");
    // With GROUP BY and no matching rows, the query returns no row at all, so the result is the
    // empty Variant.
    EXPECT_TRUE(db_.BuscaUltimoCodigo("T_CAMPOS", "ID", vb::Variant(), "1=0 GROUP BY ID").IsEmpty());
}

// ---- The connection's dialect ----------------------------------------------------------------

TEST(DbDllEsOracle, IsTheDialectOfTheOpenConnectionNotAWordInItsNames) {
    // The home directory points at a temporary folder for this test only.
    testsupport::TempDir home;
    testsupport::ScopedEnv homeEnv("TARVOLIN_HOME", home.Path().string());
    ui::ScriptedOperator op;
    DB_Dll db;
    // With no connection open, the answer is false.
    EXPECT_FALSE(db.EsOracle());  // closed

    // The provider, the stored connection string and the application name all mention Oracle. The
    // connection actually opened is not Oracle, and only that decides.
    db.gProveedor = "OraOLEDB.Oracle.1";
    db.gConnString = "Provider=OraOLEDB.Oracle.1;Data Source=ORACLE";
    db.gCnn.Open("Provider=SQLOLEDB;Data Source=:memory:;Application Name=ORACLE");
    EXPECT_FALSE(db.EsOracle());
    db.gCnn.Execute("CREATE TABLE T (A INT)");
    // The column is really looked for, so a missing one is missing.
    EXPECT_TRUE(db.ExisteCampoDB("T", "A"));
    EXPECT_FALSE(db.ExisteCampoDB("T", "B"));
    std::string sql = "INSERT INTO T VALUES (1)";
    EXPECT_TRUE(db.EjecutaConsultaSQL(sql));
    EXPECT_EQ(db.DatosTabla("T", "1", "A", "A", 3, "", true), vb::Variant("1"));
    EXPECT_THAT(op.Shown(), IsEmpty());
}

// An engine that records what reaches it; statements holding FALLA fail, and
// a statement holding BEGIN TRAN leaves a transaction open, as a server does.
class FakeEngine : public adodb::Engine {
public:
    // The dialect is fixed at construction and is all EsOracle has to go by.
    explicit FakeEngine(adodb::Dialect dialect) : dialect_(dialect) {}
    adodb::Dialect GetDialect() const override { return dialect_; }
    // The statement is recorded before any failure, so failing statements appear in executed too.
    // BEGIN TRAN is checked first, so a statement holding both words still opens the transaction.
    long Execute(const std::string& sql) override {
        executed.push_back(sql);
        if (vb::Contains(sql, "BEGIN TRAN", vb::Compare::Text)) inTransaction = true;
        if (vb::Contains(sql, "FALLA", vb::Compare::Text)) throw vb::Error(adodb::kErrSyntax, "falla", "Fake");
        return 1;
    }
    // Every query returns one integer column named A and no rows.
    adodb::ResultSet Query(const std::string& sql) override {
        queried.push_back(sql);
        adodb::ResultSet result;
        result.fields = {{"A", adodb::adInteger, 4}};
        return result;
    }
    void BeginTrans() override { inTransaction = true; }
    void CommitTrans() override { inTransaction = false; }
    // Rollbacks are counted, so a test can tell a rollback the code made from a commit or from
    // nothing.
    void RollbackTrans() override {
        inTransaction = false;
        ++rollbacks;
    }
    bool InTransaction() const override { return inTransaction; }
    // Counted so a test can prove a schema lookup was skipped. It answers with an empty result.
    adodb::ResultSet OpenSchema(int, const std::vector<vb::Variant>&) override {
        ++schemaLookups;
        return {};
    }
    void SetCommandTimeout(long) override {}

    std::vector<std::string> executed, queried;
    bool inTransaction = false;
    int rollbacks = 0;
    int schemaLookups = 0;

private:
    adodb::Dialect dialect_;
};

class DbDllFakeEngineTest : public ::testing::Test {
protected:
    // gCnn takes ownership of the engine, and the reference returned stays valid while db_ holds
    // it. The connection string names an Oracle provider, but the dialect comes only from the
    // argument.
    FakeEngine& Attach(adodb::Dialect dialect) {
        auto engine = std::make_unique<FakeEngine>(dialect);
        FakeEngine& fake = *engine;
        db_.gCnn.Attach(std::move(engine), "Provider=MSDAORA;Data Source=X");
        return fake;
    }

    // home_ is declared before homeEnv_ because members are built in declaration order, and
    // homeEnv_'s initialiser reads home_.Path(). db_ comes last, so it is made after the
    // environment is set and destroyed first.
    testsupport::TempDir home_;
    testsupport::ScopedEnv homeEnv_{"TARVOLIN_HOME", home_.Path().string()};
    ui::ScriptedOperator operator_;
    DB_Dll db_;
};

TEST_F(DbDllFakeEngineTest, AnOracleConnectionIsKnownByItsDialect) {
    FakeEngine& fake = Attach(adodb::Dialect::Oracle);
    ASSERT_TRUE(db_.EsOracle());

    // On Oracle, ExisteCampoDB answers true for any field without asking the engine for its
    // schema, as schemaLookups stays 0.
    EXPECT_TRUE(db_.ExisteCampoDB("T", "CUALQUIERA"));
    EXPECT_EQ(fake.schemaLookups, 0);

    std::string sql = "SELECT LEN(A) FROM T";
    adodb::Recordset rs;
    // The query reaches the engine unchanged, with LEN left as written.
    db_.AbrirRecordset(sql, rs, nullptr, adodb::adOpenForwardOnly, adodb::adLockReadOnly, -1, false);
    EXPECT_THAT(fake.queried, ::testing::ElementsAre("SELECT LEN(A) FROM T"));

    sql = "UPDATE T SET A = 1";
    // The update goes out as one Execute whose text contains the statement, possibly wrapped by
    // the script runner. Hence the substring check rather than equality.
    EXPECT_TRUE(db_.EjecutaConsultaSQL(sql));
    ASSERT_EQ(fake.executed.size(), 1u);  // through the Oracle script runner
    EXPECT_THAT(fake.executed[0], ::testing::HasSubstr("UPDATE T SET A = 1"));
    EXPECT_THAT(operator_.Shown(), IsEmpty());
}

TEST_F(DbDllFakeEngineTest, AFailingScriptLeavesNoTransactionItOpenedBehind) {
    FakeEngine& fake = Attach(adodb::Dialect::SqlServer);
    // The script opens its own transaction on the first line, and the third line fails.
    std::string sql = "BEGIN TRAN\nINSERT INTO T VALUES (1)\nINSERT INTO FALLA VALUES (1)";
    // The failure is reported as false, not thrown. The transaction the script opened is rolled
    // back exactly once.
    EXPECT_FALSE(db_.EjecutaConsultaSQL(sql));
    EXPECT_FALSE(fake.inTransaction);
    EXPECT_EQ(fake.rollbacks, 1);

    // The caller's own transaction is the caller's to end.
    db_.gCnn.BeginTrans();
    // Here the transaction is the caller's. A failing statement leaves it open, and no second
    // rollback is made.
    sql = "INSERT INTO FALLA VALUES (1)";
    EXPECT_FALSE(db_.EjecutaConsultaSQL(sql));
    EXPECT_TRUE(fake.inTransaction);
    EXPECT_EQ(fake.rollbacks, 1);
    EXPECT_THAT(operator_.Shown(), IsEmpty());
}

// ---- The statement log --------------------------------------------------------------------

TEST(DbDllStatementLog, AppendsEveryStatementToTheFileTheEnvironmentNames) {
    testsupport::TempDir home;
    testsupport::ScopedEnv homeEnv("TARVOLIN_HOME", home.Path().string());
    // The log path comes from TARVOLIN_SQL_LOG inside the temporary home.
    const std::string logPath = home.File("sql.log");
    testsupport::ScopedEnv sqlLog("TARVOLIN_SQL_LOG", logPath);
    ui::ScriptedOperator op;
    DB_Dll db;
    db.gCnn.Open("Provider=SQLOLEDB;Data Source=:memory:");
    std::string sql = "CREATE TABLE T (A INT)";
    db.EjecutaConsultaSQL(sql);
    // The SELECT that ExisteEnTabla builds is logged too, so the log records statements sent by
    // helpers as well as those run directly.
    db.ExisteEnTabla("T", "1", "A", nullptr, 3, "");

    // Each statement is written once, followed by a newline, in the order it ran.
    EXPECT_EQ(testsupport::ReadFile(logPath),
              "CREATE TABLE T (A INT)\nSELECT TOP 1 * FROM T WHERE A = 1\n");
}

// The statement log holds the company's data: only its owner may read it,
// whatever the umask, also when it was made readable by others before.
TEST(DbDllStatementLog, OnlyItsOwnerMayReadIt) {
    testsupport::TempDir home;
    testsupport::ScopedEnv homeEnv("TARVOLIN_HOME", home.Path().string());
    ui::ScriptedOperator op;
    // With umask 0 nothing would mask a wider mode, so a 0600 result must come from the code
    // itself.
    const mode_t umaskAnterior = umask(0);
    // The first pass has the log created anew. The second finds a file already opened to everyone,
    // and its mode must be narrowed too.
    for (const bool existia : {false, true}) {
        const std::string logPath = home.File(existia ? "old.log" : "new.log");
        if (existia) {
            testsupport::WriteFile(logPath, "");
            ASSERT_EQ(chmod(logPath.c_str(), 0666), 0);
        }
        testsupport::ScopedEnv sqlLog("TARVOLIN_SQL_LOG", logPath);
        DB_Dll db;
        db.gCnn.Open("Provider=SQLOLEDB;Data Source=:memory:");
        db.gCnn.Execute("CREATE TABLE T (A INT)");
        struct stat st {};
        ASSERT_EQ(stat(logPath.c_str(), &st), 0);
        // Only the permission bits are compared. The owner may read and write, and nobody else
        // may.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << logPath;
        EXPECT_EQ(testsupport::ReadFile(logPath), "CREATE TABLE T (A INT)\n");
    }
    // Puts back the umask the process had, for the tests that follow.
    umask(umaskAnterior);
}

// A statement log that cannot be written, or that was put in another's
// reach (a link, a file of another user), stops nothing and receives
// nothing: the statements run, and go to stderr after the reason, said once.
TEST(DbDllStatementLog, ALogThatIsRefusedSendsTheStatementsToStderrAfterTheReason) {
    struct Case {
        const char* name;
        bool anotherOwner;
        // plant puts something at the log path before the DB_Dll exists; victim is the file the
        // log must never touch.
        std::function<void(const std::string& log, const std::string& victim)> plant;
        const char* reason;
    };
    // Each case pairs a way of planting the path with the exact reason printed.
    const Case cases[] = {
        {"a folder", false, [](const std::string& log, const std::string&) { std::filesystem::create_directory(log); },
         "it is a folder"},
        {"a link to another user's file", true,
         [](const std::string& log, const std::string& victim) { std::filesystem::create_symlink(victim, log); },
         "it is a symbolic link, which a log is never written through"},
        {"a second name of another user's file", true,
         [](const std::string& log, const std::string& victim) { std::filesystem::create_hard_link(victim, log); },
         "it belongs to another user (uid 65534)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changing a file's owner needs root, so the other-owner cases run only as root.
        if (c.anotherOwner && geteuid() != 0) continue;  // a file of another user needs root
        testsupport::TempDir home;
        testsupport::ScopedEnv homeEnv("TARVOLIN_HOME", home.Path().string());
        const std::string victim = home.File("ajeno.txt");
        testsupport::WriteFile(victim, "ajeno\n");
        // The victim is readable by all and, in the two other-owner cases, owned by uid 65534.
        // That is what the ownership check must refuse.
        ASSERT_EQ(chmod(victim.c_str(), 0644), 0);
        if (c.anotherOwner) {
            ASSERT_EQ(chown(victim.c_str(), 65534, 65534), 0);
        }
        const std::string logPath = home.File("sql.log");
        c.plant(logPath, victim);
        testsupport::ScopedEnv sqlLog("TARVOLIN_SQL_LOG", logPath);
        ui::ScriptedOperator op;
        DB_Dll db;
        db.gCnn.Open("Provider=SQLOLEDB;Data Source=:memory:");
        ::testing::internal::CaptureStderr();
        db.gCnn.Execute("CREATE TABLE T (A INT)");
        db.gCnn.Execute("INSERT INTO T VALUES (1)");
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The expected text is the reason line once, then every statement with the same "Tarvolin:
        // " prefix.
        EXPECT_EQ(said, "Tarvolin: cannot write the statement log " + logPath + ": " + c.reason +
                            "\nTarvolin: CREATE TABLE T (A INT)\nTarvolin: INSERT INTO T VALUES (1)\n");
        // Neither the link nor the second name let anything be written into the victim.
        EXPECT_EQ(testsupport::ReadFile(victim), "ajeno\n");
        adodb::Recordset rs;
        // The count proves both statements ran even though the log was refused.
        rs.Open("SELECT COUNT(*) FROM T", db.gCnn);
        EXPECT_EQ(rs.Fields(std::size_t{0}).Value(), vb::Variant(1));
    }
}

// ---- Name helpers ------------------------------------------------------------------------------

TEST(DbDllNameHelpers, TakeNamesAndPathsApart) {
    struct Case {
        std::string name;
        std::function<std::string(std::string&)> helper;
        std::string input;
        std::string expected;        // when no error
        std::string inputAfter;      // the caller's variable afterwards
        // Error 5 is vb::kErrInvalidCall. The check at 453 compares against it.
        bool invalidCall = false;    // raises error 5
    };
    // Fixes the part argument, so each row can hold stSTF like the other one-argument helpers.
    const auto stSTF = [](int part) {
        return [part](std::string& s) { return DB_Dll::stSTF(s, part); };
    };
    // Helpers taking a const reference are wrapped so that any change to the caller's variable
    // would come only from stSTF or StripOwner.
    const auto byValue = [](std::string (*f)(const std::string&)) {
        return [f](std::string& s) { return f(s); };
    };
    // StripOwner takes the variable by reference, and its rows expect the owner gone from it
    // afterwards as well.
    const auto stripOwner = [](std::string& s) { return DB_Dll::StripOwner(s); };
    // Part 1 is the text after the first dot and part 0 the text before it. With two dots, part 0
    // returns the rest after the first dot and also writes it back. StripConnect cuts before "->",
    // raising when the arrow starts the text. StripBrackets drops the first and last characters,
    // so "[MI TABLA" loses its final A.
    const std::vector<Case> cases = {
        {"stSTF after the dot", stSTF(1), "dbo.TABLA", "TABLA", "dbo.TABLA"},
        {"stSTF before the dot", stSTF(0), "dbo.TABLA", "dbo", "dbo.TABLA"},
        {"stSTF no dot, after", stSTF(1), "TABLA", "TABLA", "TABLA"},
        {"stSTF no dot, before", stSTF(0), "TABLA", "", "TABLA", true},
        {"stSTF two dots", stSTF(0), "srv.dbo.TABLA", "dbo.TABLA", "dbo.TABLA"},
        {"AddBrackets blank", byValue(DB_Dll::AddBrackets), "MI TABLA", "[MI TABLA]", "MI TABLA"},
        {"AddBrackets bracketed", byValue(DB_Dll::AddBrackets), "[MI TABLA]", "[MI TABLA]", "[MI TABLA]"},
        {"AddBrackets plain", byValue(DB_Dll::AddBrackets), "TABLA", "TABLA", "TABLA"},
        {"StripConnect", byValue(DB_Dll::StripConnect), "TABLA -> Conexion", "TABLA", "TABLA -> Conexion"},
        {"StripConnect none", byValue(DB_Dll::StripConnect), "TABLA", "TABLA", "TABLA"},
        {"StripConnect second", byValue(DB_Dll::StripConnect), " ->X", "", " ->X"},
        {"StripConnect first", byValue(DB_Dll::StripConnect), "->X", "", "->X", true},
        {"StripBrackets", byValue(DB_Dll::StripBrackets), "[MI TABLA]", "MI TABLA", "[MI TABLA]"},
        {"StripBrackets unclosed", byValue(DB_Dll::StripBrackets), "[MI TABLA", "MI TABL", "[MI TABLA"},
        {"StripBrackets empty", byValue(DB_Dll::StripBrackets), "[]", "", "[]"},
        {"StripBrackets none", byValue(DB_Dll::StripBrackets), "TABLA", "TABLA", "TABLA"},
        {"StripBrackets lone", byValue(DB_Dll::StripBrackets), "[", "", "[", true},
        {"StripOwner", stripOwner, "dbo.TABLA", "TABLA", "TABLA"},
        {"StripOwner none", stripOwner, "TABLA", "TABLA", "TABLA"},
        {"StripFileName", byValue(DB_Dll::StripFileName), "C:\\dir\\sub\\file.txt", "C:\\dir\\sub",
         "C:\\dir\\sub\\file.txt"},
        {"StripFileName slash", byValue(DB_Dll::StripFileName), "/home/u/demo.db", "/home/u", "/home/u/demo.db"},
        {"StripFileName none", byValue(DB_Dll::StripFileName), "file.txt", "", "file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row works on its own copy, so a helper that writes back cannot change the case
        // table.
        std::string name = c.input;
        if (c.invalidCall) {
            try {
                c.helper(name);
                ADD_FAILURE() << "no error raised";
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.Number(), vb::kErrInvalidCall);
            }
        } else {
            EXPECT_EQ(c.helper(name), c.expected);
        }
        // The variable is checked even after an error, so a raising call must leave it as given.
        EXPECT_EQ(name, c.inputAfter);
    }
}

}  // namespace
}  // namespace foundation::testing
