#pragma once
// The player's action keys: a key puts the player into choosing a target, the pointed tile shows
// whether it is one, and a left click carries the deed out or queues it. Opening and closing, dragging,
// swapping weapon sets, production keys, drinking and cleaning up.

#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

class KeyBindings;

// What the target marker shows this frame: the pointed tile and whether it is a valid target. The
// HUD's highlight marker draws it.
struct TargetMarker
{
    Kelvane::GridPosition tile = Kelvane::noPosition;
    bool valid = false;
    bool shown = false;
};

class InputActions : public System
{
  public:
    explicit InputActions(Manager& manager) : System(manager) {}
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    void input() override;

    int itemAtPointer() const;
    int openableAtPointer() const;
    // The producer under the pointer for the chosen production action; another action of the same key
    // that the producer offers becomes the chosen one.
    int productionTarget();

    void openCloseStep(bool clicked);
    void dragStep(bool dragPressed, bool clicked);
    void productionStep(bool clicked);

    // What the marker shows for the pointed tile now; evaluating it may switch the chosen production
    // action to the one the pointed producer offers.
    TargetMarker targetMarker();
    // The marker of the last drawn frame.
    TargetMarker marker;
    // The game's key map unless set (tests set their own).
    KeyBindings* bindings = nullptr;

  private:
    void endDrag(int player);
    void chooseProductionByKey(int player);
};

class InputDrinking : public System
{
  public:
    explicit InputDrinking(Manager& manager) : System(manager) {}
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    void input() override;

    int liquidTarget();
    TargetMarker targetMarker();

    TargetMarker marker;
    KeyBindings* bindings = nullptr;
};
