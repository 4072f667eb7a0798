// Connection strings: parsing, quoting, and the engine each string leads to.
#include "db/connstring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

using adodb::ConnectionStringItem;
using adodb::Dialect;
using adodb::EngineKind;

// Parses the whole text, then looks up one key; an absent key yields "<missing>", so it can be
// told apart from an empty value such as "Pwd=;UID=x", which yields "".
std::string Value(const std::string& text, std::string_view key) {
    return adodb::FindConnectionValue(adodb::ParseConnectionString(text), {key}).value_or("<missing>");
}

// Keys match in any case, and spaces around keys and unquoted values are trimmed ("  Server  =
// srv1  ;" gives srv1). Double quotes, single quotes and braces keep semicolons and spaces, and a
// doubled closing mark stands for one ("{a;b}}c}" gives "a;b}c"). A part with no '=' is skipped,
// and when a key repeats, the last value wins.
TEST(ConnectionStringParse, KeysAreTrimmedAndFoundWithoutRegardToCase) {
    struct Case {
        std::string text;
        std::string key;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"PROVIDER=SQLOLEDB;Server=srv;Database =D;UId=u;Pwd=p", "database", "D"},
        {"PROVIDER=SQLOLEDB;Server=srv;Database =D;UId=u;Pwd=p", "UID", "u"},
        {"  Server  =  srv1  ;", "server", "srv1"},
        {"Pwd=\"a;b\";UID=x", "PWD", "a;b"},
        {"Pwd='it''s';UID=x", "pwd", "it's"},
        {"Pwd=\"say \"\"hi\"\"\"", "pwd", "say \"hi\""},
        {"Pwd={a;b}}c};UID=x", "pwd", "a;b}c"},
        {"Pwd={ padded };UID=x", "pwd", " padded "},
        {"Pwd=;UID=x", "pwd", ""},
        {"novalue;Server=s", "server", "s"},
        {"Server=first;Server=last", "server", "last"},
        {"Data Source=C:\\dir\\x.db", "data source", "C:\\dir\\x.db"},
    };
    for (const Case& c : cases) {
        // Streaming the text names the failing case, since every case runs through this one check.
        EXPECT_EQ(Value(c.text, c.key), c.value) << c.text;
    }
    EXPECT_EQ(Value("Server=s", "Database"), "<missing>");
}

// Braces are added only for a semicolon, a leading or trailing blank, a quote, an apostrophe or a
// brace; blanks inside alone leave the value bare. Each closing brace is doubled, so "{x}" becomes
// "{" + "{x}}" + "}", that is "{{x}}}".
TEST(ConnectionStringQuote, QuotesOnlyWhenNeededAndRoundTrips) {
    struct Case {
        std::string value;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"", ""},
        {"with blank inside", "with blank inside"},
        {"a;b", "{a;b}"},
        {" lead", "{ lead}"},
        {"trail ", "{trail }"},
        {"it's", "{it's}"},
        {"say \"x\"", "{say \"x\"}"},
        {"a}b", "{a}}b}"},
        {"{x}", "{{x}}}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adodb::QuoteConnectionValue(c.value), c.quoted) << c.value;
        // Placing the quoted value between other pairs shows the parser gives back exactly the
        // value and that the value does not absorb the Server pair that follows it.
        const std::string text = "UID=u;PWD=" + adodb::QuoteConnectionValue(c.value) + ";Server=s";
        EXPECT_EQ(Value(text, "PWD"), c.value) << text;
        EXPECT_EQ(Value(text, "Server"), "s") << text;
    }
}

TEST(ConnectionStringQuote, SemicolonInPasswordCannotAddKeys) {
    const std::string password = "x;Server=evil;Database=other";
    const auto items = adodb::ParseConnectionString(
        adodb::BuildConnectionString({{"Server", "good"}, {"PWD", password}, {"Database", "db"}}));
    // Exactly three items proves the semicolons inside the quoted password did not add Server or
    // Database pairs of their own.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(adodb::FindConnectionValue(items, {"Server"}), "good");
    EXPECT_EQ(adodb::FindConnectionValue(items, {"PWD"}), password);
    EXPECT_EQ(adodb::FindConnectionValue(items, {"Database"}), "db");
}

