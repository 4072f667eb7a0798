// The grid control paging a list that another station changes between the
// user's page turns: orders added ahead of the walk, edge rows moved ahead,
// orders authorized behind it. Every order nobody touched (those added ahead
// included) is shown once, in order; no page shown is empty; and where the
// walk ends, the label's page and count are those of the list.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <set>

#include "authorization/tsdbgrid.h"
#include "authorization/tsdbgrid_query.h"
#include "db/adodb.h"
#include "grid_fixture.h"
#include "ui/flexgrid.h"

namespace authorization {
namespace {

using testing::GridDbTest;
using testing::Hijo;
using testing::Pulsar;
using testing::kConsultaPrincipal;

constexpr long kPorPagina = 10;

std::string Etiqueta(std::int64_t pagina, std::int64_t ultima) {
    return "        Página        " + std::to_string(pagina) + " de " + std::to_string(ultima);
}

std::vector<long> Del(long desde, long hasta) {
    std::vector<long> claves;
    for (long k = desde; k <= hasta; ++k) claves.push_back(k);
    return claves;
}

std::string Nombre(long clave) {
    char nombre[32];
    std::snprintf(nombre, sizeof nombre, "Cliente %03ld", clave);
    return nombre;
}

// Grid columns of the main window's query.
constexpr int kColCliente = 5;
constexpr int kColImporte = 6;

class GridEstacionesTest : public GridDbTest {
public:
    GridEstacionesTest() {
        otra_.Open(PasarAArchivo());
        for (adodb::Connection* cn : {&db_.gCnn, &otra_}) cn->Execute("PRAGMA synchronous = OFF");
        grid_.resize(900, 500);
        QObject::connect(&grid_, &TsDbGrid::CargarPagina, [this](std::int64_t&) { paginas_.push_back(Mostradas()); });
    }

    // Another station's statement.
    void Escribir(const std::string& sql, const std::vector<vb::Variant>& valores = {}) {
        long filas = 0;
        otra_.Execute(sql, valores, filas);
    }
    // A blocked order added by the other station.
    void Insertar(long clave, const vb::Variant& nombre, const vb::Variant& importe, const vb::Variant& vence) {
        Escribir("INSERT INTO V_MV_CPTE (ID, TC, IDCOMPROBANTE, FECHA, FECHAESTFIN, NOMBRE, IMPORTE, OBSERVACIONES, "
                 "BLOQUEADA) VALUES (?, 'NP', ?, '2024-01-01 00:00:00', ?, ?, ?, 'obs', 1)",
                 {clave, "0001-" + std::to_string(10000000 + clave), vence, nombre, importe});
    }
    // Orders 1..n: customer, amount and due date grow with the key.
    void Llenar(long n) {
        for (long k = 1; k <= n; ++k) Insertar(k, Nombre(k), 10.0 * k, "2024-01-01 00:00:00");
    }
    void Autorizar(long clave) { Escribir("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = ?", {clave}); }

protected:

    // The main window's load, then the sort of `columna` (0: the query's own).
    void Cargar(int columna = 0, int sentido = 1) {
        grid_.SetSQL(kConsultaPrincipal);
        grid_.SetPageSize(kPorPagina);
        grid_.SetAnchoColFijo(true);
        grid_.LoadTsDBGrid();
        if (columna > 0) {
            grid_.MsFlexGrid().MoveToCell(1, columna);
            Clic(sentido == 1 ? "ImgOrdenAsc" : "ImgOrdenDesc");
        }
        paginas_.clear();
    }

    template <class W>
    W* Control(const char* nombre) {
        return Hijo<W>(grid_, nombre);
    }
    void Clic(const char* boton) { Pulsar(grid_, boton); }
    std::string TextoEtiqueta() { return Control<QLabel>("lblPaginas")->text().toStdString(); }

    // The keys of the page shown (none for an empty page).
    std::vector<long> Mostradas() {
        ui::FlexGrid& g = grid_.MsFlexGrid();
        std::vector<long> claves;
        for (int r = 1; r < g.Rows(); ++r) {
            const std::string clave = g.TextMatrix(r, g.Cols() - 1);
            if (!clave.empty()) claves.push_back(std::stol(clave));
        }
        return claves;
    }
    std::vector<long> Numeros() {
        std::vector<long> numeros;
        for (int r = 1; r < grid_.MsFlexGrid().Rows(); ++r) numeros.push_back(std::stol(grid_.MsFlexGrid().TextMatrix(r, 0)));
        return numeros;
    }

