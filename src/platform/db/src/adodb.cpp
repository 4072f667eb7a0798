/*
 * Implements a small ADO-like layer over the database engines: Connection resolves a connection
 * string, opens an SQLite or ODBC engine, and sends statements, transaction steps and schema
 * requests through Guard, which clears and fills its Errors, logs the statement and refuses work
 * once a wait was given up. Query results arrive as a ResultSet held whole in memory. Recordset
 * wraps one with a cursor position, and Field reads the current row through a pointer to its
 * Recordset. Calls that need the engine raise the closed-object error until Open or Attach
 * succeeds, and each of those takes a new opening number.
 */
#include "db/adodb.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "ascii.h"
#include "db/connstring.h"
#include "db/wait_notice.h"
#include "engines.h"
#include "odbc_engine.h"
#include "sql_tokens.h"
#include "vb/regional.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace adodb {
namespace {

// The last opening number given out (Connection::OpeningId); connections
// of different threads may open at once.
std::atomic<std::uint64_t> lastOpeningId{0};

constexpr const char* kConnectionSource = "ADODB.Connection";
constexpr const char* kRecordsetSource = "ADODB.Recordset";

constexpr long kErrNoCurrentRecord = 3021;
constexpr long kErrItemNotFound = 3265;
constexpr long kErrObjectClosed = 3704;
constexpr long kErrObjectOpen = 3705;

[[noreturn]] void RaiseClosed(const char* source) { vb::RaiseStandard(kErrObjectClosed, {}, source); }

[[noreturn]] void RaiseOpen(const char* source) { vb::RaiseStandard(kErrObjectOpen, {}, source); }

[[noreturn]] void RaiseNoCurrentRecord() { vb::RaiseStandard(kErrNoCurrentRecord, {}, kRecordsetSource); }

[[noreturn]] void RaiseItemNotFound() { vb::RaiseStandard(kErrItemNotFound, {}, kRecordsetSource); }

// A bound value as the statement log shows it, in SQL's literal forms.
std::string LoggedValue(const vb::Variant& value) {
    // Empty and Null both log as NULL. Text is quoted with each ' doubled, so O'Hara logs as
    // 'O''Hara'; dates log as quoted ISO text, booleans as 1 or 0, and anything else goes through
    // PlainNumber.
    if (value.IsEmpty() || value.IsNull()) return "NULL";
    if (value.IsText()) return "'" + vb::Replace(std::get<std::string>(value.Get()), "'", "''") + "'";
    if (value.IsDate()) return "'" + std::get<vb::Date>(value.Get()).ToIso() + "'";
    if (value.IsBool()) return std::get<bool>(value.Get()) ? "1" : "0";
    return PlainNumber(value);
}

// Appends the values after an SQL comment marker, so the logged line still reads as the statement:
// "UPDATE t SET a=? WHERE b=?" with "O'Hara" and 5 logs as "UPDATE t SET a=? WHERE b=? --
// 'O''Hara', 5". With no values only " --" is added.
std::string LoggedStatement(const std::string& sql, const std::vector<vb::Variant>& values) {
    std::string text = sql + " --";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i == 0 ? " " : ", ") + LoggedValue(values[i]);
    return text;
}

}  // namespace

// vb::CStr follows the regional settings, so its regional decimal separator is turned into a dot;
// under a comma locale, 3.5 comes out of CStr as "3,5" and is returned as "3.5".
std::string PlainNumber(const vb::Variant& number) {
    return vb::Replace(vb::CStr(number), vb::GetRegional().decimalSeparator, ".");
}

// ---- Engine -------------------------------------------------------------------

long Engine::ExecuteBound(const std::string& sql, const std::vector<vb::Variant>& values) {
    // This base version runs a statement only when nothing is to be bound; with any value it
    // raises the not-capable error instead of running the SQL unbound.
    if (!values.empty()) {
        vb::RaiseStandard(kErrNotCapable, {}, kConnectionSource);
    }
    return Execute(sql);
}

