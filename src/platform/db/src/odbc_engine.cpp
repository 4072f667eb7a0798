/*
 * Connects to a database through the ODBC API and serves the Engine interface over it. Statements
 * run directly or prepared with bound parameters. Results are read column by column as text and
 * turned into Variants by the ADO type that each column's SQL type maps to. The tables and columns
 * rowsets are rebuilt from SQLTables and SQLColumns. Handle owns each ODBC handle and frees it
 * when it leaves scope, and each failing call goes through Check to RaiseFrom, which turns the
 * driver's diagnostics into vb::Error. OdbcEngine builds its environment, then its connection,
 * then a fresh statement handle for each call, and switches autocommit off for the length of a
 * transaction.
 */
#include "odbc_engine.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "ascii.h"
#include "engines.h"
#include "sql_tokens.h"

namespace adodb {
namespace odbc {

namespace {

// ---- Errors ---------------------------------------------------------------

struct Diagnostic {
    // Five-character SQLSTATE such as 42S02; its first two characters are the class that RaiseFrom
    // and ErrorNumberOf test.
    std::string state;
    // The driver's or server's own error number, passed on to vb::Error and compared with
    // kNativeRaised.
    long native = 0;
    std::string message;
};

// Reads records 1, 2, ... until SQLGetDiagRec stops succeeding (SQL_NO_DATA after the last one); a
// null handle yields no records.
std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Diagnostic> out;
    if (handle == SQL_NULL_HANDLE) return out;
    for (SQLSMALLINT rec = 1;; ++rec) {
        // Five characters of SQLSTATE plus the terminator.
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        // First try with a buffer of the ODBC maximum message length.
        std::string message(SQL_MAX_MESSAGE_LENGTH, '\0');
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRec(type, handle, rec, state, &native,
                                     reinterpret_cast<SQLCHAR*>(message.data()),
                                     static_cast<SQLSMALLINT>(message.size()), &length);
        // A longer message comes back cut, with a warning and its full length in `length`, so the
        // record is read again into length + 1 bytes: a 600-character message gets a 601-byte
        // buffer.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.assign(static_cast<std::size_t>(length) + 1, '\0');
            rc = SQLGetDiagRec(type, handle, rec, state, &native,
                               reinterpret_cast<SQLCHAR*>(message.data()),
                               static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        // Cuts the buffer to the reported length but never into the byte kept for the terminator,
        // so a negative length gives an empty message and an over-long report stays in range.
        message.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                             message.size() - 1));
        out.push_back({reinterpret_cast<const char*>(state), static_cast<long>(native), std::move(message)});
    }
    return out;
}

// Raises the handle's first error (warnings of class 01 only when there is
// nothing else, as for a driver the manager cannot load).
[[noreturn]] void RaiseFrom(SQLSMALLINT type, SQLHANDLE handle, const char* operation) {
    std::vector<Diagnostic> diags = ReadDiagnostics(type, handle);
    if (diags.empty()) {
        throw vb::Error(kErrFail, "el controlador ODBC falló sin decir por qué (" + std::string(operation) + ")", kSource);
    }
    // Starts from the first record and takes the first one whose class is not 01; when every
    // record is a warning, the first stands. With records 01000 then IM002, IM002 is raised.
    const Diagnostic* chosen = &diags.front();
    for (const Diagnostic& d : diags) {
        if (d.state.rfind("01", 0) != 0) {
            chosen = &d;
            break;
        }
    }
    // The error number comes from state and native code through ErrorNumberOf; the native code and
    // state travel with the error, where OdbcFailureReason can read them.
    throw vb::Error(ErrorNumberOf(chosen->state, chosen->native), chosen->message, kSource, chosen->native,
                    chosen->state);
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* operation) {
    // SQL_SUCCEEDED accepts SQL_SUCCESS and SQL_SUCCESS_WITH_INFO, so warnings pass; SQL_NO_DATA
    // counts as failure, which is why callers that expect it test for it before calling Check.
    if (!SQL_SUCCEEDED(rc)) RaiseFrom(type, handle, operation);
}

// ---- Handles --------------------------------------------------------------

// An ODBC handle, freed when it goes out of scope.
class Handle {
public:
    // A failed allocation leaves its diagnostics on the parent, so they are read with parentType;
    // the environment has no parent, so RaiseFrom finds nothing and raises its message without a
    // reason.
    Handle(SQLSMALLINT type, SQLHANDLE parent, SQLSMALLINT parentType) : type_(type) {
        SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
        if (!SQL_SUCCEEDED(rc)) {
            handle_ = SQL_NULL_HANDLE;
            RaiseFrom(parentType, parent, "SQLAllocHandle");
        }
    }
    // The source is left null so that only one of the two frees the handle; this lets NewStatement
    // and AllocateConnection return handles by value.
    Handle(Handle&& other) noexcept : type_(other.type_), handle_(std::exchange(other.handle_, nullptr)) {}
    ~Handle() {
        if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return handle_; }
    void Check(SQLRETURN rc, const char* operation) const { odbc::Check(rc, type_, handle_, operation); }

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// SQLExecDirect, SQLPrepare, SQLDriverConnect and the catalogue functions take their input text
// through non-const SQLCHAR pointers, hence the cast.
SQLCHAR* Text(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

// Lengths travel as SQLINTEGER; a statement longer than its maximum is refused rather than passed
// with a wrapped length.
SQLINTEGER TextLength(const std::string& s) {
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<SQLINTEGER>::max()))
        throw vb::Error(kErrFail, "la sentencia es demasiado larga", kSource);
    return static_cast<SQLINTEGER>(s.size());
}

// ---- Reading results ------------------------------------------------------

bool IsBinary(int adoType) {
    return adoType == adBinary || adoType == adVarBinary || adoType == adLongVarBinary;
}

// Types whose rowset of columns gives a maximum length.
bool HasMaximumLength(int adoType) {
    // Only these types get CHARACTER_MAXIMUM_LENGTH in the columns rowset; the others get Null
    // there.
    switch (adoType) {
    case adChar: case adVarChar: case adLongVarChar:
    case adWChar: case adVarWChar: case adLongVarWChar:
    case adBinary: case adVarBinary: case adLongVarBinary:
        return true;
    default:
        return false;
    }
}

// SQLDescribeCol's size is unsigned and may exceed long, so it is capped at LONG_MAX.
long ClampSize(SQLULEN size) {
    return size > static_cast<SQLULEN>(LONG_MAX) ? LONG_MAX : static_cast<long>(size);
}

// Fills the 1-based column's SQL type and size and returns its name. A name that fills the
// 128-byte buffer is read again into nameLength + 1 bytes; two tries are enough because the second
// buffer fits the length the first one reported.
std::string ColumnName(const Handle& stmt, SQLUSMALLINT column, SQLSMALLINT& sqlType, SQLULEN& size) {
    std::string name(128, '\0');
    SQLSMALLINT nameLength = 0, digits = 0, nullable = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        stmt.Check(SQLDescribeCol(stmt.get(), column, reinterpret_cast<SQLCHAR*>(name.data()),
                                  static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType, &size,
                                  &digits, &nullable),
                   "SQLDescribeCol");
        if (nameLength < static_cast<SQLSMALLINT>(name.size())) break;
        name.assign(static_cast<std::size_t>(nameLength) + 1, '\0');
    }
    name.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)),
                                      name.size() - 1));
    return name;
}

