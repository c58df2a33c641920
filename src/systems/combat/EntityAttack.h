#pragma once
// Carries out attacks on an entity: the melee blow a bump or the planner queued, the free attack a parry
// granted, and a shot at an entity. Each attack slot strikes one blow; the action costs the attack time
// once. Shots at a bare place are RangedAttack's.

#include <string>

#include "components/Weapon.h"
#include "systems/combat/BaseAttack.h"

struct Stamina;

// One blow of one attack slot. Holds ids and values, never component references: adding a component
// during the blow may move the others of its kind.
struct AttackRecord
{
    int attacker = 0;
    int attackerStrength = 0;
    int attackerEndurance = 0;
    int attackerDexterity = 0;
    std::string attackerColoredName;
    std::string attackerName;
    int slot = 8;
    Weapon weapon;
    int item = 0;
    bool attackerVisible = false;
    float attackValue = 0.0f;
    float defenceValue = 0.0f;
    bool followUp = false;
    int target = 0;
    int targetStrength = 0;
    int targetEndurance = 0;
    std::string targetColoredName;
    std::string targetName;
    bool targetIsActor = false;
};

class EntityAttack : public BaseAttack
{
  public:
    // Milliseconds the animations and damage numbers of the second and later blows of one action wait.
    static constexpr float kFollowUpDelay = 300.0f;

    explicit EntityAttack(Manager& manager, float followUpDelay = kFollowUpDelay)
        : BaseAttack(manager), followUpDelay(followUpDelay)
    {
    }

    int update(float elapsedMs) override;

    // Stamina a blow costs its striker, and half of it the parry.
    static float attackCost(Manager& manager, int entity);
    static float parryCost(Manager& manager, int entity);

    void prepareBlow(AttackRecord& record, int attacker, Actor& actor, const Kelvane::GridPosition& from, int slot);
    // False when the blow was not struck: its striker could not pay for it.
    bool resolveBlow(AttackRecord& record);

    // Ends the entity's hiding effects but the one named; a hidden attacker shows itself.
    static void endHideEffects(Manager& manager, int entity, const std::string& keep);

    float followUpDelay;

  private:
    bool skipInvalidTarget(int entity, Actor& actor);
    bool checkHealth(int entity, Actor& actor);
    bool checkStamina(int entity, Actor& actor);
    bool reportDeflection(const Actor& actor, bool deflected, const AttackRecord& record);
    void ensureEffects(int attacker, const Actor& actor);
    struct BlowTally
    {
        int struck = 0;
        bool outOfRange = false;
        // A check dropped the action itself.
        bool dropped = false;
    };
    BlowTally strikeBlows(int entity, Actor& actor);
    void finishAttack(int entity, Actor& actor, const BlowTally& tally);

    void grantFreeAttacks(const AttackRecord& record);
    void applyThorns(const AttackRecord& record);
    void trainShieldSkill(const AttackRecord& record);
    void postHitMessage(const AttackRecord& record, int location, int damage,
                        const std::vector<DamageEntry>& entries, bool critical);
    void strikeHit(AttackRecord& record, float attackCostValue);
    void closeBlow(const AttackRecord& record);
    float delayOf(const AttackRecord& record) const { return record.followUp ? followUpDelay : 0.0f; }
};
