#include "file_watch.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string_view>

namespace adodb {

namespace {

// File systems whose every write the system reports, by their magic number:
// those of this computer's own disks and memory (a write under an overlay is
// made through it). A network share, where another computer writes, is none.
bool SeesEveryWrite(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC: return true;
    default: return false;
    }
}

constexpr unsigned kPlaced = IN_CREATE | IN_MOVED_TO;
constexpr unsigned kRemoved = IN_DELETE | IN_MOVED_FROM;
constexpr unsigned kFolderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

std::unique_ptr<FileWatch> FileWatch::Of(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    if (!SeesEveryWrite(folder)) return nullptr;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    // The folder for the files by their names, the file itself for a write
    // under another of its names.
    const int watch = ::inotify_add_watch(fd, folder.c_str(),
                                          IN_MODIFY | kPlaced | kRemoved | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    if (watch < 0 || ::inotify_add_watch(fd, path.c_str(), IN_MODIFY) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileWatch>(new FileWatch(fd, watch, file.filename().string()));
}

FileWatch::~FileWatch() { ::close(fd_); }

// SQLite commits a change by writing the file (in rollback-journal mode) or
// its log (in WAL mode); the file put in place or taken away is another. A
// log is created empty by a station that opens the file, and taken away once
// all it held is in the file; a journal holds only what a change undoes.
bool FileWatch::Counts(const char* name, unsigned mask) const {
    const std::string_view n(name);
    if (n == name_) return true;
    return n.size() == name_.size() + 4 && n.compare(0, name_.size(), name_) == 0 && n.substr(name_.size()) == "-wal" &&
           (mask & (IN_MODIFY | IN_MOVED_TO)) != 0;
}

std::optional<long long> FileWatch::Changes() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    while (!ended_) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) {
            ended_ = true;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                ++changes_;  // events were lost: any of them may have been a change
            } else if (event->wd != folder_) {
                if (event->mask & IN_MODIFY) ++changes_;  // the file itself
            } else if (event->mask & kFolderGone) {
                ended_ = true;
            } else if (event->len > 0 && Counts(event->name, event->mask)) {
                ++changes_;
            }
        }
    }
    if (ended_) return std::nullopt;
    return changes_;
}

}  // namespace adodb
