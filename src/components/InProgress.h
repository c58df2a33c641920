#pragma once
// An unfinished construction standing on the map: work done, work needed, who ordered it.

#include <cstdint>

#include "components/Component.h"

struct InProgress : Component
{
    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const InProgress&) const = default;

    float progress = 0.0f;
    float required = 0.0f;
    std::uint32_t orderedBy = 0;
};

template <> struct Kelvane::ComponentTypeId<InProgress> : ComponentTypeIdOf<ComponentType::InProgress>
{
};
