#pragma once
// A pool or vessel of liquid.

#include "components/Component.h"

struct LiquidSource : Component
{
    LiquidSource() = default;
    LiquidSource(int liquidType, int amount) : liquidType(liquidType), amount(amount) {}

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const LiquidSource&) const = default;

    int liquidType = 0;
    // -1: unlimited.
    int amount = -1;
    // Liquid of the same type may be poured in: set on liquid spilled over the map, the map's own cover,
    // which is neither drunk from nor drawn from.
    bool open = false;
    // Set whenever liquid is added, and after loading, so the liquid systems look at it again.
    bool changed = false;
};

template <> struct Kelvane::ComponentTypeId<LiquidSource> : ComponentTypeIdOf<ComponentType::LiquidSource>
{
};
