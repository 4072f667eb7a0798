/*
 * Finds and re-checks the database file behind a user-given name. FindDatabaseFile stats the name,
 * refuses anything but a non-empty regular file, follows every link with realpath and records the
 * device and inode. StillNamed and WhatTheNameIsNow later compare that identity against what the
 * names reach now. Failures are thrown as vb::Error carrying an SQLite result code and a Spanish
 * reason built by OpeningProblem.
 */
#include "database_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "db/adodb.h"
#include "sql_tokens.h"
#include "vb/files.h"

namespace adodb {

namespace {

[[noreturn]] void Refuse(std::string why, int code) {
    throw vb::Error(kErrFail, std::move(why), sql::kSqliteSource, code);
}

FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// What `name` stands for now: the file `identity`, another, or none.
enum class Now { It, Another, Nothing };

Now WhatIs(const std::string& name, const FileIdentity& identity) {
    struct stat st {};
    // A failed stat, for any reason, counts as no file.
    if (::stat(name.c_str(), &st) != 0) return Now::Nothing;
    return IdentityOf(st) == identity ? Now::It : Now::Another;
}

// `name` with every link followed; raises where a part of it is missing.
std::string RealPath(const std::string& name) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(name.c_str(), nullptr), &std::free);
    // errno is read right after realpath fails, before anything else can change it; the unique_ptr
    // frees the buffer realpath allocates.
    if (!real) Refuse(OpeningProblem(errno), SQLITE_CANTOPEN);
    return real.get();
}

}  // namespace

std::string CannotOpen(const std::string& why) { return "no se pudo abrir el archivo (" + why + ")"; }

std::string OpeningProblem(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return CannotOpen("no existe");
    case EACCES:
    case EPERM: return CannotOpen("falta permiso para llegar a él");
    case ENAMETOOLONG: return CannotOpen("el nombre es demasiado largo");
    case ELOOP: return CannotOpen("sus enlaces simbólicos llevan de uno a otro sin llegar a ningún archivo");
    default: return CannotOpen("error del sistema " + std::to_string(err));
    }
}

DatabaseFile FindDatabaseFile(const std::string& given) {
    struct stat st {};
    // stat follows links, so the mode and size checked belong to the file reached.
    if (::stat(given.c_str(), &st) != 0) Refuse(OpeningProblem(errno), SQLITE_CANTOPEN);
    if (std::string reason = vb::NonRegularReason(st.st_mode); !reason.empty()) {
        Refuse(std::move(reason), SQLITE_CANTOPEN);
    }
    if (st.st_size == 0) Refuse("el archivo está vacío, no es una base de datos", SQLITE_NOTADB);
    const std::string path = RealPath(given);
    // The name found another file on its way than the one it stood for a
    // moment before: it is being replaced.
    if (WhatIs(path, IdentityOf(st)) != Now::It) Refuse(CannotOpen("se estaba reemplazando"), SQLITE_CANTOPEN);
    // lexically_normal only tidies the text and follows no link, so any difference from the real
    // path means a link lay on the way, and the absolute given name is kept as link.
    const std::string absolute = std::filesystem::absolute(given).lexically_normal().string();
    return {given, path, IdentityOf(st), st.st_nlink, absolute == path ? std::string() : absolute};
}

bool StillNamed(const DatabaseFile& file) {
    return WhatIs(file.path, file.identity) == Now::It &&
           (file.link.empty() || WhatIs(file.link, file.identity) == Now::It);
}

std::string Named(const DatabaseFile& file) {
    return file.link.empty() ? file.path : file.path + " (" + file.link + " lleva a él)";
}

std::string WhatTheNameIsNow(const DatabaseFile& file) {
    const auto now = [&](const std::string& name) -> std::string {
        switch (WhatIs(name, file.identity)) {
        case Now::It: return name + " es el archivo abierto";
        case Now::Another: return name + " es otro archivo";
        case Now::Nothing: break;
        }
        return name + " no existe";
    };
    // With a link this gives, for example, "/d/a.db es otro archivo; /l/a.db no existe".
    return now(file.path) + (file.link.empty() ? "" : "; " + now(file.link));
}

}  // namespace adodb
