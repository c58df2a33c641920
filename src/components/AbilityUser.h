#pragma once
// The abilities an entity can use, its action bar, the amplifiers it has unlocked and when it last
// used each ability.

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/Ability.h"
#include "components/AbilityAnimation.h"
#include "components/Component.h"

class FieldWriter;

inline constexpr std::size_t kActionBarSlotCount = 24;
inline constexpr std::size_t kSlotsPerBar = 12;
inline constexpr std::size_t kRevengeValueCount = 5;

struct AbilityUser : Component
{
    AbilityUser() = default;
    // A copy starts with no ability in use; everything saved is copied.
    AbilityUser(const AbilityUser& other);
    AbilityUser& operator=(const AbilityUser& other);
    // Moves keep the use in progress. They must not throw, or a growing component list would copy
    // every creature's component and drop each one's ability in use.
    AbilityUser(AbilityUser&&) noexcept = default;
    AbilityUser& operator=(AbilityUser&&) noexcept = default;

    // The minute the ability was last used; 0 when it never was.
    float getCooldown(const Ability& ability) const;

    // The ability on an action-bar slot: the listed one, else (a negative slot, an empty slot or an
    // index past the list) the default ability. Throws std::out_of_range for a slot past the bar.
    const Ability& abilityInSlot(int slot) const;
    // The ability of the use being carried out.
    const Ability& currentAbility() const { return abilityInSlot(usedSlot); }
    bool inUse() const { return usedSlot >= 0; }
    // Forgets the use's slots, targets and weapon; its animation stays.
    void clearUse();

    std::string serialize() const override;
    // The fields of serialize(), into a file's writer.
    void writeFields(FieldWriter& out) const;
    // Abilities, lastUse entries and amplifiers of the text are added to those held.
    void deserialize(std::string_view text) override;
    bool operator==(const AbilityUser&) const = default;

    // -1 is an empty slot.
    std::array<int, kActionBarSlotCount> slots = filledSlots();
    std::vector<Ability> abilities;
    // Unlocked by milestone rewards.
    std::set<std::string> knownAmplifiers;
    // What a slot that holds no listed ability stands for; not saved.
    Ability defaultAbility;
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

    // The use being carried out; none of it is saved or copied.
    // The slot chosen on the action bar, or the one the creature's ability check looked at last.
    int selectedSlot = -1;
    // The slot whose ability is being used; -1 while idle.
    int usedSlot = -1;
    int targetEntity = 0;
    // The tiles the use reaches: its path or its area.
    std::vector<Kelvane::GridPosition> targetPositions;
    AbilityAnimation castAnimation;
    // The cast animation was handed to the Manager's queue.
    bool animationQueued = false;
    // Further animations that go to the queue with the player's use.
    std::deque<AbilityAnimation> animationQueue;
    // The use was turned back at its caster.
    bool deflected = false;
    // Milliseconds, 0 to 1000, advanced with the player's turns for the action bar.
    float barAnimationTime = 0.0f;

    // An ability being dragged onto the action bar; none of it is saved or copied.
    // Index into `abilities`, -1 while nothing is dragged.
    int draggedAbility = -1;
    // The left button was down when the drag began or was last looked at.
    bool dragHeld = false;
    // Milliseconds since the drag began.
    float dragTime = 0.0f;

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
