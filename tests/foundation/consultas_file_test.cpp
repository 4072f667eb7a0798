// The default lookup-definition file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/consultas_file.h"
#include "support.h"
#include "vb/error.h"

namespace foundation {
namespace {

// A field as the file holds it: the text, then blanks to the length.
std::string Fixed(const std::string& text, std::size_t length) {
    return text + std::string(length - text.size(), ' ');
}

std::string Record(const std::string& titulo, const std::string& tabla, const std::string& campos) {
    return Fixed(titulo, 100) + Fixed(tabla, 100) + Fixed(campos, 500) + Fixed("", 500) + "\r\n";
}

TEST(CreaArchivoConsultas, WritesTheEightDefaultRecords) {
    testsupport::TempDir dir;
    const std::string path = dir.File("consultas.tsm");
    CreaArchivoConsultas(path);

    const std::string expected =
        Record("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|") +
        Record("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|") +
        Record("PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|") +
        Record("CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|") +
        Record("VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|") +
        Record("TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|") +
        Record("TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|") +
        Record("MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|");
    ASSERT_EQ(expected.size(), 9616u);
    const std::string written = testsupport::ReadFile(path);
    EXPECT_EQ(written.size(), 9616u);
    EXPECT_TRUE(written == expected) << "the file differs from the default records";
}

// The names in a folder.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A file found where the start-up saw none (another station made it between
// the look and the creation) is taken as made and left as it is, whatever it
// holds.
TEST(CreaArchivoConsultas, NeverTouchesAnExistingFile) {
    for (const std::string& held : {std::string(), std::string("a site's own records")}) {
        testsupport::TempDir dir;
        const std::string path = dir.File("consultas.tsm");
        testsupport::WriteFile(path, held);
        EXPECT_EQ(testsupport::ErrorNumberOf([&] { CreaArchivoConsultas(path); }), 0);
        EXPECT_EQ(testsupport::ReadFile(path), held);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"consultas.tsm"});
    }
}

// A name held by something that is not a file is no file made by another
// station: the failure is raised and the name left as it was.
TEST(CreaArchivoConsultas, ANameHeldByNoFileIsAFailure) {
    testsupport::TempDir dir;
    const std::string path = dir.File("consultas.tsm");
    std::filesystem::create_symlink(dir.File("missing/consultas.tsm"), path);
    EXPECT_EQ(testsupport::ErrorNumberOf([&] { CreaArchivoConsultas(path); }), vb::kErrPathNotFound);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_NE(testsupport::ErrorNumberOf([&] { CreaArchivoConsultas(path); }), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"consultas.tsm"});
}

// The file is readable by the other stations' users, as any file the
// program creates.
TEST(CreaArchivoConsultas, EveryStationCanReadIt) {
    testsupport::TempDir dir;
    const std::string path = dir.File("consultas.tsm");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    CreaArchivoConsultas(path);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644 & ~mask);
    EXPECT_TRUE(testsupport::AsAnotherUser([&] { return testsupport::ReadFile(path).size() == 9616; }));
}

// Stations started at once each look for the file and create it when they
// find none: every one goes on without an error, the file holds the default
// records once, and a station reading it meanwhile finds it whole or absent.
TEST(CreaArchivoConsultas, StationsStartingAtOnceShareOneWholeFile) {
    testsupport::TempDir reference;
    CreaArchivoConsultas(reference.File("consultas.tsm"));
    const std::string expected = testsupport::ReadFile(reference.File("consultas.tsm"));
    constexpr int kStations = 6;
    for (int round = 0; round < 10; ++round) {
        testsupport::TempDir dir;
        const std::string path = dir.File("consultas.tsm");
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        const auto waitForStart = [&] {
            ::close(start[1]);
            char c;
            return ::read(start[0], &c, 1) == 0;  // every writer closed: go
        };
        std::vector<int> processes;
        for (int i = 0; i < kStations; ++i) {
            processes.push_back(testsupport::InProcess([&] {
                if (!waitForStart()) return false;
                if (!std::filesystem::exists(path)) CreaArchivoConsultas(path);
                return testsupport::ReadFile(path) == expected;
            }));
        }
        processes.push_back(testsupport::InProcess([&] {
            if (!waitForStart()) return false;
            for (int look = 0; look < 2000; ++look) {
                std::ifstream file(path, std::ios::binary);
                if (!file) continue;
                const std::string read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                return read == expected;
            }
            return true;
        }));
        ::close(start[0]);
        ::close(start[1]);
        for (int process : processes) EXPECT_TRUE(testsupport::EndedWell(process)) << "round " << round;
        EXPECT_EQ(testsupport::ReadFile(path), expected);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"consultas.tsm"});
    }
}

TEST(CreaArchivoConsultas, FailureInAMissingFolderLeavesNoFile) {
    testsupport::TempDir dir;
    const std::string path = dir.File("no-such-folder/consultas.tsm");
    try {
        CreaArchivoConsultas(path);
        FAIL() << "no error for a missing folder";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::kErrPathNotFound);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(RegistroConsultaABytes, TrimsCutsAndPadsTheFields) {
    const std::string bytes =
        RegistroConsultaABytes({"  TITULO  ", " TABLA", std::string(600, 'c'), " x = 1 "});
    ASSERT_EQ(bytes.size(), kLargoRegistroConsulta);
    EXPECT_EQ(bytes.substr(0, 100), Fixed("TITULO", 100));
    EXPECT_EQ(bytes.substr(100, 100), Fixed(" TABLA", 100));  // the table is stored as given
    EXPECT_EQ(bytes.substr(200, 500), std::string(500, 'c'));
    EXPECT_EQ(bytes.substr(700, 500), Fixed("x = 1", 500));
    EXPECT_EQ(bytes.substr(1200), "\r\n");
    // One byte per character: "Ñ" is one Latin-1 byte.
    EXPECT_EQ(RegistroConsultaABytes({"AÑO", "T", "", ""}).substr(0, 4), "A\xD1O ");
}

}  // namespace
}  // namespace foundation
