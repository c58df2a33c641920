#pragma once
// What a creature sees: its sight range and the kinds of vision it has.

#include <glm/ext/vector_int2.hpp>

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

    // Turning, runtime only. Facing is one of the eight neighbour offsets; a creature turns an eighth
    // at a time towards the desired facing.
    glm::ivec2 facing{1, 0};
    glm::ivec2 desiredFacing{1, 0};
    // Milliseconds since the last eighth.
    float turnTimer = 0.0f;
    // +1 along the neighbour ring, -1 back, 0 not turning.
    int turnDirection = 0;
    // Faces its next step before walking; the player turns towards targets only with it.
    bool turnBeforeMove = true;
    // A step taken by key goes ahead without turning; cleared by the step.
    bool keepFacing = false;
};

template <> struct Kelvane::ComponentTypeId<Sight> : ComponentTypeIdOf<ComponentType::Sight>
{
};
