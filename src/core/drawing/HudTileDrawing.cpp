/*
 * Turns entity, tile and widget data into quads, colours, sheet cells and scroll geometry.
 * Portraits run from the creature picture or the clipped variant into the layer routine, which
 * finds each part's sheet, narrows its cell and draws it, then returns the depth reached so that
 * the caller can stack the next thing on it. Those depths are counted without the bias, which is
 * added only at the draw call itself; the transition overlay uses its depth as given.
 */
#include "core/drawing/HudTileDrawing.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/render/ClipQuad.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/Scroll.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "components/Glyph.h"
#include "components/Party.h"
#include "core/drawing/LevelDrawing.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/TileLayer.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr int kPortraitBorderSheet = 41;
constexpr int kBlankImage = 1;
// Shapes both the portrait layers and the hiding veil, which gives them the same outline.
constexpr int kPortraitMaskImage = 146;
// Quads are drawn this far above the depth the routines count in.
constexpr float kGlyphBias = 1.1f;

// Narrows a cell to a fraction of itself: a cell at x 0.5 and 0.25 wide, cropped at x 0.5 with
// width 0.5, starts at 0.625 and is 0.125 wide.
Kelvane::Rect cropCell(const Kelvane::Rect& cell, const Kelvane::Rect& crop)
{
    if (crop.width <= 0.0f)
        return cell;
    return Kelvane::Rect(cell.x() + cell.width * crop.x(), cell.y() + cell.height * crop.y(),
                         cell.width * crop.width, cell.height * crop.height);
}

// The portrait pictures carry a frame of 11/9 pixels across and 13/7 down that the mask replaces.
Kelvane::Rect insideCellFrame(const Kelvane::Rect& cell, const Kelvane::Texture& texture)
{
    // Cells are fractions of the texture, so the pixel frame is divided by its size. On a texture
    // 1000 pixels wide, a cell from 0 to 0.1 becomes 0.011 to 0.091; the 20 taken off is 11 + 9
    // across and 13 + 7 down.
    const auto w = static_cast<float>(texture.width);
    const auto h = static_cast<float>(texture.height);
    // A texture without a size would divide by zero.
    if (w <= 0.0f || h <= 0.0f)
        return cell;
    return Kelvane::Rect(cell.x() + 11.0f / w, cell.y() + 13.0f / h, cell.width - 20.0f / w,
                         cell.height - 20.0f / h);
}

} // namespace

Kelvane::Color blendOverBase(Kelvane::Color color, Kelvane::Color base, float strength)
{
    // Over 200, under 100 and strength 0.25 give 75 + 50 = 125. The alpha of both colours is
    // ignored.
    auto channel = [strength](std::uint8_t over, std::uint8_t under) {
        return static_cast<int>(static_cast<float>(under) * (1.0f - strength) + static_cast<float>(over) * strength);
    };
    return {channel(color.r, base.r), channel(color.g, base.g), channel(color.b, base.b), 255};
}

void drawTransitionOverlay(Kelvane::Renderer& renderer, const Kelvane::TileSheet& sheet, const Kelvane::Rect& tile,
                           const TileLayer& layer, Kelvane::Color base, float strength, float depth)
{
    if (!GlobalSettings::instance().transitionTiles || layer.transitionGlyph < 0)
        return;
    renderer.drawTile(tile, sheet, layer.transitionGlyph, depth, 1.0f,
                      blendOverBase(layer.transitionColor, base, strength));
}

