// Lib_FrmCons3: the controls, loading, columns, filling with stock colours,
// layout, the column-width file, the shortage report and unloading.
#include "lookup/lib_frmcons3.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "foundation/configuracion.h"
#include "foundation/db_dll.h"
#include "foundation/sql_literal.h"
#include "lib_frmcons3_internal.h"
#include "ui/msgbox.h"
#include "vb/conv.h"
#include "vb/datetime.h"
#include "vb/steps.h"
#include "vb/text.h"

namespace lookup {

using namespace detail;

namespace {

// The width file in the application folder. Each line holds a quoted table name and that table's
// column widths in twips, each width followed by "|".
constexpr const char* kArchivoAnchos = "CONSULTASLEN.TSM";
// GrabarAnchosColumnas writes the whole new width file here first and only then renames it over
// kArchivoAnchos, so an error while writing leaves the old file in place.
constexpr const char* kArchivoAnchosAux = "CONSULTASLEN.AUX";
constexpr const char* kTituloAviso = "Aviso al Operador";
// Widest column, in characters.
constexpr long kAnchoMaximo = 60;
// The widest column the width file may set, in twips (8000 pixels).
constexpr double kAnchoGuardadoMaximo = 120000;
// The scroll bar's largest maximum.
constexpr long kMaximoDesplazamiento = 32700;
// Marks a row without check boxes as checked (the quantity keys do).
constexpr int kRolMarca = Qt::UserRole + 1;

// Layout of the dialog, in twips.
constexpr long kAltoCaja = 330;
// The list starts 15 twips below the search boxes, which sit at the top of picFields and are
// kAltoCaja (330) twips high.
constexpr long kArribaLista = 345;
// Used as the top of picFields and as the left edge of HScroll1.
constexpr long kMargen = 60;

// A row of the list: sorts by the text of the sort column, ignoring case.
class FilaLista : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // sortItems uses this comparison, so rows sort by text without regard to letter case: "abc"
    // comes before "ABD". An item not yet in a tree compares by column 0.
    bool operator<(const QTreeWidgetItem& otra) const override {
        const int columna = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(columna).compare(otra.text(columna), Qt::CaseInsensitive) < 0;
    }
};

// A stock value as a fixed-point amount: a blank or Null value (an article
// without stock figures) is 0; other text that is not a number raises 13.
vb::Currency AMoneda(const vb::Variant& valor) {
    if (valor.IsNull() || valor.IsEmpty()) return vb::Currency();
    // Whitespace-only text counts as 0. A value that is already a number skips this text test.
    if (!valor.IsNumber() && vb::Trim(vb::TextOf(valor)).empty()) return vb::Currency();
    // Any other value goes through CDbl, so text such as "abc" raises 13 here instead of reading
    // as 0.
    return vb::Currency::FromDouble(vb::CDbl(valor));
}

// The value is one of the "|"-separated tokens of the list (each trimmed,
// letter case ignored). An empty value is in no list.
bool EstaEntreValores(const std::string& valor, std::string_view lista) {
    // `inicio` may equal the list's size, so a trailing "|" yields a last, empty token. That token
    // never matches, because the value is not empty. Example: "A | b|" with the value "B" matches
    // the trimmed token "b".
    if (valor.empty()) return false;
    for (std::size_t inicio = 0; inicio <= lista.size();) {
        std::size_t fin = lista.find('|', inicio);
        if (fin == std::string_view::npos) fin = lista.size();
        if (vb::Equals(vb::Trim(lista.substr(inicio, fin - inicio)), valor)) return true;
        inicio = fin + 1;
    }
    return false;
}

// The file's full name in the application folder.
std::string RutaArchivo(const helpers::ClsFunciones& f, const char* nombre) {
    return f.RutaConBarra(f.RutaAplicacion()) + nombre;
}

// A line of the width file: two texts, each in double quotes, joined by a comma.
bool LeeLineaAnchos(std::string linea, std::string& tabla, std::string& anchos) {
    // EscribeLineaAnchos ends lines with "\r\n", and getline keeps the '\r'.
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    std::string campos[2];
    std::size_t pos = 0;
    // For each of the two fields: leading spaces are skipped. A quoted field runs to the next
    // quote, so commas inside it are kept. An unquoted field runs to the next comma and is
    // trimmed. Example: "\"VT_X\",\"1200|800|\"" gives tabla VT_X and anchos 1200|800|.
    for (std::string& campo : campos) {
        while (pos < linea.size() && linea[pos] == ' ') ++pos;
        if (pos < linea.size() && linea[pos] == '"') {
            const std::size_t fin = linea.find('"', pos + 1);
            // An opening quote with no closing quote makes the whole line unreadable.
            if (fin == std::string::npos) return false;
            campo = linea.substr(pos + 1, fin - pos - 1);
            // Any text between a closing quote and the following comma is dropped.
            pos = linea.find(',', fin);
        } else {
            const std::size_t fin = linea.find(',', pos);
            campo = vb::Trim(linea.substr(pos, fin == std::string::npos ? std::string::npos : fin - pos));
            pos = fin;
        }
        // When there is no further comma, the position moves to the end of the line. A missing
        // second field is then left empty, and the line still counts as read.
        pos = pos == std::string::npos ? linea.size() : pos + 1;
    }
    tabla = campos[0];
    anchos = campos[1];
    return true;
}

// A saved column width in twips: a number from 0 (a hidden column) to
// kAnchoGuardadoMaximo; nullopt for any other text.
std::optional<long> AnchoGuardado(const helpers::ClsFunciones& f, std::string_view texto) {
    // EsNumero screens the text first. If TextoADoble then fails, twips stays -1 and the range
    // check rejects it.
    if (!f.EsNumero(texto)) return std::nullopt;
    double twips = -1;
    vb::IgnoreErrors([&] { twips = f.TextoADoble(texto); });
    // The range 0 to 120000 includes both ends, and NaN or infinity is rejected. The value is
    // rounded to the nearest twip: 1499.6 becomes 1500.
    if (!std::isfinite(twips) || twips < 0 || twips > kAnchoGuardadoMaximo) return std::nullopt;
    return std::lround(twips);
}

std::string EscribeLineaAnchos(const std::string& tabla, const std::string& anchos) {
    // This is the format LeeLineaAnchos reads back: both texts in quotes, with a CRLF ending.
    return "\"" + tabla + "\",\"" + anchos + "\"\r\n";
}

// The table the query reads: the word after its first "from".
std::string TablaDeSentencia(const std::string& sql) {
    // InStr is 1-based and ignores letter case. The name runs from p+4 up to the first space at or
    // after p+5. For "SELECT a FROM T WHERE x ", p is 10 and q is 16, so Mid gives " T", which
    // trims to "T". Form_Load appends a space to SQL so that a name ending the statement still
    // finds a space.
    const long p = vb::InStr(sql, "from", vb::Compare::Text);
    const long q = vb::InStr(p + 5, sql, " ");
    return vb::Trim(vb::Mid(sql, p + 4, q - (p + 4)));
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : QDialog(parent) {
    setObjectName("Lib_FrmCons3");
    setWindowTitle(Q("Consulta..."));
    // The dialog size is 9000 by 6600 twips, converted to pixels by APixeles.
    resize(APixeles(9000), APixeles(6600));

    // picFields holds the hidden label, the list and the search boxes. CalcularAncho and
    // Form_Resize size it along with the list.
    picFields = new QWidget(this);
    picFields->setObjectName("picFields");
    lblFieldName = new QLabel(picFields);
    lblFieldName->setObjectName("lblFieldName");
    lblFieldName->hide();

    ListView1 = new QTreeWidget(picFields);
    ListView1->setObjectName("ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);  // labels are never edited
    ListView1->setColumnCount(0);
    // Header clicks reach ListView1_ColumnClick with a 1-based column number.
    ListView1->header()->setSectionsClickable(true);
    // The last column does not stretch, so the list's column widths stay the ones CalcularAncho
    // adds up and the width file saves.
    ListView1->header()->setStretchLastSection(false);
    ListView1->setGeometry(0, APixeles(kArribaLista), APixeles(8000), APixeles(4000));
    // Key presses on the list go through eventFilter to ManejaTeclaLista.
    ListView1->installEventFilter(this);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int seccion) { ListView1_ColumnClick(seccion + 1); });
    // A double-clicked row is accepted just like a press of Aceptar.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { CmdAceptar_Click(); });

    // Box 0 exists before loading, so Form_Load can put FiltroInicial into CmbSearch[0] even when
    // the query returns no fields.
    CajaBusqueda(0);

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName("HScroll1");
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });

    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->resize(APixeles(4800), APixeles(600));
    CmdNueva = new QPushButton(Q("&Nueva Busqueda"), Frame1);
    CmdNueva->setObjectName("CmdNueva");
    CmdNueva->setGeometry(APixeles(120), APixeles(120), APixeles(1800), APixeles(375));
    CmdCancelar = new QPushButton(Q("&Cancelar"), Frame1);
    CmdCancelar->setObjectName("CmdCancelar");
    CmdCancelar->setGeometry(APixeles(2040), APixeles(120), APixeles(1260), APixeles(375));
    CmdAceptar = new QPushButton(Q("&Aceptar"), Frame1);
    CmdAceptar->setObjectName("CmdAceptar");
    CmdAceptar->setGeometry(APixeles(3420), APixeles(120), APixeles(1260), APixeles(375));
    CmdAceptar->setDefault(true);
    // The buttons are filtered too, so F12 pressed on a button still reaches Form_KeyDown.
    for (QPushButton* boton : {CmdNueva, CmdCancelar, CmdAceptar}) boton->installEventFilter(this);
    connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

