#include "vb/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vb/error.h"

namespace vb {

std::string NonRegularKind(unsigned mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "una carpeta";
    if (S_ISFIFO(mode)) return "una tubería (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "un dispositivo";
    if (S_ISSOCK(mode)) return "un socket";
    return "un archivo especial";
}

std::string NonRegularReason(unsigned mode) {
    const std::string kind = NonRegularKind(mode);
    return kind.empty() ? kind : "no es un archivo sino " + kind;
}

std::optional<std::string> ReadRegularFile(const std::string& path) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A socket cannot be opened at all; it is refused as any other non-file.
        struct stat st {};
        if (errno == ENXIO && ::stat(path.c_str(), &st) == 0) {
            throw Error(kErrPathFileAccess, path + " " + NonRegularReason(st.st_mode));
        }
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::string reason = NonRegularReason(st.st_mode);
        ::close(fd);
        throw Error(kErrPathFileAccess, path + " " + reason);
    }
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

namespace {

// Why a file of this status is no log the program may append to: empty for
// a regular file of the program's user with no other name. A file of
// another user (put there, or a hard link to it) would show the lines to
// that user; a second name of a file of the program's own may be any other
// file of its user's.
std::string NotAPrivateLog(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_uid != ::geteuid()) return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if (st.st_nlink > 1) return "the file has " + std::to_string(st.st_nlink) + " names (hard links)";
    return {};
}

// Why a log could not be opened: what the name stands for, when that is the
// cause, else the system's words for `err`.
std::string OpeningFailure(const std::string& path, int err) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return "it is a symbolic link, which a log is never written through";
        if (std::string why = NotAPrivateLog(st); !why.empty()) return why;
    }
    return std::strerror(err);
}

}  // namespace

std::string AppendPrivately(const std::string& path, std::string_view text) {
    // O_NOFOLLOW: a link put in the log's place is refused, not followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW,
                          0600);
    if (fd < 0) return OpeningFailure(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return std::strerror(err);
    }
    if (std::string why = NotAPrivateLog(st); !why.empty()) {
        ::close(fd);
        return why;
    }
    if ((st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return std::strerror(err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return std::strerror(errno);
    return {};
}

}  // namespace vb