// Each test starts with TARVOLIN_ODBC_DRIVER unset, so the FreeTDS default applies. TearDown
// clears any SetOdbcDriver setting so it cannot reach later tests.
class ConnectionStringResolve : public ::testing::Test {
protected:
    testsupport::ScopedEnv env_{"TARVOLIN_ODBC_DRIVER", std::nullopt};
    void TearDown() override { adodb::SetOdbcDriver(""); }
};

TEST_F(ConnectionStringResolve, PicksEngineAndDialect) {
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::string text;
        EngineKind engine;
        Dialect dialect;
        std::string target;
    };
    // A file ending .db, .SQLite or .sqlite3, or ":memory:", under Database, Initial Catalog or
    // Data Source picks SQLite; a relative name is joined to the working folder. The Oracle
    // provider maps Data Source to DSN. An unquoted "Password=ti;ger" splits, so PWD is "ti" and
    // the keyless "ger" is dropped; quoted, it survives as {ti;ger}. A string already naming DSN
    // or Driver passes through unchanged, with no trailing semicolon added. SQLOLEDB strings are
    // rebuilt for the ODBC driver with renamed keys, extra keys such as Port kept, and
    // ClientCharset appended.
    const std::vector<Case> cases = {
        {"Database=demo.db", EngineKind::Sqlite, Dialect::Sqlite, cwd + "/demo.db"},
        {"Initial Catalog=/data/x.SQLite", EngineKind::Sqlite, Dialect::Sqlite, "/data/x.SQLite"},
        {"Provider=SQLOLEDB;Data Source=/d/a.sqlite3", EngineKind::Sqlite, Dialect::Sqlite, "/d/a.sqlite3"},
        {"Data Source=:memory:", EngineKind::Sqlite, Dialect::Sqlite, ":memory:"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=ti;ger", EngineKind::Odbc,
         Dialect::Oracle, "DSN=ORCL;UID=scott;PWD=ti;"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=\"ti;ger\"", EngineKind::Odbc,
         Dialect::Oracle, "DSN=ORCL;UID=scott;PWD={ti;ger};"},
        {"DSN=mine;UID=a;PWD=b", EngineKind::Odbc, Dialect::SqlServer, "DSN=mine;UID=a;PWD=b"},
        {"Driver={Other};Server=s", EngineKind::Odbc, Dialect::SqlServer, "Driver={Other};Server=s"},
        {"PROVIDER=SQLOLEDB;Server=srv;Database =Empresa;UId=u;Pwd=p", EngineKind::Odbc, Dialect::SqlServer,
         "Driver={FreeTDS};Server=srv;Database=Empresa;UID=u;PWD=p;ClientCharset=UTF-8;"},
        {"Provider=SQLOLEDB;Data Source=srv,1433;Initial Catalog=E;User ID=u;Password=a;b;Port=1", EngineKind::Odbc,
         Dialect::SqlServer, "Driver={FreeTDS};Server=srv,1433;Database=E;UID=u;PWD=a;Port=1;ClientCharset=UTF-8;"},
    };
    for (const Case& c : cases) {
        const adodb::ConnectionTarget t = adodb::ResolveConnectionString(c.text);
        EXPECT_EQ(t.Engine, c.engine) << c.text;
        EXPECT_EQ(t.Dialect, c.dialect) << c.text;
        EXPECT_EQ(t.Target, c.target) << c.text;
    }
}

