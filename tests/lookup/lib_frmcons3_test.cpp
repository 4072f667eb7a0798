// The list lookup dialog: loading, columns, stock colours, layout, the
// column-width file, the shortage report and the search boxes' colours.
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lista_fixture.h"
#include "support.h"
#include "vb/conv.h"
#include "vb/text.h"

namespace lookup {
namespace {

using testing::kArticulos;
using testing::kVendedores;
using testing::ListaTest;
using ::testing::ElementsAre;

using FrmCons3Test = ListaTest;

// Loads a two-field query and checks the captions, one column and one search box per field, the
// stored SQL, the table name and the starting selection.
TEST_F(FrmCons3Test, LoadsOneColumnAndSearchBoxPerField) {
    Lib_FrmCons3& lista = Mostrar(kVendedores);
    EXPECT_EQ(lista.windowTitle().toStdString(), "Consulta...");
    EXPECT_EQ(lista.CmdNueva->text().toStdString(), "&Nueva Busqueda");
    EXPECT_EQ(lista.CmdCancelar->text().toStdString(), "&Cancelar");
    EXPECT_EQ(lista.CmdAceptar->text().toStdString(), "&Aceptar");
    EXPECT_TRUE(lista.CmdAceptar->isDefault());
    ASSERT_EQ(lista.ListView1->columnCount(), 2);
    EXPECT_EQ(lista.ListView1->headerItem()->text(0).toStdString(), "IDVENDEDOR");
    EXPECT_EQ(lista.ListView1->headerItem()->text(1).toStdString(), "NOMBRE");
    // Columna compares cells as strings in list order, so the ids are checked exactly as the list
    // shows them.
    EXPECT_EQ(Columna(lista, 1), (std::vector<std::string>{"100", "120", "123", "200", "300"}));
    // Sub-items are padded to four characters.
    EXPECT_EQ(Columna(lista, 2), (std::vector<std::string>{"Ana ", "Beto", "Carla", "Dario", "D'Angelo"}));
    // The search boxes follow the column order, and each box keeps its field's name in its Tag
    // property.
    ASSERT_EQ(lista.CmbSearch.size(), 2U);
    EXPECT_EQ(lista.CmbSearch[0]->property("Tag").toString().toStdString(), "IDVENDEDOR");
    EXPECT_EQ(lista.CmbSearch[1]->property("Tag").toString().toStdString(), "NOMBRE");
    EXPECT_EQ(lista.CmbSearch[1]->toolTip().toStdString(), "F5 realiza nueva busqueda");
    EXPECT_EQ(lista.CantidadFilas(), 5);
    // The stored query is the given SQL with one space appended, and SQLInicial returns that same
    // string.
    EXPECT_EQ(lista.SQL, std::string(kVendedores) + " ");
    EXPECT_EQ(lista.SQLInicial(), lista.SQL);
    EXPECT_EQ(lista.NombreTabla(), "V_TA_VENDEDORES");
    EXPECT_EQ(Seleccionada(lista), "100");  // the top row starts out selected
    // Both pointers are set even before anything is accepted; the empty() calls below dereference
    // them, so the ASSERTs stop the test first if either is null.
    ASSERT_TRUE(lista.Valores);
    ASSERT_TRUE(lista.Cantidades);
    EXPECT_TRUE(lista.Valores->empty());
    EXPECT_TRUE(lista.Cantidades->empty());
    EXPECT_TRUE(lista.ListView1->updatesEnabled());
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// The callback clicks Aceptar on the shown dialog, which closes it even with no row to take a
// value from; columns and boxes are still built from the fields of the empty result.
TEST_F(FrmCons3Test, AnEmptyResultStillBuildsColumnsAndAcceptsNothing) {
    Lib_FrmCons3& lista = Mostrar("SELECT IDVENDEDOR, NOMBRE FROM V_TA_VENDEDORES WHERE 1 = 0", [](Lib_FrmCons3& l) {
        l.CampoDevuelto = "IDVENDEDOR";
        l.CmdAceptar->click();
        EXPECT_FALSE(l.isVisible());
    });
    EXPECT_EQ(lista.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(lista.ListView1->columnCount(), 2);
    EXPECT_EQ(lista.CmbSearch.size(), 2U);
    EXPECT_TRUE(lista.ValorDevuelto.IsEmpty());
    EXPECT_TRUE(lista.Valores->empty());
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

TEST_F(FrmCons3Test, AQueryThatFailsIsReportedAndLeavesAnEmptyList) {
    // operator_ answers message boxes in the order its answers are queued; here Ignore answers the
    // one error box.
    operator_.AnswerMsgBox(ui::vbIgnore);
    Lib_FrmCons3& lista = Mostrar("SELECT NADA FROM NO_EXISTE");
    const auto cajas = Boxes("MsgBox");
    ASSERT_EQ(cajas.size(), 1U);  // the reading of the list tells it no second time
    // The box title names the step that failed.
    EXPECT_NE(cajas[0].title.find("AbrirRecordset"), std::string::npos);
    EXPECT_EQ(lista.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(lista.ListView1->columnCount(), 0);
}

// A column's width is the advance of as many 'X' characters as the field's declared size, times
// 15, up to 60 characters; CHAR(4) gives advance("XXXX") * 15, and VARCHAR(200) gets the same
// width as VARCHAR(60).
TEST_F(FrmCons3Test, ColumnsAreAsWideAsTheirFieldsUpTo60Characters) {
    // One field under the 60-character cap, one at it and one over it.
    Run("CREATE TABLE T_ANCHOS (A CHAR(4), B VARCHAR(60), C VARCHAR(200))");
    Lib_FrmCons3& lista = Mostrar("SELECT A, B, C FROM T_ANCHOS");
    const std::vector<long> anchos = lista.AnchosColumnas();
    ASSERT_EQ(anchos.size(), 3U);
    const QFontMetrics medida(lista.font());
    EXPECT_EQ(anchos[0], medida.horizontalAdvance(QString(4, 'X')) * 15);
    EXPECT_EQ(anchos[1], medida.horizontalAdvance(QString(60, 'X')) * 15);
    EXPECT_EQ(anchos[2], anchos[1]);
}

// On V_MA_ARTICULOS, PRECIO1 takes its caption from the NOM_PCLASE1 setting; lowercase precio2 is
// also renamed, since its caption is a single space rather than the field name.
TEST_F(FrmCons3Test, PriceColumnsOfTheArticleTableTakeTheirListNames) {
    SetCfg("NOM_PCLASE1", "Mayorista");
    Lib_FrmCons3& lista = Mostrar("SELECT IDARTICULO, PRECIO1, precio2 FROM V_MA_ARTICULOS");
    EXPECT_EQ(lista.ListView1->headerItem()->text(1).toStdString(), "Mayorista");
    EXPECT_EQ(lista.ListView1->headerItem()->text(2).toStdString(), " ");  // a missing key
    // The same field on VT_MA_ARTICULOS keeps its own name, so the renaming depends on the table
    // queried.
    Lib_FrmCons3& vista = Mostrar("SELECT IDARTICULO, PRECIO1 FROM VT_MA_ARTICULOS");
    EXPECT_EQ(vista.ListView1->headerItem()->text(1).toStdString(), "PRECIO1");
}

// ---- Stock colours -------------------------------------------------------------------------

struct CasoColor {
    const char* nombre;
    std::string sql;
    // The value given to MuestraStock before loading.
    std::string muestraStock;
    // Whether the rows are expected bold and coloured; when false, they must have no brush at all.
    bool colorea;
};

// Prints only the case name, so gtest failure messages show it instead of the struct's bytes.
void PrintTo(const CasoColor& caso, std::ostream* os) { *os << caso.nombre; }

// The view is created in the constructor, before each case runs, and holds the same article rows
// under another name.
class ColoresTest : public ListaTest, public ::testing::WithParamInterface<CasoColor> {
protected:
    // The articles under a name that does not say so.
    ColoresTest() { Run("CREATE VIEW V_STOCK_PRUEBA AS SELECT * FROM VT_MA_ARTICULOS"); }
};

// Each of the five article rows falls in one stock tier, and tiers 1 to 4 take the StkNivel
// colours; row i is expected in esperados[i]. The colours are given both as strings and as
// numbers.
TEST_P(ColoresTest, ArticleRowsTakeTheColourOfTheirStockTier) {
    const CasoColor& caso = GetParam();
    Lib_FrmCons3& lista = Mostrar(caso.sql, {}, [&](Lib_FrmCons3& l) {
        // These settings are applied in the second callback, before the rows are filled and
        // coloured.
        l.MuestraStock = caso.muestraStock;
        l.StkNivel1 = vb::Variant("255");       // red
        l.StkNivel2 = vb::Variant("65280");     // green
        l.StkNivel3 = vb::Variant(16711680);    // blue
        l.StkNivel4 = vb::Variant(0);           // black
    });
    ASSERT_EQ(lista.ListView1->topLevelItemCount(), 5);
    const std::vector<QColor> esperados = {Qt::red, Qt::green, Qt::blue, Qt::black, Qt::black};
    for (int i = 0; i < 5; ++i) {
        const QTreeWidgetItem& fila = *lista.ListView1->topLevelItem(i);
        // Both columns are checked, because the whole row is expected to be styled, not just its
        // first cell.
        for (int c : {0, 1}) {
            EXPECT_EQ(fila.font(c).bold(), caso.colorea) << i;
            if (caso.colorea) {
                EXPECT_EQ(fila.foreground(c).color(), esperados[static_cast<std::size_t>(i)]) << i;
            } else {
                EXPECT_EQ(fila.foreground(c).style(), Qt::NoBrush) << i;
            }
        }
    }
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// Lowercase "si" colours the rows, so the comparison ignores case. "S" alone does not. A query
// without a Stock field does not, and neither does a view other than the articles one, even with
// the same data.
INSTANTIATE_TEST_SUITE_P(
    FrmCons3, ColoresTest,
    ::testing::Values(
        CasoColor{"SiInLowerCase", testing::kArticulos, "si", true},
        CasoColor{"SAlone", testing::kArticulos, "S", false},
        CasoColor{"NoStockField", "SELECT IDARTICULO, DESCRIPCION, PUNTOPEDIDO FROM VT_MA_ARTICULOS", "SI", false},
        CasoColor{"NotAnArticleQuery",
                  "SELECT IDARTICULO, DESCRIPCION, PUNTOPEDIDO, Stock FROM V_STOCK_PRUEBA ORDER BY IDARTICULO",
                  "SI", false}),
    [](const auto& info) { return std::string(info.param.nombre); });

// An article without stock figures (Null or blank stock and reorder point)
// reads as 0: its row takes its tier's colour and no box is shown.
TEST_F(FrmCons3Test, ANullOrBlankStockReadsAsZero) {
    // A1 without a reorder point, A4 with a blank one.
    const std::string puntoPedido =
        "CASE IDARTICULO WHEN 'A1' THEN NULL WHEN 'A4' THEN '  ' ELSE PUNTOPEDIDO END AS PUNTOPEDIDO";
    // Null, an empty string and a single space each stand for a missing stock.
    for (const char* stock : {"NULL", "''", "' '"}) {
        SCOPED_TRACE(stock);
        const std::string sql = "SELECT IDARTICULO, DESCRIPCION, " + puntoPedido + ", " + stock +
                                " AS Stock FROM VT_MA_ARTICULOS ORDER BY IDARTICULO";
        Lib_FrmCons3& lista = Mostrar(sql, {}, [](Lib_FrmCons3& l) {
            l.MuestraStock = "SI";
            l.StkNivel3 = vb::Variant(16711680);  // blue: below the reorder point
            l.StkNivel4 = vb::Variant(255);       // red: no stock, no point
        });
        ASSERT_EQ(Columna(lista), (std::vector<std::string>{"A1", "A2", "A3", "A4", "A5"}));
        // With stock 0, A1 and A4, whose reorder point is also missing, fall in tier 4 (red); the
        // other rows are below their reorder point, which puts them in tier 3 (blue).
        const std::vector<QColor> esperados = {Qt::red, Qt::blue, Qt::blue, Qt::red, Qt::blue};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(lista.ListView1->topLevelItem(i)->foreground(0).color(), esperados[static_cast<std::size_t>(i)])
                << i;
        }
        EXPECT_TRUE(Boxes("MsgBox").empty());
    }
}

// A stock that is text but no number is still reported, once per row; the
// answer decides whether the fill goes on.
TEST_F(FrmCons3Test, AStockThatIsNotAnAmountIsReportedForItsRow) {
    // Only two rows are kept, so exactly one box per row is expected.
    const std::string sql =
        "SELECT IDARTICULO, DESCRIPCION, PUNTOPEDIDO, 'mucho' AS Stock FROM VT_MA_ARTICULOS WHERE IDARTICULO < 'A3'";
    // Two Ignore answers, one per row: both rows are still listed, but without colour.
    operator_.AnswerMsgBox(ui::vbIgnore).AnswerMsgBox(ui::vbIgnore);
    Lib_FrmCons3& sigue = Mostrar(sql, {}, [](Lib_FrmCons3& l) { l.MuestraStock = "SI"; });
    EXPECT_EQ(Columna(sigue), (std::vector<std::string>{"A1", "A2"}));  // listed, uncoloured
    EXPECT_EQ(sigue.ListView1->topLevelItem(0)->foreground(0).style(), Qt::NoBrush);
    auto cajas = Boxes("MsgBox");
    ASSERT_EQ(cajas.size(), 2U);
    // The second box's title names the load step.
    EXPECT_NE(cajas[1].title.find("FORM_LOAD"), std::string::npos);
    // Clears the boxes recorded so far, so the count below covers only the second load.
    operator_.ClearShown();
    // Abort at the first box ends the fill: no rows, but the four columns are already built and
    // updates are enabled. MuestraStock is not set for this load, and the box still comes up.
    operator_.AnswerMsgBox(ui::vbAbort);
    Lib_FrmCons3& corta = Mostrar(sql);
    EXPECT_EQ(corta.ListView1->topLevelItemCount(), 0);  // the fill ends there
    EXPECT_EQ(corta.ListView1->columnCount(), 4);
    EXPECT_TRUE(corta.ListView1->updatesEnabled());
    EXPECT_EQ(Boxes("MsgBox").size(), 1U);
}

// A tier colour that is no number leaves the row unstyled, the fill completes and no box is shown.
TEST_F(FrmCons3Test, AColourThatIsNotANumberLeavesTheRowPlain) {
    Lib_FrmCons3& lista = Mostrar(kArticulos, {}, [](Lib_FrmCons3& l) {
        l.MuestraStock = "SI";
        l.StkNivel1 = vb::Variant("rojo");
    });
    EXPECT_EQ(lista.ListView1->topLevelItem(0)->foreground(0).style(), Qt::NoBrush);
    EXPECT_EQ(lista.ListView1->topLevelItemCount(), 5);
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// ---- Layout ----------------------------------------------------------------------------------

TEST_F(FrmCons3Test, SearchBoxesSitOverTheirColumns) {
    Lib_FrmCons3& lista = Mostrar(kVendedores);
    // Left edge of the list's contents: its x plus its frame width.
    const int borde = lista.ListView1->x() + lista.ListView1->frameWidth();
    for (int c = 0; c < 2; ++c) {
        const QComboBox& caja = *lista.CmbSearch[static_cast<std::size_t>(c)];
        EXPECT_EQ(caja.x(), borde + lista.ListView1->header()->sectionPosition(c)) << c;
        // Each box starts where its header section starts, and its width is the column's width
        // less 50 / 15 pixels, within one pixel.
        EXPECT_NEAR(caja.width(), lista.ListView1->columnWidth(c) - 50 / 15.0, 1.0) << c;
    }
    long total = 0;
    for (long ancho : lista.AnchosColumnas()) total += ancho;
    // The scroll maximum is Round((sum of widths + 360 + 480) * 0.6); for widths 960 and 720,
    // (1680 + 840) * 0.6 = 1512.
    EXPECT_EQ(lista.HScroll1->maximum(), static_cast<int>(vb::Round((total + 360 + 480) * 0.6)));
}

// Forty 60-character columns push that sum past the limit, so the maximum is capped at 32700.
TEST_F(FrmCons3Test, TheScrollBarStopsAt32700) {
    std::string campos;
    for (int i = 0; i < 40; ++i) campos += std::string(i ? ", " : "") + "DESCRIPCION AS D" + std::to_string(i);
    Lib_FrmCons3& lista = Mostrar("SELECT " + campos + " FROM V_MA_ARTICULOS");
    EXPECT_EQ(lista.HScroll1->maximum(), 32700);
    // Moving the bar shifts picFields to a negative x; a value of 1500 puts it at -100.
    lista.HScroll1->setValue(1500);
    EXPECT_EQ(lista.picFields->x(), -100);
}

// ---- Column widths file ----------------------------------------------------------------------

TEST_F(FrmCons3Test, SavedWidthsAreReadForTheTable) {
    // Each line holds a quoted table name, a comma and quoted widths, each ending in '|', with
    // CRLF endings. Table names match without regard to case, and the later matching line
    // overrides the earlier one.
    testsupport::WriteFile(home_.Path() / "CONSULTASLEN.TSM",
                           "\"V_TA_VENDEDORES\",\"300|300|\"\r\n"
                           "\"VT_CLIENTES\",\"600|600|\"\r\n"
                           "\"v_ta_vendedores\",\"960|720|\"\r\n");
    Lib_FrmCons3& lista = Mostrar(kVendedores);
    EXPECT_THAT(lista.AnchosColumnas(), ElementsAre(960, 720));  // the later line wins
    // The search boxes are placed from the widths read from the file.
    EXPECT_EQ(lista.CmbSearch[1]->x(),
              lista.ListView1->x() + lista.ListView1->frameWidth() + lista.ListView1->header()->sectionPosition(1));
}

TEST_F(FrmCons3Test, ALineWithFewerWidthsSetsTheFirstColumns) {
    // One width sets only the first column; the second keeps the width of its field.
    testsupport::WriteFile(home_.Path() / "CONSULTASLEN.TSM", "\"V_TA_VENDEDORES\",\"1500|\"\r\n");
    Lib_FrmCons3& lista = Mostrar(kVendedores);
    const std::vector<long> anchos = lista.AnchosColumnas();
    ASSERT_EQ(anchos.size(), 2U);
    EXPECT_EQ(anchos[0], 1500);
    const QFontMetrics medida(lista.font());
    EXPECT_EQ(anchos[1], medida.horizontalAdvance(QString(60, 'X')) * 15);
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// A damaged width file: a value that is no width keeps the column's own
// width, a line that cannot be read is passed over and the lines after it are
// read, and nothing is shown.
struct CasoAnchos {
    const char* nombre;
    std::string archivo;
    std::optional<long> primera, segunda;  // nullopt: the column's own width
};

class AnchosDaniadosTest : public ListaTest, public ::testing::WithParamInterface<CasoAnchos> {};

TEST_P(AnchosDaniadosTest, AWidthThatIsNoWidthKeepsTheColumnsOwn) {
    const CasoAnchos& caso = GetParam();
    // A first load with no width file gives the columns' own widths, used where a value is
    // rejected.
    const std::vector<long> propios = Mostrar(kVendedores).AnchosColumnas();
    ASSERT_EQ(propios.size(), 2U);
    // The file is written after that first load, so only the second load reads it.
    testsupport::WriteFile(home_.Path() / "CONSULTASLEN.TSM", caso.archivo);
    Lib_FrmCons3& lista = Mostrar(kVendedores);
    EXPECT_THAT(lista.AnchosColumnas(),
                ElementsAre(caso.primera.value_or(propios[0]), caso.segunda.value_or(propios[1])));
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// Builds one line for V_TA_VENDEDORES with the given width field.
std::string Linea(const std::string& anchos) { return "\"V_TA_VENDEDORES\",\"" + anchos + "\"\r\n"; }

// Trailing text, a value that is too large, an exponent or a minus sign rejects a width. 120000 is
// accepted and 120001 is not. 960.4 reads as 960, and 0 is accepted. Lines with an unclosed quote,
// with no table or with stray bytes are skipped, and the line that follows is still read.
INSTANTIATE_TEST_SUITE_P(
    Casos, AnchosDaniadosTest,
    ::testing::Values(
        CasoAnchos{"NoEsNumero", Linea("abc|720|"), std::nullopt, 720},
        CasoAnchos{"Vacio", Linea("|720|"), std::nullopt, 720},
        CasoAnchos{"NumeroConTexto", Linea("960px|720|"), std::nullopt, 720},
        CasoAnchos{"Enorme", Linea("99999999999999|720|"), std::nullopt, 720},
        CasoAnchos{"Exponente", Linea("1e300|1E999|"), std::nullopt, std::nullopt},
        CasoAnchos{"Negativo", Linea("-960|720|"), std::nullopt, 720},
        CasoAnchos{"ElMasAnchoQueSeToma", Linea("120000|120001|"), 120000, std::nullopt},
        CasoAnchos{"ConDecimales", Linea("960.4|720|"), 960, 720},
        CasoAnchos{"CeroOcultaLaColumna", Linea("0|720|"), 0, 720},
        CasoAnchos{"ComillaSinCerrar",
                   "\"V_TA_VENDEDORES\",\"300|300|\r\n\"VT_CLIENTES,\"600|600|\"\r\n" + Linea("960|720|"), 960, 720},
        CasoAnchos{"LineaSinTabla", "\"\r\n,\r\n\r\n" + Linea("960|720|"), 960, 720},
        CasoAnchos{"BytesQueNoSonTexto", std::string("\"\xFF\0\x01\",\"\0|\"\r\n", 12) + Linea("960|720|"), 960, 720}),
    [](const ::testing::TestParamInfo<CasoAnchos>& info) { return info.param.nombre; });

// Unloading writes the widths only when GrabarCfg is set. It then drops every line of this table,
// keeps the other tables' lines in order and appends one new line at the end.
TEST_F(FrmCons3Test, SavingKeepsOneLineForTheTableAndTheOthers) {
    const auto ruta = home_.Path() / "CONSULTASLEN.TSM";
    testsupport::WriteFile(ruta,
                           "\"V_TA_VENDEDORES\",\"300|300|\"\r\n"
                           "\"VT_CLIENTES\",\"600|600|\"\r\n"
                           "\"V_TA_VENDEDORES\",\"450|450|\"\r\n");
    Lib_FrmCons3& lista = Mostrar(kVendedores, [](Lib_FrmCons3& l) {
        // Pixel widths 64 and 48 are saved as 960 and 720, which is 64 * 15 and 48 * 15.
        l.ListView1->setColumnWidth(0, 64);
        l.ListView1->setColumnWidth(1, 48);
    });
    lista.Form_Unload();
    EXPECT_EQ(testsupport::ReadFile(ruta), "\"V_TA_VENDEDORES\",\"300|300|\"\r\n"
                                          "\"VT_CLIENTES\",\"600|600|\"\r\n"
                                          "\"V_TA_VENDEDORES\",\"450|450|\"\r\n");  // GrabarCfg is off
    Lib_FrmCons3& grabando = Mostrar(
        kVendedores,
        [](Lib_FrmCons3& l) {
            l.ListView1->setColumnWidth(0, 64);
            l.ListView1->setColumnWidth(1, 48);
        },
        [](Lib_FrmCons3& l) { l.GrabarCfg = true; });
    grabando.Form_Unload();
    EXPECT_EQ(testsupport::ReadFile(ruta), "\"VT_CLIENTES\",\"600|600|\"\r\n\"V_TA_VENDEDORES\",\"960|720|\"\r\n");
    // The helper file CONSULTASLEN.AUX is not left behind after saving.
    EXPECT_FALSE(std::filesystem::exists(home_.Path() / "CONSULTASLEN.AUX"));
    // Unloading also empties the list.
    EXPECT_EQ(grabando.ListView1->topLevelItemCount(), 0);
}

// The articles' stock table keeps its widths under the key of the articles
// view, for reading and for saving.
TEST_F(FrmCons3Test, TheStockArticlesTableUsesTheArticlesViewKey) {
    // Widths for Stk_ma_articulos are read from the VT_MA_ARTICULOS line, and its own line is
    // ignored: 960 is read, then the 40-pixel column gives 40 * 15 = 600. On saving, only the
    // VT_MA_ARTICULOS line is replaced.
    Run("CREATE VIEW Stk_ma_articulos AS SELECT * FROM VT_MA_ARTICULOS");
    const auto ruta = home_.Path() / "CONSULTASLEN.TSM";
    testsupport::WriteFile(ruta, "\"Stk_ma_articulos\",\"300|300|\"\r\n\"VT_MA_ARTICULOS\",\"960|720|\"\r\n");
    const std::string sql = "SELECT IDARTICULO, DESCRIPCION FROM Stk_ma_articulos ORDER BY IDARTICULO";
    Lib_FrmCons3& lista = Mostrar(
        sql, [](Lib_FrmCons3& l) { l.ListView1->setColumnWidth(0, 40); }, [](Lib_FrmCons3& l) { l.GrabarCfg = true; });
    EXPECT_THAT(lista.AnchosColumnas(), ElementsAre(600, 720));  // 960 read, then the first column narrowed
    lista.Form_Unload();
    EXPECT_EQ(testsupport::ReadFile(ruta),
              "\"Stk_ma_articulos\",\"300|300|\"\r\n\"VT_MA_ARTICULOS\",\"600|720|\"\r\n");
    EXPECT_TRUE(Boxes("MsgBox").empty());
}

// ---- Search-box colours ------------------------------------------------------------------------

TEST_F(FrmCons3Test, TheFocusedSearchBoxIsCyanAndActive) {
    // A focused box turns cyan and becomes ComboActivo. When it loses focus it turns white again,
    // but ComboActivo still points to it.
    Mostrar(kVendedores, [](Lib_FrmCons3& l) {
        Foco(l.CmbSearch[1], true);
        EXPECT_EQ(l.CmbSearch[1]->palette().color(QPalette::Base), QColor(0, 255, 255));
        EXPECT_EQ(l.ComboActivo(), 1);
        Foco(l.CmbSearch[1], false);
        EXPECT_EQ(l.CmbSearch[1]->palette().color(QPalette::Base), QColor(255, 255, 255));
        EXPECT_EQ(l.ComboActivo(), 1);  // the last box that had the focus
    });
}

// ---- Shortage report ---------------------------------------------------------------------------

TEST_F(FrmCons3Test, F12ReportsTheSelectedArticleAsAShortage) {
    // The user name is stored with the reported row.
    db_.gUsuario = "ana";
    operator_.AnswerMsgBox(ui::vbYes);
    Mostrar(kArticulos, [](Lib_FrmCons3& l) {
        // Typing A5 in the first search box moves the selection to A5, the article the F12 prompt
        // names.
        l.CmbSearch[0]->setEditText("A5");
        Tecla(l.ListView1, Qt::Key_F12);
    });
    const auto cajas = Boxes("MsgBox");
    ASSERT_EQ(cajas.size(), 1U);
    EXPECT_EQ(cajas[0].title, "Atención!");
    EXPECT_EQ(cajas[0].style, ui::vbQuestion + ui::vbYesNo);
    EXPECT_EQ(cajas[0].prompt, "Desea informar el articulo A5 Estopa d'algodon\r\ncomo un faltante de stock?");
    // The description's apostrophe is part of the value, not of the statement.
    const auto filas = Filas("SELECT IdArticulo, Descripcion, Usuario FROM V_MV_FALTANTES");
    ASSERT_EQ(filas.size(), 1U);
    // The id reads back padded to 25 characters.
    EXPECT_EQ(filas[0][0], std::string("A5") + std::string(23, ' '));
    EXPECT_EQ(filas[0][1], "Estopa d'algodon");
    EXPECT_EQ(filas[0][2], "ana");
}

// Answering No inserts nothing. An empty list and a list that is not of articles show no box. F12
// on a search box also shows none. Boxes are not cleared between these loads, so the count stays
// at 1.
TEST_F(FrmCons3Test, F12DoesNothingWithoutAnArticleToReport) {
    operator_.AnswerMsgBox(ui::vbNo);
    Mostrar(kArticulos, [](Lib_FrmCons3& l) { Tecla(l.ListView1, Qt::Key_F12); });
    EXPECT_EQ(Boxes("MsgBox").size(), 1U);  // answered No
    Mostrar("SELECT IDARTICULO, DESCRIPCION FROM VT_MA_ARTICULOS WHERE 1 = 0",
            [](Lib_FrmCons3& l) { Tecla(l.ListView1, Qt::Key_F12); });
    Mostrar(kVendedores, [](Lib_FrmCons3& l) { Tecla(l.CmbSearch[0], Qt::Key_F12); });
    EXPECT_EQ(Boxes("MsgBox").size(), 1U);
    EXPECT_TRUE(Filas("SELECT * FROM V_MV_FALTANTES").empty());
}

}  // namespace
}  // namespace lookup
