/*
 * Parses ADO-style connection strings into key/value items, writes items back out with the quoting
 * the parser reads, and resolves a string into the engine to open: an SQLite file path, or an ODBC
 * connection string for Oracle or SQL Server. ReadValue and QuoteConnectionValue agree on quoting,
 * so a value written here reads back the same. The ODBC driver name comes from SetOdbcDriver, else
 * an environment variable, else FreeTDS, and FreeTDS is given UTF-8 as its client character set.
 */
#include "db/connstring.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>

#include "ascii.h"

namespace adodb {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads a value starting at text[pos] (blanks already skipped); leaves pos on
// the ";" that ends it, or at the end.
std::string ReadValue(std::string_view text, std::size_t& pos) {
    std::string value;
    // A leading double quote, single quote or open brace starts a quoted value. Inside it, the
    // closer written twice stands for one, so {a}}b} reads as a}b.
    const char open = pos < text.size() ? text[pos] : '\0';
    if (open == '"' || open == '\'' || open == '{') {
        const char close = open == '{' ? '}' : open;
        ++pos;
        while (pos < text.size()) {
            if (text[pos] == close) {
                if (pos + 1 < text.size() && text[pos + 1] == close) {
                    value += close;
                    pos += 2;
                    continue;
                }
                // A quote that is never closed reads to the end of the text.
                ++pos;
                break;
            }
            value += text[pos++];
        }
        // Anything between the closing quote and the ";" is kept as written.
        const std::size_t end = text.find(';', pos);
        // "ab" c; gives abc, because the trimmed text after the closing quote is appended.
        value += TrimBlanks(text.substr(pos, end == std::string_view::npos ? text.npos : end - pos));
        pos = end == std::string_view::npos ? text.size() : end;
        return value;
    }
    // An unquoted value runs to the next ";" with surrounding blanks trimmed, so it cannot contain
    // a semicolon.
    const std::size_t end = text.find(';', pos);
    value = TrimBlanks(text.substr(pos, end == std::string_view::npos ? text.npos : end - pos));
    pos = end == std::string_view::npos ? text.size() : end;
    return value;
}

using Keys = std::span<const std::string_view>;

bool IsKey(std::string_view key, Keys names) {
    for (std::string_view n : names) {
        if (ascii::EqualsNoCase(key, n)) return true;
    }
    return false;
}

// Decided by name alone and without case: "Data.DB" counts, and the file need not exist.
bool NamesSqliteDatabase(std::string_view value) {
    return value == ":memory:" || ascii::EndsWithNoCase(value, ".db") ||
           ascii::EndsWithNoCase(value, ".sqlite") || ascii::EndsWithNoCase(value, ".sqlite3");
}

constexpr std::string_view kUserKeys[] = {"User Id", "User ID", "UserId", "UID",
                                                                 "User"};
constexpr std::string_view kPasswordKeys[] = {"Password", "PWD"};
constexpr std::string_view kServerKeys[] = {"Server", "Data Source", "Address",
                                                                   "Addr", "Network Address"};
constexpr std::string_view kDatabaseKeys[] = {"Database", "Initial Catalog"};
// Keys of the OLE DB providers that mean nothing to an ODBC driver.
constexpr std::string_view kOleDbOnlyKeys[] = {
    "Provider", "Persist Security Info", "Integrated Security", "Extended Properties",
    "OLE DB Services", "Mode", "Use Procedure for Prepare", "Auto Translate", "Packet Size",
    "Network Library", "Current Language"};

std::optional<std::string> FindValue(const std::vector<ConnectionStringItem>& items, Keys keys) {
    // Keys are tried in the given order, and the first key present wins. For that key the last
    // matching item wins, since the inner loop keeps overwriting: "User=b;UID=a;UID=c" with
    // kUserKeys gives c.
    for (std::string_view key : keys) {
        const ConnectionStringItem* found = nullptr;
        for (const ConnectionStringItem& item : items) {
            if (ascii::EqualsNoCase(item.Key, key)) found = &item;
        }
        if (found) return found->Value;
    }
    return std::nullopt;
}

// FreeTDS's key for the character set the program reads and writes.
constexpr std::string_view kFreeTdsCharsetKey = "ClientCharset";

// A driver named as FreeTDS's is registered, or by its library's file.
bool IsFreeTds(std::string_view driver) {
    // Matched as a substring, without case, anywhere in the driver name or path.
    return ascii::ContainsNoCase(driver, "FreeTDS") || ascii::ContainsNoCase(driver, "libtdsodbc");
}

// The value in braces, every "}" doubled.
std::string Braced(std::string_view value) {
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        if (c == '}') quoted += '}';
    }
    quoted += '}';
    return quoted;
}

}  // namespace

