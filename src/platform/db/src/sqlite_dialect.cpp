/*
 * Turns a SQL Server batch into a Batch that SQLite can run. StatementReader splits the text into
 * statements while tokenizing it; AdaptBatch keeps BEGIN, COMMIT and ROLLBACK apart as commands
 * and turns each other statement into a Step through AdaptStatement, which handles IF and
 * RAISERROR and drops statements that do nothing here. Rewrite runs only the rewrites Scan found a
 * need for: dropping dbo., renaming ISNULL and CONVERT, DELETE's FROM, ALTER TABLE ADD, day-first
 * date literals and TOP. Texts these rewrites make live in the Context's arena until the
 * statement's step holds its joined text.
 */
#include "sqlite_dialect.h"

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>

#include "ascii.h"
#include "sql_tokens.h"
#include "vb/conv.h"
#include "vb/datetime.h"

namespace adodb::sqlite {

using sql::RaiseSyntax;
using sql::Token;
using sql::TokenKind;
using sql::Tokens;

namespace {

constexpr std::size_t npos = std::string::npos;

// Words that begin a statement after a line break.
constexpr std::string_view kStatementStarts[] = {
    "SELECT", "INSERT", "UPDATE", "DELETE",  "CREATE", "DROP",  "ALTER",  "IF",    "BEGIN",
    "COMMIT", "ROLLBACK", "SET",  "GO",      "WITH",   "TRUNCATE", "EXEC", "EXECUTE", "DECLARE",
    "PRINT",  "GRANT",  "REVOKE", "USE",     "SAVE",   "MERGE", "RAISERROR"};

// Words after which a statement cannot end, so a line break there continues it.
constexpr std::string_view kContinuingWords[] = {
    "AS",   "UNION", "ALL",  "EXCEPT", "INTERSECT", "ELSE",   "THEN",   "AND",    "OR",   "NOT",
    "IN",   "EXISTS", "WHERE",  "FROM",      "JOIN",   "BY",     "WHEN",   "DISTINCT",
    "SELECT", "SET", "VALUES", "INTO", "TABLE",     "IS",     "LIKE",   "BETWEEN", "HAVING"};

// Session options whose SET statement means nothing on SQLite.
constexpr std::string_view kDroppedSetOptions[] = {
    "NOCOUNT",    "ANSI_NULLS", "ANSI_PADDING", "ANSI_WARNINGS", "ANSI_NULL_DFLT_ON",
    "QUOTED_IDENTIFIER", "ARITHABORT", "CONCAT_NULL_YIELDS_NULL", "NUMERIC_ROUNDABORT",
    "XACT_ABORT", "DATEFORMAT", "LANGUAGE",  "TRANSACTION", "LOCK_TIMEOUT", "DEADLOCK_PRIORITY"};

// Words that are never a column name in a comparison.
constexpr std::string_view kReservedWords[] = {
    "AND",  "OR",   "NOT",   "WHERE", "ON",  "WHEN",  "THEN",   "ELSE",  "CASE",  "END",
    "SET",  "SELECT", "FROM", "LIKE", "IS",  "IN",    "BETWEEN", "NULL", "AS",    "BY",
    "HAVING", "EXISTS", "DISTINCT", "ALL", "ANY", "SOME", "VALUES", "INTO", "JOIN", "UNION",
    "TOP",  "LIMIT", "ORDER", "GROUP", "ESCAPE"};

// Operators after or before which a day-first literal is compared as a date; "=" is left out where
// it is an UPDATE assignment.
constexpr std::string_view kComparisons[] = {"=", "<>", "!=", "<", ">", "<=",
                                                                    ">=", "!<", "!>", "=="};

// CONVERT may target only these text types and the types below; ConvertTypeName refuses any other.
constexpr std::string_view kConvertTextTypes[] = {"NVARCHAR", "VARCHAR", "CHAR",  "NCHAR",
                                                   "TEXT",     "NTEXT",   "SYSNAME"};
constexpr std::string_view kConvertOtherTypes[] = {
    "INT",      "INTEGER", "BIGINT", "SMALLINT", "TINYINT", "BIT",
    "NUMERIC",  "DECIMAL", "MONEY", "SMALLMONEY", "FLOAT", "REAL",
    "DATETIME", "SMALLDATETIME", "DATE", "DATETIME2"};

using Words = std::span<const std::string_view>;

// Case-blind membership of a text in a word list.
bool In(std::string_view text, Words list) {
    return std::any_of(list.begin(), list.end(), [&](std::string_view w) { return ascii::EqualsNoCase(text, w); });
}

bool IsWordIn(const Token& t, Words list) { return t.kind == TokenKind::Word && In(t.text, list); }
bool IsWordIn(const Token& t, std::initializer_list<std::string_view> list) {
    return IsWordIn(t, Words(list.begin(), list.size()));
}

// Index of the first token after i that is not blank, break or comment; npos when there is none.
std::size_t NextSig(const Tokens& t, std::size_t i) {
    for (std::size_t j = i + 1; j < t.size(); ++j) {
        if (!t[j].IsTrivia()) return j;
    }
    return npos;
}

std::size_t FirstSig(const Tokens& t) {
    for (std::size_t j = 0; j < t.size(); ++j) {
        if (!t[j].IsTrivia()) return j;
    }
    return npos;
}

std::size_t PrevSig(const Tokens& t, std::size_t i) {
    // Starting from min(i, size) lets PrevSig(t, t.size()) return the last significant token.
    for (std::size_t j = std::min(i, t.size()); j-- > 0;) {
        if (!t[j].IsTrivia()) return j;
    }
    return npos;
}

// Index of the parenthesis that closes the one at `open`, or npos.
std::size_t MatchingParen(const Tokens& t, std::size_t open) {
    // Depth counts from the token at open itself; the first ")" that brings it back to zero closes
    // it, so in "( a ( b ) )" the last ")" is returned.
    int depth = 0;
    for (std::size_t j = open; j < t.size(); ++j) {
        if (t[j].Is(TokenKind::LParen)) ++depth;
        if (t[j].Is(TokenKind::RParen) && --depth == 0) return j;
    }
    return npos;
}

// The first token at depth 0 from `from` on that satisfies `pred`, or npos.
template <class Pred>
std::size_t FindTopLevel(const Tokens& t, std::size_t from, Pred pred) {
    // An unmatched ")" ends the search with npos, so a search begun inside parentheses never
    // leaves them: from after the "(" of "CONVERT(int, x)" it finds the comma, but nothing past
    // the ")".
    int depth = 0;
    for (std::size_t j = from; j < t.size(); ++j) {
        if (t[j].Is(TokenKind::LParen)) {
            ++depth;
        } else if (t[j].Is(TokenKind::RParen)) {
            if (depth == 0) return npos;
            --depth;
        } else if (depth == 0 && pred(t[j])) {
            return j;
        }
    }
    return npos;
}

std::size_t FindTopLevelWord(const Tokens& t, std::size_t from, Words words) {
    return FindTopLevel(t, from, [&](const Token& k) { return IsWordIn(k, words); });
}
std::size_t FindTopLevelWord(const Tokens& t, std::size_t from, std::initializer_list<std::string_view> words) {
    return FindTopLevelWord(t, from, Words(words.begin(), words.size()));
}

// Trailing trivia go first, then the leading ones; a statement of trivia alone becomes empty.
Tokens TrimTrivia(Tokens t) {
    while (!t.empty() && t.back().IsTrivia()) t.pop_back();
    const std::size_t first = FirstSig(t);
    t.erase(t.begin(), first == npos ? t.end() : t.begin() + static_cast<std::ptrdiff_t>(first));
    return t;
}

// Drops one character at each end of a [..] or ".." name; a doubled closer inside it stays
// doubled.
std::string Unquoted(const Token& name) {
    if (name.kind == TokenKind::Bracket || name.kind == TokenKind::Quoted) {
        return std::string(name.text.substr(1, name.text.size() - 2));
    }
    return std::string(name.text);
}

// ---- Splitting -------------------------------------------------------------

// A plain "?" is the marker of a value bound by the caller; the engine
// checks that each one has its value.
bool IsMarker(const Token& k) { return k.Is(TokenKind::Parameter) && k.text == "?"; }

// A line break ends the statement before `next` only when `next` is a statement word and the
// statement so far is complete. "INSERT INTO t (a)" followed on the next line by "SELECT a FROM u"
// goes on as one statement, since neither VALUES, SELECT nor DEFAULT stands in the INSERT yet;
// after "INSERT INTO t VALUES (1)" a SELECT on the next line starts a new one.
bool StartsNewStatement(const Tokens& current, const Token& next) {
    if (!IsWordIn(next, kStatementStarts)) return false;
    const std::size_t first = FirstSig(current);
    // Nothing significant read yet: the word starts the statement.
    if (first == npos) return true;
    const Token& last = current[PrevSig(current, current.size())];
    // A statement that ends in an operator, comma, "(", "." or a continuing word is waiting for
    // more, so the word on the next line belongs to it.
    if (last.Is(TokenKind::Operator) || last.Is(TokenKind::Comma) || last.Is(TokenKind::LParen) ||
        last.Is(TokenKind::Dot) || IsWordIn(last, kContinuingWords)) {
        return false;
    }
    const Token& head = current[first];
    if (head.IsWord("IF")) {
        // IF's own statement may stand on the next line.
        return FindTopLevelWord(current, first + 1, kStatementStarts) != npos;
    }
    if (head.IsWord("WITH")) {
        // A WITH goes on over line breaks until its main SELECT, INSERT, UPDATE or DELETE has
        // appeared at depth 0.
        return FindTopLevelWord(current, first + 1, {"SELECT", "INSERT", "UPDATE", "DELETE"}) != npos;
    }
    if (next.IsWord("SELECT") && head.IsWord("INSERT")) {
        return FindTopLevelWord(current, first + 1, {"VALUES", "SELECT", "DEFAULT"}) != npos;
    }
    if (next.IsWord("SET") && head.IsWord("UPDATE")) {
        // UPDATE t followed by SET on the next line is one statement until a SET is in it.
        return FindTopLevelWord(current, first + 1, {"SET"}) != npos;
    }
    return true;
}

// Splits a text into its statements as it reads it: only the statement at
// hand and the blanks before the next word are held as tokens, however long
// the batch.
class StatementReader {
public:
    // Depth, the "?" count and the lookahead live across calls to Next, so statements are read one
    // after another from the same text.
    explicit StatementReader(std::string_view text) : tokenizer_(text) {}

