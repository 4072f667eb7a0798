#include "file_watch.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string_view>

namespace adodb {

namespace {

FileSystemTypeOf& TypeOfInPlace() {
    static FileSystemTypeOf typeOf;
    return typeOf;
}

std::optional<long> FileSystemType(const std::string& folder) {
    if (TypeOfInPlace()) return TypeOfInPlace()(folder);
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return std::nullopt;
    return static_cast<long>(fs.f_type);
}

constexpr unsigned kPlaced = IN_CREATE | IN_MOVED_TO;
constexpr unsigned kRemoved = IN_DELETE | IN_MOVED_FROM;
constexpr unsigned kFolderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

// File systems whose every write the system reports, by their magic number:
// those of this computer's own disks and memory (a write under an overlay is
// made through it).
bool ReportsEveryWrite(long fileSystemType) {
    switch (static_cast<unsigned long>(fileSystemType)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC: return true;
    default: return false;
    }
}

void SetFileSystemTypeOf(FileSystemTypeOf typeOf) { TypeOfInPlace() = std::move(typeOf); }

std::unique_ptr<FileWatch> FileWatch::Of(const DatabaseFile& file) {
    // The file's own name, and the link the user named it by.
    std::vector<std::pair<std::filesystem::path, bool>> watched{{file.path, true}};
    if (!file.link.empty()) watched.emplace_back(file.link, false);
    for (const auto& [name, own] : watched) {
        const std::optional<long> type = FileSystemType(name.parent_path().string());
        if (!type || !ReportsEveryWrite(*type)) return nullptr;
    }
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    std::vector<Name> names;
    for (const auto& [name, own] : watched) {
        const int folder = ::inotify_add_watch(fd, name.parent_path().c_str(),
                                               IN_MODIFY | kPlaced | kRemoved | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        if (folder < 0) {
            ::close(fd);
            return nullptr;
        }
        names.push_back({folder, name.filename().string(), own});
    }
    // The file itself, for a write under another of its names.
    if (::inotify_add_watch(fd, file.path.c_str(), IN_MODIFY) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileWatch>(new FileWatch(fd, std::move(names)));
}

FileWatch::~FileWatch() { ::close(fd_); }

bool FileWatch::Watches(int folder) const {
    return std::any_of(names_.begin(), names_.end(), [&](const Name& n) { return n.folder == folder; });
}

// SQLite commits a change by writing the file (in rollback-journal mode) or
// its log (in WAL mode); the file put in place or taken away is another. A
// log is created empty by a station that opens the file, and taken away once
// all it held is in the file; a journal holds only what a change undoes.
bool FileWatch::Counts(int folder, const char* name, unsigned mask) const {
    const std::string_view n(name);
    return std::any_of(names_.begin(), names_.end(), [&](const Name& watched) {
        if (watched.folder != folder) return false;
        if (n == watched.name) return true;
        return watched.own && n.size() == watched.name.size() + 4 && n.starts_with(watched.name) &&
               n.ends_with("-wal") && (mask & (IN_MODIFY | IN_MOVED_TO)) != 0;
    });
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
            } else if (!Watches(event->wd)) {
                if (event->mask & IN_MODIFY) ++changes_;  // the file itself
            } else if (event->mask & kFolderGone) {
                ended_ = true;
            } else if (event->len > 0 && Counts(event->wd, event->name, event->mask)) {
                ++changes_;
            }
        }
    }
    if (ended_) return std::nullopt;
    return changes_;
}

}  // namespace adodb