std::vector<ConnectionStringItem> ParseConnectionString(std::string_view text) {
    std::vector<ConnectionStringItem> items;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eq = text.find('=', pos);
        const std::size_t semi = text.find(';', pos);
        // A part with no "=" before its ";" is skipped; if no ";" follows either, parsing stops.
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            if (semi == std::string_view::npos) break;
            pos = semi + 1;  // a part without "=": ignored
            continue;
        }
        ConnectionStringItem item;
        // Keys are trimmed of blanks, and an empty key is dropped below. Duplicate keys are all
        // kept, in order: "Server=x; UID = sa ;foo;" gives Server=x and UID=sa.
        item.Key = TrimBlanks(text.substr(pos, eq - pos));
        pos = eq + 1;
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        item.Value = ReadValue(text, pos);
        if (pos < text.size()) ++pos;  // the ";"
        if (!item.Key.empty()) items.push_back(std::move(item));
    }
    return items;
}

std::optional<std::string> FindConnectionValue(const std::vector<ConnectionStringItem>& items,
                                               std::initializer_list<std::string_view> keys) {
    // Uses the same lookup as FindValue, where the first key present wins.
    return FindValue(items, Keys(keys.begin(), keys.size()));
}

std::string QuoteConnectionValue(std::string_view value) {
    // Braces are needed for leading or trailing blanks and for any quote, brace or semicolon:
    // "a;b" becomes {a;b} and x} becomes {x}}}. An empty value is written bare.
    bool needs = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    for (char c : value) {
        if (c == ';' || c == '"' || c == '\'' || c == '{' || c == '}') needs = true;
    }
    return needs ? Braced(value) : std::string(value);
}

// Each item ends with ";", the last one too.
std::string BuildConnectionString(const std::vector<ConnectionStringItem>& items) {
    std::string text;
    for (const ConnectionStringItem& item : items) {
        text += item.Key;
        text += '=';
        text += QuoteConnectionValue(item.Value);
        text += ';';
    }
    return text;
}

