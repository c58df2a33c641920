#pragma once
// The abilities an entity can use, its action bar, the amplifiers it has unlocked and when it last
// used each ability.

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "components/Ability.h"
#include "components/Component.h"

inline constexpr std::size_t kActionBarSlotCount = 24;
inline constexpr std::size_t kSlotsPerBar = 12;
inline constexpr std::size_t kRevengeValueCount = 5;

struct AbilityUser : Component
{
    AbilityUser() = default;
    // A copy starts with no ability in use; everything saved is copied.
    AbilityUser(const AbilityUser& other);
    AbilityUser& operator=(const AbilityUser& other);
    AbilityUser(AbilityUser&&) = default;
    AbilityUser& operator=(AbilityUser&&) = default;

    // The minute the ability was last used; 0 when it never was.
    float getCooldown(const Ability& ability) const;

    std::string serialize() const override;
    // Abilities, lastUse entries and amplifiers of the text are added to those held.
    void deserialize(std::string_view text) override;
    bool operator==(const AbilityUser&) const = default;

    // -1 is an empty slot.
    std::array<int, kActionBarSlotCount> slots = filledSlots();
    std::vector<Ability> abilities;
    // Unlocked by milestone rewards.
    std::set<std::string> knownAmplifiers;
    // Held while it is being used; not saved.
    std::optional<Ability> pending;
    std::deque<int> queued;
    // The weapon the ability in use is wielded with; 0 for none. Not saved.
    int weapon = 0;
    // The latest damage amounts taken, oldest first, at most kRevengeValueCount. Not saved.
    std::deque<int> revengeValues;
    // Ability id -> world-clock minute of its last use. Ordered so that a save does not depend on a
    // hash map's layout.
    std::map<std::string, float> lastUse;
    // Abilities made ready again by a killing blow, for the use to clear; not saved and not copied.
    std::vector<std::string> cooldownsToReset;
    // The bar the action bar shows: 1 the second twelve slots, anything else the first. Not saved.
    int activeBar = 0;

  private:
    static constexpr std::array<int, kActionBarSlotCount> filledSlots()
    {
        std::array<int, kActionBarSlotCount> empty{};
        empty.fill(-1);
        return empty;
    }
};

template <> struct Kelvane::ComponentTypeId<AbilityUser> : ComponentTypeIdOf<ComponentType::AbilityUser>
{
};