    // The next statement that holds more than blanks and comments, without
    // the blanks around it; false at the end of the text.
    bool Next(Tokens& statement) {
        // A ";" at depth 0, or a line break at depth 0 before a statement word, ends the
        // statement; the ending token itself is not kept.
        Tokens current;
        current.reserve(lastSize_);
        for (Token t{TokenKind::Space, {}}; Take(t);) {
            if (t.Is(TokenKind::LParen)) ++depth_;
            // An extra ")" never drives the depth below zero.
            if (t.Is(TokenKind::RParen) && depth_ > 0) --depth_;
            const bool ends = depth_ == 0 && (t.Is(TokenKind::Semicolon) ||
                                              (t.Is(TokenKind::Newline) && NextStartsStatement(current)));
            if (!ends) {
                current.push_back(t);
            } else if (Flush(current, statement)) {
                return true;
            }
        }
        // End of text: the last statement needs no ";" or line break.
        return Flush(current, statement);
    }

    // The "?" markers read so far.
    std::size_t Markers() const { return markers_; }

    // Reads what is left of the text: raises where a literal, identifier or
    // comment is left open.
    void ReadToTheEnd() {
        // The empty body only reads: any unclosed literal, identifier or comment left in the text
        // raises here.
        for (Token t{TokenKind::Space, {}}; Take(t);) {
        }
    }

private:
    bool Read(Token& t) {
        if (!tokenizer_.Next(t)) return false;
        // Each token goes through Read once, lookahead included, so each "?" is counted once,
        // whatever statement it lands in.
        if (IsMarker(t)) ++markers_;
        return true;
    }

    bool Take(Token& t) {
        // Tokens read ahead after a line break are taken first and in order, so none is lost or
        // moved.
        if (ahead_.empty()) return Read(t);
        t = ahead_.front();
        ahead_.pop_front();
        return true;
    }

    // Whether the first word after a line break starts a new statement.
    bool NextStartsStatement(const Tokens& current) {
        // Reads on past blanks and breaks until a significant token or the end, keeping everything
        // read in ahead_. When a later break comes before the same word, ahead_ already ends with
        // that word and nothing more is read. At the end of the text the break ends nothing; the
        // final Flush does.
        while (ahead_.empty() || ahead_.back().IsTrivia()) {
            Token t{TokenKind::Space, {}};
            if (!Read(t)) return false;
            ahead_.push_back(t);
        }
        return StartsNewStatement(current, ahead_.back());
    }

    bool Flush(Tokens& current, Tokens& statement) {
        // The size is remembered to reserve space for the next statement.
        lastSize_ = current.size();
        statement = TrimTrivia(std::move(current));
        // Clearing after the move leaves current empty, whatever state the move left it in, for
        // the statements still to be read.
        current.clear();
        return !statement.empty();
    }

    sql::Tokenizer tokenizer_;
    std::deque<Token> ahead_;  // read after a line break, not taken yet
    int depth_ = 0;
    std::size_t markers_ = 0;
    std::size_t lastSize_ = 0;  // tokens of the last statement: the next is often alike
};

// ---- Rewrites of one statement ---------------------------------------------

struct Context {
    // Where a table's columns are found; null, or a lookup that tests false, means no table's
    // columns are known.
    const ColumnsLookup* columns = nullptr;
    // Texts made while one statement is rewritten; AdaptBatch clears it after each statement.
    sql::TokenArena arena;

