// FrmConsComprobantes: modes and sources, the columns by document type, the
// rows and their images, sorting, and the accept and cancel steps.
#include "lookup/frm_cons_comprobantes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "db/adodb.h"
#include "foundation/comunes.h"
#include "foundation/configuracion.h"
#include "foundation/db_dll.h"
#include "foundation/sql_literal.h"
#include "helpers/helpers.h"
#include "lookup_internal.h"
#include "vb/conv.h"
#include "vb/steps.h"
#include "vb/text.h"

namespace lookup {

using detail::Tratamiento;

namespace {

// Each item keeps its image index under this role in column 0, where IndiceImagen reads it back; 0
// means the row got no image.
constexpr int kRolImagen = Qt::UserRole;  // the item's image index
// Key code handed to ListView1_KeyDown when Return or Enter reaches the list; only this code makes
// it accept.
constexpr int kTeclaEnter = 13;

// Every group of type codes below is tested through this one helper, so TC is compared however the
// helper compares list entries.
bool EsUno(const std::string& tc, const std::vector<std::string>& codigos) {
    return helpers::gFunciones().EstaEnLista(tc, codigos);
}

// Codes whose rows carry the complement in the "ID" column.
bool GrupoId(const std::string& tc) {
    // These codes share one column layout in Encolumnar and one result mapping in
    // CmdAceptar_Click: the number comes from column 1 and the complement from column 2.
    return EsUno(tc, {"OT", "FC", "RM", "ND", "NC", "NCFP", "OP", "NP", "FP", "GF"});
}

// Supplier-side codes: the "PROVEEDOR" column.
bool GrupoProveedor(const std::string& tc) {
    // Supplier-side codes: column 2 holds the supplier, which lands in Proveedor on accept. RMC is
    // also listed, but SentenciaOrigen tests its pending mode first.
    return EsUno(tc, {"FCC", "NCC", "NCCP", "NDC", "RMC", "NCPE", "NDPR"});
}

// Reads the configuration key into a scratch string and answers whether the value read equals
// "SI"; used for the reference, cash-note and partial-delivery switches.
bool EsSi(const char* clave) {
    std::string aux;
    return vb::Equals(foundation::Cfg(clave, aux), "SI");
}

// A field's value as text, Null as "".
std::string Valor(const adodb::Recordset& rs, const char* campo) {
    return vb::TextOf(helpers::gFunciones().ValorCampo(rs.Fields(campo)));
}

// A field read as a truth value; Null is false.
bool Verdadero(const adodb::Recordset& rs, const char* campo) {
    const vb::Variant valor = rs.Fields(campo).Value();
    // Empty and Null count as false before any conversion is tried.
    if (valor.IsEmpty() || valor.IsNull()) return false;
    if (valor.IsBool()) return std::get<bool>(valor.Get());
    if (valor.IsNumber()) return vb::CDbl(valor) != 0;
    // Text is trimmed first, so " 1 " reads as 1 and is true, while "0" or "No" gives 0 and is
    // false.
    const std::string texto = vb::Trim(vb::TextOf(valor));
    return vb::Equals(texto, "True") || vb::Equals(texto, "Verdadero") || vb::Val(texto) != 0;
}

// The filter without the keyword WHERE that may open it (any case, after
// blanks); "where" anywhere else, in a value or a name, stays.
std::string SinWhereInicial(const std::string& filtro) {
    // Example: "  WHERE CUENTA = 1" gives " CUENTA = 1"; "WhereHouse = 2" stays whole because the
    // keyword runs into a name; "where" alone gives "".
    const std::string resto = vb::LTrim(filtro);
    constexpr std::string_view kWhere = "where";
    if (!vb::StartsWith(resto, kWhere)) return filtro;
    if (resto.size() > kWhere.size()) {
        const auto siguiente = static_cast<unsigned char>(resto[kWhere.size()]);
        // The byte right after the keyword decides: a letter, digit, underscore or non-ASCII byte
        // continues an identifier, so the filter comes back untouched.
        if (std::isalnum(siguiente) || siguiente == '_' || siguiente >= 0x80) return filtro;  // a longer name
    }
    // The blanks before the keyword go with it; what follows, its leading blank included, is kept.
    return resto.substr(kWhere.size());
}

}  // namespace

// ---- ImageList -------------------------------------------------------------------------

void ImageList::Add(std::string tag, QIcon icon) { images_.emplace_back(std::move(tag), std::move(icon)); }

const std::string& ImageList::Tag(int index) const {
    // Indices are 1-based in the order tags were added; one outside 1..Count raises a standard
    // error under the name "ImageList" instead of returning.
    if (index < 1 || index > Count()) vb::RaiseStandard(35600, {}, "ImageList");
    return images_[static_cast<std::size_t>(index - 1)].first;
}

QIcon ImageList::Icon(int index) const {
    // Unlike Tag, an out-of-range index, including 0 for a row without image, quietly yields an
    // empty icon.
    return index < 1 || index > Count() ? QIcon() : images_[static_cast<std::size_t>(index - 1)].second;
}

// ---- The form ----------------------------------------------------------------------------

FrmConsComprobantes::FrmConsComprobantes(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmConsComprobantes");
    setWindowTitle(QStringLiteral("Consulta de Comprobantes"));
    resize(760, 420);

    // Only the tags and their order matter to the code.
    const std::pair<const char*, QStyle::StandardPixmap> imagenes[] = {
        {"PR", QStyle::SP_FileDialogInfoView},     {"Anulado", QStyle::SP_DialogCancelButton},
        {"Aprobado", QStyle::SP_DialogApplyButton}, {"FC", QStyle::SP_FileDialogDetailedView},
        {"NC", QStyle::SP_ArrowLeft},               {"ND", QStyle::SP_ArrowRight},
        {"OT", QStyle::SP_DriveHDIcon},             {"Generico", QStyle::SP_FileIcon},
        {"T3", QStyle::SP_DirIcon},                 {"OC", QStyle::SP_FileDialogContentsView},
        {"OCG", QStyle::SP_MessageBoxWarning},
    };
    // Tags are added in array order, so "PR" is 1, "Generico" 8 and "OCG" 11; ObtieneIndiceImagen
    // and the indices stored in items rely on this order.
    for (const auto& [tag, icono] : imagenes) ImageList1.Add(tag, style()->standardIcon(icono));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    // Items never have children: the tree serves as a flat report list.
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // No in-place editing; the label-edit handlers refuse edits as well.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Built-in sorting stays off so rows keep the query's ORDER BY until a header click calls
    // ListView1_ColumnClick.
    ListView1->setSortingEnabled(false);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setStretchLastSection(false);
    // Key presses arrive at the list and mouse events at its viewport, so both filters are needed
    // to catch Enter and double clicks.
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int seccion) { ListView1_ColumnClick(seccion + 1); });

    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName("CmdAceptar");
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    CmdCancelar->setObjectName("CmdCancelar");
    // Neither is the default button: Enter belongs to the list.
    for (QPushButton* boton : {CmdAceptar, CmdCancelar}) {
        boton->setAutoDefault(false);
        boton->setDefault(false);
    }
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(CmdAceptar);
    botones->addWidget(CmdCancelar);
    auto* forma = new QVBoxLayout(this);
    forma->addWidget(ListView1, 1);
    forma->addLayout(botones);
}