// Search box `indice`, created (with the first box's tool tip, after the
// last box in the tab order) when it does not exist yet.
QComboBox* Lib_FrmCons3::CajaBusqueda(std::size_t indice) {
    // Boxes are added one at a time up to `indice`. Each handler captures its box's own number,
    // which is also stored in the "Index" property because all boxes share one object name.
    while (CmbSearch.size() <= indice) {
        auto* caja = new QComboBox(picFields);
        const int numero = static_cast<int>(CmbSearch.size());
        caja->setObjectName("CmbSearch");
        caja->setProperty("Index", numero);
        caja->setEditable(true);
        // Typed text is never added to the box's item list.
        caja->setInsertPolicy(QComboBox::NoInsert);
        caja->setToolTip(Q("F5 realiza nueva busqueda"));
        caja->setGeometry(0, 0, APixeles(1200), APixeles(kAltoCaja));
        caja->installEventFilter(this);
        connect(caja, &QComboBox::editTextChanged, this, [this, numero] { CmbSearch_Change(numero); });
        connect(caja, &QComboBox::activated, this, [this, numero] { CmbSearch_Change(numero); });
        // Each new box is chained after the previous one, so Tab moves through the boxes in column
        // order.
        if (!CmbSearch.empty()) setTabOrder(CmbSearch.back(), caja);
        CmbSearch.push_back(caja);
    }
    return CmbSearch[indice];
}

