// tv_window_bench: turning the pages of the main window's list as a person
// does it, on --orders=N listed orders (1,000,000 unless told): every page
// action (first, next, previous and last page, and a jump to the middle
// page) in every order the window sorts by (its own, and number, date, due
// date, customer and amount, each ascending and descending); the turns at
// the ends (previous onto and on page 1, next onto and on the last page) in
// its own order, and by amount descending after a search in every column;
// and, on up to 1,000,000 orders, the heap after 20 and after 1,000 changes
// of sort, and the turns that find nothing more (previous on page 1, next on
// the last page) just after another station committed an order (OtraEstacion:
// the file changed, the list did not), which count the list again. With
// --read-only the program is a station that may not write the file (it runs
// as another user; nobody keeps the file open between presses), and only the
// turns after a commit are run. The window (FrmAutorizarNPBloq, shown on the
// display) is driven only through its own widgets: the page buttons, the
// page selector, a click on a column's title and the sort buttons. A case is
// timed from the press until the page is painted and the display server has
// drawn it. The runs with another station use a working copy of the kept
// file; the others read the kept file itself.
//
// Beside each, the smallest Qt window that shows the same page: a table of
// the rows titled with their numbers in the list, the page label and the
// history box, filled by hand-written raw SQLite on its own connection to the
// same file, whose LIKE folds every letter as the program's does (statements
// prepared once, values bound; on a station that may not write, a connection
// opened for each press, as nothing kept can tell it what changed) that
// reads about a page of the sort column's index: the rows
// of one value of the sort column after or before a key, ordered by the key,
// then the next value, for a page next to one shown (whose sort values it
// keeps) and for either end; the index alone walked to the position, for a
// jump. Around the statements the wait cursor, after them the history query
// of the first row; timed to the same point. A turn that finds nothing more
// walks past the end, finds nothing and keeps its rows, re-reading and
// redrawing nothing; where the file changed since its count (data_version),
// or that cannot be told, it counts the list again (a plain COUNT(*)) and
// reads its end again, and draws only what changed. A case fails when the
// window's rows (their keys, in order) are not the reference's.
//
// Each repetition presses once in the window and once in the reference, in
// random order, so that whatever else the machine does weighs on both alike.
// Before each press, untimed, the window is given the case's order (when it
// has another) and the page the action starts from (the middle page for next
// and previous, page 3 for the first page, page 1 for the last page and the
// jump), and the reference's window shows that page; in a case after a
// commit, the other station then commits its order.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "authorization/frm_autorizar_np_bloq.h"
#include "authorization/tsdbgrid.h"
#include "foundation/db_dll.h"
#include "like_plegado.h"
#include "listado.h"
#include "otra_estacion.h"
#include "tabla.h"
#include "ui/flexgrid.h"
#include "ui/msgbox.h"

namespace bench {

namespace {

using Reloj = std::chrono::steady_clock;

constexpr int kPorPagina = 10;

// An order the window sorts by: the rows by `columna`, then by the key.
struct Orden {
    const char* nombre;   // in the case's name
    const char* titulo;   // the column title clicked; nullptr: the window's own order
    const char* columna;  // V_MV_CPTE's column
    bool descendente;
};

// The window's own order is its query's: by TC (one value in the list), then the key.
const Orden kOrdenes[] = {
    {"own order", nullptr, "TC", false},
    {"number asc", "NUMERO", "IDCOMPROBANTE", false},
    {"number desc", "NUMERO", "IDCOMPROBANTE", true},
    {"date asc", "FECHA", "FECHA", false},
    {"date desc", "FECHA", "FECHA", true},
    {"due date asc", "VENCIMIENTO", "FECHAESTFIN", false},
    {"due date desc", "VENCIMIENTO", "FECHAESTFIN", true},
    {"customer asc", "CLIENTE", "NOMBRE", false},
    {"customer desc", "CLIENTE", "NOMBRE", true},
    {"amount asc", "IMPORTE", "IMPORTE", false},
    {"amount desc", "IMPORTE", "IMPORTE", true},
    {"observations asc", "OBSERVACIONES", "OBSERVACIONES", false},
    {"observations desc", "OBSERVACIONES", "OBSERVACIONES", true},
};

// The page actions; the last four at an end of the list: previous from page
// 2 and on page 1, next from the page before the last and on the last.
enum class Accion {
    Primera,
    Siguiente,
    Anterior,
    Ultima,
    Salto,
    AnteriorAPrimera,
    AnteriorEnPrimera,
    SiguienteAUltima,
    SiguienteEnUltima
};

// Whether the action shows other rows than those shown before it.
bool CambiaLaPagina(Accion accion) {
    return accion != Accion::AnteriorEnPrimera && accion != Accion::SiguienteEnUltima;
}

struct Caso {
    const Orden* orden;
    Accion accion;
    bool busqueda = false;    // the list found by kBuscado in every column
    bool trasCambio = false;  // another station committed an order just before the press
};

// What a case with a search types in the search box, "Todos" chosen: a text
// found in about a tenth of the orders (in their numbers and amounts).
constexpr const char* kBuscado = "10";

const char* NombreAccion(Accion accion) {
    switch (accion) {
    case Accion::Primera: return "first page";
    case Accion::Siguiente: return "next page";
    case Accion::Anterior: return "previous page";
    case Accion::Ultima: return "last page";
    case Accion::Salto: return "jump to the middle page";
    case Accion::AnteriorAPrimera: return "previous onto page 1";
    case Accion::AnteriorEnPrimera: return "previous on page 1";
    case Accion::SiguienteAUltima: return "next onto the last page";
    case Accion::SiguienteEnUltima: return "next on the last page";
    }
    return "";
}

// The file's list: its size and pages; `filtro`, the condition of a search
// on it ("" for the whole list).
struct Lista {
    std::string archivo;
    std::int64_t total = 0;
    std::string filtro;
    std::int64_t Paginas() const { return (total + kPorPagina - 1) / kPorPagina; }
    std::int64_t Medio() const { return Paginas() / 2; }
};

Lista gEntera;
Lista gBuscada;
const Lista* gActual = &gEntera;

// The list of the case being run.
const Lista& LaLista() { return *gActual; }

// The list a search in every column finds, as LIKE folding every letter
// (RegistrarLikePlegado) finds it in the columns the search covers (the
// dates only for a date); counted on first use.
const Lista& ListaBuscada(sqlite3* db) {
    if (gBuscada.total == 0) {
        const std::string patron = std::string("'%") + kBuscado + "%'";
        gBuscada.archivo = gEntera.archivo;
        gBuscada.filtro = " AND (TC LIKE " + patron + " OR IDCOMPROBANTE LIKE " + patron + " OR NOMBRE LIKE " +
                          patron + " OR IMPORTE LIKE " + patron + " OR OBSERVACIONES LIKE " + patron + ")";
        gBuscada.total = RawCount(db, "SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'NP' AND BLOQUEADA = 1" +
                                          gBuscada.filtro);
    }
    return gBuscada;
}

// The page an action starts from, and the page it shows. Next and previous
// start from the middle page; the others from a page next to neither end
// nor to their own page, so that none of them is a turn to the next page.
std::int64_t PaginaDeInicio(Accion accion) {
    switch (accion) {
    case Accion::Siguiente:
    case Accion::Anterior: return LaLista().Medio();
    case Accion::Primera: return 3;
    case Accion::Ultima:
    case Accion::Salto: return 1;
    case Accion::AnteriorAPrimera: return 2;
    case Accion::AnteriorEnPrimera: return 1;
    case Accion::SiguienteAUltima: return LaLista().Paginas() - 1;
    case Accion::SiguienteEnUltima: return LaLista().Paginas();
    }
    return 1;
}

std::int64_t PaginaDestino(Accion accion) {
    const Lista& l = LaLista();
    switch (accion) {
    case Accion::Primera: return 1;
    case Accion::Siguiente: return l.Medio() + 1;
    case Accion::Anterior: return l.Medio() - 1;
    case Accion::Ultima: return l.Paginas();
    case Accion::Salto: return l.Medio();
    case Accion::AnteriorAPrimera:
    case Accion::AnteriorEnPrimera: return 1;
    case Accion::SiguienteAUltima:
    case Accion::SiguienteEnUltima: return l.Paginas();
    }
    return 1;
}

double Segundos(Reloj::time_point desde) { return std::chrono::duration<double>(Reloj::now() - desde).count(); }

// Counts the paints of a widget.
class Pinturas : public QObject {
public:
    explicit Pinturas(QWidget* widget) { widget->installEventFilter(this); }
    int Cuantas() const { return cuantas_; }
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::Paint) ++cuantas_;
        return false;
    }

private:
    int cuantas_ = 0;
};