void FrmConsComprobantes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading runs on the first show only; a picker hidden and shown again keeps its rows.
    // ConsultaComprobante sets TC and Filtro before showing, so they are in place here.
    if (cargado_) return;
    cargado_ = true;
    Form_Load();
}

// Esc does not close the picker.
void FrmConsComprobantes::keyPressEvent(QKeyEvent* event) {
    // Swallowing Esc before QDialog sees it keeps the dialog from rejecting; the close box still
    // reaches reject.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

bool FrmConsComprobantes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        // Both Return and keypad Enter accept; the event is consumed so neither the list nor the
        // dialog handles it further.
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            ListView1_KeyDown(kTeclaEnter, static_cast<int>(tecla->modifiers()));
            return true;
        }
    }
    // A double click anywhere in the viewport accepts whatever row is selected, or none, in which
    // case NroComprobante comes back empty unless orders are ticked.
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ListView1_DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The close box unloads the picker as Cancelar does.
void FrmConsComprobantes::reject() { CmdCancelar_Click(); }

// ---- Loading -------------------------------------------------------------------------------

void FrmConsComprobantes::Form_Load() {
    // No routine name: the box's title carries none.
    const vb::ErrorHandler manejador = Tratamiento();
    adodb::Recordset rs;
    std::string sentencia;
    // One recordset and one handler serve the whole load; each step runs under the handler, and a
    // step it abandons ends the load with the list as far as it got.
    const bool siguio = vb::RunSteps(
        {
            [&] {
                ListView1->clear();
                ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
                // Cleared at the start of every load; only an OC code sets it again below.
                checkBoxes_ = false;
            },
            [&] {
                cfgUsaReferenciaPresupuestos_ = EsSi("UsaReferenciaPresupuestos");
                // Starts false; only a matching mode word turns it on.
                soloPendientes_ = false;
            },
            [&] {
                struct Modo {
                    const char* palabra;
                    const char* codigo;
                    bool pendientes;
                };
                static const Modo kModos[] = {
                    {"RM/PENDIENTES", "RM", true},          {"NP/PENDIENTES", "NP", true},
                    {"OT/PENDIENTES", "OT", true},          {"RM/PENDIENTES_COMPRAS", "RMC", true},
                    {"PR/PENDIENTES", "PR", true},          {"FC/ANTICIPOS", "FC", false},
                };
                // Example: "RM/PENDIENTES_COMPRAS" becomes "RMC" with pending rows only,
                // "FC/ANTICIPOS" becomes "FC" without. The loop does not stop on a match, but no
                // code equals a mode word, so at most one rewrite happens; a plain code passes
                // unchanged.
                for (const Modo& modo : kModos) {
                    if (!vb::Equals(TC, modo.palabra)) continue;
                    TC = modo.codigo;
                    if (modo.pendientes) soloPendientes_ = true;
                }
            },
            [&] {
                // Purchase orders are chosen by ticking; AgregarFila gives every OC row an
                // unticked box.
                if (vb::Equals(TC, "OC")) checkBoxes_ = true;
            },
            [&] { Encolumnar(); },
            [&] { helpers::gFunciones().PreparaFormulario(this, false); },
            [&] { foundation::ConfiguraFormulario(this); },
            [&] { sentencia = SentenciaOrigen(); },
            [&] { foundation::Db().AbrirRecordset(sentencia, rs); },
        },
        manejador);
    // A load abandoned before the recordset opened leaves the list empty.
    if (!siguio) return;

    // A recordset that could not be opened was reported where it failed; the
    // read below fails once more into the handler and is taken as no rows.
    bool hayFilas = false;
    // BOF on an empty recordset means no rows: the loop is skipped and the recordset is closed.
    if (!vb::RunStep([&] { hayFilas = !rs.BOF(); }, manejador)) return;
    while (hayFilas) {
        bool fin = true;
        // Each record takes three guarded steps, the end test, the row and the move; any abandoned
        // step returns without closing the recordset.
        if (!vb::RunStep([&] { fin = rs.EOF(); }, manejador)) return;
        if (fin) break;
        if (!AgregarFila(rs)) return;
        if (!vb::RunStep([&] { rs.MoveNext(); }, manejador)) return;
    }
    vb::RunStep([&] { foundation::Db().CierraRecordset(rs); }, manejador);
}