// The driver's own type name lets AdoTypeOf tell money apart from other types that report the same
// SQL type.
std::string ColumnTypeName(const Handle& stmt, SQLUSMALLINT column) {
    std::array<char, 256> buffer{};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLColAttribute(stmt.get(), column, SQL_DESC_TYPE_NAME, buffer.data(),
                                   static_cast<SQLSMALLINT>(buffer.size()), &length, nullptr);
    // A driver that cannot name the type leaves the SQL type to decide.
    if (!SQL_SUCCEEDED(rc)) return {};
    // Built from the terminated buffer, so a type name longer than 255 bytes comes back cut.
    return std::string(buffer.data());
}

// ODBC numbers columns from 1, so field i describes column i + 1.
std::vector<FieldInfo> DescribeColumns(const Handle& stmt, SQLSMALLINT count) {
    std::vector<FieldInfo> fields;
    fields.reserve(static_cast<std::size_t>(count));
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        FieldInfo field;
        field.Name = ColumnName(stmt, c, sqlType, size);
        field.Type = AdoTypeOf(sqlType, ColumnTypeName(stmt, c));
        field.DefinedSize = ClampSize(size);
        fields.push_back(std::move(field));
    }
    return fields;
}

// The whole value of one column of the current row, read in pieces; nullopt
// for Null. Text comes as the driver's narrow characters (UTF-8), binary
// columns as their bytes.
std::optional<std::string> ReadColumn(const Handle& stmt, SQLUSMALLINT column, bool binary) {
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_CHAR;
    std::array<char, 4096> buffer;
    // Room for data in one piece: text pieces end with a terminator.
    const SQLLEN room = static_cast<SQLLEN>(buffer.size()) - (binary ? 0 : 1);
    std::string value;
    for (;;) {
        SQLLEN indicator = 0;
        // Each call returns the next piece of the same column; once the last piece has been read,
        // the driver answers SQL_NO_DATA.
        SQLRETURN rc = SQLGetData(stmt.get(), column, cType, buffer.data(),
                                  static_cast<SQLLEN>(buffer.size()), &indicator);
        if (rc == SQL_NO_DATA) break;  // every piece was read
        stmt.Check(rc, "SQLGetData");
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        // A piece is partial when the driver warns and the total left is unknown or more than
        // fits. With 10000 characters of text, the pieces are 4095, 4095, then 1810 with its exact
        // length, and the loop ends there.
        const bool truncated = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        std::size_t length;
        if (truncated) length = static_cast<std::size_t>(room);
        else if (indicator >= 0) length = static_cast<std::size_t>(indicator);
        else length = binary ? 0 : std::strlen(buffer.data());  // a driver that gave no length
        value.append(buffer.data(), length);
        // A complete piece ends the column.
        if (!truncated) break;
    }
    return value;
}

