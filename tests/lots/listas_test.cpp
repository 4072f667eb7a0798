// The lists of lots, serials and positions: reading, counting, searching and
// rewriting them, also with character 255 and lots written with accented
// letters (several bytes a character).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lotes_fixture.h"
#include "vb/text.h"

namespace lots::testing {
namespace {

using Textos = std::vector<std::string>;

// Adds nothing to its base; it only gives these tests their own suite name while they keep the
// fixture's Cmn(), Cajas and operator_.
class ListasTest : public LotesTest {};

TEST_F(ListasTest, StrSerieLoteListsEachDistinctTokenOnce) {
    struct Caso {
        std::string lista;
        std::string esperado;
    };
    // A token counts only when a "|" follows it, so "|A|B" gives just " A". Each result token gets
    // one leading space. A later token equal to an earlier one ignoring case ("a" after "A",
    // "ÑANDÚ" after "ñandú") is dropped, and the form met first is kept.
    const std::vector<Caso> casos = {
        {"", ""},
        {"|", ""},
        {"|A|b|a| |B|", " A b"},  // the first form met; blanks never show
        {"|A||B|", " A B"},
        {"A|B|", " A B"},         // no leading separator
        {"|A|B", " A"},           // B has no separator after it
        {"  | x |  ", " x"},
        {"|ñandú|ÑANDÚ|Éter|", " ñandú Éter"},
    };
    // The list is streamed after a failure so the message names the failing case.
    for (const Caso& c : casos) EXPECT_EQ(Cmn().StrSerieLote(c.lista), c.esperado) << c.lista;
}

TEST_F(ListasTest, DescomponeSerieLoteStoresTrimmedTokensAndOneEmptyElement) {
    struct Caso {
        std::string lista;
        Textos esperado;
    };
    // Tokens come out trimmed, and the array always ends with one empty element. "|A|B" gives
    // {"A", ""} because "B" has no closing separator. "A|B|" keeps "A" because no leading
    // separator is needed. An empty list yields just {""}.
    const std::vector<Caso> casos = {
        {"", {""}},
        {"|", {""}},
        {"||", {"", ""}},
        {"|A||B|", {"A", "", "B", ""}},
        {"| x |", {"x", ""}},
        {"|A|B", {"A", ""}},
        {"A|B|", {"A", "B", ""}},
        {"|L1" + Y + "S1|" + Y + "S2|Lö" + Y + "|", {"L1" + Y + "S1", Y + "S2", "Lö" + Y, ""}},
    };
    for (const Caso& c : casos) {
        // The array is pre-filled so the test shows the call replaces its contents instead of
        // appending to them.
        Textos arreglo = {"resto", "de", "antes"};
        // The returned value is expected to be empty for every case, valid or not.
        EXPECT_TRUE(Cmn().DescomponeSerieLote(c.lista, arreglo).IsEmpty());
        EXPECT_EQ(arreglo, c.esperado) << c.lista;
    }
}

TEST_F(ListasTest, CountsAndExtractionAgreeWithTheWrittenForm) {
    struct Caso {
        std::string lista;
        long cantidad;
        Textos tokens;  // as written, untrimmed
    };
    // In every case the count is one less than the number of separators: "|A||B|" has four
    // separators and three tokens. Text before the first "|" or after the last is not a token.
    // Unlike DescomponeSerieLote, ExtraeSerieLote returns tokens as written, blanks included (" x
    // ").
    const std::vector<Caso> casos = {
        {"", 0, {}},
        {"|", 0, {}},
        {"||", 1, {""}},
        {"|||", 2, {"", ""}},
        {"|A||B|", 3, {"A", "", "B"}},
        {"|A|A|", 2, {"A", "A"}},
        {"|A|B", 1, {"A"}},
        {"| x |", 1, {" x "}},
        {"  |Ñu" + Y + "ñé|" + Y + "S-7|  ", 2, {"Ñu" + Y + "ñé", Y + "S-7"}},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Cmn().Cantidad_Series_Lotes(c.lista), c.cantidad) << c.lista;
        for (std::size_t i = 0; i < c.tokens.size(); ++i) {
            EXPECT_EQ(Cmn().ExtraeSerieLote(c.lista, static_cast<int>(i) + 1), c.tokens[i]) << c.lista << " " << i;
        }
        // Positions are one-based: 0, -1 and one past the last token all give "".
        for (int fuera : {-1, 0, static_cast<int>(c.tokens.size()) + 1}) {
            EXPECT_EQ(Cmn().ExtraeSerieLote(c.lista, fuera), "") << c.lista << " " << fuera;
        }
    }
}

TEST_F(ListasTest, ListsWrittenFromTokensReadBackTheSame) {
    const std::vector<Textos> listas = {
        {"L1"},
        {"L1" + Y, Y + "S7", "L2" + Y + "S8", Y},
        {"Lote-Ñandú" + Y + "Série", "àéîõü", "-"},
        {"P01*5", "*2,5"},
    };
    for (const Textos& tokens : listas) {
        // Each list is built with a leading "|" and a "|" after every token. Reading it back must
        // give the tokens plus the trailing empty element, the count must equal the token count,
        // and searching any token must give its one-based position. The tokens of each list are
        // distinct, so the first match is the right one.
        std::string lista = "|";
        for (const std::string& t : tokens) lista += t + "|";
        Textos leidos;
        Cmn().DescomponeSerieLote(lista, leidos);
        Textos esperado = tokens;
        esperado.emplace_back();
        EXPECT_EQ(leidos, esperado) << lista;
        EXPECT_EQ(Cmn().Cantidad_Series_Lotes(lista), static_cast<long>(tokens.size()));
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(Cmn().ExtraeSerieLote(lista, static_cast<int>(i) + 1), tokens[i]);
            EXPECT_EQ(Cmn().Busca_Lotes_Series(lista, tokens[i]), static_cast<long>(i) + 1) << tokens[i];
        }
    }
}

