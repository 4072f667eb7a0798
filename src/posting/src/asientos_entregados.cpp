// What the postings handed out for statements not run yet on the session's
// connection: the entry numbers, kept apart from one another, and the
// documents of a caller's batch, named to the user when the database refuses
// it. Nothing bounds how many are kept: a batch may hold any number of
// documents. A statement that runs or fails is read once, line by line, to
// find the records it holds, so that saving a batch takes time in
// proportion to its text.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/db_dll.h"
#include "numbering/ast.h"
#include "posteo_interno.h"
#include "tramos.h"
#include "vb/conv.h"
#include "vb/format.h"
#include "vb/text.h"

namespace posting::detail {

namespace {

// Entry numbers handed out under one month, period and register type.
struct NumerosDeSerie {
    Tramos ocupados;
    std::map<std::int32_t, std::map<std::string, int>> duenos;       // number -> document -> records
    std::map<std::string, std::set<std::int32_t>> delDocumento;       // document -> its numbers
};

using Serie = std::tuple<int, std::string, std::string>;  // month, period, register type

Serie SerieDe(const AsientoAbierto& a) { return {a.mes, a.periodo, a.tipoReg}; }

// A document key split into its series (type, branch, letter) and number;
// none for a key whose number is not 8 digits.
std::optional<std::pair<std::string, std::int32_t>> NumeroDeClave(const std::string& clave) {
    constexpr std::size_t kLargo = 4 + 4 + 8 + 1;
    if (clave.size() != kLargo) return std::nullopt;
    const std::string digitos = clave.substr(8, 8);
    if (!std::all_of(digitos.begin(), digitos.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return std::pair{clave.substr(0, 8) + clave.substr(16), static_cast<std::int32_t>(std::stol(digitos))};
}

bool EsBlanco(char c) { return c == ' ' || c == '\t'; }
bool EsSaltoDeLinea(char c) { return c == '\r' || c == '\n'; }

// A line of a text (split at CR and LF), without the blanks around it nor
// a closing ";": `inicio` is where its text begins, `siguiente` where the
// next line starts.
struct Linea {
    std::string_view texto;
    std::size_t inicio;
    std::size_t siguiente;
};

Linea LineaDesde(std::string_view texto, std::size_t desde) {
    // A plain scan: find_first_of looks each character up in its set.
    const auto salto = std::find_if(texto.begin() + static_cast<std::ptrdiff_t>(desde), texto.end(), EsSaltoDeLinea);
    const auto hasta = static_cast<std::size_t>(salto - texto.begin());
    std::size_t inicio = desde;
    std::size_t fin = hasta;
    while (inicio < fin && EsBlanco(texto[inicio])) ++inicio;
    while (fin > inicio && (EsBlanco(texto[fin - 1]) || texto[fin - 1] == ';')) --fin;
    return {texto.substr(inicio, fin - inicio), inicio, hasta + 1};
}

// Calls `cada(linea, inicio)` for each line of the text that is not blank.
template <class F>
void PorLinea(std::string_view texto, F&& cada) {
    for (std::size_t desde = 0; desde < texto.size();) {
        const Linea linea = LineaDesde(texto, desde);
        if (!linea.texto.empty()) cada(linea.texto, linea.inicio);
        desde = linea.siguiente;
    }
}

// The first line of a mark that is not blank, as PorLinea reads it.
std::string_view PrimeraLinea(std::string_view marca) {
    for (std::size_t desde = 0; desde < marca.size();) {
        const Linea linea = LineaDesde(marca, desde);
        if (!linea.texto.empty()) return linea.texto;
        desde = linea.siguiente;
    }
    return {};
}

std::size_t Hash(std::string_view texto) { return std::hash<std::string_view>{}(texto); }

// Whether the statement holds the mark from `inicio` on, where its line
// `linea` stands: the mark's first line `primera` is that line, and a mark
// of several lines goes on as the statement does.
bool EstaEn(std::string_view sentencia, std::size_t inicio, std::string_view linea, std::string_view marca,
            std::string_view primera) {
    if (primera != linea) return false;
    return marca.size() <= linea.size() || sentencia.compare(inicio, marca.size(), marca) == 0;
}

// Whether the line of `hash` stood already somewhere else than `inicio`;
// records where it stands first.
bool VistaEnOtraParte(std::unordered_multimap<std::size_t, std::pair<std::string_view, std::size_t>>& lineas,
                      std::size_t hash, std::string_view linea, std::size_t inicio) {
    const auto [desde, hasta] = lineas.equal_range(hash);
    for (auto it = desde; it != hasta; ++it) {
        if (it->second.first == linea) return it->second.second != inicio;
    }
    lineas.emplace(hash, std::pair{linea, inicio});
    return false;
}

// Where a refused statement holds the records it holds a mark of.
struct Hallados {
    std::vector<std::pair<std::size_t, const Entregado*>> registros;  // where the first mark stands, in order
    bool repetido = false;  // a mark stands twice: the statement holds a document twice
};

// The records of the connection as it is open now (those of an earlier
// opening go), with what finds them by document, by number and by the
// lines of their marks.
class Registro {
public:
    // The records, emptied when the connection opened again since.
    static Registro& DeLaConexion() {
        static Registro registro;
        const std::uint64_t apertura = foundation::Db().gCnn.OpeningId();
        if (registro.apertura_ != apertura) {
            registro = Registro{};
            registro.apertura_ = apertura;
        }
        return registro;
    }

    void Agrega(Entregado entregado) {
        std::string clave = Clave(entregado);
        if (auto hallado = porClave_.find(clave); hallado != porClave_.end()) {
            Entregado& e = *hallado->second;
            for (std::string& marca : entregado.marcas) {
                e.marcas.push_back(std::move(marca));
                IndexaMarca(hallado->second, e.marcas.size() - 1);
            }
            e.explica = e.explica || entregado.explica;
            return;
        }
        lista_.push_front(std::move(entregado));
        porClave_.emplace(std::move(clave), lista_.begin());
        Indexa(lista_.begin(), +1);
    }

    // The records a statement holds a mark of: a mark is one or more whole
    // lines of it. A line is looked up once, so that running or explaining a
    // batch takes time in proportion to its text, however many records wait.
    Hallados EnLaSentencia(std::string_view sentencia) const {
        Hallados hallados;
        if (porMarca_.empty()) return hallados;
        // Sized for the marks the statement can hold, a line being longer
        // than a few characters: no growing on the way.
        const std::size_t cabida = std::min(porMarca_.size(), sentencia.size() / 32 + 1);
        std::unordered_set<const Entregado*> vistos(cabida);
        // Where each line that holds a mark stands first, by its hash.
        std::unordered_multimap<std::size_t, std::pair<std::string_view, std::size_t>> lineas(cabida);
        PorLinea(sentencia, [&](std::string_view linea, std::size_t inicio) {
            const std::size_t hash = Hash(linea);
            const auto [desde, hasta] = porMarca_.equal_range(hash);
            for (auto it = desde; it != hasta; ++it) {
                const Marca& marca = it->second;
                const Entregado& e = *marca.registro;
                if (!EstaEn(sentencia, inicio, linea, e.marcas[marca.marca], marca.Primera())) continue;
                hallados.repetido = hallados.repetido || VistaEnOtraParte(lineas, hash, linea, inicio);
                if (vistos.insert(&e).second) hallados.registros.emplace_back(inicio, &e);
            }
        });
        return hallados;
    }

    // Drops the records a statement holds a mark of.
    void QuitaLosDe(const std::string& sentencia) {
        for (const auto& [posicion, e] : EnLaSentencia(sentencia).registros) {
            if (const auto hallado = porClave_.find(Clave(*e)); hallado != porClave_.end()) Borra(hallado);
        }
    }

    void Quita(const std::string& documento, std::int32_t numero) {
        const auto hallado = porClave_.find(Clave(documento, numero));
        if (hallado != porClave_.end()) Borra(hallado);
    }

    bool TieneDocumento(const std::string& documento) const { return documentos_.contains(documento); }

    // Whether the notice of the type is to be shown for the batch `lote`:
    // not when it was shown for a document of the type that the batch holds
    // and that is still handed out. `aviso`, when given, is the document
    // shown it now, its mark and where the batch holds it.
    bool AvisaLote(const std::string& tipo, const std::string& lote, const std::optional<Avisado>& aviso) {
        for (const Avisado& a : avisados_) {
            if (a.documento.starts_with(tipo) && a.posicion <= lote.size() &&
                lote.compare(a.posicion, a.marca.size(), a.marca) == 0) {
                return false;
            }
        }
        if (aviso) {
            // Batches built at once each keep their mark; a few are enough.
            constexpr std::size_t kLotesAvisados = 16;
            if (avisados_.size() == kLotesAvisados) avisados_.pop_front();
            avisados_.push_back(*aviso);
        }
        return true;
    }

    // The last number of the run of handed-out numbers of the document
    // series (type, branch, letter) holding `numero`; numero - 1: none.
    std::int32_t FinDeDocumentos(const std::string& serie, std::int32_t numero) const {
        const auto hallada = numerosDocumento_.find(serie);
        return hallada == numerosDocumento_.end() ? numero - 1 : hallada->second.FinDelTramo(numero);
    }

    // The lowest entry number from `desde` on that no other document than
    // the entry's holds in its series.
    std::int32_t NumeroLibre(const AsientoAbierto& asiento, std::int32_t desde) const {
        const auto hallada = asientos_.find(SerieDe(asiento));
        if (hallada == asientos_.end()) return desde;
        const NumerosDeSerie& serie = hallada->second;
        const std::int32_t fin = serie.ocupados.FinDelTramo(desde);
        // Within the run, a number only the entry's own document holds is free to it.
        if (const auto propios = serie.delDocumento.find(asiento.documento); propios != serie.delDocumento.end()) {
            for (auto n = propios->second.lower_bound(desde); n != propios->second.end() && *n <= fin; ++n) {
                if (serie.duenos.at(*n).size() == 1) return *n;
            }
        }
        return fin + 1;
    }

private:
    using Lista = std::list<Entregado>;

    // A mark of a record, by its place in the record's marks, and where its
    // first line stands in it.
    struct Marca {
        Lista::iterator registro;
        std::size_t marca;
        std::size_t desde;
        std::size_t largo;

        std::string_view Primera() const { return std::string_view(registro->marcas[marca]).substr(desde, largo); }
    };

    static std::string Clave(const std::string& documento, std::int32_t numero) {
        return documento + '\n' + std::to_string(numero);
    }
    static std::string Clave(const Entregado& e) { return Clave(e.documento, e.asiento.numero); }

    void IndexaMarca(Lista::iterator registro, std::size_t marca) {
        const std::string_view texto = registro->marcas[marca];
        const std::string_view primera = PrimeraLinea(texto);
        const std::size_t desde = primera.empty() ? 0 : static_cast<std::size_t>(primera.data() - texto.data());
        porMarca_.emplace(Hash(primera), Marca{registro, marca, desde, primera.size()});
    }

    void Borra(std::unordered_map<std::string, Lista::iterator>::iterator clave) {
        const Lista::iterator registro = clave->second;
        Indexa(registro, -1);
        porClave_.erase(clave);
        lista_.erase(registro);
    }

    // Counts the record in (+1) or out (-1) of the indexes.
    void Indexa(Lista::iterator registro, int cuenta) {
        const Entregado& e = *registro;
        for (std::size_t i = 0; i < e.marcas.size(); ++i) {
            if (cuenta > 0) {
                IndexaMarca(registro, i);
                continue;
            }
            const auto [desde, hasta] = porMarca_.equal_range(Hash(PrimeraLinea(e.marcas[i])));
            for (auto it = desde; it != hasta;) {
                it = it->second.registro == registro ? porMarca_.erase(it) : std::next(it);
            }
        }
        if (cuenta < 0) {
            std::erase_if(avisados_, [&](const Avisado& a) { return a.documento == e.documento; });
        }
        const int registros = documentos_[e.documento] += cuenta;
        if (registros == 0) documentos_.erase(e.documento);
        if (const auto numero = NumeroDeClave(e.documento); numero && (registros == 0 || registros == cuenta)) {
            Tramos& tramos = numerosDocumento_[numero->first];
            cuenta > 0 ? tramos.Agrega(numero->second) : tramos.Quita(numero->second);
        }
        if (e.asiento.numero != 0) IndexaAsiento(e, cuenta);
    }

    void IndexaAsiento(const Entregado& e, int cuenta) {
        NumerosDeSerie& serie = asientos_[SerieDe(e.asiento)];
        const std::int32_t numero = e.asiento.numero;
        std::map<std::string, int>& duenos = serie.duenos[numero];
        const int registros = duenos[e.documento] += cuenta;
        if (registros == cuenta) serie.delDocumento[e.documento].insert(numero);
        if (registros == 0) {
            duenos.erase(e.documento);
            std::set<std::int32_t>& propios = serie.delDocumento[e.documento];
            propios.erase(numero);
            if (propios.empty()) serie.delDocumento.erase(e.documento);
        }
        if (duenos.empty()) {
            serie.duenos.erase(numero);
            serie.ocupados.Quita(numero);
        } else if (duenos.size() == 1 && registros == cuenta) {
            serie.ocupados.Agrega(numero);
        }
    }

    std::uint64_t apertura_ = 0;
    Lista lista_;
    std::unordered_map<std::string, Lista::iterator> porClave_;
    std::unordered_multimap<std::size_t, Marca> porMarca_;  // by the hash of the first line of a mark
    std::unordered_map<std::string, int> documentos_;        // document -> records
    std::map<std::string, Tramos> numerosDocumento_;         // document series -> numbers handed out
    std::map<Serie, NumerosDeSerie> asientos_;
    std::deque<Avisado> avisados_;  // the batches a type's notice was shown for
};

std::string Enumera(const std::vector<std::string>& nombres) {
    std::string lista;
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        lista += (i == 0 ? "" : i + 1 == nombres.size() ? " y " : ", ") + nombres[i];
    }
    return lista;
}

// Where the value a unique index refused stood, as far as can be known. The
// entry index: in the batch when nothing stored holds the entries of its
// documents (the batch held an entry line twice), else stored, another
// station's. A key of the site's own says nothing of where the value stood,
// unless the batch holds one of its documents twice.
Repetido DondeRepite(const RechazoBase& rechazo, const Hallados& hallados,
                     const std::vector<const Entregado*>& rechazados) {
    if (!rechazo.RepeticionDeAsiento()) return hallados.repetido ? Repetido::EnElLote : Repetido::NoSeSabe;
    const auto conAsiento = [](const Entregado* e) { return e->asiento.numero != 0; };
    const bool enElLote = std::any_of(rechazados.begin(), rechazados.end(), conAsiento) &&
                          std::none_of(rechazados.begin(), rechazados.end(), [](const Entregado* e) {
                              return AsientoGrabado(e->asiento);
                          });
    return enElLote ? Repetido::EnElLote : Repetido::Grabado;
}

// The documents of a refused (or failed) statement, in the order it holds
// them, told in the user's words with what the database refused; "" when it
// holds only what a posting run at once built, which tells its own refusal;
// nothing when it holds nothing handed out.
std::optional<std::string> ExplicaRechazo(const std::string& sentencia, const vb::Error& error) {
    const Hallados hallados = Registro::DeLaConexion().EnLaSentencia(sentencia);
    if (hallados.registros.empty()) return std::nullopt;
    std::vector<const Entregado*> rechazados;
    for (const auto& [posicion, e] : hallados.registros) {
        if (e->explica) rechazados.push_back(e);
    }
    if (rechazados.empty()) return "";
    const RechazoBase rechazo = RechazoBase::De(error);
    const Repetido donde = rechazo.Repeticion() ? DondeRepite(rechazo, hallados, rechazados) : Repetido::Grabado;
    // Another station's entry under the number of one of them.
    const bool asientoAjeno = rechazo.RepeticionDeAsiento() && donde == Repetido::Grabado;
    if (rechazados.size() == 1) {
        const Entregado& e = *rechazados.front();
        std::string motivo = asientoAjeno ? AsientoTomado(e.asiento) : std::string();
        if (motivo.empty()) {
            motivo = TextoRechazoDeLaBase("el lote que lo llevaba", rechazo, donde) +
                     QueHacerTrasElRechazo(rechazo, donde, false);
        }
        return "No se grabó el comprobante " + e.comprobante + ": " + motivo;
    }
    std::vector<std::string> nombres;
    std::string tomados;
    for (const Entregado* e : rechazados) {
        nombres.push_back(e->comprobante);
        if (!asientoAjeno) continue;
        if (const std::string otro = OtroComprobanteDelAsiento(e->asiento); !otro.empty()) {
            tomados += " " + AsientoTomadoPorOtra("El " + NombreAsiento(e->asiento) + " de " + e->comprobante, otro);
        }
    }
    return "No se grabaron los comprobantes " + Enumera(nombres) + ": " +
           TextoRechazoDeLaBase("el lote que los llevaba", rechazo, donde) + tomados +
           QueHacerTrasElRechazo(rechazo, donde, true);
}

// A statement that ran or failed takes its records with it.
void Sigue(const std::string& sentencia, bool /*corrio*/) {
    Registro::DeLaConexion().QuitaLosDe(sentencia);
}

}  // namespace

void Entrega(Entregado entregado) {
    [[maybe_unused]] static const bool seguido = [] {
        foundation::Db().AgregaExplicacionRechazo(ExplicaRechazo);
        foundation::Db().AgregaSeguimiento(Sigue);
        return true;
    }();
    Registro::DeLaConexion().Agrega(std::move(entregado));
}

void Retira(const std::string& documento, std::int32_t numero) { Registro::DeLaConexion().Quita(documento, numero); }

std::int32_t NumeroSinEntregar(const AsientoAbierto& asiento, std::int32_t desde) {
    return Registro::DeLaConexion().NumeroLibre(asiento, desde);
}

bool DocumentoEntregado(const std::string& documento) { return Registro::DeLaConexion().TieneDocumento(documento); }

bool AvisoDelLote(const std::string& TC, const std::string& lote, const std::optional<Avisado>& aviso) {
    return Registro::DeLaConexion().AvisaLote(ClaveDocumento(TC, "", "", ""), lote, aviso);
}

std::string NumeroComprobanteSinEntregar(const std::string& TC, std::string& Sucursal, std::string& Letra,
                                         std::string* agotados, std::string* chequeo, const std::string& grabado) {
    if (chequeo != nullptr) chequeo->clear();
    bool sinTalonarios = false;
    const std::string numero = numbering::AsignarNumeroComprobante(TC, Sucursal, Letra, agotados, &sinTalonarios);
    if (vb::Trim(numero).empty()) return {};
    const std::string suc = vb::Mid(numero, 1, 4);
    std::string nro = vb::Mid(numero, 5, 8);
    const std::string letra = vb::Mid(numero, 13, 1);
    // Passed over: the numbers handed out here, a run at a time, and, without
    // a range, one another station stored meanwhile (the next after the
    // highest stored may be far).
    const Registro& registro = Registro::DeLaConexion();
    for (;;) {
        const std::string clave = ClaveDocumento(TC, suc, nro, letra);
        double siguiente = vb::Val(nro) + 1;
        if (registro.TieneDocumento(clave)) {
            if (const auto numero = NumeroDeClave(clave)) {
                siguiente = std::max(siguiente, registro.FinDeDocumentos(numero->first, numero->second) + 1.0);
            }
        } else if (!sinTalonarios || !numbering::ComprobanteGuardado(TC, suc + nro + letra)) {
            break;
        }
        if (siguiente > 99999999) return {};
        nro = vb::Format(siguiente, "00000000");
    }
    if (sinTalonarios && chequeo != nullptr) *chequeo = numbering::ChequeoNumeroLibre(TC, suc + nro + letra, grabado);
    return suc + nro + letra;
}

}  // namespace posting::detail