// Reads every row of the statement's current result.
ResultSet ReadResult(const Handle& stmt, SQLSMALLINT columns) {
    ResultSet result;
    result.fields = DescribeColumns(stmt, columns);
    for (;;) {
        // Rows are fetched one at a time, and each row's columns are then read with SQLGetData
        // from left to right.
        SQLRETURN rc = SQLFetch(stmt.get());
        if (rc == SQL_NO_DATA) break;
        stmt.Check(rc, "SQLFetch");
        std::vector<vb::Variant> row;
        row.reserve(result.fields.size());
        for (std::size_t i = 0; i < result.fields.size(); ++i) {
            const int type = result.fields[i].Type;
            std::optional<std::string> text = ReadColumn(stmt, static_cast<SQLUSMALLINT>(i + 1), IsBinary(type));
            // Null stays Null; any other value is converted by the column's ADO type, and text
            // that does not parse stays text.
            row.push_back(text ? ValueOf(type, std::move(*text)) : vb::Variant(vb::Null));
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

// Moves past the statement's remaining results so that a failure later in a
// batch is raised rather than lost.
void DrainResults(const Handle& stmt) {
    for (;;) {
        // A successful call moves to the next result and skips any rows it has; SQL_NO_DATA means
        // none remains.
        SQLRETURN rc = SQLMoreResults(stmt.get());
        if (rc == SQL_NO_DATA) return;
        stmt.Check(rc, "SQLMoreResults");
    }
}

// ---- Conversions ----------------------------------------------------------

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one integer within int64; a leading '+', spaces or anything after the
    // digits fail, since from_chars accepts only a leading '-'.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseDouble(std::string_view text) {
    double value = 0;
    // Same rules as ParseInteger; from_chars reads '.' as the point whatever the locale, and it
    // also takes exponents, inf and nan.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// An amount written with a point and any number of decimals, read exactly
// and rounded to four decimals, halves to even; nullopt when it is not one
// or does not fit.
std::optional<vb::Currency> ParseCurrency(std::string_view text) {
    // Builds the amount in whole ten-thousandths (ticks) from the digits before the point and the
    // first four after it: "12.3456789" gives 123456, with 7 as the first dropped digit and 89 as
    // the rest.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // The magnitude may reach 2^63 for a negative amount but only 2^63 - 1 otherwise, so the most
    // negative Currency fits while its positive mirror does not.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t ticks = 0;
    auto push = [&](int digit) {
        // A digit is refused when ticks * 10 + digit would pass the limit; the test comes before
        // the multiplication, so the unsigned value never wraps.
        if (ticks > (limit - static_cast<std::uint64_t>(digit)) / 10) return false;
        ticks = ticks * 10 + static_cast<std::uint64_t>(digit);
        return true;
    };
    bool anyDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        anyDigit = true;
        if (!push(text[i] - '0')) return std::nullopt;
    }
    int decimals = 0, firstDropped = 0;
    bool restNonZero = false;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            anyDigit = true;
            const int digit = text[i] - '0';
            if (decimals < 4) {
                if (!push(digit)) return std::nullopt;
                ++decimals;
            } else if (decimals == 4) {
                firstDropped = digit;
                ++decimals;
            } else if (digit != 0) {
                restNonZero = true;
            }
        }
    }
    // Any character left unread sends the whole text through a double: an exponent as in "1e3",
    // but also spaces or a second point, which ParseDouble then refuses.
    if (i != text.size()) {
        // Scientific notation: through a double.
        std::optional<double> d = ParseDouble(text);
        // Only values strictly inside ±9.2e14 are converted, within Currency's range of about
        // ±9.22e14; NaN fails both comparisons and is refused.
        if (!d || !(*d > -9.2e14 && *d < 9.2e14)) return std::nullopt;
        return vb::Currency::FromDouble(*d);
    }
    // Empty text, a lone sign or a lone point has no digit and is no amount.
    if (!anyDigit) return std::nullopt;
    // Scales to four decimals: "12.5" holds 125 after one decimal and becomes 125000.
    for (; decimals < 4; ++decimals)
        if (!push(0)) return std::nullopt;
    // Rounds half to even on the first dropped digit: "0.00005" gives 0 because ticks is even,
    // "0.00015" gives 2, and "0.000051" gives 1.
    if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || ticks % 2 == 1))) {
        // Rounding up from the limit would overflow, so such a value is refused.
        if (ticks == limit) return std::nullopt;
        ++ticks;
    }
    // Negation in two's complement, so a magnitude of 2^63 gives the most negative int64 without
    // signed overflow.
    const std::int64_t signedTicks =
        negative ? static_cast<std::int64_t>(~ticks + 1) : static_cast<std::int64_t>(ticks);
    return vb::Currency::FromTicks(signedTicks);
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (also with "T") or a time
// "HH:MM[:SS[.fff]]" on day 0, as drivers write dates and times.
std::optional<vb::Date> ParseDateTime(std::string_view text) {
    // A time alone is told by a colon in third place, as in "13:45", and is put on 1899-12-30;
    // FromIso decides what else it accepts.
    const bool timeOnly = text.size() >= 3 && text[2] == ':';
    return vb::Date::FromIso(timeOnly ? "1899-12-30 " + std::string(text) : std::string(text));
}

std::optional<bool> ParseBoolean(std::string_view text) {
    if (text == "1" || text == "true" || text == "True" || text == "TRUE") return true;
    if (text == "0" || text == "false" || text == "False" || text == "FALSE") return false;
    // Any other number is true unless it is zero, such as "-1" or "2.5".
    if (std::optional<double> d = ParseDouble(text)) return *d != 0;
    return std::nullopt;
}

// ---- Bound values -----------------------------------------------------------