// The caller sets the variables before showing the dialog: it loads when first shown.
void Lib_FrmCons3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // cargado_ makes sure Form_Load runs only on the first show. Later shows keep the rows already
    // loaded.
    if (cargado_) return;
    cargado_ = true;
    Form_Load();
}

// ---- Loading ------------------------------------------------------------------------------

void Lib_FrmCons3::Form_Load() {
    // Each step runs through RunSteps. A failing step is handed to ManejaErrorEn("FORM_LOAD"),
    // whose answer decides whether the remaining steps run.
    vb::RunSteps(
        {
            [&] { EsConsultaArticulos_ = vb::Contains(SQL, "articulos", vb::Compare::Text); },
            [&] {
                // Each load starts from new, empty collections, never from the caller's.
                Valores = std::make_shared<Coleccion>();
                Cantidades = std::make_shared<Coleccion>();
            },
            [&] {
                // ItemActual is cleared before clear() deletes the rows, so it never points into a
                // deleted row.
                ItemActual = nullptr;
                ListView1->clear();
            },
            [&] { SQL += " "; },
            [&] { NombreTabla_ = TablaDeSentencia(SQL); },
            [&] {
                // Only the first statement is kept in SQLInicial_. Later loads leave it unchanged.
                if (SQLInicial_.empty()) SQLInicial_ = SQL;
            },
            [&] { SQLSinOrden = SQL; },
            [&] {
                // The recordset is forward-only and read-only. Leer reads it once, from start to
                // end, and a later step closes it.
                foundation::Db().AbrirRecordset(SQL, RsConsulta, nullptr, adodb::adOpenForwardOnly,
                                                adodb::adLockReadOnly, -1, true);
            },
            [&] { conCasillas_ = CheckBoxes; },
            [&] { Encolumnar(); },
            [&] { Leer(1, 0); },
            [&] {
                // OrdenarPorLwv is set when the statement has no ORDER BY of its own. Sorting then
                // uses columnaOrden_ and descendente_.
                if (OrdenarPorLwv) ordenada_ = true;
                if (ordenada_) Ordenar();
                // As in the list control, the top row starts out selected.
                if (!ListView1->currentItem() && ListView1->topLevelItemCount() > 0)
                    ListView1->setCurrentItem(ListView1->topLevelItem(0));
            },
            [&] {
                // Setting the text fires editTextChanged, so CmbSearch_Change(0) runs with the
                // initial filter.
                if (!vb::Trim(FiltroInicial).empty()) CmbSearch[0]->setEditText(Q(FiltroInicial));
            },
            [&] { foundation::Db().CierraRecordset(RsConsulta); },
            [&] { CargarAnchosColumnas(); },
            [&] { CalcularAncho(); },
            [&] { funciones_.PreparaFormulario(this, false); },
        },
        ManejaErrorEn("FORM_LOAD"));
}

// ---- Columns ------------------------------------------------------------------------------

void Lib_FrmCons3::AgregaColumna(const std::string& titulo, long anchoTwips) {
    // The column count before growing is the index of the new column.
    const int columna = ListView1->columnCount();
    ListView1->setColumnCount(columna + 1);
    ListView1->headerItem()->setText(columna, Q(titulo));
    ListView1->setColumnWidth(columna, APixeles(static_cast<double>(anchoTwips)));
}

