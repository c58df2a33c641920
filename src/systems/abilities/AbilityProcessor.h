#pragma once
// One use of an ability: its modifiers walked in six passes, each handed to the handler of its type,
// and the handlers of the lasting harm (damage, damage over time, fear, broken armour). Callers without
// a caster (weather, tiles, eaten items) pass caster 0 and a source text that names the cause.

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/Ability.h"

class Manager;

// Hit locations: 0 head, 1 torso, 2 and 3 arms, 4 and 5 legs.
inline constexpr int kTorsoLocation = 1;

// Everything a handler of one use may need; targetPositions grows when a pass-1 handler adds tiles.
struct EffectUse
{
    Manager& manager;
    int caster;
    const Ability& ability;
    int target;
    std::vector<Kelvane::GridPosition>& targetPositions;
    std::deque<int>& revengeValues;
    const std::string& sourceText;
    float castTime;
    int weapon;
    // The value of the modifier being dispatched; none for a named effect.
    EffectValue value{};
};

// Answers whether the effect took hold.
using EffectHandler = std::function<bool(EffectUse& use, EffectKind type)>;

// The tiles an area ability affects around `centre`, seen from `origin`; the origin alone when the
// shape reaches nothing.
std::vector<Kelvane::GridPosition> computeAbilityArea(Manager& manager, const Ability& ability,
                                                      const Kelvane::GridPosition& centre,
                                                      const Kelvane::GridPosition& origin);
// The tiles of a cone from `origin` towards `target` at the ability's range; may be empty.
std::vector<Kelvane::GridPosition> computeAbilityCone(Manager& manager, const Ability& ability,
                                                      const Kelvane::GridPosition& target,
                                                      const Kelvane::GridPosition& origin, int weapon);
// The target types the chain modifier works with.
std::vector<int> chainTargetTypes();

// Whether the entity shrugs off an effect kind: nothing that cannot move is ever hurt by one.
bool isImmuneToEffect(Manager& manager, int entity, int restriction, int effectKind);

namespace AbilityProcessor {
// Pass 1 to 6 of a modifier type; types beyond the known ones go last.
int effectPhaseOf(EffectKind type);

// True when at least one handler took hold; a use that changed the world is then paid for, even when
// a later handler (the cooldown ones) found nothing to do.
bool applyEffects(Manager& manager, int caster, const Ability& ability, int target,
                  std::vector<Kelvane::GridPosition>& targetPositions, std::deque<int>& revengeValues,
                  const std::string& sourceText);

// The handler table. An empty handler leaves the type without one; a type's handler can be swapped,
// which is how later effects join (and how a test puts a handler of its own in place).
EffectHandler modifierHandler(EffectKind type);
void setModifierHandler(EffectKind type, EffectHandler handler);
EffectHandler namedEffectHandler(EffectKind type);
void setNamedEffectHandler(EffectKind type, EffectHandler handler);

// 0 to 5 from one draw of 1 to 100.
int rollHitLocation();
// The victim joins the dying, with its killer (a controlled killer's controller) and the damage type.
void killEntity(Manager& manager, int killer, int victim, int damageType);

bool applyDamage(Manager& manager, int caster, const Ability& ability,
                 const std::vector<Kelvane::GridPosition>& targetPositions, int weapon, const std::string& sourceText,
                 std::deque<int>& revengeValues);

bool applyBleed(Manager& manager, int caster, const Ability& ability, int target,
                const std::vector<Kelvane::GridPosition>& targetPositions, float castTime);
bool applyBurn(Manager& manager, int caster, const Ability& ability, int target,
               const std::vector<Kelvane::GridPosition>& targetPositions, float castTime);
bool applyPoison(Manager& manager, int caster, const Ability& ability, int target,
                 const std::vector<Kelvane::GridPosition>& targetPositions, float castTime);
bool applyFrostbite(Manager& manager, int caster, const Ability& ability, int target,
                    const std::vector<Kelvane::GridPosition>& targetPositions, float castTime);
// After a physical or true damage hit: bleeding in proportion to the damage, added to a running bleed.
bool addBleedFromDamage(Manager& manager, int caster, int target, const Ability& ability, int damage,
                        int damageType, float castTime);
// `text` stands in for the caster's name when not empty.
bool applyFear(Manager& manager, int caster, const Ability& ability, int target,
               const std::vector<Kelvane::GridPosition>& targetPositions, float castTime, const std::string& text);
bool applyBreakArmor(Manager& manager, int caster, const Ability& ability, int target,
                     const std::vector<Kelvane::GridPosition>& targetPositions, const std::string& sourceText);
} // namespace AbilityProcessor
