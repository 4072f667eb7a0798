// Lib_FrmCons3: searching, sorting, choosing rows, quantities and the buttons.
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include "foundation/sql_literal.h"
#include "lib_frmcons3_internal.h"
#include "lookup/lib_frmcons3.h"
#include "ui/msgbox.h"
#include "vb/format.h"
#include "vb/steps.h"
#include "vb/text.h"

namespace lookup {

using namespace detail;

namespace {

// Steps that add or subtract one write the quantity with one decimal. A quantity typed into the
// box keeps two decimals (kFormatoCantidad). Both formats always show the units digit.
constexpr const char* kFormatoSuma = "########0.0";
constexpr const char* kFormatoCantidad = "########0.00";

// What a key does on the list.
enum class Accion { Ninguna, Aceptar, PedirCantidad, SumarUno, RestarUno, Buscar };

// These are the keys that feed the incremental search: two code ranges, plus Backspace and Space.
// AccionDeTecla checks Enter and the quantity keys before this.
bool EsTeclaDeBusqueda(int codigo) {
    return (codigo >= 47 && codigo <= 93) || (codigo >= 96 && codigo <= 111) || codigo == kTeclaRetroceso ||
           codigo == kTeclaEspacio;
}

// The text a key adds to the search: the numeric keypad types what it shows,
// any other key the character of its code (letters as capitals).
std::string CaracterDeTecla(int codigo) {
    // Codes 96 to 105 become digits, so code 99 gives "3" (99 - 96). Codes 106 to 111 map to the
    // listed symbols. Every other code goes through vb::Chr.
    if (codigo >= 96 && codigo <= 105) return std::string(1, static_cast<char>('0' + (codigo - 96)));
    switch (codigo) {
        case 106: return "*";
        case 107: return "+";
        case 108: return ",";
        case 109: return "-";
        case 110: return ".";
        case 111: return "/";
        default: return vb::Chr(codigo);
    }
}

// Raised when a column index is out of range or a column title is not found. The caller's error
// handling decides what follows.
[[noreturn]] void FaltaColumna() { vb::RaiseStandard(kErrValorNoValido); }

}  // namespace

// ---- Columns and rows ---------------------------------------------------------------------

int Lib_FrmCons3::IndiceColumna(const std::string& Columna) const {
    // Titles are compared after trimming both sides. The result is 1-based: a match on the first
    // header gives 1, and no match gives 0, which callers treat as no column.
    const std::string buscada = vb::Trim(Columna);
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        if (vb::Equals(vb::Trim(Texto(ListView1->headerItem()->text(c))), buscada)) return c + 1;
    }
    return 0;
}

std::string Lib_FrmCons3::TextoColumna(const QTreeWidgetItem& item, int k) const {
    // k is 1-based. Zero (IndiceColumna's "not found") or a value past the last column raises
    // instead of reading a cell that is not there.
    if (k < 1 || k > ListView1->columnCount()) FaltaColumna();
    return Texto(item.text(k - 1));
}

// Null when no row is current; each caller checks for it or raises.
QTreeWidgetItem* Lib_FrmCons3::FilaSeleccionada() const { return ListView1->currentItem(); }

long Lib_FrmCons3::Busqueda(long Clave, const std::string& QueValor) const {
    const std::string buscado = vb::Trim(QueValor);
    // Clave is used as a 0-based column, unlike IndiceColumna's result, so search box i searches
    // column i. Zero or a negative value means column 0.
    const int columna = Clave < 1 ? 0 : static_cast<int>(Clave);
    if (columna >= ListView1->columnCount()) return 0;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const std::string texto = vb::Trim(Texto(ListView1->topLevelItem(i)->text(columna)));
        // This is a prefix match on trimmed text, and the first match wins. With rows "AB12" and
        // "ABC" and the text "AB", the result is 1. The result is 0 when nothing matches or the
        // column does not exist.
        if (vb::StartsWith(texto, buscado)) return i + 1;
    }
    return 0;
}

// ---- Search boxes -------------------------------------------------------------------------

void Lib_FrmCons3::CmbSearch_Change(int Index) {
    vb::IgnoreErrors([&] {
        // Any error in finding the box or the row is swallowed, and the selection stays as it was.
        const long n = Busqueda(Index, vb::Trim(Texto(CmbSearch.at(static_cast<std::size_t>(Index))->currentText())));
        if (n == 0) return;
        // n is 1-based, so row n-1 is made current and scrolled into view.
        QTreeWidgetItem* fila = ListView1->topLevelItem(static_cast<int>(n - 1));
        ListView1->setCurrentItem(fila);
        ListView1->scrollToItem(fila);
    });
}

