/*
 * Keeps one fading highlight and draws it over single tiles, lines and areas of the map. The
 * update fades the shared brightness, takes over the target tile and steps the portrait border;
 * the draw routines are const and turn that brightness into a sheet cell, so they show whatever
 * the last update left. Quads are shifted and lifted with the height of their tile, except on a
 * flat level and for the frame on an area's centre creature. The line and area routines also work
 * out a resulting position in the same pass that draws them.
 */
#include "core/drawing/HighlightMarker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/Glyph.h"
#include "components/MoveAnimation.h"
#include "components/Name.h"
#include "components/Player.h"
#include "core/drawing/TileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {
constexpr int kHighlightTileSheet = 10;
constexpr int kHighlightPortraitSheet = 41;
constexpr int kHighlightAreaSheet = 52;
// The raised placement adds 0.95 to this, so a marker on level ground ends at 4.15, slightly more
// than the centre frame's 4.1.
constexpr float kHighlightBaseDepth = 3.2f;
constexpr float kHighlightCentreDepth = 4.1f;
// Brightness the marker settles at. The step tables test for exactly this value and for the
// emphasised one, so ceilings and tables have to change together.
constexpr float kHighlightCeiling = 0.2f;
constexpr float kHighlightEmphasisedCeiling = 0.4f;
constexpr float kHighlightBorderFrameMs = 100.0f;
const Kelvane::Color kHighlightWhite{255, 255, 255, 255};

// Brightness thresholds from the top: at or above (inclusive) or strictly above the value.
struct HighlightStep
{
    float from;
    bool inclusive;
    int cell;
};
// Searched from the top, so the values must descend, and for 0.2 the strict step must come before
// the inclusive one. A brightness of 0.25 gives cell 6, exactly 0.2 gives 2 and 0.15 gives 1. The
// exact match works because the fade clamps to the same 0.2f.
constexpr std::array<HighlightStep, 5> kHighlightMarkerSteps{{
    {0.4f, true, 8},
    {0.3f, false, 7},
    {0.2f, false, 6},
    {0.2f, true, 2},
    {0.1f, false, 1},
}};
// Everything from 0.2 up gives cell 3, so emphasis beyond the resting brightness does not change
// the area dots.
constexpr std::array<HighlightStep, 3> kHighlightAreaSteps{{
    {0.2f, true, 3},
    {0.15f, false, 2},
    {0.1f, false, 1},
}};

template <std::size_t N> int highlightCellFromSteps(const std::array<HighlightStep, N>& steps, float alpha)
{
    for (const HighlightStep& step : steps) {
        if (step.inclusive ? alpha >= step.from : alpha > step.from)
            return step.cell;
    }
    // Below every step, as right after a move when the brightness is 0.
    return 0;
}

Kelvane::Rect highlightTileRect(const Kelvane::GridPosition& position, glm::ivec2 tile)
{
    return Kelvane::Rect(static_cast<float>(position.x * tile.x), static_cast<float>(position.y * tile.y),
                         static_cast<float>(tile.x), static_cast<float>(tile.y));
}

glm::ivec2 highlightSettingsTile() { return GlobalSettings::instance().tileDimensions; }

// The rectangle leant like the raised tile under it, and the depth just above that tile.
std::pair<Kelvane::Rect, float> highlightRaisedPlacement(Manager& manager, Kelvane::Rect rectangle,
                                                const Kelvane::GridPosition& heightAt, const Kelvane::Rect& view,
                                                float baseDepth)
{
    const int height = RegionMap::instance().tileHeight(manager, heightAt, false);
    // Taken from the centre before the shift, so it has to be computed before the rectangle is
    // replaced.
    const glm::ivec2 offset = heightDrawOffset(height, rectangle.center(), view);
    rectangle = Kelvane::Rect(rectangle.x() + static_cast<float>(offset.x), rectangle.y() + static_cast<float>(offset.y),
                              rectangle.width, rectangle.height);
    // The height enters the depth only when the tile is really shifted: with base 3.2 and height
    // 2, a shifted tile gives 6.15 and an unshifted one 4.15.
    const bool raised = offset != glm::ivec2(0, 0);
    return {rectangle, baseDepth + 0.95f + (raised ? static_cast<float>(height) : 0.0f)};
}
} // namespace