ResultSet Engine::QueryBound(const std::string& sql, const std::vector<vb::Variant>& values) {
    // Same rule as ExecuteBound, for a query.
    if (!values.empty()) {
        vb::RaiseStandard(kErrNotCapable, {}, kConnectionSource);
    }
    return Query(sql);
}

// ---- Errors -------------------------------------------------------------------

const ProviderError& Errors::Item(std::size_t index) const {
    // An index at or past the count raises the subscript error rather than reading outside the
    // list.
    if (index >= items_.size()) vb::RaiseStandard(vb::kErrSubscript, {}, kConnectionSource);
    return items_[index];
}

// ---- Connection ---------------------------------------------------------------

Connection::Connection() = default;
Connection::~Connection() = default;

// Runs one operation: the provider errors are cleared first, the statement
// (when there is one) is logged, and a failure is added to Errors and thrown.
// A wait for other stations within it is over when it returns. Once the user
// gave up a wait (wait_notice.h) the operation fails at once, running and
// logging nothing, unless it `undoes` (a rollback).
template <class F>
auto Connection::Guard(const std::string& sql, F&& f, bool undoes) {
    // Held for the whole call, the handlers below included.
    const WaitingCall call;
    // Clearing first makes Errors describe only this operation, so a success leaves it empty.
    errors_.Clear();
    try {
        if (!undoes) {
            if (std::optional<vb::Error> refusal = GivenUpRefusal()) throw *refusal;
        }
        // Logging happens before the engine runs, so a failing statement is still in the log;
        // callers pass an empty string to log nothing.
        if (!sql.empty() && logger_) logger_(sql);
        return f();
    } catch (const vb::Error& e) {
        KeepGivenUpError(e);
        errors_.Add({e.Number(), e.Description(), e.Source(), e.SQLState(), e.NativeError()});
        throw;
    } catch (...) {
        // Any other exception is turned into a vb::Error by vb::CurrentError and that copy is
        // thrown, so callers of Guard only ever see vb::Error.
        vb::Error e = vb::CurrentError();
        KeepGivenUpError(e);
        errors_.Add({e.Number(), e.Description(), e.Source(), e.SQLState(), e.NativeError()});
        throw e;
    }
}

void Connection::Open(const std::string& connectionString, const std::string& user,
                      const std::string& password, long /*options*/) {
    Guard({}, [&] {
        // The already-open check runs inside Guard, so this error also lands in Errors.
        if (engine_) RaiseOpen(kConnectionSource);
        const ConnectionTarget target = ResolveConnectionString(connectionString, user, password);
        // Only the SQLite engine is given the tables registered by RequireTables; both engines get
        // the stored command timeout.
        std::unique_ptr<Engine> engine = target.Engine == EngineKind::Sqlite
                                             ? OpenSqliteEngine(target.Target, commandTimeout_, requiredTables_)
                                             : OpenOdbcEngine(target.Target, target.Dialect, commandTimeout_);
        // If the engine refuses the dialect, throwing destroys it through the local unique_ptr and
        // engine_ stays empty, so the connection is left closed.
        if (std::optional<std::string> refusal = engine->DialectRefusal()) {
            throw vb::Error(kErrFail, std::move(*refusal), odbc::kSource, 0, "HY000");
        }
        // The engine is kept and a fresh opening number taken only after every check passes; the
        // atomic increment gives distinct numbers even when threads open at once.
        engine_ = std::move(engine);
        connectionString_ = connectionString;
        openingId_ = ++lastOpeningId;
    });
}

// Drops the engine without touching Errors; closing a closed connection does nothing.
void Connection::Close() { engine_.reset(); }

// Adds each table not already listed, compared without case, so "Users" and "USERS" are kept once.
// The list is used at the next Open, and only for SQLite.
void Connection::RequireTables(const std::vector<std::string>& tables) {
    for (const std::string& table : tables) {
        const bool known = std::any_of(requiredTables_.begin(), requiredTables_.end(),
                                       [&](const std::string& t) { return ascii::EqualsNoCase(t, table); });
        if (!known) requiredTables_.push_back(table);
    }
}

int Connection::State() const { return engine_ ? adStateOpen : adStateClosed; }