std::string FrmConsComprobantes::SentenciaOrigen() {
    // Type codes are stored in capitals; the server compares them without
    // regard to case, and so does this statement on any engine.
    const std::string T = foundation::SqlText(vb::UCase(helpers::gFunciones().AjustaAncho(vb::Trim(TC), 4)));
    // The filter is spliced in verbatim after " AND "; only the OC branch rewrites Filtro itself.
    const std::string& F = Filtro;
    // A filter of blanks counts as none, so the branches that test this add no dangling " AND ".
    const bool sinFiltro = vb::Trim(Filtro).empty();
    constexpr const char* kOrden = " ORDER BY IDCOMPROBANTE DESC";

    // Branch order matters: the RMC and OT pending modes are tested before the plain RMC and OT
    // branches below, which would otherwise take them.
    if (vb::Equals(TC, "RMC") && soloPendientes_) {
        // The caller must give a filter in this mode.
        return " SELECT CUENTA , ANULADA, Nombre, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM C_RemitosPendientes "
               "WHERE TC = " + T + " AND " + F + kOrden;
    }
    if (vb::Equals(TC, "RM") && soloPendientes_) {
        const std::string campos = " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe";
        // With a filter, "UsaRemitoContado" alone picks V_RemitosPendientes; without one it also
        // needs "EntregaParcialRemito" off, otherwise open notes come from V_MV_CPTE with
        // FINALIZADA = 0.
        const bool contado = EsSi("UsaRemitoContado");
        if (sinFiltro) {
            const bool parcial = EsSi("EntregaParcialRemito");
            if (contado && !parcial) return campos + " FROM V_RemitosPendientes WHERE TC = " + T + kOrden;
            return campos + " FROM V_MV_CPTE WHERE TC = " + T + " AND FINALIZADA = 0" + kOrden;
        }
        if (contado) return campos + " FROM V_RemitosPendientes WHERE TC = " + T + " AND " + F + kOrden;
        return campos + " FROM V_MV_CPTE WHERE TC = " + T + " AND " + F + "  AND FINALIZADA = 0" + kOrden;
    }
    // Third-party documents ignore both TC and Filtro: every row of the view is listed.
    if (vb::Equals(TC, "T3")) return "SELECT * FROM V_MV_CPTETERCEROS ORDER BY ID,IDCOMPROBANTE, IDCOMPLEMENTO";
    // These two come from the journal; the SECUENCIA = 1 condition applies only when there is no
    // filter.
    if (EsUno(TC, {"NCPE", "NDPR"})) {
        if (sinFiltro) {
            return "SELECT * FROM MV_ASIENTOS WHERE TC = " + T +
                   " AND SECUENCIA = 1 ORDER BY SUCURSAL, NUMERO, LETRA DESC";
        }
        return "SELECT * FROM MV_ASIENTOS WHERE TC = " + T + " AND " + F + " ORDER BY SUCURSAL, NUMERO, LETRA DESC ";
    }
    if (EsUno(TC, {"FCC", "NCC", "NCCP", "NDC", "RMC"})) {
        if (sinFiltro) return "SELECT * FROM C_MV_CPTE WHERE TC = " + T + kOrden;
        return "SELECT * FROM C_MV_CPTE WHERE TC = " + T + " AND " + F + kOrden + " ";
    }
    if (vb::Equals(TC, "OT") && soloPendientes_) {
        // The caller must give a filter in this mode.
        return " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento,ID,FECHA, Importe "
               "FROM V_OT_Pendientes WHERE TC = " + T + " AND " + F + kOrden;
    }
    if (vb::Equals(TC, "OT")) {
        const std::string select =
            " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, Importe "
            "FROM V_OT_Pendientes WHERE TC = " + T;
        // Plain OT reads the same pending view as its pending mode but also accepts an empty
        // filter.
        return sinFiltro ? select + " " + kOrden : select + " AND " + F + kOrden;
    }
    if (vb::Equals(TC, "NP") && soloPendientes_) {
        if (sinFiltro) {
            return " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe,FechaPreparacion "
                   "FROM V_MV_CPTE WHERE TC = " + T + " AND FINALIZADA = 0 and anulada = 0" + kOrden;
        }
        return " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, FechaPreparacion "
               "FROM V_MV_CPTE WHERE TC = " + T + " AND " + F + " AND FINALIZADA = 0 and anulada = 0" + kOrden;
    }
    if (vb::Equals(TC, "PR") && soloPendientes_) {
        const std::string campos =
            " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios";
        // Pending quotes come from V_PR_PENDIENTES without a filter, and from V_MV_CPTE, approved
        // and not finished, with one.
        if (sinFiltro) return campos + " FROM V_PR_PENDIENTES WHERE TC = " + T + " AND APROBADO = 1" + kOrden;
        return campos + " FROM V_MV_CPTE WHERE TC = " + T + " AND APROBADO = 1 AND " + F + " AND FINALIZADA = 0" +
               kOrden;
    }
    if (vb::Equals(TC, "OC")) {
        const std::string select =
            " SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, Garantia "
            "FROM C_MV_CPTE WHERE TC = " + T + " AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0)";
        if (sinFiltro) return select + kOrden;
        // Filtro itself is rewritten, so after loading the member no longer opens with WHERE.
        // Example: "WHERE CUENTA = '10'" ends the conditions with "(ANULADA = 0) AND  CUENTA =
        // '10'".
        Filtro = SinWhereInicial(Filtro);
        // A filter that was only the keyword becomes empty and adds no " AND ".
        return select + (vb::Trim(Filtro).empty() ? "" : " AND ") + Filtro + kOrden;
    }
    // Any other code, FC after "FC/ANTICIPOS" included, reads V_MV_CPTE newest document first,
    // complements ascending.
    if (sinFiltro) return "SELECT * FROM V_MV_CPTE WHERE TC = " + T + " ORDER BY IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC";
    return "SELECT * FROM V_MV_CPTE WHERE TC = " + T + " AND " + F + " ORDER BY  IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC  ";
}

