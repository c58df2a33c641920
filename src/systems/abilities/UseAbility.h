#pragma once
// Carries out ability uses, the player's and every creature's: checks that the use is allowed, works
// out the tiles it reaches, waits for its animation, applies its effects and then charges time,
// cooldown and costs. A creature's use comes from its front "use ability" action; the player's from the
// slot and targets the action bar and targeting set.

#include <functional>
#include <random>
#include <string>

#include "systems/combat/BaseAttack.h"

struct Ability;
struct AbilityUser;
struct Equipment;

class UseAbility : public BaseAttack
{
  public:
    // Plays a sound type at a volume; by default through the asset registry, which is silent without
    // an audio device.
    using SoundPlayer = std::function<void(int type, int volume)>;

    explicit UseAbility(Manager& manager, SoundPlayer playSound = {});

    // 0 while the player is dead or on the world map.
    int update(float elapsedMs) override;

    // The engine of the second-weapon rolls, seeded with 1 at start.
    static std::mt19937_64& random();

    // True when the target entity is gone, on another level or out of reach: the use is then cleared
    // and the caster's queue emptied.
    bool checkTargetRange(int entity, AbilityUser& user, Actor& actor);
    // The other checks answer true when the use may go on; a refusal has cleared the use.
    bool checkCooldown(int entity, AbilityUser& user);
    bool checkStaminaCost(int entity, AbilityUser& user);
    bool checkHealthCost(int entity, AbilityUser& user);
    bool checkAmmoCost(int entity, AbilityUser& user);
    bool checkItemCost(int entity, AbilityUser& user);

    // The tiles, path and animation of a creature's use. False when a lunge or charge had no room: the
    // use is then dropped with the caster's whole queue.
    bool loadAbility(int entity, AbilityUser& user);
    // Loads (not for the player) and queues the animation once; true once it has played.
    bool launchAbility(int entity, AbilityUser& user);
    void queueWeaponAttack(int entity, AbilityUser& user);
    // True when the entity hit turns the use back at its caster.
    bool deflectAbility(int entity, const Ability& ability, int targetEntity);

    // True when the use goes again with the other hand's weapon.
    bool repeatWithSecondWeapon(int entity, AbilityUser& user, Actor& actor);
    void completeUse(int entity);
    void finishUse(int entity, AbilityUser& user, Actor& actor);
    void payCosts(int entity, AbilityUser& user);
    // True when an item of the name (type) was found and gave up a unit.
    bool consumeNamedItem(Equipment& equipment, const std::string& name);
    bool consumeTypedItem(Equipment& equipment, int itemType);
    void consumeItemUnits(int item, Equipment& equipment, int count);

  private:
    // One caster's turn of the walk.
    void useOne(int entity, int player);
    bool takeUseFromAction(int entity, AbilityUser& user, Actor& actor, int player);
    bool checkSight(int entity, AbilityUser& user, Actor& actor);
    bool checkItemCosts(int entity, AbilityUser& user);
    bool refuseSelfHarm(int entity, AbilityUser& user, Actor& actor);
    void applyUse(int entity, const AbilityUser& user, const Ability& ability);
    void endRemoveOnNextAbility(int entity, const Ability& ability);
    void gainSkillExperience(int entity, const Ability& ability);
    // The use ends without being paid for; the caster's tile layer shows again.
    void refuseCost(int entity, AbilityUser& user);
    // One unit of what lies on a tile or is aimed at: from a stack, or the whole thing leaves the world.
    void payOneUnit(int item);
    bool payFromTiles(const AbilityUser& user, int caster, const std::string& name, int itemType);
    void wearGrantingItem(int entity, const Ability& ability);

    SoundPlayer playSound;
};
