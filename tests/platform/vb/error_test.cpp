// The runtime's reasons, as a box shows them: every error number the
// program's own layers raise is told in Spanish, from one table.
#include "vb/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "support.h"
#include "vb/conv.h"
#include "vb/currency.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace {

// Parameterized over every number DescribedErrorNumbers lists.
class ErrorDescriptionTest : public ::testing::TestWithParam<long> {};

TEST_P(ErrorDescriptionTest, IsSpanish) {
    const std::string text = vb::ErrorDescription(GetParam());
    EXPECT_FALSE(text.empty());
    // -1 gives the fallback text; a listed number must have a different text, which is the
    // evidence of its own entry.
    EXPECT_NE(text, vb::ErrorDescription(-1)) << "the number has no text of its own";
    // EnglishWordsIn returns the English words it finds, and an empty string when there are none.
    EXPECT_EQ(testsupport::EnglishWordsIn(text), "") << text;
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorDescriptionTest, ::testing::ValuesIn(vb::DescribedErrorNumbers()),
                         [](const ::testing::TestParamInfo<long>& info) {
                             // Each instance is named after its number, for example Error6.
                             return "Error" + std::to_string(info.param);
                         });

TEST(ErrorDescription, TheTableIsInOrderAndTheRuntimesWordsAreThoseOfASpanishSystem) {
    const std::vector<long>& numbers = vb::DescribedErrorNumbers();
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    // Sorted and with no two neighbours equal, the numbers strictly increase, so none is listed
    // twice.
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(vb::ErrorDescription(6), "Desbordamiento");
    EXPECT_EQ(vb::ErrorDescription(9), "Subíndice fuera del intervalo");
    EXPECT_EQ(vb::ErrorDescription(76), "No se encontró la ruta de acceso");
    EXPECT_EQ(vb::ErrorDescription(380), "El valor de la propiedad no es válido");
    EXPECT_EQ(vb::ErrorDescription(3704), "La operación no está permitida si el objeto está cerrado.");
    // A number with no specific text, such as 12345, gets the generic text for an error defined by
    // the application or an object.
    EXPECT_EQ(vb::ErrorDescription(12345), "Error definido por la aplicación o el objeto");
    EXPECT_EQ(testsupport::EnglishWordsIn(vb::ErrorDescription(12345)), "");
}

// The check above tells the runtime's English words, which boxes showed.
TEST(ErrorDescription, TheCheckCatchesTheEnglishReasons) {
    // Each phrase must be flagged, including those with a path or a name after the colon.
    for (const char* english :
         {"Overflow", "Subscript out of range", "Path not found: /x", "Invalid property value",
          "Operation is not allowed when the object is closed.", "Invalid procedure call or argument",
          "Type mismatch", "Invalid use of Null", "Key is not unique in collection", "Index out of bounds",
          "Object variable or With block variable not set", "File already exists: /x", "Disk full: /x",
          "Either BOF or EOF is True, or the current record has been deleted.", "Invalid Row value",
          "Object doesn't support this property or method: Caption", "No transaction is active"}) {
        EXPECT_NE(testsupport::EnglishWordsIn(english), "") << english;
    }
}

TEST(RaiseStandard, TellsTheNumberInItsWordsAndWhatItIsAbout) {
    try {
        // The description is the number's Spanish text, then ": " and the second argument; the
        // third argument becomes Source.
        vb::RaiseStandard(vb::kErrPathNotFound, "/srv/x", "Carga");
        FAIL() << "nothing raised";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::kErrPathNotFound);
        EXPECT_EQ(e.Description(), "No se encontró la ruta de acceso: /srv/x");
        EXPECT_EQ(e.Source(), "Carga");
    }
    // Error 5 keeps its own type, which start-up tells apart.
    EXPECT_THROW(vb::RaiseStandard(vb::kErrInvalidCall), vb::InvalidCall);
    EXPECT_EQ(vb::InvalidCall().Description(), "Llamada a procedimiento o argumento no válido");
}

// What the runtime's own operations raise, and what reaches the error
// routine from the standard library.
struct Raised {
    const char* name;
    std::function<void()> call;
    long number;
    const char* description;
};

// Lets gtest print a case by its name; the std::function member has no printer of its own.
void PrintTo(const Raised& c, std::ostream* os) { *os << c.name; }

class RuntimeReasonTest : public ::testing::TestWithParam<Raised> {};

TEST_P(RuntimeReasonTest, IsTheSpanishOne) {
    const Raised& c = GetParam();
    try {
        c.call();
        FAIL() << "nothing raised";
    } catch (...) {
        // Called inside catch(...), CurrentError turns whatever is in flight into a vb::Error.
        const vb::Error e = vb::CurrentError();
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_EQ(e.Description(), c.description);
        EXPECT_EQ(testsupport::EnglishWordsIn(e.Description()), "") << e.Description();
    }
}

// Conversions and Currency sums that overflow give 6, Mid from 0 gives 5, an unparsable date gives
// 13, and Null as text gives 94. std::out_of_range maps to 9, bad_alloc to 7, and any other
// std::exception to 51 with its what() in parentheses; anything else thrown gives a bare 51.
const Raised kRaised[] = {
    {"CIntOutOfRange", [] { vb::CInt(40000.0); }, 6, "Desbordamiento"},
    {"CLngOutOfRange", [] { vb::CLng(3e10); }, 6, "Desbordamiento"},
    {"CurrencySum", [] { vb::Currency::FromTicks(INT64_MAX) + vb::Currency::FromTicks(1); }, 6, "Desbordamiento"},
    {"MidFromZero", [] { vb::Mid("abc", 0); }, 5, "Llamada a procedimiento o argumento no válido"},
    {"CDateOfNoDate", [] { vb::CDate("mañana"); }, 13, "No coinciden los tipos"},
    {"TextOfNull", [] { vb::CStr(vb::Variant(vb::Null)); }, 94, "Uso no válido de Null"},
    {"StandardOutOfRange", [] { (void)std::vector<int>{}.at(1); }, 9, "Subíndice fuera del intervalo"},
    {"StandardOutOfMemory", [] { throw std::bad_alloc(); }, 7, "Memoria insuficiente"},
    {"OtherStandardException", [] { throw std::runtime_error("boom"); }, 51, "Error interno (boom)"},
    {"AnythingElse", [] { throw 42; }, 51, "Error interno"},
};

// Each instance takes its case's name field.
INSTANTIATE_TEST_SUITE_P(Runtime, RuntimeReasonTest, ::testing::ValuesIn(kRaised),
                         [](const ::testing::TestParamInfo<Raised>& info) { return info.param.name; });

}  // namespace