    const std::vector<TableColumn>* Columns(const std::string& table) {
        // nullptr means the columns are unknown, and the callers then leave day-first literals in
        // INSERT and UPDATE as they are.
        if (!columns || !*columns) return nullptr;
        return (*columns)(table);
    }
};

// Any Parameter but "?" (and @@ROWCOUNT, which Scan replaces) is refused, @name, :name and #..#
// alike.
[[noreturn]] void RejectParameter(const Token& k) {
    RaiseSyntax("la sentencia tiene \"" + std::string(k.text) +
                "\": las variables, los parámetros y las fechas entre # no se admiten");
}

// Called for CREATE and ALTER; an IDENTITY word anywhere in the statement refuses it.
void RejectIdentity(const Tokens& t) {
    for (const Token& k : t) {
        if (k.IsWord("IDENTITY")) RaiseSyntax("las columnas IDENTITY no se admiten; declare la clave INTEGER PRIMARY KEY");
    }
}

// dbo.T and [dbo].T become T.
bool IsOwner(const Token& k) {
    // The owner as a plain word in any case, or as [dbo] in any case; "dbo" in double quotes is
    // not taken.
    return k.IsWord("DBO") || (k.Is(TokenKind::Bracket) && ascii::EqualsNoCase(k.text, "[dbo]"));
}

Tokens DropOwner(const Tokens& t) {
    Tokens out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        // An owner is dropped with its dot only when no dot comes before it: "dbo.T" and
        // "[dbo].[T]" lose it, while "x.dbo.T" keeps it.
        if (IsOwner(t[i]) && i + 1 < t.size() && t[i + 1].Is(TokenKind::Dot) && (out.empty() || !out.back().Is(TokenKind::Dot))) {
            ++i;  // skip the dot too
            continue;
        }
        out.push_back(t[i]);
    }
    return out;
}

// Joins the type's significant tokens in upper case: "nvarchar ( 50 )" gives "NVARCHAR(50)", and
// its base before "(" is the word checked against the lists.
std::string ConvertTypeName(const Tokens& t, std::size_t begin, std::size_t end) {
    std::string type;
    for (std::size_t j = begin; j < end; ++j) {
        if (!t[j].IsTrivia()) type += ascii::Upper(t[j].text);
    }
    // The base is taken before the empty check; substr on an empty text still gives an empty base.
    const std::string base = type.substr(0, type.find('('));
    if (type.empty()) RaiseSyntax("CONVERT necesita el nombre de un tipo");
    if (!In(base, kConvertTextTypes) && !In(base, kConvertOtherTypes)) sql::RaiseUnsupported("CONVERT a " + type);
    return type;
}

// Whether the CONVERT whose type is `type`, its value after `comma` up to
// `close`, is to a text type as it stands (no length, no style) and is what
// a LIKE compares: LIKE reads its operand as that same text, so the value
// alone does.
bool TextForLike(const Tokens& t, const std::string& type, std::size_t comma, std::size_t close) {
    // Only a bare text type qualifies: "NVARCHAR(50)" is not in the list as a whole, so a CONVERT
    // with a length keeps its call.
    if (!In(type, kConvertTextTypes)) return false;
    // The search stops at the CONVERT's own ")", so a second comma found here is a style argument
    // inside it.
    if (FindTopLevel(t, comma + 1, [](const Token& k) { return k.Is(TokenKind::Comma); }) != npos) return false;
    std::size_t next = NextSig(t, close);
    // NOT LIKE counts as well as LIKE.
    if (next != npos && t[next].IsWord("NOT")) next = NextSig(t, next);
    return next != npos && t[next].IsWord("LIKE");
}

// ISNULL( becomes IFNULL(; CONVERT(type, becomes TV_CONVERT('type',, or
// only ( where it is text for a LIKE (TextForLike). In place: a rename never
// writes more tokens than it reads, so what is written never overtakes what
// is still to be read.
void RenameFunctions(Tokens& t, sql::TokenArena& arena) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // ISNULL and CONVERT are taken as calls only when "(" is their next significant token;
        // otherwise the word is copied as it stands.
        const std::size_t open = IsWordIn(t[i], {"ISNULL", "CONVERT"}) ? NextSig(t, i) : npos;
        if (open == npos || !t[open].Is(TokenKind::LParen)) {
            t[written++] = t[i];
        } else if (t[i].IsWord("ISNULL")) {
            // Only the name changes; the blanks and "(" after it are copied on the following
            // passes.
            t[written++] = {TokenKind::Word, "IFNULL"};
        } else {
            const std::size_t close = MatchingParen(t, open);
            const std::size_t comma = FindTopLevel(t, open + 1, [](const Token& k) { return k.Is(TokenKind::Comma); });
            if (close == npos || comma == npos || comma > close) RaiseSyntax("CONVERT necesita un tipo y un valor");
            const std::string typeName = ConvertTypeName(t, open + 1, comma);
            if (TextForLike(t, typeName, comma, close)) {
                // The "(" is written where CONVERT stood, and the type is skipped, so
                // "CONVERT(nvarchar, x) LIKE 'a%'" becomes "( x) LIKE 'a%'".
                t[written++] = t[open];
                i = comma;  // the value and its ")" follow as written
                continue;
            }
            // The type goes in as an upper-case literal: "CONVERT(int, x)" becomes
            // "TV_CONVERT('INT', x)". The type literal's text lives in the arena.
            const Token type = sql::MakeLiteral(typeName, arena);
            t[written++] = {TokenKind::Word, "TV_CONVERT"};
            for (std::size_t j = i + 1; j <= open; ++j) t[written++] = t[j];
            t[written++] = type;
            i = comma - 1;  // the comma and the value follow as written
        }
    }
    t.resize(written);
}

// DELETE t WHERE ... gains its FROM.
Tokens AddDeleteFrom(Tokens t, std::size_t first) {
    // "DELETE t WHERE a = 1" gains "FROM " before t and becomes "DELETE FROM t WHERE a = 1"; a
    // DELETE with nothing after it is left alone.
    const std::size_t next = NextSig(t, first);
    if (next == npos) return t;
    if (t[next].IsWord("TOP")) sql::RaiseUnsupported("DELETE TOP");
    if (!t[next].IsWord("FROM")) {
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(next),
                 {Token{TokenKind::Word, "FROM"}, Token{TokenKind::Space, " "}});
    }
    // With its FROM in place, a second FROM at depth 0 marks the join form: "DELETE t FROM t JOIN
    // u ..." becomes "DELETE FROM t FROM t JOIN ..." here and is refused.
    const std::size_t from = FindTopLevelWord(t, first + 1, {"FROM"});
    if (FindTopLevelWord(t, from + 1, {"FROM"}) != npos) sql::RaiseUnsupported("DELETE ... FROM con una combinación (JOIN)");
    return t;
}

// The literal inside DEFAULT ( ... ), or nullopt when it is not a constant.
std::optional<std::string> DefaultConstant(const Tokens& t, std::size_t open, std::size_t close) {
    // Parentheses are ignored, so DEFAULT ((0)) gives "0", DEFAULT (-1) gives "-1" and DEFAULT
    // ('x') gives 'x' with its quotes. DEFAULT (getdate()) leaves one Word that is not NULL, so it
    // is no constant.
    std::vector<const Token*> inner;
    for (std::size_t j = open + 1; j < close; ++j) {
        if (!t[j].IsTrivia() && !t[j].Is(TokenKind::LParen) && !t[j].Is(TokenKind::RParen)) inner.push_back(&t[j]);
    }
    if (inner.size() == 1 && (inner[0]->Is(TokenKind::String) || inner[0]->Is(TokenKind::Number) || inner[0]->IsWord("NULL"))) {
        return std::string(inner[0]->text);
    }
    if (inner.size() == 2 && inner[0]->Is(TokenKind::Operator) && (inner[0]->text == "-" || inner[0]->text == "+") &&
        inner[1]->Is(TokenKind::Number)) {
        return std::string(inner[0]->text) + std::string(inner[1]->text);
    }
    return std::nullopt;
}