// Where a bound value lives until its statement has run.
struct BoundValue {
    // Holds text, a Currency's decimal text, and for Null the pointer the driver receives.
    std::string text;
    SQLBIGINT integer = 0;
    double real = 0;
    unsigned char bit = 0;
    SQL_TIMESTAMP_STRUCT stamp{};
    // Byte count or SQL_NULL_DATA; the driver reads it at execution, so it must stay where it is
    // as well.
    SQLLEN indicator = 0;
};

// Texts longer than this go as long text (SQL Server's limit for varchar).
constexpr std::size_t kLongestVarchar = 8000;

// Binds one value: Null, a boolean as a bit, whole numbers and doubles as
// such, a date as a timestamp, a Currency exactly as decimal text, text as
// the driver's narrow characters.
void Bind(const Handle& stmt, SQLUSMALLINT index, const vb::Variant& value, BoundValue& b) {
    // The defaults serve Null and text: character data sent to a varchar parameter.
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN size = 1;
    SQLPOINTER data = nullptr;
    SQLLEN length = 0;
    // Empty and Null both bind as SQL Null, which the indicator alone carries.
    if (value.IsEmpty() || value.IsNull()) {
        b.indicator = SQL_NULL_DATA;
        data = b.text.data();
    } else if (value.IsBool()) {
        b.bit = std::get<bool>(value.Get()) ? 1 : 0;
        cType = SQL_C_BIT, sqlType = SQL_BIT, data = &b.bit;
    } else if (value.IsInteger()) {
        b.integer = std::get<std::int64_t>(value.Get());
        // 19 digits, the precision of a 64-bit integer.
        cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, size = 19, data = &b.integer;
    } else if (value.IsDouble()) {
        b.real = std::get<double>(value.Get());
        cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, size = 15, data = &b.real;
    } else if (value.IsDate()) {
        const vb::DateParts p = std::get<vb::Date>(value.Get()).Parts();
        // Fractions of a second are not passed: the fraction field is 0.
        b.stamp = {static_cast<SQLSMALLINT>(p.year), static_cast<SQLUSMALLINT>(p.month), static_cast<SQLUSMALLINT>(p.day),
                   static_cast<SQLUSMALLINT>(p.hour), static_cast<SQLUSMALLINT>(p.minute),
                   static_cast<SQLUSMALLINT>(p.second), 0};
        cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, size = 19, data = &b.stamp;
    } else {
        if (value.IsCurrency()) {
            // A Currency goes as text such as "-12.5" into a DECIMAL(19,4), so no binary double
            // rounds it on the way.
            b.text = PlainNumber(value);
            sqlType = SQL_DECIMAL, size = 19, digits = 4;
        } else {
            b.text = std::get<std::string>(value.Get());
            if (b.text.size() > kLongestVarchar) sqlType = SQL_LONGVARCHAR;
            // The column size is the text's length, but at least 1, so an empty string still has a
            // valid size.
            size = std::max<SQLULEN>(b.text.size(), 1);
        }
        // The driver takes the byte count from the indicator rather than looking for a terminator.
        b.indicator = length = static_cast<SQLLEN>(b.text.size());
        data = b.text.data();
    }
    stmt.Check(SQLBindParameter(stmt.get(), index, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, length,
                                &b.indicator),
               "SQLBindParameter");
}

// ---- Schema rowsets -------------------------------------------------------

// A restriction's text; nullopt when there is none.
std::optional<std::string> Restriction(const std::vector<vb::Variant>& restrictions, std::size_t index) {
    // A missing, Empty or Null restriction, or an empty text, means no restriction; Argument then
    // passes a null pointer.
    if (index >= restrictions.size()) return std::nullopt;
    const vb::Variant& v = restrictions[index];
    if (v.IsEmpty() || v.IsNull()) return std::nullopt;
    std::string text = vb::TextOf(v);
    if (text.empty()) return std::nullopt;
    return text;
}

// Catalogue arguments take the LIKE wild cards; an exact name escapes them.
std::string EscapePattern(const std::string& name, const std::string& escape) {
    // With no escape from the driver, names go unchanged, and '_' and '%' in them act as wild
    // cards.
    if (escape.empty()) return name;
    std::string out;
    for (char c : name) {
        if (c == '_' || c == '%' || escape.find(c) != std::string::npos) out += escape;
        out += c;
    }
    return out;
}

struct Argument {
    std::optional<std::string> text;
    // No text gives a null pointer with length 0, which the catalogue functions take as no
    // restriction.
    SQLCHAR* data() { return text ? Text(*text) : nullptr; }
    SQLSMALLINT length() const { return text ? static_cast<SQLSMALLINT>(text->size()) : 0; }
};

const vb::Variant& Cell(const std::vector<vb::Variant>& row, std::size_t index) {
    // A row shorter than asked reads as Null instead of going out of range.
    static const vb::Variant null(vb::Null);
    return index < row.size() ? row[index] : null;
}

std::optional<std::int64_t> IntegerOf(const vb::Variant& v) {
    if (v.IsInteger()) return std::get<std::int64_t>(v.Get());
    if (v.IsText()) return ParseInteger(std::get<std::string>(v.Get()));
    // A double is cut toward zero.
    if (v.IsDouble()) return static_cast<std::int64_t>(std::get<double>(v.Get()));
    return std::nullopt;
}

}  // namespace

// ---- Public helpers -------------------------------------------------------