// Until the widget has painted since `antes` paints (-1: whether it paints
// or not), every update posted has been handled and the display server has
// drawn what it was sent.
bool HastaPintada(const Pinturas& pinturas, int antes) {
    const Reloj::time_point limite = Reloj::now() + std::chrono::seconds(60);
    QCoreApplication::processEvents();
    while (pinturas.Cuantas() == antes && Reloj::now() < limite) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    QGuiApplication::sync();
    return pinturas.Cuantas() != antes;
}

// ---- The reference: raw SQLite ------------------------------------------------------------

// A row as the reference shows it: the texts of the window's seven columns,
// the key and the sort column's value.
struct Fila {
    std::vector<std::string> textos;
    long long id = 0;
    std::shared_ptr<sqlite3_value> orden;
};

constexpr int kColumnasMostradas = 7;
constexpr int kColumnaId = 7;
constexpr int kColumnaOrden = 8;

// The statements of the list `lista` (its search's condition included).
std::string SelectLista(const Lista& lista, const char* columna, const std::string& resto) {
    return std::string("SELECT TC, IDCOMPROBANTE, strftime('%d/%m/%Y', FECHA), strftime('%d/%m/%Y', FECHAESTFIN), "
                       "NOMBRE, IMPORTE, OBSERVACIONES, ID, ") +
           columna + " FROM V_MV_CPTE WHERE TC = 'NP' AND BLOQUEADA = 1" + lista.filtro + resto;
}

std::string DeLaLista(const Lista& lista, const std::string& seleccion, const std::string& resto) {
    return "SELECT " + seleccion + " FROM V_MV_CPTE WHERE TC = 'NP' AND BLOQUEADA = 1" + lista.filtro + resto;
}

class Sentencia {
public:
    Sentencia(sqlite3* db, std::string sql) : db_(db), sql_(std::move(sql)) {}
    ~Sentencia() { sqlite3_finalize(st_); }
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;
    // Compiled on its first use; reset, its bindings cleared: ready to be bound again.
    sqlite3_stmt* operator*() {
        if (st_ == nullptr) st_ = RawPrepare(db_, sql_);
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        return st_;
    }

private:
    sqlite3* db_;
    std::string sql_;
    sqlite3_stmt* st_ = nullptr;
};

// Each statement is reset once read: none holds a read of the file open
// between presses, which would hide what others committed meanwhile.
std::vector<Fila> LeerFilas(sqlite3_stmt* st) {
    std::vector<Fila> filas;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Fila fila;
        for (int c = 0; c < kColumnasMostradas; ++c) {
            const unsigned char* texto = sqlite3_column_text(st, c);
            fila.textos.emplace_back(texto ? reinterpret_cast<const char*>(texto) : "");
        }
        fila.id = sqlite3_column_int64(st, kColumnaId);
        fila.orden.reset(sqlite3_value_dup(sqlite3_column_value(st, kColumnaOrden)), sqlite3_value_free);
        filas.push_back(std::move(fila));
    }
    Check(rc, sqlite3_db_handle(st));
    sqlite3_reset(st);
    return filas;
}

