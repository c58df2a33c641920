/*
 * Turns a level's tile stacks into quads, from the bottom layer up, and draws the map editor's
 * simpler preview. drawLocalMapTiles narrows the map to the cells in view, drops masked and
 * covered tiles, and hands each stack to drawStack, which calls drawLayer for the layers to be
 * shown. One depth value runs by reference through that chain and grows as quads are drawn, so
 * later ones lie over earlier ones. LevelPass carries the call's arguments and lookup caches and
 * lives for one call. The preview shares the small helpers but takes its depths from the layer
 * index.
 */
#include "core/drawing/LevelDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/TextureCache.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/Background.h"
#include "components/Glyph.h"
#include "components/GlyphTop.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/drawing/TileDrawing.h"
#include "core/maps/LocalMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr int kEdgeSheet = 46;
constexpr int kActionMarkSheet = 67;
// Separates the flat quads of one tile. It is tiny beside the 0.95 and the whole units that raised
// drawing adds, so many flat quads fit in between.
constexpr float kLayerDepthStep = 0.001f;
constexpr float kPreviewDepth = 1.1f;
// Lies below kPreviewDepth, so the one floor quad stays under the glyphs although it is drawn
// after them.
constexpr float kPreviewFloorDepth = 1.0f;
constexpr int kPreviewGlyphs = 5;
constexpr float kTreeTopMinWidth = 24.0f;
constexpr Kelvane::Color kMarkerColor(200, 200, 0, 100);

// Rounds towards zero: 47.5 gives 47 and -0.5 gives 0. The alpha formulas cut at each stage, so
// rounding once at the end instead would shift some shades.
int truncated(float value)
{
    return static_cast<int>(value);
}

// A sum kept in one byte: below 0 it is 0, above 255 it wraps as a byte does.
int inByte(int sum)
{
    return sum < 0 ? 0 : static_cast<std::uint8_t>(sum);
}

// Stops at 0, so a strong dimming cannot turn a faint alpha negative.
int lessDimming(int alpha, int dimming)
{
    return alpha > dimming ? alpha - dimming : 0;
}

Kelvane::Color baseBackground()
{
    const glm::u8vec4 base = GlobalSettings::instance().baseBackground;
    return {base.r, base.g, base.b, 255};
}

// The frame a layer shows: its own frame index when that names one, else the glyph's running frame.
const GlyphFrame* frameToDraw(const Glyph& glyph, const TileLayer& layer)
{
    // The only case that yields null; a caller that knows the glyph has frames may dereference the
    // result.
    if (glyph.frames.empty())
        return nullptr;
    if (layer.frameIndex >= 0 && layer.frameIndex < static_cast<int>(glyph.frames.size()))
        return &glyph.frames[static_cast<std::size_t>(layer.frameIndex)];
    return &glyph.getCurrentFrame();
}

// Light is one flat array with x running fastest, whereas tiles are held as columns, tiles[x][y].
// On a level 10 wide, tile (3, 2) reads entry 23. The index is not checked, so a filled array must
// cover the whole level; an empty one means full light.
float lightAt(const LocalMap& level, int x, int y)
{
    if (level.light.empty())
        return 1.0f;
    return level.light[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * level.width()];
}

// Uses the same index as lightAt but checks it: an array that is empty or too short reads as not
// covered.
bool coveredAt(const LocalMap& level, int x, int y)
{
    const std::size_t at = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * level.width();
    return at < level.covered.size() && level.covered[at];
}

struct Pulse
{
    int heightBump = 0;
    int brightness = 0;
};