// One list row: the image first, then the item, its text and its cells, each
// a statement of its own under the load's error handler. The amount always
// goes under "IMPORTE", the last column, whatever columns stand before it.
bool FrmConsComprobantes::AgregarFila(const adodb::Recordset& rs) {
    // Steps are collected first and run in order at the end, each under the handler; registration
    // order is order of effect, so image steps must precede agregar, which sets the icon from
    // imagen.
    const vb::ErrorHandler manejador = Tratamiento();
    using Paso = std::function<void()>;
    int imagen = 0;
    QTreeWidgetItem* item = nullptr;
    std::vector<Paso> pasos;
    // Taken from the columns Encolumnar laid out: 6 columns give 5, and 5 columns (no reference
    // column) give 4.
    const int ultima = ListView1->columnCount() - 1;
    auto celda = [&](int columna, std::function<std::string()> valor) {
        pasos.push_back([&item, columna, valor = std::move(valor)] {
            // When the item step failed and was passed over, item stays null and the row's cells
            // are skipped rather than written.
            if (item) item->setText(columna, QString::fromStdString(valor()));
        });
    };
    auto imagenSi = [&](const char* campo, const char* clave) {
        pasos.push_back([&, campo, clave] {
            // Each flag that holds overwrites imagen, so the last registered one that holds wins.
            if (Verdadero(rs, campo)) imagen = ObtieneIndiceImagen(clave);
        });
    };
    auto campo = [&rs](const char* nombre) { return [&rs, nombre] { return Valor(rs, nombre); }; };
    auto agregar = [&](const char* principal) {
        pasos.push_back([&] {
            item = new QTreeWidgetItem(ListView1);
            if (imagen > 0) item->setIcon(0, ImageList1.Icon(imagen));
            // Stored even when 0, so IndiceImagen can tell later which image the row got.
            item->setData(0, kRolImagen, imagen);
            if (checkBoxes_) item->setCheckState(0, Qt::Unchecked);
        });
        celda(0, campo(principal));
    };
    // The type's own image, found by TC; a code without its own tag, such as "RMC", falls back to
    // "Generico".
    auto imagenDeTC = [&] { pasos.push_back([&] { imagen = ObtieneIndiceImagen(TC); }); };

    if (vb::Equals(TC, "T3")) {
        agregar("ID");
        int i = 1;
        // Columns 1 to 5 follow the T3 layout of Encolumnar; T3 rows get no image and have no
        // IMPORTE column.
        for (const char* nombre : {"Fecha", "IdComprobante", "IdComplemento", "FECHAENVIADO", "FECHARECIBIDO"}) {
            celda(i++, campo(nombre));
        }
    } else if (EsUno(TC, {"FCC", "NCC", "NCCP", "NDC", "RMC"})) {
        imagenDeTC();
        imagenSi("Anulada", "Anulado");
        agregar("Fecha");
        celda(1, campo("IdComprobante"));
        celda(2, campo("Cuenta"));
        celda(3, campo("Nombre"));
        celda(ultima, campo("Importe"));
    } else if (EsUno(TC, {"NCPE", "NDPR"})) {
        imagenDeTC();
        agregar("Fecha");
        // The three parts are joined without separator in the COMPROBANTE column.
        celda(1, [&rs] { return Valor(rs, "Sucursal") + Valor(rs, "Numero") + Valor(rs, "Letra"); });
        celda(2, campo("Cuenta"));
        celda(3, [&rs] {
            // The name is read per row by a further query through DatosTabla on VT_PROVEEDORES,
            // keyed by the row's Cuenta.
            return vb::TextOf(foundation::Db().DatosTabla("VT_PROVEEDORES", Valor(rs, "Cuenta"), "RAZON_SOCIAL",
                                                          "Codigo", adodb::adBSTR, "", true));
        });
        celda(4, campo("Detalle"));
        celda(5, campo("Importe"));
    } else if (vb::Equals(TC, "PR")) {
        imagenDeTC();
        imagenSi("Anulada", "Anulado");
        agregar("Fecha");
        celda(1, campo("IdComprobante"));
        celda(2, campo("Nombre"));
        // A quote's comments are its reference: under "Referencia" when that column is shown.
        celda(cfgUsaReferenciaPresupuestos_ ? ultima - 1 : 3, campo("COMENTARIOS"));
        celda(ultima, campo("Importe"));
    } else if (vb::Equals(TC, "OC")) {
        imagenDeTC();
        imagenSi("Garantia", "OCG");
        // Registration order gives Anulado precedence: an annulled guarantee order shows Anulado,
        // a guarantee order OCG, others OC.
        imagenSi("Anulada", "Anulado");
        agregar("Fecha");
        celda(1, [&rs] { return Valor(rs, "Cuenta") + " " + Valor(rs, "Nombre"); });
        celda(2, campo("IdComprobante"));
        celda(3, campo("Importe"));
        celda(4, campo("COMENTARIOS"));
        // Column 5, "Inf. Recepción", is filled per row by a further query on v_mv_stock for 'IR'
        // rows whose origin is this order.
        celda(5, [&rs] {
            const std::string condicion = " TC = 'IR' AND TC_ORIGEN = 'OC' AND IDCOMPROBANTE_ORIGEN =" +
                                          foundation::SqlText(Valor(rs, "IdComprobante"));
            return vb::TextOf(foundation::Db().DatosTabla("v_mv_stock", "OC", "idcomprobante", "TC_origen",
                                                          adodb::adBSTR, condicion, true));
        });
    } else {
        imagenDeTC();
        pasos.push_back([&] {
            // Annulled wins over approved; a row with neither keeps the type's own image.
            if (Verdadero(rs, "Anulada")) {
                imagen = ObtieneIndiceImagen("Anulado");
            } else if (Verdadero(rs, "APROBADO")) {
                imagen = ObtieneIndiceImagen("Aprobado");
            }
        });
        if (vb::Equals(TC, "NP") && soloPendientes_) {
            // Stored codes are blank-padded: the row's TC is compared trimmed.
            pasos.push_back([&] {
                // Registered after the annulled/approved step, so a prepared order shows
                // "Aprobado" whatever that step chose.
                if (vb::Equals(vb::Trim(Valor(rs, "TC")), "NP") && !rs.Fields("FechaPreparacion").Value().IsNull()) {
                    imagen = ObtieneIndiceImagen("Aprobado");
                }
            });
        }
        agregar("Fecha");
        celda(1, campo("IdComprobante"));
        // Only OT and FC fill the ID column; for the other GrupoId codes column 2 stays empty and
        // CmdAceptar_Click returns an empty complement.
        if (EsUno(TC, {"OT", "FC"})) celda(2, campo("IdComplemento"));
        celda(3, campo("Nombre"));
        celda(ultima, campo("Importe"));
    }

    for (const Paso& paso : pasos) {
        // A step abandoned by the handler stops the row and, through Form_Load, the whole load;
        // the item already added stays in the list.
        if (!vb::RunStep(paso, manejador)) return false;
    }
    return true;
}

