#pragma once
// The warning box of a tile that asks before the player steps on; the movement systems read the
// answer.

#include "data/manager/System.h"

class ConfirmOnEnter : public System
{
  public:
    explicit ConfirmOnEnter(Manager& manager) : System(manager) {}

    void drawUI(Kelvane::Renderer& renderer) override;
};