// The bottom layer's pulse, ramped up over its first part and down over its last.
Pulse pulseOf(const LayerStack& stack)
{
    // Needs a stack with at least one layer, which drawLocalMapTiles ensures by skipping empty
    // ones. The bottom layer's pulse then serves every layer drawn in the stack.
    const TilePulse& pulse = stack.front().pulse;
    if (pulse.duration <= 0)
        return {};
    // Both are shares of the duration: a is the ramp's length, e the time gone by. With duration
    // 1000, ramp 250 and 875 remaining, a is 0.25 and e is 0.125, so a height bump of 10 is halved
    // to 5.
    const float a = static_cast<float>(pulse.rampTime) / static_cast<float>(pulse.duration);
    const float e = 1.0f - static_cast<float>(pulse.remaining) / static_cast<float>(pulse.duration);
    Pulse out{pulse.heightBump, pulse.brightness};
    if (a > e) {
        out.heightBump = truncated(static_cast<float>(out.heightBump) * (e / a));
        out.brightness = truncated(static_cast<float>(out.brightness) * (e / a));
    } else if (e > 1.0f - a) {
        out.heightBump -= truncated(static_cast<float>(out.heightBump) * a / e);
        out.brightness -= truncated(static_cast<float>(out.brightness) * a / e);
    }
    return out;
}

// Built with braces in drawLocalMapTiles, so the first nine fields take its arguments in the order
// declared here; a field added among them shifts the rest. The later fields fill themselves in,
// and background reads backgroundTexture, which must stay declared before it. The caches hold
// pointers to layers, names and definitions, so the level and the entity data must not change
// while a pass runs.
struct LevelPass
{
    const LocalMap& level;
    Kelvane::Manager& manager;
    Kelvane::Renderer& renderer;
    Kelvane::Rect visible;
    glm::ivec2 tileSize;
    std::uint32_t backgroundTexture;
    const Kelvane::TileSheet& transitionSheet;
    float depthOffset;
    int dimming;
    // Found once rather than by its id at every floor drawn.
    Kelvane::Texture background = Kelvane::TextureCache::findById(backgroundTexture);
    Kelvane::Color base = baseBackground();
    EntityDatabase& entities = EntityDatabase::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    // Neighbouring tiles mostly show the same things: the last sheet looked up by name is kept.
    const std::string* sheetName = nullptr;
    const Kelvane::TileSheet* sheet = nullptr;

    // Remembers the address of the name, not a copy, so the string has to outlive the pass. The
    // contents are compared, so equal names held by different layers share one lookup.
    const Kelvane::TileSheet& glyphSheet(const std::string& name)
    {
        if (sheetName == nullptr || *sheetName != name) {
            sheet = &assets.getGlyphTileSheet(name);
            sheetName = &name;
        }
        return *sheet;
    }

    // An entity-less layer is drawn from its definition, found by name. Neighbouring tiles mostly share
    // their ground and what stands on it, so the last two found are kept, the newer first; a layer is
    // asked about up to three times in a row (the glyph that shows, its glyph, its floor), so the layer
    // last asked about is known without comparing names.
    struct Definition
    {
        const TileLayer* layer = nullptr;
        const std::string* name = nullptr;
        const Glyph* glyph = nullptr;
        const Background* background = nullptr;
        // Found when first drawn.
        const Kelvane::TileSheet* sheet = nullptr;
    };
    std::array<Definition, 2> definitions{};

    // Tries the layer's address, then the newer name, then the older one. For names A, B, A the
    // third request swaps the two entries and looks nothing up; for A, B, C the request for C
    // pushes A out. Use the returned reference before the next call, which may swap or overwrite
    // the entry.
    Definition& findDefinition(const TileLayer& layer)
    {
        Definition& newer = definitions[0];
        if (newer.layer == &layer)
            return newer;
        if (newer.name != nullptr && *newer.name == layer.name) {
            newer.layer = &layer;
            return newer;
        }
        Definition& older = definitions[1];
        if (older.name != nullptr && *older.name == layer.name) {
            std::swap(newer, older);
        } else {
            older = newer;
            newer.glyph = &entities.getGlyph(layer, manager);
            newer.background = &entities.getBackground(layer, manager);
            // The entry still holds the sheet of the name it had before; without this sheetOf
            // would draw the new glyph from the old sheet.
            newer.sheet = nullptr;
            newer.name = &layer.name.str();
        }
        // Needed after a match by the older name as well as for a new entry, so that repeated
        // questions about this layer end at the first test.
        newer.layer = &layer;
        return newer;
    }
    // Layers with an entity bypass the cache: it is keyed by name alone and would give two
    // entities of one name the same answer.
    const Glyph& glyphOf(const TileLayer& layer)
    {
        if (layer.entityId != 0)
            return entities.getGlyph(layer, manager);
        return *findDefinition(layer).glyph;
    }
    const Background& backgroundOf(const TileLayer& layer)
    {
        if (layer.entityId != 0)
            return entities.getBackground(layer, manager);
        return *findDefinition(layer).background;
    }
    // The sheet of the layer's glyph: an entity-less layer's is kept with its definition, sparing the
    // name comparisons of glyphSheet.
    const Kelvane::TileSheet& sheetOf(const TileLayer& layer)
    {
        if (layer.entityId != 0)
            return glyphSheet(layer.name);
        Definition& definition = findDefinition(layer);
        if (definition.sheet == nullptr)
            definition.sheet = &assets.getGlyphTileSheet(layer.name);
        return *definition.sheet;
    }
};