// ---- Columns and images -------------------------------------------------------------------

void FrmConsComprobantes::Encolumnar() {
    struct Columna {
        const char* titulo;
        int ancho;  // in capital X of the form's font
        bool soloConReferencia = false;
    };
    std::vector<Columna> columnas;
    // The layout fixes which column indexes AgregarFila and CmdAceptar_Click read, so these groups
    // must agree with theirs.
    if (GrupoId(TC)) {
        columnas = {{"FECHA", 13}, {"COMPROBANTE", 15}, {"ID", 5}, {"NOMBRE", 21}, {"Referencia", 21, true},
                    {"IMPORTE", 10}};
    } else if (GrupoProveedor(TC)) {
        columnas = {{"FECHA", 13}, {"COMPROBANTE", 15}, {"PROVEEDOR", 15}, {"NOMBRE", 21}, {"CONCEPTO", 21},
                    {"IMPORTE", 10}};
    } else if (vb::Equals(TC, "PR")) {
        columnas = {{"FECHA", 13}, {"COMPROBANTE", 15}, {"NOMBRE", 21}, {"ID", 5}, {"Referencia", 21, true},
                    {"IMPORTE", 10}};
    } else if (vb::Equals(TC, "T3")) {
        columnas = {{"Nº Int.", 7}, {"FECHA", 13}, {"COMPROBANTE", 15}, {"ID", 4}, {"FH Envio", 10},
                    {"FH Recep", 10}};
    } else if (vb::Equals(TC, "OC")) {
        columnas = {{"FECHA", 13}, {"PROVEEDOR", 13}, {"COMPROBANTE", 17}, {"IMPORTE", 9}, {"COMENTARIOS", 15},
                    {"Inf. Recepción", 15}};
    } else {
        columnas = {{"FECHA", 13}, {"COMPROBANTE", 15}, {"CUENTA", 15}, {"NOMBRE", 21}, {"CONCEPTO", 21},
                    {"IMPORTE", 10}};
    }

    const vb::ErrorHandler manejador = Tratamiento("Encolumnar");
    // Existing columns are dropped first so every load starts from none.
    if (!vb::RunStep([&] { ListView1->setColumnCount(0); }, manejador)) return;
    const QFontMetrics medida(font());
    for (const Columna& columna : columnas) {
        // "Referencia" appears only when the switch was on at load; without it IMPORTE moves one
        // place left.
        if (columna.soloConReferencia && !cfgUsaReferenciaPresupuestos_) continue;
        const bool siguio = vb::RunStep(
            [&] {
                const int indice = ListView1->columnCount();
                ListView1->setColumnCount(indice + 1);
                ListView1->headerItem()->setText(indice, QString::fromUtf8(columna.titulo));
                ListView1->headerItem()->setTextAlignment(indice, Qt::AlignLeft | Qt::AlignVCenter);
                // Width in pixels of that many capital X in the form's font, e.g. 13 X for FECHA.
                ListView1->setColumnWidth(indice, medida.horizontalAdvance(QString(columna.ancho, QLatin1Char('X'))));
            },
            manejador);
        if (!siguio) return;
    }
}

