#include "foundation/consultas_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>

#include "vb/error.h"
#include "vb/text.h"

namespace foundation {

namespace {

// One byte per character: code points up to U+00FF as Latin-1, any other
// as "?". Invalid UTF-8 bytes count as one "?" each.
std::string ALatin1(std::string_view texto) {
    std::string out;
    out.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[i]);
        std::size_t largo = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (largo == 0 || i + largo > texto.size()) {
            out += '?';
            ++i;
            continue;
        }
        unsigned codigo = largo == 1 ? b : b & (0x7F >> largo);
        for (std::size_t k = 1; k < largo; ++k) codigo = (codigo << 6) | (static_cast<unsigned char>(texto[i + k]) & 0x3F);
        out += codigo <= 0xFF ? static_cast<char>(codigo) : '?';
        i += largo;
    }
    return out;
}

// The text cut or padded with blanks to the field's length.
std::string Campo(std::string_view texto, std::size_t largo) {
    std::string bytes = ALatin1(texto);
    bytes.resize(largo, ' ');
    return bytes;
}

[[noreturn]] void RaiseArchivo(int err, const std::string& ruta) {
    switch (err) {
    case EEXIST: vb::RaiseStandard(vb::kErrFileExists, ruta);
    case EACCES:
    case EPERM:
    case EROFS: vb::RaiseStandard(vb::kErrPermissionDenied, ruta);
    case ENOENT:
    case ENOTDIR: vb::RaiseStandard(vb::kErrPathNotFound, ruta);
    case ENOSPC: vb::RaiseStandard(vb::kErrDiskFull, ruta);
    default: vb::RaiseStandard(vb::kErrPathFileAccess, ruta + " (" + std::strerror(err) + ")");
    }
}

// Writes all of `bytes`; the errno of a failure, 0 when all was written.
int EscribeTodo(int fd, std::string_view bytes) {
    std::size_t escritos = 0;
    while (escritos < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + escritos, bytes.size() - escritos);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        escritos += static_cast<std::size_t>(n);
    }
    return 0;
}

// A new file beside `ruta`, under a hidden name no other station or call
// uses, readable by every station as the file itself will be. Its name goes
// to `temporal`; -1 with errno set when it cannot be made.
int CreaTemporal(const std::string& ruta, std::string& temporal) {
    static std::atomic<unsigned> contador{0};
    const std::filesystem::path destino(ruta);
    const std::string prefijo = "." + destino.filename().string() + "." + std::to_string(::getpid()) + ".";
    std::random_device azar;
    for (int intento = 0; intento < 100; ++intento) {
        const std::string nombre = prefijo + std::to_string(azar()) + "." + std::to_string(contador++);
        temporal = (destino.parent_path() / nombre).string();
        const int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A name already taken: 0 when it names a file (another station made it),
// else the errno that tells why not (a link to nothing, a folder).
int ArchivoYaHecho(const std::string& ruta) {
    struct stat info {};
    if (::stat(ruta.c_str(), &info) != 0) return errno;
    return S_ISREG(info.st_mode) ? 0 : EEXIST;
}

// Gives the complete file `temporal` the name `ruta` unless the name is
// taken already (a file there is taken as made). The errno of a failure,
// else 0. A hard link never replaces; on a file system without hard links a
// rename that does not replace does the same.
int PublicaSinReemplazar(const std::string& temporal, const std::string& ruta) {
    if (::link(temporal.c_str(), ruta.c_str()) == 0) return 0;
    const int error = errno;
    if (error == EEXIST) return ArchivoYaHecho(ruta);
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return error;
    if (::renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, ruta.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return ArchivoYaHecho(ruta);
    return errno == EINVAL ? error : errno;
}

}  // namespace

const std::vector<RegistroConsulta>& RegistrosConsultasPorDefecto() {
    static const std::vector<RegistroConsulta> registros = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", ""},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|", ""},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|", ""},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|", ""},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|", ""},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|", ""},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|", ""},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|", ""},
    };
    return registros;
}

std::string RegistroConsultaABytes(const RegistroConsulta& registro) {
    std::string bytes;
    bytes.reserve(kLargoRegistroConsulta);
    bytes += Campo(vb::Trim(registro.Titulo), kLargoTitulo);
    bytes += Campo(registro.Tabla, kLargoTabla);
    bytes += Campo(vb::Trim(registro.Campos), kLargoCampos);
    bytes += Campo(vb::Trim(registro.Filtro), kLargoFiltro);
    bytes += "\r\n";
    return bytes;
}

void CreaArchivoConsultas(const std::string& Ruta) {
    std::string contenido;
    for (const RegistroConsulta& registro : RegistrosConsultasPorDefecto()) contenido += RegistroConsultaABytes(registro);

    // The records go to a file of this station's own first; the name is given
    // to the complete file in one step that never replaces, so no station
    // ever reads a part of it, and a station that finds the file made by
    // another in the meantime takes it as made.
    std::string temporal;
    const int fd = CreaTemporal(Ruta, temporal);
    if (fd < 0) RaiseArchivo(errno, Ruta);
    int error = EscribeTodo(fd, contenido);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) error = PublicaSinReemplazar(temporal, Ruta);
    ::unlink(temporal.c_str());
    if (error != 0) RaiseArchivo(error, Ruta);
}

}  // namespace foundation
