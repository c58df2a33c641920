#pragma once
// Where a person belongs: family, workplace, caravan and company.

#include <cstdint>
#include <map>

#include "components/Component.h"

struct Member : Component
{
    // The building registry's id for "no building".
    static constexpr std::uint32_t noneId = 0;

    std::string serialize() const override;
    void deserialize(std::string_view text) override;
    bool operator==(const Member&) const = default;

    int family = 0;
    // The building the member works at, the one its crafting orders come from.
    std::uint32_t workplace = noneId;
    // 0 when none; set to 0 when the caravan disbands.
    std::uint32_t caravan = 0;
    // 0 when none.
    std::uint32_t company = 0;
    // -10000000 in all three means unset.
    int x = -10000000;
    int y = -10000000;
    int z = -10000000;
    std::map<int, int> values;
    // The resting place the member has claimed, an entity id; 0 none.
    std::uint32_t value1 = 0;
};

template <> struct Kelvane::ComponentTypeId<Member> : ComponentTypeIdOf<ComponentType::Member>
{
};
