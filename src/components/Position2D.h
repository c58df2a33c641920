#pragma once
// Where the entity stands on the tile grid, and which region map holds it.

#include "Kelvane/util/GridPosition.h"
#include "components/Component.h"

class FieldWriter;

struct Position2D : Component
{
    Position2D() = default;
    Position2D(const Kelvane::GridPosition& position, int region)
        : x(position.x), y(position.y), z(position.z), region(region)
    {
    }

    std::string serialize() const override;
    // The fields of serialize(), into a file's writer.
    void writeFields(FieldWriter& out) const;
    void deserialize(std::string_view text) override;
    bool operator==(const Position2D&) const = default;

    Kelvane::GridPosition grid() const { return {x, y, z}; }

    // Kept only while the game runs.
    float runningX = 0.0f;
    float runningY = 0.0f;
    // Saved as whole numbers.
    float savedX = 0.0f;
    float savedY = 0.0f;
    int x = Kelvane::noPosition.x;
    int y = Kelvane::noPosition.y;
    int z = Kelvane::noPosition.z;
    // The region map the entity is saved with.
    int region = -1;
    int lastValue = -1;
};

template <> struct Kelvane::ComponentTypeId<Position2D> : ComponentTypeIdOf<ComponentType::Position2D>
{
};
