#include "core/drawing/HudTileDrawing.h"

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/entities/TileLayer.h"

Kelvane::Color blendOverBase(Kelvane::Color color, Kelvane::Color base, float strength)
{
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

void drawGlyphLayers(Kelvane::Renderer&, const Glyph&, const Kelvane::Rect&, float, Kelvane::Color) {}

Kelvane::Color entityMarkerColour(Kelvane::Manager&, int)
{
    return Kelvane::WHITE;
}

void drawEffectOverlay(Kelvane::Manager&, Kelvane::Renderer&, const Kelvane::Rect&, int, float) {}
