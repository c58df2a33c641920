#pragma once
// Takes items from the ground into actors' backpacks: serves the "Picking up" actions of actors next to
// their target, then the items waiting in each actor's pick-up queue, with the weight limit, the time it
// takes and the theft rule. An item is taken only while it still lies on a tile within reach.

#include "components/Ownership.h"
#include "data/manager/System.h"

struct Equipment;

class Pickup : public System
{
  public:
    explicit Pickup(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;

    // Handles a front pick-up action; false when the actor's actions were cleared instead.
    bool approachTarget(int actor);
    bool takeIntoBackpack(int actor, int item, Equipment& equipment);
    static void playPickUpSound(int itemType);
    // `owned` is the item's ownership as it lay on the ground: a stack that joined one in the backpack is
    // gone by the time the theft is recorded.
    void checkTheft(int actor, const Ownership& owned, const std::string& itemName);

  private:
    void processQueue(int actor);
    void takeQueued(int actor, int item);
    bool liesWithinReach(int actor, int item);
};
