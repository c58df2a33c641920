#pragma once
// Drawing routines shared by the map, the animations, the HUD and the screens: portraits, entity
// marks, tile overlays and the small widget helpers. They keep no state between calls.

#include <string>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/TileSheet.h"

namespace Kelvane {
class Manager;
class Renderer;
class Scroll;
} // namespace Kelvane
struct Glyph;
struct TileLayer;
struct TileMask;

// The layer's transition glyph from the sheet, its colour blended over the base background by
// `strength` (0 to 1); nothing while transition tiles are off or the layer has none.
void drawTransitionOverlay(Kelvane::Renderer& renderer, const Kelvane::TileSheet& sheet,
                           const Kelvane::Rect& tile, const TileLayer& layer, Kelvane::Color base, float strength,
                           float depth);

// The glyph's portrait, a quad per layer, each 0.01 deeper (drawn 1.1 above). A portrait is cut
// inside its cell frame, masked round and closed by the border cell; a plain one is the cells as they
// are. `crop` is a part of each cell in fractions; width 0 keeps the whole cell. Returns the depth
// after the last quad, without the 1.1.
float drawGlyphLayers(Kelvane::Renderer& renderer, const Glyph& glyph, const Kelvane::Rect& tile, float depth,
                      Kelvane::Color border, const Kelvane::Rect& crop = Kelvane::Rect(), bool plain = false);

// The glyph's portrait cut to `clip`: a portrait partly scrolled out of its list shows the part still
// inside, nothing when none is.
void drawGlyphLayersClipped(Kelvane::Renderer& renderer, const Glyph& glyph, const Kelvane::Rect& tile,
                            const Kelvane::Rect& clip, float depth, Kelvane::Color border);

// A creature's picture in an interface frame: its portrait as drawGlyphLayers draws it, or, for one
// without a portrait (a creature of no people), the current frame of its glyph from its definition's
// sheet, in its colour.
float drawCreaturePicture(Kelvane::Renderer& renderer, const Glyph& glyph, const std::string& definitionId,
                          const Kelvane::Rect& frame, float depth, Kelvane::Color border, bool plain = false);

// The portrait border by how the entity stands to the player: the player, a follower, a foe or
// anyone else.
Kelvane::Color entityMarkerColour(const Kelvane::Manager& manager, int entity);

// A grey veil for every hiding modifier the entity carries.
void drawEffectOverlay(const Kelvane::Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& tile,
                       int entity, float depth);

// Frame 0-95 of the facing marker: six idle frames per direction, then six turning frames per
// direction. `turnSense` is -1, 0 or +1.
int directionAnimationFrame(float idleMs, glm::ivec2 direction, glm::ivec2 previous, int turnSense, float turnMs);

// The action type's icon cell in the actions sheet.
int actionTypeIcon(int actionType);

// Lays the scroll's track along the panel's left edge; the wheel acts over the whole panel.
void placeScrollBar(Kelvane::Scroll& scroll, const Kelvane::Rect& panel);
// A list grew or shrank: the scroll takes the new range (never below 0) and a list scrolled to its start
// stays there.
void settleScrollRange(Kelvane::Scroll& scroll, float range);

// The level the player is on, as the mask over the levels below it; no cover without a level.
TileMask occupiedTileBits();

// Each channel of `color` over `base` by `strength`, truncated, opaque.
Kelvane::Color blendOverBase(Kelvane::Color color, Kelvane::Color base, float strength);