Dialect Connection::GetDialect() const {
    // Unlike State, this needs an open connection.
    if (!engine_) RaiseClosed(kConnectionSource);
    return engine_->GetDialect();
}

void Connection::Execute(const std::string& sql, long& recordsAffected, long /*options*/) {
    // The statement text is logged as given, and recordsAffected is written only when the engine
    // returns.
    Guard(sql, [&] {
        if (!engine_) RaiseClosed(kConnectionSource);
        recordsAffected = engine_->Execute(sql);
    });
}

long Connection::Execute(const std::string& sql) {
    long affected = 0;
    Execute(sql, affected);
    return affected;
}

void Connection::Execute(const std::string& sql, const std::vector<vb::Variant>& values, long& recordsAffected) {
    // The logged text with its values is built only when a logger is set; otherwise the empty
    // string makes Guard log nothing.
    Guard(logger_ ? LoggedStatement(sql, values) : std::string(), [&] {
        if (!engine_) RaiseClosed(kConnectionSource);
        recordsAffected = engine_->ExecuteBound(sql, values);
    });
}

void Connection::BeginTrans() {
    Guard({}, [&] {
        if (!engine_) RaiseClosed(kConnectionSource);
        engine_->BeginTrans();
    });
}

void Connection::CommitTrans() {
    Guard({}, [&] {
        if (!engine_) RaiseClosed(kConnectionSource);
        engine_->CommitTrans();
    });
}

void Connection::RollbackTrans() {
    Guard(
        {},
        [&] {
            if (!engine_) RaiseClosed(kConnectionSource);
            engine_->RollbackTrans();
        },
        true);
}

// A closed connection counts as not in a transaction, without raising.
bool Connection::InTransaction() const { return engine_ && engine_->InTransaction(); }

ResultSet Connection::Query(const std::string& sql) {
    return Guard(sql, [&] {
        if (!engine_) RaiseClosed(kConnectionSource);
        return engine_->Query(sql);
    });
}

ResultSet Connection::Query(const std::string& sql, const std::vector<vb::Variant>& values) {
    return Guard(logger_ ? LoggedStatement(sql, values) : std::string(), [&] {
        if (!engine_) RaiseClosed(kConnectionSource);
        return engine_->QueryBound(sql, values);
    });
}

// A closed connection yields a default-constructed QueryCost instead of raising.
QueryCost Connection::LastQueryCost() const { return engine_ ? engine_->LastQueryCost() : QueryCost{}; }

std::optional<ChangeMark> Connection::CurrentChangeMark() {
    // Runs outside Guard, so it neither clears nor fills Errors. When the connection is closed or
    // a wait was given up, it returns no mark instead of raising.
    if (!engine_ || WaitGivenUp()) return std::nullopt;
    const WaitingCall call;
    std::optional<ChangeMark> mark = engine_->CurrentChangeMark();
    // Stamping the mark with this opening's number makes marks from different openings carry
    // different numbers.
    if (mark) mark->opening = openingId_;
    return mark;
}

bool Connection::ReadOnly() const { return engine_ && engine_->ReadOnly(); }

Recordset Connection::OpenSchema(int schema, const std::vector<vb::Variant>& restrictions) {
    return Guard({}, [&] {
        if (!engine_) RaiseClosed(kConnectionSource);
        Recordset rs;
        // Schema rows come back as a static, read-only recordset that is already open.
        rs.OpenResult(engine_->OpenSchema(schema, restrictions), adOpenStatic, adLockReadOnly);
        return rs;
    });
}

void Connection::SetCommandTimeout(long seconds) {
    // Stored so the next Open or Attach uses it, and applied to an open engine at once.
    commandTimeout_ = seconds;
    if (engine_) engine_->SetCommandTimeout(seconds);
}

// Unlike Open, this neither checks for an open engine nor goes through Guard: it replaces any
// current engine, and a null engine leaves the connection closed yet still takes a new opening
// number.
void Connection::Attach(std::unique_ptr<Engine> engine, std::string connectionString) {
    engine_ = std::move(engine);
    connectionString_ = std::move(connectionString);
    openingId_ = ++lastOpeningId;
    if (engine_) engine_->SetCommandTimeout(commandTimeout_);
}

