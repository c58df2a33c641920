/*
 * Converts between damage type numbers and their data-file names by scanning one constexpr table
 * that both functions share.
 */
#include "data/abilities/DamageTypeNames.h"

#include <array>
#include <utility>

namespace {

// No name carries 8, so the numbers are stored explicitly and an array position must not stand in
// for them.
constexpr std::array<std::pair<std::string_view, int>, 9> damageTypes{{
    {"physical", 0},
    {"fire", 1},
    {"frost", 2},
    {"electricity", 3},
    {"death", 4},
    {"poison", 5},
    {"acid", 6},
    {"holy", 7},
    {"true", 9},
}};

} // namespace

int damageTypeFromName(std::string_view name)
{
    for (const auto& [typeName, number] : damageTypes) {
        if (typeName == name)
            return number;
    }
    return 0;
}

std::string damageTypeName(int damageType)
{
    for (const auto& [typeName, number] : damageTypes) {
        if (number == damageType)
            return std::string(typeName);
    }
    return "none";
}
