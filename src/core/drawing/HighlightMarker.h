#pragma once
// The pulsing frame over the tiles the player points or aims at. One marker for the whole program, so
// every marked tile on screen pulses in step: its brightness fades in after each move and picks the
// animation cell. It also steps the portrait border of the entity the player deals with.

#include <glm/ext/vector_int2.hpp>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/util/GridPosition.h"

namespace Kelvane {
class Camera2D;
class Renderer;
} // namespace Kelvane
class Manager;

class HighlightMarker
{
  public:
    static HighlightMarker& instance();

    // One frame of the owner system: fade, follow `target`, border animation.
    void update(Manager& manager, float elapsedMs, const Kelvane::GridPosition& target);
    void tickBorder(Manager& manager, float elapsedMs);

    // Cell of the tile marker sheet and of the area-dot sheet for a brightness.
    static int markerCell(float alpha);
    static int areaCell(float alpha);

    void drawAtHovered(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Camera2D& camera,
                       glm::ivec2 tileSize) const;
    // Over the marked tile of a level drawn flat, as the editors draw theirs; nothing off the map.
    void drawOnFlatLevel(Kelvane::Renderer& renderer, glm::ivec2 tileSize) const;
    // Nothing while the video mode is on.
    void drawAtTile(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& view,
                    const Kelvane::GridPosition& position, bool valid) const;
    void drawAtRect(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& rectangle,
                    const Kelvane::GridPosition& position, const Kelvane::Rect& view, bool valid) const;
    // Marks the line and answers where it stops: at the first blocked tile the player sees (past them
    // all with `keepGoing`), else at its last tile.
    Kelvane::GridPosition drawPath(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& view,
                                   const Kelvane::PositionList& positions, bool keepGoing) const;
    // The first position is the centre. Answers the last position whose top layer hides.
    Kelvane::GridPosition drawArea(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Camera2D& camera,
                                   const Kelvane::PositionList& positions) const;
    void drawAreaCell(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& rectangle,
                      const Kelvane::GridPosition& position, const Kelvane::Rect& view) const;

    Kelvane::GridPosition position = Kelvane::noPosition;
    Kelvane::GridPosition previousPosition = Kelvane::noPosition;
    // 0 to 0.4.
    float alpha = 0.0f;
    float borderTimer = 0.0f;
    // Held by the tile tooltip's look key: the marker brightens up to 0.4.
    bool emphasised = false;

  private:
    HighlightMarker() = default;
};