std::int16_t FrmConsComprobantes::ObtieneIndiceImagen(const std::string& Key) const {
    // Key is trimmed here and each tag is trimmed before comparison.
    const std::string buscada = vb::Trim(Key);
    for (int i = 1; i <= ImageList1.Count(); ++i) {
        if (vb::Equals(vb::Trim(ImageList1.Tag(i)), buscada)) return static_cast<std::int16_t>(i);
    }
    // Without "Generico" itself there is no image to fall back on.
    if (vb::Equals(buscada, "Generico")) return 0;
    // At most one level of recursion: the second call looks for "Generico" and finds 8, or returns
    // 0 if it is absent.
    return ObtieneIndiceImagen("Generico");
}

int FrmConsComprobantes::IndiceImagen(const QTreeWidgetItem& item) { return item.data(0, kRolImagen).toInt(); }

// ---- List events ---------------------------------------------------------------------------

// Every click flips the order, whichever column is clicked.
void FrmConsComprobantes::ListView1_ColumnClick(int columna) {
    sorted_ = true;
    sortKey_ = columna - 1;
    // The first click sorts descending, since the order starts ascending; a click on another
    // column keeps alternating from the previous state.
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ListView1->sortItems(sortKey_, sortOrder_);
}

// Label editing is always refused, before and after.
void FrmConsComprobantes::ListView1_BeforeLabelEdit(bool& Cancel) { Cancel = true; }

