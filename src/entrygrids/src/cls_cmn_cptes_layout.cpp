// Layout of the document-entry grids (InicializaGrids) and the bindings of
// their in-cell edit boxes (TextPropiedades).
#include <QLineEdit>
#include <QVariant>

#include <array>
#include <initializer_list>

#include "documents/cls_cmn_cptes.h"
#include "db/adodb.h"
#include "entrygrids/columnas.h"
#include "entrygrids/edicion.h"
#include "foundation/configuracion.h"
#include "foundation/db_dll.h"
#include "foundation/sql_literal.h"
#include "grids_internos.h"
#include "helpers/helpers.h"
#include "ui/flexgrid.h"
#include "vb/error.h"
#include "vb/text.h"

namespace documents {

using namespace entrygrids;

namespace {

// Raised when a grid is passed without the edit box it needs; the standard "object not set" error
// ends the call.
[[noreturn]] void FaltaControl() { vb::RaiseStandard(vb::kErrObjectNotSet); }

// Sets the width and writes the header into row 0 of that column.
void Columna(ui::FlexGrid& g, int col, long ancho, const std::string& titulo) {
    g.SetColWidth(col, ancho);
    g.SetTextMatrix(0, col, titulo);
}

// Adds `delta` to the current width; a negative delta narrows the column.
void Ensancha(ui::FlexGrid& g, int col, long delta) { g.SetColWidth(col, g.ColWidth(col) + delta); }

// Hides the columns and gives their widths to `destino`.
void OcultaEn(ui::FlexGrid& g, int destino, std::initializer_list<int> cols) {
    // The grid keeps its total width: hiding columns 100 and 200 wide makes `destino` 300 wider. A
    // column that is already at width 0 adds nothing, so hiding it again has no effect.
    long suma = 0;
    for (int c : cols) {
        suma += g.ColWidth(c);
        g.SetColWidth(c, 0);
    }
    Ensancha(g, destino, suma);
}

// Two rows give the header row that Columna writes into plus one data row.
void Reinicia(ui::FlexGrid& g, int filas, int cols) {
    g.Clear();
    g.SetRows(filas);
    g.SetCols(cols);
}

// What the rules of one call decided.
struct Reglas {
    // Empty when V_TA_CPTE has no row for the type. Otherwise "STOCK" or "VENTAS" switch the
    // article layout.
    std::string sistema;
    // Kept untrimmed. Some tests trim it first ("OT") and others compare it directly ("DVPE").
    std::string tc;  // as passed
    // Gives the "Dep." article column its width. Starts from configuration and is turned off for
    // OT and PR.
    bool deposito = false;
    // When set, the amount columns of every grid are hidden and their widths go to the description
    // column.
    bool sinImportes = false;
    bool stock() const { return vb::Equals(sistema, "STOCK"); }
    bool ventas() const { return vb::Equals(sistema, "VENTAS"); }
};

void DisponeTareas(ui::FlexGrid& g, const QWidget& obj, const Reglas& r) {
    Reinicia(g, 2, kColsTareas);
    Columna(g, kTarCodigo, AnchoX(obj, 7), "Código");
    Columna(g, kTarDescripcion, AnchoX(obj, 37), "Descripción");
    g.SetColAlignment(kTarDescripcion, ui::flexAlignLeftCenter);
    Columna(g, kTarHoras, AnchoX(obj, 7), "Horas");
    Columna(g, kTarValorHora, AnchoX(obj, 11), "Valor/Hora");
    Columna(g, kTarTotal, AnchoX(obj, 11), "Total");
    // Both tests use sinImportes, so OT hides Horas only when amounts are hidden too.
    if (r.sinImportes) OcultaEn(g, kTarDescripcion, {kTarValorHora, kTarTotal});
    if (r.sinImportes && vb::Equals(vb::Trim(r.tc), "OT")) OcultaEn(g, kTarDescripcion, {kTarHoras});
    // Internal columns keep a header title but have width 0, so they stay invisible.
    static const std::array<std::pair<int, const char*>, 11> kOcultas = {{
        {kTarImporteSinIVA, "ImporteSinIVA"},
        {kTarAuxObservAdic, "AuxObservAdic"},
        {kTarAuxEsExento, "AuxEsExento"},
        {kTarAuxFechaInicio, "AuxFechaInicio"},
        {kTarAuxFechaFin, "AuxFechaFin"},
        {kTarAuxIdTecnico, "AuxIdTecnico"},
        {kTarCodigoOriginal, "CodigoOriginal"},
        {kTarAuxFechaREALInicio, "AuxFechaREALInicio"},
        {kTarAuxFechaREALFin, "AuxFechaREALFin"},
        {kTarAuxCuentaContable, "AuxCuentaContable"},
        {kTarAuxTasaIVA, "AuxTasaIVA"},
    }};
    for (const auto& [col, titulo] : kOcultas) Columna(g, col, 0, titulo);
}

// The order of the steps matters. Later steps call Ensancha on widths set earlier, so moving a
// Columna call changes what the adjustments start from.
void DisponeArticulos(ui::FlexGrid& g, const QWidget& obj, const Reglas& r, const std::string& tituloCodigo) {
    const auto W = [&obj](int n) { return AnchoX(obj, n); };
    Reinicia(g, 2, kColsArticulos);

    Columna(g, kColCodigo, W(15), tituloCodigo);
    g.SetColAlignment(kColCodigo, ui::flexAlignLeftCenter);
    Columna(g, kColDescripcion, r.stock() ? W(39) : W(29), "Descripción");
    g.SetColAlignment(kColDescripcion, ui::flexAlignLeftCenter);
    Columna(g, kColLista, 0, "Lista");
    // The 4-unit list column is taken as 1 unit from the code column and 3 from the description,
    // so the total width stays the same.
    if (CfgEsSI("V_ListaPreciosPorItemArticulos") && r.ventas()) {
        Ensancha(g, kColCodigo, -W(1));
        Ensancha(g, kColDescripcion, -W(3));
        g.SetColWidth(kColLista, W(4));
    }

    Columna(g, kColUnidad, W(4), "UD");
    Columna(g, kColCantidad, W(6), "Cant.");
    // The equivalent-unit columns start hidden and are shown only when ConfirmaUDEquiv is set.
    g.SetColWidth(kColUnidadEquiv, 0);
    g.SetColWidth(kColCantidadEquiv, 0);
    if (CfgEsSI("ConfirmaUDEquiv")) {
        Columna(g, kColUnidadEquiv, W(7), "UDEquiv");
        Columna(g, kColCantidadEquiv, W(9), "Cant. Equiv");
    }
    Columna(g, kColDeposito, r.deposito ? W(4) : 0, "Dep.");
    Columna(g, kColImporte, W(11), "Importe");

    // For sales with per-article discount, the 5-unit discount column is paid for by 1 unit from
    // Importe, 1 from Código and 3 from Descripción.
    if (!r.stock()) {
        Columna(g, kColPorcDto, 0, "% Dto.");
        if (CfgEsSI("V_DescuentoPorArticulos") && r.ventas()) {
            Ensancha(g, kColImporte, -W(1));
            Ensancha(g, kColCodigo, -W(1));
            Ensancha(g, kColDescripcion, -W(3));
            g.SetColWidth(kColPorcDto, W(5));
        }
    } else {
        // Stock documents have no discount column, not even a titled one.
        Columna(g, kColPorcDto, 0, "");
    }

    Columna(g, kColTotal, 0, "Total");
    Columna(g, kColTotalConImpuestos, r.stock() ? 0 : W(10), r.stock() ? "" : "TOTAL");
    // Runs after Total and TOTAL have their widths, so all three widths end up in Descripción.
    if (r.sinImportes) OcultaEn(g, kColDescripcion, {kColImporte, kColTotal, kColTotalConImpuestos});

    Columna(g, kColAuxEsExento, 0, "AuxEsExento");
    Columna(g, kColAuxPrecioSinIVA, 0, "AuxPrecioSinIVA");
    Columna(g, kColImpuestos, r.stock() ? 0 : W(10), r.stock() ? "" : "Impuestos");
    Columna(g, kColAuxPideSerie, 0, "AuxPideSerie");
    Columna(g, kColAuxPidelote, 0, "AuxPidelote");
    for (int c : {kColAuxesperecedero, kColAuxPideTalle, kColAuxInsumosPorPorcentaje, kColMotivoStock,
                  kColControladoPor}) {
        g.SetColWidth(c, 0);
    }

    // Only DVPE shows serial and lot. Each width is measured from a label longer than the header
    // it gets.
    if (vb::Equals(r.tc, "DVPE")) {
        Columna(g, kColAuxNroSerie, TextWidth(obj, "Nro. de Serie"), "Nro. Serie");
        Columna(g, kColAuxNroLote, TextWidth(obj, "Nro. de Lote"), "Nro. Lote");
    } else {
        Columna(g, kColAuxNroSerie, 0, "AuxNroSerie");
        Columna(g, kColAuxNroLote, 0, "AuxNroLote");
    }
    Columna(g, kColAuxRestoPorAplicar, 0, "AuxRestoPorAplicar");

    // Stock layout: Descripción takes Importe's width less 480. With Importe at W(11), Descripción
    // grows by W(11) - 480. Total is 0 wide for stock by this point, so moving it adds nothing.
    if (r.stock()) {
        Ensancha(g, kColDescripcion, g.ColWidth(kColImporte) - 480);
        g.SetColWidth(kColImporte, 0);
        OcultaEn(g, kColDescripcion, {kColTotal});
        Ensancha(g, kColUnidad, W(4));
        Ensancha(g, kColCantidad, W(7));
    }

    // Internal article columns: each has a title but width 0.
    static const std::array<std::pair<int, const char*>, 16> kConTitulo = {{
        {kColAuxTipoArticulo, "AuxTipoArticulo"},
        {kColAuxRubroArticulo, "AuxRubroArticulo"},
        {kColAuxListaConIVA, "AuxListaConIVA"},
        {kColAuxPrecioConIVA, "AuxPrecioConIVA"},
        {kColAuxCantidadInsumo, "AuxCantidadInsumo"},
        {kColAuxImporteDescuentoArticulo, "AuxImporteDescuentoArticulo"},
        {kColAuxTipoCoeficiente, "AuxTipoCoeficiente"},
        {kColAuxStockDisponible, "AuxStockDisponible"},
        {kColAuxStockMinimo, "AuxStockMinimo"},
        {kColAuxTasaIVA, "AuxTasaIVA"},
        {kColAuxCpteOrigen, "AuxCpteOrigen"},
        {kColAuxIdCpteOrigen, "AuxIdCpteOrigen"},
        {kColLoteOrigen, "Lote_Origen"},
        {kColLoteAduana, "Lote_Aduana"},
        {kColAuxCoeficiente, "AuxCoeficiente"},
        {kColAuxCodigoPercepcion, "AuxCodigoPercepcion"},
    }};
    for (const auto& [col, titulo] : kConTitulo) Columna(g, col, 0, titulo);
    Columna(g, 38, 0, "");
    Columna(g, 39, 0, "");
    // Columns 41 to 82 inclusive, 42 columns, are cleared of title and width.
    for (int c = 41; c <= 82; ++c) Columna(g, c, 0, "");
    Columna(g, kColMotivoStock, 0, "");
    Columna(g, kColControladoPor, 0, "");

    // With MADERERA in sales, Importe_Ud and the measurement columns are shown and the plain
    // Importe column is hidden.
    if (r.ventas() && foundation::gMADERERA) {
        Columna(g, kColEspesor, W(7), "Espesor");
        Columna(g, kColAncho, W(7), "Ancho");
        Columna(g, kColLargo, W(7), "Largo");
        Columna(g, kColUdPr, W(4), "UD");
        Columna(g, kColImporteUd, W(9), "Importe");
        g.SetColWidth(kColImporte, 0);
    } else {
        for (int c : {kColEspesor, kColAncho, kColUdPr, kColImporteUd}) g.SetColWidth(c, 0);
    }

    // Flag columns read by code only; they have titles but are never visible.
    Columna(g, kColPideMedidas, 0, "PideMedidas");
    Columna(g, kColLargoAnt, 0, "LargoAnt");
    Columna(g, kColEnComodato, 0, "EnComodato");
    Columna(g, kColMKBaseFamilia, 0, "MKBaseFamilia");
    Columna(g, kColCodError, 0, "CodError");
    Columna(g, kColAuxOferta, 0, "");
}

void DisponeOtrosConceptos(ui::FlexGrid& g, const QWidget& obj, const Reglas& r) {
    Reinicia(g, 2, kColsOtrosConceptos);
    Columna(g, kOcDetalle, AnchoX(obj, 49), "Detalle");
    g.SetColAlignment(kOcDetalle, ui::flexAlignLeftCenter);
    Columna(g, kOcImporteSinIva, AnchoX(obj, 11), "Importe S/Iva");
    Columna(g, kOcImporte, AnchoX(obj, 11), "Importe");
    Columna(g, kOcCuenta, 0, "Cuenta");
    if (r.sinImportes) OcultaEn(g, kOcDetalle, {kOcImporteSinIva, kOcImporte});
    // Columns 5 and 4 are made 0 wide with empty titles after the visible ones are laid out.
    Columna(g, 5, 0, "");
    Columna(g, 4, 0, "");
}

void DisponeCantidades(ui::FlexGrid& g, const QWidget& obj) {
    // Five rows: a header and four data rows.
    Reinicia(g, 5, kColsCantidades);
    Columna(g, kCantDescripcion, AnchoX(obj, 50), "Descripcion");
    g.SetColAlignment(kCantDescripcion, ui::flexAlignLeftCenter);
    Columna(g, kCantItems, AnchoX(obj, 15), "Cantidad ITEM'S");
    Columna(g, kCantCantidad, AnchoX(obj, 10), "Cantidad");
}

// Field, lookup source and longest text of a column under edit.
struct Vinculo {
    // Column number, as passed to TextPropiedades.
    int columna;
    // Data field name that the edit box is bound to.
    const char* campo;
    // Lookup source for the column. Empty when the column has no lookup.
    const char* tag;
    // Maximum text length; 0 means no limit.
    int largo;
};

constexpr std::array<Vinculo, 5> kVinculosTareas = {{
    {0, "IdTarea", "v_ta_tareas", 4},
    {1, "Descripcion", "", 0},
    {2, "HorasEstimadas", "", 0},
    {3, "ValorHora", "", 0},
    {4, "Total", "", 0},
}};

constexpr std::array<Vinculo, 16> kVinculosArticulos = {{
    {0, "IdArticulo", "v_ma_articulos", 25},
    {1, "Descripcion", "", 50},
    {2, "IdListaPrecioArticulo", "V_MA_PRECIOS", 4},
    {3, "Espesor", "", 0},
    {4, "Ancho", "", 0},
    {5, "IdUnidad", "V_TA_UNIDAD", 4},
    {6, "IdDepositoArt", "V_TA_DEPOSITO", 4},
    {7, "Cantidad", "", 0},
    {8, "Largo", "", 0},
    {9, "IdUnidadEquiv", "V_TA_UNIDAD", 4},
    {10, "CantidadEquiv", "", 0},
    {11, "PorcDtoArticulo", "", 0},
    {12, "Ud_Pr", "V_TA_UNIDAD", 4},
    {13, "Importe_Ud", "", 0},
    {14, "ArtImporte", "", 0},
    {15, "Total", "", 0},
}};

constexpr std::array<Vinculo, 3> kVinculosOtrosConceptos = {{
    {0, "OCDescripcion", "MA_CUENTAS/SOLOIMPUTABLES", 200},
    {1, "OCImporteSinIva", "", 0},
    {2, "OCImporte", "", 0},
}};

// Stores the field and tag as dynamic properties on the box. A length of 0 becomes kSinLimite.
void Asigna(QLineEdit& caja, const char* campo, const char* tag, int largo) {
    caja.setProperty(kPropDataField, QString::fromUtf8(campo));
    caja.setProperty(kPropTag, QString::fromUtf8(tag));
    caja.setMaxLength(largo == 0 ? kSinLimite : largo);
}

// The first entry whose column matches wins. If no entry matches, the box keeps whatever bindings
// it had.
template <std::size_t N>
void AsignaDeTabla(QLineEdit& caja, const std::array<Vinculo, N>& tabla, long columna) {
    for (const Vinculo& v : tabla) {
        if (v.columna == columna) {
            Asigna(caja, v.campo, v.tag, v.largo);
            return;
        }
    }
}

}  // namespace

}  // namespace documents