void Lib_FrmCons3::Encolumnar() {
    // An error is only shown to the operator. The columns and boxes made before it stay.
    try {
        ListView1->setColumnCount(0);
        // Only queries on these article views get their price column titles renamed.
        const bool articulos = vb::Contains(SQL, "V_MA_ARTICULOS", vb::Compare::Text) ||
                               vb::Contains(SQL, "STK_MA_ARTICULOS", vb::Compare::Text);
        const QFontMetrics medida(font());
        for (std::size_t i = 0; i < RsConsulta.FieldCount(); ++i) {
            const adodb::Field campo = RsConsulta.Fields(i);
            // A negative defined size counts as 0, and any size is capped at kAnchoMaximo
            // characters.
            long ancho = std::max(campo.DefinedSize(), 0L);
            // Each field gets the search box with its own index, tagged with the field name and
            // made visible.
            QComboBox* caja = CajaBusqueda(i);
            caja->setProperty("Tag", Q(campo.Name()));
            caja->setVisible(true);
            if (ancho >= kAnchoMaximo) ancho = kAnchoMaximo;
            std::string titulo = campo.Name();
            if (articulos) {
                // A field named PRECIO3, for example, takes its title from the NOM_PCLASE3
                // setting. Only PRECIO1 to PRECIO8 are renamed.
                for (int n = 1; n <= 8; ++n) {
                    if (!vb::Equals(titulo, "PRECIO" + std::to_string(n))) continue;
                    std::string aux;
                    titulo = foundation::Cfg("NOM_PCLASE" + std::to_string(n), aux);
                    break;
                }
            }
            // The width is that of `ancho` letters X in the dialog font. A field of size 10 gets
            // the width of "XXXXXXXXXX", turned into twips for AgregaColumna.
            const QString equis(static_cast<qsizetype>(ancho), QLatin1Char('X'));
            AgregaColumna(titulo, ATwips(medida.horizontalAdvance(equis)));
        }
    } catch (...) {
        ui::MsgBox(vb::CurrentError().Description());
    }
}

// ---- Filling ------------------------------------------------------------------------------

namespace {

// Holds the list's repaints while it fills and lets it repaint once at the
// end, also when the fill stops early.
class PintaAlFinal {
public:
    // The constructor stops repaints and the destructor turns them back on, so a return from Leer
    // at any point restores painting.
    explicit PintaAlFinal(QWidget& lista) : lista_(lista) { lista_.setUpdatesEnabled(false); }
    ~PintaAlFinal() { lista_.setUpdatesEnabled(true); }
    PintaAlFinal(const PintaAlFinal&) = delete;
    PintaAlFinal& operator=(const PintaAlFinal&) = delete;

private:
    QWidget& lista_;
};

}  // namespace

void Lib_FrmCons3::Leer(long /*Cdesde*/, int /*Cuantas*/) {
    // CantidadFilas_ starts at zero, and each call to LeerFila adds one.
    CantidadFilas_ = 0;
    bool vacia = false;
    // If reading BOF fails, the error routine is told and nothing is read.
    if (!vb::RunStep([&] { vacia = RsConsulta.BOF(); }, ManejaErrorEn("FORM_LOAD"))) {
        return;
    }
    // A recordset with no rows is at BOF, so no item is added.
    if (vacia) return;
    PintaAlFinal pinta(*ListView1);
    // A recordset that could not be opened has nothing to read.
    while (RsConsulta.State() == adodb::adStateOpen && !RsConsulta.EOF()) {
        // The colour starts empty for each row, so one row's stock colour never carries over to
        // the next.
        vb::Variant color;
        // The loop stops when LeerFila returns false. The PintaAlFinal guard still repaints the
        // list.
        if (!LeerFila(color)) return;
    }
}

// One row: its stock colour, its item with the check of ValoresDefault, its
// sub-items. A field the query lacks leaves the row uncoloured; any other
// failure goes to the error routine. False when the answer ends the fill.
bool Lib_FrmCons3::LeerFila(vb::Variant& color) {
    // Only kErrElementoNoEncontrado is handled here: the colour is cleared and the remaining steps
    // go on. Every other error goes to the FORM_LOAD routine, whose answer is returned.
    const auto tratar = [&color, reporta = ManejaErrorEn("FORM_LOAD")](const vb::Error& e) {
        if (e.Number() == kErrElementoNoEncontrado) {
            color = vb::Variant();
            return vb::kAnswerGoOn;
        }
        return reporta(e);
    };
    return vb::RunSteps(
        {
            [&] { ++CantidadFilas_; },
            [&] {
                // In an articles query without PUNTOPEDIDO or Stock, this step raises
                // kErrElementoNoEncontrado, so the row is filled uncoloured.
                if (EsConsultaArticulos_) color = ColorStock();
            },
            [&] {
                // The item is created with ListView1 as its parent, so it is added as a top-level
                // row that the list owns. As a FilaLista, it sorts by case-blind text.
                ItemActual = new FilaLista(ListView1);
                ItemActual->setText(0, Q(vb::Trim(vb::TextOf(funciones_.ValorCampo(RsConsulta.Fields(0))))));
                if (conCasillas_) ItemActual->setCheckState(0, Qt::Unchecked);
            },
            [&] {
                // Rows are pre-checked only with check boxes on and a ValoresDefault list. The
                // row's CampoDevuelto field is compared with the list's tokens.
                if (!conCasillas_ || ValoresDefault.empty() || !ItemActual) return;
                const std::string valor =
                    vb::Trim(vb::TextOf(funciones_.ValorCampo(RsConsulta.Fields(std::string_view(CampoDevuelto)))));
                if (EstaEntreValores(valor, ValoresDefault)) Marcar(*ItemActual, true);
            },
            [&] {
                if (!ItemActual) return;
                // Field 0 already filled the item's text. Fields 1 and up fill columns of the same
                // number, and each is coloured with column 0.
                for (std::size_t i = 1; i < RsConsulta.FieldCount(); ++i) {
                    const int columna = static_cast<int>(i);
                    ItemActual->setText(
                        columna, Q(funciones_.AjustaAncho(vb::TextOf(funciones_.ValorCampo(RsConsulta.Fields(i))))));
                    ColorearFila(*ItemActual, color, columna);
                }
            },
            [&] { RsConsulta.MoveNext(); },
        },
        tratar);
}

