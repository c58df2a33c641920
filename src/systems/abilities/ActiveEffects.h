#pragma once
// Recording an ability's effect on an entity, and what every effect handler shares: durations, the
// cast time of a use, the entities a use reaches, outcome lines and coloured names.

#include <set>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Ability.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"

class Manager;
struct DamageApplier;
struct DamageOverTime;
struct Position2D;

namespace AbilityProcessor {
// Puts the ability's effect on `target` (fetching or adding its Effects) or refreshes its end time; the
// amplifiers that carry lasting modifiers go with it. With `fixed` the effect lasts `givenDuration`
// alone. A non-zero `requiredModifier` leaves the effect itself out unless the ability carries it.
void addEffect(Manager& manager, int caster, const Ability& ability, int target, float castTimeBonus,
               float givenDuration, bool fixed, int requiredModifier);
} // namespace AbilityProcessor

// Minutes, with the amplifiers' bonuses; may be 0 or less.
float getAbilityDuration(const Ability& ability);
// At least 0. A cast time of -1 takes the weapon's attack speed (1 without a weapon).
float getAbilityCastTime(Manager& manager, const Ability& ability, int weapon);

// The entities a use reaches, in ascending id order: the target and every holder of an Actor (a Health)
// on the positions, with the party rules of ignore_party and copy_to_party.
std::set<int> collectActorTargets(Manager& manager, int caster, int target,
                                  const std::vector<Kelvane::GridPosition>& positions, const Ability& ability);
std::set<int> collectHealthTargets(Manager& manager, int caster, int target,
                                   const std::vector<Kelvane::GridPosition>& positions, const Ability& ability);

// Whether the player sees what befalls the entity: the player itself, or an entity of the player's
// region on a tile the player sees.
bool playerWitnesses(Manager& manager, int entity);
// Whether a use by the caster on the target or the positions happens where the player sees it.
bool playerWitnessesUse(Manager& manager, int caster, int target, const std::vector<Kelvane::GridPosition>& positions);

// While one lives, outcome lines are written only when `heard`: a use the player does not witness
// tells the player's log nothing. The one before comes back when it ends.
class OutcomeHearing
{
  public:
    explicit OutcomeHearing(bool heard);
    ~OutcomeHearing();
    OutcomeHearing(const OutcomeHearing&) = delete;
    OutcomeHearing& operator=(const OutcomeHearing&) = delete;

  private:
    bool before;
};
bool effectOutcomesHeard();

// The player, or any entity the player witnesses, gets the outcome line of the effect type.
void announceEffectOutcome(Manager& manager, EffectKind type, int entity, bool success);
// The outcome line of the type, formatted with the values, into the main log, unless the use it belongs
// to is out of the player's sight. A line reading "none" is left out.
template <class... Args> void logEffectOutcome(EffectKind type, bool success, const Args&... values)
{
    if (!effectOutcomesHeard())
        return;
    Kelvane::TextLabel line = MessageDatabase::instance().getAbilityEffectOutcome(static_cast<int>(type), success);
    line.text = Kelvane::safeFormat(line.text, values...);
    if (line.text != "none")
        MessageLog::instance().add(line);
}

// Healing hurts entities with a damaging-healing tag.
float applyHealingSign(Manager& manager, int entity, float amount);
// The entity's full name escaped and coloured with its definition's minimap colour.
std::string coloredName(Manager& manager, int entity);
// The caster's coloured name, unless a source text stands in for it.
std::string casterLabel(Manager& manager, int caster, const std::string& sourceText);

// Moves the entity and its layers to `destination`, ending any move mark on the tile it leaves.
void relocateEntity(Manager& manager, int entity, Position2D& position, const Kelvane::GridPosition& destination);

// The damage over time a hazard gives whoever stands in it, credited to the hazard; the first tick is due
// at once.
DamageOverTime hazardDamageOverTime(const DamageApplier& applier, int hazard, float now);

// The player's entity; 0 when there is none.
int abilityPlayerEntity();
// The world clock's current minute.
float abilityNow();
