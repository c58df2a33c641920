#pragma once
// Runs what an entity's effects do as world time passes: damage over time, auras, spreading, thirst
// quenched by effects, the end of control over a creature, and the hazards lying on tiles. The clock
// only moves when the player acts, so every rule compares stored clock minutes with now and a long
// jump is worked off a bounded step per frame.

#include <string>
#include <vector>

#include "data/manager/System.h"

struct Effects;

class ProgressEffects : public System
{
  public:
    explicit ProgressEffects(Manager& manager) : System(manager) {}

    // 0 always.
    int update(float elapsedMs) override;

    // One damage-over-time tick per entry that is due; an erased entry ends the entity's ticks for
    // this frame.
    void tickDamageOverTime(int entity, Effects& effects);
    void castAuras(int entity, Effects& effects);
    void spreadEntities(int entity);
    void applyThirstOnEffect(int entity, Effects& effects);
    // The entity when it is a summon whose control ran out (for removal), else 0.
    int expireControl(int entity);
    void runDamageAppliers();

  private:
    void logDamageOverTime(int entity, int damage, int damageType);

    // The effect holders of the frame under way.
    std::vector<int> holders_;
};