TEST_F(ListasTest, CuentaSeriesLotesCountsSerialsOrElseLots) {
    struct Caso {
        std::string series;
        std::string lotes;
        bool sinConsolidar;
        long esperado;
    };
    // When the serial list is not empty (even "|" with no tokens), only serials are counted and
    // lots play no part; otherwise the lots are counted. With true as the third argument, repeats
    // count every time. Otherwise tokens equal ignoring case count once and blank ones not at all.
    const std::vector<Caso> casos = {
        {"|S1|S2|S1|", "|L1|L2|L3|", false, 2},  // serials alone count, a repeat once
        {"|S1|S2|S1|", "|L1|L2|L3|", true, 3},
        {"", "|L1|L1|L2|", false, 2},
        {"", "|L1|L1|L2|", true, 3},
        {"", "", false, 0},
        {"", "", true, 0},
        {"|s1|S1| |", "", false, 1},             // case ignored, blank left out
        {"|", "|L1|L2|", false, 0},               // serials given (though empty): lots play no part
        {"", "|Lö|LÖ|", false, 1},
    };
    for (const Caso& c : casos) {
        // False is passed as an empty Variant, not as Variant(false).
        const vb::Variant sinConsolidar = c.sinConsolidar ? vb::Variant(true) : vb::Variant();
        EXPECT_EQ(Cmn().Cuenta_Series_Lotes(c.series, c.lotes, sinConsolidar), c.esperado)
            << c.series << " / " << c.lotes << " / " << c.sinConsolidar;
    }
}

