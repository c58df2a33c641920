#pragma once
// A creature or object that walks, and the tile it is heading for.

#include "Kelvane/util/GridPosition.h"
#include "components/Component.h"

struct Moveable : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Moveable&) const = default;

    // The tile of the step in progress.
    Kelvane::GridPosition grid() const { return {x, y, z}; }
    void setGrid(const Kelvane::GridPosition& tile)
    {
        x = tile.x;
        y = tile.y;
        z = tile.z;
    }

    float speed = 1.0f;
    // -10000000 in all three means unset.
    int x = -10000000;
    int y = -10000000;
    int z = -10000000;
};

template <> struct Kelvane::ComponentTypeId<Moveable> : ComponentTypeIdOf<ComponentType::Moveable>
{
};
