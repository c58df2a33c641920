#pragma once
// A number for each definition id, hashed. The history asks the entity database's food, fuel and value
// of every stock entry of every family each day; in an ordered table each of those asks compares the
// id again at every level, and ids share long prefixes ("core_2_...").

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class NameTable
{
  public:
    NameTable() = default;
    explicit NameTable(const std::map<std::string, int>& table) : numbers(table.begin(), table.end()) {}
    NameTable(std::initializer_list<std::pair<const std::string, int>> entries) : numbers(entries) {}

    // Null for an id the table lacks.
    const int* find(std::string_view id) const
    {
        const auto found = numbers.find(id);
        return found == numbers.end() ? nullptr : &found->second;
    }
    bool contains(std::string_view id) const { return numbers.find(id) != numbers.end(); }

  private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> numbers;
};