// ALTER TABLE t ADD c type [NOT] NULL [CONSTRAINT n] DEFAULT (v).
Tokens AdaptAlterTable(Tokens t, std::size_t first, sql::TokenArena& arena) {
    // Only ALTER TABLE is adapted; any other ALTER comes back as it stands.
    const std::size_t table = NextSig(t, first);
    if (table == npos || !t[table].IsWord("TABLE")) return t;
    const std::size_t action = FindTopLevelWord(t, table + 1, {"ADD", "ALTER", "DROP"});
    if (action == npos) return t;
    const std::size_t what = NextSig(t, action);
    // ALTER COLUMN is refused first, so ALTER ... CONSTRAINT reports the column form.
    if (t[action].IsWord("ALTER")) sql::RaiseUnsupported("ALTER TABLE ... ALTER COLUMN");
    if (what != npos && IsWordIn(t[what], {"CONSTRAINT", "PRIMARY", "FOREIGN", "UNIQUE", "CHECK", "INDEX"})) {
        sql::RaiseUnsupported("ALTER TABLE ... " + ascii::Upper(t[action].text) + " CONSTRAINT");
    }
    if (!t[action].IsWord("ADD")) return t;
    // Any comma at depth 0 after ADD refuses the statement; the comma of DECIMAL(10, 2) lies
    // inside parentheses and is allowed.
    if (FindTopLevel(t, action + 1, [](const Token& k) { return k.Is(TokenKind::Comma); }) != npos) {
        sql::RaiseUnsupported("ALTER TABLE ... ADD de más de una columna");
    }
    // Everything up to and including ADD is copied as it is; the loop below drops CONSTRAINT names
    // and unwraps DEFAULT.
    Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(action + 1));
    for (std::size_t i = action + 1; i < t.size(); ++i) {
        if (t[i].IsWord("CONSTRAINT")) {
            const std::size_t name = NextSig(t, i);
            // Drops the word CONSTRAINT and its name; the blanks around them stay.
            i = name == npos ? t.size() : name;  // drop the word and the name
            continue;
        }
        if (t[i].IsWord("DEFAULT")) {
            const std::size_t open = NextSig(t, i);
            if (open != npos && t[open].Is(TokenKind::LParen)) {
                const std::size_t close = MatchingParen(t, open);
                const std::optional<std::string> constant =
                    close == npos ? std::nullopt : DefaultConstant(t, open, close);
                if (!constant) sql::RaiseUnsupported("ALTER TABLE ... ADD con un DEFAULT que no es una constante");
                out.push_back(t[i]);
                out.push_back({TokenKind::Space, " "});
                // The parentheses go: DEFAULT ('N') becomes DEFAULT 'N'. A DEFAULT with no "("
                // after it is copied below as it stands.
                out.push_back({TokenKind::Word, arena.Keep(*constant)});
                // Jumps to the ")" so the loop goes on after it.
                i = close;
                continue;
            }
        }
        out.push_back(t[i]);
    }
    return out;
}

// ---- Day-first date literals -----------------------------------------------

// The name (T.c, [T].[c], c) whose last token is sig[k]; empty when sig[k]
// is not a column name.
std::string NameEndingAt(const Tokens& t, const std::vector<std::size_t>& sig, std::ptrdiff_t k) {
    // `sig` holds the indices of the significant tokens. Walks back over name-dot-name pairs, so
    // "T . c" gives "T.c" and "[T].[c]" gives "[T].[c]", the brackets kept.
    if (k < 0) return {};
    const Token& last = t[sig[k]];
    if (!last.IsName() || IsWordIn(last, kReservedWords)) return {};
    std::ptrdiff_t start = k;
    while (start >= 2 && t[sig[start - 1]].Is(TokenKind::Dot) && t[sig[start - 2]].IsName()) start -= 2;
    // A dot before the first name means the name starts with something that is not a name, such as
    // a call's ")": no column.
    if (start >= 1 && t[sig[start - 1]].Is(TokenKind::Dot)) return {};
    std::string name;
    for (std::ptrdiff_t j = start; j <= k; ++j) name += t[sig[j]].text;
    return name;
}

// The mirror of NameEndingAt, walking forward from sig[k] over ".name" pairs.
std::string NameStartingAt(const Tokens& t, const std::vector<std::size_t>& sig, std::size_t k) {
    if (k >= sig.size()) return {};
    std::size_t end = k;
    if (!t[sig[k]].IsName()) return {};
    while (end + 2 < sig.size() && t[sig[end + 1]].Is(TokenKind::Dot) && t[sig[end + 2]].IsName()) end += 2;
    // A function call or a keyword is not a column.
    if (end + 1 < sig.size() && (t[sig[end + 1]].Is(TokenKind::LParen) || t[sig[end + 1]].Is(TokenKind::Dot))) return {};
    if (IsWordIn(t[sig[end]], kReservedWords)) return {};
    std::string name;
    for (std::size_t j = k; j <= end; ++j) name += t[sig[j]].text;
    return name;
}

// The literal becomes one Word with the whole call: c = '<d/m/y>' becomes c = TV_DATELIT(c,
// '<iso>', '<d/m/y>'), the column's text and the original literal both kept in it.
void CompareAsDate(Token& literal, const std::string& column, sql::TokenArena& arena) {
    const std::string iso = DayFirstToIso(sql::LiteralValue(literal));
    if (iso.empty()) return;
    literal = {TokenKind::Word, arena.Keep("TV_DATELIT(" + column + ", '" + iso + "', " + std::string(literal.text) + ")")};
}

// Eight characters at least: the shortest date DayFirstToIso takes, d/m/yy, has six, plus the two
// quotes; text[1] is the character after the opening quote.
bool IsDayFirstLiteral(const Token& t) {
    // Cheap test first: a day-first date starts with a digit.
    return t.Is(TokenKind::String) && t.text.size() >= 8 && t.text[1] >= '0' && t.text[1] <= '9' &&
           !DayFirstToIso(sql::LiteralValue(t)).empty();
}