std::shared_ptr<sqlite3_value> LeerValor(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    Check(rc, sqlite3_db_handle(st));
    std::shared_ptr<sqlite3_value> valor;
    if (rc == SQLITE_ROW) valor.reset(sqlite3_value_dup(sqlite3_column_value(st, 0)), sqlite3_value_free);
    sqlite3_reset(st);
    return valor;
}

std::int64_t LeerNumero(sqlite3_stmt* st) {
    Check(sqlite3_step(st), sqlite3_db_handle(st));
    const std::int64_t numero = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    return numero;
}

// The statements that walk one order: the rows of one value of the sort
// column after or before a key, by the key; the value next to one, above or
// below; the lowest and highest; the keys at a position, the index alone
// walked. An order breaks its ties by the key in its own direction, so a
// descending order is the ascending one read backwards.
class Recorrido {
public:
    Recorrido(sqlite3* db, const Orden& orden, const Lista& l)
        : orden_(orden),
          grupoSube_(db, SelectLista(l, orden.columna, std::string(" AND ") + orden.columna +
                                                           " = ?1 AND ID > ?2 ORDER BY ID LIMIT ?3")),
          grupoBaja_(db, SelectLista(l, orden.columna, std::string(" AND ") + orden.columna +
                                                           " = ?1 AND ID < ?2 ORDER BY ID DESC LIMIT ?3")),
          mayor_(db, DeLaLista(l, orden.columna, std::string(" AND ") + orden.columna + " > ?1 ORDER BY " +
                                                     orden.columna + " LIMIT 1")),
          menor_(db, DeLaLista(l, orden.columna, std::string(" AND ") + orden.columna + " < ?1 ORDER BY " +
                                                     orden.columna + " DESC LIMIT 1")),
          minimo_(db, DeLaLista(l, orden.columna, std::string(" ORDER BY ") + orden.columna + " LIMIT 1")),
          maximo_(db, DeLaLista(l, orden.columna, std::string(" ORDER BY ") + orden.columna + " DESC LIMIT 1")),
          claves_(db, DeLaLista(l, "ID", std::string(" ORDER BY ") + orden.columna +
                                             (orden.descendente ? " DESC, ID DESC" : ", ID") + " LIMIT ?2 OFFSET ?1")),
          porClave_(db, SelectLista(l, orden.columna, " AND ID = ?1")) {}

    // `n` rows after `desde` in the order shown (`adelante`), or before it,
    // or from the start (the end) of the order; in the order shown.
    std::vector<Fila> Caminar(const Fila* desde, int n, bool adelante) {
        const bool sube = adelante != orden_.descendente;
        const long long fuera = sube ? LLONG_MIN : LLONG_MAX;  // a key before every other
        std::shared_ptr<sqlite3_value> valor = desde ? desde->orden : Extremo(adelante);
        long long clave = desde ? desde->id : fuera;
        std::vector<Fila> filas;
        while (valor && static_cast<int>(filas.size()) < n) {
            sqlite3_stmt* st = *(sube ? grupoSube_ : grupoBaja_);
            sqlite3_bind_value(st, 1, valor.get());
            sqlite3_bind_int64(st, 2, clave);
            sqlite3_bind_int(st, 3, n - static_cast<int>(filas.size()));
            for (Fila& f : LeerFilas(st)) filas.push_back(std::move(f));
            if (static_cast<int>(filas.size()) < n) valor = Vecino(*valor, adelante), clave = fuera;
        }
        if (!adelante) std::reverse(filas.begin(), filas.end());
        return filas;
    }

    // Page `pagina`, reached from the start of the order: the index alone
    // gives its keys, then their rows are read.
    std::vector<Fila> Pagina(std::int64_t pagina) {
        sqlite3_stmt* st = *claves_;
        sqlite3_bind_int64(st, 1, (pagina - 1) * kPorPagina);
        sqlite3_bind_int(st, 2, kPorPagina);
        std::vector<long long> ids;
        while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
        sqlite3_reset(st);
        std::vector<Fila> filas;
        for (const long long id : ids) {
            sqlite3_stmt* fila = *porClave_;
            sqlite3_bind_int64(fila, 1, id);
            for (Fila& f : LeerFilas(fila)) filas.push_back(std::move(f));
        }
        return filas;
    }

private:
    // The first (or last) value of the order shown.
    std::shared_ptr<sqlite3_value> Extremo(bool primero) {
        return LeerValor(*(primero != orden_.descendente ? minimo_ : maximo_));
    }
    // The value after (or before) `valor` in the order shown.
    std::shared_ptr<sqlite3_value> Vecino(sqlite3_value& valor, bool siguiente) {
        sqlite3_stmt* st = *(siguiente != orden_.descendente ? mayor_ : menor_);
        sqlite3_bind_value(st, 1, &valor);
        return LeerValor(st);
    }

    const Orden& orden_;
    Sentencia grupoSube_, grupoBaja_, mayor_, menor_, minimo_, maximo_, claves_, porClave_;
};

// The reference's connection to the file and what it compiled there: the
// walks of each order on each list, each list's count, the history query
// and the file's data_version. `soloLectura`: the file as it stands,
// read-only, nothing written beside it, as a station that may not write
// reads it (the other station of this benchmark never writes while it reads).
class Conexion {
public:
    Conexion(const std::string& archivo, bool soloLectura) {
        const int rc = soloLectura ? sqlite3_open_v2(("file:" + archivo + "?immutable=1").c_str(), &db_,
                                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                                     nullptr)
                                   : OpenRaw(archivo, &db_);
        Check(rc, db_);
        RegistrarLikePlegado(db_);
        historia_ = std::make_unique<Sentencia>(
            db_, "SELECT TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,USUARIO,PC,SYSTEMUSER FROM "
                 "V_MV_CPTEACCIONES WHERE TC = 'NP' AND IDCOMPROBANTE = ?1");
        version_ = std::make_unique<Sentencia>(db_, "PRAGMA data_version");
    }
    ~Conexion() {
        recorridos_.clear();
        conteos_.clear();
        historia_.reset();
        version_.reset();
        sqlite3_close(db_);
    }
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    sqlite3* Raw() { return db_; }

