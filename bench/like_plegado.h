// The references' LIKE: SQLite's LIKE operator given the case folding of
// every letter, registered on a raw connection the plainest way, so that a
// reference search folds the same letters the program's does.
#pragma once

struct sqlite3;

namespace bench {

// Replaces LIKE on `db` (two arguments: no ESCAPE) with one comparing each
// character's simple case folding (Qt's tables), "Á" as "á", "Ñ" as "ñ".
// The pattern is folded once per statement; each value is read and folded a
// character at a time as it is compared.
void RegistrarLikePlegado(sqlite3* db);

}  // namespace bench
