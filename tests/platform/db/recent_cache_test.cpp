/*
 * Checks adodb::RecentCache against a std::list model kept most recent first, by replaying a
 * fixed-seed random walk over twelve keys with a capacity of five. A find moves the model's entry
 * to the front, a take removes it, and a put moves or inserts the key at the front. The sizes must
 * agree after every step, and a final Clear must leave nothing to find.
 */
#include "recent_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <string>
#include <utility>

namespace {

// A seeded walk of finds, takes and puts against a plain list of the
// entries, most recent first: the cache holds exactly the `capacity` most
// recently used, with their last values.
TEST(RecentCache, KeepsTheMostRecentlyUsedEntries) {
    constexpr std::size_t kCapacity = 5;
    std::mt19937 azar(20240305);
    adodb::RecentCache<int> cache(kCapacity);
    std::list<std::pair<std::string, int>> modelo;
    const auto enModelo = [&](const std::string& clave) {
        return std::find_if(modelo.begin(), modelo.end(), [&](const auto& e) { return e.first == clave; });
    };
    for (int paso = 0; paso < 20000; ++paso) {
        const std::string clave = "k" + std::to_string(azar() % 12);
        const auto hallada = enModelo(clave);
        switch (azar() % 3) {
            case 0: {
                int* valor = cache.Find(clave);
                ASSERT_EQ(valor != nullptr, hallada != modelo.end()) << paso;
                if (valor == nullptr) break;
                EXPECT_EQ(*valor, hallada->second) << paso;
                modelo.splice(modelo.begin(), modelo, hallada);
                break;
            }
            case 1: {
                const std::optional<int> valor = cache.Take(clave);
                ASSERT_EQ(valor.has_value(), hallada != modelo.end()) << paso;
                if (!valor) break;
                EXPECT_EQ(*valor, hallada->second) << paso;
                modelo.erase(hallada);
                break;
            }
            default:
                cache.Put(clave, paso);
                if (hallada != modelo.end()) modelo.erase(hallada);
                if (modelo.size() == kCapacity) modelo.pop_back();
                modelo.emplace_front(clave, paso);
                break;
        }
        ASSERT_EQ(cache.Size(), modelo.size()) << paso;
    }
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Find("k1"), nullptr);
}

}  // namespace