ConnectionTarget ResolveConnectionString(std::string_view connectionString, std::string_view user,
                                         std::string_view password) {
    const std::vector<ConnectionStringItem> items = ParseConnectionString(connectionString);
    ConnectionTarget target;

    // The first of these keys that names an SQLite file selects SQLite. A relative path is made
    // absolute against the current directory, while :memory: is kept as is.
    for (std::string_view key : {"Database", "Initial Catalog", "Data Source"}) {
        const std::optional<std::string> value = FindConnectionValue(items, {key});
        if (value && NamesSqliteDatabase(*value)) {
            target.Engine = EngineKind::Sqlite;
            target.Dialect = Dialect::Sqlite;
            target.Target = *value == ":memory:" ? *value : std::filesystem::absolute(*value).string();
            return target;
        }
    }

    // A user or password passed as an argument overrides the one in the string; an empty argument
    // means the string's own is used.
    const std::optional<std::string> userValue =
        user.empty() ? FindValue(items, kUserKeys) : std::string(user);
    const std::optional<std::string> passwordValue =
        password.empty() ? FindValue(items, kPasswordKeys) : std::string(password);
    target.Engine = EngineKind::Odbc;

    const std::optional<std::string> provider = FindConnectionValue(items, {"Provider"});
    // An Oracle OLE DB provider becomes an ODBC DSN named by Data Source, with the user and
    // password as UID and PWD; every other key is dropped.
    if (provider && ascii::ContainsNoCase(*provider, "OraOLEDB")) {
        target.Dialect = Dialect::Oracle;
        target.Target = BuildConnectionString({{"DSN", FindConnectionValue(items, {"Data Source"}).value_or("")},
                                               {"UID", userValue.value_or("")},
                                               {"PWD", passwordValue.value_or("")}});
        return target;
    }

    target.Dialect = Dialect::SqlServer;
    // When a DSN or Driver is already given, the string is kept verbatim unless a credential
    // argument was passed. In that case every user and password key is replaced by one UID and one
    // PWD.
    if (FindConnectionValue(items, {"DSN", "Driver"})) {
        if (user.empty() && password.empty()) {
            target.Target = std::string(connectionString);
            return target;
        }
        std::vector<ConnectionStringItem> kept;
        for (const ConnectionStringItem& item : items) {
            if (!IsKey(item.Key, kUserKeys) && !IsKey(item.Key, kPasswordKeys)) kept.push_back(item);
        }
        if (userValue) kept.push_back({"UID", *userValue});
        if (passwordValue) kept.push_back({"PWD", *passwordValue});
        target.Target = BuildConnectionString(kept);
        return target;
    }

    // Otherwise an ODBC string is built for the configured driver: Server, Database, UID and PWD
    // first, then the other keys except OLE DB-only ones. "Provider=SQLOLEDB;Data
    // Source=srv;Initial Catalog=db;User ID=sa;Password=x" with FreeTDS becomes
    // "Driver={FreeTDS};Server=srv;Database=db;UID=sa;PWD=x;ClientCharset=UTF-8;".
    const std::string driver = OdbcDriver();
    const std::string odbc = "Driver=" + Braced(driver) + ";";
    std::vector<ConnectionStringItem> parts;
    if (auto server = FindValue(items, kServerKeys)) parts.push_back({"Server", *server});
    if (auto database = FindValue(items, kDatabaseKeys)) parts.push_back({"Database", *database});
    if (userValue) parts.push_back({"UID", *userValue});
    if (passwordValue) parts.push_back({"PWD", *passwordValue});
    for (const ConnectionStringItem& item : items) {
        if (!IsKey(item.Key, kUserKeys) && !IsKey(item.Key, kPasswordKeys) && !IsKey(item.Key, kServerKeys) &&
            !IsKey(item.Key, kDatabaseKeys) && !IsKey(item.Key, kOleDbOnlyKeys) &&
            !ascii::EqualsNoCase(item.Key, kFreeTdsCharsetKey)) {
            parts.push_back(item);
        }
    }
    // The program's texts are UTF-8: FreeTDS otherwise takes the station's
    // locale, and accents go and come garbled under any other.
    if (IsFreeTds(driver)) parts.push_back({std::string(kFreeTdsCharsetKey), "UTF-8"});
    target.Target = odbc + BuildConnectionString(parts);
    return target;
}

namespace {
std::optional<std::string>& DriverSetting() {
    // A function-local static, made on first use, so no global initialisation order matters.
    static std::optional<std::string> setting;
    return setting;
}
}  // namespace

std::string OdbcDriver() {
    // An empty setting counts as none, so SetOdbcDriver("") brings back the environment and
    // default lookup; an empty environment variable is likewise ignored.
    if (DriverSetting() && !DriverSetting()->empty()) return *DriverSetting();
    if (const char* env = std::getenv("TARVOLIN_ODBC_DRIVER"); env && *env) return env;
    return "FreeTDS";
}

void SetOdbcDriver(std::string driver) { DriverSetting() = std::move(driver); }

}  // namespace adodb