HighlightMarker& HighlightMarker::instance()
{
    static HighlightMarker marker;
    return marker;
}

int HighlightMarker::markerCell(float alpha) { return highlightCellFromSteps(kHighlightMarkerSteps, alpha); }

int HighlightMarker::areaCell(float alpha) { return highlightCellFromSteps(kHighlightAreaSteps, alpha); }

void HighlightMarker::update(Manager& manager, float elapsedMs, const Kelvane::GridPosition& target)
{
    // One unit of brightness per second: 0 to the resting 0.2 takes 200 ms, and 0.2 to 0.4 another
    // 200 ms.
    const float step = elapsedMs / 1000.0f;
    if (emphasised) {
        if (alpha < kHighlightEmphasisedCeiling)
            alpha = std::min(alpha + step, kHighlightEmphasisedCeiling);
    } else if (alpha > kHighlightCeiling) {
        // The inner min pulls a brightness above 0.4 back first; the outer max lands on exactly
        // 0.2, after which neither fading branch runs.
        alpha = std::max(std::min(alpha, kHighlightEmphasisedCeiling) - step, kHighlightCeiling);
    } else if (alpha < kHighlightCeiling) {
        alpha = std::min(alpha + step, kHighlightCeiling);
    }
    previousPosition = position;
    position = target;
    // Comes after the fade, so the frame that moves the marker shows it at 0 and the fade starts
    // with the next update.
    if (target != previousPosition)
        alpha = 0.0f;
    tickBorder(manager, elapsedMs);
}

void HighlightMarker::tickBorder(Manager& manager, float elapsedMs)
{
    const int player = playerEntityId;
    const int partner = manager.has<Player>(player) ? manager.getComponent<Player>(player).highlightedEntity : 0;
    // Without a named partner the timer restarts, so the next partner's border begins at cell 0.
    if (partner == 0 || !manager.has<Name>(partner)) {
        borderTimer = 0.0f;
        return;
    }
    borderTimer += elapsedMs;
    int frame = static_cast<int>(std::floor(borderTimer / kHighlightBorderFrameMs));
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(kHighlightPortraitSheet);
    const int cells = sheet.columns * sheet.rows;
    // Taking off one cycle instead of zeroing the timer carries the surplus over: with 8 cells,
    // 830 ms becomes 30 ms and frame 8 becomes 0.
    if (cells > 0 && frame >= cells) {
        borderTimer -= kHighlightBorderFrameMs * static_cast<float>(cells);
        frame -= cells;
    }
    if (manager.has<Glyph>(partner))
        manager.getComponent<Glyph>(partner).highlight = frame;
}

void HighlightMarker::drawAtHovered(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Camera2D& camera,
                                    glm::ivec2 tileSize) const
{
    if (position == Kelvane::noPosition)
        return;
    // The rectangle follows the marker's position while the height is read at the map's mouseTile,
    // so the shift fits when both name the same tile.
    const auto [rectangle, depth] = highlightRaisedPlacement(manager, highlightTileRect(position, tileSize),
                                                    RegionMap::instance().mouseTile, camera.view, kHighlightBaseDepth);
    renderer.drawTile(rectangle, AssetRegistry::instance().getTileSheet(kHighlightTileSheet), markerCell(alpha), depth,
                      1.0f, kHighlightWhite);
}

void HighlightMarker::drawOnFlatLevel(Kelvane::Renderer& renderer, glm::ivec2 tileSize) const
{
    if (position == Kelvane::noPosition)
        return;
    renderer.drawTile(highlightTileRect(position, tileSize), AssetRegistry::instance().getTileSheet(kHighlightTileSheet),
                      markerCell(alpha), kHighlightBaseDepth, 1.0f, kHighlightWhite);
}

void HighlightMarker::drawAtTile(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& view,
                                 const Kelvane::GridPosition& at, bool valid) const
{
    if (GlobalSettings::instance().videoMode)
        return;
    drawAtRect(manager, renderer, highlightTileRect(at, highlightSettingsTile()), at, view, valid);
}