int AdoTypeOf(int sqlType, std::string_view typeName) {
    // Only the type name's first word is compared, in lower case, so "Money" or "smallmoney NOT
    // NULL" also match.
    std::string name;
    for (char c : typeName) {
        if (c == '(' || c == ' ') break;
        name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // money and smallmoney become Currency whatever SQL type the driver gives for them; every
    // other type is told by its SQL type alone.
    if (name == "money" || name == "smallmoney") return adCurrency;
    switch (sqlType) {
    case SQL_SMALLINT: return adSmallInt;
    case SQL_INTEGER: return adInteger;
    case SQL_TINYINT: return adUnsignedTinyInt;
    case SQL_BIGINT: return adBigInt;
    case SQL_BIT: return adBoolean;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return adDouble;
    case SQL_DECIMAL: case SQL_NUMERIC: return adNumeric;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: case SQL_DATETIME: return adDBTimeStamp;
    case SQL_TYPE_DATE: return adDBDate;
    case SQL_TYPE_TIME: case SQL_TIME: return adDBTime;
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    // Any other SQL type, SQL_UNKNOWN_TYPE from Columns among them, reads as wide text.
    default: return adVarWChar;
    }
}

namespace {

// What the program speaks through ODBC, and what a product must name to take it.
constexpr std::string_view kOdbcDialects = "SQL Server, u Oracle con un servidor que empieza con \"#\"";

}  // namespace

std::optional<std::string> DialectRefusal(std::string_view product, Dialect dialect) {
    // The product's name only needs to contain the dialect's name, in any case: "Microsoft SQL
    // Server" passes for SqlServer.
    const std::string_view expected = dialect == Dialect::Oracle ? "Oracle" : "SQL Server";
    if (ascii::ContainsNoCase(product, expected)) return std::nullopt;
    // An empty product means the driver named none, since Info gives empty text when SQLGetInfo
    // fails.
    const std::string what = product.empty() ? "una base que el controlador no nombra"
                                             : "una base " + std::string(product);
    return "la conexión ODBC llega a " + what + ", no a " + std::string(expected) +
           ": el programa trabaja por ODBC sólo con " + std::string(kOdbcDialects);
}

long ErrorNumberOf(std::string_view sqlState, long native) {
    // kNativeRaised marks an error raised by the program's own SQL, whatever its state.
    if (native == kNativeRaised) return kErrRaised;
    // Class 23 is an integrity violation; 42S02 is tested before the rest of class 42, which, with
    // 37000, counts as syntax.
    if (sqlState.rfind("23", 0) == 0) return kErrIntegrityViolation;
    if (sqlState == "42S02") return kErrNoTable;
    if (sqlState.rfind("42", 0) == 0 || sqlState == "37000") return kErrSyntax;
    return kErrFail;
}

// A batch is SQL, then a newline or semicolon, then more SQL; trivia and repeated separators do
// not count. "SELECT 1;" and ";SELECT 1" are no batch, while "SELECT 1; SELECT 2" is one.
bool IsBatch(std::string_view sql) {
    sql::Tokens tokens;
    try {
        tokens = sql::Tokenize(sql);
    } catch (const vb::Error&) {
        return false;
    }
    bool statement = false;  // SQL seen since the last separator
    bool separated = false;  // a separator after SQL
    for (const sql::Token& t : tokens) {
        if (t.Is(sql::TokenKind::Newline) || t.Is(sql::TokenKind::Semicolon)) {
            separated = separated || statement;
        } else if (!t.IsTrivia()) {
            if (separated) return true;
            statement = true;
        }
    }
    return false;
}

// Turns a column's text into the Variant its ADO type calls for; text that a parser refuses comes
// back as text, so no value is lost.
vb::Variant ValueOf(int adoType, std::string text) {
    switch (adoType) {
    case adSmallInt: case adInteger: case adTinyInt: case adUnsignedTinyInt:
    case adUnsignedSmallInt: case adUnsignedInt: case adBigInt: case adUnsignedBigInt:
        // An integer beyond int64, such as a large unsigned bigint, falls back to a double.
        if (std::optional<std::int64_t> i = ParseInteger(text)) return *i;
        if (std::optional<double> d = ParseDouble(text)) return *d;
        break;
    case adBoolean:
        if (std::optional<bool> b = ParseBoolean(text)) return *b;
        break;
    // Numeric and decimal columns become doubles, not Currency: only the money types are read
    // exactly.
    case adSingle: case adDouble: case adNumeric: case adDecimal:
        if (std::optional<double> d = ParseDouble(text)) return *d;
        break;
    case adCurrency:
        if (std::optional<vb::Currency> c = ParseCurrency(text)) return *c;
        break;
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp:
        if (std::optional<vb::Date> d = ParseDateTime(text)) return *d;
        break;
    default:
        break;
    }
    return vb::Variant(std::move(text));
}

}  // namespace odbc

// ---- The engine -----------------------------------------------------------

