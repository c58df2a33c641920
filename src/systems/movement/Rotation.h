#pragma once
// Turns every actor's facing, an eighth at a time, towards what its current action is about: the enemy
// it attacks, its ability's target, the next tile of its path. Puts a "Rotate" in front of a move whose
// first step does not lie ahead and retires "Rotate" actions once the facing is right. Seen creatures
// wait 150 ms per eighth, the player 50 ms; creatures out of sight turn an eighth per update.

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

struct Actor;
struct Sight;

class Rotation : public System
{
  public:
    explicit Rotation(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;

    void queueTurnBeforeMove(int entity);
    void queueTurnBeforeMove(Actor& actor, const Sight& sight, const Kelvane::GridPosition& own);
    Kelvane::GridPosition chooseTarget(int entity, Sight& sight, Actor& actor,
                                       const Kelvane::GridPosition& nextStep);
    void stepDesiredFacing(int entity, Sight& sight, Actor& actor, const Kelvane::GridPosition& target);
    void turnStep(int entity, Sight& sight, Actor& actor, const Kelvane::GridPosition& target);
    void stopMove(int entity);
    void finishRotate(int entity, Actor& actor, Sight& sight, float timeAvailable);

  private:
    // An actor that may turn: not using an ability, not keeping its facing, and turning, walking or aiming.
    void turnOne(int entity, float elapsedMs, int player, Actor& actor, Sight& sight,
                 const Kelvane::GridPosition& own, bool moves);
};
