#pragma once
// Puts the items waiting in actors' drop queues on the ground at their feet, all in the same frame.
// Only items the actor holds are dropped, each once; a stack joins a like stack on the tile.

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

class Drop : public System
{
  public:
    explicit Drop(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;

    // Puts the item on the actor's tile; without a loaded level there it only takes the position.
    void placeOnGround(int item, const Kelvane::GridPosition& position, int region);

  private:
    void dropQueued(int actor);
};
