// The database file a station works on, found once, when the connection
// opens: the name the user gave followed through every link to the file
// itself. Every look beside the file (its journal, its log, the log's
// index), every wait for another station, every reading of a station that
// may not write and the watch of the file ask this value, never the name
// given again: the engine keeps its files beside the file itself, and so do
// the other stations, whatever name reaches it. The name given stays for
// what a person is told.
#pragma once

#include <sys/types.h>

#include <string>

namespace adodb {

// Which file a name stands for.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

struct DatabaseFile {
    std::string given;  // as the user named it
    std::string path;   // the file's own path, absolute, every link followed
    FileIdentity identity;
    nlink_t names;      // the names the file had when found
    // The name given, absolute, where it reaches the file through a link
    // (its own, or one of a folder on the way); empty where it does not.
    std::string link;

    // The name of a file beside it, by its suffix ("-wal").
    std::string Beside(const char* suffix) const { return path + suffix; }
};

// Finds the file `given` stands for, following every link. Raises vb::Error,
// in Spanish, where there is no such file or it is no regular file with
// something in it: a folder, a FIFO or a device is no database (and opening
// a FIFO would wait for good), and SQLite would take an empty file for an
// empty database and write to it, while no database of this program is
// empty.
DatabaseFile FindDatabaseFile(const std::string& given);

// Whether the name given still stands for the file found: one look at the
// file's path (and one at the name given, where that is a link). A name
// that stands for no file, or for another, does not; neither does a file
// with no name left.
bool StillNamed(const DatabaseFile& file);

// The file as found, for the error log: its path, and the name given that
// leads to it where that is a link.
std::string Named(const DatabaseFile& file);

// What the file's path and the name given stand for now, for the error
// log: "no existe", "es otro archivo".
std::string WhatTheNameIsNow(const DatabaseFile& file);

// Why a file cannot be opened, from the system's error number.
std::string OpeningProblem(int err);

// A file that could not be opened, and why.
std::string CannotOpen(const std::string& why);

}  // namespace adodb