    // Presses `boton` until a press finds nothing more that way (its button
    // says so; the list's end may be shown again as it is now) or shows no
    // page; `entreVueltas` runs before each press. The keys of every page
    // shown from the one shown at the start, in the list's order.
    std::vector<long> Caminar(const char* boton, const std::function<void()>& entreVueltas) {
        const bool adelante = std::string(boton) == "cmdSiguiente";
        std::vector<long> vistas = Mostradas();
        for (int vuelta = 0; vuelta < 300; ++vuelta) {
            entreVueltas();
            const std::size_t antes = paginas_.size();
            QToolTip::showText(QPoint(0, 0), "-");
            Clic(boton);
            if (QToolTip::text().startsWith("No hay más registros") || paginas_.size() == antes) return vistas;
            const std::vector<long>& pagina = paginas_.back();
            EXPECT_FALSE(pagina.empty()) << "an empty page, turn " << vuelta;
            vistas.insert(adelante ? vistas.end() : vistas.begin(), pagina.begin(), pagina.end());
        }
        ADD_FAILURE() << "the walk did not end";
        return vistas;
    }

    // The keys of the list in its order (those of `solo`, when given).
    std::vector<long> Lista(const std::set<long>* solo = nullptr) {
        GridQuery q;
        q.SQL = grid_.SQL();
        q.OrderBy = grid_.OrderBy();
        q.OrdenSent = 3;
        q.ArmarWhere();
        std::string filtro;
        if (solo != nullptr) {
            for (long k : *solo) filtro += (filtro.empty() ? "" : ", ") + std::to_string(k);
            filtro = " WHERE ID IN (" + (filtro.empty() ? std::string("0") : filtro) + ")";
        }
        adodb::Recordset rs;
        AbrirPagina(db_, q, "SELECT ID FROM (SELECT * FROM V_MV_CPTE " + q.ClausulaWhere + ") AS Paginacion" + filtro + q.OrdenExterior(), rs);
        std::vector<long> claves;
        for (const std::vector<std::string>& fila : LeerPagina(rs).Filas) claves.push_back(std::stol(fila.back()));
        return claves;
    }
public:
    // Whether `clave` comes after (`despues`) or before `borde` in the list now.
    bool Despues(long clave, long borde, bool despues) {
        const std::vector<long> lista = Lista();
        const auto pos = [&](long k) { return std::find(lista.begin(), lista.end(), k) - lista.begin(); };
        return despues ? pos(clave) > pos(borde) : pos(clave) < pos(borde);
    }

protected:
    // Every key of `esperadas` shown once, in the list's order.
    void CadaEsperadaUnaVezEnOrden(const std::vector<long>& vistas, const std::set<long>& esperadas) {
        std::vector<long> estas;
        std::copy_if(vistas.begin(), vistas.end(), std::back_inserter(estas), [&](long k) { return esperadas.count(k) > 0; });
        EXPECT_EQ(estas, Lista(&esperadas));
    }
    // At the end of a walk (`adelante`) or at its start: the label, the
    // selector and the record numbers as the list stands.
    void EtiquetaDeLaLista(bool adelante) {
        const auto total = static_cast<std::int64_t>(Lista().size());
        const std::int64_t ultima = std::max<std::int64_t>(GridQuery::CantidadPaginas(total, kPorPagina), 1);
        EXPECT_EQ(grid_.TotalRegistros(), total);
        EXPECT_EQ(grid_.UltimaPagina(), ultima);
        EXPECT_EQ(grid_.PaginaActual(), adelante ? ultima : 1);
        EXPECT_EQ(TextoEtiqueta(), Etiqueta(grid_.PaginaActual(), ultima));
        auto* selector = Control<QComboBox>("cboPagSelect");
        EXPECT_EQ(selector->count(), ultima);
        EXPECT_EQ(selector->currentIndex(), grid_.PaginaActual() - 1);
        const auto filas = static_cast<long>(Mostradas().size());
        EXPECT_EQ(Numeros(), adelante ? Del(total - filas + 1, total) : Del(1, filas));
    }