    // The walk of `orden` on the list `lista`.
    Recorrido& De(const Orden& orden, const Lista& lista) {
        std::unique_ptr<Recorrido>& r = recorridos_[{&orden, &lista}];
        if (!r) r = std::make_unique<Recorrido>(db_, orden, lista);
        return *r;
    }

    // The history of order `numero`, a line a row.
    std::string Historia(const std::string& numero) {
        sqlite3_stmt* st = **historia_;
        sqlite3_bind_text(st, 1, numero.c_str(), -1, SQLITE_TRANSIENT);
        std::string texto;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* v = sqlite3_column_text(st, c);
                texto += (c ? " " : "") + std::string(v ? reinterpret_cast<const char*>(v) : "");
            }
            texto += "\n";
        }
        sqlite3_reset(st);
        return texto;
    }

    // A plain COUNT(*) of the list.
    std::int64_t Contar(const Lista& lista) {
        std::unique_ptr<Sentencia>& conteo = conteos_[&lista];
        if (!conteo) conteo = std::make_unique<Sentencia>(db_, DeLaLista(lista, "COUNT(*)", ""));
        return LeerNumero(**conteo);
    }

    // Moves with what other connections commit.
    std::int64_t Version() { return LeerNumero(**version_); }

private:
    sqlite3* db_ = nullptr;
    std::map<std::pair<const Orden*, const Lista*>, std::unique_ptr<Recorrido>> recorridos_;
    std::map<const Lista*, std::unique_ptr<Sentencia>> conteos_;
    std::unique_ptr<Sentencia> historia_;
    std::unique_ptr<Sentencia> version_;
};

std::vector<long long> Claves(const std::vector<Fila>& filas) {
    std::vector<long long> ids;
    for (const Fila& f : filas) ids.push_back(f.id);
    return ids;
}

// The smallest window showing a page: the rows, the page label and the
// history box. It keeps one connection to the file, or, on a station that
// may not write it (`soloLectura`), opens one for each press, since nothing
// kept could tell it what changed in between. It keeps the count of the list
// shown and, where it keeps a connection, the file's data_version at that
// count.
class VentanaMinima {
public:
    VentanaMinima(const std::string& archivo, bool soloLectura) : archivo_(archivo) {
        if (!soloLectura) guardada_ = std::make_shared<Conexion>(archivo, false);
        tabla_ = new QTableWidget(kPorPagina, kColumnasMostradas, &ventana_);
        tabla_->setHorizontalHeaderLabels(
            {"TC", "NUMERO", "FECHA", "VENCIMIENTO", "CLIENTE", "IMPORTE", "OBSERVACIONES"});
        for (int r = 0; r < kPorPagina; ++r) {
            tabla_->setVerticalHeaderItem(r, new QTableWidgetItem);
            for (int c = 0; c < kColumnasMostradas; ++c) tabla_->setItem(r, c, new QTableWidgetItem);
        }
        etiqueta_ = new QLabel(&ventana_);
        historiaTexto_ = new QPlainTextEdit(&ventana_);
        historiaTexto_->setFixedHeight(60);  // so that every row of the page is in view
        auto* columna = new QVBoxLayout(&ventana_);
        columna->addWidget(historiaTexto_);
        columna->addWidget(tabla_, 1);
        columna->addWidget(etiqueta_);
        // Below the program's window, so that neither covers the other.
        ventana_.setGeometry(0, 640, 900, 500);
        ventana_.show();
        pinturas_ = std::make_unique<Pinturas>(tabla_->viewport());
        QCoreApplication::processEvents();
    }

    // The connection of a press: the one kept, or one of its own.
    std::shared_ptr<Conexion> Conectar() {
        return guardada_ ? guardada_ : std::make_shared<Conexion>(archivo_, true);
    }

    // The rows `leer` gives (on the press's connection), read under the
    // wait cursor and shown as page `pagina` with the first row's history;
    // true once painted. `cambia`: the rows are not those shown, so that the
    // table must paint. The list of the case is taken as counted already.
    template <class Leer>
    bool Mostrar(std::int64_t pagina, Leer&& leer, std::vector<Fila>& filas, bool cambia = true) {
        const int antes = pinturas_->Cuantas();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::sync();
        const std::shared_ptr<Conexion> c = Conectar();
        if (lista_ != &LaLista()) Contada(*c, LaLista().total);
        filas = leer(*c);
        Dibujar(pagina, filas, *c);
        QApplication::restoreOverrideCursor();
        return HastaPintada(*pinturas_, cambia ? antes : -1);
    }

