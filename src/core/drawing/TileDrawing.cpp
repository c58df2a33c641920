/*
 * Gives height to tiles and glyphs by leaning copies away from the view's centre, a pixel at a
 * time, and works out the matching offsets and depths. A place in the view becomes a direction,
 * LeanSteps turns that into whole-pixel moves, and the drawing functions add quads and whole units
 * of depth as the picture moves. heightDrawOffset and raisedDepth run the same steps without
 * drawing, so other pictures can be placed to match. With graphics3d off the drawing functions lay
 * down a single flat quad.
 */
#include "core/drawing/TileDrawing.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"

namespace {

// The pixel stepping every raised drawing shares: each step adds the direction to two accumulators and
// moves the picture a pixel on an axis whose accumulator reached 1 either way.
class LeanSteps
{
  public:
    // A negative count becomes 0; the level drawing passes a pulse's height bump here, which is a
    // signed number.
    LeanSteps(glm::vec2 direction, int forcedSteps) : direction(direction), forced(std::max(forcedSteps, 0))
    {
    }

    // An axis moves at most one pixel per step and keeps the rest for later. Direction 0.5 moves
    // on every second step: the sum goes to 0.5, then to 1.0, which pays out a pixel and falls to
    // 0. Direction 2 still moves one pixel each time.
    glm::ivec2 step()
    {
        sum += direction;
        const bool inside = sum.x > -1.0f && sum.x < 1.0f && sum.y > -1.0f && sum.y < 1.0f;
        if (inside && forced == 0)
            return {0, 0};
        // A forced step adds a whole unit in the direction's sense, enough for a pixel on each
        // axis that leans; an axis with direction 0 stays put.
        if (forced > 0) {
            --forced;
            sum.x += static_cast<float>((direction.x > 0.0f) - (direction.x < 0.0f));
            sum.y += static_cast<float>((direction.y > 0.0f) - (direction.y < 0.0f));
        }
        return {take(sum.x), take(sum.y)};
    }

  private:
    static int take(float& value)
    {
        if (value >= 1.0f) {
            value -= 1.0f;
            return 1;
        }
        if (value <= -1.0f) {
            value += 1.0f;
            return -1;
        }
        return 0;
    }

    glm::vec2 direction;
    glm::vec2 sum{0.0f};
    int forced;
};

// -2..2 across the view on each axis.
glm::vec2 leanDirection(glm::vec2 point, const Kelvane::Rect& view)
{
    // In a view 800 wide starting at 0, x = 600 gives 200 / 400 * 2 = 1. Points outside the view
    // go beyond 2 either way, and a view without size gives 0 instead of a division by zero.
    const glm::vec2 half(view.width / 2.0f, view.height / 2.0f);
    const glm::vec2 centre(view.x() + half.x, view.y() + half.y);
    return {half.x != 0.0f ? (point.x - centre.x) / half.x * 2.0f : 0.0f,
            half.y != 0.0f ? (point.y - centre.y) / half.y * 2.0f : 0.0f};
}

void moveRect(Kelvane::Rect& rectangle, glm::vec2 by)
{
    for (glm::vec2& corner : rectangle.corners)
        corner += by;
}

// Channels under the threshold stay as they are. The threshold must not be less than the amount,
// or the byte would wrap: with 5 and 5, 200 becomes 195, 5 becomes 0 and 3 stays 3.
Kelvane::Color darkened(Kelvane::Color color, int amount, int threshold)
{
    const auto lower = [&](std::uint8_t channel) {
        return static_cast<std::uint8_t>(channel >= threshold ? channel - amount : channel);
    };
    return {lower(color.r), lower(color.g), lower(color.b), color.a};
}

} // namespace

// The world rectangle the camera shows, its zoom taken into account.
Kelvane::Rect visibleRect(const Kelvane::Camera2D& camera)
{
    // A scale of 0 or less counts as 1, which avoids dividing by zero. The view shrinks about its
    // own centre: 800 wide at scale 2 shows 400.
    const float scale = camera.scale > 0.0f ? camera.scale : 1.0f;
    const float w = camera.view.width / scale;
    const float h = camera.view.height / scale;
    const float cx = camera.view.x() + camera.view.width / 2.0f;
    const float cy = camera.view.y() + camera.view.height / 2.0f;
    return Kelvane::Rect(cx - w / 2.0f, cy - h / 2.0f, w, h);
}

