// TsDbGrid: loading a query, counting its pages and filling a page.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "authorization/tsdbgrid.h"
#include "foundation/db_dll.h"
#include "tsdbgrid_internal.h"
#include "ui/msgbox.h"
#include "vb/conv.h"
#include "vb/steps.h"
#include "vb/text.h"

namespace authorization {

namespace {

// The hourglass for a scope.
using RelojDeArena = ui::WaitCursor;

// What a page button says when the list holds nothing more its way.
constexpr const char* kNadaDespues = "No hay más registros después de esta página.";
constexpr const char* kNadaAntes = "No hay más registros antes de esta página.";

}  // namespace

// ---- Loading a query ---------------------------------------------------------------------

void TsDbGrid::LoadTsDBGrid() {
    if (Cargando()) return;
    if (const std::optional<std::string> motivo = GridQuery::MotivoRechazo(q_.SQL)) {
        ui::MsgBox(*motivo, ui::vbInformation, "Aviso al Usuario");
        return;
    }
    Ocupado ocupado(*this);
    vb::RunStep([this] { q_.CargarAlias(); }, ReportarError);
    setEnabled(true);
    cmdColumnas_->setVisible(columnas_);
    for (QWidget* orden : std::initializer_list<QWidget*>{ImgOrdenN_, ImgOrdenDesc_, ImgOrdenAsc_, Toolbar2_}) {
        orden->setVisible(!ocultarOrdenar_);
    }
    q_.SQL += " ";
    q_.LeerTablaConsulta();
    totalRegistros_ = 0;
    paginaActual_ = 1;
    ultimaPagina_ = 0;
    paginaMostrada_ = 0;
    numerosAproximados_ = false;
    anchosDesdeCero_ = true;
    q_.FiltroBusqueda.clear();
    columnaOrden_ = 0;
    q_.ClausulaWhere.clear();
    q_.ColumnasFecha.clear();
    q_.ColumnasTexto.clear();
    CargarCampos();
    cargaCancelada_ = false;
    CargarPaginas();
}

void TsDbGrid::CargarCampos() {
    vb::RunStep(
        [this] {
            const std::vector<std::string> entradas = q_.CargarCampos(LeerCampos(foundation::Db(), q_));
            CboFiltroCampo_->clear();
            for (const std::string& entrada : entradas) CboFiltroCampo_->addItem(Q(entrada));
        },
        ReportarError);
}

// ---- Counting ----------------------------------------------------------------------------------

void TsDbGrid::CargarPaginas() { CargarPaginasInterno(); }

// Counts, fills the page selector and shows the current page. Between its
// steps it looks at the cancel button, whose click arrives while a step pumps
// events. With `busquedaNueva` the count is that of a search condition just
// added: when it finds nothing the load stops there, and the grid keeps the
// page it holds with the state that page was loaded with (SinResultados).
TsDbGrid::Carga TsDbGrid::CargarPaginasInterno(bool busquedaNueva) {
    Ocupado ocupado(*this);
    std::int64_t paginas = 0;
    bool sinResultados = false;
    const vb::Step pasos[] = {
        [this] {
            Pbar_->setRange(0, 100);
            ui::DoEvents();
            Progreso(30);
            CmdCancel_->setVisible(true);
        },
        [&] {
            if (totalRegistros_ != 0) return;
            Contar();
            if (totalRegistros_ != 0 || cargaCancelada_) return;
            if (busquedaNueva) sinResultados = true;
            else MostrarSinRegistros();
        },
        [this] { Progreso(70); },
        [&] {
            paginas = GridQuery::CantidadPaginas(totalRegistros_, q_.PageSize);
            LlenarSelector(paginas);
        },
        [&] {
            Progreso(90);
            if (paginaActual_ > paginas) paginaActual_ = paginas;
            ultimaPagina_ = paginas;
            if (paginas_->Count() == 0) paginas_->SetCount(1);
            ui::DoEvents();
        },
        [this] {
            Progreso(100);
            MostrarPagina();
        },
    };
    for (const vb::Step& paso : pasos) {
        if (cargaCancelada_) {
            CargaInterrumpida();
            return Carga::Interrumpida;
        }
        if (!vb::RunStep(paso, ReportarError)) {
            CargaInterrumpida();
            if (paginaMostrada_ <= 0) MostrarNingunaPagina();  // the rows held are another load's
            return Carga::Interrumpida;
        }
        if (sinResultados) {
            CargaInterrumpida();
            return Carga::SinResultados;
        }
    }
    vb::RunStep(
        [this] {
            ui::DoEvents();
            CmdCancel_->setVisible(false);
        },
        ReportarError);
    return Carga::Hecha;
}

// A count cancelled, left or of a search that found nothing: the grid keeps
// the page it holds, and the state goes back to what that page was loaded
// with (none when a new query is loading).
void TsDbGrid::CargaInterrumpida() {
    cargaCancelada_ = false;
    CmdCancel_->setVisible(false);
    Progreso(0);
    if (paginaMostrada_ > 0) VolverAlEstadoMostrado();
}

void TsDbGrid::VolverAlEstadoMostrado() {
    q_.FiltroBusqueda = mostrado_.filtro;
    q_.PageSize = mostrado_.tamano;
    totalRegistros_ = mostrado_.total;
    ultimaPagina_ = mostrado_.ultima;
    marcaContada_ = mostrado_.marca;
    numerosAproximados_ = mostrado_.aproximados;
    paginaActual_ = paginaMostrada_;
    paginas_->SetCount(mostrado_.paginas);
    indiceSelector_ = paginaActual_ - 1;
    MostrarIndiceSelector();
    EscribirEtiqueta();
    CboRegistros_->setEditText(QString::number(q_.PageSize));
}

// The count: one COUNT(*) on the database, never the rows themselves. The
// database's mark is taken first: a change while it counts shows next time.
// A count taken where the connection could not tell stays so.
void TsDbGrid::Contar() {
    RelojDeArena reloj;
    ui::DoEvents();
    marcaContada_.reset();
    const std::optional<adodb::ChangeMark> marca = MarcaActual();
    totalRegistros_ = ContarRegistros(foundation::Db(), q_);
    marcaContada_ = marca;
    contadaEnLaPulsacion_ = true;
    ui::DoEvents();
}

std::optional<adodb::ChangeMark> TsDbGrid::MarcaActual() { return foundation::Db().gCnn.CurrentChangeMark(); }

// The one question every decision on the list asks. Where it cannot be told
// the answer is yes, but for a count the press running now took: on such a
// connection nothing newer can be had, and it is counted once a press.
bool TsDbGrid::PuedeHaberCambiado(const std::optional<adodb::ChangeMark>& momento) const {
    if (marcaContada_ && momento) return *momento != *marcaContada_;
    return !contadaEnLaPulsacion_;
}

bool TsDbGrid::PuedeHaberCambiado() { return PuedeHaberCambiado(MarcaActual()); }

bool TsDbGrid::NumerosAproximados(const std::optional<adodb::ChangeMark>& leida) {
    return PuedeHaberCambiado(leida) || PuedeHaberCambiado();
}

// No record: the field names over one empty row, which bears no record number.
void TsDbGrid::MostrarSinRegistros() {
    grid_.SetCols(2);
    grid_.SetFixedCols(1);
    for (std::size_t i = 0; i < q_.NombresCampos.size(); ++i) {
        grid_.SetCols(static_cast<int>(i) + 3);
        grid_.SetTextMatrix(0, static_cast<int>(i) + 1, q_.NombresCampos[i]);
    }
    grid_.SetRows(2);
    for (int c = 0; c < grid_.Cols(); ++c) grid_.SetTextMatrix(1, c, {});
    ui::DoEvents();
}

// A load that failed with no page of its list shown: the grid shows no row
// of any list (the field names over one empty row) and the label no page,
// rather than rows of an earlier load under this load's count.
void TsDbGrid::MostrarNingunaPagina() {
    vb::IgnoreErrors([this] {
        MostrarSinRegistros();
        totalRegistros_ = 0;
        paginaActual_ = ultimaPagina_ = 0;
        filasAntes_ = filasMostradas_ = 0;
        numerosAproximados_ = false;
        marcaContada_.reset();
        q_.Vista = {};
        paginas_->SetCount(0);
        indiceSelector_ = -1;
        MostrarIndiceSelector();
        EscribirEtiqueta();
    });
}

// The page selector lists "1".."paginas"; built at once, one event pump.
void TsDbGrid::LlenarSelector(std::int64_t paginas) {
    paginas_->SetCount(paginas);
    indiceSelector_ = -1;
    ui::DoEvents();
}

// QProgressBar repaints at once on a new value, and a repaint draws all else
// that waits to be drawn with it, the page being filled too. The bar takes
// the last value given when events are next handled instead (at an event
// pump of the count's steps, or once the load is done), and draws only a
// value it does not show: a turn that finds nothing more, which ends where
// it began, draws nothing of it.
void TsDbGrid::Progreso(int valor) {
    const bool pedido = progreso_.has_value();
    progreso_ = valor;
    if (pedido) return;
    QMetaObject::invokeMethod(
        this, [this] { Pbar_->setValue(*std::exchange(progreso_, std::nullopt)); }, Qt::QueuedConnection);
}

// ---- Filling a page -----------------------------------------------------------------------------

std::int64_t TsDbGrid::PaginaDelSelector() const { return indiceSelector_ < 0 ? 1 : indiceSelector_ + 1; }

void TsDbGrid::CargarGrid() { CargarGridInterno(); }

// Builds and opens the page query and shows its rows: page `pedida`
// (kUltimaPagina: the last), or the one the selector names. A query or a
// count that fails is reported and the grid keeps the page it held, with
// what that page was loaded with; false then, as when a turn finds nothing
// more that way.
bool TsDbGrid::CargarGridInterno(std::optional<std::int64_t> pedida) {
    Ocupado ocupado(*this);
    Pbar_->setRange(0, 100);
    Progreso(10);
    std::int64_t numero = pedida.value_or(PaginaDelSelector());
    const bool sigue = siguePagina_ && paginaMostrada_ > 0;
    if (!sigue && !ContarSiCambio(numero)) return Abandonar();
    if (sigue && !q_.PuedeContinuar() && !ContarAlExtremo(numero)) return Abandonar();
    ConsultaDePagina consulta;
    std::optional<adodb::ChangeMark> leida = MarcaActual();
    std::optional<PaginaLeida> pagina = LeerPaginaDeLista(numero, consulta);
    if (pagina && pagina->Filas.empty() && totalRegistros_ > 0) {
        // Fewer rows than counted.
        const bool adelante = numero > paginaMostrada_;
        if (sigue) AvisarNadaMas(adelante);
        if (sigue && !PuedeHaberCambiado()) return QuedarseEnLaPagina(adelante, leida);
        if (!vb::RunStep([this] { Recontar(); }, ReportarError)) return Abandonar();
        if (totalRegistros_ > 0) {  // the list's end as it is now
            numero = sigue && !adelante ? 1 : ultimaPagina_;
            q_.Vista = {};
            siguePagina_ = false;
            leida = MarcaActual();
            pagina = LeerPaginaDeLista(numero, consulta);
            if (sigue && pagina && MuestraLaPagina(*pagina)) {
                vb::IgnoreErrors([&] { q_.RecordarPagina(numero, *pagina); });
                return QuedarseEnLaPagina(adelante, leida);
            }
        }
    }
    if (!pagina) return Abandonar();
    Progreso(60);
    using vb::IgnoreErrors;
    const GridQuery::PaginaVista vistaPrevia = q_.Vista;
    IgnoreErrors([&] { q_.RecordarPagina(numero, *pagina); });
    if (!pagina->Filas.empty() &&
        !vb::RunStep([&] { UbicarPagina(numero, consulta, *pagina, leida); }, ReportarError)) {
        q_.Vista = vistaPrevia;
        return Abandonar();
    }
    IgnoreErrors([&] {
        if (pagina->Filas.empty()) {
            totalRegistros_ = 0;  // counted again next time, under the same search
            q_.Vista = {};
            paginaActual_ = 1;
            filasAntes_ = filasMostradas_ = 0;
            numerosAproximados_ = false;
            grid_.SetDataSource(pagina->Campos, {});
            grid_.SetRows(grid_.FixedRows() + 1);
        } else {
            grid_.SetDataSource(pagina->Campos, std::move(pagina->Filas));
        }
    });
    IgnoreErrors([this] {
        Progreso(70);
        if (!anchoColFijo_) AjustarAnchoColumnas();
    });
    IgnoreErrors([this] {
        Progreso(80);
        ActualizarControles();
    });
    IgnoreErrors([this] {
        Progreso(90);
        AsignarOrdinal();
    });
    IgnoreErrors([this] {
        Progreso(100);
        cargaCancelada_ = false;
        paginaMostrada_ = paginaActual_;
        MostrarPaginaCargada();
        mostrado_ = {q_.FiltroBusqueda, q_.PageSize, totalRegistros_, ultimaPagina_, paginas_->Count(),
                     marcaContada_, numerosAproximados_};
        emit CargarPagina(paginaActual_);
    });
    Progreso(0);
    return true;
}

// A load that stops: the grid keeps the page it holds, and the state goes
// back to what that page was loaded with (a count taken meanwhile is not its
// count).
bool TsDbGrid::Abandonar() {
    Progreso(0);
    if (paginaMostrada_ > 0) VolverAlEstadoMostrado();
    return false;
}

// Page `numero` read from the list: its query built and opened, its rows
// read, the recordset closed. nullopt when a step failed (reported): a page
// that could not be read is never taken for one without rows.
std::optional<PaginaLeida> TsDbGrid::LeerPaginaDeLista(std::int64_t numero, ConsultaDePagina& consulta) {
    const bool armada = vb::RunStep(
        [&] {
            consulta = ConsultaParaPagina(foundation::Db(), q_, numero, totalRegistros_);
            panel1_->setText(Q(" Orden: " + q_.OrderBy));
            Progreso(40);
        },
        ReportarError);
    if (!armada) return std::nullopt;
    Progreso(50);
    adodb::Recordset rs;
    vb::RunStep(
        [&] {
            const RelojDeArena reloj;  // a page in an order no index keeps reads the whole list
            AbrirPagina(foundation::Db(), q_, consulta, rs);
        },
        ReportarError);
    if (rs.State() != adodb::adStateOpen) return std::nullopt;
    PaginaLeida pagina;
    const bool leida = vb::RunStep([&] { pagina = LeerPagina(rs, consulta); }, ReportarError);
    vb::IgnoreErrors([&] { foundation::Db().CierraRecordset(rs); });
    if (!leida) return std::nullopt;
    return pagina;
}

// A page picked (first, last, the selector) is read from the list as it
// stands: counted again first where it may have changed since the count.
// `numero` is kept within the pages counted; false when the count failed.
bool TsDbGrid::ContarSiCambio(std::int64_t& numero) {
    if (PuedeHaberCambiado() && !vb::RunStep([this] { Recontar(); }, ReportarError)) return false;
    numero = std::clamp<std::int64_t>(numero, 1, std::max<std::int64_t>(ultimaPagina_, 1));
    return true;
}

// A turn by position (next or previous, to page `numero`) that reaches an
// end of the list, or stands at it, reads it as the list is now: where it
// may have changed it is counted first, and the turn reads the page that
// holds the row after the rows shown (before them, going back), by its place
// in the list counted. Where no row is left that way, the turn reads that
// end, and its button says so. False when the count failed.
bool TsDbGrid::ContarAlExtremo(std::int64_t& numero) {
    if ((numero > 1 && numero < ultimaPagina_) || !PuedeHaberCambiado()) return true;
    if (!vb::RunStep([this] { Recontar(); }, ReportarError)) return false;
    const bool adelante = numero > paginaMostrada_;
    const std::int64_t lugar = adelante ? filasAntes_ + filasMostradas_ : filasAntes_ - 1;
    const bool nadaMas = adelante ? lugar >= totalRegistros_ : lugar < 0;
    if (nadaMas) AvisarNadaMas(adelante);
    numero = nadaMas ? (adelante ? ultimaPagina_ : 1) : lugar / std::max<long>(q_.PageSize, 1) + 1;
    numero = std::clamp<std::int64_t>(numero, 1, ultimaPagina_);
    return true;
}

// The page button of a turn that found nothing more that way says so.
void TsDbGrid::AvisarNadaMas(bool adelante) {
    QToolButton* boton = adelante ? cmdSiguiente_ : cmdAnterior_;
    QToolTip::showText(boton->mapToGlobal(QPoint(0, boton->height())),
                       Q(adelante ? kNadaDespues : kNadaAntes), boton);
}

// A turn that found nothing more that way, where the page shown is the
// list's end as it stands (as it was when read at `leida`, the count taken
// before): the page stays, numbered in the list.
bool TsDbGrid::QuedarseEnLaPagina(bool adelante, const std::optional<adodb::ChangeMark>& leida) {
    numerosAproximados_ = NumerosAproximados(leida);
    mostrado_.marca = marcaContada_;
    mostrado_.aproximados = numerosAproximados_;
    filasAntes_ = adelante ? std::max<std::int64_t>(totalRegistros_ - filasMostradas_, 0) : 0;
    paginaMostrada_ = GridQuery::NumeroDePagina(filasAntes_, filasMostradas_, totalRegistros_, q_.PageSize);
    q_.Vista.numero = paginaMostrada_;
    mostrado_.total = totalRegistros_;
    mostrado_.ultima = ultimaPagina_;
    mostrado_.paginas = static_cast<int>(std::min<std::int64_t>(ultimaPagina_, INT_MAX));
    AsignarOrdinal();
    Progreso(0);
    return false;
}

// Whether the grid shows the rows of `pagina`, each text as it is.
bool TsDbGrid::MuestraLaPagina(const PaginaLeida& pagina) const {
    if (static_cast<int>(pagina.Filas.size()) != grid_.Rows() - grid_.FixedRows()) return false;
    for (std::size_t r = 0; r < pagina.Filas.size(); ++r) {
        const std::vector<std::string>& fila = pagina.Filas[r];
        if (static_cast<int>(fila.size()) + grid_.FixedCols() != grid_.Cols()) return false;
        for (std::size_t c = 0; c < fila.size(); ++c) {
            if (grid_.TextMatrix(static_cast<int>(r) + grid_.FixedRows(), static_cast<int>(c) + grid_.FixedCols()) !=
                fila[c]) {
                return false;
            }
        }
    }
    return true;
}

// Where the page just read (at `leida`) lies in the list: the rows before
// it, as the turn that read it knows them, and its number, that of its first
// row. When what the query saw beyond its edges does not fit the count, or a
// turn reached an end of a list that may have changed, the list is counted
// again and the page numbered in it. Nothing is kept when a count fails.
void TsDbGrid::UbicarPagina(std::int64_t numero, const ConsultaDePagina& consulta, const PaginaLeida& pagina,
                            const std::optional<adodb::ChangeMark>& leida) {
    const auto filas = static_cast<std::int64_t>(pagina.Filas.size());
    std::int64_t antes = EstimarFilasAntes(numero, consulta, filas);
    bool aproximados = false;
    if (totalRegistros_ > 0) {
        const bool cambio = PuedeHaberCambiado();
        const bool alExtremo = consulta.saltadas < 0 && (pagina.masAntes == false || pagina.masDespues == false);
        if (!Coincide(antes, filas, pagina) || (alExtremo && cambio)) {
            if (!(alExtremo && !cambio)) Recontar();  // else the count holds, and the end tells where
            antes = ContarFilasAntes(consulta, pagina, antes);
            aproximados = NumerosAproximados(leida);
        } else {
            aproximados = cambio || PuedeHaberCambiado(leida);
        }
    }
    filasAntes_ = std::max<std::int64_t>(antes, 0);
    filasMostradas_ = filas;
    numerosAproximados_ = aproximados;
    paginaActual_ = totalRegistros_ > 0
                        ? GridQuery::NumeroDePagina(filasAntes_, filas, totalRegistros_, q_.PageSize)
                        : numero;
    NumeroEnElSentido(numero);
    if (!q_.Vista.primera.empty()) q_.Vista.numero = paginaActual_;  // the page just read
}

// A turn forward never lowers the page number, one back never raises it
// (rows added behind the page shown are no page of their own), unless the
// list lost the pages up to it: a number kept so is approximate. `numero`:
// the page the turn asked for.
void TsDbGrid::NumeroEnElSentido(std::int64_t numero) {
    if (!siguePagina_ || paginaMostrada_ <= 0 || numero == paginaMostrada_) return;
    const std::int64_t ultima = std::max<std::int64_t>(ultimaPagina_, 1);
    const std::int64_t desde = numero > paginaMostrada_ ? std::min(paginaMostrada_, ultima) : 1;
    const std::int64_t hasta = numero > paginaMostrada_ ? ultima : std::min(paginaMostrada_, ultima);
    const std::int64_t enSentido = std::clamp(paginaActual_, desde, hasta);
    if (enSentido != paginaActual_) numerosAproximados_ = true;
    paginaActual_ = enSentido;
}

std::int64_t TsDbGrid::EstimarFilasAntes(std::int64_t numero, const ConsultaDePagina& consulta,
                                         std::int64_t filas) const {
    if (consulta.saltadas >= 0) {
        return consulta.invertida ? totalRegistros_ - consulta.saltadas - filas : consulta.saltadas;
    }
    if (siguePagina_ && paginaMostrada_ > 0) {
        return numero > paginaMostrada_ ? filasAntes_ + filasMostradas_ : filasAntes_ - filas;
    }
    return (std::max<std::int64_t>(numero, 1) - 1) * std::max<long>(q_.PageSize, 0);
}

// Whether a page with `antes` rows before it and `filas` on it fits the count
// and what its query saw before and after it.
bool TsDbGrid::Coincide(std::int64_t antes, std::int64_t filas, const PaginaLeida& pagina) const {
    bool coincide = antes >= 0 && antes + filas <= totalRegistros_;
    if (pagina.masAntes) coincide = coincide && *pagina.masAntes == (antes > 0);
    if (pagina.masDespues) coincide = coincide && *pagina.masDespues == (antes + filas < totalRegistros_);
    return coincide;
}

// The rows before the page just read, as the list stands (just counted):
// from what its query skipped or saw, else counted; `estimadas` where
// neither tells.
std::int64_t TsDbGrid::ContarFilasAntes(const ConsultaDePagina& consulta, const PaginaLeida& pagina,
                                        std::int64_t estimadas) {
    const auto filas = static_cast<std::int64_t>(pagina.Filas.size());
    const std::int64_t resto = std::max<std::int64_t>(totalRegistros_ - filas, 0);
    std::int64_t antes = estimadas;
    if (pagina.masAntes == false) {
        antes = 0;
    } else if (consulta.saltadas >= 0) {
        antes = consulta.invertida ? resto - consulta.saltadas : consulta.saltadas;
    } else if (pagina.masDespues == false) {
        antes = resto;
    } else if (const std::optional<std::int64_t> contadas = ContarAntes(foundation::Db(), q_)) {
        antes = *contadas;
    }
    return std::clamp<std::int64_t>(antes, 0, resto);
}

// The count again, under the same search, and the pages it makes.
void TsDbGrid::Recontar() {
    Contar();
    ultimaPagina_ = std::max<std::int64_t>(GridQuery::CantidadPaginas(totalRegistros_, q_.PageSize), 1);
}

void TsDbGrid::ActualizarControles() {
    // The page-size box shows the page size; an empty box and no page size
    // take the first entry (which counts again, loading no page meanwhile).
    if (CboRegistros_->currentText().isEmpty() && q_.PageSize == 0) {
        sincronizando_ = true;
        {
            const QSignalBlocker bloqueo(CboRegistros_);
            CboRegistros_->setCurrentIndex(0);
        }
        vb::IgnoreErrors([this] { CambiarTamanoPagina(vb::CLng(vb::Val(Texto(CboRegistros_->currentText())))); });
        sincronizando_ = false;
    } else {
        CboRegistros_->setEditText(QString::number(q_.PageSize));
    }
    if (indiceSelector_ < 0 && paginas_->Count() > 0) {
        SeleccionarPagina(std::min(paginaActual_, ultimaPagina_) - 1);
    }
    if (CboFiltroCampo_->currentText().isEmpty() && CboFiltroCampo_->count() > 0) CboFiltroCampo_->setCurrentIndex(0);
    if (columnaOrden_ < grid_.Cols()) {
        grid_.SetRow(0);
        grid_.SetCol(columnaOrden_);
        if (q_.OrdenSent == 1) grid_.SetCellBackColor(ui::RGB(217, 246, 210));
        if (q_.OrdenSent == 2) grid_.SetCellBackColor(ui::RGB(238, 214, 238));
    }
    for (int i = 0; i + 1 < grid_.Cols(); ++i) {
        if (grid_.ColWidth(i) == 0) grid_.SetColWidth(i, TextWidth(Equis(2 * vb::Len(grid_.TextMatrix(0, i)))));
    }
    if (grid_.Cols() > 0) grid_.SetColWidth(grid_.Cols() - 1, 0);  // the key column
}

// The rows of the page are numbered by their place in the list; an empty
// row (a list without records) bears no number.
void TsDbGrid::AsignarOrdinal() {
    using vb::IgnoreErrors;
    const std::int64_t previos = filasAntes_;
    IgnoreErrors([&] {
        for (int i = 1; i < grid_.Rows(); ++i) {
            grid_.SetTextMatrix(i, 0, i <= filasMostradas_ ? std::to_string(previos + i) : std::string());
        }
    });
    IgnoreErrors([&] {
        const std::size_t digitos = std::to_string(previos + grid_.Rows()).size();
        grid_.SetColWidth(0, TextWidth(Equis(digitos + 1)));
    });
    IgnoreErrors([this] {
        if (grid_.Row() == 0) grid_.SetRow(1);
    });
    MSFlexGrid1_->setFocus();
}

}  // namespace authorization
