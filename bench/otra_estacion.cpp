/*
 * Keeps a private copy of the kept orders file in a temporary folder, with a forked child process
 * that commits one order to it for each request. The constructor copies the file, optionally
 * removes write rights, creates two pipes and forks; the child then loops in Atender. The parent
 * keeps only the request pipe's write end and the answer pipe's read end. RegistrarOrden sends one
 * byte and waits for one back, and the destructor's close of the request pipe is what ends the
 * child.
 */
#include "otra_estacion.h"

#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "orders_file.h"

namespace bench {

namespace {

constexpr uid_t kNadie = 65534;  // nobody, nogroup

// Gives the folder and the copy the right to be written by their owner, or takes it.
void PermitirEscritura(const std::string& carpeta, const std::string& archivo, bool permitir) {
    // Only the owner's write bit changes between the two modes; read and search rights stay, so
    // the measured station can still open the copy.
    if (chmod(carpeta.c_str(), permitir ? 0755 : 0555) != 0 || chmod(archivo.c_str(), permitir ? 0644 : 0444) != 0) {
        throw std::system_error(errno, std::generic_category(), "chmod " + carpeta);
    }
}

// One order that needs no authorization, numbered after the last, committed
// by a connection that opens the file for it and closes it after.
void Registrar(const std::string& archivo) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(archivo.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The guard exists before Check, so the handle is closed even when the open fails and Check
    // throws.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> cerrar(db, sqlite3_close);
    Check(rc, db);
    // The measured station may hold the file's lock; this waits up to ten seconds rather than
    // failing at once as busy.
    sqlite3_busy_timeout(db, 10000);
    // The write lock is taken before MAX(ID) is read, so no other writer can take the same number
    // before the insert, e.g. a last ID of 1000000 gives 1000001.
    RawExec(db, "BEGIN IMMEDIATE");
    const int id = static_cast<int>(RawCount(db, "SELECT MAX(ID) + 1 FROM V_MV_CPTE"));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> inserta(RawPrepare(db, InsertOrder(false)),
                                                                         sqlite3_finalize);
    BindOrder(inserta.get(), id);
    Check(sqlite3_step(inserta.get()), db);
    RawExec(db, "COMMIT");
}

// The process: a request a byte, answered 'k' once committed ('e' when it
// failed, said on stderr), until the benchmark ends; then the copy goes.
[[noreturn]] void Atender(int pedidos, int respuestas, const std::string& carpeta, const std::string& archivo,
                          bool soloLectura) {
    // If the parent is gone, a write returns an error instead of the signal killing the child.
    signal(SIGPIPE, SIG_IGN);
    char pedido = 0;
    while (read(pedidos, &pedido, 1) == 1) {
        char respuesta = 'k';
        try {
            if (soloLectura) PermitirEscritura(carpeta, archivo, true);
            Registrar(archivo);
            if (soloLectura) PermitirEscritura(carpeta, archivo, false);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "another station could not commit its order: %s\n", e.what());
            respuesta = 'e';
        }
        if (write(respuestas, &respuesta, 1) != 1) break;
    }
    std::error_code ignorado;
    // The folder's owner rights come back first, so remove_all can delete its entries even when it
    // was left read-only.
    std::filesystem::permissions(carpeta, std::filesystem::perms::owner_all, ignorado);
    std::filesystem::remove_all(carpeta, ignorado);
    _exit(0);  // never back into the benchmark
}

}  // namespace

OtraEstacion::OtraEstacion(int filas, bool soloLectura) {
    const std::filesystem::path carpeta = std::filesystem::temp_directory_path() /
                                          ("tarvolin-bench-" + std::to_string(getpid()) + "-" + std::to_string(filas));
    std::filesystem::create_directories(carpeta);
    carpeta_ = carpeta.string();
    archivo_ = (carpeta / "orders.db").string();
    std::filesystem::copy_file(KeptOrders(filas), archivo_, std::filesystem::copy_options::overwrite_existing);
    if (soloLectura) PermitirEscritura(carpeta_, archivo_, false);
    int pedidos[2];
    int respuestas[2];
    if (pipe2(pedidos, O_CLOEXEC) != 0 || pipe2(respuestas, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    // Stdio buffers are flushed so output pending before the fork is not written by both
    // processes.
    std::fflush(nullptr);
    proceso_ = fork();
    if (proceso_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
    // Each side closes the ends it does not use, so a read sees end of file once the other process
    // closes its end or exits.
    if (proceso_ == 0) {
        close(pedidos[1]);
        close(respuestas[0]);
        Atender(pedidos[0], respuestas[1], carpeta_, archivo_, soloLectura);
    }
    close(pedidos[0]);
    close(respuestas[1]);
    pedidos_ = pedidos[1];
    respuestas_ = respuestas[0];
}

OtraEstacion::~OtraEstacion() {
    // The child sees end of file on its requests, leaves its loop and removes the copy; waitpid
    // returns once that is done.
    close(pedidos_);
    int estado = 0;
    waitpid(proceso_, &estado, 0);
    close(respuestas_);
}

void OtraEstacion::RegistrarOrden() {
    const char pedido = 'c';
    char respuesta = 0;
    // End of file, when the child has exited, counts as a failure like an 'e'.
    if (write(pedidos_, &pedido, 1) != 1 || read(respuestas_, &respuesta, 1) != 1 || respuesta != 'k') {
        throw std::runtime_error("another station could not commit its order");
    }
}

void ComoOtroUsuario() {
    if (geteuid() != 0) return;
    // The groups and the gid are dropped before the uid, since after setuid the process may no
    // longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(kNadie) != 0 || setuid(kNadie) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot run as another user");
    }
}

}  // namespace bench
