#pragma once
// The game's systems in registration order, which is their execution order in every phase, with the
// phases each one acts in. Only the data layer's registration reads it: the systems themselves live
// in higher layers and reach the registration through the factory table.

#include <array>
#include <string_view>

#include "data/manager/SystemPhases.h"

struct SystemOrderEntry
{
    std::string_view name;
    SystemPhases phases;
};

inline constexpr int kSystemCount = 88;

const std::array<SystemOrderEntry, kSystemCount>& systemOrder();

// The entry's place in the order (0-based), or -1 for a name the order does not hold.
int systemOrderIndex(std::string_view name);