// The index of the layer whose glyph shows when only one does.
std::size_t topGlyphLayer(LevelPass& pass, const LayerStack& stack)
{
    // Searches from the top down; the test comes before the decrement, so the unsigned index stops
    // after 0 without wrapping into the body. A layer whose frame is missing or fully transparent
    // is passed over, so one further down can show. If none fits the result is 0, still a valid
    // index in a non-empty stack.
    for (std::size_t i = stack.size(); i-- > 0;) {
        const TileLayer& layer = stack[i];
        if (!layer.visible && !layer.rememberable)
            continue;
        const GlyphFrame* frame = frameToDraw(pass.glyphOf(layer), layer);
        if (frame != nullptr && frame->color.a != 0)
            return i;
    }
    return 0;
}

// Starts at 130 and adds 95 times the light, plus 30 when visible or fading, scaled by the fade.
// Light 0.5, visible, full fade and no pulse: 47 + 30 = 77 gives 207, and a dimming of 40 leaves
// 167.
int backgroundAlpha(const TileLayer& layer, float light, float fade, int brightness, int dimming)
{
    int a = truncated(95.0f * light);
    if (layer.visible || layer.fade > 0)
        a += 30;
    int alpha = lessDimming(inByte(130 + truncated(static_cast<float>(a) * fade) + brightness), dimming);
    // When the alpha has been used up, for instance by dimming, a layer with a fade still shows
    // faintly: fade 500 gives 70.
    if (alpha == 0 && layer.fade != 0)
        alpha = truncated(static_cast<float>(layer.fade) * 140.0f / 1000.0f);
    return revealAllTiles ? 255 : alpha;
}

// Three cases: the player's glyph keeps its frame's alpha whatever the light or fade; a
// translucent frame scales its alpha by the fade and ignores the light; an opaque one starts at
// 100 and gains with light and visibility. At light 1, visible and with full fade, the last gives
// 95 + 60 = 155, plus 100, which is 255.
int glyphAlpha(const TileLayer& layer, const GlyphFrame& frame, float light, float fade, int brightness,
               int dimming)
{
    int alpha = 0;
    if (layer.entityId != 0 && layer.entityId == playerEntityId) {
        alpha = frame.color.a;
    } else if (frame.color.a < 255) {
        alpha = truncated(static_cast<float>(frame.color.a) * fade);
    } else {
        int a = revealAllTiles ? 155 : truncated(95.0f * light);
        if ((layer.visible && !revealAllTiles) || layer.fade > 0)
            a += 60;
        alpha = inByte(truncated(static_cast<float>(a) * fade) + 100);
        if (layer.inProgress && (layer.visible || revealAllTiles))
            alpha = 100;
    }
    alpha = lessDimming(alpha, dimming);
    // Replaces the result so far, dimming included. Without a pulse the brightness is 0, and -1
    // kept in a byte is 255, full strength.
    if (revealAllTiles)
        alpha = static_cast<std::uint8_t>(brightness - 1);
    if (alpha == 0 && layer.fade != 0)
        alpha = truncated(static_cast<float>(layer.fade) * 140.0f / 1000.0f);
    return alpha;
}

