#pragma once
// A stair or passage to another level.

#include <string>

#include "Kelvane/util/GridPosition.h"
#include "components/Component.h"

struct MapConnector : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const MapConnector&) const = default;

    Kelvane::GridPosition target{0, 0, 0};
    // The definition of the connector at the other end.
    std::string oppositeConnector;
};

template <> struct Kelvane::ComponentTypeId<MapConnector> : ComponentTypeIdOf<ComponentType::MapConnector>
{
};