float drawGlyphLayers(Kelvane::Renderer& renderer, const Glyph& glyph, const Kelvane::Rect& tile, float depth,
                      Kelvane::Color border, const Kelvane::Rect& crop, bool plain)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& borders = assets.getTileSheet(kPortraitBorderSheet);
    for (const PortraitLayer& layer : glyph.layers) {
        // Advanced before the cell is looked up, so a missing part still uses its 0.01 and the
        // others keep their depths. Three layers starting from 5 count 5.01 to 5.03, the border
        // 5.04, and 5.04 is returned.
        depth += 0.01f;
        const Kelvane::TileSheet& sheet = assets.getTileSheetByName(layer.partName);
        if (!sheet.hasTile(layer.partIndex))
            continue;
        Kelvane::Rect cell = sheet.tileUv(layer.partIndex);
        // The frame comes off before the crop, because the crop's fractions refer to the picture
        // inside the frame.
        if (!plain)
            cell = insideCellFrame(cell, sheet.texture);
        cell = cropCell(cell, crop);
        if (plain) {
            renderer.drawTexture(tile, sheet.texture, depth + kGlyphBias, layer.color, cell);
        } else {
            const std::uint32_t mask = assets.getUiImage(kPortraitMaskImage).id;
            if (layer.color.a != 0)
                renderer.drawTextureMasked(tile, cell, sheet.texture.id, mask, depth + kGlyphBias, layer.color);
        }
    }
    if (!plain) {
        // The border cell is cropped like the layers but keeps its full rim. The depth advances
        // even when the sheet lacks the overlay cell.
        depth += 0.01f;
        if (borders.hasTile(glyph.overlayCell))
            renderer.drawTexture(tile, borders.texture, depth + kGlyphBias, border,
                                 cropCell(borders.tileUv(glyph.overlayCell), crop));
    }
    return depth;
}

void drawGlyphLayersClipped(Kelvane::Renderer& renderer, const Glyph& glyph, const Kelvane::Rect& tile,
                            const Kelvane::Rect& clip, float depth, Kelvane::Color border)
{
    Kelvane::Rect shown = tile;
    Kelvane::Rect part(0.0f, 0.0f, 1.0f, 1.0f);
    Kelvane::clipQuad(shown, part, clip);
    // An empty part must not get through: cropCell reads a width of 0 as the whole cell and would
    // squeeze the full portrait in.
    if (shown.width > 0.0f && shown.height > 0.0f)
        drawGlyphLayers(renderer, glyph, shown, depth, border, part);
}

float drawCreaturePicture(Kelvane::Renderer& renderer, const Glyph& glyph, const std::string& definitionId,
                          const Kelvane::Rect& frame, float depth, Kelvane::Color border, bool plain)
{
    if (!glyph.layers.empty())
        return drawGlyphLayers(renderer, glyph, frame, depth, border, Kelvane::Rect(), plain);
    // With neither layers nor frames there is no current frame to ask for; the depth comes back
    // unchanged.
    if (glyph.frames.empty())
        return depth;
    const GlyphFrame& shown = glyph.getCurrentFrame();
    renderer.drawTile(frame, AssetRegistry::instance().getGlyphTileSheet(definitionId), shown.cell,
                      depth + kGlyphBias, 1.0f, shown.color);
    // The single quad counts as one layer, so callers stack on it as they do on a portrait.
    return depth + 0.01f;
}

Kelvane::Color entityMarkerColour(const Kelvane::Manager& manager, int entity)
{
    const int player = playerEntityId;
    // An id of 0 stands for no entity, so an unset player id does not give entity 0 the player's
    // colour.
    if (entity != 0 && entity == player)
        return {0x38, 0x62, 0x82, 0xFF};
    if (!manager.has<ArtificialIntelligence>(entity))
        return {0x6E, 0x6E, 0x6E, 0xFF};
    // Tested before the enemies, so a party member stays green even with the player among its
    // visible enemies.
    if (manager.has<Party>(entity))
        return {0x35, 0x6E, 0x30, 0xFF};
    const ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(entity);
    // Red depends on the entity's own list of visible enemies; an entity that does not list the
    // player is grey.
    if (player != 0 && mind.visibleEnemies.contains(static_cast<std::uint32_t>(player)))
        return {0x7F, 0x2C, 0x27, 0xFF};
    return {0x6E, 0x6E, 0x6E, 0xFF};
}

void drawEffectOverlay(const Kelvane::Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& tile,
                       int entity, float depth)
{
    if (!manager.has<Effects>(entity))
        return;
    const AssetRegistry& assets = AssetRegistry::instance();
    const std::uint32_t blank = assets.getUiImage(kBlankImage).id;
    const std::uint32_t mask = assets.getUiImage(kPortraitMaskImage).id;
    for (const ActiveEffect& effect : manager.getComponent<Effects>(entity).activeEffects) {
        for (const AbilityEffect& modifier : effect.ability.effects) {
            // The extra 0.2 leaves room for about twenty portrait quads at 0.01 each when both
            // start from the same depth.
            if (modifier.kind == EffectKind::Hide)
                renderer.drawTextureMasked(tile, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), blank, mask,
                                           depth + kGlyphBias + 0.2f, {0x9B, 0x9B, 0x9B, 0x7D});
        }
    }
}