    adodb::Connection otra_;
    TsDbGrid grid_;
    std::vector<std::vector<long>> paginas_;  // the keys of each page loaded
};

// ---- The cases of the report ----------------------------------------------------------------

// Sorted by customer, after page 1 another station renames order 10 so that
// it sorts after order 55, or adds one there: the walk goes on to order 60.
TEST_F(GridEstacionesTest, AnOrderMovedOrAddedAheadIsShownAndTheWalkReachesTheEnd) {
    for (const bool agregada : {false, true}) {
        SCOPED_TRACE(agregada ? "an order added" : "order 10 renamed");
        Escribir("DELETE FROM V_MV_CPTE");
        Llenar(60);
        Cargar(kColCliente);
        ASSERT_EQ(Mostradas(), Del(1, 10));
        const long movida = agregada ? 61 : 10;
        if (agregada) {
            Insertar(61, Nombre(55) + " b", 1.0, "2024-01-01 00:00:00");
        } else {
            Escribir("UPDATE V_MV_CPTE SET NOMBRE = ? WHERE ID = 10", {Nombre(55) + " b"});
        }
        const std::vector<long> vistas = Caminar("cmdSiguiente", [] {});
        // Order 10 renamed was shown on page 1 before it moved.
        std::vector<long> esperadas = Del(1, 55);
        esperadas.push_back(movida);
        for (long k = 56; k <= 60; ++k) esperadas.push_back(k);
        EXPECT_EQ(vistas, esperadas);
        EtiquetaDeLaLista(true);
    }
}

// 100 orders added after the load: last, then previous twice, shows where
// it is in the list; previous, first and page 1 reach the rest.
TEST_F(GridEstacionesTest, OrdersAddedAfterTheLoadAreReachedAndTheLabelSaysWhere) {
    Llenar(25);
    Cargar();
    ASSERT_EQ(TextoEtiqueta(), Etiqueta(1, 3));
    for (long k = 26; k <= 125; ++k) Insertar(k, Nombre(k), 1.0, "2024-01-01 00:00:00");
    Clic("cmdUltimo");
    EXPECT_EQ(Mostradas(), Del(121, 125));
    Clic("cmdAnterior");
    Clic("cmdAnterior");
    EXPECT_EQ(Mostradas(), Del(101, 110));
    EXPECT_EQ(TextoEtiqueta(), Etiqueta(11, 13));
    EXPECT_EQ(Numeros(), Del(101, 110));
    EXPECT_EQ(grid_.TotalRegistros(), 125);
    Clic("cmdAnterior");
    EXPECT_EQ(Mostradas(), Del(91, 100));
    EXPECT_EQ(TextoEtiqueta(), Etiqueta(10, 13));
    Clic("cmdPrimero");
    EXPECT_EQ(Mostradas(), Del(1, 10));
    EXPECT_EQ(TextoEtiqueta(), Etiqueta(1, 13));
    emit Control<QComboBox>("cboPagSelect")->activated(10);
    EXPECT_EQ(Mostradas(), Del(101, 110));
    emit Control<QComboBox>("cboPagSelect")->activated(0);
    EXPECT_EQ(Mostradas(), Del(1, 10));
    const std::vector<long> vistas = Caminar("cmdSiguiente", [] {});
    EXPECT_EQ(vistas, Del(1, 125));
    EtiquetaDeLaLista(true);
}

// On the last page, another station authorizes orders 1-20: previous goes
// back to 21-30, which is page 1 now, and no further; nothing is shown twice
// and no page is empty.
TEST_F(GridEstacionesTest, OrdersAuthorizedBehindTheWalkLeaveNoEmptyPage) {
    Llenar(60);
    Cargar();
    Clic("cmdUltimo");
    ASSERT_EQ(Mostradas(), Del(51, 60));
    for (long k = 1; k <= 20; ++k) Autorizar(k);
    paginas_.clear();
    const std::vector<long> vistas = Caminar("cmdAnterior", [] {});
    EXPECT_EQ(vistas, Del(21, 60));
    EXPECT_EQ(paginas_.size(), 3u);
    EXPECT_EQ(Mostradas(), Del(21, 30));
    EtiquetaDeLaLista(false);
    EXPECT_EQ(QToolTip::text().toStdString(), "No hay más registros antes de esta página.");
    Clic("cmdSiguiente");
    EXPECT_EQ(Mostradas(), Del(31, 40));
    EXPECT_EQ(TextoEtiqueta(), Etiqueta(2, 4));

    // Forward, with the orders after the page shown authorized: the page stays.
    for (long k = 41; k <= 60; ++k) Autorizar(k);
    const std::size_t cargadas = paginas_.size();
    Clic("cmdSiguiente");
    EXPECT_EQ(paginas_.size(), cargadas);
    EXPECT_EQ(Mostradas(), Del(31, 40));
    EtiquetaDeLaLista(true);
    EXPECT_EQ(QToolTip::text().toStdString(), "No hay más registros después de esta página.");
}

// ---- The list's ends, counted again only when the file changed ------------------------------

// The presses that reach or stay at an end of the list, each from where it
// starts (`antes`), and the end they show (`alFinal`).
class GridExtremosTest;
struct PulsacionAlExtremo {
    const char* nombre;
    std::function<void(GridExtremosTest&)> antes;
    std::function<void(GridExtremosTest&)> pulsar;
    bool alFinal;
};

class GridExtremosTest : public GridEstacionesTest {
public:
    void Pulsar(const char* boton) { Clic(boton); }
    void Elegir(int entrada) { emit Control<QComboBox>("cboPagSelect")->activated(entrada); }
    void ElegirUltima() { Elegir(Control<QComboBox>("cboPagSelect")->count() - 1); }
    // The grid's key, twice: a second Up on row 1 turns the page.
    void Tecla(int codigo, int fila) {
        grid_.MsFlexGrid().SetRow(fila);
        for (int i = 0; i < 2; ++i) {
            int shift = 0;
            emit grid_.MsFlexGrid().KeyDown(codigo, shift);
        }
    }
    void IrA(std::int64_t pagina) {
        Pulsar("cmdPrimero");
        while (grid_.PaginaActual() < pagina) Pulsar("cmdSiguiente");
    }
    std::size_t Conteos() {
        const std::vector<std::string> sentencias = TomarSentencias();
        return static_cast<std::size_t>(std::count_if(sentencias.begin(), sentencias.end(), [](const std::string& s) {
            return s.rfind("SELECT COUNT(*)", 0) == 0;
        }));
    }
    // A search in every column that finds every order.
    void BuscarEnTodas() {
        auto* campos = Control<QComboBox>("CboFiltroCampo");
        campos->setCurrentIndex(campos->findText("Todos"));
        Control<QLineEdit>("txtBuscar")->setText("Cliente");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Control<QLineEdit>("txtBuscar"), &enter);
        ASSERT_FALSE(grid_.FiltroBusqueda().empty());
    }

