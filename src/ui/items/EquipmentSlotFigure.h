#pragma once
// Where the equipment tab puts each worn slot and each backpack cell, and the hints it lays over the
// slots: which slots the selected item fits, and the shadow of a two-handed weapon in the other hand.
//
// Slots 0-15 are the body slots, 16 and 17 the extra hands a passive grants, 18 the bag; a selection
// of 20 + k is backpack entry k.

#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
class Manager;
struct Equipment;

// The slot's place in the equipment panel: four columns by six rows under the panel's top. Any index
// without a place (negative, 19 and above) gives a rectangle of size 0, which nothing can hit.
Kelvane::Rect equipmentSlotRect(const Kelvane::Rect& panel, int slot, glm::vec2 slotSize);

// Backpack cell `index` in a panel filled row by row from its top-left corner, before scrolling. The
// panel must be wide enough for one cell.
Kelvane::Rect inventoryCellRect(glm::vec2 cellSize, int index, const Kelvane::Rect& panel);

// Whether the item may go into an extra hand slot: both are judged by the passive that grants slot 17,
// and there is none without it. A passive without weapon types takes any item.
bool canUseExtraHandSlot(Manager& manager, const Equipment& equipment, int item);

// The slots the selected item fits, in the order they are lit: a slot a custom slot of the owner takes
// over first, then the slots of the item's type that the owner has not disabled.
std::vector<int> fittingSlots(Manager& manager, int owner, int selection, const Equipment& equipment);

// Lights the fitting slots of the selection (-1 none) in the selection colour.
void drawFittingSlotHighlights(int owner, int selection, Manager& manager, Kelvane::Renderer& renderer,
                               const Kelvane::Rect& panel, const Equipment& equipment, glm::vec2 slotSize);

// A two-handed weapon in hand slot 7 or 8 shown again, reddish and translucent, in the other hand slot;
// false, with nothing drawn, for anything else.
bool drawTwoHandedShadow(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& panel, int item,
                         int slot, glm::vec2 slotSize);