// Long lists with many repeats, in other letter case and with blanks around
// them, count as a plain one-by-one comparison of every token with the ones
// taken before it counts them.
TEST_F(ListasTest, DistinctTokensOfLongListsAreThoseAPlainComparisonFinds) {
    // The stems mix plain, accented, upper-case and Y-bearing text, so case folding is exercised
    // on multi-byte letters too.
    const Textos bases = {"sn-", "Ñandú-", "ÁRBOL-", "l" + Y + "s-", "x"};
    const Textos formas[] = {{"", ""}, {" ", ""}, {"", "  "}};
    unsigned semilla = 12345;
    // A linear congruential generator with a fixed seed makes the 3000 tokens the same on every
    // run, so the counts asserted below are reproducible.
    const auto azar = [&semilla](unsigned n) {
        semilla = semilla * 1103515245u + 12345u;
        return (semilla >> 16) % n;
    };
    Textos series;
    Textos lotes;
    for (int i = 0; i < 3000; ++i) {
        std::string serie = bases[azar(bases.size())] + std::to_string(azar(700));
        // About half the serials are upper-cased, which makes case-only repeats common. About one
        // in forty is emptied, and formas adds either a leading space or two trailing spaces.
        if (azar(2) == 0) serie = vb::UCase(serie);
        if (azar(40) == 0) serie.clear();
        const Textos& forma = formas[azar(3)];
        series.push_back(forma[0] + serie + forma[1]);
        lotes.push_back("L" + std::to_string(azar(9)) + (azar(2) == 0 ? "a" : "A"));
    }
    const auto lista = [](const Textos& tokens) {
        std::string texto = "|";
        for (const std::string& t : tokens) texto += t + "|";
        return texto;
    };
    // The keys met, each compared with every one taken before it.
    const auto distintas = [](const Textos& claves) {
        Textos tomadas;
        for (const std::string& clave : claves) {
            // A key that holds nothing but blanks and "|" is skipped, just as StrSerieLote leaves
            // blanks out.
            if (vb::Trim(vb::Replace(clave, "|", "")).empty()) continue;
            bool vista = false;
            // Every earlier key is compared with no early exit. The reference is quadratic but
            // follows the rule one step at a time.
            for (const std::string& t : tomadas) vista = vista || vb::Equals(t, clave);
            if (!vista) tomadas.push_back(clave);
        }
        return tomadas;
    };

    Textos recortadas;
    // Serials are trimmed before comparing, because the list methods read tokens trimmed; lots
    // carry no padding, so they are compared as they are.
    for (const std::string& serie : series) recortadas.push_back(vb::Trim(serie));
    const Textos unicas = distintas(recortadas);
    std::string esperado;
    for (const std::string& serie : unicas) esperado += " " + serie;
    const std::size_t cuantas = unicas.size();
    // These bounds check that the generated data really has both many distinct serials and many
    // repeats.
    ASSERT_GT(cuantas, 500u);
    ASSERT_LT(cuantas, 2500u);  // many repeats

    EXPECT_EQ(Cmn().StrSerieLote(lista(series)), esperado);
    // The serials count, whatever lots go with them; without serials, the lots.
    EXPECT_EQ(Cmn().Cuenta_Series_Lotes(lista(series), lista(lotes)), static_cast<long>(cuantas));
    EXPECT_EQ(Cmn().Cuenta_Series_Lotes("", lista(lotes)), static_cast<long>(distintas(lotes).size()));
    // Lots are "L0" to "L8" followed by "a" or "A"; ignoring case leaves nine.
    EXPECT_EQ(distintas(lotes).size(), 9u);  // "L3a" and "L3A" are one lot
    // Without consolidation each of the 3000 serial tokens counts, including the emptied and
    // blank-padded ones.
    EXPECT_EQ(Cmn().Cuenta_Series_Lotes(lista(series), lista(lotes), vb::Variant(true)), 3000);
}

TEST_F(ListasTest, InsertaCHR255MakesPickTokensWithoutCuttingACharacter) {
    struct Caso {
        std::string lista;
        std::string esperado;
    };
    // The first character of the list, whatever it is, is replaced by "|", and Y is put before
    // every later "|". So "A|B|" becomes "|" then Y "|B" then Y "|", and "" or "|" alone become
    // "|".
    const std::vector<Caso> casos = {
        {"|L1|L2|", "|L1" + Y + "|L2" + Y + "|"},
        {"", "|"},
        {"|", "|"},
        {"A|B|", "|" + Y + "|B" + Y + "|"},  // the first character is taken for the "|"
        {"ñ|B|", "|" + Y + "|B" + Y + "|"},  // ... also when it is a character of two bytes
        {"|Ñandú|", "|Ñandú" + Y + "|"},
    };
    for (const Caso& c : casos) {
        const std::string resultado = Cmn().InsertaCHR255(c.lista);
        EXPECT_EQ(resultado, c.esperado) << c.lista;
        EXPECT_EQ(vb::Len(resultado), vb::Len(c.esperado));
    }
}

TEST_F(ListasTest, BuscaLotesSeriesFindsTheTrimmedTokenIgnoringCase) {
    struct Caso {
        std::string lista;
        std::string buscado;
        long esperado;
    };
    // The searched text is trimmed and matched ignoring case. A missing token gives the count plus
    // one ("z" in a list of two gives 3). A list with no token at all ("", "|", or no separator)
    // gives 0. Tokens match whole: "L1" is not "L1" followed by Y, so it gives 2, the not-found
    // value.
    const std::vector<Caso> casos = {
        {"|a|B|", " b ", 2},
        {"|a|B|", "z", 3},  // not found: the count + 1
        {"", "a", 0},
        {"|", "a", 0},
        {"abc", "abc", 0},  // no separator at all
        {"| x |", "X", 1},
        {"|lote-ñ|", "LOTE-Ñ", 1},
        {"|L1" + Y + "|" + Y + "S7|", Y + "s7", 2},
        {"|L1" + Y + "|", "L1", 2},  // the lot alone is not the pick token
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Cmn().Busca_Lotes_Series(c.lista, c.buscado), c.esperado) << c.lista << " ? " << c.buscado;
    }
}

