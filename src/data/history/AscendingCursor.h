#pragma once
// Lookups of ascending keys in one ordered map. A walk over another map of the same keys (a stock and
// its demand, a stock and the food table) asks its keys in order: each lookup carries on from where the
// last one stopped, about one comparison for a key the map holds rather than one per level of its tree.

#include <compare>
#include <functional>
#include <type_traits>
#include <utility>

template <class Map>
class AscendingCursor
{
  public:
    using Key = typename Map::key_type;
    using Iterator = decltype(std::declval<Map&>().begin());

    // Keys compared three ways, once a step: the map must order them as `<` does.
    static_assert(std::is_same_v<typename Map::key_compare, std::less<Key>>);

    explicit AscendingCursor(Map& map) : map_(map), at_(map.begin()) {}

    // The entry of `key`, or the map's end; no key before the last one asked.
    Iterator find(const Key& key) { return skipTo(key) == 0 ? at_ : map_.end(); }

    // The entry of `key`, added with an empty value where the map lacks it.
    auto& at(const Key& key)
    {
        if (skipTo(key) != 0)
            at_ = map_.emplace_hint(at_, key, typename Map::mapped_type{});
        return at_->second;
    }

  private:
    // Onto the first entry not before `key`; how that entry's key compares with it (above: none).
    std::weak_ordering skipTo(const Key& key)
    {
        for (; at_ != map_.end(); ++at_)
            if (const std::weak_ordering order = at_->first <=> key; order >= 0)
                return order;
        return std::weak_ordering::greater;
    }

    Map& map_;
    Iterator at_;
};