// Returns true when the box consumed the key. F5 and the navigation keys are forwarded, and Enter
// accepts the dialog. Every other key stays with the combo box.
bool Lib_FrmCons3::ManejaTeclaCaja(int Index, int KeyCode, int Shift) {
    switch (KeyCode) {
        case kTeclaF5:
        case kTeclaAbajo:
        case kTeclaArriba:
        case kTeclaAvPag:
        case kTeclaRePag: CmbSearch_KeyDown(Index, KeyCode, Shift); return true;
        case kTeclaEnter: CmdAceptar_Click(); return true;  // the default button
        default: return false;
    }
}

void Lib_FrmCons3::CmbSearch_KeyDown(int Index, int KeyCode, int /*Shift*/) {
    vb::IgnoreErrors([&] {
        switch (KeyCode) {
            case kTeclaF5: BusquedaEnServidor(Index); break;
            case kTeclaAbajo:
            case kTeclaArriba:
            case kTeclaAvPag:
            case kTeclaRePag:
                // Navigation keys move the list's selection, and the focus then passes to the list
                // so the user can keep moving through rows.
                ListView1_KeyDown(KeyCode, 0);
                ListView1->setFocus();
                break;
            default: break;
        }
    });
}

// Asks the server again with the box's text as a filter on its column (at
// the start of the field, "*" a wildcard; anywhere with CfgUsaConsultaLIKE).
// The text goes into the statement as an SQL literal. Filters add up until
// "Nueva Busqueda".
void Lib_FrmCons3::BusquedaEnServidor(int Index) {
    QComboBox* caja = CmbSearch.at(static_cast<std::size_t>(Index));
    // The order clause is split off the current SQL each time. The filter can then be appended
    // before it, and the clause is put back at the end.
    ClausulaOrden.clear();
    std::string prefijo;
    if (vb::Contains(SQL, "order", vb::Compare::Text)) {
        // A query with "order" but no "order by" keeps SQLSinOrden as loaded.
        const long p = vb::InStr(SQL, "order by", vb::Compare::Text);
        if (p > 0) {
            ClausulaOrden = vb::Mid(SQL, p);
            // Left keeps what precedes the match: with p = 20 it keeps the first 19 characters, so
            // the statement stops just before "order by".
            SQLSinOrden = vb::Left(SQL, static_cast<std::size_t>(p - 1));
        }
    }
    // The second check wins. When both prefixes appear, the column is qualified with
    // "v_ma_articulos.".
    if (vb::Contains(SQLSinOrden, "stk_ma_articulos.", vb::Compare::Text)) prefijo = "stk_ma_articulos.";
    if (vb::Contains(SQLSinOrden, "v_ma_articulos.", vb::Compare::Text)) prefijo = "v_ma_articulos.";
    // This is tested on SQL, which already holds earlier filters, so a second F5 search joins with
    // " and ".
    const std::string union_ = vb::Contains(SQL, "where", vb::Compare::Text) ? " and " : " where ";
    // The box's Tag property names the column the filter applies to.
    const std::string columna = Texto(caja->property("Tag").toString());
    std::string patron;
    if (CfgUsaConsultaLIKE) {
        patron = "%" + Texto(caja->currentText()) + "%";
    } else {
        // The box is rewritten with each "*" as "%" and then read back. "AB*12" therefore yields
        // the pattern "AB%12%".
        caja->setEditText(Q(funciones_.Reemplaza(Texto(caja->currentText()), "*", "%")));
        patron = Texto(caja->currentText()) + "%";
    }
    // Example: SQLSinOrden "select ... from t", Tag "codigo" and text "AB" give "select ... from t
    // where codigo like <literal of AB%> " followed by the order clause.
    SQL = SQLSinOrden + union_ + prefijo + columna + " like " + foundation::SqlText(patron) + " " + ClausulaOrden;
    caja->setEditText(QString());
    // Keeping the filtered statement as the new base is what makes filters accumulate. The next
    // call splits the order clause off again when it finds "order by".
    SQLSinOrden = SQL;
    // The list is reloaded from the new SQL with the box already emptied.
    Form_Load();
}

// ---- Keys on the list ---------------------------------------------------------------------

namespace {

// Enter always accepts. Insert and Supr act only with UsaCantidades: Shift+Insert asks for a
// value, plain Insert adds one and plain Supr subtracts one.
Accion AccionDeTecla(int codigo, int shift, bool usaCantidades) {
    if (codigo == kTeclaEnter) return Accion::Aceptar;
    if (codigo == kTeclaInsert && shift == kShiftMayusculas && usaCantidades) return Accion::PedirCantidad;
    if (codigo == kTeclaInsert && shift == 0 && usaCantidades) return Accion::SumarUno;
    if (codigo == kTeclaSupr && shift == 0 && usaCantidades) return Accion::RestarUno;
    if (EsTeclaDeBusqueda(codigo)) return Accion::Buscar;
    return Accion::Ninguna;
}

}  // namespace