// column <op> 'd/m/y', 'd/m/y' <op> column and column BETWEEN 'd/m/y' AND
// 'd/m/y' compare as dates when the column holds ISO date text. Operators
// in `assignments` are UPDATE's, not comparisons.
void DateComparisons(Tokens& t, const std::set<std::size_t>& assignments, sql::TokenArena& arena) {
    // Indices of the significant tokens, so neighbours are found across blanks and comments.
    std::vector<std::size_t> sig;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].IsTrivia()) sig.push_back(i);
    }
    const auto n = static_cast<std::ptrdiff_t>(sig.size());
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        Token& op = t[sig[k]];
        // An operator whose index UpdateAssignments kept is a SET assignment, not a comparison,
        // and is skipped.
        if (op.Is(TokenKind::Operator) && In(op.text, kComparisons) && !assignments.count(sig[k])) {
            // A literal after the operator needs the column before it; else a literal before the
            // operator needs the column after it.
            if (k + 1 < n && IsDayFirstLiteral(t[sig[k + 1]])) {
                const std::string column = NameEndingAt(t, sig, k - 1);
                if (!column.empty()) CompareAsDate(t[sig[k + 1]], column, arena);
            } else if (k >= 1 && IsDayFirstLiteral(t[sig[k - 1]])) {
                const std::string column = NameStartingAt(t, sig, static_cast<std::size_t>(k + 1));
                if (!column.empty()) CompareAsDate(t[sig[k - 1]], column, arena);
            }
        } else if (op.IsWord("BETWEEN") && k + 3 < n && t[sig[k + 2]].IsWord("AND")) {
            // For NOT BETWEEN the column stands before NOT.
            const std::ptrdiff_t before = k >= 1 && t[sig[k - 1]].IsWord("NOT") ? k - 2 : k - 1;
            const std::string column = NameEndingAt(t, sig, before);
            if (column.empty()) continue;
            // Each bound is turned on its own; a bound that is not a day-first literal stays.
            if (IsDayFirstLiteral(t[sig[k + 1]])) CompareAsDate(t[sig[k + 1]], column, arena);
            if (IsDayFirstLiteral(t[sig[k + 3]])) CompareAsDate(t[sig[k + 3]], column, arena);
        }
    }
}

// First column whose name matches without regard to case; nullptr when the columns are unknown or
// none matches.
const TableColumn* FindColumn(const std::vector<TableColumn>* columns, std::string_view name) {
    if (!columns) return nullptr;
    for (const TableColumn& c : *columns) {
        if (ascii::EqualsNoCase(c.name, name)) return &c;
    }
    return nullptr;
}

// A plain ISO literal replaces the day-first one, since the value is stored, not compared; a
// literal DayFirstToIso refuses stays.
void WriteAsIsoDate(Token& literal, sql::TokenArena& arena) {
    const std::string iso = DayFirstToIso(sql::LiteralValue(literal));
    if (!iso.empty()) literal = sql::MakeLiteral(iso, arena);
}

// The table a statement writes: the name after `at` (T, [T], x.T); returns
// the index of its last token through `last`.
std::string TargetTable(const Tokens& t, std::size_t at, std::size_t& last) {
    // Keeps the last part of a dotted name, unquoted: "x.T" and "[x].[T]" both give "T"; `last`
    // points at that part's token, or stays npos when no name follows.
    std::size_t j = NextSig(t, at);
    last = npos;
    std::string table;
    while (j != npos && t[j].IsName()) {
        table = Unquoted(t[j]);
        last = j;
        const std::size_t dot = NextSig(t, j);
        if (dot == npos || !t[dot].Is(TokenKind::Dot)) break;
        j = NextSig(t, dot);
    }
    return table;
}

// UPDATE t SET c = 'd/m/y': the assignments' operators, and day-first
// literals written into date columns become ISO text.
std::set<std::size_t> UpdateAssignments(Tokens& t, std::size_t first, Context& context) {
    // The indices of each assignment's "=", for DateComparisons to skip.
    std::set<std::size_t> ops;
    const std::size_t next = NextSig(t, first);
    if (next != npos && t[next].IsWord("TOP")) sql::RaiseUnsupported("UPDATE TOP");
    std::size_t tableEnd = npos;
    const std::string table = TargetTable(t, first, tableEnd);
    const std::size_t set = FindTopLevelWord(t, first + 1, {"SET"});
    if (set == npos) return ops;
    const std::vector<TableColumn>* columns = nullptr;
    bool looked = false;
    // Items start after SET and then after each comma at depth 0.
    std::size_t itemStart = set;
    while (itemStart != npos) {
        const std::size_t name = NextSig(t, itemStart);
        std::size_t j = name;
        // Walks a qualified name to its last part, so "t.c = ..." leaves j on c.
        while (j != npos && (t[j].IsName() || t[j].Is(TokenKind::Dot))) {
            const std::size_t after = NextSig(t, j);
            if (after == npos || !(t[after].IsName() || t[after].Is(TokenKind::Dot))) break;
            j = after;
        }
        const std::size_t op = j == npos ? npos : NextSig(t, j);
        // The walk stops at the first item that is not "name =".
        if (op == npos || !(t[op].Is(TokenKind::Operator) && t[op].text == "=")) break;
        ops.insert(op);
        const std::size_t value = NextSig(t, op);
        const std::size_t end = value == npos ? npos : NextSig(t, value);
        // Only a value standing alone is turned: "c = '<d/m/y>'" before a comma, WHERE, FROM or
        // the end, not "c = '<d/m/y>' + x".
        const bool lone = end == npos || t[end].Is(TokenKind::Comma) || IsWordIn(t[end], {"WHERE", "FROM"});
        if (value != npos && lone && IsDayFirstLiteral(t[value])) {
            // The table's columns are looked up once per statement, and only when a day-first
            // value is met.
            if (!looked) {
                columns = context.Columns(table);
                looked = true;
            }
            const TableColumn* column = FindColumn(columns, Unquoted(t[j]));
            if (column && column->isDate) WriteAsIsoDate(t[value], context.arena);
        }
        // The next item starts at the next comma at depth 0; a WHERE or FROM ends the list.
        itemStart = FindTopLevel(t, op + 1, [](const Token& k) {
            return k.Is(TokenKind::Comma) || IsWordIn(k, {"WHERE", "FROM"});
        });
        if (itemStart != npos && !t[itemStart].Is(TokenKind::Comma)) break;
    }
    return ops;
}

// INSERT INTO t [(c1, ...)] VALUES ('d/m/y', ...): day-first literals written
// into date columns become ISO text.
void InsertDates(Tokens& t, std::size_t first, Context& context) {
    // Only the VALUES form is adapted; INSERT ... SELECT is left alone.
    const std::size_t values = FindTopLevelWord(t, first + 1, {"VALUES"});
    if (values == npos) return;
    bool any = false;
    // A cheap check first: with no day-first literal after VALUES, no columns are looked up.
    for (std::size_t j = values; j < t.size(); ++j) any = any || IsDayFirstLiteral(t[j]);
    if (!any) return;
    std::size_t into = NextSig(t, first);
    // Without INTO the table name follows INSERT directly.
    if (into != npos && !t[into].IsWord("INTO")) into = first;
    std::size_t tableEnd = npos;
    const std::string table = TargetTable(t, into, tableEnd);
    const std::vector<TableColumn>* columns = context.Columns(table);
    if (!columns || tableEnd == npos) return;

    std::vector<std::string> names;
    const std::size_t open = NextSig(t, tableEnd);
    // With a column list, the names pair with the values in order; without one, the table's
    // columns in the order the lookup gives them.
    if (open != npos && open < values && t[open].Is(TokenKind::LParen)) {
        for (std::size_t j = open + 1; j < values && !t[j].Is(TokenKind::RParen); ++j) {
            if (t[j].IsName()) names.push_back(Unquoted(t[j]));
        }
    } else {
        for (const TableColumn& c : *columns) names.push_back(c.name);
    }
    std::size_t row = NextSig(t, values);
    // Each row is a "( ... )"; rows go on while a comma follows one.
    while (row != npos && t[row].Is(TokenKind::LParen)) {
        const std::size_t close = MatchingParen(t, row);
        if (close == npos) return;
        std::size_t item = 0;
        std::size_t start = row;
        while (start < close) {
            // The search starts inside the row, stops at the row's ")" and finds commas at the
            // row's own level, so a comma inside a call does not split an item.
            std::size_t end = FindTopLevel(t, start + 1, [](const Token& k) { return k.Is(TokenKind::Comma); });
            if (end == npos || end > close) end = close;
            const std::size_t value = NextSig(t, start);
            // Only a value that is a single day-first literal and has a column name at its
            // position is turned.
            if (value < end && NextSig(t, value) == end && item < names.size() && IsDayFirstLiteral(t[value])) {
                const TableColumn* column = FindColumn(columns, names[item]);
                if (column && column->isDate) WriteAsIsoDate(t[value], context.arena);
            }
            // Every item is counted, turned or not, so positions stay in step with the names.
            ++item;
            start = end;
        }
        const std::size_t comma = NextSig(t, close);
        row = comma != npos && t[comma].Is(TokenKind::Comma) ? NextSig(t, comma) : npos;
    }
}

