#pragma once
// The Pick Up key: queues the items on the player's tile for picking up, each only when the player can
// carry its whole stack.

#include "data/manager/System.h"

class KeyBindings;

class InputPickup : public System
{
  public:
    explicit InputPickup(Manager& manager) : System(manager) {}

    void input() override;

    // The game's key map unless set (tests set their own).
    KeyBindings* bindings = nullptr;
};