// ---- Failure reasons ------------------------------------------------------------

std::string FailureReason(const ProviderError& error) {
    std::optional<std::string> reason;
    // The wording is chosen by which engine reported the failure. An ODBC failure with no known
    // reason, or one from any other source, falls back to the generic text with the provider's
    // description.
    if (error.Source == sql::kSqliteSource) {
        // The embedded engine's failures already say why in Spanish.
        reason = SqliteFailureReason(error).value_or(error.Description);
    } else if (error.Source == odbc::kSource) {
        reason = OdbcFailureReason(error);
    }
    return reason ? *reason : "error de la base de datos (" + error.Description + ")";
}

std::string FailureReason(const vb::Error& error) {
    // Copies the error's fields into a ProviderError, so both overloads share one path.
    return FailureReason({error.Number(), error.Description(), error.Source(), error.SQLState(), error.NativeError()});
}

// ---- Recordset ----------------------------------------------------------------

void Recordset::Open(const std::string& source, Connection& connection, int cursorType, int lockType,
                     long /*options*/) {
    Open(source, {}, connection, cursorType, lockType);
}

void Recordset::Open(const std::string& source, const std::vector<vb::Variant>& values, Connection& connection,
                     int cursorType, int lockType) {
    // Reopening an open recordset raises the already-open error before any query is sent.
    if (open_) RaiseOpen(kRecordsetSource);
    openFailure_.reset();
    // The bound form is used only when there are values, so engines that cannot bind still run
    // plain queries.
    ResultSet result = values.empty() ? connection.Query(source) : connection.Query(source, values);
    // A statement that returns no rows leaves the recordset closed.
    if (result.fields.empty()) return;
    OpenResult(std::move(result), cursorType, lockType);
}

void Recordset::OpenResult(ResultSet result, int cursorType, int lockType) {
    // The cursor starts at the first row; with no rows, position 0 already counts as EOF.
    if (open_) RaiseOpen(kRecordsetSource);
    result_ = std::move(result);
    position_ = 0;
    cursorType_ = cursorType;
    lockType_ = lockType;
    open_ = true;
    openFailure_.reset();
}

void Recordset::Close() {
    // Closing a closed recordset is harmless: the result is released and any kept opening failure
    // is forgotten.
    open_ = false;
    openFailure_.reset();
    result_ = {};
    position_ = 0;
}

void Recordset::RequireOpen() const {
    if (open_) return;
    // A kept failure from opening is rethrown in place of the generic closed error, so the caller
    // sees why the recordset never opened.
    if (openFailure_) throw *openFailure_;
    RaiseClosed(kRecordsetSource);
}

bool Recordset::BOF() const {
    RequireOpen();
    // An empty result is BOF and EOF at once. Otherwise BOF holds only once MovePrevious has
    // stepped before the first row, to position -1.
    return position_ < 0 || result_.rows.empty();
}

bool Recordset::EOF() const {
    RequireOpen();
    // With 3 rows, positions 0 to 2 are rows and position 3 is EOF.
    return position_ >= static_cast<long>(result_.rows.size());
}

void Recordset::MoveFirst() {
    RequireOpen();
    // An empty result raises here rather than landing at position 0, which would be EOF.
    if (result_.rows.empty()) RaiseNoCurrentRecord();
    position_ = 0;
}

void Recordset::MoveNext() {
    // Moving past the last row reaches EOF; a further move raises.
    if (EOF()) RaiseNoCurrentRecord();
    ++position_;
}

void Recordset::MovePrevious() {
    // From the first row this steps to position -1, which is BOF; from there it raises.
    if (BOF()) RaiseNoCurrentRecord();
    --position_;
}

void Recordset::MoveLast() {
    RequireOpen();
    if (result_.rows.empty()) RaiseNoCurrentRecord();
    position_ = static_cast<long>(result_.rows.size()) - 1;
}

// Returns -1 for a closed recordset instead of raising.
long Recordset::RecordCount() const { return open_ ? static_cast<long>(result_.rows.size()) : -1; }

