#pragma once
// A light that can be lit, put out and fuelled.

#include <utility>
#include <vector>

#include "components/Component.h"

struct LightSource : Component
{
    LightSource() = default;
    LightSource(int range, float finish, std::vector<int> fuel, int litImage)
        : range(range), finish(finish), fuel(std::move(fuel)), litImage(litImage)
    {
    }

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const LightSource&) const = default;

    int range = 1;
    bool lit = true;
    // Read back exactly, not in hundredths.
    float finish = -1.0f;
    std::vector<int> fuel;
    // The picture cell shown while lit; -1 for none.
    int litImage = -1;
};

template <> struct Kelvane::ComponentTypeId<LightSource> : ComponentTypeIdOf<ComponentType::LightSource>
{
};
