#pragma once
// The player's ability bar as every screen that shows it draws it: twelve of the 24 slots at a time, the
// pointer over them (choose, empty, drop a dragged ability) and the dragged icon. The screens pass their
// own bar rectangle and scale; everything changed lives in the player's AbilityUser and Player. A player
// entity lacking either (none at all after a death) draws and takes nothing.

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
struct Ability;
struct AbilityUser;
class Manager;

struct Player;

// The player's parts the bar reads and changes; both null unless the player entity has both.
struct ActionBarOwner
{
    Player* player = nullptr;
    AbilityUser* user = nullptr;
    explicit operator bool() const { return player != nullptr && user != nullptr; }
};
ActionBarOwner actionBarOwner(Manager& manager);

struct ActionBarSlotSquares
{
    Kelvane::Rect outer;
    Kelvane::Rect inner;
};

// The squares of column 0..11 of a bar at scale `s`.
ActionBarSlotSquares actionBarSlotSquares(const Kelvane::Rect& bar, float s, int column);

// Background and the flames at both ends.
void drawActionBarFrame(Kelvane::Renderer& renderer, const Kelvane::Rect& bar, Manager& manager, float s);
// The slots of the page shown, with their pointer input.
void drawActionBarSlots(Kelvane::Renderer& renderer, const Kelvane::Rect& bar, Manager& manager, float s);
// The dragged ability under the pointer once the drag has been held for a moment.
void drawDraggedSlotIcon(Kelvane::Renderer& renderer, Manager& manager, float s);
// Input step of a screen that starts drags: a release (or press) over a slot puts the dragged ability
// there, leaving it in any other slot it holds.
void handleActionBarDrop(Manager& manager, const Kelvane::Rect& bar);

// A left press while dragging: the ability leaves every slot it held and goes to `slot`.
void assignDraggedToSlot(AbilityUser& user, Manager& manager, int slot);
// The icon, with the revenge counter of an ability that has one.
void drawSlotAbilityIcon(Kelvane::Renderer& renderer, const Kelvane::Rect& square, const AbilityUser& user,
                         const Ability& ability);
// The veil and the minutes left while the ability cools down.
void drawSlotCooldown(Kelvane::Renderer& renderer, const Kelvane::Rect& square, const Ability& ability,
                      const AbilityUser& user);
