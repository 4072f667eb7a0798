/*
 * VB-style string functions over UTF-8 text, counting positions in characters, starting at 1 where
 * VB does. Case-insensitive work (Compare::Text) folds ASCII and Latin-1 letters with MapCase,
 * which keeps every byte length. As a result, an offset found in a folded copy is also the offset
 * in the original. FindFolded avoids copying the text it searches by folding it byte by byte
 * through LowerAt. A start below 1, a negative length or an empty repeat text raises the
 * invalid-call error.
 */
#include "vb/text.h"

#include <algorithm>

#include "utf8.h"
#include "vb/error.h"

namespace vb {

namespace {

using detail::ByteOffsetOfChar;
using detail::CharsBefore;
using detail::CountChars;

// Case mapping of ASCII and the Latin-1 letters. Every mapped character keeps
// its length in bytes (Latin-1 letters are all "\xC3" plus one byte), so byte
// offsets in a folded text are the offsets in the original.
enum class CaseTo { Upper, Lower };

std::string MapCase(std::string_view s, CaseTo to) {
    const bool upper = to == CaseTo::Upper;
    // The letters that change: ASCII from `ascii` on, Latin-1 second bytes
    // from `latin` on (U+00C0..U+00DE <-> U+00E0..U+00FE), except U+00D7 and
    // U+00F7; both move by `shift`.
    const unsigned char ascii = upper ? 'a' : 'A';
    // Second bytes after 0xC3: capitals are 0x80 to 0x9E, small letters 0xA0 to 0xBE.
    const unsigned char latin = upper ? 0xA0 : 0x80;
    // These are the second bytes of × (0x97) and ÷ (0xB7), which have no case.
    const unsigned char sign = upper ? 0xB7 : 0x97;
    const int shift = upper ? -0x20 : 0x20;
    std::string out(s);
    char* p = out.data();
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        // The unsigned subtraction wraps bytes below `ascii` to large values, so one compare tests
        // all 26 letters. For upper, 'c'-'a' is 2, while '@'-'a' wraps to 255.
        if (static_cast<unsigned char>(c - ascii) < 26) {
            p[i] = static_cast<char>(c + shift);
        } else if (c == 0xC3 && i + 1 < n) {
            const auto next = static_cast<unsigned char>(p[i + 1]);
            // Example for upper: é is C3 A9; A9-A0 is 9, within 0x1E, so the byte becomes 0x89,
            // giving É.
            if (static_cast<unsigned char>(next - latin) <= 0x1E && next != sign) p[i + 1] = static_cast<char>(next + shift);
            // The test uses the byte as it was before the shift; only a continuation byte is
            // skipped.
            if (next >= 0x80 && next <= 0xBF) ++i;
        }
    }
    return out;
}

std::string Fold(std::string_view s, Compare compare) {
    // Binary comparison returns an unchanged copy.
    return compare == Compare::Text ? MapCase(s, CaseTo::Lower) : std::string(s);
}

// The byte at `i` of the text folded to lower case, read from the text
// itself: as MapCase folds, an ASCII capital, or the second byte of a
// Latin-1 capital after 0xC3 (which is never itself a second byte).
unsigned char LowerAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (i > 0 && static_cast<unsigned char>(s[i - 1]) == 0xC3 && c >= 0x80 && c <= 0xBF) {
        // Capitals 0x80 to 0x9E, except ×, gain 0x20; e.g. C3 89 reads as 0xA9.
        return c <= 0x9E && c != 0x97 ? static_cast<unsigned char>(c + 0x20) : c;
    }
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
}

// Fold(s).find(Fold(find), from) without folding a copy of `s`: a long
// text searched for a word costs no copy of itself.
std::size_t FindFolded(std::string_view s, std::string_view find, std::size_t from) {
    const std::string needle = MapCase(find, CaseTo::Lower);
    // An empty needle matches at `from`.
    if (needle.empty()) return from;
    if (needle.size() > s.size()) return std::string_view::npos;
    // The first byte folds from itself or, for a small letter, from its
    // capital 0x20 below it; only where one of them stands can a match start.
    const char first = needle[0];
    const auto lower = static_cast<unsigned char>(first);
    // Small Latin-1 letters 0xA0 to 0xBE other than ÷ have a capital 0x20 below; ASCII small
    // letters do too.
    const bool hasCapital = (lower >= 'a' && lower <= 'z') || (lower >= 0xA0 && lower <= 0xBE && lower != 0xB7);
    const auto below = static_cast<char>(lower - 0x20);
    const std::size_t last = s.size() - needle.size();
    // Positions past `last` leave too few bytes for a full match, so they count as no candidate.
    const auto next = [&](char c, std::size_t at) {
        const std::size_t found = s.find(c, at);
        return found > last ? std::string_view::npos : found;
    };
    std::size_t nextFirst = next(first, from);
    std::size_t nextBelow = hasCapital ? next(below, from) : std::string_view::npos;
    while (nextFirst != std::string_view::npos || nextBelow != std::string_view::npos) {
        // npos is the largest size_t, so min picks whichever real candidate comes first.
        const std::size_t at = std::min(nextFirst, nextBelow);
        std::size_t k = 0;
        while (k < needle.size() && LowerAt(s, at + k) == static_cast<unsigned char>(needle[k])) ++k;
        if (k == needle.size()) return at;
        // Only the search that produced this candidate moves on, so each one advances and the loop
        // ends.
        if (at == nextFirst) nextFirst = next(first, at + 1);
        if (at == nextBelow) nextBelow = next(below, at + 1);
    }
    return std::string_view::npos;
}