namespace {

using odbc::Handle;

// The options SQL Server requires of a session that writes a table with a
// filtered index (the entry index of MV_ASIENTOS, db/sqlserver.sql). The
// ODBC log-in sets all but ARITHABORT, which follows ANSI_WARNINGS only in
// databases of compatibility level 90 or more; every one is set here, so
// that a server's or a data source's own defaults do not decide.
constexpr const char* kSqlServerSessionOptions =
    "SET ANSI_NULLS, ANSI_PADDING, ANSI_WARNINGS, ARITHABORT, CONCAT_NULL_YIELDS_NULL, QUOTED_IDENTIFIER ON; "
    "SET NUMERIC_ROUNDABORT OFF";

// One connection per engine; each call gets a statement handle of its own, freed when the call
// returns, so no cursor stays open between calls.
class OdbcEngine final : public Engine {
public:
    // Members are built in declaration order: env_ first, then dbc_ from it once
    // AllocateConnection has set the ODBC version.
    OdbcEngine(const std::string& connectionString, Dialect dialect, long commandTimeoutSeconds)
        : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE, SQL_HANDLE_ENV),
          dbc_(AllocateConnection(env_)),
          dialect_(dialect),
          timeout_(commandTimeoutSeconds) {
        // SQLDriverConnect takes the length as SQLSMALLINT, so a longer string is refused.
        if (connectionString.size() > static_cast<std::size_t>(SHRT_MAX))
            throw vb::Error(kErrFail, "la cadena de conexión es demasiado larga", odbc::kSource);
        dbc_.Check(SQLDriverConnect(dbc_.get(), nullptr, odbc::Text(connectionString),
                                    static_cast<SQLSMALLINT>(connectionString.size()), nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT),
                   "SQLDriverConnect");
        // Marks that SQLDisconnect is due at destruction.
        connected_ = true;
        // The escape that Pattern puts into catalogue arguments; it is empty when the driver
        // reports none.
        escape_ = Info(SQL_SEARCH_PATTERN_ESCAPE);
        product_ = Info(SQL_DBMS_NAME);
        // The session options go to any server whose name contains SQL Server, whatever dialect
        // the caller chose.
        if (!odbc::DialectRefusal(product_, Dialect::SqlServer)) ExecuteDirect(kSqlServerSessionOptions);
    }

    ~OdbcEngine() override {
        // An open transaction is rolled back before disconnecting; the results of both calls are
        // ignored, since a destructor cannot raise.
        if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
        if (connected_) SQLDisconnect(dbc_.get());
    }

    Dialect GetDialect() const override { return dialect_; }

    std::optional<std::string> DialectRefusal() const override { return odbc::DialectRefusal(product_, dialect_); }

    // A batch of several statements outside a transaction runs in one of its
    // own: the server goes on after a failing statement (a RAISERROR among
    // them), so only a rollback keeps the batch whole or not at all.
    long Execute(const std::string& sql) override {
        if (inTransaction_ || !odbc::IsBatch(sql)) return ExecuteDirect(sql);
        BeginTrans();
        long affected = 0;
        try {
            affected = ExecuteDirect(sql);
        } catch (...) {
            try {
                RollbackTrans();
            } catch (const vb::Error&) {
                // The batch's own error is the one to report.
            }
            // Raises the batch's own error again once the rollback has been tried.
            throw;
        }
        // A failing commit raises through EndTransaction and leaves the transaction open.
        CommitTrans();
        return affected;
    }

    long ExecuteBound(const std::string& sql, const std::vector<vb::Variant>& values) override {
        Handle stmt = NewStatement();
        stmt.Check(SQLPrepare(stmt.get(), odbc::Text(sql), odbc::TextLength(sql)), "SQLPrepare");
        SQLSMALLINT markers = 0;
        // A driver that cannot count the markers leaves the check to its execution.
        if (SQL_SUCCEEDED(SQLNumParams(stmt.get(), &markers)) && static_cast<std::size_t>(markers) != values.size()) {
            // A wrong count is raised before anything is bound, with 07002, the ODBC state for a
            // wrong number of parameters.
            throw vb::Error(kErrSyntax, sql::MarkersMismatch(static_cast<std::size_t>(markers), values.size()),
                            odbc::kSource, 0, "07002");
        }
        // The buffers stay where they are until the statement has run.
        std::vector<odbc::BoundValue> bound(values.size());
        // The vector was sized once before binding and never grows, so the addresses the driver
        // was given stay valid through SQLExecute.
        for (std::size_t i = 0; i < values.size(); ++i) odbc::Bind(stmt, static_cast<SQLUSMALLINT>(i + 1), values[i], bound[i]);
        // Counts the rows changed over every result of the statement.
        return RowsAffected(stmt, SQLExecute(stmt.get()), "SQLExecute");
    }

    ResultSet Query(const std::string& sql) override {
        Handle stmt = NewStatement();
        SQLRETURN rc = SQLExecDirect(stmt.get(), odbc::Text(sql), odbc::TextLength(sql));
        // The first result that has columns (a batch may count rows first).
        for (;;) {
            // SQL_NO_DATA from a result (a statement that returned nothing) moves on to the next
            // result instead of raising.
            if (rc != SQL_NO_DATA) {
                stmt.Check(rc, "SQLExecDirect");
                SQLSMALLINT columns = 0;
                stmt.Check(SQLNumResultCols(stmt.get(), &columns), "SQLNumResultCols");
                // The first result with columns is read whole and the rest are drained, so an
                // error in a later statement of the batch still raises.
                if (columns > 0) {
                    ResultSet result = odbc::ReadResult(stmt, columns);
                    odbc::DrainResults(stmt);
                    return result;
                }
            }
            rc = SQLMoreResults(stmt.get());
            // When no result has columns, the answer is an empty ResultSet with no fields.
            if (rc == SQL_NO_DATA) return {};
        }
    }

    void BeginTrans() override {
        // One transaction at a time: a second BeginTrans raises.
        if (inTransaction_) throw vb::Error(kErrFail, "ya hay una transacción en curso", odbc::kSource);
        // The flag is set only once autocommit is off, so a failed switch leaves no transaction
        // recorded.
        SetAutoCommit(false);
        inTransaction_ = true;
    }