    // A page of the list as it is now, nothing another station changed
    // among it: each row shown is in the list, in its order, and numbered by
    // its place unless the label says the numbers are approximate.
    void PaginaDeLaLista() {
        const std::vector<long> lista = Lista();
        const std::vector<long> mostradas = Mostradas();
        ASSERT_FALSE(mostradas.empty());
        const auto desde = std::find(lista.begin(), lista.end(), mostradas.front());
        ASSERT_NE(desde, lista.end()) << "an order no longer listed is shown";
        const auto lugar = static_cast<long>(desde - lista.begin());
        EXPECT_EQ(std::vector<long>(desde, desde + std::min<long>(mostradas.size(), lista.end() - desde)), mostradas);
        if (TextoEtiqueta().find("≈") == std::string::npos) {
            EXPECT_EQ(Numeros(), Del(lugar + 1, lugar + static_cast<long>(mostradas.size())));
        }
    }

    static std::vector<PulsacionAlExtremo> Pulsaciones() {
        return {
            {"previous onto page 1", [](GridExtremosTest& t) { t.IrA(2); }, [](GridExtremosTest& t) { t.Pulsar("cmdAnterior"); }, false},
            {"previous on page 1", [](GridExtremosTest&) {}, [](GridExtremosTest& t) { t.Pulsar("cmdAnterior"); }, false},
            {"up twice on row 1 of page 1", [](GridExtremosTest&) {}, [](GridExtremosTest& t) { t.Tecla(ui::vk::Up, 1); }, false},
            {"first on page 1", [](GridExtremosTest&) {}, [](GridExtremosTest& t) { t.Pulsar("cmdPrimero"); }, false},
            {"first from page 3", [](GridExtremosTest& t) { t.IrA(3); }, [](GridExtremosTest& t) { t.Pulsar("cmdPrimero"); }, false},
            {"page 1 in the selector, on page 1", [](GridExtremosTest&) {}, [](GridExtremosTest& t) { t.Elegir(0); }, false},
            {"next onto the last page", [](GridExtremosTest& t) { t.IrA(4); }, [](GridExtremosTest& t) { t.Pulsar("cmdSiguiente"); }, true},
            {"next on the last page", [](GridExtremosTest& t) { t.Pulsar("cmdUltimo"); }, [](GridExtremosTest& t) { t.Pulsar("cmdSiguiente"); }, true},
            {"page down on the last page", [](GridExtremosTest& t) { t.Pulsar("cmdUltimo"); }, [](GridExtremosTest& t) { t.Tecla(ui::vk::PageDown, 1); }, true},
            {"last on the last page", [](GridExtremosTest& t) { t.Pulsar("cmdUltimo"); }, [](GridExtremosTest& t) { t.Pulsar("cmdUltimo"); }, true},
            {"last from page 1", [](GridExtremosTest&) {}, [](GridExtremosTest& t) { t.Pulsar("cmdUltimo"); }, true},
            {"the selector's last entry, on the last page", [](GridExtremosTest& t) { t.Pulsar("cmdUltimo"); }, [](GridExtremosTest& t) { t.ElegirUltima(); }, true},
        };
    }
};

// On a file nobody changed, no press at an end counts the list, with a
// search in every column too; after another station's change each counts it
// once, and shows the end as it is now, numbered in it.
TEST_F(GridExtremosTest, AnEndPressCountsOnlyWhenTheFileChanged) {
    for (const bool conBusqueda : {false, true}) {
        for (const PulsacionAlExtremo& p : Pulsaciones()) {
            for (const bool cambiado : {false, true}) {
                SCOPED_TRACE(std::string(p.nombre) + (conBusqueda ? ", searching every column" : "") +
                             (cambiado ? ", after a change" : ", nothing changed"));
                Escribir("DELETE FROM V_MV_CPTE");
                Llenar(45);
                Cargar(kColCliente);
                if (conBusqueda) BuscarEnTodas();
                p.antes(*this);
                const std::vector<long> antes = Mostradas();
                if (cambiado) {
                    // An order added at the far end from the one reached, one before the page shown authorized.
                    Insertar(100, p.alFinal ? "Cliente 000" : "Cliente 999", 1.0, "2024-01-01 00:00:00");
                    Autorizar(p.alFinal ? 1 : 45);
                }
                TomarSentencias();
                p.pulsar(*this);
                EXPECT_EQ(Conteos(), cambiado ? 1u : 0u);
                EtiquetaDeLaLista(p.alFinal);
                PaginaDeLaLista();
                if (!cambiado && std::string(p.nombre).find(" on ") != std::string::npos) {
                    EXPECT_EQ(Mostradas(), antes);
                }
            }
        }
    }
}

// Another station adds orders before the start of page 1, or after the end
// of the last page: first, the selector's "1", last and its last entry show
// them, counted; previous and next never number a page against the turn.
TEST_F(GridExtremosTest, FirstAndLastShowOrdersAddedBeyondTheEnds) {
    const struct {
        const char* nombre;
        bool alFinal;
        std::function<void(GridExtremosTest&)> pulsar;
    } casos[] = {
        {"first", false, [](GridExtremosTest& t) { t.Pulsar("cmdPrimero"); }},
        {"page 1 in the selector", false, [](GridExtremosTest& t) { t.Elegir(0); }},
        {"last", true, [](GridExtremosTest& t) { t.Pulsar("cmdUltimo"); }},
        {"the selector's last entry", true, [](GridExtremosTest& t) { t.ElegirUltima(); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Escribir("DELETE FROM V_MV_CPTE");
        Llenar(30);
        Cargar(kColCliente);
        if (caso.alFinal) Pulsar("cmdUltimo");
        for (long k = 101; k <= 115; ++k) Insertar(k, (caso.alFinal ? "Zz " : "Aa ") + std::to_string(k), 1.0, "2024-01-01 00:00:00");
        caso.pulsar(*this);
        EXPECT_EQ(Mostradas(), caso.alFinal ? Del(111, 115) : Del(101, 110));
        EtiquetaDeLaLista(caso.alFinal);
        PaginaDeLaLista();
    }

    // Previous on page 1 shows the orders added before it, as page 1 still.
    Escribir("DELETE FROM V_MV_CPTE");
    Llenar(30);
    Cargar(kColCliente);
    for (long k = 101; k <= 115; ++k) Insertar(k, "Aa " + std::to_string(k), 1.0, "2024-01-01 00:00:00");
    Pulsar("cmdAnterior");
    EXPECT_EQ(Mostradas(), Del(106, 115));
    EXPECT_EQ(grid_.PaginaActual(), 1);
    EXPECT_EQ(TextoEtiqueta(), "        Página        ≈1 de 5");
    EXPECT_EQ(Numeros(), Del(6, 15));
    TomarSentencias();
    Pulsar("cmdAnterior");
    EXPECT_EQ(Conteos(), 0u) << "nothing changed since the count";
    EXPECT_EQ(Mostradas(), Del(101, 105));
    EtiquetaDeLaLista(false);

    // Next on the last page shows the orders added after it, numbered after
    // it; its first order lies on page 3 still.
    Escribir("DELETE FROM V_MV_CPTE");
    Llenar(25);
    Cargar(kColCliente);
    Pulsar("cmdUltimo");
    for (long k = 101; k <= 125; ++k) Insertar(k, "Zz " + std::to_string(k), 1.0, "2024-01-01 00:00:00");
    Pulsar("cmdSiguiente");
    EXPECT_EQ(Mostradas(), Del(101, 110));
    EXPECT_EQ(grid_.PaginaActual(), 3);
    EXPECT_EQ(grid_.UltimaPagina(), 5);
    EXPECT_EQ(Numeros(), Del(26, 35));
}

// On page 1 (or the last page), another station authorizes the orders shown:
// first, previous (last, next) show the list's end as it is now.
TEST_F(GridExtremosTest, NoAuthorizedOrderStaysShownAtAnEnd) {
    const struct {
        const char* nombre;
        bool alFinal;
        const char* boton;
    } casos[] = {
        {"first", false, "cmdPrimero"}, {"previous", false, "cmdAnterior"},
        {"last", true, "cmdUltimo"}, {"next", true, "cmdSiguiente"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Escribir("DELETE FROM V_MV_CPTE");
        Llenar(30);
        Cargar();
        if (caso.alFinal) Pulsar("cmdUltimo");
        for (long k : Mostradas()) Autorizar(k);
        Pulsar(caso.boton);
        EXPECT_EQ(Mostradas(), Del(11, 20));
        EtiquetaDeLaLista(caso.alFinal);
        PaginaDeLaLista();
        Pulsar(caso.alFinal ? "cmdAnterior" : "cmdSiguiente");
        EXPECT_EQ(Mostradas(), caso.alFinal ? Del(1, 10) : Del(21, 30));
        EXPECT_EQ(TextoEtiqueta(), Etiqueta(caso.alFinal ? 1 : 2, 2));
    }
    // Every order authorized: the list shows none.
    Escribir("DELETE FROM V_MV_CPTE");
    Llenar(10);
    Cargar();
    for (long k = 1; k <= 10; ++k) Autorizar(k);
    Pulsar("cmdAnterior");
    EXPECT_TRUE(Mostradas().empty());
    EXPECT_EQ(grid_.TotalRegistros(), 0);
}

// The window's own authorizations go through the grid's connection, which
// SQLite does not count among the changes of other connections: they are
// changes of the list all the same.
TEST_F(GridExtremosTest, OrdersAuthorizedThroughTheGridsOwnConnectionAreAChange) {
    Llenar(30);
    Cargar();
    db_.gCnn.Execute("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID <= 10");
    TomarSentencias();
    Pulsar("cmdPrimero");
    EXPECT_EQ(Conteos(), 1u);
    EXPECT_EQ(Mostradas(), Del(11, 20));
    EtiquetaDeLaLista(false);
}

// A page picked after other stations authorized half the orders is read
// from the list as it is now: one past its end shows its last page, counted.
TEST_F(GridExtremosTest, APagePickedAfterOrdersWereAuthorizedIsOfTheListNow) {
    const struct {
        long ordenes;
        long desde, hasta;  // authorized
        int entrada;        // picked in the selector
        std::vector<long> vistas;
    } casos[] = {
        {30, 16, 30, 2, Del(11, 15)},  // the selector's last entry, past the end now
        {30, 1, 15, 2, Del(26, 30)},
        {50, 26, 50, 3, Del(21, 25)},  // an entry in the middle, past the end now
        {50, 1, 10, 2, Del(31, 40)},   // within the list: page 3 as it is now
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.ordenes) + " orders, " + std::to_string(caso.desde) + "-" +
                     std::to_string(caso.hasta) + " authorized, entry " + std::to_string(caso.entrada));
        Escribir("DELETE FROM V_MV_CPTE");
        Llenar(caso.ordenes);
        Cargar();
        for (long k = caso.desde; k <= caso.hasta; ++k) Autorizar(k);
        TomarSentencias();
        Elegir(caso.entrada);
        EXPECT_EQ(Conteos(), 1u);
        EXPECT_EQ(Mostradas(), caso.vistas);
        const auto total = static_cast<std::int64_t>(Lista().size());
        EXPECT_EQ(grid_.TotalRegistros(), total);
        EXPECT_EQ(TextoEtiqueta(), Etiqueta(grid_.PaginaActual(), GridQuery::CantidadPaginas(total, kPorPagina)));
        EXPECT_EQ(Control<QComboBox>("cboPagSelect")->count(), grid_.UltimaPagina());
        PaginaDeLaLista();
    }
}

// The turn that reaches an end numbers the page and its records in the list
// as it is then, the orders other stations added or authorized counted.
TEST_F(GridExtremosTest, TheTurnThatReachesAnEndNumbersItInTheListAsItIs) {
    Llenar(25);
    Cargar();
    Pulsar("cmdSiguiente");
    for (long k = 26; k <= 35; ++k) Insertar(k, Nombre(k), 1.0, "2024-01-01 00:00:00");
    Pulsar("cmdSiguiente");
    EXPECT_EQ(Mostradas(), Del(21, 30));
    EXPECT_EQ(TextoEtiqueta(), Etiqueta(3, 4));
    EXPECT_EQ(Numeros(), Del(21, 30));
    for (long k = 1; k <= 3; ++k) Autorizar(k);
    Pulsar("cmdSiguiente");
    EXPECT_EQ(Mostradas(), Del(31, 35));
    EtiquetaDeLaLista(true);
    EXPECT_EQ(Numeros(), Del(28, 32));
    // Back at the start, the middle page's number is approximate until the count.
    Pulsar("cmdPrimero");
    Autorizar(4);
    Pulsar("cmdSiguiente");
    EXPECT_EQ(TextoEtiqueta(), "        Página        ≈2 de 4");
    Pulsar("cmdPrimero");
    EtiquetaDeLaLista(false);
}

// A page that cannot be read is reported once, and the page shown stays,
// with its label and numbers.
TEST_F(GridExtremosTest, APageThatCannotBeReadIsReportedAndThePageStays) {
    Llenar(30);
    Cargar();
    Pulsar("cmdSiguiente");
    Escribir("ALTER TABLE V_MV_CPTE RENAME TO V_MV_CPTE_APARTE");
    for (const char* boton : {"cmdSiguiente", "cmdAnterior", "cmdPrimero", "cmdUltimo"}) {
        SCOPED_TRACE(boton);
        operator_.ClearShown();
        for (int i = 0; i < 4; ++i) operator_.AnswerMsgBox(ui::vbOK);
        Pulsar(boton);
        ASSERT_EQ(operator_.Shown().size(), 1u);  // one box for one press
        EXPECT_NE(operator_.Shown()[0].prompt.find("no such table"), std::string::npos);
        EXPECT_EQ(Mostradas(), Del(11, 20));
        EXPECT_EQ(TextoEtiqueta(), Etiqueta(2, 3));
        EXPECT_EQ(Numeros(), Del(11, 20));
    }
    Escribir("ALTER TABLE V_MV_CPTE_APARTE RENAME TO V_MV_CPTE");
    Pulsar("cmdSiguiente");
    EXPECT_EQ(Mostradas(), Del(21, 30));
}

// Seeded walks back and forth while another station adds and authorizes
// orders anywhere, those shown too: after every turn the page shown is of
// the list as it is (nothing authorized shown), its page number never
// against the turn.
TEST_F(GridExtremosTest, NothingChangedByOthersIsShownAsCurrent) {
    for (const unsigned semilla : {5u, 11u}) {
        SCOPED_TRACE("seed " + std::to_string(semilla));
        std::mt19937 azar(semilla);
        Escribir("DELETE FROM V_MV_CPTE");
        Llenar(40);
        Cargar(kColImporte);
        long nueva = 200;
        for (int vuelta = 0; vuelta < 40; ++vuelta) {
            SCOPED_TRACE("turn " + std::to_string(vuelta));
            const std::vector<long> pagina = Mostradas();
            if (azar() % 2 == 0 && !pagina.empty()) Autorizar(pagina[azar() % pagina.size()]);
            if (azar() % 3 == 0) {
                Insertar(nueva, Nombre(nueva), azar() % 2 ? -1.0 : 1e6, "2024-01-01 00:00:00");
                ++nueva;
            }
            const char* botones[] = {"cmdSiguiente", "cmdAnterior", "cmdPrimero", "cmdUltimo"};
            const char* boton = botones[azar() % 4];
            const std::int64_t antes = grid_.PaginaActual();
            Pulsar(boton);
            if (Lista().empty()) break;
            PaginaDeLaLista();
            // Lower only where the list lost the pages up to it.
            if (std::string(boton) == "cmdSiguiente") {
                EXPECT_GE(grid_.PaginaActual(), std::min(antes, grid_.UltimaPagina()));
            }
            if (std::string(boton) == "cmdAnterior") {
                EXPECT_LE(grid_.PaginaActual(), antes);
            }
        }
    }
}

// ---- Walks with the list changing between every two turns ---------------------------------

struct CasoCamino {
    const char* nombre;
    bool adelante;
    int columna;  // 0: the query's own order
    int sentido;
    // Between two turns, with the keys of the page shown; adds to `esperadas`
    // the orders it adds ahead of the walk, takes out those it touches.
    std::function<void(GridEstacionesTest&, const std::vector<long>&, std::set<long>&, long&)> cambio;
};

TEST_F(GridEstacionesTest, EveryUntouchedOrderOnceInOrderWhateverChangesBetweenTurns) {
    // Orders added just past the edge of the page shown, and at the far end.
    auto agregarDelante = [](GridEstacionesTest& t, const std::vector<long>& pagina, std::set<long>& esperadas, long& nueva) {
        if (nueva >= 1010) return;  // so that the walk ends
        const long borde = pagina.back();
        t.Insertar(nueva, Nombre(borde) + " b", 10.0 * borde + 5, "2024-01-01 00:00:00");
        t.Insertar(nueva + 1, "Zz " + std::to_string(nueva), 1e6 + nueva, "2024-01-01 00:00:00");
        for (long k : {nueva, nueva + 1}) {
            if (t.Despues(k, borde, true)) esperadas.insert(k);
        }
        nueva += 2;
    };
    // The edge row of the page shown moved to the far end of the walk.
    auto moverBorde = [](GridEstacionesTest& t, const std::vector<long>& pagina, std::set<long>& esperadas, long&) {
        const long borde = pagina.back();
        t.Escribir("UPDATE V_MV_CPTE SET NOMBRE = 'Zz', IMPORTE = 9e9 WHERE ID = ?", {borde});
        esperadas.erase(borde);
    };
    // Orders added before the list's start, walking back.
    auto agregarAlPrincipio = [](GridEstacionesTest& t, const std::vector<long>& pagina, std::set<long>& esperadas, long& nueva) {
        if (nueva >= 1030) return;  // so that the walk ends
        for (int i = 0; i < 3; ++i, ++nueva) {
            t.Insertar(nueva, "Aa " + std::to_string(nueva), -1.0 * nueva, "2024-01-01 00:00:00");
            if (t.Despues(nueva, pagina.front(), false)) esperadas.insert(nueva);
        }
    };
    // Every other order of the page shown authorized.
    auto autorizarPasadas = [](GridEstacionesTest& t, const std::vector<long>& pagina, std::set<long>& esperadas, long&) {
        for (std::size_t i = 0; i < pagina.size(); i += 2) {
            t.Autorizar(pagina[i]);
            esperadas.erase(pagina[i]);
        }
    };
    const CasoCamino casos[] = {
        {"orders added ahead, by customer", true, kColCliente, 1, agregarDelante},
        {"orders added ahead, in the query's order", true, 0, 1, agregarDelante},
        {"edge row moved ahead, by customer", true, kColCliente, 1, moverBorde},
        {"edge row moved ahead, by amount", true, kColImporte, 1, moverBorde},
        {"orders added before the start, walking back by customer", false, kColCliente, 1, agregarAlPrincipio},
        {"orders added before the start, walking back by amount", false, kColImporte, 1, agregarAlPrincipio},
        {"orders passed authorized, forward", true, kColCliente, 1, autorizarPasadas},
        {"orders passed authorized, back", false, kColImporte, 1, autorizarPasadas},
    };
    for (const CasoCamino& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Escribir("DELETE FROM V_MV_CPTE");
        Llenar(60);
        Cargar(caso.columna, caso.sentido);
        if (!caso.adelante) Clic("cmdUltimo");
        std::set<long> esperadas;
        for (long k : Lista()) esperadas.insert(k);
        long nueva = 1000;
        const std::vector<long> vistas = Caminar(caso.adelante ? "cmdSiguiente" : "cmdAnterior", [&] {
            caso.cambio(*this, Mostradas(), esperadas, nueva);
        });
        CadaEsperadaUnaVezEnOrden(vistas, esperadas);
        EtiquetaDeLaLista(caso.adelante);
    }
}

// Seeded random walks in several sort modes: between every two turns the
// other station adds orders anywhere, authorizes orders anywhere (some
// already shown) and moves the edge row of the page shown.
TEST_F(GridEstacionesTest, RandomChangesBetweenTurnsInEverySortMode) {
    const std::vector<vb::Variant> nombres = {"ana", "Ana", "Beto", "Carla", "Zz", vb::Null};
    const std::vector<vb::Variant> importes = {1.0, 5.5, 100.0, 250.0, 1e6};
    const std::vector<vb::Variant> vencimientos = {"2024-01-01 00:00:00", "2024-06-01 00:00:00", "2025-01-01 00:00:00"};
    struct Modo {
        const char* nombre;
        int columna;
        int sentido;
    };
    const Modo modos[] = {
        {"the query's own order", 0, 1}, {"customer ascending", kColCliente, 1}, {"customer descending", kColCliente, 2},
        {"amount ascending", kColImporte, 1}, {"amount descending", kColImporte, 2}, {"due date descending", 4, 2},
    };
    for (const unsigned semilla : {3u, 8u}) {
        for (const Modo& modo : modos) {
            for (const bool adelante : {true, false}) {
                SCOPED_TRACE(std::string(modo.nombre) + (adelante ? ", forward" : ", back") + ", seed " +
                             std::to_string(semilla));
                std::mt19937 azar(semilla);
                auto cualquiera = [&](std::size_t n) { return static_cast<std::size_t>(azar() % n); };
                auto de = [&](const std::vector<vb::Variant>& valores) { return valores[cualquiera(valores.size())]; };
                Escribir("DELETE FROM V_MV_CPTE");
                long nueva = 1;
                for (; nueva <= 45; ++nueva) Insertar(nueva, de(nombres), de(importes), de(vencimientos));
                Cargar(modo.columna, modo.sentido);
                if (!adelante) Clic("cmdUltimo");
                std::set<long> esperadas;
                for (long k : Lista()) esperadas.insert(k);
                const std::vector<long> vistas = Caminar(adelante ? "cmdSiguiente" : "cmdAnterior", [&] {
                    const std::vector<long> pagina = Mostradas();
                    const long borde = adelante ? pagina.back() : pagina.front();
                    for (std::size_t i = cualquiera(3); i > 0; --i, ++nueva) {
                        Insertar(nueva, de(nombres), de(importes), de(vencimientos));
                        if (Despues(nueva, borde, adelante)) esperadas.insert(nueva);
                    }
                    const std::vector<long> lista = Lista();
                    for (std::size_t i = cualquiera(3); i > 0 && !lista.empty(); --i) {
                        const long k = lista[cualquiera(lista.size())];
                        Autorizar(k);
                        esperadas.erase(k);
                    }
                    if (cualquiera(2) == 0) {
                        Escribir("UPDATE V_MV_CPTE SET NOMBRE = ?, IMPORTE = ?, FECHAESTFIN = ? WHERE ID = ?",
                                 {de(nombres), de(importes), de(vencimientos), borde});
                        esperadas.erase(borde);
                    }
                });
                CadaEsperadaUnaVezEnOrden(vistas, esperadas);
                EtiquetaDeLaLista(adelante);
            }
        }
    }
}

}  // namespace
}  // namespace authorization
