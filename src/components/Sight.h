#pragma once
// What a creature sees: its sight range and the kinds of vision it has.

#include "components/Component.h"

struct Sight : Component
{
    Sight() = default;
    Sight(int range, bool infravision);

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Sight&) const = default;

    // Read as 1 when it and value2 are both 0.
    int value1 = 1;
    int value2 = 0;
    // Copies of value1 and value2 made when read from text.
    int value1Copy = 1;
    int value2Copy = 0;
    int value3 = 0;
    // In tiles.
    int range = 0;
    // Sees in the dark.
    bool infravision = false;
    // The field of view must be recomputed; set by whatever moves the creature or changes what it
    // sees, and after reading.
    bool fovDirty = true;
    bool threesixty = false;
    bool ignoreInfraPenalty = false;
};

template <> struct Kelvane::ComponentTypeId<Sight> : ComponentTypeIdOf<ComponentType::Sight>
{
};