long Recordset::AbsolutePosition() const {
    RequireOpen();
    if (result_.rows.empty()) return -1;  // adPosUnknown
    if (position_ < 0) return -2;         // adPosBOF
    if (EOF()) return -3;                 // adPosEOF
    // Positions are 1-based: position_ 2 reports 3.
    return position_ + 1;
}

Field Recordset::Fields(std::size_t index) const {
    RequireOpen();
    // An ordinal past the last column raises the item-not-found error.
    if (index >= result_.fields.size()) RaiseItemNotFound();
    return Field(*this, index);
}

Field Recordset::Fields(std::string_view name) const {
    RequireOpen();
    for (std::size_t i = 0; i < result_.fields.size(); ++i) {
        // The first column whose name matches without case wins, so with two columns named "id"
        // the first is returned.
        if (ascii::EqualsNoCase(result_.fields[i].Name, name)) return Field(*this, i);
    }
    RaiseItemNotFound();
}

bool Recordset::HasField(std::string_view name) const {
    // Does not require the recordset to be open; a closed one has no fields and answers false.
    for (const FieldInfo& f : result_.fields) {
        if (ascii::EqualsNoCase(f.Name, name)) return true;
    }
    return false;
}

std::string Recordset::GetString(int /*format*/, long numRows, std::string_view columnDelimiter,
                                 std::string_view rowDelimiter, std::string_view nullExpr) {
    // Needs a current row; an empty result is BOF and raises here.
    if (EOF() || BOF()) RaiseNoCurrentRecord();
    std::string text;
    const long rows = static_cast<long>(result_.rows.size());
    // A negative numRows reads every remaining row. The cursor advances with each row read, so
    // reading all of them leaves EOF. With 3 rows at position 0 and numRows 2, rows 0 and 1 are
    // read and position_ ends at 2.
    for (long n = 0; position_ < rows && (numRows < 0 || n < numRows); ++n, ++position_) {
        const std::vector<vb::Variant>& row = result_.rows[static_cast<std::size_t>(position_)];
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += columnDelimiter;
            // Only Null takes nullExpr; other values, Empty included, go through vb::CStr. Every
            // row, the last too, is followed by rowDelimiter.
            text += row[c].IsNull() ? std::string(nullExpr) : vb::CStr(row[c]);
        }
        text += rowDelimiter;
    }
    return text;
}

std::vector<std::vector<vb::Variant>> Recordset::GetRows(long numRows) {
    // Follows the same cursor rule as GetString: rows are copied from the current one on, and the
    // cursor is left after the last row copied.
    if (EOF() || BOF()) RaiseNoCurrentRecord();
    std::vector<std::vector<vb::Variant>> rows;
    const long count = static_cast<long>(result_.rows.size());
    for (long n = 0; position_ < count && (numRows < 0 || n < numRows); ++n, ++position_) {
        rows.push_back(result_.rows[static_cast<std::size_t>(position_)]);
    }
    return rows;
}

// ---- Field --------------------------------------------------------------------

const std::string& Field::Name() const {
    // Each Field accessor checks that its recordset is still open, since the recordset can be
    // closed after the Field was taken.
    rs_->RequireOpen();
    return rs_->result_.fields[index_].Name;
}

int Field::Type() const {
    rs_->RequireOpen();
    return rs_->result_.fields[index_].Type;
}

long Field::DefinedSize() const {
    rs_->RequireOpen();
    return rs_->result_.fields[index_].DefinedSize;
}

const vb::Variant& Field::Value() const {
    rs_->RequireOpen();
    const std::vector<std::vector<vb::Variant>>& rows = rs_->result_.rows;
    // There is no current row at BOF or EOF. The returned reference points into the recordset's
    // rows and holds only until Close or another open replaces them.
    if (rs_->position_ < 0 || rs_->position_ >= static_cast<long>(rows.size())) RaiseNoCurrentRecord();  // BOF or EOF
    return rows[static_cast<std::size_t>(rs_->position_)][index_];
}

}  // namespace adodb
