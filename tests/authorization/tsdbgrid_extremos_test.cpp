// The grid control at the ends of a list that another station changes, on
// stations of every kind: the presses that reach or stay at an end count the
// list only where it may have changed (always where the station cannot
// tell), and show the list as it is; every label without "≈" is exact.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>

#include "db/wait_notice.h"
#include "estaciones_fixture.h"

namespace authorization {
namespace {

using testing::Del;
using testing::Estacion;
using testing::Etiqueta;
using testing::GridEstacionesTest;
using testing::kColCliente;
using testing::kColImporte;
using testing::kPorPagina;
using testing::Nombre;
using testing::NombreDeEstacion;
using testing::SabeSiCambio;

// The main window's list sorted by an expression, an order the next and the
// previous page cannot go on by from the rows shown: its pages are read by
// position, as every page is on SQL Server and Oracle.
constexpr const char* kConsultaPorExpresion =
    "SELECT TC, IDCOMPROBANTE AS NUMERO,FECHA,FECHAESTFIN AS VENCIMIENTO,NOMBRE AS CLIENTE,IMPORTE,"
    "OBSERVACIONES FROM V_MV_CPTE WHERE [BLOQUEADA] = 1 AND TC = 'NP' ORDER BY UPPER(NOMBRE)";

// A list the grid loads, and how its pages are read.
struct ListaDePaginas {
    const char* nombre;
    const char* consulta;
    bool servidor;  // in SQL Server's page queries (a connection that tells nothing of changes)
};
constexpr ListaDePaginas kListas[] = {
    {"pages going on from the rows shown", testing::kConsultaPrincipal, false},
    {"pages by position, sorted by an expression", kConsultaPorExpresion, false},
    {"SQL Server's pages by position, sorted by an expression", kConsultaPorExpresion, true},
};

// The presses that reach or stay at an end of the list, each from where it
// starts (`antes`), and the end they show (`alFinal`).
class GridPulsacionesTest;
struct PulsacionAlExtremo {
    const char* nombre;
    std::function<void(GridPulsacionesTest&)> antes;
    std::function<void(GridPulsacionesTest&)> pulsar;
    bool alFinal;
};

// A press at an end of the list: at the last page (`alFinal`) or at page 1.
struct Pulsacion {
    const char* nombre;
    bool alFinal;
    std::function<void(GridPulsacionesTest&)> pulsar;
};

// The number of the page whose first order is the list's `lugar`-th (from
// 0), with `filas` orders on it, of `total`: 1 only at the list's start, the
// last only at its end.
std::int64_t PaginaDelPrimero(std::int64_t lugar, std::int64_t filas, std::int64_t total) {
    const std::int64_t ultima = std::max<std::int64_t>(GridQuery::CantidadPaginas(total, kPorPagina), 1);
    if (lugar + filas >= total) return ultima;
    if (lugar == 0) return 1;
    const std::int64_t pagina = lugar / kPorPagina + 1;
    return ultima > 2 ? std::clamp<std::int64_t>(pagina, 2, ultima - 1) : std::min(pagina, ultima);
}

class GridPulsacionesTest : public GridEstacionesTest {
public:
    void Pulsar(const char* boton) { Clic(boton); }
    // The list the next loads read (under Estacion::SinMarca for SQL Server's pages).
    void UsarLista(const ListaDePaginas& lista) {
        consulta_ = lista.consulta;
        if (SinMarca() != nullptr) SinMarca()->dialecto.reset();
        if (lista.servidor) SinMarca()->dialecto = adodb::Dialect::SqlServer;
    }
    void Elegir(int entrada) { emit Control<QComboBox>("cboPagSelect")->activated(entrada); }
    void ElegirUltima() { Elegir(Control<QComboBox>("cboPagSelect")->count() - 1); }
    // The grid's key, `veces` times: a second Up on row 1 turns the page.
    void Tecla(int codigo, int fila, int veces) {
        grid_.MsFlexGrid().SetRow(fila);
        for (int i = 0; i < veces; ++i) {
            int shift = 0;
            emit grid_.MsFlexGrid().KeyDown(codigo, shift);
        }
    }
    int UltimaFila() { return grid_.MsFlexGrid().Rows() - 1; }
    // Orders 1..`ordenes` loaded, sorted by `columna` (0: the query's own
    // order), page 1 shown or the last page (`alFinal`).
    void AlExtremo(long ordenes, bool alFinal, int columna = 0) {
        Escribir("DELETE FROM V_MV_CPTE");
        Llenar(ordenes);
        Cargar(columna);
        if (alFinal) Pulsar("cmdUltimo");
    }
    void IrA(std::int64_t pagina) {
        Pulsar("cmdPrimero");
        while (grid_.PaginaActual() < pagina) Pulsar("cmdSiguiente");
    }
    std::size_t Conteos() { return Conteos(TomarSentencias()); }
    static std::size_t Conteos(const std::vector<std::string>& sentencias) {
        return static_cast<std::size_t>(std::count_if(sentencias.begin(), sentencias.end(), [](const std::string& s) {
            return s.rfind("SELECT COUNT(*)", 0) == 0;
        }));
    }
    // The counts of a press on `estacion` where the list did not change: none
    // where the station can tell, else one, as the list may have changed.
    static std::size_t ConteosSinCambio(Estacion estacion) { return SabeSiCambio(estacion) ? 0u : 1u; }
    // Whether the button's tooltip says nothing more follows that way.
    static bool DiceNadaMas(const char* boton) {
        return QToolTip::text().toStdString() == (std::string(boton) == "cmdSiguiente"
                                                      ? "No hay más registros después de esta página."
                                                      : "No hay más registros antes de esta página.");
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
    // among it: each row shown is in the list, in its order; unless the
    // label says the numbers are approximate, each is numbered by its place,
    // and the label names the page of the first and the list's pages.
    void PaginaDeLaLista() {
        const std::vector<long> lista = Lista();
        const std::vector<long> mostradas = Mostradas();
        ASSERT_FALSE(mostradas.empty());
        const auto desde = std::find(lista.begin(), lista.end(), mostradas.front());
        ASSERT_NE(desde, lista.end()) << "an order no longer listed is shown";
        const auto lugar = static_cast<long>(desde - lista.begin());
        const auto filas = static_cast<long>(mostradas.size());
        const auto total = static_cast<std::int64_t>(lista.size());
        EXPECT_EQ(std::vector<long>(desde, desde + std::min<long>(filas, lista.end() - desde)), mostradas);
        if (TextoEtiqueta().find("≈") == std::string::npos) {
            EXPECT_EQ(Numeros(), Del(lugar + 1, lugar + filas));
            EXPECT_EQ(TextoEtiqueta(), Etiqueta(PaginaDelPrimero(lugar, filas, total),
                                                std::max<std::int64_t>(GridQuery::CantidadPaginas(total, kPorPagina), 1)));
        }
    }

    // Every press at an end of the list sorted by `columna` (0: the query's
    // own order), with and without a search in every column, after a change
    // by another station and after none: it counts the list once where it
    // may have changed (`conteosSinCambio` times where nothing changed), and
    // shows the end as it is now, numbered in it. A press that stays at an
    // end of an unchanged list keeps its page; where its pages are read by
    // position (`porPosicion`) and the station can tell, it reads nothing.
    void PulsacionesAlExtremo(int columna, std::size_t conteosSinCambio, bool porPosicion) {
        for (const bool conBusqueda : {false, true}) {
            for (const PulsacionAlExtremo& p : Pulsaciones()) {
                for (const bool cambiado : {false, true}) {
                    SCOPED_TRACE(std::string(p.nombre) + (conBusqueda ? ", searching every column" : "") +
                                 (cambiado ? ", after a change" : ", nothing changed"));
                    Escribir("DELETE FROM V_MV_CPTE");
                    Llenar(45);
                    Cargar(columna);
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
                    const std::vector<std::string> sentencias = TomarSentencias();
                    EXPECT_EQ(Conteos(sentencias), cambiado ? 1u : conteosSinCambio);
                    EtiquetaDeLaLista(p.alFinal);
                    PaginaDeLaLista();
                    if (!cambiado && std::string(p.nombre).find(" on ") != std::string::npos) {
                        EXPECT_EQ(Mostradas(), antes);
                        if (porPosicion && conteosSinCambio == 0) {
                            EXPECT_TRUE(sentencias.empty()) << "read: " << sentencias.front();
                        }
                    }
                }
            }
        }
    }

    // Seeded walks over the list sorted by `columna` (0: the query's own
    // order) back and forth, and to pages picked, while another station adds
    // orders at either end (in the amount's order and the customer's) and
    // authorizes orders anywhere, those shown too: after every press the page
    // shown is of the list as it is, every label without "≈" exact, and a
    // page number never against the turn.
    void CaminarAlAzar(int columna) {
        for (const unsigned semilla : {5u, 11u}) {
            SCOPED_TRACE("seed " + std::to_string(semilla));
            std::mt19937 azar(semilla);
            Escribir("DELETE FROM V_MV_CPTE");
            Llenar(40);
            Cargar(columna);
            long nueva = 200;
            for (int vuelta = 0; vuelta < 40; ++vuelta) {
                SCOPED_TRACE("turn " + std::to_string(vuelta));
                const std::vector<long> pagina = Mostradas();
                if (azar() % 2 == 0 && !pagina.empty()) Autorizar(pagina[azar() % pagina.size()]);
                if (azar() % 3 == 0) {
                    const bool alPrincipio = azar() % 2 != 0;
                    Insertar(nueva, (alPrincipio ? "Aa " : "Zz ") + std::to_string(nueva), alPrincipio ? -1.0 : 1e6,
                             "2024-01-01 00:00:00");
                    ++nueva;
                }
                const char* botones[] = {"cmdSiguiente", "cmdAnterior", "cmdPrimero", "cmdUltimo", "cboPagSelect"};
                const char* boton = botones[azar() % 5];
                const std::int64_t antes = grid_.PaginaActual();
                if (std::string(boton) == "cboPagSelect") {
                    const int entradas = Control<QComboBox>("cboPagSelect")->count();
                    const int extremo = azar() % 2 == 0 ? 0 : entradas - 1;
                    Elegir(azar() % 2 == 0 ? extremo : static_cast<int>(azar() % static_cast<unsigned>(entradas)));
                } else {
                    Pulsar(boton);
                }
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

    static std::vector<PulsacionAlExtremo> Pulsaciones() {
        return {
            {"previous onto page 1", [](GridPulsacionesTest& t) { t.IrA(2); }, [](GridPulsacionesTest& t) { t.Pulsar("cmdAnterior"); }, false},
            {"previous on page 1", [](GridPulsacionesTest&) {}, [](GridPulsacionesTest& t) { t.Pulsar("cmdAnterior"); }, false},
            {"up twice on row 1 of page 1", [](GridPulsacionesTest&) {}, [](GridPulsacionesTest& t) { t.Tecla(ui::vk::Up, 1, 2); }, false},
            {"page up on page 1", [](GridPulsacionesTest&) {}, [](GridPulsacionesTest& t) { t.Tecla(ui::vk::PageUp, 1, 1); }, false},
            {"first on page 1", [](GridPulsacionesTest&) {}, [](GridPulsacionesTest& t) { t.Pulsar("cmdPrimero"); }, false},
            {"first from page 3", [](GridPulsacionesTest& t) { t.IrA(3); }, [](GridPulsacionesTest& t) { t.Pulsar("cmdPrimero"); }, false},
            {"page 1 in the selector, on page 1", [](GridPulsacionesTest&) {}, [](GridPulsacionesTest& t) { t.Elegir(0); }, false},
            {"next onto the last page", [](GridPulsacionesTest& t) { t.IrA(4); }, [](GridPulsacionesTest& t) { t.Pulsar("cmdSiguiente"); }, true},
            {"next on the last page", [](GridPulsacionesTest& t) { t.Pulsar("cmdUltimo"); }, [](GridPulsacionesTest& t) { t.Pulsar("cmdSiguiente"); }, true},
            {"page down on the last page", [](GridPulsacionesTest& t) { t.Pulsar("cmdUltimo"); }, [](GridPulsacionesTest& t) { t.Tecla(ui::vk::PageDown, 1, 1); }, true},
            {"down twice on the last row of the last page", [](GridPulsacionesTest& t) { t.Pulsar("cmdUltimo"); }, [](GridPulsacionesTest& t) { t.Tecla(ui::vk::Down, t.UltimaFila(), 2); }, true},
            {"last on the last page", [](GridPulsacionesTest& t) { t.Pulsar("cmdUltimo"); }, [](GridPulsacionesTest& t) { t.Pulsar("cmdUltimo"); }, true},
            {"last from page 1", [](GridPulsacionesTest&) {}, [](GridPulsacionesTest& t) { t.Pulsar("cmdUltimo"); }, true},
            {"the selector's last entry, on the last page", [](GridPulsacionesTest& t) { t.Pulsar("cmdUltimo"); }, [](GridPulsacionesTest& t) { t.ElegirUltima(); }, true},
        };
    }
};

// The station of the parameter.
class GridExtremosTest : public GridPulsacionesTest, public ::testing::WithParamInterface<Estacion> {
public:
    // The test's body with the grid on the parameter's station.
    void EnLaEstacion(const std::function<void()>& cuerpo) { GridEstacionesTest::EnLaEstacion(GetParam(), cuerpo); }
    std::size_t ConteosSinCambio() const { return GridPulsacionesTest::ConteosSinCambio(GetParam()); }
};


// ---- The list's ends -------------------------------------------------------------------------

// On a file nobody changed, no press at an end counts the list where the
// station can tell so, with a search in every column too; after another
// station's change, and wherever the station cannot tell, each counts it
// once, and shows the end as it is now, numbered in it.
TEST_P(GridExtremosTest, AnEndPressCountsOnlyWhereTheListMayHaveChanged) {
    EnLaEstacion([&] { PulsacionesAlExtremo(kColCliente, ConteosSinCambio(), false); });
}

// Another station adds orders before the start of page 1, or after the end
// of the last page: first, the selector's "1", last and its last entry show
// them, counted; previous and next never number a page against the turn.
TEST_P(GridExtremosTest, FirstAndLastShowOrdersAddedBeyondTheEnds) {
    EnLaEstacion([&] {
        const Pulsacion casos[] = {
            {"first", false, [](GridPulsacionesTest& t) { t.Pulsar("cmdPrimero"); }},
            {"page 1 in the selector", false, [](GridPulsacionesTest& t) { t.Elegir(0); }},
            {"last", true, [](GridPulsacionesTest& t) { t.Pulsar("cmdUltimo"); }},
            {"the selector's last entry", true, [](GridPulsacionesTest& t) { t.ElegirUltima(); }},
        };
        for (const Pulsacion& caso : casos) {
            SCOPED_TRACE(caso.nombre);
            AlExtremo(30, caso.alFinal, kColCliente);
            for (long k = 101; k <= 115; ++k) {
                Insertar(k, (caso.alFinal ? "Zz " : "Aa ") + std::to_string(k), 1.0, "2024-01-01 00:00:00");
            }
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
        EXPECT_EQ(Conteos(), ConteosSinCambio()) << "nothing changed since the count";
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
    });
}

// On page 1 (or the last page), another station authorizes the orders shown:
// first, previous (last, next) show the list's end as it is now.
TEST_P(GridExtremosTest, NoAuthorizedOrderStaysShownAtAnEnd) {
    EnLaEstacion([&] {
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
            AlExtremo(30, caso.alFinal);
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
        EXPECT_TRUE(Numeros().empty()) << "an empty row bears no record number";
        EXPECT_EQ(grid_.TotalRegistros(), 0);
    });
}

// A page picked after other stations authorized half the orders is read
// from the list as it is now: one past its end shows its last page, counted.
TEST_P(GridExtremosTest, APagePickedAfterOrdersWereAuthorizedIsOfTheListNow) {
    EnLaEstacion([&] {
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
    });
}

// The turn that reaches an end numbers the page and its records in the list
// as it is then, the orders other stations added or authorized counted.
TEST_P(GridExtremosTest, TheTurnThatReachesAnEndNumbersItInTheListAsItIs) {
    EnLaEstacion([&] {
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
    });
}

// A page that cannot be read is reported once, and the page shown stays,
// with its label and numbers.
TEST_P(GridExtremosTest, APageThatCannotBeReadIsReportedAndThePageStays) {
    EnLaEstacion([&] {
        Llenar(30);
        Cargar();
        Pulsar("cmdSiguiente");
        const std::string etiqueta = TextoEtiqueta();
        Escribir("ALTER TABLE V_MV_CPTE RENAME TO V_MV_CPTE_APARTE");
        for (const char* boton : {"cmdSiguiente", "cmdAnterior", "cmdPrimero", "cmdUltimo"}) {
            SCOPED_TRACE(boton);
            operator_.ClearShown();
            for (int i = 0; i < 4; ++i) operator_.AnswerMsgBox(ui::vbOK);
            Pulsar(boton);
            ASSERT_EQ(operator_.Shown().size(), 1u);  // one box for one press
            EXPECT_NE(operator_.Shown()[0].prompt.find("no such table"), std::string::npos);
            EXPECT_EQ(Mostradas(), Del(11, 20));
            EXPECT_EQ(TextoEtiqueta(), etiqueta);
            EXPECT_EQ(Numeros(), Del(11, 20));
        }
        Escribir("ALTER TABLE V_MV_CPTE_APARTE RENAME TO V_MV_CPTE");
        Pulsar("cmdSiguiente");
        EXPECT_EQ(Mostradas(), Del(21, 30));
    });
}

// Seeded walks back and forth, and to pages picked, while another station
// adds and authorizes orders anywhere, those shown too: after every press
// the page shown is of the list as it is (nothing authorized shown), every
// label without "≈" exact, and a page number never against the turn.
TEST_P(GridExtremosTest, NothingChangedByOthersIsShownAsCurrent) {
    EnLaEstacion([&] { CaminarAlAzar(kColImporte); });
}

// In a page sequence shifted by others' changes, the label names the page
// where the first order shown lies (1 only at the list's start, the last
// number only at its end), so two neighbouring pages may bear one number.
TEST_P(GridExtremosTest, TheLabelNamesThePageOfTheFirstOrderShown) {
    EnLaEstacion([&] {
        Llenar(40);
        Cargar(kColCliente);
        Pulsar("cmdSiguiente");
        for (long k = 101; k <= 105; ++k) Insertar(k, "Aa " + std::to_string(k), 1.0, "2024-01-01 00:00:00");
        // Five orders before it: counted, page 1 is no longer the list's first.
        Pulsar("cmdAnterior");
        EXPECT_EQ(Mostradas(), Del(1, 10));
        EXPECT_EQ(Numeros().front(), 6);
        EXPECT_EQ(TextoEtiqueta(), Etiqueta(2, 5));
        PaginaDeLaLista();
        const struct {
            std::vector<long> claves;
            long primero;  // its record number
            std::int64_t pagina;
            bool contada;  // the press counted the list
        } pasos[] = {{Del(11, 20), 16, 2, false}, {Del(21, 30), 26, 3, false}, {Del(31, 40), 36, 5, true}};
        for (const auto& paso : pasos) {
            Pulsar("cmdSiguiente");
            EXPECT_EQ(Mostradas(), paso.claves);
            EXPECT_EQ(Numeros().front(), paso.primero);
            // Where the station cannot tell, numbers not counted in the press are approximate.
            EXPECT_EQ(TextoEtiqueta(), Etiqueta(paso.pagina, 5, !paso.contada && !SabeSiCambio(GetParam())));
            PaginaDeLaLista();
        }
        EtiquetaDeLaLista(true);
    });
}

// Numbers made approximate by a change stay so after a count that was
// cancelled, and are exact again after a turn that found nothing more and
// counted the list.
TEST_P(GridExtremosTest, ApproximateNumbersLastUntilACountThatStands) {
    EnLaEstacion([&] {
        Llenar(40);
        Cargar();
        Pulsar("cmdSiguiente");
        // One order before the page shown added, one authorized: as many as before.
        Insertar(0, Nombre(0), 1.0, "2024-01-01 00:00:00");
        Autorizar(1);
        Pulsar("cmdSiguiente");
        EXPECT_EQ(Mostradas(), Del(21, 30));
        EXPECT_EQ(TextoEtiqueta(), Etiqueta(3, 4, true));
        {
            testing::OperadorQueCancela cancela(grid_);
            cancela.enBombeo = 1;  // while counting
            Clic("ACTUALIZAR");
        }
        EXPECT_EQ(Mostradas(), Del(21, 30));
        EXPECT_EQ(TextoEtiqueta(), Etiqueta(3, 4, true));
        for (long k = 31; k <= 40; ++k) Autorizar(k);
        Pulsar("cmdSiguiente");
        EXPECT_EQ(Mostradas(), Del(21, 30));
        EtiquetaDeLaLista(true);
        PaginaDeLaLista();
    });
}

// Another process authorizes orders 1-10 and adds 41-55: first on page 1
// shows the list's first page as it is now, last its last page, and previous
// the page before it, each counted where the station cannot tell whether
// the list changed.
TEST_P(GridExtremosTest, FirstOnPageOneAndLastShowTheListAsOthersLeftIt) {
    EnLaEstacion([&] {
        Llenar(40);
        Cargar();
        for (long k = 1; k <= 10; ++k) Autorizar(k);
        for (long k = 41; k <= 55; ++k) Insertar(k, Nombre(k), 10.0 * k, "2024-01-01 00:00:00");
        Pulsar("cmdPrimero");
        EXPECT_EQ(Mostradas(), Del(11, 20));
        EtiquetaDeLaLista(false);
        Pulsar("cmdUltimo");
        EXPECT_EQ(Mostradas(), Del(51, 55));
        EtiquetaDeLaLista(true);
        Pulsar("cmdAnterior");
        EXPECT_EQ(Mostradas(), Del(41, 50));
        EXPECT_EQ(TextoEtiqueta(), Etiqueta(4, 5, !SabeSiCambio(GetParam())));
        PaginaDeLaLista();
    });
}

INSTANTIATE_TEST_SUITE_P(Estaciones, GridExtremosTest,
                         ::testing::Values(Estacion::Escribe, Estacion::SinMarca, Estacion::SoloLectura,
                                           Estacion::SoloLecturaSinAviso),
                         [](const ::testing::TestParamInfo<Estacion>& info) { return NombreDeEstacion(info.param); });

// ---- Pages read by position ------------------------------------------------------------------

// A list whose pages are read by position, on a station.
struct PorPosicion {
    const char* nombre;
    Estacion estacion;
    const ListaDePaginas* lista;
};

void PrintTo(const PorPosicion& p, std::ostream* os) { *os << p.nombre; }

class GridPosicionTest : public GridPulsacionesTest, public ::testing::WithParamInterface<PorPosicion> {
public:
    void EnLaEstacion(const std::function<void()>& cuerpo) {
        GridEstacionesTest::EnLaEstacion(GetParam().estacion, [&] {
            UsarLista(*GetParam().lista);
            cuerpo();
        });
    }
    std::size_t ConteosSinCambio() const { return GridPulsacionesTest::ConteosSinCambio(GetParam().estacion); }
    // A press, the tooltips cleared first.
    void PulsarTrasBorrarAviso(const std::function<void()>& pulsar) {
        QToolTip::showText(QPoint(0, 0), "-");
        pulsar();
    }
};

// Every press at an end counts the list where it may have changed, and
// only there: where the station can tell that nothing changed, a press that
// stays at an end reads nothing at all.
TEST_P(GridPosicionTest, AnEndPressCountsOnlyWhereTheListMayHaveChanged) {
    EnLaEstacion([&] { PulsacionesAlExtremo(0, ConteosSinCambio(), true); });
}

// Another station adds orders after the last page: next on it shows the
// page that holds the order after those shown, as the list is now (the rest
// of a short last page first), counted and numbered in it, and the pages
// after it; on the list's last page, once nothing follows, it says so.
TEST_P(GridPosicionTest, NextOnTheLastPageReachesTheOrdersAddedAfterIt) {
    EnLaEstacion([&] {
        auto unidas = [](std::vector<long> a, const std::vector<long>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        const struct {
            long ordenes;
            long desde, hasta;  // added after the last page
            std::vector<std::vector<long>> paginas;  // shown by each next from the last page
            std::int64_t primera;  // the number of the first of them
        } casos[] = {
            {40, 41, 55, {Del(41, 50), Del(51, 55)}, 5},
            {25, 101, 115, {unidas(Del(21, 25), Del(101, 105)), Del(106, 115)}, 3},
        };
        for (const auto& caso : casos) {
            SCOPED_TRACE(std::to_string(caso.ordenes) + " orders");
            Escribir("DELETE FROM V_MV_CPTE");
            Llenar(caso.ordenes);
            Cargar();
            Pulsar("cmdUltimo");
            for (long k = caso.desde; k <= caso.hasta; ++k) Insertar(k, Nombre(k), 10.0 * k, "2024-01-01 00:00:00");
            TomarSentencias();
            Pulsar("cmdSiguiente");
            const std::vector<std::string> sentencias = TomarSentencias();
            EXPECT_EQ(Conteos(sentencias), 1u);
            EXPECT_TRUE(std::any_of(sentencias.begin(), sentencias.end(), [](const std::string& s) {
                return s.find("Paginacion") != std::string::npos &&
                       (s.find(" OFFSET ") != std::string::npos || s.find(" NOT IN ") != std::string::npos);
            })) << "the page is read by position";
            EXPECT_EQ(Mostradas(), caso.paginas[0]);
            const auto ultima = GridQuery::CantidadPaginas(caso.ordenes + caso.hasta - caso.desde + 1, kPorPagina);
            EXPECT_EQ(TextoEtiqueta(), Etiqueta(caso.primera, ultima));
            PaginaDeLaLista();
            for (std::size_t i = 1; i < caso.paginas.size(); ++i) {
                Pulsar("cmdSiguiente");
                EXPECT_EQ(Mostradas(), caso.paginas[i]);
                PaginaDeLaLista();
            }
            EtiquetaDeLaLista(true);
            // The last order authorized: nothing follows the page shown.
            Autorizar(caso.paginas.back().back());
            PulsarTrasBorrarAviso([&] { Pulsar("cmdSiguiente"); });
            EXPECT_TRUE(DiceNadaMas("cmdSiguiente"));
            EtiquetaDeLaLista(true);
            PaginaDeLaLista();
        }
    });
}

// Another station adds orders before page 1: previous on it shows page 1 as
// the list is now, counted, and says nothing comes before it.
TEST_P(GridPosicionTest, PreviousOnPageOneShowsTheOrdersAddedBeforeIt) {
    EnLaEstacion([&] {
        Llenar(30);
        Cargar();
        for (long k = 101; k <= 115; ++k) Insertar(k, "Aa " + std::to_string(k), 1.0, "2024-01-01 00:00:00");
        TomarSentencias();
        PulsarTrasBorrarAviso([&] { Pulsar("cmdAnterior"); });
        EXPECT_EQ(Conteos(), 1u);
        EXPECT_TRUE(DiceNadaMas("cmdAnterior"));
        EXPECT_EQ(Mostradas(), Del(101, 110));
        EtiquetaDeLaLista(false);
        Pulsar("cmdSiguiente");
        EXPECT_EQ(Mostradas(), (std::vector<long>{111, 112, 113, 114, 115, 1, 2, 3, 4, 5}));
        PaginaDeLaLista();
    });
}

// On page 1 (or the last page) another station authorizes the orders
// shown: previous (next), by its button or its keys, shows the list's end
// as it is now and says nothing more lies that way; the turn back shows the
// other page.
TEST_P(GridPosicionTest, NoAuthorizedOrderStaysShownAtAnEnd) {
    EnLaEstacion([&] {
        const Pulsacion casos[] = {
            {"previous", false, [](GridPulsacionesTest& t) { t.Pulsar("cmdAnterior"); }},
            {"page up", false, [](GridPulsacionesTest& t) { t.Tecla(ui::vk::PageUp, 1, 1); }},
            {"up twice on row 1", false, [](GridPulsacionesTest& t) { t.Tecla(ui::vk::Up, 1, 2); }},
            {"next", true, [](GridPulsacionesTest& t) { t.Pulsar("cmdSiguiente"); }},
            {"page down", true, [](GridPulsacionesTest& t) { t.Tecla(ui::vk::PageDown, 1, 1); }},
            {"down twice on the last row", true,
             [](GridPulsacionesTest& t) { t.Tecla(ui::vk::Down, t.UltimaFila(), 2); }},
        };
        for (const Pulsacion& caso : casos) {
            SCOPED_TRACE(caso.nombre);
            AlExtremo(30, caso.alFinal);
            for (long k : Mostradas()) Autorizar(k);
            PulsarTrasBorrarAviso([&] { caso.pulsar(*this); });
            EXPECT_TRUE(DiceNadaMas(caso.alFinal ? "cmdSiguiente" : "cmdAnterior"));
            EXPECT_EQ(Mostradas(), Del(11, 20));
            EtiquetaDeLaLista(caso.alFinal);
            Pulsar(caso.alFinal ? "cmdAnterior" : "cmdSiguiente");
            EXPECT_EQ(Mostradas(), caso.alFinal ? Del(1, 10) : Del(21, 30));
            EtiquetaDeLaLista(!caso.alFinal);
        }
    });
}

// Seeded walks while another station adds and authorizes orders: every
// label without "≈" exact, a page number never against the turn.
TEST_P(GridPosicionTest, NothingChangedByOthersIsShownAsCurrent) {
    EnLaEstacion([&] { CaminarAlAzar(0); });
}

INSTANTIATE_TEST_SUITE_P(PorPosicion, GridPosicionTest,
                         ::testing::Values(PorPosicion{"SqliteMayWrite", Estacion::Escribe, &kListas[1]},
                                           PorPosicion{"SqliteTellsNothing", Estacion::SinMarca, &kListas[1]},
                                           PorPosicion{"SqlServerTellsNothing", Estacion::SinMarca, &kListas[2]}),
                         [](const ::testing::TestParamInfo<PorPosicion>& info) { return info.param.nombre; });

// ---- Where the station learns to tell -------------------------------------------------------

// A station that may not write the file, started while nobody had it open,
// counts the list without being able to tell whether it changes; once
// another station keeps the file open it can tell, but a count taken before
// never passes for one it could tell about: first from page 3, after the
// other station authorized the first orders, shows the list as it is, and so
// do next and last after it authorized the last ones.
TEST_F(GridPulsacionesTest, ACountTakenWhileTheStationCouldNotTellNeverPassesForOneItCould) {
    EnLaEstacion(Estacion::SoloLecturaHastaQueOtraAbra, [&] {
        Llenar(40);
        Cargar();
        EXPECT_FALSE(db_.gCnn.CurrentChangeMark().has_value());
        IrA(3);
        Escribir(testing::kMantenerAbierta);
        for (long k = 1; k <= 10; ++k) Autorizar(k);
        TomarSentencias();
        Pulsar("cmdPrimero");
        EXPECT_EQ(Conteos(), 1u);
        EXPECT_EQ(Mostradas(), Del(11, 20));
        EtiquetaDeLaLista(false);
        EXPECT_TRUE(db_.gCnn.CurrentChangeMark().has_value()) << "the station keeps a connection now";
        for (long k = 31; k <= 40; ++k) Autorizar(k);
        Pulsar("cmdSiguiente");
        Pulsar("cmdSiguiente");
        Pulsar("cmdUltimo");
        EXPECT_EQ(Mostradas(), Del(21, 30));
        EtiquetaDeLaLista(true);
        PaginaDeLaLista();
    });
}

// The window's own authorizations go through the grid's connection, which
// SQLite does not count among the changes of other connections: they are
// changes of the list all the same (and on a connection that tells nothing,
// the list is counted anyway).
TEST_F(GridPulsacionesTest, OrdersAuthorizedThroughTheGridsOwnConnectionAreAChange) {
    for (const Estacion estacion : {Estacion::Escribe, Estacion::SinMarca}) {
        SCOPED_TRACE(NombreDeEstacion(estacion));
        EnLaEstacion(estacion, [&] {
            Escribir("DELETE FROM V_MV_CPTE");
            Llenar(30);
            Cargar();
            db_.gCnn.Execute("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID <= 10");
            TomarSentencias();
            Pulsar("cmdPrimero");
            EXPECT_EQ(Conteos(), 1u);
            EXPECT_EQ(Mostradas(), Del(11, 20));
            EtiquetaDeLaLista(false);
        });
    }
}

// ---- A change between the count and the page -------------------------------------------

// Another station commits a change right after a press's count, before its
// page is read: the page shows the list as it is, and its numbers are
// approximate, until the next press counts the list again.
TEST_F(GridPulsacionesTest, AChangeBetweenTheCountAndThePageLeavesItsNumbersApproximate) {
    EnLaEstacion(Estacion::SinMarca, [&] {
        SinMarca()->conMarca = true;
        const struct {
            const char* nombre;
            std::function<void(GridPulsacionesTest&)> pulsar;
        } casos[] = {
            {"first", [](GridPulsacionesTest& t) { t.Pulsar("cmdPrimero"); }},
            {"last", [](GridPulsacionesTest& t) { t.Pulsar("cmdUltimo"); }},
            {"the selector's middle entry", [](GridPulsacionesTest& t) { t.Elegir(2); }},
        };
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nombre);
            Escribir("DELETE FROM V_MV_CPTE");
            Llenar(40);
            Cargar();
            Pulsar("cmdSiguiente");
            Autorizar(2);  // the press counts the list
            bool hecho = false;
            SinMarca()->trasConsulta = [&](const std::string& sql) {
                if (hecho || sql.rfind("SELECT COUNT(*)", 0) != 0) return;
                hecho = true;
                Autorizar(3);
            };
            caso.pulsar(*this);
            SinMarca()->trasConsulta = nullptr;
            ASSERT_TRUE(hecho);
            PaginaDeLaLista();
            EXPECT_NE(TextoEtiqueta().find("≈"), std::string::npos) << TextoEtiqueta();
            Pulsar("cmdPrimero");
            EXPECT_EQ(Mostradas(), (std::vector<long>{1, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
            EtiquetaDeLaLista(false);
        }
    });
}

// ---- A count that fails -------------------------------------------------------------------

// A count that fails on a turn stops the turn and says so, once: the page
// shown stays, with its label and numbers, whether or not the connection
// tells of changes, whether or not its pages are read by position; the same
// turn counts again the next time.
TEST_F(GridPulsacionesTest, AFailedCountStopsTheTurnAndSaysSo) {
    EnLaEstacion(Estacion::SinMarca, [&] {
        const struct {
            const char* nombre;
            int extremo;  // where the turn ends: -1 at the start, 1 at the end, 0 between
            std::function<void(GridPulsacionesTest&)> antes;
            const char* boton;
        } casos[] = {
            {"next, with orders added after the next page", 0,
             [](GridPulsacionesTest& t) {
                 t.Pulsar("cmdSiguiente");
                 for (long k = 31; k <= 35; ++k) t.Insertar(k, Nombre(k), 1.0, "2024-01-01 00:00:00");
             },
             "cmdSiguiente"},
            {"next on the last page, its orders authorized", 1,
             [](GridPulsacionesTest& t) {
                 t.Pulsar("cmdUltimo");
                 for (long k = 21; k <= 30; ++k) t.Autorizar(k);
             },
             "cmdSiguiente"},
            {"previous onto page 1, one of its orders authorized", -1,
             [](GridPulsacionesTest& t) {
                 t.Pulsar("cmdSiguiente");
                 t.Autorizar(5);
             },
             "cmdAnterior"},
            {"previous on page 1, one of its orders authorized", -1,
             [](GridPulsacionesTest& t) { t.Autorizar(5); }, "cmdAnterior"},
        };
        for (const ListaDePaginas& lista : kListas) {
            for (const bool conMarca : {true, false}) {
                if (lista.servidor && conMarca) continue;  // a server tells nothing
                for (const auto& caso : casos) {
                    SCOPED_TRACE(std::string(caso.nombre) + ", " + lista.nombre +
                                 (conMarca ? "" : ", on a connection that tells nothing"));
                    SinMarca()->conMarca = conMarca;
                    UsarLista(lista);
                    Escribir("DELETE FROM V_MV_CPTE");
                    Llenar(30);
                    Cargar();
                    caso.antes(*this);
                    const std::vector<long> claves = Mostradas();
                    const std::vector<long> numeros = Numeros();
                    const std::string etiqueta = TextoEtiqueta();
                    SinMarca()->fallarConteos = true;
                    operator_.ClearShown();
                    for (int i = 0; i < 4; ++i) operator_.AnswerMsgBox(ui::vbOK);
                    Pulsar(caso.boton);
                    ASSERT_EQ(operator_.Shown().size(), 1u);
                    EXPECT_NE(operator_.Shown()[0].prompt.find("the count failed"), std::string::npos);
                    EXPECT_EQ(Mostradas(), claves);
                    EXPECT_EQ(Numeros(), numeros);
                    EXPECT_EQ(TextoEtiqueta(), etiqueta);
                    SinMarca()->fallarConteos = false;
                    Pulsar(caso.boton);
                    if (caso.extremo != 0) EtiquetaDeLaLista(caso.extremo > 0);
                    PaginaDeLaLista();
                }
            }
        }
    });
}

// ---- A press the user abandons ---------------------------------------------------------------

// On the last page, another station authorizes the orders shown; a press
// then counts the list (the count succeeds) and its page read fails, or the
// user gives up waiting for another station during it ("Cancelar" at the
// notice). The press says so once and leaves what was shown as it was shown
// (its orders, label and numbers, the count it was loaded with), so that it
// is no current view: the next press that finds nothing more past it counts
// the list again and shows its end as it is now, none of the orders
// authorized among it.
TEST_F(GridPulsacionesTest, APressWhosePageIsNotReadLeavesWhatWasShownAsItWasShown) {
    EnLaEstacion(Estacion::SinMarca, [&] {
        const auto esPagina = [](const std::string& sql) { return sql.rfind("SELECT COUNT(*)", 0) != 0; };
        const struct {
            const char* nombre;
            std::function<void(const std::string&)> antesDeConsulta;
            const char* dice;
        } casos[] = {
            {"the page read fails",
             [&](const std::string& sql) {
                 if (esPagina(sql)) throw vb::Error(adodb::kErrFail, "the page failed", "test");
             },
             "the page failed"},
            {"the user gives up waiting during the page read",
             [&](const std::string& sql) {
                 if (!esPagina(sql)) return;
                 // The engine's wait for a station that holds the file, until the user gives up.
                 for (std::chrono::milliseconds esperado{0};; esperado += std::chrono::milliseconds(100)) {
                     if (!adodb::NoticeWait(esperado)) break;
                 }
                 throw vb::Error(adodb::kErrFail, "la base está bloqueada por otro usuario (database is locked)",
                                 "SQLite", 5);
             },
             "bloqueada"},
        };
        SinMarca()->conMarca = true;
        for (const auto& caso : casos) {
            SCOPED_TRACE(caso.nombre);
            AlExtremo(30, true);
            ASSERT_EQ(Mostradas(), Del(21, 30));
            for (long k = 21; k <= 30; ++k) Autorizar(k);
            const std::string etiqueta = TextoEtiqueta();
            const std::vector<long> numeros = Numeros();
            int avisos = 0;
            const adodb::WaitNotice previo = adodb::SetWaitNotice([&](std::chrono::milliseconds esperado) {
                ++avisos;
                return esperado < std::chrono::milliseconds(500);
            });
            SinMarca()->antesDeConsulta = caso.antesDeConsulta;
            TomarSentencias();
            operator_.ClearShown();
            for (int i = 0; i < 4; ++i) operator_.AnswerMsgBox(ui::vbOK);
            Pulsar("cmdPrimero");
            SinMarca()->antesDeConsulta = nullptr;
            adodb::SetWaitNotice(previo);
            EXPECT_EQ(Conteos(), 1u) << "the count ran";
            EXPECT_EQ(avisos > 0, caso.dice == std::string("bloqueada"));
            ASSERT_EQ(operator_.Shown().size(), 1u);
            EXPECT_NE(operator_.Shown()[0].prompt.find(caso.dice), std::string::npos) << operator_.Shown()[0].prompt;
            EXPECT_EQ(Mostradas(), Del(21, 30));
            EXPECT_EQ(TextoEtiqueta(), etiqueta);
            EXPECT_EQ(Numeros(), numeros);
            EXPECT_EQ(grid_.TotalRegistros(), 30);

            Pulsar("cmdSiguiente");
            EXPECT_EQ(Mostradas(), Del(11, 20));
            EtiquetaDeLaLista(true);
        }
    });
}

}  // namespace
}  // namespace authorization
