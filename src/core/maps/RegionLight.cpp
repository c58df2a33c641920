// The light and visibility reset that runs before every sight computation.

#include <algorithm>

#include "Kelvane/map/TileDirections.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"

namespace {

constexpr float kRoofDimming = 0.25f;

float ambientLight(int phase)
{
    switch (phase) {
    case 3:
    case 9:
        return 0.3f;
    case 4:
    case 8:
        return 0.6f;
    case 5:
    case 6:
        return 1.0f;
    case 7:
        return 0.8f;
    default:
        return 0.0f;
    }
}

// Written only where it changes: most layers are hidden already, and a clean cache line needs no
// writing back.
void hideLayers(LayerStack& stack, bool keepFade)
{
    for (TileLayer& layer : stack) {
        if (layer.visible)
            layer.visible = false;
        if (!keepFade && layer.fade != 0)
            layer.fade = 0;
    }
}

// Tiles x outer, y inner, written in place: a covered tile sees the new light of the tiles before it
// and the old light of those after it. Each tile's layers are hidden on the same walk.
void lightLevel(LocalMap& level, float ambient, bool keepFade)
{
    const int w = level.width();
    const int h = level.height();
    auto at = [w](int x, int y) {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    };
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            hideLayers(level.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)], keepFade);
            const std::size_t here = at(x, y);
            if (!level.covered[here]) {
                level.light[here] = ambient;
                continue;
            }
            bool underEdge = false;
            float brightest = 0.0f;
            for (const glm::ivec2& step : TileDirections::eight2D) {
                const int nx = x + step.x;
                const int ny = y + step.y;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const std::size_t next = at(nx, ny);
                // Daylight reaches under the edge of a roof.
                if (!level.covered[next]) {
                    underEdge = true;
                    break;
                }
                brightest = std::max(brightest, level.light[next]);
            }
            if (underEdge)
                level.light[here] = ambient;
            else if (brightest > ambient + kRoofDimming)
                level.light[here] = brightest - kRoofDimming;
            else if (ambient >= brightest)
                level.light[here] = 0.0f;
            else
                level.light[here] = ambient;
        }
}

} // namespace

void RegionMap::resetLightAndVisibility()
{
    const float ambient = ambientLight(WorldClock::instance().phase);
    const bool keepFade = GlobalSettings::instance().moveFade;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        LocalMap* level = levelInSlot(slot);
        if (!level)
            continue;
        lightLevel(*level, ambient, keepFade);
    }
}