    // A turn past an end of the list (`adelante`: past the last row shown),
    // under the wait cursor: the walk that way finds nothing, and the rows
    // shown stay. Where the file changed since the count, or that cannot be
    // told, the list is counted again (a plain COUNT(*)) and its end read
    // again: the label follows the count, and the rows are drawn again only
    // where they differ. True once done.
    bool AlExtremo(const Orden& orden, bool adelante, std::vector<Fila>& filas) {
        const int antes = pinturas_->Cuantas();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::sync();
        const std::shared_ptr<Conexion> c = Conectar();
        Recorrido& r = c->De(orden, LaLista());
        std::vector<Fila> mas = r.Caminar(adelante ? &filas.back() : &filas.front(), kPorPagina, adelante);
        std::int64_t pagina = pagina_ + (adelante ? 1 : -1);  // where the list goes on past the page shown
        bool contada = false;
        if (mas.empty() && Cambio(*c)) {
            Contada(*c, c->Contar(LaLista()));
            contada = true;
            pagina = adelante ? Paginas() : 1;
            mas = adelante ? r.Caminar(nullptr, static_cast<int>(total_ - (Paginas() - 1) * kPorPagina), false)
                           : r.Caminar(nullptr, kPorPagina, true);
        }
        const bool cambia = !mas.empty() && Claves(mas) != Claves(filas);
        if (cambia) {
            filas = std::move(mas);
            Dibujar(pagina, filas, *c);
        } else if (contada) {
            Etiquetar(pagina);
        }
        QApplication::restoreOverrideCursor();
        return HastaPintada(*pinturas_, cambia ? antes : -1);
    }

private:
    // The list of the case counted at `total`, now: the data_version taken first.
    void Contada(Conexion& c, std::int64_t total) {
        if (guardada_) version_ = c.Version();
        lista_ = &LaLista();
        total_ = total;
    }

    // Whether the file may have changed since the count: always, where no
    // connection is kept.
    bool Cambio(Conexion& c) { return !version_ || c.Version() != *version_; }

    std::int64_t Paginas() const { return (total_ + kPorPagina - 1) / kPorPagina; }

    void Dibujar(std::int64_t pagina, const std::vector<Fila>& filas, Conexion& c) {
        TitularFilas(pagina);
        for (int r = 0; r < kPorPagina; ++r) {
            for (int col = 0; col < kColumnasMostradas; ++col) {
                const std::size_t i = static_cast<std::size_t>(r);
                tabla_->item(r, col)->setText(i < filas.size() ? QString::fromStdString(filas[i].textos[col])
                                                               : QString());
            }
        }
        Etiquetar(pagina);
        const std::string historia = filas.empty() ? std::string() : c.Historia(filas.front().textos[1]);
        historiaTexto_->setPlainText(historia.empty() ? QString::fromUtf8("Sin Información Adicional!!!")
                                                      : QString::fromStdString(historia));
    }

    void Etiquetar(std::int64_t pagina) {
        pagina_ = pagina;
        etiqueta_->setText(QString("Página %1 de %2").arg(pagina).arg(Paginas()));
    }

    // Each row titled with its number in the list, as the window does: the
    // titles written quietly, their column as wide as the numbers need, then
    // drawn once.
    void TitularFilas(std::int64_t pagina) {
        QHeaderView& titulos = *tabla_->verticalHeader();
        {
            const QSignalBlocker quieto(tabla_->model());
            for (int r = 0; r < kPorPagina; ++r) {
                tabla_->verticalHeaderItem(r)->setText(QString::number((pagina - 1) * kPorPagina + r + 1));
            }
        }
        const QString mayor = QString::number(pagina * kPorPagina) + QLatin1Char('9');
        const int ancho = titulos.fontMetrics().horizontalAdvance(mayor);
        if (ancho != titulos.width()) titulos.setFixedWidth(ancho);
        titulos.viewport()->update();
    }

    std::string archivo_;
    std::shared_ptr<Conexion> guardada_;
    const Lista* lista_ = nullptr;
    std::int64_t total_ = 0;
    std::optional<std::int64_t> version_;
    std::int64_t pagina_ = 0;
    QWidget ventana_;
    QTableWidget* tabla_ = nullptr;
    QLabel* etiqueta_ = nullptr;
    QPlainTextEdit* historiaTexto_ = nullptr;
    std::unique_ptr<Pinturas> pinturas_;
};

bool gSoloLectura = false;  // the run is a station's that may not write the file (--read-only)
std::unique_ptr<VentanaMinima> gMinima;
std::unique_ptr<OtraEstacion> gOtra;

VentanaMinima& Minima() {
    if (!gMinima) gMinima = std::make_unique<VentanaMinima>(LaLista().archivo, gSoloLectura);
    return *gMinima;
}

OtraEstacion& Otra() {
    if (!gOtra) throw std::runtime_error("this run has no other station");
    return *gOtra;
}

// The rows of the page an action starts from and of the page it shows, as
// the reference reads them (untimed, once a case).
struct Esperado {
    std::vector<Fila> inicio;
    std::vector<Fila> destino;
};

// A turn past an end: the walk finds nothing, and the rows shown stay.
std::vector<Fila> EnUnExtremo(Recorrido& r, Accion accion, const std::vector<Fila>& inicio) {
    const bool adelante = accion == Accion::SiguienteEnUltima;
    std::vector<Fila> filas = r.Caminar(adelante ? &inicio.back() : &inicio.front(), kPorPagina, adelante);
    return filas.empty() ? inicio : filas;
}

// What the reference reads for the action, from the page it starts at.
std::vector<Fila> LeerAccion(Recorrido& r, Accion accion, const std::vector<Fila>& inicio) {
    const Lista& l = LaLista();
    switch (accion) {
    case Accion::Primera: return r.Caminar(nullptr, kPorPagina, true);
    case Accion::Siguiente: return r.Caminar(&inicio.back(), kPorPagina, true);
    case Accion::Anterior: return r.Caminar(&inicio.front(), kPorPagina, false);
    case Accion::Ultima: return r.Caminar(nullptr, static_cast<int>(l.total - (l.Paginas() - 1) * kPorPagina), false);
    case Accion::Salto: return r.Pagina(l.Medio());
    case Accion::AnteriorAPrimera: return r.Caminar(&inicio.front(), kPorPagina, false);
    case Accion::SiguienteAUltima: return r.Caminar(&inicio.back(), kPorPagina, true);
    case Accion::AnteriorEnPrimera:
    case Accion::SiguienteEnUltima: return EnUnExtremo(r, accion, inicio);
    }
    return {};
}

