#pragma once
// Turns the player's movement keys into "Move" and "Rotate" actions, in either movement style: keys
// relative to the facing, or one key per direction. Also starts travel through a map connector and
// keeps a frightened player from stepping towards its enemies.

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"
#include "systems/input/KeyBinding.h"

class KeyBindings;

class InputMovement : public System
{
  public:
    explicit InputMovement(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;
    void input() override;

    // The game's key map unless set (tests set their own).
    KeyBindings* bindings = nullptr;

    void handleRelativeKeys(int player);
    void handleDirectionKeys(int player);
    void handleMapConnector(int player);
    bool isFearBlocked(int player);
    // 9999 when no creature in the region counts the player as its enemy.
    int distanceToNearestEnemy(int player, const Kelvane::GridPosition& tile);

    // Milliseconds before a held key takes the next step.
    float repeatDelay = 0.0f;

  private:
    void queueStep(int player, const Kelvane::GridPosition& target, bool sideStep);
    void clearHighlight(int player);
    GameplayKey pressedWalkingKey();
    // While the delay runs, a movement key pressed now waits for its end rather than being lost.
    void keepPressDuringDelay();
    // The key as if held: held now, or the press kept from the delay.
    bool isDown(GameplayKey id) const;

    int connector_ = 0;
    // The movement key last pressed during the delay; 0 when none waits.
    GameplayKey kept_ = 0;
};