TEST_F(ListasTest, DescomponePosicionCantidadLoteSplitsPositionsQuantitiesAndLots) {
    Textos posiciones;
    Textos cantidades;
    Textos lotes;
    // Each position token is split at "*" into position and quantity, so "*3" has an empty
    // position. Lots are taken one per token from the second list. Every array ends with an empty
    // element: "|L1|L2||" gives {"L1", "L2", "", ""}.
    Cmn().DescomponePosicionCantidadLote("|P01*5|P02*2,5|*3|", "|L1|L2||", posiciones, cantidades, lotes);
    EXPECT_EQ(posiciones, (Textos{"P01", "P02", "", ""}));
    EXPECT_EQ(cantidades, (Textos{"5", "2,5", "3", ""}));
    EXPECT_EQ(lotes, (Textos{"L1", "L2", "", ""}));

    Cmn().DescomponePosicionCantidadLote("", "", posiciones, cantidades, lotes);
    EXPECT_EQ(posiciones, (Textos{""}));
    EXPECT_EQ(cantidades, (Textos{""}));
    EXPECT_EQ(lotes, (Textos{""}));
    // Well-formed input shows no message box.
    EXPECT_TRUE(operator_.Shown().empty());
}

TEST_F(ListasTest, APositionWithoutQuantityIsReportedAndTheArraysStayParallel) {
    Textos posiciones;
    Textos cantidades;
    Textos lotes;

    // Ignore: the position stays whole, with no quantity, and the rest is read.
    operator_.AnswerMsgBox(ui::vbIgnore);
    Cmn().DescomponePosicionCantidadLote("|P01*5|P02|P03*1|", "|L1|L2|L3|", posiciones, cantidades, lotes);
    ASSERT_EQ(Cajas("MsgBox").size(), 1u);
    // The box reports error 5 under a title naming Cuenta_Series_Y_Lotes%, not the called method.
    EXPECT_NE(Cajas("MsgBox")[0].prompt.find("Ha ocurrido el Siguiente Error (5)"), std::string::npos);
    EXPECT_NE(Cajas("MsgBox")[0].title.find("Cuenta_Series_Y_Lotes%"), std::string::npos);
    EXPECT_EQ(posiciones, (Textos{"P01", "P02", "P03", ""}));
    EXPECT_EQ(cantidades, (Textos{"5", "", "1", ""}));
    EXPECT_EQ(lotes, (Textos{"L1", "L2", "L3", ""}));

    // Abort: the method is left with its results as they stand.
    operator_.AnswerMsgBox(ui::vbAbort);
    Cmn().DescomponePosicionCantidadLote("|P01*5|P02|P03*1|", "|L1|L2|L3|", posiciones, cantidades, lotes);
    // With Abort the method stops at the failing token. Later positions stay unsplit ("P03*1"),
    // the quantities still match the positions in size, and the lots hold one empty element,
    // replacing the previous call's lots.
    EXPECT_EQ(posiciones, (Textos{"P01", "P02", "P03*1", ""}));
    EXPECT_EQ(cantidades.size(), posiciones.size());
    EXPECT_EQ(lotes, (Textos{""}));
}

TEST_F(ListasTest, CuentaLotesEnGrillaMergesTheArticlesLines) {
    auto grilla = GrillaArticulos(6);
    const auto linea = [&](int fila, const std::string& articulo, const std::string& lotes,
                           const std::string& cantidades) {
        grilla->SetTextMatrix(fila, 0, articulo);
        grilla->SetTextMatrix(fila, 21, lotes);
        grilla->SetTextMatrix(fila, 22, cantidades);
    };
    linea(1, "OTRO", "|X" + Y + "|", "|9|");
    linea(2, "P1", "|L1" + Y + "|" + Y + "S7|", "|1|2|");
    linea(3, "p1", "", "");  // same article (case ignored), nothing picked
    linea(4, "P1 ", "|Z" + Y + "|", "|8|");  // not the same code: nothing is trimmed
    linea(5, "P1", "|L2" + Y + "|", "|3|");

    std::string lotes = "antes";
    std::string cantidades = "antes";
    Cmn().CuentaLotesEnGrilla(*grilla, "P1", lotes, cantidades);
    EXPECT_EQ(lotes, "|L1" + Y + "|" + Y + "S7|L2" + Y + "|");
    EXPECT_EQ(cantidades, "|1|2|3|");

    // When no line matches, both outputs are set to "", overwriting what they held.
    Cmn().CuentaLotesEnGrilla(*grilla, "NINGUNO", lotes, cantidades);
    EXPECT_EQ(lotes, "");
    EXPECT_EQ(cantidades, "");
}

}  // namespace
}  // namespace lots::testing