// The colour of the row's stock tier: PUNTOPEDIDO (PP) against Stock (ST).
vb::Variant Lib_FrmCons3::ColorStock() const {
    // Both fields are looked up by name. A missing field raises, and LeerFila's handler treats
    // that error.
    const vb::Currency pp = AMoneda(funciones_.ValorCampo(RsConsulta.Fields(std::string_view("PUNTOPEDIDO"))));
    const vb::Currency st = AMoneda(funciones_.ValorCampo(RsConsulta.Fields(std::string_view("Stock"))));
    const vb::Currency cero;
    // Worked tiers: PP 0 with ST 5 gives Nivel1; PP 10 with ST 15 gives Nivel2; PP 10 with ST 4
    // gives Nivel3. PP 10 with ST 10, and PP 0 with ST 0, fall through to Nivel4.
    if (pp == cero && st > cero) return StkNivel1;
    if (pp > cero && st > pp) return StkNivel2;
    if (pp > cero && st < pp) return StkNivel3;
    return StkNivel4;
}

// With the stock colours on, the row's text and its sub-item `columna` take
// the colour, in bold. A colour that is not a number is passed over.
void Lib_FrmCons3::ColorearFila(QTreeWidgetItem& item, const vb::Variant& color, int columna) {
    // Colouring needs the MuestraStock setting to equal "SI", an articles query and a non-blank
    // colour.
    if (!vb::Equals(MuestraStock, "SI") || !EsConsultaArticulos_ || vb::Trim(vb::TextOf(color)).empty()) return;
    vb::IgnoreErrors([&] {
        // The number holds red in its lowest byte, then green, then blue: 255 gives
        // QColor(255,0,0). A conversion error is ignored, and the row stays as it is.
        const auto bgr = static_cast<std::uint32_t>(static_cast<std::int64_t>(vb::CDbl(color)));
        const QColor qcolor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                            static_cast<int>((bgr >> 16) & 0xFF));
        // Column 0 is styled again on every call. Together, the calls style the whole row.
        for (int c : {0, columna}) {
            QFont negrita = item.font(c);
            negrita.setBold(true);
            item.setFont(c, negrita);
            item.setForeground(c, qcolor);
        }
    });
}

void Lib_FrmCons3::Marcar(QTreeWidgetItem& item, bool marcada) {
    // Marcar and Marcada keep the mark in the same place: the check state when there are check
    // boxes, otherwise the kRolMarca data of column 0.
    if (conCasillas_) {
        item.setCheckState(0, marcada ? Qt::Checked : Qt::Unchecked);
    } else {
        item.setData(0, kRolMarca, marcada);
    }
}

bool Lib_FrmCons3::Marcada(const QTreeWidgetItem& item) const {
    return conCasillas_ ? item.checkState(0) == Qt::Checked : item.data(0, kRolMarca).toBool();
}