void HighlightMarker::drawAtRect(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& rectangle,
                                 const Kelvane::GridPosition& at, const Kelvane::Rect& view, bool valid) const
{
    const AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::Color colour = valid ? assets.validBorderColor : assets.invalidBorderColor;
    // `valid` matters only where the tile is open to below; elsewhere the regular colour replaces
    // either of the two.
    if (!RegionMap::instance().isOpenToBelow(at))
        colour = assets.regularBorderColor;
    const auto [placed, depth] = highlightRaisedPlacement(manager, rectangle, at, view, kHighlightBaseDepth);
    const Kelvane::TileSheet& sheet = assets.getTileSheet(kHighlightTileSheet);
    const int cell = markerCell(alpha);
    // The quad is drawn from the bare texture with the cell's coordinates, so a cell the sheet
    // lacks has to be caught first.
    if (!sheet.hasTile(cell))
        return;
    renderer.drawTexture(placed, sheet.texture, depth, colour, sheet.tileUv(cell));
}

// Each tile is drawn before it is judged, so an obstacle is marked too. Take a line A B C D with
// one visible obstacle at B and no `keepGoing`: if B is open to below, A and B are marked and B is
// returned at once; if not, marking runs on to D and B is still the result.
Kelvane::GridPosition HighlightMarker::drawPath(Manager& manager, Kelvane::Renderer& renderer,
                                                const Kelvane::Rect& view, const Kelvane::PositionList& positions,
                                                bool keepGoing) const
{
    if (positions.empty())
        return Kelvane::noPosition;
    RegionMap& map = RegionMap::instance();
    Kelvane::GridPosition result = positions.back();
    for (const Kelvane::GridPosition& at : positions) {
        const bool blocked = map.blocksLineOrActor(manager, at);
        bool valid = !blocked;
        // A hidden creature stops the line without showing itself as an obstacle.
        if (blocked && map.topLayerAt(at).hidden) {
            // Replaces any earlier result, so among several hidden blockers the last one counts.
            result = at;
            valid = true;
        }
        drawAtRect(manager, renderer, highlightTileRect(at, highlightSettingsTile()), at, view, valid);
        if (valid || keepGoing)
            continue;
        // A result that differs from the last tile was set by an earlier blocker and is kept.
        if (result == positions.back())
            result = at;
        if (map.isOpenToBelow(at))
            return at;
    }
    return result;
}

Kelvane::GridPosition HighlightMarker::drawArea(Manager& manager, Kelvane::Renderer& renderer,
                                                const Kelvane::Camera2D& camera,
                                                const Kelvane::PositionList& positions) const
{
    if (positions.empty())
        return Kelvane::noPosition;
    RegionMap& map = RegionMap::instance();
    const glm::ivec2 tile = highlightSettingsTile();
    Kelvane::GridPosition result = positions.back();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Kelvane::GridPosition& at = positions[i];
        const TileLayer& top = map.topLayerAt(at);
        // Checked before the explored test, so a hidden layer on an unexplored tile counts
        // although no dot is drawn there.
        if (top.hidden)
            result = at;
        if (i > 0) {
            if (map.isTileExplored(at))
                drawAreaCell(manager, renderer, highlightTileRect(at, tile), at, camera.view);
            continue;
        }
        const int entity = top.entityId;
        // A visible creature at rest gets a faint portrait frame, alpha 35 of 255; an empty,
        // unseen or moving centre gets the ordinary marker.
        if (top.visible && manager.has<Actor>(entity) && !manager.has<MoveAnimation>(entity)) {
            renderer.drawTile(highlightTileRect(at, tile), AssetRegistry::instance().getTileSheet(kHighlightPortraitSheet), 0,
                              kHighlightCentreDepth, GlobalSettings::instance().getUiScale(), {255, 255, 255, 35});
        } else {
            // Draws at the marker's own position and not at `at`, so it lands on the centre only
            // when the first position is the marked tile.
            drawAtHovered(manager, renderer, camera, tile);
        }
    }
    return result;
}

void HighlightMarker::drawAreaCell(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& rectangle,
                                   const Kelvane::GridPosition& at, const Kelvane::Rect& view) const
{
    const auto [placed, depth] = highlightRaisedPlacement(manager, rectangle, at, view, kHighlightBaseDepth);
    renderer.drawTile(placed, AssetRegistry::instance().getTileSheet(kHighlightAreaSheet), areaCell(alpha), depth, 1.0f,
                      kHighlightWhite);
}
