// The SQLite engine's caches by statement text: adapted batches and compiled
// statements. Each keeps the entries used most recently, up to its capacity,
// so that texts run again and again (a lookup of each document of a batch)
// stay while texts run once (a document's own number) pass through, instead
// of the whole cache being dropped whenever it fills.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace adodb {

template <class Value>
class RecentCache {
public:
    explicit RecentCache(std::size_t capacity) : capacity_(capacity) {}

    // The entry for `key`, now the most recent; nullptr when there is none.
    Value* Find(std::string_view key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, it->second);
        return &it->second->second;
    }

    // Takes the entry for `key` out of the cache; none when there is none.
    std::optional<Value> Take(std::string_view key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return std::nullopt;
        std::optional<Value> value(std::move(it->second->second));
        entries_.erase(it->second);
        index_.erase(it);
        return value;
    }

    // Keeps `value` for `key` as the most recent entry, in place of one kept
    // for it; the least recent goes when the cache is full.
    void Put(std::string key, Value value) {
        if (const auto it = index_.find(key); it != index_.end()) {
            entries_.erase(it->second);
            index_.erase(it);
        }
        if (entries_.size() >= capacity_ && !entries_.empty()) {
            index_.erase(entries_.back().first);
            entries_.pop_back();
        }
        entries_.emplace_front(std::move(key), std::move(value));
        // The key viewed lives in its list node, which never moves.
        index_.emplace(entries_.front().first, entries_.begin());
    }

    void Clear() {
        index_.clear();
        entries_.clear();
    }

    std::size_t Size() const { return entries_.size(); }

private:
    using Entries = std::list<std::pair<std::string, Value>>;
    std::size_t capacity_;
    Entries entries_;  // the most recent first
    std::unordered_map<std::string_view, typename Entries::iterator> index_;
};

}  // namespace adodb