// SELECT [DISTINCT] TOP n ... becomes SELECT [DISTINCT] ... LIMIT n, the
// LIMIT at the end of the same SELECT (after its ORDER BY).
Tokens TopToLimit(const Tokens& t, sql::TokenArena& arena) {
    // "SELECT TOP 10 * FROM t ORDER BY a" becomes "SELECT * FROM t ORDER BY a LIMIT 10": TOP, its
    // count and the blank after are marked removed, and the LIMIT text is kept against the token
    // it follows.
    std::vector<bool> removed(t.size(), false);
    // LIMIT clauses by the index of the token they follow.
    std::vector<std::pair<std::size_t, std::string>> appended;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord("SELECT")) continue;
        std::size_t top = NextSig(t, i);
        // DISTINCT or ALL may stand between SELECT and TOP.
        if (top != npos && IsWordIn(t[top], {"DISTINCT", "ALL"})) top = NextSig(t, top);
        if (top == npos || !t[top].IsWord("TOP")) continue;
        const std::size_t count = NextSig(t, top);
        std::size_t last = count;
        std::string limit;
        if (count != npos && t[count].Is(TokenKind::Number)) {
            limit = std::string(t[count].text);
        } else if (count != npos && t[count].Is(TokenKind::LParen)) {
            last = MatchingParen(t, count);
            if (last == npos) RaiseSyntax("TOP ( sin su paréntesis de cierre");
            // A parenthesised count is kept whole: TOP (5) gives LIMIT (5).
            limit = sql::Join(t, count, last + 1);
            const std::size_t inner = NextSig(t, count);
            if (inner != npos && t[inner].Is(TokenKind::Operator) && t[inner].text == "-") {
                RaiseSyntax("la cantidad de TOP no puede ser negativa");
            }
        } else if (count != npos && t[count].Is(TokenKind::Operator) && t[count].text == "-") {
            // TOP -5 and TOP (-5) are both refused.
            RaiseSyntax("la cantidad de TOP no puede ser negativa");
        } else {
            sql::RaiseUnsupported("TOP sin una cantidad");
        }
        const std::size_t after = NextSig(t, last);
        if (after != npos && t[after].IsWord("PERCENT")) sql::RaiseUnsupported("TOP ... PERCENT");
        if (after != npos && t[after].IsWord("WITH")) sql::RaiseUnsupported("TOP ... WITH TIES");
        for (std::size_t j = top; j <= last; ++j) removed[j] = true;
        // Drop the blank after the count, so "TOP 10 *" leaves one blank.
        if (last + 1 < t.size() && t[last + 1].Is(TokenKind::Space)) removed[last + 1] = true;

        // This SELECT ends at a ";" or a set operator at its own depth; a set operator there
        // refuses the TOP.
        const std::size_t end = FindTopLevel(t, last + 1, [](const Token& k) {
            return k.Is(TokenKind::Semicolon) || IsWordIn(k, {"UNION", "EXCEPT", "INTERSECT"});
        });
        std::size_t before = PrevSig(t, i);
        // A SELECT right after UNION, UNION ALL, EXCEPT or INTERSECT is refused too.
        if (before != npos && t[before].IsWord("ALL")) before = PrevSig(t, before);
        if (before != npos && IsWordIn(t[before], {"UNION", "EXCEPT", "INTERSECT"})) {
            sql::RaiseUnsupported("TOP en un SELECT unido por " + ascii::Upper(t[before].text));
        }
        if (end != npos && !t[end].Is(TokenKind::Semicolon)) {
            sql::RaiseUnsupported("TOP en un SELECT unido por " + ascii::Upper(t[end].text));
        }
        // The SELECT ends before the parenthesis that closes its level, or at the end.
        std::size_t close = t.size();
        int depth = 0;
        for (std::size_t j = last + 1; j < t.size(); ++j) {
            if (t[j].Is(TokenKind::LParen)) ++depth;
            // The first ")" with no "(" of its own closes a subquery: "(SELECT TOP 1 a FROM t)"
            // becomes "(SELECT a FROM t LIMIT 1)".
            if (t[j].Is(TokenKind::RParen) && depth-- == 0) {
                close = j;
                break;
            }
        }
        if (end != npos) close = std::min(close, end);
        // The LIMIT follows the last significant token, before any trailing blanks or comment.
        const std::size_t at = PrevSig(t, close);
        appended.emplace_back(at, " LIMIT " + limit);
    }
    if (appended.empty()) return t;
    // Inner SELECTs ending at the same token come first: they were found later.
    std::stable_sort(appended.begin(), appended.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Tokens out;
    out.reserve(t.size() + appended.size());
    auto next = appended.begin();
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!removed[i]) out.push_back(t[i]);
        const auto from = next;
        while (next != appended.end() && next->first == i) ++next;
        for (auto it = next; it != from;) {
            --it;
            out.push_back({TokenKind::Word, arena.Keep(std::move(it->second))});
        }
    }
    return out;
}

// False for a statement with no significant token.
bool StartsWithWord(const Tokens& t, std::initializer_list<std::string_view> words) {
    const std::size_t first = FirstSig(t);
    return first != npos && IsWordIn(t[first], words);
}

// What a statement calls for, found in one pass over its tokens. The
// rewrites that follow add none of these, and leave a day-first literal
// or a TOP only where one stood.
struct Needs {
    bool owner = false;      // dbo. to drop
    bool functions = false;  // ISNULL or CONVERT to rename
    bool dates = false;      // a day-first date literal
    bool top = false;        // TOP to turn into LIMIT
};

// Also turns @@ROWCOUNT into the rows the last INSERT, UPDATE or DELETE
// changed, and refuses any variable or parameter but a "?" marker.
Needs Scan(Tokens& t) {
    // @@ROWCOUNT comes as one Parameter token, since "@" starts a parameter and continues a word;
    // it becomes the word changes(). Scan raises on any other parameter, so no rewrite ever sees
    // one.
    Needs needs;
    for (Token& k : t) {
        switch (k.kind) {
            case TokenKind::Parameter:
                if (ascii::EqualsNoCase(k.text, "@@ROWCOUNT")) k = {TokenKind::Word, "changes()"};
                else if (!IsMarker(k)) RejectParameter(k);
                break;
            case TokenKind::Word:
                needs.owner = needs.owner || IsOwner(k);
                needs.functions = needs.functions || IsWordIn(k, {"ISNULL", "CONVERT"});
                needs.top = needs.top || k.IsWord("TOP");
                break;
            case TokenKind::Bracket:
                needs.owner = needs.owner || IsOwner(k);
                break;
            case TokenKind::String:
                needs.dates = needs.dates || IsDayFirstLiteral(k);
                break;
            default:
                break;
        }
    }
    return needs;
}