void FrmConsComprobantes::ListView1_AfterLabelEdit(bool& Cancel, const std::string& /*NewString*/) { Cancel = true; }

void FrmConsComprobantes::ListView1_DblClick() { CmdAceptar_Click(); }

void FrmConsComprobantes::ListView1_KeyDown(int KeyCode, int /*Shift*/) {
    if (KeyCode == kTeclaEnter) CmdAceptar_Click();
}

// ---- Accept, cancel, unload ------------------------------------------------------------------

QTreeWidgetItem* FrmConsComprobantes::ItemElegido() const {
    const QList<QTreeWidgetItem*> elegidos = ListView1->selectedItems();
    // Single selection leaves at most one selected item.
    return elegidos.isEmpty() ? nullptr : elegidos.front();
}

std::string FrmConsComprobantes::OrdenesMarcadas() const {
    std::string marcadas;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* fila = ListView1->topLevelItem(i);
        // Rows without a check box report Unchecked, so only OC rows can be collected.
        if (fila->checkState(0) != Qt::Checked) continue;
        if (!marcadas.empty()) marcadas += ",";
        // Column 2 is COMPROBANTE in the OC layout; two ticked orders come back as "first,second"
        // in list order.
        marcadas += fila->text(2).toStdString();
    }
    return marcadas;
}

