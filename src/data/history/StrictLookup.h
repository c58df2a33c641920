#pragma once
// Lookups that must find their key: a missing one throws std::out_of_range "invalid map<K, T> key",
// the text the history's error log shows for it.

#include <stdexcept>

inline constexpr const char* missingKeyMessage = "invalid map<K, T> key";

template <class Map, class Key> auto& strictAt(Map& map, const Key& key)
{
    const auto it = map.find(key);
    if (it == map.end())
        throw std::out_of_range(missingKeyMessage);
    return it->second;
}
