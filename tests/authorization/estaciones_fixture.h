// The grid control on a database file that another station changes between
// the user's presses, the grid on a station of each kind: one that may write
// the file, one whose connection tells nothing of changes (as ODBC), and
// stations that may not write the file, each in a process of its own as
// another user, for which this process makes the other station's writes.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "authorization/tsdbgrid.h"
#include "authorization/tsdbgrid_query.h"
#include "db/adodb.h"
#include "grid_fixture.h"
#include "ui/flexgrid.h"

namespace authorization::testing {

inline constexpr long kPorPagina = 10;

// Grid columns of the main window's query.
inline constexpr int kColCliente = 5;
inline constexpr int kColImporte = 6;

// The page label's caption; an approximate page number follows "≈".
std::string Etiqueta(std::int64_t pagina, std::int64_t ultima, bool aproximada = false);
std::vector<long> Del(long desde, long hasta);
std::string Nombre(long clave);

// The station the grid runs on.
enum class Estacion {
    Escribe,   // may write the file: its connection tells whether the file changed
    SinMarca,  // its connection tells nothing of changes, as an ODBC connection
    // May not write the file, in WAL mode; the system tells it of every
    // write, and the other station opens, writes and closes the file.
    SoloLectura,
    // May not write the file, in rollback-journal mode, in a folder it may
    // not read (so that nothing tells it of changes); the other station keeps
    // the file open.
    SoloLecturaSinAviso,
    // May not write the file, in WAL mode, in a folder it may not read; the
    // other station opens, writes and closes the file until it sends
    // kMantenerAbierta, and from then on keeps it open, so that the station
    // reads through a connection it keeps, which tells whether the file
    // changed.
    SoloLecturaHastaQueOtraAbra,
};
// Sent as a statement: the other station keeps the file open from now on.
inline constexpr const char* kMantenerAbierta = "-- keep the file open";

// Whether the grid's connection on `estacion` tells whether the file changed
// (before another station keeps it open).
bool SabeSiCambio(Estacion estacion);
// The station's name in English, for the tests' names and messages.
const char* NombreDeEstacion(Estacion estacion);
void PrintTo(Estacion estacion, std::ostream* os);

// An engine that forwards to a connection and tells nothing of changes (or,
// while `conMarca`, what that connection tells); its counts fail while
// `fallarConteos`, `antesDeConsulta` (when set) sees each query before it
// runs (and may fail it), and `trasConsulta` each query that ran.
// With `dialecto` it speaks that dialect: set to SQL Server's, the grid
// writes its pages as for the server (by position), and the SQLite
// connection beneath adapts them as it adapts every statement.
class MotorSinMarca final : public adodb::Engine {
public:
    explicit MotorSinMarca(adodb::Connection& cn) : cn_(cn) {}
    bool conMarca = false;
    bool fallarConteos = false;
    std::function<void(const std::string& sql)> antesDeConsulta;
    std::function<void(const std::string& sql)> trasConsulta;
    std::optional<adodb::Dialect> dialecto;

    adodb::Dialect GetDialect() const override { return dialecto.value_or(cn_.GetDialect()); }
    long Execute(const std::string& sql) override { return cn_.Execute(sql); }
    long ExecuteBound(const std::string& sql, const std::vector<vb::Variant>& values) override;
    adodb::ResultSet Query(const std::string& sql) override;
    adodb::ResultSet QueryBound(const std::string& sql, const std::vector<vb::Variant>& values) override;
    adodb::QueryCost LastQueryCost() const override { return cn_.LastQueryCost(); }
    std::optional<adodb::ChangeMark> CurrentChangeMark() override;
    void BeginTrans() override { cn_.BeginTrans(); }
    void CommitTrans() override { cn_.CommitTrans(); }
    void RollbackTrans() override { cn_.RollbackTrans(); }
    bool InTransaction() const override { return cn_.InTransaction(); }
    adodb::ResultSet OpenSchema(int schema, const std::vector<vb::Variant>& restrictions) override;
    void SetCommandTimeout(long seconds) override { cn_.SetCommandTimeout(seconds); }

private:
    void FallarSiConteo(const std::string& sql) const;
    adodb::Connection& cn_;
};

class GridEstacionesTest : public GridDbTest {
public:
    GridEstacionesTest() {
        otra_.Open(PasarAArchivo());
        for (adodb::Connection* cn : {&db_.gCnn, &otra_}) cn->Execute("PRAGMA synchronous = OFF");
        grid_.resize(900, 500);
        QObject::connect(&grid_, &TsDbGrid::CargarPagina, [this](std::int64_t&) { paginas_.push_back(Mostradas()); });
    }

