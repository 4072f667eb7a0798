// The watch of a database file for a station that cannot ask the engine
// whether the file changed: what it counts as a change, when it ends, and
// on which file systems it is kept at all.
#include "file_watch.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "db/adodb.h"
#include "db_test_support.h"
#include "support.h"

namespace adodb {
namespace {

// A database file (any file with something in it, for the watch), named
// directly or through a link in another folder.
class Vigilado {
public:
    explicit Vigilado(bool porEnlace) : path_(dir_.File("empresa.db")) {
        testsupport::WriteFile(path_, "contenido");
        nombre_ = path_;
        if (porEnlace) {
            nombre_ = otra_.File("acceso.db");
            std::filesystem::create_symlink(path_, nombre_);
        }
    }
    std::unique_ptr<FileWatch> Vigilar() const { return FileWatch::Of(FindDatabaseFile(nombre_)); }
    const std::string& Path() const { return path_; }
    const std::string& Nombre() const { return nombre_; }
    const testsupport::TempDir& Carpeta() const { return dir_; }
    const testsupport::TempDir& OtraCarpeta() const { return otra_; }

private:
    testsupport::TempDir dir_, otra_;
    std::string path_, nombre_;
};

// Appends to a file, as a write by another program.
void Agregar(const std::string& path, const std::string& texto = "x") {
    std::ofstream(path, std::ios::app | std::ios::binary) << texto;
}

struct Paso {
    const char* name;
    bool porEnlace;  // the station names the file by a link from another folder
    std::function<void(const Vigilado&)> act;
    bool cambia;  // the count moves
};

// What moves the count: every write to the file, under any of its names,
// and to its log, a log put in place, the file put in place, renamed away or
// removed, another file put under the name the station gave (a link pointed
// elsewhere). What does not: reading, and the files the engine keeps beside
// it but for the log (a journal holds only what a change undoes; a log made
// on opening is empty).
TEST(VigilanciaDelArchivo, CountsEveryWayTheFileChangesAndNothingElse) {
    const auto otro = [](const Vigilado& v) {
        const std::string otro = v.Carpeta().File("restore.db");
        testsupport::WriteFile(otro, "otro contenido");
        return otro;
    };
    const Paso pasos[] = {
        {"the file written by its name", false, [](const Vigilado& v) { Agregar(v.Path()); }, true},
        {"the file written through another name in another folder", false,
         [](const Vigilado& v) {
             const std::string segundo = v.OtraCarpeta().File("segundo.db");
             ASSERT_EQ(link(v.Path().c_str(), segundo.c_str()), 0);
             Agregar(segundo);
         },
         true},
        {"its log written", false, [](const Vigilado& v) { Agregar(v.Path() + "-wal"); }, true},
        {"a log put in its place", false,
         [](const Vigilado& v) {
             testsupport::WriteFile(v.Carpeta().File("log"), "frames");
             std::filesystem::rename(v.Carpeta().File("log"), v.Path() + "-wal");
         },
         true},
        {"another file renamed into its place", false,
         [&](const Vigilado& v) { std::filesystem::rename(otro(v), v.Path()); }, true},
        {"a copy written over it", false,
         [&](const Vigilado& v) {
             std::filesystem::copy_file(otro(v), v.Path(), std::filesystem::copy_options::overwrite_existing);
         },
         true},
        {"the file renamed away", false,
         [](const Vigilado& v) { std::filesystem::rename(v.Path(), v.Carpeta().File("apartada.db")); }, true},
        {"the file removed", false, [](const Vigilado& v) { std::filesystem::remove(v.Path()); }, true},
        {"through a link, the file written", true, [](const Vigilado& v) { Agregar(v.Path()); }, true},
        {"through a link, another file renamed into the file's place", true,
         [&](const Vigilado& v) { std::filesystem::rename(otro(v), v.Path()); }, true},
        {"through a link, the link pointed at another file", true,
         [&](const Vigilado& v) {
             const std::string destino = otro(v);
             std::filesystem::remove(v.Nombre());
             std::filesystem::create_symlink(destino, v.Nombre());
         },
         true},
        {"the file read", false, [](const Vigilado& v) { testsupport::ReadFile(v.Path()); }, false},
        {"a journal written beside it", false, [](const Vigilado& v) { Agregar(v.Path() + "-journal"); }, false},
        {"the log's index written", false, [](const Vigilado& v) { Agregar(v.Path() + "-shm"); }, false},
        {"an empty log made", false,
         [](const Vigilado& v) { ::close(::open((v.Path() + "-wal").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644)); },
         false},
        {"another file of the folder written", false, [](const Vigilado& v) { Agregar(v.Carpeta().File("otra.db")); },
         false},
        {"through a link, another file of the link's folder written", true,
         [](const Vigilado& v) { Agregar(v.OtraCarpeta().File("otra.db")); }, false},
    };
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(paso.name);
        const Vigilado vigilado(paso.porEnlace);
        const std::unique_ptr<FileWatch> watch = vigilado.Vigilar();
        ASSERT_NE(watch, nullptr);
        const std::optional<long long> antes = watch->Changes();
        ASSERT_TRUE(antes.has_value());
        paso.act(vigilado);
        const std::optional<long long> despues = watch->Changes();
        ASSERT_TRUE(despues.has_value());
        EXPECT_EQ(*despues != *antes, paso.cambia);
        EXPECT_EQ(watch->Changes(), despues) << "asked again";
    }
}

// Events the system had no room for are lost: the count moves, since any
// of them may have been a write to the file.
TEST(VigilanciaDelArchivo, AQueueOverflowCountsAsAChange) {
    const long limite = std::stol(testsupport::ReadFile("/proc/sys/fs/inotify/max_queued_events"));
    if (limite > 100000) GTEST_SKIP() << "the system keeps " << limite << " events";
    const Vigilado vigilado(false);
    const std::unique_ptr<FileWatch> watch = vigilado.Vigilar();
    ASSERT_NE(watch, nullptr);
    const std::optional<long long> antes = watch->Changes();
    // Files of the folder that are none of the database's: each one an event that counts nothing.
    for (long i = 0; i <= limite; ++i) {
        ::close(::open(vigilado.Carpeta().File("f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    const std::optional<long long> despues = watch->Changes();
    ASSERT_TRUE(antes && despues);
    EXPECT_GT(*despues, *antes);
}

// The folder of the file, or of the link the station named it by, moved or
// removed: the watch ends, and from then on answers that it cannot tell,
// never a count that stays put, whatever happens to the file after.
TEST(VigilanciaDelArchivo, TheFolderMovedOrRemovedEndsTheWatchForGood) {
    const struct {
        const char* name;
        bool porEnlace;
        std::function<void(const Vigilado&)> act;
    } casos[] = {
        {"the file's folder moved", false,
         [](const Vigilado& v) {
             std::filesystem::rename(v.Carpeta().Path(), v.Carpeta().Path().string() + "-movida");
             std::filesystem::rename(v.Carpeta().Path().string() + "-movida", v.Carpeta().Path());
         }},
        {"the file's folder removed", false,
         [](const Vigilado& v) {
             std::filesystem::remove_all(v.Carpeta().Path());
             std::filesystem::create_directory(v.Carpeta().Path());
             testsupport::WriteFile(v.Path(), "otra");
         }},
        {"the link's folder moved", true,
         [](const Vigilado& v) {
             std::filesystem::rename(v.OtraCarpeta().Path(), v.OtraCarpeta().Path().string() + "-movida");
             std::filesystem::rename(v.OtraCarpeta().Path().string() + "-movida", v.OtraCarpeta().Path());
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.name);
        const Vigilado vigilado(caso.porEnlace);
        const std::unique_ptr<FileWatch> watch = vigilado.Vigilar();
        ASSERT_NE(watch, nullptr);
        ASSERT_TRUE(watch->Changes().has_value());
        caso.act(vigilado);
        EXPECT_FALSE(watch->Changes().has_value());
        Agregar(vigilado.Path());
        EXPECT_FALSE(watch->Changes().has_value()) << "an ended watch came back";
    }
}

// File systems by statfs's kind.
constexpr long kNfs = 0x6969;
constexpr long kSmb2 = 0xFE534D42;
constexpr long kCifs = 0xFF534D42;
constexpr long kFuse = 0x65735546;

// The watch is kept only on the file systems of this computer's own disks
// and memory, where the system reports every write; on a network share
// (another computer writes unseen), or a file system it does not know, or
// where the kind cannot be told, there is none, and a station that may not
// write, keeping no connection to the file, answers that it cannot tell.
TEST(VigilanciaDelArchivo, OnlyTheFileSystemsOfThisComputerAreTrusted) {
    for (const long propio : {long{EXT4_SUPER_MAGIC}, long{XFS_SUPER_MAGIC}, long{BTRFS_SUPER_MAGIC},
                              long{F2FS_SUPER_MAGIC}, long{TMPFS_MAGIC}, long{OVERLAYFS_SUPER_MAGIC}}) {
        EXPECT_TRUE(ReportsEveryWrite(propio)) << std::hex << propio;
    }
    for (const long ajeno : {kNfs, kSmb2, kCifs, kFuse, 0x12345678L, 0L}) {
        EXPECT_FALSE(ReportsEveryWrite(ajeno)) << std::hex << ajeno;
    }

    const testsupport::TempDir dir;
    const std::string path = dir.File("empresa.db");
    dbtest::CreateEmptyDatabase(path);
    {
        Connection cn;
        cn.Open("Provider=SQLOLEDB;Data Source=" + path);
        cn.Execute("CREATE TABLE V_MV_CPTE (ID INT)");
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const struct {
        const char* name;
        std::optional<long> kind;
        bool watched;
    } casos[] = {
        {"this computer's disk", EXT4_SUPER_MAGIC, true},
        {"a network share", kNfs, false},
        {"a file system it does not know", 0x12345678L, false},
        {"a kind that cannot be told", std::nullopt, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.name);
        SetFileSystemTypeOf([&](const std::string&) { return caso.kind; });
        EXPECT_EQ(FileWatch::Of(FindDatabaseFile(path)) != nullptr, caso.watched);
        const bool dice = testsupport::AsAnotherUser([&] {
            Connection cn;
            cn.Open("Provider=SQLOLEDB;Data Source=" + path);
            cn.Execute("SELECT COUNT(*) FROM V_MV_CPTE");
            return cn.CurrentChangeMark().has_value() == caso.watched;
        });
        EXPECT_TRUE(dice);
    }
    SetFileSystemTypeOf({});
}

}  // namespace
}  // namespace adodb