int directionAnimationFrame(float idleMs, glm::ivec2 direction, glm::ivec2 previous, int turnSense, float turnMs)
{
    // Neighbouring entries are an eighth of a turn apart and the last closes on the first. The
    // index selects a run of six cells, so the order is tied to the sheet.
    static constexpr glm::ivec2 order[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    int number = -1;
    for (int i = 0; i < 8; ++i) {
        if (order[i] == direction)
            number = i;
    }
    // No facing, such as {0, 0}, falls back to the first cell.
    if (number < 0)
        return 0;
    if (turnSense != 0 && direction != previous) {
        // Turning frames last 30 ms and are not wrapped here, so turnMs has to stay under 180 to
        // keep within the run of six.
        const int f = static_cast<int>(std::floor(turnMs / 30.0f));
        if (turnSense < 0)
            return 48 + 6 * number + f;
        // Turning the other way into the first direction plays the last run backwards.
        const int j = number == 0 ? 8 : number;
        // Plays the run of the direction before this one from its end: for {1, 0}, number 3, it
        // goes from 65 down to 60, while the other sense plays 66 up to 71.
        return 48 + 6 * j - 1 - f;
    }
    // Idle frames last 200 ms: 500 ms facing {1, 0} gives 2 + 18 = 20. idleMs has to stay under
    // 1200, or the cell spills into the next direction.
    return static_cast<int>(std::floor(idleMs / 200.0f)) + 6 * number;
}

// Types 29 and 43 share cell 24, and a type without a case gets 37.
int actionTypeIcon(int actionType)
{
    switch (actionType) {
    case 3: return 30;
    case 4: return 18;
    case 5: return 15;
    case 6: return 26;
    case 7: return 53;
    case 9: return 14;
    case 10: return 34;
    case 13: return 29;
    case 15: return 60;
    case 17: return 20;
    case 20: return 9;
    case 22: return 22;
    case 23: return 68;
    case 25: return 28;
    case 26: return 2;
    case 29: return 24;
    case 31: return 59;
    case 32: return 49;
    case 33: return 48;
    case 35: return 51;
    case 36: return 12;
    case 37: return 52;
    case 40: return 63;
    case 41: return 55;
    case 42: return 56;
    case 43: return 24;
    case 44: return 66;
    case 45: return 67;
    case 46: return 65;
    case 47: return 74;
    case 48: return 75;
    case 49: return 82;
    default: return 37;
    }
}

void placeScrollBar(Kelvane::Scroll& scroll, const Kelvane::Rect& panel)
{
    // Offsets grow with the interface scale and are floored to whole pixels. At scale 2, a panel
    // at (100, 50) with height 200 gets a track at (96, 60), 10 wide and 168 high.
    const float s = GlobalSettings::instance().getUiScale();
    const float left = std::floor(panel.x() - 2.0f * s);
    const float bottom = std::floor(5.0f * s + panel.y());
    scroll.bounds = Kelvane::Rect(left, bottom, std::floor(5.0f * s), panel.height - std::floor(16.0f * s));
    scroll.setPosition({left, bottom});
    scroll.wheelArea = panel;
}

void settleScrollRange(Kelvane::Scroll& scroll, float range)
{
    range = std::max(0.0f, range);
    if (range == scroll.range)
        return;
    // Has to be read before the range is overwritten.
    const bool atEnd = scroll.offset == scroll.range;
    scroll.range = range;
    // With startsAtTop, offset 100 of range 100 growing to 150 moves to 150, while offset 40 stays
    // at 40. A shrink to 30 caps it at 30.
    scroll.offset = scroll.startsAtTop && atEnd ? range : std::min(scroll.offset, range);
    if (range > 0.0f)
        scroll.updateHandle();
}

TileMask occupiedTileBits()
{
    const RegionMap& map = RegionMap::instance();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        const LocalMap* level = map.levelInSlot(slot);
        // Empty slots are skipped before their key is asked for.
        if (level != nullptr && map.levelKey(slot) == map.currentLevel)
            return TileMask{level};
    }
    return {};
}