    // Another station's statement (made by this process for a station in a
    // process of its own).
    void Escribir(const std::string& sql, const std::vector<vb::Variant>& valores = {});
    // A blocked order added by the other station.
    void Insertar(long clave, const vb::Variant& nombre, const vb::Variant& importe, const vb::Variant& vence) {
        Escribir("INSERT INTO V_MV_CPTE (ID, TC, IDCOMPROBANTE, FECHA, FECHAESTFIN, NOMBRE, IMPORTE, OBSERVACIONES, "
                 "BLOQUEADA) VALUES (?, 'NP', ?, '2024-01-01 00:00:00', ?, ?, ?, 'obs', 1)",
                 {clave, "0001-" + std::to_string(10000000 + clave), vence, nombre, importe});
    }
    // Orders 1..n: customer, amount and due date grow with the key.
    void Llenar(long n) {
        Escribir("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?) "
                 "INSERT INTO V_MV_CPTE (ID, TC, IDCOMPROBANTE, FECHA, FECHAESTFIN, NOMBRE, IMPORTE, OBSERVACIONES, "
                 "BLOQUEADA) SELECT k, 'NP', '0001-' || (10000000 + k), '2024-01-01 00:00:00', "
                 "'2024-01-01 00:00:00', printf('Cliente %03d', k), 10.0 * k, 'obs', 1 FROM n",
                 {n});
    }
    void Autorizar(long clave) { Escribir("UPDATE V_MV_CPTE SET BLOQUEADA = 0 WHERE ID = ?", {clave}); }

protected:

    // The load of `consulta_`, then the sort of `columna` (0: the query's own).
    void Cargar(int columna = 0, int sentido = 1) {
        grid_.SetSQL(consulta_);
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
    // The record numbers of the page shown (an empty row bears none).
    std::vector<long> Numeros() {
        std::vector<long> numeros;
        for (int r = 1; r < grid_.MsFlexGrid().Rows(); ++r) {
            const std::string numero = grid_.MsFlexGrid().TextMatrix(r, 0);
            if (!numero.empty()) numeros.push_back(std::stol(numero));
        }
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

    // Runs `cuerpo` with the grid on `estacion`: here, or as a station that
    // may not write the file, in a process of its own as another user, this
    // process making the other station's writes meanwhile. A failure there
    // fails the test here.
    void EnLaEstacion(Estacion estacion, const std::function<void()>& cuerpo);
    // Under Estacion::SinMarca: the engine of the session's connection.
    MotorSinMarca* SinMarca() { return sinMarca_; }

    adodb::Connection otra_;
    std::string consulta_ = kConsultaPrincipal;  // the list the grid loads
    TsDbGrid grid_;
    std::vector<std::vector<long>> paginas_;  // the keys of each page loaded

private:
    void ComoEstacionDeSoloLectura(Estacion estacion, const std::function<void()>& cuerpo);

    // A station in a process of its own sends the other station's statements
    // down one pipe, and reads whether each ran from the other.
    struct Remota {
        int envia;
        int recibe;
    };
    std::optional<Remota> remota_;
    adodb::Connection interna_;  // under Estacion::SinMarca, what its engine forwards to
    MotorSinMarca* sinMarca_ = nullptr;
};

}  // namespace authorization::testing
