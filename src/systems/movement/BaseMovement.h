#pragma once
// Base of the systems that carry entities from tile to tile. Its routines give a step its glide on
// screen, its noise, the alarms of owned things on the tile and the tile's enter triggers.

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

struct TileLayer;

class BaseMovement : public System
{
  public:
    // Kinds of MoveAnimation.
    static constexpr int kStep = 1;
    static constexpr int kBump = 2;

    // Before the caller writes the new tile into Position2D: the start tile is read from there. Step
    // time is in world-clock minutes; the glide takes 200 ms per minute. False when the player does not
    // see the entity glide.
    bool startMoveAnimation(int entity, const Kelvane::GridPosition& target, TileLayer* startLayer, int kind,
                            float stepTime);
    void makeStepNoise(const Kelvane::GridPosition& target, int mover);
    void alarmOwners(const Kelvane::GridPosition& target, int mover);
    // The teleport destination the tile sends the mover to; noPosition when none.
    Kelvane::GridPosition triggerOnEnter(int mover, const Kelvane::GridPosition& target);

  protected:
    explicit BaseMovement(Manager& manager) : System(manager) {}

  private:
    void playerStepHeard(const Kelvane::GridPosition& target, int player, int soundType, int intensity);
    void stepHeardByPlayer(const Kelvane::GridPosition& target, int mover, int player, int soundType,
                           int intensity, bool layerVisible);
};