// The order matters. DropOwner and RenameFunctions change token positions, so UpdateAssignments
// must come after them and DateComparisons must use its indices on the same vector. TopToLimit
// builds a new vector, so it comes last.
std::string Rewrite(Tokens t, Context& context) {
    const Needs needs = Scan(t);
    if (needs.owner) t = DropOwner(t);
    if (needs.functions) RenameFunctions(t, context.arena);
    const std::size_t first = FirstSig(t);
    std::set<std::size_t> assignments;
    if (first != npos) {
        const Token head = t[first];
        // IDENTITY is looked for only in CREATE and ALTER statements.
        if (IsWordIn(head, {"CREATE", "ALTER"})) RejectIdentity(t);
        if (head.IsWord("DELETE")) {
            t = AddDeleteFrom(std::move(t), first);
        } else if (head.IsWord("ALTER")) {
            t = AdaptAlterTable(std::move(t), first, context.arena);
        } else if (head.IsWord("UPDATE")) {
            assignments = UpdateAssignments(t, first, context);
        } else if (head.IsWord("INSERT")) {
            InsertDates(t, first, context);
        }
    }
    if (needs.dates) DateComparisons(t, assignments, context.arena);
    if (needs.top) t = TopToLimit(t, context.arena);
    // Trailing and leading trivia go before the tokens are joined into the step's text.
    return sql::Join(TrimTrivia(std::move(t)));
}

// Expects a statement with a significant token, as StatementReader::Next gives. BEGIN is taken
// only with TRAN, TRANS, TRANSACTION or WORK after it; COMMIT with anything after it is a commit.
std::optional<Batch::Command> TransactionCommand(const Tokens& t) {
    const std::size_t first = FirstSig(t);
    const std::size_t second = NextSig(t, first);
    const bool tran = second != npos && IsWordIn(t[second], {"TRAN", "TRANS", "TRANSACTION", "WORK"});
    if (t[first].IsWord("BEGIN")) {
        if (tran) return Batch::Command::BeginTrans;
        if (second != npos && t[second].IsWord("DISTRIBUTED")) sql::RaiseUnsupported("BEGIN DISTRIBUTED TRANSACTION");
        RaiseSyntax("los bloques BEGIN ... END no se admiten");
    }
    if (t[first].IsWord("COMMIT")) return Batch::Command::CommitTrans;
    // ROLLBACK TO a savepoint undoes part of the transaction and keeps it open.
    if (t[first].IsWord("ROLLBACK") && !(second != npos && t[second].IsWord("TO"))) {
        return Batch::Command::RollbackTrans;
    }
    if (t[first].IsWord("SAVE")) sql::RaiseUnsupported("SAVE TRANSACTION");
    return std::nullopt;
}

// Declared ahead because AdaptIf and AdaptStatement call each other, so an IF may nest in an IF's
// branch.
std::optional<Step> AdaptStatement(Tokens t, Context& context);

// IF condition statement [ELSE statement].
Step AdaptIf(const Tokens& t, std::size_t first, Context& context) {
    // The body starts at the first statement word at depth 0 after IF; a word inside parentheses,
    // such as the SELECT of EXISTS (...), does not count. IF with nothing before its body is
    // refused.
    const std::size_t body = FindTopLevelWord(t, first + 1, kStatementStarts);
    if (body == npos || NextSig(t, first) == body) RaiseSyntax("IF necesita una condición y una sentencia");
    // ELSE at depth 0 outside CASE ... END belongs to the IF.
    std::size_t elsePos = npos;
    int depth = 0;
    int cases = 0;
    // CASE ... END pairs are counted, so the ELSE of a CASE in the body is not taken for the IF's.
    for (std::size_t j = body; j < t.size() && elsePos == npos; ++j) {
        if (t[j].Is(TokenKind::LParen)) ++depth;
        else if (t[j].Is(TokenKind::RParen)) --depth;
        else if (depth == 0 && t[j].IsWord("CASE")) ++cases;
        else if (depth == 0 && t[j].IsWord("END") && cases > 0) --cases;
        else if (depth == 0 && cases == 0 && t[j].IsWord("ELSE")) elsePos = j;
    }
    Step step;
    step.kind = Step::Kind::If;
    const Tokens condition(t.begin() + static_cast<std::ptrdiff_t>(first + 1), t.begin() + static_cast<std::ptrdiff_t>(body));
    // "IF EXISTS (SELECT 1 FROM t) UPDATE ..." tests with "SELECT CASE WHEN EXISTS (SELECT 1 FROM
    // t) THEN 1 ELSE 0 END", rewritten like any statement so ISNULL, dates and dbo. in the
    // condition are adapted too.
    Tokens test = sql::Tokenize("SELECT CASE WHEN ");
    test.insert(test.end(), condition.begin(), condition.end());
    const Tokens tail = sql::Tokenize(" THEN 1 ELSE 0 END");
    test.insert(test.end(), tail.begin(), tail.end());
    step.sql = Rewrite(std::move(test), context);

    // Each branch is one statement adapted as any other; a branch AdaptStatement drops (SET
    // NOCOUNT, GO) leaves its list empty.
    const auto branch = [&](std::size_t from, std::size_t to, std::vector<Step>& into) {
        Tokens part = TrimTrivia(Tokens(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to)));
        if (part.empty()) RaiseSyntax("IF ... ELSE necesita una sentencia después de ELSE");
        if (StartsWithWord(part, {"BEGIN", "COMMIT", "ROLLBACK", "SAVE"})) {
            RaiseSyntax("los bloques BEGIN ... END y las órdenes de transacción dentro de un IF no se admiten");
        }
        if (std::optional<Step> s = AdaptStatement(std::move(part), context)) into.push_back(std::move(*s));
    };
    branch(body, elsePos == npos ? t.size() : elsePos, step.then);
    if (elsePos != npos) branch(elsePos + 1, t.size(), step.otherwise);
    return step;
}

// RAISERROR('text', severity, state) with a severity of 11 or more: the
// batch stops with the text ("%%" in it stands for "%").
Step AdaptRaiserror(const Tokens& t, std::size_t first) {
    std::vector<const Token*> args;
    const std::size_t open = NextSig(t, first);
    // Nothing may follow the ")"; otherwise no arguments are gathered and the shape check refuses
    // it.
    const std::size_t close = open == npos || !t[open].Is(TokenKind::LParen) ? npos : MatchingParen(t, open);
    if (close != npos && NextSig(t, close) == npos) {
        for (std::size_t j = open + 1; j < close; ++j) {
            if (!t[j].IsTrivia() && !t[j].Is(TokenKind::Comma)) args.push_back(&t[j]);
        }
    }
    // Exactly a string, a number and a number; a state written -1 reads as an operator and a
    // number, four arguments, and is refused.
    const bool shaped = args.size() == 3 && args[0]->Is(TokenKind::String) && args[1]->Is(TokenKind::Number) &&
                        args[2]->Is(TokenKind::Number);
    if (!shaped) RaiseSyntax("RAISERROR se admite sólo como RAISERROR('texto', gravedad, estado)");
    // The severity's text is read as a number; below 11 is refused.
    if (vb::Val(args[1]->text) < 11) sql::RaiseUnsupported("RAISERROR con una gravedad menor que 11");
    std::string text = sql::LiteralValue(*args[0]);
    // Each "%%" loses one "%": "50%% off" gives "50% off", and "%%%%" gives "%%", since the search
    // goes on past the "%" kept.
    for (std::size_t p = text.find("%%"); p != std::string::npos; p = text.find("%%", p + 1)) text.erase(p, 1);
    Step step;
    step.kind = Step::Kind::Raise;
    step.sql = std::move(text);
    return step;
}

