// Numbers held, kept as runs of consecutive numbers, so that the first free
// number from any point is found without stepping over the held ones: the
// entry numbers and the document numbers handed out for statements not run
// yet (asientos_entregados.cpp).
#pragma once

#include <cstdint>
#include <map>

namespace posting::detail {

class Tramos {
public:
    // Holds n: it joins the runs that end at n - 1 and begin at n + 1. A
    // number held already stays as it is.
    void Agrega(std::int32_t n) {
        if (Contiene(n) != tramos_.end()) return;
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
    // Frees n: the run holding it splits around it.
    void Quita(std::int32_t n) {
        const auto tramo = Contiene(n);
        if (tramo == tramos_.end()) return;
        const auto [desde, hasta] = *tramo;
        tramos_.erase(tramo);
        if (desde < n) tramos_[desde] = n - 1;
        if (n < hasta) tramos_[n + 1] = hasta;
    }
    // The last number of the run holding n (n - 1: none holds it), so that
    // the first free number from n on is FinDelTramo(n) + 1.
    std::int32_t FinDelTramo(std::int32_t n) const {
        const auto tramo = Contiene(n);
        return tramo == tramos_.end() ? n - 1 : tramo->second;
    }
    // How many runs there are: held numbers that follow one another make one.
    std::size_t Cuantos() const { return tramos_.size(); }

private:
    std::map<std::int32_t, std::int32_t>::const_iterator Contiene(std::int32_t n) const {
        auto tramo = tramos_.upper_bound(n);
        if (tramo == tramos_.begin()) return tramos_.end();
        --tramo;
        return tramo->second >= n ? tramo : tramos_.end();
    }
    std::map<std::int32_t, std::int32_t> tramos_;  // first number -> last number
};

}  // namespace posting::detail