// Leaves depth above what it drew: one step for the glyph's layers, one for the effect overlay and
// a third if a mark is added.
void drawPortrait(LevelPass& pass, const TileLayer& layer, const Glyph& glyph, const Kelvane::Rect& tile,
                  float& depth)
{
    drawGlyphLayers(pass.renderer, glyph, tile, depth, entityMarkerColour(pass.manager, layer.entityId));
    drawEffectOverlay(pass.manager, pass.renderer, tile, layer.entityId, depth + kLayerDepthStep);
    depth += 2.0f * kLayerDepthStep;
    if (layer.entityId == 0 || !pass.manager.has<Actor>(layer.entityId))
        return;
    const std::deque<Action>& queue = pass.manager.getComponent<Actor>(layer.entityId).actionQueue;
    if (queue.empty())
        return;
    // Only the action at the head of the queue counts. The mark runs through cells 0 to 3,
    // changing every 150 on the glyph's clock: 450 shows cell 3 and 600 starts again at 0.
    const int type = queue.front().type;
    if (type == 6 || type == 32 || type == 33) {
        pass.renderer.drawTile(tile, pass.assets.getTileSheet(kActionMarkSheet), (glyph.clock / 150) % 4, depth,
                               1.0f, Kelvane::WHITE);
        depth += kLayerDepthStep;
    }
}

// Goes one of two ways. A layer with elevation but no floor is drawn raised through drawGlyphTile;
// any other is one flat quad, perhaps with a progress fill. On a covered tile of a level below the
// glyph is left out in both, but the raised way still draws the glyph top.
void drawLayerGlyph(LevelPass& pass, const TileLayer& layer, const Glyph& glyph, const GlyphFrame& frame,
                    bool hasFloor, bool coveredBelow, const Kelvane::Rect& tile, float light, int brightness,
                    float& depth)
{
    const float fade = static_cast<float>(layer.fade) / 1000.0f;
    const int alpha = glyphAlpha(layer, frame, light, fade, brightness, pass.dimming);
    if (alpha == 0)
        return;
    const Kelvane::Color color = blendOverBase(frame.color, pass.base, static_cast<float>(alpha) / 255.0f);
    const Kelvane::TileSheet& sheet = pass.sheetOf(layer);
    if (!hasFloor && layer.elevation > 0) {
        if (!coveredBelow)
            depth = drawGlyphTile(pass.renderer, tile, layer.elevation, color, viewPlace(pass.visible, tile), sheet,
                                  frame.cell, depth, 0);
        drawGlyphTop(pass.manager, pass.renderer, layer, tile, light, depth);
        depth += kLayerDepthStep;
        return;
    }
    if (coveredBelow)
        return;
    pass.renderer.drawTile(tile, sheet, frame.cell, depth, 1.0f, color);
    depth += kLayerDepthStep;
    // Cuts the quad and its texture area by the same share, so the picture is cropped, not
    // squeezed: progress 0.25 on a tile 32 high draws a strip 8 high from the tile's y edge. At
    // exactly 0 or 1 there is no fill. hasTile keeps tileUv from being asked for a cell the sheet
    // does not have.
    if (layer.inProgress && layer.progress > 0.0f && layer.progress < 1.0f && sheet.hasTile(frame.cell)) {
        Kelvane::Rect filled(tile.x(), tile.y(), tile.width, tile.height * layer.progress);
        Kelvane::Rect uv = sheet.tileUv(frame.cell);
        uv = Kelvane::Rect(uv.x(), uv.y(), uv.width, uv.height * layer.progress);
        pass.renderer.drawTextureById(filled, sheet.texture.id, depth, color, uv);
        depth += kLayerDepthStep;
    }
    drawGlyphTop(pass.manager, pass.renderer, layer, tile, light, depth);
}