void Lib_FrmCons3::Ordenar() {
    // If the sort column does not exist, for example when no columns were made, the rows keep
    // their order.
    if (columnaOrden_ >= ListView1->columnCount()) return;
    ListView1->sortItems(columnaOrden_, descendente_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- Layout -------------------------------------------------------------------------------

long Lib_FrmCons3::IzquierdaColumna(int columna) const {
    // `columna` is 1-based. The result is the column's left edge in picFields's coordinates, in
    // twips: the list's x, plus its frame, plus the header section's position.
    return ATwips(ListView1->x() + ListView1->frameWidth() + ListView1->header()->sectionPosition(columna - 1));
}

void Lib_FrmCons3::AnchoColumna(int columna, long twips) {
    // `columna` is 1-based, like IzquierdaColumna.
    ListView1->setColumnWidth(columna - 1, APixeles(static_cast<double>(twips)));
}

std::vector<long> Lib_FrmCons3::AnchosColumnas() const {
    std::vector<long> anchos;
    // The widths are listed in column order and converted to twips.
    for (int c = 0; c < ListView1->columnCount(); ++c) anchos.push_back(ATwips(ListView1->columnWidth(c)));
    return anchos;
}

void Lib_FrmCons3::UbicaCaja(std::size_t indice, long izquierda, long ancho) {
    // An index with no box is ignored. A negative width becomes 0 pixels.
    if (indice >= CmbSearch.size()) return;
    QComboBox* caja = CmbSearch[indice];
    caja->setGeometry(APixeles(static_cast<double>(izquierda)), caja->y(),
                      std::max(APixeles(static_cast<double>(ancho)), 0), caja->height());
}

void Lib_FrmCons3::CalcularAncho() {
    // Example: columns of 1200 and 800 twips give boxes 1150 and 750 wide, a total of 2000, a list
    // and container 2360 wide, and a scroll maximum of round((2360+480)*0.6) = 1704.
    long total = 0;
    const std::vector<long> anchos = AnchosColumnas();
    for (int c = 1; c <= static_cast<int>(anchos.size()); ++c) {
        UbicaCaja(static_cast<std::size_t>(c - 1), IzquierdaColumna(c), anchos[c - 1] - 50);
        total += anchos[c - 1];
    }
    const long anchoLista = total + 360;
    const long anchoContenedor = total + 360;
    ListView1->resize(APixeles(static_cast<double>(anchoLista)), ListView1->height());
    picFields->resize(APixeles(static_cast<double>(anchoContenedor)), picFields->height());
    HScroll1->resize(APixeles(static_cast<double>(total)), HScroll1->height());
    // The scroll maximum is fixed at 32700 once the container is wider than that.
    HScroll1->setMaximum(anchoContenedor > kMaximoDesplazamiento
                             ? kMaximoDesplazamiento
                             : static_cast<int>(vb::Round((anchoContenedor + 480) * 0.6)));
    // Without a screen, a width of 1024 pixels is assumed.
    const long pantalla = ATwips(screen() ? screen()->geometry().width() : 1024);
    // A list of 2360 twips on a screen of 19200 twips gives a dialog 2640 twips wide. When list
    // plus 360 reaches the screen width, the dialog is the screen width minus 480.
    const long anchoDialogo = anchoLista + 360 < pantalla ? anchoLista + 280 : pantalla - 480;
    resize(APixeles(static_cast<double>(anchoDialogo)), height());
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void Lib_FrmCons3::Form_Resize() {
    // Layout errors are ignored, so a resize never stops on a failed step.
    vb::IgnoreErrors([&] {
        const long alto = ATwips(height());
        const long ancho = ATwips(width());
        const long altoMarco = ATwips(Frame1->height());
        // The container is the dialog height minus Frame1 and 480 twips. px turns negative sizes
        // on a small dialog into 0.
        const long altoContenedor = alto - altoMarco - 480;
        const auto px = [](long twips) { return std::max(APixeles(static_cast<double>(twips)), 0); };
        picFields->setGeometry(picFields->x(), APixeles(kMargen), px(ancho - 120), px(altoContenedor));
        ListView1->resize(px(ancho - 120 - 20), px(altoContenedor - altoMarco - 600));
        // Frame1 is centred: a 9000-twip dialog with a 4800-twip frame puts the frame's left edge
        // at 2100.
        Frame1->move(APixeles(ancho / 2.0 - ATwips(Frame1->width()) / 2.0), px(alto - altoMarco - 420));
        HScroll1->setGeometry(APixeles(kMargen), px(altoContenedor - ATwips(HScroll1->height()) - 120),
                              px(ancho - 120), HScroll1->height());
    });
}

// ---- Column widths ------------------------------------------------------------------------

// Reading the file never shows anything: a line that cannot be read is passed
// over, and a width that is no width keeps the column as it is.
void Lib_FrmCons3::CargarAnchosColumnas() {
    // This runs during Form_Load after Encolumnar, so the columns and boxes it resizes already
    // exist.
    const std::string ruta = RutaArchivo(funciones_, kArchivoAnchos);
    std::error_code error;
    if (!std::filesystem::exists(ruta, error)) return;
    // Stk_ma_articulos widths are read under VT_MA_ARTICULOS. Because NombreTabla_ itself changes,
    // GrabarAnchosColumnas also saves them under that name.
    if (vb::Equals(NombreTabla_, "Stk_ma_articulos")) NombreTabla_ = "VT_MA_ARTICULOS";
    std::ifstream archivo(ruta, std::ios::binary);
    std::string linea;
    // Every matching line is applied, so a later line for the same table overrides an earlier one.
    while (std::getline(archivo, linea)) {
        std::string tabla;
        std::string anchos;
        if (!LeeLineaAnchos(linea, tabla, anchos) || !vb::Equals(tabla, NombreTabla_)) continue;
        // Widths are used in order, one per column. In "1200||800|", column 1 gets 1200, column 2
        // keeps its width, and column 3 gets 800.
        for (int c = 1; c <= ListView1->columnCount(); ++c) {
            const std::size_t barra = anchos.find('|');
            if (barra == std::string::npos) break;  // fewer widths than columns
            if (const auto ancho = AnchoGuardado(funciones_, anchos.substr(0, barra))) {
                AnchoColumna(c, *ancho);
                // The column's box moves to the column's new left edge and takes its width.
                UbicaCaja(static_cast<std::size_t>(c - 1), IzquierdaColumna(c), *ancho);
            }
            anchos.erase(0, barra + 1);
        }
    }
}

// Lines for other tables are copied into the auxiliary file, the current widths for NombreTabla_
// are appended, and the file is renamed over the width file.
void Lib_FrmCons3::GrabarAnchosColumnas() {
    const std::string ruta = RutaArchivo(funciones_, kArchivoAnchos);
    const std::string auxiliar = RutaArchivo(funciones_, kArchivoAnchosAux);
    std::ofstream salida(auxiliar, std::ios::binary | std::ios::trunc);
    // If the auxiliary file cannot be opened, a path or file access error is raised. Form_Unload
    // catches it and shows it.
    if (!salida) vb::RaiseStandard(vb::kErrPathFileAccess, auxiliar);
    if (std::filesystem::exists(ruta)) {
        std::ifstream entrada(ruta, std::ios::binary);
        std::string linea;
        while (std::getline(entrada, linea)) {
            std::string tabla;
            std::string anchos;
            // Every old line for this table is dropped, duplicates included. Lines that cannot be
            // read are copied unchanged.
            if (LeeLineaAnchos(linea, tabla, anchos) && vb::Equals(tabla, NombreTabla_)) continue;
            if (!linea.empty() && linea.back() == '\r') linea.pop_back();
            salida << linea << "\r\n";
        }
    }
    std::string anchos;
    // Widths of 1200 and 800 twips are written as "1200|800|", the form CargarAnchosColumnas
    // reads.
    for (long ancho : AnchosColumnas()) anchos += std::to_string(ancho) + "|";
    salida << EscribeLineaAnchos(NombreTabla_, anchos);
    salida.close();
    // A write failure shows up once the stream is closed, and the rename is then never reached.
    if (!salida) vb::RaiseStandard(vb::kErrPathFileAccess, auxiliar);
    std::filesystem::rename(auxiliar, ruta);  // replaces the old file
}

// ---- Search-box colours -------------------------------------------------------------------

namespace {

void PintaCaja(QComboBox& caja, const QColor& color) {
    // Only the box's background role changes, on a copy of its palette.
    QPalette paleta = caja.palette();
    paleta.setColor(QPalette::Base, color);
    caja.setPalette(paleta);
}

}  // namespace

void Lib_FrmCons3::CmbSearch_GotFocus(int Index) {
    PintaCaja(*CmbSearch[static_cast<std::size_t>(Index)], QColor(0x00, 0xFF, 0xFF));  // &HFFFF00
    // ComboActivo_ keeps the index of the box that last took focus. It is not cleared when focus
    // leaves.
    ComboActivo_ = Index;
}

void Lib_FrmCons3::CmbSearch_LostFocus(int Index) {
    // The box's background goes back to white when focus leaves it.
    PintaCaja(*CmbSearch[static_cast<std::size_t>(Index)], QColor(0xFF, 0xFF, 0xFF));
}

// ---- Keys seen before the controls --------------------------------------------------------

namespace {

// The key code forms see for a key (0 for keys the dialog never looks at).
int CodigoTecla(const QKeyEvent& evento) {
    const int tecla = evento.key();
    if (evento.modifiers() & Qt::KeypadModifier) {
        // A keypad digit gives 96 plus its value, so keypad 3 is 99.
        if (tecla >= Qt::Key_0 && tecla <= Qt::Key_9) return 96 + (tecla - Qt::Key_0);
        switch (tecla) {
            case Qt::Key_Asterisk: return 106;
            case Qt::Key_Plus: return 107;
            case Qt::Key_Minus: return 109;
            case Qt::Key_Period:
            case Qt::Key_Comma: return 110;
            case Qt::Key_Slash: return 111;
            default: break;
        }
    }
    // Letters and main-keyboard digits keep their Qt code, which is the uppercase character's
    // code: A is 65 and 7 is 55.
    if ((tecla >= Qt::Key_A && tecla <= Qt::Key_Z) || (tecla >= Qt::Key_0 && tecla <= Qt::Key_9)) return tecla;
    // F1 gives 112, so F12 gives 123.
    if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F16) return 112 + (tecla - Qt::Key_F1);
    switch (tecla) {
        case Qt::Key_Backspace: return kTeclaRetroceso;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter: return kTeclaEnter;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Space: return kTeclaEspacio;
        case Qt::Key_PageUp: return kTeclaRePag;
        case Qt::Key_PageDown: return kTeclaAvPag;
        case Qt::Key_End: return 35;
        case Qt::Key_Home: return 36;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return kTeclaArriba;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return kTeclaAbajo;
        case Qt::Key_Insert: return kTeclaInsert;
        case Qt::Key_Delete: return kTeclaSupr;
        case Qt::Key_Help: return 47;
        case Qt::Key_Super_L: return 91;
        case Qt::Key_Super_R: return 92;
        case Qt::Key_Menu: return 93;
        // Any key not listed gives 0, and the handlers treat it as no key.
        default: return 0;
    }
}

// Shift 1, Ctrl 2, Alt 4.
int EstadoShift(const QKeyEvent& evento) {
    // The bits add up: Ctrl+Shift gives 3.
    int shift = 0;
    if (evento.modifiers() & Qt::ShiftModifier) shift |= 1;
    if (evento.modifiers() & Qt::ControlModifier) shift |= 2;
    if (evento.modifiers() & Qt::AltModifier) shift |= 4;
    return shift;
}

}  // namespace

bool Lib_FrmCons3::eventFilter(QObject* watched, QEvent* event) {
    // The watched object's position among the search boxes, or -1 for the list and the buttons.
    const auto caja = std::find(CmbSearch.begin(), CmbSearch.end(), watched);
    const int indice = caja == CmbSearch.end() ? -1 : static_cast<int>(caja - CmbSearch.begin());
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto& tecla = static_cast<const QKeyEvent&>(*event);
            int codigo = CodigoTecla(tecla);
            const int shift = EstadoShift(tecla);
            // F12 goes to Form_KeyDown first. If it takes the key by setting the code to 0, the
            // event is eaten. Otherwise the key goes on to the list or box handlers.
            if (codigo == kTeclaF12) {
                Form_KeyDown(codigo, shift);
                if (codigo == 0) return true;
            }
            // ManejaTeclaLista's return value decides whether Qt still delivers the key to the
            // list.
            if (watched == ListView1) return ManejaTeclaLista(codigo, shift);
            if (indice >= 0) return ManejaTeclaCaja(indice, codigo, shift);
            break;
        }
        // Focus changes matter only for search boxes, which change colour.
        case QEvent::FocusIn:
            if (indice >= 0) CmbSearch_GotFocus(indice);
            break;
        case QEvent::FocusOut:
            if (indice >= 0) CmbSearch_LostFocus(indice);
            break;
        default: break;
    }
    // Every other event, and keys on the buttons, take Qt's default path.
    return QDialog::eventFilter(watched, event);
}