const Esperado& EsperadoDe(const Caso& caso) {
    static std::map<std::tuple<const Orden*, Accion, bool>, Esperado> esperados;
    Esperado& e = esperados[{caso.orden, caso.accion, caso.busqueda}];
    if (e.destino.empty()) {
        const std::shared_ptr<Conexion> c = Minima().Conectar();
        Recorrido& r = c->De(*caso.orden, LaLista());
        e.inicio = r.Pagina(PaginaDeInicio(caso.accion));
        e.destino = LeerAccion(r, caso.accion, e.inicio);
    }
    return e;
}

// One press of the reference: the page the action starts from on the display
// first (untimed), as in the window, and the other station's order where the
// case has one; then the action, timed. Its error, or "".
std::string PulsarReferencia(const Caso& caso, double& segundos) {
    const Esperado& esperado = EsperadoDe(caso);
    VentanaMinima& m = Minima();
    std::vector<Fila> filas;
    m.Mostrar(PaginaDeInicio(caso.accion), [&](Conexion&) { return esperado.inicio; }, filas, false);
    const auto leer = [&](Conexion& c) {
        return LeerAccion(c.De(*caso.orden, LaLista()), caso.accion, esperado.inicio);
    };
    if (caso.trasCambio) Otra().RegistrarOrden();
    const Reloj::time_point inicio = Reloj::now();
    const bool pintada = CambiaLaPagina(caso.accion)
                             ? m.Mostrar(PaginaDestino(caso.accion), leer, filas)
                             : m.AlExtremo(*caso.orden, caso.accion == Accion::SiguienteEnUltima, filas);
    segundos = Segundos(inicio);
    if (!pintada) return "the page was not painted";
    if (Claves(filas) != Claves(esperado.destino)) return "the reference's rows changed";
    return {};
}

// ---- The program's window -----------------------------------------------------------------------

class VentanaPrograma {
public:
    // Loaded before it shows, as the program opens it (its session is open).
    VentanaPrograma() {
        ventana_.CmdCargar_Click();
        ventana_.move(0, 0);
        ventana_.show();
        QCoreApplication::processEvents();
        vista_ = ventana_.findChild<QAbstractItemView*>("MSFlexGrid1");
        pinturas_ = std::make_unique<Pinturas>(vista_->viewport());
        if (operador_.Shown().size() != 0) throw std::runtime_error("the window showed a message while loading");
    }

    authorization::TsDbGrid& Grilla() { return ventana_.TsDbGrid1(); }

    // The order of `orden`, from page 1: a click on its column's title and
    // the sort button of its direction (the natural-order button for the
    // window's own).
    void Ordenar(const Orden& orden) {
        if (orden_ == &orden) return;
        Ir(1);
        if (orden.titulo != nullptr) {
            ClicEnTitulo(orden.titulo);
            Boton(orden.descendente ? "ImgOrdenDesc" : "ImgOrdenAsc")->click();
        } else {
            Boton("ImgOrdenN")->click();
        }
        QCoreApplication::processEvents();
        orden_ = &orden;
    }

    // Page `pagina`: page 1 through its button, the page next to the one
    // shown through the next or previous button, another through the selector.
    void Ir(std::int64_t pagina) {
        const std::int64_t actual = Grilla().PaginaActual();
        if (actual == pagina) return;
        if (pagina == 1) Boton("cmdPrimero")->click();
        else if (actual == pagina - 1) Boton("cmdSiguiente")->click();
        else if (actual == pagina + 1) Boton("cmdAnterior")->click();
        else Elegir(pagina);
        QCoreApplication::processEvents();
    }

    // The action as a person does it; true once its page is painted (or,
    // for one that shows the same rows, once the window has done it).
    bool Hacer(Accion accion) {
        const int antes = pinturas_->Cuantas();
        switch (accion) {
        case Accion::Primera: Boton("cmdPrimero")->click(); break;
        case Accion::Siguiente:
        case Accion::SiguienteAUltima:
        case Accion::SiguienteEnUltima: Boton("cmdSiguiente")->click(); break;
        case Accion::Anterior:
        case Accion::AnteriorAPrimera:
        case Accion::AnteriorEnPrimera: Boton("cmdAnterior")->click(); break;
        case Accion::Ultima: Boton("cmdUltimo")->click(); break;
        case Accion::Salto: Elegir(LaLista().Medio()); break;
        }
        return HastaPintada(*pinturas_, CambiaLaPagina(accion) ? antes : -1);
    }

    // The list found by kBuscado in every column ("Todos" chosen, the text
    // typed, the search button), or the whole list again ("Actualizar").
    // Either loads the list afresh, so the order is chosen again after it.
    void Buscar(bool busqueda) {
        if (busqueda == busqueda_) return;
        if (busqueda) {
            auto* campos = ventana_.findChild<QComboBox*>("CboFiltroCampo");
            campos->setCurrentIndex(campos->findText("Todos"));
            ventana_.findChild<QLineEdit*>("txtBuscar")->setText(kBuscado);
            Boton("BUSCAR")->click();
        } else {
            Boton("ACTUALIZAR")->click();
        }
        QCoreApplication::processEvents();
        busqueda_ = busqueda;
        orden_ = nullptr;
    }

    // The keys of the rows shown, in order (the grid's last column).
    std::vector<long long> Claves() {
        ui::FlexGrid& grid = Grilla().MsFlexGrid();
        std::vector<long long> ids;
        for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
            const std::string& texto = grid.TextMatrix(r, grid.Cols() - 1);
            ids.push_back(texto.empty() ? -1 : std::atoll(texto.c_str()));
        }
        return ids;
    }

    // Whether a message box showed since the last call.
    bool HuboMensaje() {
        const bool hubo = !operador_.Shown().empty();
        operador_.ClearShown();
        return hubo;
    }

    // After a case that failed the window's state is not known: its order is
    // chosen again.
    void Olvidar() { orden_ = nullptr; }