void FrmConsComprobantes::CmdAceptar_Click() {
    QTreeWidgetItem* item = ItemElegido();
    auto sub = [&item](int i) { return item->text(i).toStdString(); };
    // A click on a check box ticks the order without highlighting its row:
    // the ticked orders are taken whether a row is highlighted or not.
    const std::string marcadas = vb::Equals(TC, "OC") ? OrdenesMarcadas() : std::string();
    // Ticked orders take precedence over a highlighted row, and the complement is fixed to "0".
    if (!marcadas.empty()) {
        NroComprobante = marcadas;
        IdComplemento = "0";
    } else if (!item) {
        // With nothing chosen only the number is cleared; IdComplemento and Proveedor keep their
        // previous values.
        NroComprobante.clear();
    } else if (GrupoId(TC)) {
        // Indexes follow Encolumnar's layouts: for GrupoId column 1 is COMPROBANTE and 2 is ID.
        NroComprobante = sub(1);
        IdComplemento = sub(2);
    } else if (GrupoProveedor(TC)) {
        NroComprobante = sub(1);
        Proveedor = sub(2);
    } else if (vb::Equals(TC, "PR")) {
        NroComprobante = sub(1);
        IdComplemento = "0";
    } else if (vb::Equals(TC, "T3")) {
        // T3 returns the internal number from column 0, not the COMPROBANTE column.
        NroComprobante = sub(0);
        IdComplemento = "0";
    } else if (vb::Equals(TC, "OC")) {
        // An OC highlighted but not ticked returns its COMPROBANTE from column 2.
        NroComprobante = sub(2);
        IdComplemento = "0";
    } else {
        NroComprobante = sub(1);
    }
    // The results are stored before Descargar clears the list, so they survive it.
    Descargar(QDialog::Accepted);
}

void FrmConsComprobantes::CmdCancelar_Click() { Descargar(QDialog::Rejected); }

void FrmConsComprobantes::Form_Unload(bool& Cancel) {
    Cancel = false;
    // Clearing deletes the items; after this ItemElegido and OrdenesMarcadas find nothing.
    ListView1->clear();
    hide();
}

void FrmConsComprobantes::Descargar(int resultado) {
    bool cancelar = false;
    Form_Unload(cancelar);
    // done ends the modal loop with Accepted or Rejected; ConsultaComprobante reads NroComprobante
    // rather than this result.
    QDialog::done(resultado);
}

}  // namespace lookup