namespace entrygrids {

std::string DataField(const QLineEdit& caja) { return caja.property(kPropDataField).toString().toStdString(); }
std::string Tag(const QLineEdit& caja) { return caja.property(kPropTag).toString().toStdString(); }
// Maps kSinLimite and anything above it back to 0, so a box bound with length 0 reads back as 0.
int MaxLength(const QLineEdit& caja) { return caja.maxLength() >= kSinLimite ? 0 : caja.maxLength(); }

}  // namespace entrygrids

namespace documents {

// Each grid is optional: a null grid is skipped along with its edit box. The rules worked out once
// in Reglas apply to all grids.
void ClsCmnCptes::InicializaGrids(ui::FlexGrid* MSFlexGrid1, ui::FlexGrid* MSFlexGrid2, ui::FlexGrid* MSFlexGrid3,
                                  QLineEdit* TxtEdit, QLineEdit* txtEdit2, QLineEdit* txtEdit3, QWidget& Obj,
                                  const std::string& TC, ui::FlexGrid* MSFlexGrid4) {
    foundation::DB_Dll& db = foundation::Db();
    Reglas r;
    r.tc = TC;
    {
        // The type code is trimmed and passed through AjustaAncho with width 4 before it is quoted
        // into the query.
        std::string sql = "SELECT SISTEMA FROM V_TA_CPTE WHERE CODIGO = " +
                          foundation::SqlText(helpers::gFunciones().AjustaAncho(vb::Trim(TC), 4));
        adodb::Recordset rs;
        db.AbrirRecordset(sql, rs);
        // A type without a row has no area.
        r.sistema = rs.EOF() ? std::string() : CampoT(rs, "Sistema");
    }

    // OP and OC always hide amounts. OT hides them only by configuration. OT and PR never show the
    // deposit column.
    r.deposito = CfgEsSI("PideDepositoEnCptes");
    if (vb::Equals(TC, "OP") || vb::Equals(TC, "OC")) {
        r.sinImportes = true;
    } else if (vb::Equals(TC, "OT")) {
        r.sinImportes = CfgEsSI("NoMostrarImportesEnOT");
        r.deposito = false;
    } else if (vb::Equals(TC, "PR")) {
        r.deposito = false;
    }

    if (MSFlexGrid1 != nullptr) {
        DisponeTareas(*MSFlexGrid1, Obj, r);
        // The task grid is already laid out when a missing TxtEdit raises the error.
        if (TxtEdit == nullptr) FaltaControl();
        TxtEdit->setVisible(false);
    }

    // The code column's header comes from configuration, falls back to "Código" when blank, and is
    // then put in proper case.
    std::string tituloCodigo = vb::Trim(CfgValor("NombreArticulos"));
    if (tituloCodigo.empty()) tituloCodigo = "Código";
    tituloCodigo = CasoPropio(tituloCodigo);

    if (MSFlexGrid2 != nullptr) {
        DisponeArticulos(*MSFlexGrid2, Obj, r, tituloCodigo);
        // Unlike the other grids, the article grid works without its edit box.
        if (txtEdit2 != nullptr) txtEdit2->setVisible(false);
    }

    if (MSFlexGrid3 != nullptr) {
        // Checked before the layout, so a missing txtEdit3 leaves this grid untouched.
        if (txtEdit3 == nullptr) FaltaControl();
        txtEdit3->setText(QString());
        DisponeOtrosConceptos(*MSFlexGrid3, Obj, r);
    }

    if (MSFlexGrid4 != nullptr) DisponeCantidades(*MSFlexGrid4, Obj);
}

void ClsCmnCptes::TextPropiedades(QLineEdit& Texto, long Columna) {
    // Resets the box first. An unknown box name or an unlisted column then leaves it with no
    // field, no tag and no length limit.
    Asigna(Texto, "", "", 0);
    // The name is trimmed and compared with vb::Equals. TxtEdit2, TXTAUX1 and TXTAUX2 share the
    // article bindings.
    const std::string nombre = vb::Trim(Texto.objectName().toStdString());
    if (vb::Equals(nombre, "TxtEdit")) {
        AsignaDeTabla(Texto, kVinculosTareas, Columna);
    } else if (vb::Equals(nombre, "TxtEdit2") || vb::Equals(nombre, "TXTAUX1") || vb::Equals(nombre, "TXTAUX2")) {
        AsignaDeTabla(Texto, kVinculosArticulos, Columna);
    } else if (vb::Equals(nombre, "TxtEdit3")) {
        AsignaDeTabla(Texto, kVinculosOtrosConceptos, Columna);
    }
}

}  // namespace documents
