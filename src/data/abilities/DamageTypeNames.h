#pragma once
// Damage type numbers and the names the data files give them.

#include <string>
#include <string_view>

enum class DamageType : int {
    Physical = 0,
    Fire = 1,
    Frost = 2,
    Electricity = 3,
    Death = 4,
    Poison = 5,
    Acid = 6,
    Holy = 7,
    True = 9,
};

// Any other text gives 0 (physical).
int damageTypeFromName(std::string_view name);
// "none" for a number without a name.
std::string damageTypeName(int damageType);
