#pragma once
// Opens and closes doors, gates, lids and anything else with an Openable whose toggle was asked for:
// passability, light, height, name and look swap with the other state, and the map tile follows at once.

#include "data/manager/System.h"

class OpenEntity : public System
{
  public:
    explicit OpenEntity(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;

    void toggle(int entity);
};
