#pragma once
// The pictures of items and the slots that hold them, shared by every screen that shows items: a slot
// is drawn with drawItemSlot, then its item over it with drawItemInSlot or drawItemImage, at a depth no
// lower than the slot's. Nothing here keeps state.

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
class Manager;

// The picture of an entity definition: its item tile, or the unknown picture for a definition that is
// no item (a building, a creature) or whose "item" is unreadable.
void drawItemImage(const nlohmann::json& definition, Kelvane::Renderer& renderer,
                   const Kelvane::Rect& destination, float depth, Kelvane::Color colour,
                   const Kelvane::Rect& clip = Kelvane::Rect());

// An item entity over its slot: the picture, its stack count less `countOffset`, the durability it has
// lost and how far its production has come. Nothing for entity 0 or an entity that is no item.
void drawItemInSlot(Manager& manager, std::uint32_t item, Kelvane::Renderer& renderer,
                    const Kelvane::Rect& slot, const Kelvane::Rect& clip, float depth, bool dimmed,
                    int countOffset, bool hideCount);

// The slot's frame and the border of the item's rarity (0 normal to 4 mythic; anything else the empty
// slot's border), grown round the slot.
void drawItemSlot(Kelvane::Renderer& renderer, const Kelvane::Rect& slot, const Kelvane::Rect& clip,
                  float depth, bool hovered, bool lightFrame, int rarity, bool stolen);

// An item held by the mouse is drawn at the pointer once the button has been held this long, so a
// click is not taken for a drag.
inline constexpr float kItemDragShownAfterMs = 150.0f;

// The pictures of the amount sliders of the item screens: track, filled part, knob and knob hovered.
inline constexpr int kSliderTrackImage = 91;
inline constexpr int kSliderFillImage = 92;
inline constexpr int kSliderKnobImage = 100;
inline constexpr int kSliderKnobHoverImage = 101;

// A number in a small box, right-aligned before a coin; the box is as high as the small font.
void drawIconValueBox(Kelvane::Renderer& renderer, const Kelvane::Rect& placement, const Kelvane::Rect& clip,
                      float depth, int value, Kelvane::Color textColour);

// The item tile an entity shows: a lit light with a lit picture of its own shows that, else its item
// picture; -1 for an entity without Item.
int itemTileOf(Manager& manager, std::uint32_t item);