bool Lib_FrmCons3::ManejaTeclaLista(int KeyCode, int Shift) {
    // With check boxes Space is the list's own: it toggles the row.
    if (KeyCode == kTeclaEspacio && CheckBoxes) return false;
    // A key with no action is left to the list widget's own handling.
    if (AccionDeTecla(KeyCode, Shift, UsaCantidades) == Accion::Ninguna) return false;
    ListView1_KeyDown(KeyCode, Shift);
    return true;
}

// IndiceColumna is 1-based and item texts are 0-based, so this is the quantity's subitem. A
// missing title gives -1, which PonSubItem rejects.
int Lib_FrmCons3::SubItemCantidad() const { return IndiceColumna(kTituloCantidad) - 1; }

void Lib_FrmCons3::PonSubItem(QTreeWidgetItem& item, int subItem, const std::string& texto) {
    // Subitem 0 is rejected as well, so the first column is never written as a quantity.
    if (subItem < 1 || subItem >= ListView1->columnCount()) FaltaColumna();
    item.setText(subItem, Q(texto));
}

void Lib_FrmCons3::ListView1_KeyDown(int KeyCode, int Shift) {
    if (KeyCode == kTeclaEspacio && CheckBoxes) return;
    const vb::ErrorHandler tratar = ManejaErrorEn("ListView1_KeyDown");
    // Raises when no row is current instead of dereferencing null.
    const auto fila = [this]() -> QTreeWidgetItem& {
        QTreeWidgetItem* item = FilaSeleccionada();
        if (!item) vb::RaiseStandard(kErrObjetoNoAsignado);
        return *item;
    };
    // The first step of each action sets k. cantidad reads it back through the 1-based
    // TextoColumna, hence k + 1.
    int k = 0;
    const auto cantidad = [&] {
        if (k < 1) FaltaColumna();
        return funciones_.TextoADoble(TextoColumna(fila(), k + 1));
    };
    switch (AccionDeTecla(KeyCode, Shift, UsaCantidades)) {
        case Accion::Aceptar: CmdAceptar_Click(); break;
        case Accion::PedirCantidad: {
            std::string respuesta;
            vb::RunSteps(
                {
                    [&] { k = SubItemCantidad(); },
                    [&] {
                        if (k < 1) FaltaColumna();
                        // The box opens with the current quantity as its default text.
                        respuesta = ui::InputBox("Ingrese la Cantidad del Articulo...", "Carga de Datos",
                                                 TextoColumna(fila(), k + 1));
                    },
                    // Nothing typed (or the box cancelled) keeps the quantity.
                    [&] {
                        if (!vb::Trim(respuesta).empty())
                            PonSubItem(fila(), k, vb::Format(funciones_.TextoADoble(respuesta), kFormatoCantidad));
                    },
                    [&] {
                        // A typed quantity also marks the row as chosen.
                        if (!vb::Trim(respuesta).empty()) Marcar(fila(), true);
                    },
                },
                tratar);
            break;
        }
        case Accion::SumarUno:
            // Example: a quantity of "2.00" becomes "3.0", and the row is marked.
            vb::RunSteps({[&] { k = SubItemCantidad(); },
                          [&] { PonSubItem(fila(), k, vb::Format(cantidad() + 1, kFormatoSuma)); },
                          [&] { Marcar(fila(), true); }},
                         tratar);
            break;
        case Accion::RestarUno:
            vb::RunSteps({[&] { k = SubItemCantidad(); },
                          [&] { PonSubItem(fila(), k, vb::Format(cantidad() - 1, kFormatoSuma)); },
                          [&] {
                              // This reads the value just written. From "1.0", subtracting gives
                              // "0.0", so the row is unmarked and reset to "0.00". A negative
                              // result is reset the same way.
                              if (cantidad() > 0) return;
                              Marcar(fila(), false);
                              PonSubItem(fila(), k, "0.00");
                          }},
                         tratar);
            break;
        // Search keys go to the active box, not to the list.
        case Accion::Buscar: vb::RunStep([&] { AgregaABusqueda(KeyCode); }, tratar); break;
        case Accion::Ninguna: break;
    }
}