    void CommitTrans() override { EndTransaction(SQL_COMMIT); }
    void RollbackTrans() override { EndTransaction(SQL_ROLLBACK); }
    bool InTransaction() const override { return inTransaction_; }

    ResultSet OpenSchema(int schema, const std::vector<vb::Variant>& restrictions) override {
        switch (schema) {
        case adSchemaTables: return Tables(restrictions);
        case adSchemaColumns: return Columns(restrictions);
        default:
            // Only the tables and columns rowsets are served; any other schema raises
            // kErrNotCapable.
            vb::RaiseStandard(kErrNotCapable, {}, odbc::kSource);
        }
    }

    // Takes effect for statements made after this call, since NewStatement reads it for each new
    // handle.
    void SetCommandTimeout(long seconds) override { timeout_ = seconds; }

private:
    // A text the driver tells of the connection; empty when it tells nothing.
    std::string Info(SQLUSMALLINT type) {
        // A value longer than 255 bytes comes back cut; the text is taken from the terminated
        // buffer.
        std::array<char, 256> text{};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), type, text.data(), static_cast<SQLSMALLINT>(text.size()), &length)))
            return {};
        return text.data();
    }

    long ExecuteDirect(const std::string& sql) {
        Handle stmt = NewStatement();
        return RowsAffected(stmt, SQLExecDirect(stmt.get(), odbc::Text(sql), odbc::TextLength(sql)), "SQLExecDirect");
    }

    static Handle AllocateConnection(const Handle& env) {
        // The ODBC 3 version is set on the environment before a connection handle is allocated
        // from it.
        env.Check(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  "SQLSetEnvAttr");
        return Handle(SQL_HANDLE_DBC, env.get(), SQL_HANDLE_ENV);
    }

    // The rows a statement changed, over all its results; a failure in any
    // of them raises.
    static long RowsAffected(const Handle& stmt, SQLRETURN rc, const char* operation) {
        // Sums SQLRowCount over the results, where -1 (unknown) or 0 adds nothing: a batch that
        // updates 3 rows and then inserts 1 gives 4.
        long affected = 0;
        for (;;) {
            // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
            if (rc != SQL_NO_DATA) {
                stmt.Check(rc, operation);
                SQLLEN rows = -1;
                if (SQL_SUCCEEDED(SQLRowCount(stmt.get(), &rows)) && rows > 0) affected += static_cast<long>(rows);
            }
            rc = SQLMoreResults(stmt.get());
            if (rc == SQL_NO_DATA) return affected;
        }
    }

    Handle NewStatement() {
        Handle stmt(SQL_HANDLE_STMT, dbc_.get(), SQL_HANDLE_DBC);
        // A driver without query timeouts runs the statement without one.
        if (timeout_ >= 0)
            SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout_)), 0);
        // Returned by move, so only the caller's Handle frees it.
        return stmt;
    }

    void SetAutoCommit(bool on) {
        dbc_.Check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
                   "SQLSetConnectAttr");
    }

    // Shared by commit and rollback; both are refused when no transaction is open.
    void EndTransaction(SQLSMALLINT completion) {
        if (!inTransaction_) throw vb::Error(kErrFail, "no hay ninguna transacción en curso", odbc::kSource);
        // A failed commit leaves the transaction open for a rollback.
        dbc_.Check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), completion), "SQLEndTran");
        // Cleared only after SQLEndTran succeeded; autocommit then comes back on for the
        // statements that follow.
        inTransaction_ = false;
        SetAutoCommit(true);
    }

    // Wild cards in a pattern argument are escaped, so a restriction matches exactly one name.
    odbc::Argument Pattern(const std::vector<vb::Variant>& restrictions, std::size_t index) const {
        std::optional<std::string> text = odbc::Restriction(restrictions, index);
        if (text) *text = odbc::EscapePattern(*text, escape_);
        return {std::move(text)};
    }

    // Restrictions: catalogue, schema, table, table type.
    ResultSet Tables(const std::vector<vb::Variant>& restrictions) {
        odbc::Argument catalog = Pattern(restrictions, 0);
        odbc::Argument schema = Pattern(restrictions, 1);
        odbc::Argument table = Pattern(restrictions, 2);
        // The table type is a list of types rather than a pattern, so it is not escaped.
        odbc::Argument type{odbc::Restriction(restrictions, 3)};
        Handle stmt = NewStatement();
        stmt.Check(SQLTables(stmt.get(), catalog.data(), catalog.length(), schema.data(), schema.length(),
                             table.data(), table.length(), type.data(), type.length()),
                   "SQLTables");
        // Only SQLTables' first four columns are read: catalogue, schema, name and type.
        ResultSet raw = odbc::ReadResult(stmt, 4);
        ResultSet result;
        // Fields under the names of the ADO tables rowset.
        result.fields = {{"TABLE_CATALOG", adVarWChar, 128},
                         {"TABLE_SCHEMA", adVarWChar, 128},
                         {"TABLE_NAME", adVarWChar, 128},
                         {"TABLE_TYPE", adVarWChar, 32}};
        for (auto& row : raw.rows) {
            // Keeps each row at exactly four values.
            row.resize(4, vb::Null);
            result.rows.push_back(std::move(row));
        }
        return result;
    }

    // Restrictions: catalogue, schema, table, column.
    ResultSet Columns(const std::vector<vb::Variant>& restrictions) {
        // Here the catalogue is a plain argument, not a pattern, so it goes unescaped.
        odbc::Argument catalog{odbc::Restriction(restrictions, 0)};
        odbc::Argument schema = Pattern(restrictions, 1);
        odbc::Argument table = Pattern(restrictions, 2);
        odbc::Argument column = Pattern(restrictions, 3);
        Handle stmt = NewStatement();
        stmt.Check(SQLColumns(stmt.get(), catalog.data(), catalog.length(), schema.data(), schema.length(),
                              table.data(), table.length(), column.data(), column.length()),
                   "SQLColumns");
        SQLSMALLINT count = 0;
        stmt.Check(SQLNumResultCols(stmt.get(), &count), "SQLNumResultCols");
        // SQLColumns may give more columns than the standard ones, so all are read and picked by
        // position below.
        ResultSet raw = odbc::ReadResult(stmt, count);
        ResultSet result;
        result.fields = {{"TABLE_CATALOG", adVarWChar, 128},    {"TABLE_SCHEMA", adVarWChar, 128},
                         {"TABLE_NAME", adVarWChar, 128},       {"COLUMN_NAME", adVarWChar, 128},
                         {"ORDINAL_POSITION", adUnsignedInt, 4}, {"DATA_TYPE", adUnsignedSmallInt, 2},
                         {"CHARACTER_MAXIMUM_LENGTH", adUnsignedInt, 4}, {"IS_NULLABLE", adBoolean, 2}};
        // SQLColumns' columns by position: 1-4 names, 5 DATA_TYPE, 6 TYPE_NAME,
        // 7 COLUMN_SIZE, 11 NULLABLE, 17 ORDINAL_POSITION.
        for (const auto& row : raw.rows) {
            // Cells are numbered from 0, so position 5 (DATA_TYPE) is index 4.
            const std::optional<std::int64_t> sqlType = odbc::IntegerOf(odbc::Cell(row, 4));
            const vb::Variant& typeName = odbc::Cell(row, 5);
            // A missing type passes SQL_UNKNOWN_TYPE, which AdoTypeOf reads as wide text unless
            // the type name says money.
            const int adoType = odbc::AdoTypeOf(sqlType ? static_cast<int>(*sqlType) : SQL_UNKNOWN_TYPE,
                                                typeName.IsText() ? std::get<std::string>(typeName.Get()) : "");
            const std::optional<std::int64_t> size = odbc::IntegerOf(odbc::Cell(row, 6));
            const std::optional<std::int64_t> nullable = odbc::IntegerOf(odbc::Cell(row, 10));
            const std::optional<std::int64_t> ordinal = odbc::IntegerOf(odbc::Cell(row, 16));
            // DATA_TYPE holds the ADO type, not the SQL one; the maximum length is given only for
            // text and binary types; IS_NULLABLE is true unless the driver says SQL_NO_NULLS, so
            // unknown nullability counts as nullable.
            result.rows.push_back({
                odbc::Cell(row, 0),
                odbc::Cell(row, 1),
                odbc::Cell(row, 2),
                odbc::Cell(row, 3),
                ordinal ? vb::Variant(*ordinal) : vb::Variant(vb::Null),
                vb::Variant(adoType),
                odbc::HasMaximumLength(adoType) && size ? vb::Variant(*size) : vb::Variant(vb::Null),
                vb::Variant(!nullable || *nullable != SQL_NO_NULLS),
            });
        }
        return result;
    }

    // Declared before dbc_, so the environment is built first and destroyed last, after the
    // connection allocated from it.
    Handle env_;
    Handle dbc_;
    Dialect dialect_;
    // Seconds set on each new statement; a negative value sets no timeout.
    long timeout_;
    bool connected_ = false;
    bool inTransaction_ = false;
    std::string escape_;
    std::string product_;  // the database the driver reaches, as it names it
};

}  // namespace