// Draws from the ground up: marker or floor, transition overlay, glyph, edge mark, moving depth on
// as it goes. Floors do not depend on showsGlyph, so a stack can show several floors and yet a
// single glyph.
void drawLayer(LevelPass& pass, const LayerStack& stack, std::size_t index, bool showsGlyph, int x, int y,
               const Kelvane::Rect& tile, const Pulse& pulse, float& depth)
{
    const TileLayer& layer = stack[index];
    const float light = lightAt(pass.level, x, y);
    const float fade = static_cast<float>(layer.fade) / 1000.0f;
    const Glyph& glyph = pass.glyphOf(layer);
    const Background& background = pass.backgroundOf(layer);
    const GlyphFrame* frame = frameToDraw(glyph, layer);
    const bool hasFloor = background.color.a != 0;
    if (frame != nullptr && frame->color.a == 0 && !hasFloor) {
        // Invisible entities stay findable.
        pass.renderer.drawTexture(tile, pass.background, depth, kMarkerColor);
        depth += kLayerDepthStep;
    }
    if (hasFloor) {
        const int alpha = backgroundAlpha(layer, light, fade, pulse.brightness, pass.dimming);
        const float f = static_cast<float>(alpha) / 255.0f;
        // Alphas of 0 to 2 are skipped: 2/255 is about 0.008, while 3/255 is about 0.012 and is
        // drawn. The transition overlay is left out along with the floor.
        if (f > 0.01f) {
            const Kelvane::Color color = blendOverBase(background.color, pass.base, f);
            const int height = layer.elevation + pulse.heightBump;
            if (height > 0) {
                // drawRaisedTile moves the rect it is given, so it gets a copy; the overlay, glyph
                // and edge mark below still use the tile's own place.
                Kelvane::Rect raised = tile;
                glm::ivec2 offset{0, 0};
                // The bump goes in twice: within the height, and as the number of forced steps, so
                // a pulsing tile also moves near the view's centre, where the lean alone may not
                // add up to a pixel.
                depth = drawRaisedTile(pass.renderer, raised, height, color, pass.visible, pass.backgroundTexture,
                                       depth, offset, pass.tileSize, pulse.heightBump);
            } else {
                pass.renderer.drawTexture(tile, pass.background, depth, color);
                depth += kLayerDepthStep;
            }
            if (pass.settings.transitionTiles && layer.transitionGlyph >= 0) {
                drawTransitionOverlay(pass.renderer, pass.transitionSheet, tile, layer, pass.base, f, depth);
                depth += kLayerDepthStep;
            }
        }
    }
    // Covered tiles are already gone when dimming is above 0, so the covered test here matters for
    // a level with a depth offset and no dimming. Portraits take no notice of it.
    if (showsGlyph && frame != nullptr) {
        if (!glyph.layers.empty() && !pass.settings.disablePortraits)
            drawPortrait(pass, layer, glyph, tile, depth);
        else
            drawLayerGlyph(pass, layer, glyph, *frame, hasFloor,
                           pass.depthOffset > 0.0f && coveredAt(pass.level, x, y), tile, light,
                           pulse.brightness, depth);
    }
    // Repeated with each layer drawn, because the floor of the next layer would otherwise cover
    // the mark.
    drawEdgeMark(pass.renderer, pass.level, x, y, tile, depth);
    depth += kLayerDepthStep;
}

// Finds the pulse and the top glyph once per stack, then draws from the bottom up with one running
// depth. A hidden layer is skipped even while all tiles are revealed.
void drawStack(LevelPass& pass, const LayerStack& stack, int x, int y, const Kelvane::Rect& tile)
{
    const Pulse pulse = pulseOf(stack);
    const std::size_t top = topGlyphLayer(pass, stack);
    float depth = 1.0f - pass.depthOffset;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const TileLayer& layer = stack[i];
        if (!(layer.remembered || layer.visible || revealAllTiles) || layer.hidden)
            continue;
        drawLayer(pass, stack, i, pass.settings.drawAllGlyphs || i == top, x, y, tile, pulse, depth);
    }
}