// Where the tile's centre lies in the view, each axis scaled to -1..1.
glm::vec2 viewPlace(const Kelvane::Rect& visible, const Kelvane::Rect& tile)
{
    // The view must have a size, as it is divided by. The result is half of what leanDirection
    // gives, and drawGlyphTile doubles it to get the same slope.
    const glm::vec2 centre = tile.center();
    return {(centre.x - visible.x()) / visible.width * 2.0f - 1.0f,
            (centre.y - visible.y()) / visible.height * 2.0f - 1.0f};
}

namespace {

struct Lean
{
    glm::ivec2 offset{0, 0};
    int moves = 0;
};

// The steps a picture of `height` at `point` takes in the "3d" mode: where they leave it, and how many
// of them moved it (a raised tile's column has one copy, one depth step, for each).
Lean leanOf(int height, glm::vec2 point, const Kelvane::Rect& view)
{
    Lean lean;
    if (!GlobalSettings::instance().graphics3d || height == 0)
        return lean;
    // Takes no forced steps, so it agrees with drawRaisedTile only when that has none either.
    // Direction (0.5, 0) and height 4 move on the second and fourth steps: offset (2, 0), moves 2.
    LeanSteps steps(leanDirection(point, view), 0);
    for (int i = 0; i < std::abs(height); ++i) {
        const glm::ivec2 move = steps.step();
        lean.offset += move;
        lean.moves += move != glm::ivec2(0, 0) ? 1 : 0;
    }
    return lean;
}

} // namespace

glm::ivec2 heightDrawOffset(int height, glm::vec2 point, const Kelvane::Rect& view)
{
    return leanOf(height, point, view).offset;
}

float raisedDepth(float depth, int height, glm::vec2 point, const Kelvane::Rect& view)
{
    // Mirrors the depth drawRaisedTile returns, 0.95 plus one per copy, so the two must change
    // together: depth 1 with 2 moves gives 3.95. A height of 0 or less makes no copies there, so
    // none are counted.
    return depth + 0.95f + static_cast<float>(height > 0 ? leanOf(height, point, view).moves : 0);
}

// Finds the lean by one multiplication instead of stepping. The clamp stands for the limit of one
// pixel per step: direction 1.5 and height 4 would give 6 but is held to 4. graphics3d is not
// looked at, so a flat picture needs height 0, as drawRaisedTile passes.
Kelvane::Rect raisedRect(const Kelvane::Rect& rectangle, const Kelvane::Rect& view, int height)
{
    const glm::vec2 direction = leanDirection(rectangle.center(), view);
    const float bound = static_cast<float>(std::abs(height));
    const auto lean = [&](float d) {
        return std::clamp(std::trunc(d * static_cast<float>(height)), -bound, bound);
    };
    Kelvane::Rect moved = rectangle;
    moveRect(moved, {lean(direction.x), lean(direction.y)});
    return moved;
}

