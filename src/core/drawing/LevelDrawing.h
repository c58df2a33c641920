#pragma once
// A level map as sprite-batch quads: per tile and layer the floor colour (flat or raised), the
// transition overlay, the glyph, the fill of a construction, swaying tree tops and the marks along the
// region's edge where the player can walk off. Alphas are worked out in whole bytes with truncation,
// so the shading is the same on every machine.

#include <cstdint>
#include <vector>

#include <glm/ext/vector_float2.hpp>
#include <glm/ext/vector_int2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/render/TileSheet.h"

namespace Kelvane {
class Camera2D;
class Manager;
class Renderer;
} // namespace Kelvane
class LocalMap;
struct TileLayer;

// The tiles a level above hides of the levels below it: those where it holds layers. Looked up in
// that level as each tile is drawn rather than copied out every frame; with no level it hides nothing.
struct TileMask
{
    const LocalMap* cover = nullptr;

    bool hides(int x, int y) const;
};

// Tile (0, 0) has its corner at `origin`. `depthOffset` (d) is taken off every depth; `dimming` (c) off
// every alpha, and a dimmed level (a level below) leaves out its covered tiles. Only tiles inside the
// camera's view are looked at.
void drawLocalMapTiles(const LocalMap& level, Kelvane::Manager& manager, Kelvane::Renderer& renderer,
                       const Kelvane::Camera2D& camera, glm::ivec2 tileSize, std::uint32_t backgroundTexture,
                       const Kelvane::TileSheet& transitionSheet, const TileMask& hideMask, glm::vec2 origin,
                       float depthOffset, int dimming);

// The map editor's plainer preview: no hiding, no cover; the level must have its light values.
void drawLocalMapPreview(const LocalMap& level, Kelvane::Manager& manager, Kelvane::Renderer& renderer,
                         const Kelvane::Camera2D& camera, glm::ivec2 tileSize, std::uint32_t backgroundTexture,
                         glm::vec2 origin, int dimming);

// The frame piece on a border tile that can be walked off.
void drawEdgeMark(Kelvane::Renderer& renderer, const LocalMap& level, int x, int y, const Kelvane::Rect& tile,
                  float depth);

// The entity's tree top, swaying with the wind; nothing on tiles under 24 pixels wide.
void drawGlyphTop(Kelvane::Manager& manager, Kelvane::Renderer& renderer, const TileLayer& layer,
                  const Kelvane::Rect& tile, float light, float depth);