// A column that merely touches the view's edge counts as outside, since none of its area is in
// view.
bool outsideColumn(const Kelvane::Rect& visible, float left, float width)
{
    return left + width <= visible.x() || left >= visible.x() + visible.width;
}

bool outsideRow(const Kelvane::Rect& visible, float bottom, float height)
{
    return bottom + height <= visible.y() || bottom >= visible.y() + visible.height;
}

// The cells along one axis that may lie in the view, a cell more on each side than the division
// gives: each is still tested, so rounding costs at most a test, never a cell.
struct Span
{
    int first = 0;
    int end = 0;
};

// For a view from 100 and 320 long, origin 0, step 32 and 50 cells, floor(3.125) - 1 is 2 and
// ceil(13.125) + 1 is 15, so cells 2 to 14 are tested; end is exclusive. A view far beyond the map
// clamps both ends to the same value, an empty span.
Span spanInView(float viewStart, float viewLength, float origin, float step, int count)
{
    // Negated so that a NaN step is caught too; the whole axis is then tested cell by cell.
    if (!(step > 0.0f))
        return {0, count};
    const float from = std::floor((viewStart - origin) / step) - 1.0f;
    const float to = std::ceil((viewStart + viewLength - origin) / step) + 1.0f;
    if (!std::isfinite(from) || !std::isfinite(to))
        return {0, count};
    // Clamps before the cast, because converting a float outside int's range is undefined. NaN and
    // infinity were turned away above.
    const auto bounded = [count](float at) {
        return static_cast<int>(std::clamp(at, 0.0f, static_cast<float>(count)));
    };
    return {bounded(from), bounded(to)};
}

} // namespace

// Negative coordinates are refused before the casts, which would make huge indices of them. Bounds
// are checked per column, so the cover may be smaller than the level drawn. Its tile (x, y) is
// taken to lie over the same (x, y) below.
bool TileMask::hides(int x, int y) const
{
    if (cover == nullptr || x < 0 || y < 0)
        return false;
    const auto column = static_cast<std::size_t>(x);
    const auto row = static_cast<std::size_t>(y);
    return column < cover->tiles.size() && row < cover->tiles[column].size() && !cover->tiles[column][row].empty();
}

// Tests run from broad to fine: the spans limit the loops, the rect tests drop the margin cells,
// and only then is the stack looked at. The spans are clamped to the level's width and height,
// which is what keeps the indexing of tiles in range.
void drawLocalMapTiles(const LocalMap& level, Kelvane::Manager& manager, Kelvane::Renderer& renderer,
                       const Kelvane::Camera2D& camera, glm::ivec2 tileSize, std::uint32_t backgroundTexture,
                       const Kelvane::TileSheet& transitionSheet, const TileMask& hideMask, glm::vec2 origin,
                       float depthOffset, int dimming)
{
    LevelPass pass{level,    manager,         renderer,    visibleRect(camera), tileSize, backgroundTexture,
                   transitionSheet, depthOffset, dimming};
    const float tw = static_cast<float>(tileSize.x);
    const float th = static_cast<float>(tileSize.y);
    const Span columns = spanInView(pass.visible.x(), pass.visible.width, origin.x, tw, level.width());
    const Span rows = spanInView(pass.visible.y(), pass.visible.height, origin.y, th, level.height());
    for (int x = columns.first; x < columns.end; ++x) {
        const float left = origin.x + static_cast<float>(x) * tw;
        if (outsideColumn(pass.visible, left, tw))
            continue;
        const std::vector<LayerStack>& column = level.tiles[static_cast<std::size_t>(x)];
        for (int y = rows.first; y < rows.end; ++y) {
            const float bottom = origin.y + static_cast<float>(y) * th;
            if (outsideRow(pass.visible, bottom, th))
                continue;
            const LayerStack& stack = column[static_cast<std::size_t>(y)];
            if (stack.empty())
                continue;
            if (hideMask.hides(x, y))
                continue;
            if (dimming > 0 && coveredAt(level, x, y))
                continue;
            drawStack(pass, stack, x, y, Kelvane::Rect(left, bottom, tw, th));
        }
    }
}