void RequireStart(long start) {
    // VB positions start at 1.
    if (start < 1) RaiseStandard(kErrInvalidCall);
}

}  // namespace

// Only spaces are trimmed; tabs and other whitespace stay.
std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string LTrim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string RTrim(std::string_view s) {
    const auto last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string UCase(std::string_view s) { return MapCase(s, CaseTo::Upper); }
std::string LCase(std::string_view s) { return MapCase(s, CaseTo::Lower); }

std::size_t Len(std::string_view s) { return CountChars(s); }

std::string Left(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, ByteOffsetOfChar(s, n)));
}

std::string Right(std::string_view s, std::size_t n) {
    const std::size_t length = CountChars(s);
    if (n >= length) return std::string(s);
    return std::string(s.substr(ByteOffsetOfChar(s, length - n)));
}

std::string Mid(std::string_view s, long start) {
    RequireStart(start);
    // Start 1 is the first character, so start-1 characters are skipped.
    return std::string(s.substr(ByteOffsetOfChar(s, static_cast<std::size_t>(start - 1))));
}

std::string Mid(std::string_view s, long start, long length) {
    RequireStart(start);
    // A zero length gives an empty string.
    if (length < 0) RaiseStandard(kErrInvalidCall);
    const std::string_view rest = s.substr(ByteOffsetOfChar(s, static_cast<std::size_t>(start - 1)));
    return std::string(rest.substr(0, ByteOffsetOfChar(rest, static_cast<std::size_t>(length))));
}

long InStr(std::string_view s, std::string_view find, Compare compare) {
    return InStr(1, s, find, compare);
}

long InStr(long start, std::string_view s, std::string_view find, Compare compare) {
    RequireStart(start);
    const std::size_t length = CountChars(s);
    // Start one past the end is allowed: in "abc", start 4 returns 4 for an empty find and 0
    // otherwise, and start 5 always returns 0.
    if (static_cast<std::size_t>(start) > length + 1) return 0;
    if (find.empty()) return start;
    const std::size_t from = ByteOffsetOfChar(s, static_cast<std::size_t>(start - 1));
    const std::size_t at = FindBytes(s, find, from, compare);
    if (at == std::string_view::npos) return 0;
    // The byte offset becomes a 1-based character position.
    return static_cast<long>(CharsBefore(s, at)) + 1;
}

long InStrRev(std::string_view s, std::string_view find, Compare compare) {
    // An empty find returns the character count.
    if (find.empty()) return static_cast<long>(CountChars(s));
    const std::string haystack = Fold(s, compare);
    // Folding keeps byte lengths, so `at` is also an offset into s.
    const std::size_t at = haystack.rfind(Fold(find, compare));
    if (at == std::string::npos) return 0;
    return static_cast<long>(CharsBefore(s, at)) + 1;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with,
                    Compare compare) {
    if (find.empty()) return std::string(s);
    const std::string haystack = Fold(s, compare);
    const std::string needle = Fold(find, compare);
    std::string out;
    std::size_t from = 0;
    for (;;) {
        // Matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
        const std::size_t at = haystack.find(needle, from);
        if (at == std::string::npos) break;
        // Copies from the original s, so unmatched text keeps its case.
        out.append(s.substr(from, at - from));
        out.append(with);
        from = at + needle.size();
    }
    out.append(s.substr(from));
    return out;
}

bool Contains(std::string_view s, std::string_view find, Compare compare) {
    return FindBytes(s, find, 0, compare) != std::string_view::npos;
}

bool Equals(std::string_view a, std::string_view b, Compare compare) {
    // Folding keeps lengths, so texts of different sizes are never equal; the size test skips
    // folding them.
    return a.size() == b.size() && Fold(a, compare) == Fold(b, compare);
}

bool StartsWith(std::string_view s, std::string_view prefix, Compare compare) {
    return s.size() >= prefix.size() && Equals(s.substr(0, prefix.size()), prefix, compare);
}

bool EndsWith(std::string_view s, std::string_view suffix, Compare compare) {
    return s.size() >= suffix.size() &&
           Equals(s.substr(s.size() - suffix.size()), suffix, compare);
}

std::size_t FindBytes(std::string_view s, std::string_view find, std::size_t from,
                      Compare compare) {
    // from equal to the size still searches, so an empty find is found there.
    if (from > s.size()) return std::string_view::npos;
    if (compare == Compare::Binary) return s.find(find, from);
    return FindFolded(s, find, from);
}

std::string Space(std::size_t n) { return std::string(n, ' '); }

std::string RepeatText(std::size_t n, std::string_view ch) {
    if (ch.empty()) RaiseStandard(kErrInvalidCall);
    // Only the first character is repeated: RepeatText(3, "ab") gives "aaa".
    const std::string_view first = ch.substr(0, detail::CharLength(ch, 0));
    std::string out;
    out.reserve(n * first.size());
    for (std::size_t i = 0; i < n; ++i) out.append(first);
    return out;
}

std::string Chr(int code) {
    if (code < 0 || code > 255) RaiseStandard(kErrInvalidCall);
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    // Codes 0x80 to 0xFF become two UTF-8 bytes: 233 gives C3 A9.
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

}  // namespace vb
