#pragma once
// The interface's tile drawing that the level drawing calls: transitions, portraits, entity tints and
// marks. Only the transition overlay draws so far; portraits and the entity marks come with the
// interface's own drawing.

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/TileSheet.h"

namespace Kelvane {
class Manager;
class Renderer;
} // namespace Kelvane
struct Glyph;
struct TileLayer;

// The layer's transition glyph from the sheet, its colour blended over the base background by
// `strength` (0 to 1); nothing while transition tiles are off or the layer has none.
void drawTransitionOverlay(Kelvane::Renderer& renderer, const Kelvane::TileSheet& sheet,
                           const Kelvane::Rect& tile, const TileLayer& layer, Kelvane::Color base, float strength,
                           float depth);
void drawGlyphLayers(Kelvane::Renderer& renderer, const Glyph& glyph, const Kelvane::Rect& tile, float depth,
                     Kelvane::Color tint);
Kelvane::Color entityMarkerColour(Kelvane::Manager& manager, int entity);
void drawEffectOverlay(Kelvane::Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& tile,
                       int entity, float depth);

// Each channel of `color` over `base` by `strength`, truncated, opaque.
Kelvane::Color blendOverBase(Kelvane::Color color, Kelvane::Color base, float strength);