// ---- Stock-shortage report ----------------------------------------------------------------

void Lib_FrmCons3::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    // F12 is taken only in articles queries. Elsewhere KeyCode stays as it was, so eventFilter
    // passes the key on.
    if (KeyCode != kTeclaF12 || !EsConsultaArticulos_) return;
    KeyCode = 0;
    try {
        InformaFaltante();
    } catch (...) {
        // An error while reporting goes to the error routine named "Form_KeyDown" instead of
        // propagating out of the key event.
        ManejaErrorEn("Form_KeyDown")(vb::CurrentError());
    }
}

// Offers to note the selected article in V_MV_FALTANTES. With no row (an
// empty list) there is nothing to report.
void Lib_FrmCons3::InformaFaltante() {
    const QTreeWidgetItem* fila = FilaSeleccionada();
    if (!fila) return;
    // An index of 0 from IndiceColumna gives empty text. A query without that column still asks,
    // with that part blank.
    const auto columna = [&](const char* titulo) {
        const int k = IndiceColumna(titulo);
        return k == 0 ? std::string() : TextoColumna(*fila, k);
    };
    const std::string codigo = columna("idarticulo");
    const std::string descripcion = columna("Descripcion");
    const std::string pregunta = "Desea informar el articulo " + vb::Trim(codigo) + " " + vb::Trim(descripcion) +
                                 std::string(vb::kCrLf) + "como un faltante de stock?";
    if (ui::MsgBox(pregunta, ui::vbQuestion + ui::vbYesNo, "Atención!") != ui::vbYes) return;
    foundation::DB_Dll& db = foundation::Db();
    // Each value is quoted through SqlText. The code is fitted to 25 characters by AjustaAncho,
    // and the time is the current moment as text.
    std::string sql = "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(" +
                      foundation::SqlText(vb::CStr(vb::Variant(vb::Now()))) + "," +
                      foundation::SqlText(funciones_.AjustaAncho(codigo, 25)) + "," +
                      foundation::SqlText(vb::Trim(descripcion)) + "," + foundation::SqlText(db.gUsuario) + ")";
    // The insert runs only after the operator answers Yes.
    db.EjecutaConsultaSQL(sql);
}

// ---- Unloading ----------------------------------------------------------------------------

void Lib_FrmCons3::Form_Unload() {
    // descargado_ makes unloading run once, even though MuestraLista calls Form_Unload directly.
    if (descargado_) return;
    descargado_ = true;
    try {
        // Widths are saved only when GrabarCfg is set. A save error is shown as critical, and the
        // rest of the unload still runs.
        if (GrabarCfg) GrabarAnchosColumnas();
    } catch (...) {
        ui::MsgBox(vb::CurrentError().Description(), ui::vbCritical, kTituloAviso);
    }
    // As in Form_Load, ItemActual is cleared before clear() deletes the rows it could point to.
    ItemActual = nullptr;
    ListView1->clear();
}

}  // namespace lookup
