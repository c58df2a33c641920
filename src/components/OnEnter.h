#pragma once
// What happens to whoever steps onto the entity's tile.

#include <set>
#include <string>

#include "Kelvane/util/GridPosition.h"
#include "components/Component.h"

struct OnEnter : Component
{
    std::string serialize() const override;
    // Adds the abilities of the text to those held; groups the text does not reach keep their values.
    void deserialize(std::string_view text) override;
    bool operator==(const OnEnter&) const = default;

    // Used on whoever enters.
    std::set<std::string> abilities;
    double triggerChance = 1.0;
    bool onlyPlayerTriggers = false;
    Kelvane::GridPosition teleportTarget = Kelvane::noPosition;
    bool teleportWarning = false;
    std::string warningHeader;
    std::string warningDescription;
    // The race the entering creature turns into; -1 for none.
    int changeToRace = -1;
};

template <> struct Kelvane::ComponentTypeId<OnEnter> : ComponentTypeIdOf<ComponentType::OnEnter>
{
};
