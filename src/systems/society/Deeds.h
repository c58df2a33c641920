#pragma once
// What the deeds done to other creatures share: a deed may be done to the same target once a day,
// only from the next tile, only while the player has stamina left, and it teaches the skills that
// learn from it.

#include <string>

#include "data/manager/System.h"
#include "data/skills/Skill.h"

struct Action;

namespace DeedKind {
inline constexpr const char* Pickpocket = "core_2_pickpocket";
inline constexpr const char* Rob = "core_2_rob";
} // namespace DeedKind

// Experience sources that have no name in the skill files but are still asked for.
inline constexpr auto kRobExperience = static_cast<ExpSourceKind>(19);

class DeedSystem : public System
{
  public:
    // True when the action's target may suffer the deed now; otherwise the player is told why.
    bool checkDeedCooldown(const std::string& deed, const Action& action);
    bool isNextToTarget(int actor, const Action& action);
    void grantDeedExperience(int actor, ExpSourceKind source);

  protected:
    explicit DeedSystem(Manager& manager) : System(manager) {}

    // The player's stamina is what limits every deed, whoever does it.
    bool playerHasStamina(float cost);
    // One minute of work: stamina, the actor's time and, for the player, the clock.
    void payDeed(int actor, float stamina);
    // The target may not suffer the same deed again for a whole day.
    void stampDeed(const std::string& deed, int target);
    std::string fullNameOf(int entity) const;
};