// The pieces form a 3 by 3 block: 0 to 2 on the row y = 0, 3 and 5 on the sides, 6 to 8 on the
// last row. The middle, 4, is never picked, as inner tiles return at once. On a map 10 by 8, (9,
// 7) gets 8 and (9, 3) gets 5. A map one tile wide takes the x = 0 pieces, because that test comes
// first.
void drawEdgeMark(Kelvane::Renderer& renderer, const LocalMap& level, int x, int y, const Kelvane::Rect& tile,
                  float depth)
{
    const int w = level.width();
    const int h = level.height();
    if (x != 0 && y != 0 && x != w - 1 && y != h - 1)
        return;
    const LayerStack& stack = level.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    // The topmost layer alone decides whether the way is blocked; an empty stack counts as open.
    if (!stack.empty() && stack.back().blocksMovement)
        return;
    int piece = 0;
    if (y == 0)
        piece = x == 0 ? 0 : (x == w - 1 ? 2 : 1);
    else if (y == h - 1)
        piece = x == 0 ? 6 : (x == w - 1 ? 8 : 7);
    else
        piece = x == 0 ? 3 : 5;
    renderer.drawTile(tile, AssetRegistry::instance().getTileSheet(kEdgeSheet), piece, depth,
                      GlobalSettings::instance().getUiScale(), Kelvane::WHITE);
}

// The depth is taken by value, so the caller's own depth does not move with the parts drawn here;
// each part lies one step above the one before.
void drawGlyphTop(Kelvane::Manager& manager, Kelvane::Renderer& renderer, const TileLayer& layer,
                  const Kelvane::Rect& tile, float light, float depth)
{
    if (layer.entityId == 0 || !manager.has<GlyphTop>(layer.entityId) || tile.width < kTreeTopMinWidth)
        return;
    const GlyphTop& top = manager.getComponent<GlyphTop>(layer.entityId);
    if (top.layers.empty())
        return;
    const float fade = static_cast<float>(layer.fade) / 1000.0f;
    int shade = 255;
    if (!revealAllTiles) {
        // A remembered top gets 40 plus 60 times the light; a visible one gains 155 times light
        // and fade. At light 1 and full fade that is 60 + 40 + 155 = 255.
        shade = truncated(60.0f * light) + 40;
        if (layer.visible)
            shade += truncated(155.0f * light * fade);
        if (shade == 0 && fade != 0.0f)
            shade = truncated(140.0f * fade);
    }
    if (shade == 0)
        return;
    const float f = static_cast<float>(shade) / 255.0f;
    const float p = top.windPhase;
    // Folds the phase into a swing out and back: 0 at phase 0, 1 at 0.5 and 0 again at 1, so a
    // phase that starts over causes no jump.
    const float t = p <= 0.5f ? 2.0f * p : 2.0f * (1.0f - p);
    const glm::vec2 wind{top.windStrength * top.windDirectionX, top.windStrength * top.windDirectionY};
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getGlyphTileSheet(layer.name);
    const Kelvane::Color base = baseBackground();
    for (const GlyphTopLayer& part : top.layers) {
        // The sway grows with the whole-pixel distance between the wind vector and the part's
        // offset. Wind (3, 4), offset (0, 0) and phase 0.5 give distance 5 and k = 0.5, so the
        // part moves by (1.5, 2).
        const int dx = truncated(wind.x - part.xOffset);
        const int dy = truncated(wind.y - part.yOffset);
        const float k = static_cast<float>(truncated(std::sqrt(static_cast<float>(dx * dx + dy * dy)))) * t / 10.0f;
        const Kelvane::Rect at(tile.x() + part.xOffset + wind.x * k, tile.y() + part.yOffset + wind.y * k,
                               tile.width, tile.height);
        renderer.drawTile(at, sheet, part.glyphId, depth, 1.0f, blendOverBase(part.color, base, f));
        depth += kLayerDepthStep;
    }
}

