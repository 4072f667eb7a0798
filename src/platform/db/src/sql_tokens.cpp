/*
 * Splits SQL text into tokens whose texts view the input: Tokenizer::Next reads one token per
 * call, Tokenize collects them all, and Join puts a range of them back into text. A lookup table
 * of character classes, together with the first character and the one after it, picks each token's
 * kind. Quoted runs (literals, brackets, double-quoted names) are read to their closing character,
 * a doubled closer standing for one, and raise a syntax error when left open. LiteralValue and
 * MakeLiteral turn a string literal token into its value and back; MakeLiteral keeps its new text
 * in a TokenArena so the returned view stays valid.
 */
#include "sql_tokens.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "ascii.h"
#include "db/adodb.h"
#include "vb/error.h"

namespace adodb::sql {

void RaiseSyntax(std::string description) {
    // Every error from the adapter is raised with the syntax error number, the SQLite engine as
    // its source, native number 0 and the state "42000".
    throw vb::Error(kErrSyntax, std::move(description), kSqliteSource, 0, "42000");
}

void RaiseUnsupported(const std::string& what) { RaiseSyntax(what + " no se admite"); }

std::string MarkersMismatch(std::size_t markers, std::size_t values) {
    // For example, MarkersMismatch(2, 3) gives "marcas "?" en la sentencia: 2; valores dados: 3".
    return "marcas \"?\" en la sentencia: " + std::to_string(markers) + "; valores dados: " + std::to_string(values);
}

namespace {

// Character classes, one table lookup a character.
enum CharClass : unsigned char { kWordStart = 1, kDigit = 2, kWordOther = 4, kBlank = 8 };

// Built at compile time; bytes 0x80 and above count as word starts, so a multibyte character
// inside a name never splits the word.
constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80) classes[c] |= kWordStart;
        if (c >= '0' && c <= '9') classes[c] |= kDigit;
        // These three continue a word but never start one; as a first character they start a
        // Parameter in Next.
        if (c == '$' || c == '@' || c == '#') classes[c] |= kWordOther;
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') classes[c] |= kBlank;
    }
    return classes;
}();

bool Is(unsigned char c, unsigned char classes) { return (kClasses[c] & classes) != 0; }
bool IsWordStart(unsigned char c) { return Is(c, kWordStart); }
bool IsDigit(unsigned char c) { return Is(c, kDigit); }

// End (one past) of the run of characters of `classes` from `pos` on.
std::size_t RunEnd(std::string_view sql, std::size_t pos, unsigned char classes) {
    while (pos < sql.size() && Is(static_cast<unsigned char>(sql[pos]), classes)) ++pos;
    return pos;
}