private:
    QToolButton* Boton(const char* nombre) {
        QToolButton* boton = ventana_.findChild<QToolButton*>(nombre);
        if (boton == nullptr) throw std::runtime_error(std::string("no button ") + nombre);
        return boton;
    }

    // The page selector, as a person picks an entry of its list.
    void Elegir(std::int64_t pagina) {
        auto* selector = ventana_.findChild<QComboBox*>("cboPagSelect");
        const int indice = static_cast<int>(pagina - 1);
        selector->setCurrentIndex(indice);
        emit selector->activated(indice);
    }

    // A press and release of the mouse on the column's title.
    void ClicEnTitulo(const char* titulo) {
        QHeaderView* titulos = static_cast<QTableView*>(vista_)->horizontalHeader();
        for (int s = 0; s < titulos->count(); ++s) {
            if (titulos->model()->headerData(s, Qt::Horizontal).toString() != titulo) continue;
            const QPoint punto(titulos->sectionViewportPosition(s) + titulos->sectionSize(s) / 2,
                               titulos->height() / 2);
            for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent evento(tipo, punto, titulos->viewport()->mapToGlobal(punto), Qt::LeftButton,
                                   tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(titulos->viewport(), &evento);
            }
            return;
        }
        throw std::runtime_error(std::string("no column titled ") + titulo);
    }

    ui::ScriptedOperator operador_;
    authorization::FrmAutorizarNPBloq ventana_;
    QAbstractItemView* vista_ = nullptr;
    std::unique_ptr<Pinturas> pinturas_;
    const Orden* orden_ = nullptr;
    bool busqueda_ = false;
};

std::unique_ptr<VentanaPrograma> gPrograma;

VentanaPrograma& Programa() {
    if (!gPrograma) gPrograma = std::make_unique<VentanaPrograma>();
    return *gPrograma;
}

// One press in the window: its order and the page the action starts from
// first (untimed), and the other station's order where the case has one;
// then the action, timed. Its error, or "".
std::string PulsarPrograma(const Caso& caso, double& segundos) {
    const Esperado& esperado = EsperadoDe(caso);
    VentanaPrograma& v = Programa();
    v.Buscar(caso.busqueda);
    v.Ordenar(*caso.orden);
    v.Ir(PaginaDeInicio(caso.accion));
    v.HuboMensaje();
    if (caso.trasCambio) Otra().RegistrarOrden();
    const Reloj::time_point inicio = Reloj::now();
    const bool pintada = v.Hacer(caso.accion);
    segundos = Segundos(inicio);
    if (pintada && !v.HuboMensaje() && v.Claves() == Claves(esperado.destino)) return {};
    v.Olvidar();
    return pintada ? "the window's rows differ from the reference's" : "the page was not painted";
}

// Each repetition presses in the window and in the reference, one after the
// other in random order, so that whatever else the machine does weighs on
// both alike.
void Par(benchmark::State& state, const Caso& caso) {
    if (QGuiApplication::platformName() != "xcb") {
        state.SkipWithError("needs a real X display: QT_QPA_PLATFORM=xcb with DISPLAY set (Xvfb)");
        return;
    }
    gActual = caso.busqueda ? &ListaBuscada(Minima().Conectar()->Raw()) : &gEntera;
    static std::mt19937 azar(std::random_device{}());
    for (auto _ : state) {
        double programa = 0;
        double referencia = 0;
        std::string error;
        if (azar() % 2 == 0) {
            error = PulsarPrograma(caso, programa);
            if (error.empty()) error = PulsarReferencia(caso, referencia);
        } else {
            error = PulsarReferencia(caso, referencia);
            if (error.empty()) error = PulsarPrograma(caso, programa);
        }
        state.SetIterationTime(programa + referencia);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.counters["program"] = programa * 1e3;
        state.counters["reference"] = referencia * 1e3;
    }
}