// Types the key into the active search box, which takes the focus; its
// change runs the incremental search. Backspace takes the last character off.
void Lib_FrmCons3::AgregaABusqueda(int KeyCode) {
    // ComboActivo_ chooses which search box receives typed keys.
    QComboBox* caja = CmbSearch.at(static_cast<std::size_t>(ComboActivo_));
    std::string texto = Texto(caja->currentText());
    if (KeyCode == kTeclaRetroceso) {
        // Backspace on an empty box changes nothing.
        if (!texto.empty()) texto = vb::Left(texto, vb::Len(texto) - 1);
    } else {
        texto += CaracterDeTecla(KeyCode);
    }
    caja->setEditText(Q(texto));
    caja->setFocus();
}

// ---- Sorting ------------------------------------------------------------------------------

void Lib_FrmCons3::ListView1_ColumnClick(int Columna) {
    vb::IgnoreErrors([&] {
        // Every header click flips descendente_, whichever column was sorted before. A new column
        // therefore gets the opposite of the last direction instead of starting fresh.
        ordenada_ = true;
        // Columna is 1-based; it is stored 0-based.
        columnaOrden_ = Columna - 1;
        descendente_ = !descendente_;  // the one order of the list turns over
        Ordenar();
    });
}

// ---- Buttons ------------------------------------------------------------------------------

void Lib_FrmCons3::CmdAceptar_Click() {
    const vb::ErrorHandler tratar = ManejaErrorEn("HScroll1_Change");
    // v is shared by all steps. tomar leaves it unchanged when a column is not found, so a missing
    // field repeats the previous value.
    std::string v;
    // The value of column k of a row; v stays as it was when k names no column.
    const auto tomar = [&](const QTreeWidgetItem& item, int k) {
        if (k >= 1) v = TextoColumna(item, k);
    };
    bool terminado = true;
    if (CheckBoxes) {
        terminado = vb::RunSteps(
            {
                [&] {
                    // Without CampoDevuelto, checked rows return their first column.
                    if (CampoDevuelto.empty() && ListView1->columnCount() > 0)
                        CampoDevuelto = Texto(ListView1->headerItem()->text(0));
                },
                [&] {
                    // Values are appended to an existing collection, not replaced.
                    if (!Valores) Valores = std::make_shared<Coleccion>();
                    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
                        const QTreeWidgetItem& item = *ListView1->topLevelItem(i);
                        if (!Marcada(item)) continue;
                        tomar(item, IndiceColumna(CampoDevuelto));
                        // One value is added for each checked row, in list order.
                        Valores->push_back(vb::Variant(v));
                    }
                },
            },
            tratar);
    } else if (const QTreeWidgetItem* fila = FilaSeleccionada()) {
        terminado = vb::RunSteps(
            {
                [&] {
                    // One value is appended for each name in CmpsDevueltos, in the order of the
                    // names.
                    if (!CmpsDevueltos) return;
                    if (!Valores) Valores = std::make_shared<Coleccion>();
                    for (const vb::Variant& nombre : *CmpsDevueltos) {
                        tomar(*fila, IndiceColumna(vb::TextOf(nombre)));
                        Valores->push_back(vb::Variant(v));
                    }
                },
                [&] {
                    // With no CampoDevuelto, ValorDevuelto gets the last value taken for
                    // CmpsDevueltos, or stays empty.
                    if (!vb::Trim(CampoDevuelto).empty()) tomar(*fila, IndiceColumna(CampoDevuelto));
                },
                [&] { ValorDevuelto = vb::Variant(v); },
            },
            tratar);
    }
    // The dialog closes only when the steps report success. With no check boxes and no current
    // row, it closes without setting ValorDevuelto.
    if (terminado) done(QDialog::Accepted);
}

void Lib_FrmCons3::CmdCancelar_Click() {
    // Clears everything the caller could read back after the dialog.
    ValorDevuelto = vb::Variant("");
    CmpsDevueltos.reset();
    Valores.reset();
    done(QDialog::Rejected);
}

// Esc and the window's close box cancel.
void Lib_FrmCons3::reject() { CmdCancelar_Click(); }

void Lib_FrmCons3::CmdNueva_Click() {
    // Restoring SQLInicial_ drops every F5 filter. Each step ignores its own errors, so focus
    // still moves even if the reload fails.
    vb::IgnoreErrors([&] { SQL = SQLInicial_; });
    vb::IgnoreErrors([&] { Form_Load(); });
    vb::IgnoreErrors([&] { CmbSearch.at(0)->setFocus(); });
}

void Lib_FrmCons3::HScroll1_Change() {
    // The scroll value is converted to pixels, and the field panel shifts left by that amount
    // while keeping its vertical position.
    vb::IgnoreErrors([&] { picFields->move(-APixeles(HScroll1->value()), picFields->y()); });
}

}  // namespace lookup