// Moves destination and adds to runningOffset, so the caller learns where the top ended up. The
// offset is not reset here and must come in as zero for a tile on its own. Returns the top face's
// depth.
float drawRaisedTile(Kelvane::Renderer& renderer, Kelvane::Rect& destination, int height,
                     Kelvane::Color color, const Kelvane::Rect& view, std::uint32_t textureId, float depth,
                     glm::ivec2& runningOffset, glm::ivec2 sideSizes, int forcedSteps)
{
    if (destination.width < 24.0f || !GlobalSettings::instance().graphics3d)
        height = 0;
    const glm::vec2 centre = destination.center();
    const glm::vec2 viewCentre = view.center();
    const bool rightOfCentre = centre.x > viewCentre.x;
    const bool aboveCentre = centre.y > viewCentre.y;
    // The neighbours on the sides nearer the view's centre, raised by the same height. The tile
    // leans away from the centre, so the gap opens towards them.
    Kelvane::Rect sideX = destination;
    moveRect(sideX, {static_cast<float>(rightOfCentre ? -sideSizes.x : sideSizes.x), 0.0f});
    sideX = raisedRect(sideX, view, height);
    Kelvane::Rect sideY = destination;
    moveRect(sideY, {0.0f, static_cast<float>(aboveCentre ? -sideSizes.y : sideSizes.y)});
    sideY = raisedRect(sideY, view, height);

    int copies = 0;
    if (height > 0) {
        const Kelvane::Color sideColor = darkened(color, 5, 5);
        // Side copies sit 0.09 above whole units and the top 0.95, so the top covers the last
        // copy: with 2 copies the depths are 0.09, 1.09, 2.09 and then 2.95 above the start.
        renderer.drawTextureById(destination, textureId, depth + 0.09f, sideColor);
        LeanSteps steps(leanDirection(centre, view), forcedSteps);
        for (int i = 0; i < height; ++i) {
            const glm::ivec2 move = steps.step();
            if (move == glm::ivec2(0, 0))
                continue;
            moveRect(destination, glm::vec2(move));
            runningOffset += move;
            ++copies;
            renderer.drawTextureById(destination, textureId, depth + 0.09f + static_cast<float>(copies),
                                     sideColor);
        }
    }

    // The top face stretches over the gap its lean leaves towards the neighbouring tile.
    const float gapX = rightOfCentre ? destination.x() - (sideX.x() + sideX.width)
                                     : sideX.x() - (destination.x() + destination.width);
    const float gapY = aboveCentre ? destination.y() - (sideY.y() + sideY.height)
                                   : sideY.y() - (destination.y() + destination.height);
    Kelvane::Rect top = destination;
    // An axis that did not move is not stretched. After a move to the right the rect grows to the
    // left: with its left edge at 105 and the neighbour's right edge at 104, x goes back to 104
    // and the width grows by 1.
    if (runningOffset.x != 0) {
        const float shift = runningOffset.x > 0 ? -gapX : 0.0f;
        top = Kelvane::Rect(top.x() + shift, top.y(), top.width + gapX, top.height);
    }
    if (runningOffset.y != 0) {
        const float shift = runningOffset.y > 0 ? -gapY : 0.0f;
        top = Kelvane::Rect(top.x(), top.y() + shift, top.width, top.height + gapY);
    }
    const float topDepth = depth + 0.95f + static_cast<float>(copies);
    renderer.drawTextureById(top, textureId, topDepth, color);
    return topDepth;
}

// A place is drawn only once the picture has moved to it, so steps without a move add no quad.
// With direction (0.5, 0) and height 4 the picture moves at i = 1 and i = 3, a copy is drawn at i
// = 2 and the last quad after the loop at depth + 1; the result is depth + 1.95.
float drawGlyphTile(Kelvane::Renderer& renderer, const Kelvane::Rect& quad, int height, Kelvane::Color color,
                    glm::vec2 viewPosition, const Kelvane::TileSheet& sheet, int tile, float depth,
                    int forcedSteps)
{
    if (!GlobalSettings::instance().graphics3d || height <= 0) {
        renderer.drawTile(quad, sheet, tile, depth, 1.0f, color);
        return depth + 0.95f;
    }
    // A column of darker copies, each a pixel further along the lean, under the glyph itself.
    const Kelvane::Color columnColor = darkened(color, 10, 10);
    LeanSteps steps(viewPosition * 2.0f, forcedSteps);
    Kelvane::Rect moved = quad;
    int copies = 0;
    bool movedSinceCopy = false;
    for (int i = 0; i < height; ++i) {
        if (i > 0 && movedSinceCopy) {
            renderer.drawTile(moved, sheet, tile, depth + static_cast<float>(copies), 1.0f, columnColor);
            ++copies;
            movedSinceCopy = false;
        }
        const glm::vec2 move(steps.step());
        if (move != glm::vec2(0.0f)) {
            moveRect(moved, move);
            movedSinceCopy = true;
        }
    }
    renderer.drawTile(moved, sheet, tile, depth + static_cast<float>(copies), 1.0f, columnColor);
    return depth + 0.95f + static_cast<float>(copies);
}
