#pragma once
// Holds the ranged attack's place in the order of the systems; shooting itself goes through the
// targeting of the game screen, so it acts in no phase.

#include "data/manager/System.h"

class InputRangedAttack : public System
{
  public:
    explicit InputRangedAttack(Manager& manager) : System(manager) {}
};
