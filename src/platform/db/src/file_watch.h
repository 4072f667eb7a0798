// Whether a database file may have changed, from the system's own word on
// every write to it (Linux inotify), for a connection that cannot ask the
// database engine: the file and its folder are watched, and a count moves
// with every write to the file (under any of its names) or to its
// write-ahead log, with the file put in place or taken away, and with a log
// put in place. SQLite commits every change by writing one of them (the file
// in rollback-journal mode, the log in WAL mode), so two equal counts mean
// that nothing was committed in between. A station that only reads moves
// nothing: the log it creates on opening is empty, and the one taken away
// at the end holds nothing the file does not.
//
// Kept only where the system sees every write: a file system of this
// computer's own disks or memory, never a network share, where another
// computer writes unseen. One thread only; the count is read without waiting.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace adodb {

class FileWatch {
public:
    // A watch of the database file `path`, from now on; nullptr where none
    // can be kept (a network share, a folder the user may not read, the
    // system's limit of watches reached).
    static std::unique_ptr<FileWatch> Of(const std::string& path);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // The changes seen since the watch began; nullopt once the watch ended
    // (its folder moved or removed, a read failed), and from then on.
    std::optional<long long> Changes();

private:
    FileWatch(int fd, int folder, std::string name) : fd_(fd), folder_(folder), name_(std::move(name)) {}
    bool Counts(const char* name, unsigned mask) const;

    int fd_;
    int folder_;        // the folder's watch
    std::string name_;  // the file's name in it
    long long changes_ = 0;
    bool ended_ = false;
};

}  // namespace adodb
