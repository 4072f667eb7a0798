// Whether a database file may have changed, from the system's own word on
// every write to it (Linux inotify), for a connection that cannot ask the
// database engine: the file and its folder are watched, and a count moves
// with every write to the file (under any of its names) or to its
// write-ahead log, with the file put in place, renamed or taken away, and
// with a log put in place. SQLite commits every change by writing one of
// them (the file in rollback-journal mode, the log in WAL mode), so two
// equal counts mean that nothing was committed in between. A station that
// only reads moves nothing: the log it creates on opening is empty, and the
// one taken away at the end holds nothing the file does not. Where the name
// the user gave is a link, the link is watched too: another file put under
// that name is a change as well.
//
// Kept only where the system sees every write: a file system of this
// computer's own disks or memory, never a network share, where another
// computer writes unseen. One thread only; the count is read without waiting.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database_file.h"

namespace adodb {

class FileWatch {
public:
    // A watch of the database file, from now on; nullptr where none can be
    // kept (a file system the system does not report every write on, a
    // folder the user may not read, the system's limit of watches reached).
    static std::unique_ptr<FileWatch> Of(const DatabaseFile& file);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // The changes seen since the watch began; nullopt once the watch ended
    // (a folder watched moved or removed, a read failed), and from then on.
    std::optional<long long> Changes();

private:
    // A name watched in a folder: the file's own (whose log counts too) or
    // the link the user named it by.
    struct Name {
        int folder;  // the folder's watch
        std::string name;
        bool own;
    };
    FileWatch(int fd, std::vector<Name> names) : fd_(fd), names_(std::move(names)) {}
    bool Counts(int folder, const char* name, unsigned mask) const;
    bool Watches(int folder) const;

    int fd_;
    std::vector<Name> names_;
    long long changes_ = 0;
    bool ended_ = false;
};

// Whether the system reports every write on a file system of this kind
// (statfs's f_type): those of this computer's own disks and memory. A
// network share, where another computer writes, is none, and neither is a
// kind this program does not know.
bool ReportsEveryWrite(long fileSystemType);

// The kind of file system a folder is on, as statfs tells it; nullopt where
// it cannot be told. A test puts another answer in its place (an empty
// function: the system's); the watch asks it for every folder it watches.
using FileSystemTypeOf = std::function<std::optional<long>(const std::string& folder)>;
void SetFileSystemTypeOf(FileSystemTypeOf typeOf);

}  // namespace adodb