// nullopt for a statement that means nothing on SQLite: GO, and SET of an option in
// kDroppedSetOptions.
std::optional<Step> AdaptStatement(Tokens t, Context& context) {
    const std::size_t first = FirstSig(t);
    const Token& head = t[first];
    if (head.IsWord("RAISERROR")) return AdaptRaiserror(t, first);
    if (head.IsWord("GO")) {
        const std::size_t next = NextSig(t, first);
        // "GO" alone or with a count ("GO 5") is dropped; anything else after GO raises.
        if (next == npos || (t[next].Is(TokenKind::Number) && NextSig(t, next) == npos)) return std::nullopt;
        RaiseSyntax("GO debe estar solo en su línea");
    }
    if (head.IsWord("SET")) {
        const std::size_t option = NextSig(t, first);
        // SET NOCOUNT ON and the like are dropped; any other SET, a variable's included, is
        // refused.
        if (option != npos && IsWordIn(t[option], kDroppedSetOptions)) return std::nullopt;
        sql::RaiseUnsupported("SET " + (option == npos ? std::string() : ascii::Upper(t[option].text)));
    }
    if (head.IsWord("IF")) return AdaptIf(t, first, context);
    if (IsWordIn(head, {"EXEC", "EXECUTE", "DECLARE", "PRINT", "USE", "GRANT", "REVOKE", "MERGE", "TRUNCATE"})) {
        sql::RaiseUnsupported(ascii::Upper(head.text));
    }
    Step step;
    // REPLACE counts as a change of rows too.
    step.changesRows = IsWordIn(head, {"INSERT", "UPDATE", "DELETE", "REPLACE"});
    step.changesSchema = IsWordIn(head, {"CREATE", "DROP", "ALTER"});
    step.sql = Rewrite(std::move(t), context);
    return step;
}

// True when s has between minLen and maxLen characters and all are ASCII digits.
bool IsDigits(std::string_view s, std::size_t minLen, std::size_t maxLen) {
    return s.size() >= minLen && s.size() <= maxLen &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Returns the ISO text of a day-first date, or an empty text whenever any check fails. Blanks
// around the literal are trimmed, and a time may follow the date after a blank.
std::string DayFirstToIso(std::string_view literal) {
    // d/m/y with "/", "-" or "." and a 2- or 4-digit year, optionally a time.
    std::string_view text = literal;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::size_t blank = text.find(' ');
    const std::string_view date = text.substr(0, blank);
    // The date part has 6 to 10 characters: d/m/yy is the shortest, dd/mm/yyyy the longest.
    if (date.size() < 6 || date.size() > 10) return {};
    const std::size_t s1 = date.find_first_of("/-.");
    if (s1 == npos) return {};
    const char sep = date[s1];
    const std::size_t s2 = date.find(sep, s1 + 1);
    // Exactly two separators, both the first one's kind, so "d/m-yy" is refused.
    if (s2 == npos || date.find(sep, s2 + 1) != npos) return {};
    if (!IsDigits(date.substr(0, s1), 1, 2) || !IsDigits(date.substr(s1 + 1, s2 - s1 - 1), 1, 2)) return {};
    const std::string_view year = date.substr(s2 + 1);
    // A 2- or 4-digit year; 3 digits are refused.
    if (!IsDigits(year, 2, 2) && !IsDigits(year, 4, 4)) return {};
    if (blank != npos) {
        std::string_view time = text.substr(blank);
        while (!time.empty() && time.front() == ' ') time.remove_prefix(1);
        // The time has 4 to 8 characters of digits and colons, h:mm up to hh:mm:ss.
        const bool hm = time.size() >= 4 && time.size() <= 8 && time.find(':') != npos &&
                        std::all_of(time.begin(), time.end(), [](char c) { return (c >= '0' && c <= '9') || c == ':'; });
        if (!hm) return {};
    }
    // The whole trimmed text, time included, goes to vb::ParseDate, which has the last word on
    // whether it is a date; its ToIso is the result.
    const std::optional<vb::Date> parsed = vb::ParseDate(text);
    if (!parsed) return {};
    return parsed->ToIso();
}

Batch AdaptBatch(std::string_view sqlServerText, const ColumnsLookup& columns) {
    StatementReader reader(sqlServerText);
    Batch batch;
    // The transaction commands among the statements, in order; the others
    // are the batch's steps.
    std::vector<Batch::Command> commands;
    Context context;
    context.columns = &columns;
    try {
        // Only statements with a significant token come out of Next.
        for (Tokens statement; reader.Next(statement);) {
            if (std::optional<Batch::Command> command = TransactionCommand(statement)) {
                commands.push_back(*command);
            } else if (std::optional<Step> step = AdaptStatement(std::move(statement), context)) {
                batch.steps.push_back(std::move(*step));
            }
            // The texts a rewrite made are joined into its step by now.
            context.arena.Clear();
        }
    } catch (...) {
        // A literal, identifier or comment left open anywhere in the text is
        // what it is refused for, as when the text is read whole first.
        reader.ReadToTheEnd();
        // The error raised here goes on to the caller once the text is read to its end.
        throw;
    }
    // The count covers the whole text, markers in dropped or command statements included.
    batch.markers = reader.Markers();
    // A batch of one transaction command alone, such as "BEGIN TRAN", carries it as its command
    // with no steps.
    if (commands.size() == 1 && batch.steps.empty()) {
        batch.command = commands[0];
        return batch;
    }
    // Otherwise the commands stand among steps: each BEGIN opens one, a COMMIT must have an open
    // BEGIN before it, and any ROLLBACK is refused. "BEGIN TRAN; INSERT ...; COMMIT" leaves none
    // open; without the COMMIT, one stays open and the batch says so.
    int open = 0;
    for (const Batch::Command command : commands) {
        switch (command) {
            case Batch::Command::BeginTrans:
                ++open;
                break;
            case Batch::Command::CommitTrans:
                if (open == 0) sql::RaiseUnsupported("COMMIT TRANSACTION sin su BEGIN TRANSACTION en el mismo lote");
                --open;
                break;
            case Batch::Command::RollbackTrans:
                RaiseSyntax("ROLLBACK TRANSACTION dentro de un lote no se admite (un lote que falla se deshace entero)");
            case Batch::Command::None:
                break;
        }
    }
    batch.opensTransaction = open > 0;
    return batch;
}

}  // namespace adodb::sqlite
