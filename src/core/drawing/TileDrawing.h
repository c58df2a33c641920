#pragma once
// Raised drawing of tiles and glyphs in the "3d" mode: a tile of height h leans away from the centre of
// the view, more the farther it stands from it. The map, the animations and the HUD draw through
// these so that everything on one tile leans alike. They keep no state between calls.

#include <cstdint>

#include <glm/ext/vector_float2.hpp>
#include <glm/ext/vector_int2.hpp>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/TileSheet.h"

namespace Kelvane {
class Camera2D;
class Renderer;
} // namespace Kelvane

// The world rectangle the camera shows, its zoom taken into account.
Kelvane::Rect visibleRect(const Kelvane::Camera2D& camera);

// Where the tile's centre lies in the visible rectangle, each axis scaled to -1..1: how a raised glyph
// there leans.
glm::vec2 viewPlace(const Kelvane::Rect& visible, const Kelvane::Rect& tile);

// Whole pixels a picture of `height` at `point` moves in the "3d" mode; (0, 0) when the mode is off or
// the height is 0.
glm::ivec2 heightDrawOffset(int height, glm::vec2 point, const Kelvane::Rect& view);

// The depth just above the column of a tile of `height` at `point`, from the depth its picture starts at:
// what a mark over a raised tile is drawn at.
float raisedDepth(float depth, int height, glm::vec2 point, const Kelvane::Rect& view);

// The rectangle moved by its lean, at most `height` pixels on each axis.
Kelvane::Rect raisedRect(const Kelvane::Rect& rectangle, const Kelvane::Rect& view, int height);

// A block of `height` drawn as its sides and then its top face, all from one texture; `destination` and
// `runningOffset` are left moved by the steps taken. `sideSizes` are the tile's width and height;
// `forcedSteps` lean the block further (a tile effect's height). Returns the depth just above the top.
float drawRaisedTile(Kelvane::Renderer& renderer, Kelvane::Rect& destination, int height,
                     Kelvane::Color color, const Kelvane::Rect& view, std::uint32_t textureId, float depth,
                     glm::ivec2& runningOffset, glm::ivec2 sideSizes, int forcedSteps);

// Cell `tile` of `sheet` in `quad` (which may be turned), raised as a column of `height` copies in the
// "3d" mode towards `viewPosition`, the quad centre's place in the view scaled to -1..1. Returns the
// depth just above the column.
float drawGlyphTile(Kelvane::Renderer& renderer, const Kelvane::Rect& quad, int height, Kelvane::Color color,
                    glm::vec2 viewPosition, const Kelvane::TileSheet& sheet, int tile, float depth,
                    int forcedSteps);