// The bytes the program has taken from the heap and not given back.
double MegabytesEnUso() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Memory over a day of sorting: the window sorted again and again (each of
// its orders in turn, two pages turned in each), its heap in use read after
// the first kOrdenadosAntes changes of sort and after kOrdenados, as the
// counters MB_after_20 and MB_after_1000, and for the table as "program"
// (after kOrdenados) beside "reference" (after kOrdenadosAntes). Fails when
// it grew by more than kCrecimientoAdmitido: what a change of sort keeps must
// be bounded.
constexpr int kOrdenadosAntes = 20;
constexpr int kOrdenados = 1000;
constexpr double kCrecimientoAdmitido = 4.0;  // MB

void MemoriaAlOrdenar(benchmark::State& state) {
    if (QGuiApplication::platformName() != "xcb") {
        state.SkipWithError("needs a real X display: QT_QPA_PLATFORM=xcb with DISPLAY set (Xvfb)");
        return;
    }
    gActual = &gEntera;
    VentanaPrograma& v = Programa();
    v.Buscar(false);
    const int cuantos = static_cast<int>(std::size(kOrdenes));
    for (auto _ : state) {
        double antes = 0;
        for (int i = 1; i <= kOrdenados; ++i) {
            v.Ordenar(kOrdenes[i % cuantos]);
            v.Ir(2);
            v.Ir(3);
            if (i == kOrdenadosAntes) antes = MegabytesEnUso();
        }
        const double despues = MegabytesEnUso();
        state.counters["MB_after_20"] = antes;
        state.counters["MB_after_1000"] = despues;
        state.counters["program"] = despues;
        state.counters["reference"] = antes;
        if (v.HuboMensaje()) {
            state.SkipWithError("the window showed a message");
        } else if (despues - antes > kCrecimientoAdmitido) {
            const std::string error = "the heap grew with the changes of sort: " + std::to_string(antes) +
                                      " MB after " + std::to_string(kOrdenadosAntes) + ", " +
                                      std::to_string(despues) + " MB after " + std::to_string(kOrdenados);
            state.SkipWithError(error.c_str());
        }
    }
    v.Olvidar();
}

std::string ConMiles(std::int64_t n) {
    std::string texto = std::to_string(n);
    for (int i = static_cast<int>(texto.size()) - 3; i > 0; i -= 3) texto.insert(static_cast<std::size_t>(i), ",");
    return texto;
}

// Registers the case as "window: action, order[, search][, after a commit], size"
// ("read-only window: ..." on a station that may not write the file).
benchmark::internal::Benchmark* RegistrarPulsacion(const Caso& caso, const std::string& tamano) {
    const std::string nombre = std::string(gSoloLectura ? "read-only window: " : "window: ") +
                               NombreAccion(caso.accion) + ", " + caso.orden->nombre +
                               (caso.busqueda ? ", search" : "") + (caso.trasCambio ? ", after a commit" : "") +
                               ", " + tamano;
    return RegistrarPar(nombre, [caso](benchmark::State& s) { Par(s, caso); })->UseManualTime()->Iterations(1);
}

// The presses that find nothing more, each just after another station
// committed an order: the file changed (the list did not), so that each
// counts the list again. In the window's own order, and by amount descending
// after a search in every column.
void RegistrarTrasCambio(const std::string& tamano) {
    for (const bool busqueda : {false, true}) {
        const Orden& orden = busqueda ? kOrdenes[10] : kOrdenes[0];
        for (const Accion accion : {Accion::AnteriorEnPrimera, Accion::SiguienteEnUltima}) {
            RegistrarPulsacion({&orden, accion, busqueda, true}, tamano);
        }
    }
}

void RegistrarVentana() {
    const Lista& l = LaLista();
    const std::string tamano = l.total % 1000000 == 0 ? std::to_string(l.total / 1000000) + "M" : ConMiles(l.total);
    // A station that may not write the file: the presses that count there.
    if (gSoloLectura) {
        RegistrarTrasCambio(tamano);
        return;
    }
    for (const Orden& orden : kOrdenes) {
        for (const Accion accion : {Accion::Siguiente, Accion::Anterior, Accion::Salto, Accion::Primera, Accion::Ultima}) {
            RegistrarPulsacion({&orden, accion}, tamano);
        }
    }
    // The turns at the ends: in the window's own order, and in the order of
    // amounts, descending, after a search in every column.
    for (const bool busqueda : {false, true}) {
        const Orden& orden = busqueda ? kOrdenes[10] : kOrdenes[0];
        for (const Accion accion : {Accion::AnteriorAPrimera, Accion::AnteriorEnPrimera, Accion::SiguienteAUltima,
                                    Accion::SiguienteEnUltima}) {
            RegistrarPulsacion({&orden, accion, busqueda}, tamano);
        }
    }
    // What a change of sort keeps does not depend on the list's size: measured
    // on the smaller lists only (a thousand loads of a larger one take minutes).
    if (l.total <= kListadas) {
        // Two runs, so that the table has their median.
        RegistrarPar("window: heap MB after 1,000 (20) changes of sort, " + tamano, MemoriaAlOrdenar)
            ->Iterations(1)
            ->Repetitions(2);
    }
    // Last, so that the changes weigh on no other case.
    if (gOtra) RegistrarTrasCambio(tamano);
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    std::int64_t ordenes = 1000000;
    bool soloLectura = false;
    std::vector<char*> resto{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--orders=", 0) == 0) ordenes = std::atoll(a.c_str() + 9);
        else if (a == "--read-only") soloLectura = true;
        else resto.push_back(argv[i]);
    }
    if (ordenes < 3 * bench::kPorPagina) {
        std::cerr << "tv_window_bench: --orders needs at least " << 3 * bench::kPorPagina << std::endl;
        return 2;
    }
    bench::Lista& lista = bench::gEntera;
    lista.total = ordenes;
    bench::gSoloLectura = soloLectura;
    // The cases after a commit write: on a working copy that another station,
    // started before Qt's threads, writes; up to 1,000,000 orders, and on a
    // station that may not write. Every other run reads the kept file.
    if (soloLectura || ordenes <= bench::kListadas) {
        bench::gOtra = std::make_unique<bench::OtraEstacion>(static_cast<int>(ordenes), soloLectura);
        lista.archivo = bench::gOtra->Archivo();
    } else {
        lista.archivo = bench::KeptOrders(static_cast<int>(ordenes));
    }
    QApplication app(argc, argv);
    // Each case's repetitions together, in the order registered (an order at
    // a time): so the window is set up for a case once, and between its
    // repetitions only goes back to the page the action starts from.
    std::vector<char*> args{resto.front()};
    std::string repeticiones = "--benchmark_repetitions=15";
    std::string seguidas = "--benchmark_enable_random_interleaving=false";
    args.push_back(repeticiones.data());
    args.push_back(seguidas.data());
    args.insert(args.end(), resto.begin() + 1, resto.end());
    try {
        return bench::CorrerCasos(
            static_cast<int>(args.size()), args.data(),
            [&] {
                if (soloLectura) bench::ComoOtroUsuario();
                bench::AbrirSesion(foundation::Db(), lista.archivo);
                if (soloLectura && !foundation::Db().gCnn.ReadOnly()) {
                    throw std::runtime_error("the program may write " + lista.archivo + ": no read-only station");
                }
                bench::RegistrarVentana();
            },
            [] {
                bench::gPrograma.reset();
                bench::gMinima.reset();
                foundation::Db().gCnn.Close();
                bench::gOtra.reset();
            });
    } catch (const std::exception& e) {
        std::cerr << "tv_window_bench: " << e.what() << std::endl;
        return 1;
    }
}