// Looks first at SQL Server's native numbers, then at SQLSTATEs that any driver may give; gives
// nullopt for the rest.
std::optional<std::string> OdbcFailureReason(const ProviderError& error) {
    const std::string& state = error.SQLState;
    // SQL Server's own numbers: a full data or log file, a read-only
    // database, a deadlock.
    switch (error.NativeError) {
    case 1105:
    case 9002: return "disco lleno";
    case 3906: return "la base es de sólo lectura";
    case 1205: return "la base canceló la operación por un bloqueo con otro usuario";
    default: break;
    }
    if (state == "HYT00" || state == "HYT01") return "se agotó el tiempo de espera de la base";
    // Class 08 is a connection error.
    if (state.rfind("08", 0) == 0) return "se perdió la conexión con la base";
    if (state == "40001") return "la base canceló la operación por un bloqueo con otro usuario";
    // An integrity violation brings the driver's own description along.
    if (state.rfind("23", 0) == 0) return "la base rechazó el cambio (" + error.Description + ")";
    return std::nullopt;
}

std::unique_ptr<Engine> OpenOdbcEngine(const std::string& odbcConnectionString, Dialect dialect,
                                       long commandTimeoutSeconds) {
    // Connecting happens in the constructor, so a failure raises here and no engine is returned.
    return std::make_unique<OdbcEngine>(odbcConnectionString, dialect, commandTimeoutSeconds);
}

}  // namespace adodb
