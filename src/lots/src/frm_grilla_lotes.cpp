// FrmGrillaLotes: the controls and in-cell editing of the two lot dialogs.
#include "lots/frm_grilla_lotes.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "documents/cls_cmn_cptes.h"
#include "entrygrids/auxiliares.h"
#include "entrygrids/edicion.h"
#include "foundation/comunes.h"
#include "foundation/db_dll.h"
#include "helpers/helpers.h"
#include "ui/flexgrid.h"
#include "ui/msgbox.h"
#include "vb/conv.h"
#include "vb/error.h"
#include "vb/steps.h"
#include "vb/text.h"

namespace lots {

namespace {

// Maximum length the cell editor accepts when the current column holds a lot or serial code rather
// than a quantity (see Text_Propiedades).
constexpr int kLargoCodigo = 25;

// The sums are of quantities kept with four decimals; two sums that differ
// by less than half of the last decimal are the same quantity.
constexpr double kTolerancia = 0.00005;

// Indexed by toolbar position: entry i becomes the tooltip of button i+1, and Toolbar1_ButtonClick
// treats 1 as fill down, 2 as blank down and any other index through ToolbarOtroBoton.
constexpr const char* kTooltips[] = {
    "Llenar las demas celdas con el valor de las seleccionadas",
    "Blanquear las Celdas a partir de la celda seleccionada",
    "Proponer Automaticamente",
};
// Parallel to kTooltips; CrearControles reads the first `botones` entries of both, and each array
// has three entries.
constexpr QStyle::StandardPixmap kIconos[] = {QStyle::SP_ArrowDown, QStyle::SP_DialogResetButton,
                                              QStyle::SP_BrowserReload};

// Appended after kSupera or kEsMenor, on a new line, to form the yes/no question in
// AjustaCantidadPedida.
constexpr const char* kPreguntaAjuste = "¿Desea Ajustar la Cantidad Solicitada en el Formulario?";
constexpr const char* kSupera =
    "La suma de las cantidades Informadas, supera a la solicitada en el Formulario de Carga de Datos";
constexpr const char* kEsMenor =
    "La suma de las cantidades Informadas, Es Menor a la solicitada en el Formulario de Carga de Datos";
// Followed by the requested quantity, in AjustaCantidadPedida, when the user declines to adjust
// it.
constexpr const char* kDebeAjustar = "Debe Ajustar la suma de las cantidades a :";
constexpr const char* kCantidadNoNumerica = "La Cantidad debe ser un Número";
constexpr const char* kCantidadDemasiadoGrande = "La Cantidad es un número demasiado grande";
// A fragment: MotivoCantidad returns these reasons, and AvisaCantidadInadmisible appends them
// after the article and quantity.
constexpr const char* kCantidadNoPositiva = "debe ser Mayor a Cero";
constexpr const char* kCantidadNoEntera =
    "cada unidad lleva su propio Número de Serie o Talle, y la Cantidad debe ser Entera";
constexpr const char* kDemasiadasUnidades = "se carga una fila por unidad, y no pueden ser más de 10.000";
// Ties the message text to the constant, so changing the limit without the message fails to
// compile.
static_assert(FrmGrillaLotes::kMaxFilasPorUnidad == 10000, "the message names the limit");
// Shown by AvisaCodigoInvalido whenever CodigoValido rejects a code.
constexpr const char* kCodigoInvalido =
    "Un Número de Lote o de Serie no puede contener los caracteres \"|\" ni \"\xC3\xBF\"";

// Converts UTF-8 bytes to a QString, passing the size explicitly so that embedded null bytes are
// kept.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

using helpers::AlUsuario;

}  // namespace

// Form_Load runs after CrearControles, so the form preparation and configuration see the finished
// set of child widgets.
FrmGrillaLotes::FrmGrillaLotes(const char* nombre, const char* titulo, const char* textoAceptar, int botones,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(nombre);
    setWindowTitle(QString::fromUtf8(titulo));
    setWindowFlag(Qt::Dialog, true);
    CrearControles(textoAceptar, botones);
    Form_Load();
}

FrmGrillaLotes::~FrmGrillaLotes() {
    // The view reads the grid: it goes first.
    delete vista_;
    vista_ = nullptr;
}

// Builds the controls top to bottom: label, toolbar with `botones` buttons, grid view, and the
// Aceptar/Cancelar row; every signal goes through AlUsuario.
void FrmGrillaLotes::CrearControles(const char* textoAceptar, int botones) {
    auto* columna = new QVBoxLayout(this);

    lblArticulo_ = new QLabel(QString::fromUtf8("Artículo-Descripción"), this);
    lblArticulo_->setObjectName("lblArticulo");
    columna->addWidget(lblArticulo_);

    Toolbar1_ = new QToolBar(this);
    Toolbar1_->setObjectName("Toolbar1");
    // Each action captures its 1-based index, so the click handler receives 1, 2 or 3.
    for (int i = 0; i < botones; ++i) {
        QAction* boton = Toolbar1_->addAction(style()->standardIcon(kIconos[i]), QString());
        boton->setObjectName(QString("Toolbar1_Boton%1").arg(i + 1));
        boton->setToolTip(QString::fromUtf8(kTooltips[i]));
        const int indice = i + 1;
        connect(boton, &QAction::triggered, this, [this, indice] { AlUsuario([&] { Toolbar1_ButtonClick(indice); }); });
    }
    columna->addWidget(Toolbar1_);

    MSFlexGrid1_ = new ui::FlexGrid(this);
    MSFlexGrid1_->setObjectName("MSFlexGrid1");
    // The view shows the FlexGrid model; stretch factor 1 gives it all extra height.
    vista_ = new ui::FlexGridView(*MSFlexGrid1_, this);
    vista_->setObjectName("MSFlexGrid1View");
    columna->addWidget(vista_, 1);

    auto* fila = new QHBoxLayout();
    fila->addStretch(1);
    CmdAceptar_ = new QPushButton(QString::fromUtf8(textoAceptar), this);
    CmdAceptar_->setObjectName("CmdAceptar");
    CmdCancelar_ = new QPushButton(QString::fromUtf8("&Cancelar"), this);
    CmdCancelar_->setObjectName("CmdCancelar");
    fila->addWidget(CmdAceptar_);
    fila->addWidget(CmdCancelar_);
    columna->addLayout(fila);

    // The editor floats over the grid, outside the layout.
    TxtEdit_ = new QLineEdit(this);
    TxtEdit_->setObjectName("TxtEdit");
    TxtEdit_->hide();
    // Routes the editor's key presses to eventFilter, which turns them into the KeyDown/KeyPress
    // handlers.
    TxtEdit_->installEventFilter(this);

    connect(CmdAceptar_, &QPushButton::clicked, this, [this] { AlUsuario([this] { CmdAceptar_Click(); }); });
    connect(CmdCancelar_, &QPushButton::clicked, this, [this] { AlUsuario([this] { CmdCancelar_Click(); }); });
    // KeyAscii is passed by reference, so the handler can change the key it received.
    connect(MSFlexGrid1_, &ui::FlexGrid::KeyPress, this,
            [this](int& KeyAscii) { AlUsuario([&] { MSFlexGrid1_KeyPress(KeyAscii); }); });
    connect(MSFlexGrid1_, &ui::FlexGrid::GotFocus, this, [this] { AlUsuario([this] { MSFlexGrid1_GotFocus(); }); });
    connect(MSFlexGrid1_, &ui::FlexGrid::LeaveCell, this, [this] { AlUsuario([this] { MSFlexGrid1_LeaveCell(); }); });

    resize(560, 360);
}

void FrmGrillaLotes::Form_Load() {
    // A failure in PreparaFormulario does not stop the load, whereas ConfiguraFormulario runs
    // unguarded.
    vb::IgnoreErrors([this] { helpers::gFunciones().PreparaFormulario(this, false); });
    foundation::ConfiguraFormulario(this);
}

// Each editor key is first offered, as a key code, to TxtEdit_KeyDown; if that takes it, the event
// is consumed. Otherwise, a single printable character goes through TxtEdit_KeyPress. If it comes
// back unchanged, Qt inserts it normally. If it was changed to another code, the replacement is
// inserted instead. If it was changed to 0, it is swallowed.
bool FrmGrillaLotes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TxtEdit_ && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        bool tomada = false;
        AlUsuario([&] {
            int keyCode = ui::VbKeyCode(tecla->key());
            if (keyCode != 0 && TxtEdit_KeyDown(keyCode, ui::VbShift(tecla->modifiers()))) {
                tomada = true;
                return;
            }
            const QString texto = tecla->text();
            // Control characters and multi-character text fall through to Qt's own handling.
            if (texto.size() != 1 || texto.at(0).unicode() < 32) return;
            const int original = texto.at(0).unicode();
            int keyAscii = original;
            TxtEdit_KeyPress(keyAscii);
            if (keyAscii == original) return;
            if (keyAscii != 0) TxtEdit_->insert(QString(QChar(keyAscii)));
            tomada = true;
        });
        return tomada;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Buttons -----------------------------------------------------------------

void FrmGrillaLotes::CmdCancelar_Click() { hide(); }

// ---- In-cell editing -----------------------------------------------------------

bool FrmGrillaLotes::EditorVisible() const { return TxtEdit_->isVisibleTo(this); }

std::string FrmGrillaLotes::DataField(const QLineEdit& Edt) { return entrygrids::DataField(Edt); }

// The data-field tag is what CampoValida later reads through DataField to choose between quantity
// and code validation; quantities get no length limit, codes get kLargoCodigo.
void FrmGrillaLotes::Text_Propiedades(QLineEdit& Edt, long Columna) {
    const bool cantidad = EsColumnaCantidad(Columna);
    Edt.setProperty(entrygrids::kPropDataField, QString::fromUtf8(cantidad ? kCeldaCantidad : ""));
    Edt.setMaxLength(cantidad ? entrygrids::kSinLimite : kLargoCodigo);
}

// The current cell's rectangle mapped from viewport to dialog coordinates, because the editor is a
// child of the dialog; an empty rectangle results when the view has no index for the cell.
QRect FrmGrillaLotes::RectanguloDeCelda() const {
    const ui::FlexGrid& grilla = *MSFlexGrid1_;
    const QModelIndex indice = vista_->IndexOf(grilla.Row(), grilla.Col());
    if (!indice.isValid()) return {};
    const QRect celda = vista_->visualRect(indice);
    return QRect(vista_->viewport()->mapTo(this, celda.topLeft()), celda.size());
}

// Scrolls by a single scrollbar step per call when the current cell's bottom edge lies below the
// visible viewport.
void FrmGrillaLotes::ControlaDesplazamiento() {
    const ui::FlexGrid& grilla = *MSFlexGrid1_;
    const QModelIndex indice = vista_->IndexOf(grilla.Row(), grilla.Col());
    if (!indice.isValid()) return;
    if (vista_->visualRect(indice).bottom() > vista_->viewport()->height()) {
        QScrollBar* barra = vista_->verticalScrollBar();
        barra->setValue(barra->value() + 1);
    }
}

// Opens the editor over the current cell. KeyAscii 0 to 32 (control keys and space) keeps the cell
// text with the cursor at its end. Any other character replaces the text: typing '5' on a cell
// holding "12" starts the edit with "5".
void FrmGrillaLotes::MsflexGridEdt(ui::FlexGrid& Grilla, QLineEdit& Edt, int& KeyAscii) {
    // The grid keeps the user out of its fixed rows and columns.
    if (Grilla.Row() < Grilla.FixedRows() || Grilla.Col() < Grilla.FixedCols()) return;
    if (!CeldaEditable(Grilla)) return;
    Text_Propiedades(Edt, Grilla.Col());
    if (KeyAscii >= 0 && KeyAscii <= 32) {
        Edt.setText(Q(Grilla.Text()));
        Edt.setCursorPosition(static_cast<int>(Edt.text().size()));
    } else {
        Edt.setText(QString(QChar(KeyAscii)));
        Edt.setCursorPosition(1);
    }
    // Only the dialog's own grid has a known rectangle to place the editor on.
    if (&Grilla == MSFlexGrid1_) Edt.setGeometry(RectanguloDeCelda());
    Edt.show();
    Edt.raise();
    ControlaDesplazamiento();
    Edt.setFocus();
}

// Calling MSFlexGrid1_GotFocus a second time, when Qt does deliver the focus event, does nothing
// because the editor is already hidden.
void FrmGrillaLotes::DarFocoAGrilla() {
    vista_->setFocus();
    // Without an active window Qt only records the focus; the write-back
    // must not depend on it.
    MSFlexGrid1_GotFocus();
}

// Builds the steps for the key and runs them in order, stopping at the first step the handler does
// not let go on. On Escape the editor is hidden before the grid takes focus, so the GotFocus
// write-back finds it hidden and the typed text is discarded. On Up, Down and Return the grid
// takes focus first, which writes the text back, before the cursor moves.
void FrmGrillaLotes::EditKeyCode(ui::FlexGrid& Grilla, QLineEdit& Edt, int& KeyCode, int /*Shift*/) {
    std::vector<vb::Step> pasos;
    switch (KeyCode) {
    case ui::vk::Escape:
        pasos.push_back([&] { Edt.hide(); });
        pasos.push_back([this] { DarFocoAGrilla(); });
        break;
    case ui::vk::Up:
        pasos.push_back([this] { DarFocoAGrilla(); });
        pasos.push_back([] { ui::DoEvents(); });
        pasos.push_back([&] {
            // Never moves into the fixed header rows.
            if (Grilla.Row() > Grilla.FixedRows()) Grilla.SetRow(Grilla.Row() - 1);
        });
        break;
    case ui::vk::Down:
        pasos.push_back([this] { DarFocoAGrilla(); });
        pasos.push_back([] { ui::DoEvents(); });
        // The column stays: the user goes on typing in the same column.
        pasos.push_back([&] {
            if (Grilla.Row() < Grilla.Rows() - 1) Grilla.SetRow(Grilla.Row() + 1);
        });
        break;
    case ui::vk::Return:
        pasos.push_back([this] { DarFocoAGrilla(); });
        pasos.push_back([] { ui::DoEvents(); });
        pasos.push_back([&] {
            // Only a grid whose name matches passes UltimaColumna() as the column that moves on
            // with Enter; any other grid passes 0.
            const bool propia = vb::Equals(Grilla.objectName().toStdString(), "msflexgrid1");
            MueveConEnter(Grilla, propia ? UltimaColumna() : 0);
        });
        break;
    default: break;
    }
    // Runs for every key, including ones no case handles.
    pasos.push_back([&] {
        if (&Grilla == MSFlexGrid1_) ControlaDesplazamiento();
    });
    // Errors numbered as ErrorPasadoPorAlto accepts let the remaining steps go on; any other error
    // goes to the standard report, whose answer decides.
    const vb::ErrorHandler manejador = [this, informa = foundation::Tratamiento("EditKeyCode")](const vb::Error& error) {
        return ErrorPasadoPorAlto(error.Number()) ? vb::kAnswerGoOn : informa(error);
    };
    for (const vb::Step& paso : pasos) {
        if (!vb::RunStep(paso, manejador)) return;
    }
}

bool FrmGrillaLotes::ErrorPasadoPorAlto(long Numero) const { return Numero == vb::kErrInvalidCall; }

// Resets rechazada_, which is the result TxtEdit_KeyDown and TerminaEdicionPendiente read.
// Quantities must parse and then pass the dialog's PruebaCantidad; codes must pass CodigoValido.
// The message is shown in a last, separate step.
void FrmGrillaLotes::CampoValida(QLineEdit& Edt) {
    rechazada_ = false;
    std::string valor;
    std::string tipo;
    std::string mensaje;
    vb::RunSteps(
        {
            [&] {
                valor = vb::Trim(Edt.text().toStdString());
                tipo = vb::Trim(DataField(Edt));
            },
            [&] {
                if (vb::Equals(tipo, kCeldaCantidad)) {
                    mensaje = ProblemaDeCantidad(valor);
                    if (mensaje.empty()) mensaje = PruebaCantidad(valor);
                    rechazada_ = !mensaje.empty();
                    return;
                }
                if (!CodigoValido(valor)) {
                    rechazada_ = true;
                    return;
                }
                ui::FlexGrid& grilla = *MSFlexGrid1_;
                // A valid code typed in the first data row is written to the cell at once and
                // reported through CodigoEscritoEnFila1.
                if (grilla.Row() == 1) {
                    grilla.SetTextMatrix(grilla.Row(), grilla.Col(), valor);
                    CodigoEscritoEnFila1();
                }
            },
            [&] {
                if (!mensaje.empty()) ui::MsgBox(mensaje, ui::vbCritical | ui::vbOKOnly, kTituloAviso);
                else if (rechazada_) AvisaCodigoInvalido();
            },
        },
        foundation::Tratamiento("CampoValida"));
}

// ---- Events --------------------------------------------------------------------

void FrmGrillaLotes::MSFlexGrid1_KeyPress(int& KeyAscii) { MsflexGridEdt(*MSFlexGrid1_, *TxtEdit_, KeyAscii); }

// Writes the editor text into the current cell and hides the editor; LeaveCell uses the same path,
// so leaving a cell with the mouse also keeps the text.
void FrmGrillaLotes::MSFlexGrid1_GotFocus() {
    if (!EditorVisible()) return;
    MSFlexGrid1_->SetText(TxtEdit_->text().toStdString());
    TxtEdit_->hide();
}

void FrmGrillaLotes::MSFlexGrid1_LeaveCell() { MSFlexGrid1_GotFocus(); }

// Returning true makes eventFilter consume the key. When the value is rejected, no move happens
// and the editor stays open.
bool FrmGrillaLotes::TxtEdit_KeyDown(int& KeyCode, int Shift) {
    if (!helpers::gTeclado().TeclaFinEdicion(KeyCode)) return false;
    CampoValida(*TxtEdit_);
    if (!rechazada_) EditKeyCode(*MSFlexGrid1_, *TxtEdit_, KeyCode, Shift);
    return true;
}

void FrmGrillaLotes::TxtEdit_KeyPress(int& KeyAscii) { helpers::gTeclado().FiltraTecla(TxtEdit_, KeyAscii); }

// Buttons 1 and 2 write to every row below the current one in the current column, leaving the
// current row and rows above untouched. With 6 rows and the cursor on row 3, rows 4 and 5 change.
// Button 1 copies the trimmed cell text; button 2 writes TextoBlanqueado.
void FrmGrillaLotes::Toolbar1_ButtonClick(int Index) {
    ui::FlexGrid& grilla = *MSFlexGrid1_;
    if (Index != 1 && Index != 2) {
        ToolbarOtroBoton(Index);
        return;
    }
    if (!ToolbarActua(grilla)) return;
    const std::string valor = Index == 1 ? vb::Trim(grilla.Text()) : TextoBlanqueado();
    for (int fila = grilla.Row() + 1; fila < grilla.Rows(); ++fila) grilla.SetTextMatrix(fila, grilla.Col(), valor);
}

// ---- Quantity routines ---------------------------------------------------------

double FrmGrillaLotes::SumaFilas(long MenosCual) const {
    // Adds the quantity column over the data rows from 1, skipping row MenosCual; since no data
    // row is numbered -1, passing -1 skips none.
    const ui::FlexGrid& grilla = *MSFlexGrid1_;
    double suma = 0;
    for (int fila = 1; fila < grilla.Rows(); ++fila) {
        if (fila == MenosCual) continue;
        suma += helpers::gFunciones().TextoADoble(grilla.TextMatrix(fila, ColumnaCantidad()));
    }
    return suma;
}

// Stays false if computing the sum or the requested quantity raises an error.
bool FrmGrillaLotes::ValidaCantidadCantidadPedida() {
    bool iguales = false;
    vb::RunStep([&] { iguales = EsCero(SumaFilas(-1) - CantidadPedida()); },
                foundation::Tratamiento(std::string()));
    return iguales;
}

// Equality is tested against CantidadPedida(), while the branch is chosen against the Cantidad
// argument. With a sum over the requested amount, the user may raise Cantidad to the sum (10
// requested, 12 entered, answering yes sets Cantidad to 12). With a sum under it and MostrarForm
// false, only avisoMenor is shown and nothing is asked. A refusal ends with the required amount.
bool FrmGrillaLotes::AjustaCantidadPedida(double& Cantidad, bool MostrarForm, const std::string& avisoMenor) {
    if (ValidaCantidadCantidadPedida()) return true;
    const double suma = SumaFilas(-1);
    const auto pregunta = [](const char* texto) {
        return ui::MsgBox(std::string(texto) + "\r\n" + kPreguntaAjuste, ui::vbYesNo | ui::vbQuestion,
                          kTituloPregunta);
    };
    if (suma > Cantidad) {
        if (pregunta(kSupera) == ui::vbYes) {
            Cantidad = suma;
            return true;
        }
    } else {
        if (!MostrarForm) {
            ui::MsgBox(avisoMenor, ui::vbInformation, kTituloPregunta);
            return false;
        }
        if (pregunta(kEsMenor) == ui::vbYes) {
            Cantidad = suma;
            return true;
        }
    }
    ui::MsgBox(kDebeAjustar + vb::CStr(Cantidad), ui::vbCritical, kTituloAviso);
    return false;
}

// Returns false, leaving the editor open, when the pending value is rejected; otherwise the value
// is written back.
bool FrmGrillaLotes::TerminaEdicionPendiente() {
    if (!EditorVisible()) return true;
    CampoValida(*TxtEdit_);
    if (rechazada_) return false;
    MSFlexGrid1_GotFocus();
    return true;
}

// Checks each row's quantity text, moves the cursor to the first one that fails and reports it;
// blank cells pass.
bool FrmGrillaLotes::CantidadesLegibles() {
    ui::FlexGrid& grilla = *MSFlexGrid1_;
    for (int fila = 1; fila < grilla.Rows(); ++fila) {
        const std::string problema = ProblemaDeCantidad(grilla.TextMatrix(fila, ColumnaCantidad()));
        if (problema.empty()) continue;
        grilla.MoveToCell(fila, ColumnaCantidad());
        ui::MsgBox(problema, ui::vbCritical | ui::vbOKOnly, kTituloAviso);
        return false;
    }
    return true;
}

// ---- Helpers -------------------------------------------------------------------

std::string FrmGrillaLotes::ProblemaDeCantidad(const std::string& valor) {
    // Blank counts as no quantity; the checks go from "is it a number" to "can it be stored".
    if (vb::Trim(valor).empty()) return {};
    if (!helpers::gFunciones().EsNumero(valor)) return kCantidadNoNumerica;
    if (!entrygrids::NumeroGuardable(valor)) return kCantidadDemasiadoGrande;
    return {};
}

// The negated comparison also rejects NaN. With SoloEnteras, 2.5 gives kCantidadNoEntera; with
// FilaPorUnidad, 10000 passes and 10001 gives kDemasiadasUnidades.
std::string FrmGrillaLotes::MotivoCantidad(double Cantidad, bool FilaPorUnidad, bool SoloEnteras) {
    if (!(Cantidad > 0)) return kCantidadNoPositiva;
    if (SoloEnteras && std::trunc(Cantidad) != Cantidad) return kCantidadNoEntera;
    if (FilaPorUnidad && Cantidad > kMaxFilasPorUnidad) return kDemasiadasUnidades;
    return {};
}

void FrmGrillaLotes::AvisaCantidadInadmisible(const std::string& Articulo, double Cantidad,
                                              const std::string& Motivo) {
    ui::MsgBox("La Cantidad " + vb::CStr(Cantidad) + " del Artículo " + Articulo + " no puede cargarse: " + Motivo,
               ui::vbCritical | ui::vbOKOnly, kTituloAviso);
}

// An empty code passes.
bool FrmGrillaLotes::CodigoValido(const std::string& codigo) {
    return codigo.find('|') == std::string::npos && codigo.find(vb::kChr255) == std::string::npos;
}

void FrmGrillaLotes::AvisaCodigoInvalido() { ui::MsgBox(kCodigoInvalido, ui::vbCritical | ui::vbOKOnly, kTituloAviso); }

// With the tolerance of 0.00005, a difference of 0.00004 counts as zero and 0.0001 does not.
bool FrmGrillaLotes::EsCero(double cantidad) { return std::fabs(cantidad) < kTolerancia; }

long FrmGrillaLotes::AnchoDeLetras(int letras) const { return entrygrids::AnchoX(*this, letras); }

long FrmGrillaLotes::AnchoDeTexto(const std::string& texto) const { return entrygrids::TextWidth(*this, texto); }

// Returns the index of the new last row: with 3 rows, it grows to 4 and returns 3.
int FrmGrillaLotes::AgregaFila() {
    MSFlexGrid1_->SetRows(MSFlexGrid1_->Rows() + 1);
    return MSFlexGrid1_->Rows() - 1;
}

// Created on first use and owned by the dialog for its lifetime.
documents::ClsCmnCptes& FrmGrillaLotes::CmnCptes() {
    if (!cmnCptes_) cmnCptes_ = std::make_unique<documents::ClsCmnCptes>();
    return *cmnCptes_;
}

}  // namespace lots