// Walks each stack from the top down, so the first glyph and the first floor accepted are the
// topmost. Depth follows the layer's index, so this order still stacks correctly. A tile gets at
// most one floor quad, and one glyph, or up to kPreviewGlyphs when all glyphs are wanted.
void drawLocalMapPreview(const LocalMap& level, Kelvane::Manager& manager, Kelvane::Renderer& renderer,
                         const Kelvane::Camera2D& camera, glm::ivec2 tileSize, std::uint32_t backgroundTexture,
                         glm::vec2 origin, int dimming)
{
    EntityDatabase& entities = EntityDatabase::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    const bool allGlyphs = GlobalSettings::instance().drawAllGlyphs;
    const Kelvane::Color base = baseBackground();
    const Kelvane::Rect visible = visibleRect(camera);
    const float tw = static_cast<float>(tileSize.x);
    const float th = static_cast<float>(tileSize.y);
    for (int x = 0; x < level.width(); ++x) {
        const float left = origin.x + static_cast<float>(x) * tw;
        if (outsideColumn(visible, left, tw))
            continue;
        for (int y = 0; y < level.height(); ++y) {
            const float bottom = origin.y + static_cast<float>(y) * th;
            if (outsideRow(visible, bottom, th))
                continue;
            const LayerStack& stack = level.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            const Kelvane::Rect tile(left, bottom, tw, th);
            const float light = lightAt(level, x, y);
            const int dim = truncated(60.0f * light) + 40;
            int glyphs = 0;
            const TileLayer* floor = nullptr;
            Kelvane::Color floorColor;
            for (std::size_t i = stack.size(); i-- > 0;) {
                const TileLayer& layer = stack[i];
                const Glyph& glyph = entities.getGlyph(layer, manager);
                const Background& background = entities.getBackground(layer, manager);
                const float depth = kPreviewDepth + kLayerDepthStep * static_cast<float>(i);
                // Tested before visibility, so the marker also shows for layers that are hidden or
                // neither visible nor remembered.
                if (glyph.frames.empty() && background.color.a == 0) {
                    renderer.drawTextureById(tile, backgroundTexture, depth, kMarkerColor);
                    continue;
                }
                if (!(layer.remembered || layer.visible) || layer.hidden)
                    continue;
                // Grass and floors are a colour without a glyph: without this they would show as bare
                // ground.
                if (glyph.frames.empty()) {
                    if (floor == nullptr) {
                        floor = &layer;
                        floorColor = background.color;
                    }
                    continue;
                }
                if (glyphs == 0 || (allGlyphs && glyphs < kPreviewGlyphs)) {
                    const GlyphFrame& frame = *frameToDraw(glyph, layer);
                    // The strength of a remembered layer; a translucent frame brings its own alpha
                    // instead, and a visible layer is brighter. At light 1, dim is 100 and a
                    // visible layer reaches 100 + 155 = 255.
                    int alpha = dim;
                    if (frame.color.a < 255)
                        alpha = frame.color.a;
                    else if (layer.visible)
                        alpha = layer.inProgress ? 125 : (revealAllTiles ? 255 : dim + truncated(155.0f * light));
                    alpha = lessDimming(alpha, dimming);
                    renderer.drawTile(tile, assets.getGlyphTileSheet(layer.name), frame.cell, depth, 1.0f,
                                      blendOverBase(frame.color, base, static_cast<float>(alpha) / 255.0f));
                    ++glyphs;
                    // Only a layer whose glyph was just drawn lends its floor here; one passed
                    // over because a higher glyph already shows does not.
                    if (floor == nullptr && background.color.a != 0) {
                        floor = &layer;
                        floorColor = background.color;
                    }
                }
            }
            if (floor != nullptr) {
                int alpha = dim;
                if (floor->visible)
                    alpha = floor->inProgress ? 125 : (revealAllTiles ? 255 : truncated(155.0f * light) + dim);
                renderer.drawTextureById(tile, backgroundTexture, kPreviewFloorDepth, 
                                         blendOverBase(floorColor, base, static_cast<float>(alpha) / 255.0f));
            }
        }
    }
}