// A non-empty user argument replaces UID, and the password is quoted, so "p;Server=x" stays one
// value. An empty user keeps the string's UID. When both are empty and the string has neither, no
// UID or PWD is added.
TEST_F(ConnectionStringResolve, UserAndPasswordArgumentsOverrideAndAreQuoted) {
    EXPECT_EQ(adodb::ResolveConnectionString("Provider=SQLOLEDB;Server=s;Database=d;UID=old;PWD=old", "new",
                                             "p;Server=x")
                  .Target,
              "Driver={FreeTDS};Server=s;Database=d;UID=new;PWD={p;Server=x};ClientCharset=UTF-8;");
    EXPECT_EQ(adodb::ResolveConnectionString("DSN=mine;UID=old;PWD=old", "", "secret").Target,
              "DSN=mine;UID=old;PWD=secret;");
    EXPECT_EQ(adodb::ResolveConnectionString("Provider=SQLOLEDB;Server=s", "", "").Target,
              "Driver={FreeTDS};Server=s;ClientCharset=UTF-8;");
}

// The program's texts are UTF-8: its own FreeTDS connection asks for UTF-8,
// whatever the station's locale and whatever character set the string named.
// Another driver is not given FreeTDS's key, nor is a string that names its
// data source or driver itself.
TEST_F(ConnectionStringResolve, TheProgramsFreeTdsConnectionAsksForUtf8) {
    // A locale naming C and Latin-1 shows that the requested character set does not follow the
    // locale.
    const testsupport::ScopedEnv lang("LANG", "C");
    const testsupport::ScopedEnv lcAll("LC_ALL", "es_AR.ISO-8859-1");
    struct Case {
        const char* name;
        const char* driver;  // TARVOLIN_ODBC_DRIVER; empty for the default
        const char* text;
        const char* target;
    };
    // The second case drops both spellings of the string's own ClientCharset and emits a single
    // UTF-8 one. A driver given as the path to libtdsodbc.so still gets the key, while a different
    // driver name does not.
    const Case cases[] = {
        {"the default driver", "", "PROVIDER=SQLOLEDB;Server=srv;Database =E;UId=u;Pwd=p;",
         "Driver={FreeTDS};Server=srv;Database=E;UID=u;PWD=p;ClientCharset=UTF-8;"},
        {"a character set of the string's", "", "Server=srv;ClientCharset=ISO-8859-1;clientcharset=CP1252",
         "Driver={FreeTDS};Server=srv;ClientCharset=UTF-8;"},
        {"FreeTDS by its library", "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "Server=srv",
         "Driver={/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so};Server=srv;ClientCharset=UTF-8;"},
        {"another driver", "ODBC Driver 18 for SQL Server", "Server=srv",
         "Driver={ODBC Driver 18 for SQL Server};Server=srv;"},
        {"a data source given", "", "DSN=mine;UID=a", "DSN=mine;UID=a"},
        {"a driver given", "", "Driver={FreeTDS};Server=s", "Driver={FreeTDS};Server=s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, the variable is restored after each case, so no case inherits
        // the previous case's driver.
        const testsupport::ScopedEnv driver("TARVOLIN_ODBC_DRIVER", std::string(c.driver));
        EXPECT_EQ(adodb::ResolveConnectionString(c.text).Target, c.target);
    }
}

TEST_F(ConnectionStringResolve, DriverComesFromSettingThenEnvironmentThenDefault) {
    // Precedence: the SetOdbcDriver setting, then the environment variable, then "FreeTDS".
    // Setting an empty name falls back to the environment, and leaving the block unsets the
    // variable, which brings back the default.
    EXPECT_EQ(adodb::OdbcDriver(), "FreeTDS");
    {
        testsupport::ScopedEnv env("TARVOLIN_ODBC_DRIVER", "ODBC Driver 18 for SQL Server");
        EXPECT_EQ(adodb::ResolveConnectionString("Server=s").Target,
                  "Driver={ODBC Driver 18 for SQL Server};Server=s;");
        adodb::SetOdbcDriver("Mine");
        EXPECT_EQ(adodb::OdbcDriver(), "Mine");
        adodb::SetOdbcDriver("");
        EXPECT_EQ(adodb::OdbcDriver(), "ODBC Driver 18 for SQL Server");
    }
    EXPECT_EQ(adodb::OdbcDriver(), "FreeTDS");
}

}  // namespace
