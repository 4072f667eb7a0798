#include "like_plegado.h"

#include <QChar>
#include <sqlite3.h>

#include <memory>
#include <string_view>
#include <vector>

namespace bench {

namespace {

// One character of a UTF-8 text at `p`, which moves past it.
char32_t Leer(const unsigned char*& p, const unsigned char* fin) {
    const unsigned char lider = *p++;
    if (lider < 0x80) return lider;
    int resto = lider >= 0xF0 ? 3 : lider >= 0xE0 ? 2 : 1;
    char32_t c = lider & (0x3F >> resto);
    while (resto-- > 0 && p < fin) c = (c << 6) | (*p++ & 0x3F);
    return c;
}

char32_t Plegar(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

// "%" and "_" in a folded pattern: values no character has.
constexpr char32_t kTramo = 0xFFFFFFFF;
constexpr char32_t kLetra = 0xFFFFFFFE;

using Patron = std::vector<char32_t>;

Patron Plegado(std::string_view texto) {
    Patron patron;
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fin = p + texto.size();
    while (p < fin) {
        const char32_t c = Leer(p, fin);
        patron.push_back(c == '%' ? kTramo : c == '_' ? kLetra : Plegar(c));
    }
    return patron;
}

// The classic match of "%" and "_": on a mismatch, the last "%" takes one
// character more and the rest of the pattern is tried from there.
bool Coincide(const Patron& patron, const unsigned char* v, const unsigned char* fin) {
    std::size_t p = 0, trasTramo = 0;
    const unsigned char* reintento = nullptr;
    for (;;) {
        if (p < patron.size() && patron[p] == kTramo) {
            trasTramo = ++p;
            reintento = v;
            continue;
        }
        if (v == fin) break;
        const unsigned char* siguiente = v;
        const char32_t c = Plegar(Leer(siguiente, fin));
        if (p < patron.size() && (patron[p] == kLetra || patron[p] == c)) {
            ++p;
            v = siguiente;
            continue;
        }
        if (!reintento) return false;
        // Right after the "%" the character just read is the one it takes.
        if (p == trasTramo) reintento = siguiente;
        else Leer(reintento, fin);
        v = reintento;
        p = trasTramo;
    }
    while (p < patron.size() && patron[p] == kTramo) ++p;
    return p == patron.size();
}

std::string_view Texto(sqlite3_value* v) {
    const auto* texto = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return texto ? std::string_view(texto, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void Like(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Folded once per statement and kept with it (set last: SQLite may drop it at once).
    const auto* patron = static_cast<const Patron*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<Patron> nuevo;
    if (!patron) patron = (nuevo = std::make_unique<Patron>(Plegado(Texto(argv[0])))).get();
    const std::string_view valor = Texto(argv[1]);
    const auto* v = reinterpret_cast<const unsigned char*>(valor.data());
    sqlite3_result_int(ctx, Coincide(*patron, v, v + valor.size()) ? 1 : 0);
    if (nuevo) sqlite3_set_auxdata(ctx, 0, nuevo.release(), [](void* p) { delete static_cast<Patron*>(p); });
}

}  // namespace

void RegistrarLikePlegado(sqlite3* db) {
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Like, nullptr, nullptr);
}

}  // namespace bench
