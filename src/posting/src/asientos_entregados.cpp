// What the postings handed out for statements not run yet on the session's
// connection: the entry numbers, kept apart from one another, and the
// documents of a caller's batch, named to the user when the database refuses
// it. Nothing bounds how many are kept: a batch may hold any number of
// documents.
#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/db_dll.h"
#include "numbering/ast.h"
#include "posteo_interno.h"
#include "vb/conv.h"
#include "vb/format.h"
#include "vb/text.h"

namespace posting::detail {

namespace {

// Numbers held, kept as runs of consecutive numbers, so that the first free
// number from any point is found without stepping over the held ones.
class Tramos {
public:
    void Agrega(std::int32_t n) {
        std::int32_t desde = n, hasta = n;
        if (auto despues = tramos_.find(n + 1); despues != tramos_.end()) {
            hasta = despues->second;
            tramos_.erase(despues);
        }
        if (auto antes = Contiene(n - 1); antes != tramos_.end()) {
            desde = antes->first;
        }
        tramos_[desde] = hasta;
    }
    void Quita(std::int32_t n) {
        const auto tramo = Contiene(n);
        if (tramo == tramos_.end()) return;
        const auto [desde, hasta] = *tramo;
        tramos_.erase(tramo);
        if (desde < n) tramos_[desde] = n - 1;
        if (n < hasta) tramos_[n + 1] = hasta;
    }
    // The last number of the run holding n (n - 1: none holds it).
    std::int32_t FinDelTramo(std::int32_t n) const {
        const auto tramo = Contiene(n);
        return tramo == tramos_.end() ? n - 1 : tramo->second;
    }

private:
    std::map<std::int32_t, std::int32_t>::const_iterator Contiene(std::int32_t n) const {
        auto tramo = tramos_.upper_bound(n);
        if (tramo == tramos_.begin()) return tramos_.end();
        --tramo;
        return tramo->second >= n ? tramo : tramos_.end();
    }
    std::map<std::int32_t, std::int32_t> tramos_;  // first number -> last number
};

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

// Where the first of the record's marks stands in the statement (npos: none).
std::size_t Posicion(const std::string& sentencia, const Entregado& e) {
    std::size_t posicion = std::string::npos;
    for (const std::string& marca : e.marcas) posicion = std::min(posicion, sentencia.find(marca));
    return posicion;
}

// The records of the connection as it is open now (those of an earlier
// opening go), with what finds them by document and by number.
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

    const std::list<Entregado>& Todos() const { return lista_; }

    void Agrega(const Entregado& entregado) {
        if (auto hallado = porClave_.find(Clave(entregado)); hallado != porClave_.end()) {
            Entregado& e = *hallado->second;
            largos_.erase(largos_.find(MarcaMasCorta(e)));
            e.marcas.insert(e.marcas.end(), entregado.marcas.begin(), entregado.marcas.end());
            e.explica = e.explica || entregado.explica;
            largos_.insert(MarcaMasCorta(e));
            return;
        }
        lista_.push_front(entregado);
        porClave_[Clave(entregado)] = lista_.begin();
        Indexa(entregado, +1);
    }

    // Drops the records a statement holds a mark of. A statement shorter
    // than every mark holds none: the statements run while a batch is built
    // pass without a look at each record.
    void QuitaLosDe(const std::string& sentencia) {
        if (largos_.empty() || sentencia.size() < *largos_.begin()) return;
        for (auto it = lista_.begin(); it != lista_.end();) {
            if (Posicion(sentencia, *it) == std::string::npos) {
                ++it;
                continue;
            }
            Indexa(*it, -1);
            porClave_.erase(Clave(*it));
            it = lista_.erase(it);
        }
    }

    void Quita(const std::string& documento, std::int32_t numero) {
        const auto hallado = porClave_.find(Clave(documento, numero));
        if (hallado == porClave_.end()) return;
        Indexa(*hallado->second, -1);
        lista_.erase(hallado->second);
        porClave_.erase(hallado);
    }

    bool TieneDocumento(const std::string& documento) const { return documentos_.contains(documento); }