// End (one past) of a quoted run that starts at sql[pos] with `open` and
// closes with `close`, a doubled `close` standing for one.
std::size_t QuotedEnd(std::string_view sql, std::size_t pos, char close, const char* what) {
    // Starts after the opening character. For 'it''s' the doubled quote is stepped over in one
    // move, and the result is one past the final quote.
    std::size_t i = pos + 1;
    while (true) {
        // Running off the end of the text without a closer raises, naming what was left open.
        if (i >= sql.size()) RaiseSyntax(std::string("la sentencia tiene ") + what + " sin cerrar");
        if (sql[i] == close) {
            if (i + 1 < sql.size() && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
}

// End of a number from sql[i]: a 0x run of hex digits, or digits with an optional fraction and
// exponent. "1.5e3" reads whole, while in "2e" or "2e+" the exponent is taken only when a digit
// follows, so the number ends after "2" and "e" starts the next token.
std::size_t NumberEnd(std::string_view sql, std::size_t i) {
    // 0 stands for "no next character" at the end of the text; no test below matches it.
    const unsigned char next = i + 1 < sql.size() ? static_cast<unsigned char>(sql[i + 1]) : 0;
    if (sql[i] == '0' && (next == 'x' || next == 'X')) {
        std::size_t e = i + 2;
        while (e < sql.size() && std::isxdigit(static_cast<unsigned char>(sql[e]))) ++e;
        return e;
    }
    std::size_t e = RunEnd(sql, i, kDigit);
    if (e < sql.size() && sql[e] == '.') e = RunEnd(sql, e + 1, kDigit);
    if (e < sql.size() && (sql[e] == 'e' || sql[e] == 'E')) {
        std::size_t x = e + 1;
        if (x < sql.size() && (sql[x] == '+' || sql[x] == '-')) ++x;
        if (x < sql.size() && IsDigit(static_cast<unsigned char>(sql[x]))) e = RunEnd(sql, x, kDigit);
    }
    return e;
}

}  // namespace

// Every branch sets the kind and the end (one past the token); a character no branch knows stays a
// one-character Operator.
bool Tokenizer::Next(Token& token) {
    const std::string_view sql = sql_;
    std::size_t i = pos_;
    if (i >= sql.size()) return false;
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    const unsigned char next = i + 1 < sql.size() ? static_cast<unsigned char>(sql[i + 1]) : 0;
    TokenKind kind = TokenKind::Operator;
    std::size_t end = i + 1;
    if (Is(c, kBlank)) {
        kind = TokenKind::Space, end = RunEnd(sql, i, kBlank);
    } else if (IsWordStart(c) && !((c == 'N' || c == 'n') && next == '\'')) {
        kind = TokenKind::Word, end = RunEnd(sql, i + 1, kWordStart | kDigit | kWordOther);
    } else if (c == '\r') {
        // CR LF makes a single Newline token, so a Windows line break counts as one break.
        kind = TokenKind::Newline, end = next == '\n' ? i + 2 : i + 1;
    } else if (c == '\n') {
        kind = TokenKind::Newline;
    } else if (c == '-' && next == '-') {
        // A -- comment stops before the line break, so the break stays its own Newline token,
        // which the statement splitting looks at.
        const std::size_t e = sql.find_first_of("\r\n", i);
        kind = TokenKind::Comment, end = e == std::string_view::npos ? sql.size() : e;
    } else if (c == '/' && next == '*') {
        const std::size_t e = sql.find("*/", i + 2);
        if (e == std::string_view::npos) RaiseSyntax("la sentencia tiene un comentario sin cerrar");
        kind = TokenKind::Comment, end = e + 2;
    } else if (c == '\'') {
        kind = TokenKind::String, end = QuotedEnd(sql, i, '\'', "una comilla");
    } else if (c == 'N' || c == 'n') {
        // Moving i past the N makes the token's text start at the quote, which is why Join gives
        // the text back without the N.
        ++i;  // N'..': the literal without its N
        kind = TokenKind::String, end = QuotedEnd(sql, i, '\'', "una comilla");
    } else if (c == '[') {
        kind = TokenKind::Bracket, end = QuotedEnd(sql, i, ']', "un corchete");
    } else if (c == '"') {
        kind = TokenKind::Quoted, end = QuotedEnd(sql, i, '"', "un nombre entre comillas dobles");
    } else if (IsDigit(c) || (c == '.' && IsDigit(next))) {
        kind = TokenKind::Number, end = NumberEnd(sql, i);
    } else if (c == '@' || c == '#' || c == '$' || (c == ':' && (IsWordStart(next) || IsDigit(next)))) {
        kind = TokenKind::Parameter, end = RunEnd(sql, i + 1, kWordStart | kDigit | kWordOther);
    } else if (c == '?') {
        // Takes "?" and any digits after it: "?" and "?12" are each one Parameter.
        kind = TokenKind::Parameter, end = RunEnd(sql, i + 1, kDigit);
    } else if (c == '(') {
        kind = TokenKind::LParen;
    } else if (c == ')') {
        kind = TokenKind::RParen;
    } else if (c == ',') {
        kind = TokenKind::Comma;
    } else if (c == ';') {
        kind = TokenKind::Semicolon;
    } else if (c == '.') {
        kind = TokenKind::Dot;
    } else {
        // Only these pairs join into one operator; any other pair splits, so "=<" reads as "="
        // then "<".
        static constexpr std::string_view kTwo[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "==", "<<", ">>"};
        // substr stops at the end of the text, so on the last character the pair has one character
        // and matches nothing.
        const std::string_view pair = sql.substr(i, 2);
        if (std::find(std::begin(kTwo), std::end(kTwo), pair) != std::end(kTwo)) end = i + 2;
    }
    // Starts at i, which skips the N of an N'..' literal; pos_ moves to end so the next call goes
    // on from there.
    token = {kind, std::string_view(sql.data() + i, end - i)};
    pos_ = end;
    return true;
}

Tokens Tokenize(std::string_view sql) {
    Tokens tokens;
    // A guess of one token per three characters, plus four, to avoid most regrowth.
    tokens.reserve(sql.size() / 3 + 4);
    Tokenizer reader(sql);
    for (Token token{TokenKind::Space, {}}; reader.Next(token);) tokens.push_back(token);
    return tokens;
}

std::string Join(const Tokens& tokens, std::size_t begin, std::size_t end) {
    std::string out;
    // Clamping end lets the default npos mean "to the last token"; a begin past the end joins
    // nothing.
    end = std::min(end, tokens.size());
    std::size_t size = 0;
    for (std::size_t i = begin; i < end; ++i) size += tokens[i].text.size();
    out.reserve(size);
    for (std::size_t i = begin; i < end; ++i) out += tokens[i].text;
    return out;
}

std::string LiteralValue(const Token& stringToken) {
    std::string_view body = stringToken.text;
    // Expects a String token with its two quotes; the first and last characters are dropped as
    // those quotes.
    body = body.substr(1, body.size() - 2);
    std::string value;
    value.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        value += body[i];
        // A doubled quote adds one quote and skips its twin: 'it''s' gives it's.
        if (body[i] == '\'' && i + 1 < body.size() && body[i + 1] == '\'') ++i;
    }
    return value;
}

// The inverse of LiteralValue: each quote is doubled, so it's gives 'it''s'.
Token MakeLiteral(std::string_view value, TokenArena& arena) {
    std::string text = "'";
    for (char c : value) {
        text += c;
        if (c == '\'') text += '\'';
    }
    text += '\'';
    // The token views text held by the arena, so it stays valid only until the arena is cleared.
    return {TokenKind::String, arena.Keep(std::move(text))};
}

}  // namespace adodb::sql
