/*
 * Plain data with no rules of its own: callers change the fields directly, and nothing here ties
 * level to experience. A default one starts at level 1 with no experience, and equality compares
 * every field, the names in order included.
 */
#pragma once
// Experience points and level of a creature that grows by fighting and working.

#include <cstdint>
#include <string>
#include <vector>

#include "components/Component.h"

struct ExperienceGainer : Component
{
    ExperienceGainer() = default;
    ExperienceGainer(int level, int experience);

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const ExperienceGainer&) const = default;

    int experience = 0;
    int level = 1;
    std::uint32_t counter1 = 0;
    std::vector<std::string> names;
    std::uint32_t counter2 = 0;
    std::uint32_t counter3 = 0;
    std::uint32_t counter4 = 0;
    std::uint32_t counter5 = 0;
    std::uint32_t counter6 = 0;
};

template <>
struct Kelvane::ComponentTypeId<ExperienceGainer> : ComponentTypeIdOf<ComponentType::ExperienceGainer>
{
};
