// Small fixtures shared by the tests.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for a scope (nullopt unsets it).
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// The source tree (for db/schema.sql and other fixtures).
std::filesystem::path SourceDir();

// The number of the vb::Error the call raises; 0 when it raises none.
long ErrorNumberOf(const std::function<void()>& call);
std::string ReadFile(const std::filesystem::path& path);
// The lines of a text file, without their line ends; none when there is no such file.
std::vector<std::string> ReadLines(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);

// A process of its own that runs `body` and ends with its result: status 0
// when it returned true; what it raises is told on stderr. Returns its id.
int InProcess(const std::function<bool()>& body);
// The same as a user other than the files' owner (nobody, when the tests run
// as root).
int InProcessAsAnotherUser(const std::function<bool()>& body);
// Whether the process ended with status 0 (waits for it).
bool EndedWell(int process);
// Runs `body` as another user in a process of its own; whether it returned true.
bool AsAnotherUser(const std::function<bool()>& body);

// The English words of `text` (among those a reason in English is made of:
// "the", "not", "out", "invalid", "found", ...), blank-separated; empty
// for a Spanish text. Words in capitals (SQL's: "PRIMARY KEY") and the
// language's names ("True", "Null", "With") are no words of either.
std::string EnglishWordsIn(std::string_view text);

}  // namespace testsupport
