#pragma once
// Empties the used-up queues: eating, drinking, salvaging, production, tool wear and spent ingredients
// put carried items there; one unit comes off a stack, or the item leaves inventory, map and world.

#include "data/manager/System.h"

struct Equipment;

class DestroyItem : public System
{
  public:
    explicit DestroyItem(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;

  private:
    void destroyUsedUp(int holder, int item);
};

// Clears every backpack entry and every slot, the second weapon set included, that names the item: a slot
// left naming a destroyed entity would be read as a live one.
void forgetCarriedItem(Equipment& equipment, int item);
