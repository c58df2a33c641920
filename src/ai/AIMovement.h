#pragma once
// Turns chases and flights into single steps: for every creature whose front action follows or runs
// from an entity and that has no step pending, it picks the next tile and the way to turn, or drops
// the action when the target is gone, forgotten, reached or out of reach. The walking systems take the
// step. A creature whose front action is no walk holds no step.

#include <chrono>

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

struct Actor;
struct Moveable;
struct Sight;

class AIMovement : public System
{
  public:
    explicit AIMovement(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;

    // The tile away from the enemy, or one turning aside from it; no position when all are blocked.
    Kelvane::GridPosition fleeStep(int entity, int enemy, const Kelvane::GridPosition& position);
    void moveTowardTarget(int entity, int target, Actor& actor, Moveable& moveable,
                          const Kelvane::GridPosition& position);
    void rotate(int entity, const Moveable& moveable, Sight& sight, const Kelvane::GridPosition& position);
    // Whether the attack queued last reaches `needed` tiles and has a clear line to the chased target.
    bool inAttackRange(int entity, const Actor& actor, const Kelvane::GridPosition& position, int needed);

  private:
    void flee(int entity, Actor& actor, Moveable& moveable, const Kelvane::GridPosition& position);
    void chase(int entity, Actor& actor, Moveable& moveable, Sight& sight, const Kelvane::GridPosition& position);
    // Dropping an unreachable chase costs a minute, unless a sleep follows, which then happens here.
    void dropUnreachableChase(Actor& actor, const Kelvane::GridPosition& position);

    std::chrono::steady_clock::time_point searchStart;
};