    // Whether the notice of the type is to be shown: not when it was shown
    // while documents of the type handed out now were.
    bool Avisa(const std::string& tipo) {
        if (!porTipo_.contains(tipo)) return true;
        return avisados_.insert(tipo).second;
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
    static std::string Clave(const std::string& documento, std::int32_t numero) {
        return documento + '\n' + std::to_string(numero);
    }
    static std::string Clave(const Entregado& e) { return Clave(e.documento, e.asiento.numero); }

    static std::size_t MarcaMasCorta(const Entregado& e) {
        std::size_t largo = std::string::npos;
        for (const std::string& marca : e.marcas) largo = std::min(largo, marca.size());
        return largo;
    }

    // Counts the record in (+1) or out (-1) of the indexes.
    void Indexa(const Entregado& e, int cuenta) {
        if (cuenta > 0) {
            largos_.insert(MarcaMasCorta(e));
        } else {
            largos_.erase(largos_.find(MarcaMasCorta(e)));
        }
        const int registros = documentos_[e.documento] += cuenta;
        if (registros == 0) documentos_.erase(e.documento);
        if (registros == 0 || registros == cuenta) CuentaTipo(e.documento.substr(0, 4), cuenta);
        if (const auto numero = NumeroDeClave(e.documento); numero && (registros == 0 || registros == cuenta)) {
            Tramos& tramos = numerosDocumento_[numero->first];
            cuenta > 0 ? tramos.Agrega(numero->second) : tramos.Quita(numero->second);
        }
        if (e.asiento.numero != 0) IndexaAsiento(e, cuenta);
    }

    void CuentaTipo(const std::string& tipo, int cuenta) {
        if ((porTipo_[tipo] += cuenta) != 0) return;
        porTipo_.erase(tipo);
        avisados_.erase(tipo);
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
    std::list<Entregado> lista_;
    std::unordered_map<std::string, std::list<Entregado>::iterator> porClave_;
    std::unordered_map<std::string, int> documentos_;        // document -> records
    std::map<std::string, Tramos> numerosDocumento_;         // document series -> numbers handed out
    std::map<Serie, NumerosDeSerie> asientos_;
    std::map<std::string, int> porTipo_;  // document type -> documents handed out
    std::set<std::string> avisados_;      // types whose notice was shown meanwhile
    std::multiset<std::size_t> largos_;   // the shortest mark of each record
};


std::string Enumera(const std::vector<std::string>& nombres) {
    std::string lista;
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        lista += (i == 0 ? "" : i + 1 == nombres.size() ? " y " : ", ") + nombres[i];
    }
    return lista;
}

// Whether the entry index refused the statement although nothing stored
// held the entries of its documents: the batch held an entry line twice.
// Another unique index (a key of the site's own) says nothing of where the
// value it refused stood: that is told as stored data repeated.
bool RepetidoEnElLote(const RechazoBase& rechazo, const std::vector<const Entregado*>& rechazados) {
    const auto conAsiento = [](const Entregado* e) { return e->asiento.numero != 0; };
    return rechazo.RepeticionDeAsiento() && std::any_of(rechazados.begin(), rechazados.end(), conAsiento) &&
           std::none_of(rechazados.begin(), rechazados.end(), [](const Entregado* e) {
               return AsientoGrabado(e->asiento);
           });
}

// The documents of a refused statement, in the order it holds them, told in
// the user's words with what the database refused; "" when it holds none
// handed to a caller.
std::string ExplicaRechazo(const std::string& sentencia, const vb::Error& error) {
    std::vector<std::pair<std::size_t, const Entregado*>> posiciones;
    for (const Entregado& e : Registro::DeLaConexion().Todos()) {
        const std::size_t posicion = e.explica ? Posicion(sentencia, e) : std::string::npos;
        if (posicion != std::string::npos) posiciones.emplace_back(posicion, &e);
    }
    if (posiciones.empty()) return {};
    std::sort(posiciones.begin(), posiciones.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Entregado*> rechazados;
    for (const auto& [posicion, e] : posiciones) rechazados.push_back(e);
    const RechazoBase rechazo{error.Number(), error.NativeError(), error.Description()};
    const bool enElLote = RepetidoEnElLote(rechazo, rechazados);
    if (rechazados.size() == 1) {
        const Entregado& e = *rechazados.front();
        std::string motivo = rechazo.Repeticion() ? AsientoTomado(e.asiento) : std::string();
        if (motivo.empty()) {
            motivo = TextoRechazoDeLaBase("el lote que lo llevaba", rechazo, enElLote) +
                     QueHacerTrasElRechazo(rechazo, false);
        }
        return "No se grabó el comprobante " + e.comprobante + ": " + motivo;
    }
    std::vector<std::string> nombres;
    std::string tomados;
    for (const Entregado* e : rechazados) {
        nombres.push_back(e->comprobante);
        if (!rechazo.Repeticion()) continue;
        if (const std::string otro = OtroComprobanteDelAsiento(e->asiento); !otro.empty()) {
            tomados += " " + AsientoTomadoPorOtra("El " + NombreAsiento(e->asiento) + " de " + e->comprobante, otro);
        }
    }
    return "No se grabaron los comprobantes " + Enumera(nombres) + ": " +
           TextoRechazoDeLaBase("el lote que los llevaba", rechazo, enElLote) + tomados +
           QueHacerTrasElRechazo(rechazo, true);
}

// A statement that ran or failed takes its records with it.
void Sigue(const std::string& sentencia, bool /*corrio*/) {
    Registro::DeLaConexion().QuitaLosDe(sentencia);
}

}  // namespace

void Entrega(const Entregado& entregado) {
    [[maybe_unused]] static const bool seguido = [] {
        foundation::Db().AgregaExplicacionRechazo(ExplicaRechazo);
        foundation::Db().AgregaSeguimiento(Sigue);
        return true;
    }();
    Registro::DeLaConexion().Agrega(entregado);
}

void Retira(const std::string& documento, std::int32_t numero) { Registro::DeLaConexion().Quita(documento, numero); }

std::int32_t NumeroSinEntregar(const AsientoAbierto& asiento, std::int32_t desde) {
    return Registro::DeLaConexion().NumeroLibre(asiento, desde);
}

bool DocumentoEntregado(const std::string& documento) { return Registro::DeLaConexion().TieneDocumento(documento); }

bool AvisoDelLote(const std::string& TC) { return Registro::DeLaConexion().Avisa(ClaveDocumento(TC, "", "", "")); }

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
