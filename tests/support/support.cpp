/*
 * Test fixtures: a temporary folder and an environment variable, each undone by its destructor;
 * file reading and writing; catching a vb::Error's number; and running a check in a forked child,
 * optionally under another user. InProcess returns the child's id, and EndedWell waits on it, so
 * the two are used in that order. AsAnotherUser chains them. EnglishWordsIn sorts a message into
 * English or not by a fixed word list.
 */
#include "support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <vector>
#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "vb/error.h"

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    // A random number names each candidate, and create_directory returns false when the name
    // already exists, so a clash just retries; after 100 clashes the constructor throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("tarvolin-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // The old value is saved before any change, so an unset variable stays unset on restore and
    // one set to an empty string stays set.
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    if (value) setenv(name_.c_str(), value->c_str(), 1);
    else unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (saved_) setenv(name_.c_str(), saved_->c_str(), 1);
    else unsetenv(name_.c_str());
}

std::filesystem::path SourceDir() {
    // The environment variable, when set, overrides the path built in at compile time.
    if (const char* dir = std::getenv("TARVOLIN_SOURCE_DIR")) return dir;
    return TARVOLIN_TEST_SOURCE_DIR;
}

// Only vb::Error is caught; other exceptions reach the caller. An error whose number is 0 reads
// the same as no error.
long ErrorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const vb::Error& e) {
        return e.Number();
    }
    return 0;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return {};
    std::vector<std::string> lines;
    const std::string text = ReadFile(path);
    // A final line end makes no empty last line: "x\ny\n" gives "x" at 0..1, "y" at 2..3, then
    // from becomes 4, the size, and stops. "a\n\nb" keeps its empty middle line.
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out << content;
}

int InProcess(const std::function<bool()>& body) {
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = fork();
    // The parent gets the child's id; a failed fork gives -1, which EndedWell rejects.
    if (child != 0) return child;
    bool ok = false;
    try {
        ok = body();
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "%s\n", e.Description().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    _exit(ok ? 0 : 1);  // the child never returns to the tests
}

int InProcessAsAnotherUser(const std::function<bool()>& body) {
    // When running as root, the group goes before the user, since dropping the user first would
    // forbid changing the group. If either call fails, body never runs and the child exits with 1.
    return InProcess([&] { return (geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0)) && body(); });
}

bool EndedWell(int process) {
    int status = 0;
    // A child killed by a signal fails WIFEXITED and counts as not ended well.
    return process > 0 && waitpid(process, &status, 0) == process && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool AsAnotherUser(const std::function<bool()>& body) { return EndedWell(InProcessAsAnotherUser(body)); }

std::string EnglishWordsIn(std::string_view text) {
    static const std::set<std::string> kEnglish = {
        "a",         "access",   "active",   "allowed",   "an",       "and",       "argument", "be",
        "block",     "bounds",   "call",     "cannot",    "capable",  "collection", "current", "deleted",
        "denied",    "disk",     "division", "doesn't",   "either",   "element",   "error",    "exists",
        "failed",    "file",     "flight",   "found",     "full",     "given",     "has",
        "index",     "internal", "invalid",  "is",        "item",     "key",      "markers",  "memory",
        "method",    "mismatch", "more",     "name",      "needs",    "no",        "not",      "object",
        "of",        "operation", "or",      "out",       "overflow", "path",      "performing", "permission",
        "procedure", "property", "provider", "range",     "record",   "requested", "requires",
        "single",    "statement", "subscript", "support", "supported", "than",     "the",      "this",
        "to",        "too",      "transaction", "type",   "unclosed", "unique",    "value",
        "values",    "were",     "when",      "without",  "zero"};
    // "error" and "no" are Spanish too: they count only beside another English word.
    static const std::set<std::string> kShared = {"error", "no", "a"};
    std::vector<std::string> found;
    // Set once any English word outside kShared is seen; until then the text may be Spanish.
    bool other = false;
    std::string word;
    auto flush = [&] {
        // A word in capitals is SQL's or a name ("PRIMARY KEY", "TRANSACTION").
        const bool capitals = word.size() > 1 && std::none_of(word.begin(), word.end(), [](char c) {
            return std::islower(static_cast<unsigned char>(c)) != 0;
        });
        // A capitalised word is cleared, so the lookup below finds nothing. One-letter words are
        // kept.
        if (capitals) word.clear();
        std::string lower;
        for (char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (kEnglish.count(lower)) {
            found.push_back(lower);
            other = other || !kShared.count(lower);
        }
        word.clear();
    };
    for (char c : text) {
        // Bytes of UTF-8 sequences are letters: "método" is one word.
        if (std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80) || c == '\'') word += c;
        else flush();
    }
    flush();
    // "Error: no existe" finds only shared words and gives ""; "Subscript out of range" gives
    // "subscript out of range", in order and with repeats.
    if (!other) return {};
    std::string words;
    for (const std::string& w : found) words += (words.empty() ? "" : " ") + w;
    return words;
}

}  // namespace testsupport
