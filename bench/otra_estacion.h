// Another station beside the one a benchmark measures: a process of its own
// that holds a working copy of the kept orders file and, on request, commits
// one order to it, as a station entering orders does. The station measured
// may write the copy, or may not (a read-only station: neither the copy nor
// its folder may be written by it).
#pragma once

#include <sys/types.h>

#include <string>

namespace bench {

class OtraEstacion {
public:
    // Copies the kept file of `filas` orders into a folder of its own and
    // starts the process, which must happen before the benchmark starts any
    // thread (before Qt). `soloLectura`: the folder and the copy are left
    // without the right to write them (their owner's process gives it to
    // itself only while it commits; root, which writes them anyway, is why
    // the station measured then runs as another user: ComoOtroUsuario).
    OtraEstacion(int filas, bool soloLectura);
    // Tells the process to end, which removes the copy and its folder.
    ~OtraEstacion();
    OtraEstacion(const OtraEstacion&) = delete;
    OtraEstacion& operator=(const OtraEstacion&) = delete;

    const std::string& Archivo() const { return archivo_; }

    // Another station opens the file, commits one order that needs no
    // authorization (not blocked: the file changed, the list did not) and
    // closes it; returns once it is committed, raises when it failed.
    void RegistrarOrden();

private:
    std::string carpeta_;
    std::string archivo_;
    pid_t proceso_ = -1;
    int pedidos_ = -1;     // written here, read by the process
    int respuestas_ = -1;  // written by the process, read here
};

// The process goes on as a user other than the files' owner (nobody, when it
// runs as root; another user's process keeps its user, and a file without the
// right to write it is read-only for it already). Raises when it cannot.
void ComoOtroUsuario();

}  // namespace bench
