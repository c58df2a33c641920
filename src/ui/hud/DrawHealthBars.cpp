/*
 * Draws bars over the tiles of creatures below full health and of unfinished constructions. Both
 * parts look up the entity's tile layer to decide whether it may be shown, pass the tile's
 * rectangle to a shared bar function and, under the mouse, write numbers on the rectangle that
 * comes back. No state is kept between frames: health, positions, clock and region map are read
 * afresh each time.
 */
#include "ui/hud/DrawHealthBars.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/InProgress.h"
#include "components/MoveAnimation.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/drawing/EntityBars.h"
#include "core/maps/RegionMap.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"

namespace {

constexpr int kHealthTextFont = 5;

// In world pixels: with 32-pixel tiles the position (3, 2) gives the square with its corner at
// (96, 64).
Kelvane::Rect tileRectAt(const Kelvane::GridPosition& at)
{
    const glm::ivec2 tile = GlobalSettings::instance().tileDimensions;
    return Kelvane::Rect(static_cast<float>(at.x * tile.x), static_cast<float>(at.y * tile.y),
                         static_cast<float>(tile.x), static_cast<float>(tile.y));
}

void drawBarText(Kelvane::Renderer& renderer, const Kelvane::Rect& bar, const std::string& text)
{
    // The current font is the renderer's and shared with other drawing, so it is put back at the
    // end. The new one has to be set before the height is asked for, or the text would be centred
    // by the wrong font.
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kHealthTextFont);
    Kelvane::TextLabel label(text, Kelvane::WHITE, 1);
    const float fontHeight = static_cast<float>(renderer.getFontHeight());
    // A bar at (96, 64), 30 wide and 4 high, with a font height of 9 puts the text at x = 111 and
    // y = 61.5, rounded to 62.
    const glm::vec2 at(std::floor(bar.x() + bar.width / 2.0f),
                       std::round(bar.y() + bar.height / 2.0f - fontHeight / 2.0f));
    renderer.drawText(label, at, 15.5f, 0.0f, -100.0f, {-1.0f, -1.0f});
    renderer.setCurrentFont(previousFont);
}

} // namespace

void DrawHealthBars::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D&)
{
    if (GlobalSettings::instance().videoMode)
        return;
    const int player = playerEntityId;
    // Without a player the creatures' bars are still drawn; drawConstructions stops by itself.
    if (player != 0 && manager->has<Player>(player)) {
        const int state = manager->getComponent<Player>(player).state;
        if (state == PlayerState::WorldMapView || state == PlayerState::DeathMessage)
            return;
    }
    drawCreatures(renderer);
    drawConstructions(renderer);
}

void DrawHealthBars::drawCreatures(Kelvane::Renderer& renderer)
{
    RegionMap& map = RegionMap::instance();
    const int player = playerEntityId;
    const float now = WorldClock::instance().minute;
    // The wounded picked from the healths themselves, in the storage's order backwards: the whole
    // world's creatures are held, few of them hurt, and looking each one up cost every frame.
    const Kelvane::ECStorage<Health>& healths = manager->getStorage<Health>();
    std::vector<int> wounded;
    // The same index in components and direct means the same entity. The condition tests before it
    // decrements, so an empty storage is skipped and index 0 is still visited although the counter
    // is unsigned.
    for (std::size_t i = healths.components.size(); i-- > 0;)
        if (healths.components[i].current < healths.components[i].maximum)
            wounded.push_back(healths.direct[i]);
    for (const int entity : wounded) {
        if (!manager->has<Position2D>(entity) || manager->has<MoveAnimation>(entity))
            continue;
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(entity).grid();
        // Looked up through the const map, because taking a layer for writing marks its tile for
        // the next animation and hiding passes. Only the entity on top of its tile goes on, so
        // bars do not pile up where creatures share one.
        const TileLayer* layer = std::as_const(map).findLayer(entity, at);
        if (layer == nullptr || !layer->visible || map.topLayerAt(at).entityId != entity)
            continue;
        // The same test as in DrawGlyph::update, so a bar does not give away a creature that is
        // hiding; the player still sees their own.
        if (entity != player && manager->has<Effects>(entity) &&
            manager->getComponent<Effects>(entity).hideEndTime > now)
            continue;
        const Kelvane::Rect bar = drawEntityBars(*manager, renderer, tileRectAt(at), entity, 0.0f);
        if (map.mouseTile == at)
            drawBarText(renderer, bar, healthBarText(*manager, entity));
    }
}

bool DrawHealthBars::inOwnSettlement() const
{
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Position2D>(player))
        return false;
    const int region = manager->getComponent<Position2D>(player).region;
    FactionRegistry& factions = FactionRegistry::instance();
    // History tasks may be writing both while a region is played: read under their read locks, through
    // the reading getters only (the writing ones demand the registry's write lock).
    WorldReadLock factionGuard(factions.lock);
    // Both locks are held until the function returns, as the region list is read by reference. The
    // factions' lock comes first; code that takes the two in the other order could deadlock with
    // this.
    WorldReadLock regionGuard(regionListLock());
    const std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    if (region < 0 || static_cast<std::size_t>(region) >= regions.size())
        return false;
    const int settlementId = regions[static_cast<std::size_t>(region)].settlementId;
    if (settlementId < 1)
        return false;
    // Decided by the race matching the player's faction name, so it holds for any settlement of
    // that race and not for one in particular.
    return std::as_const(factions).getSettlement(settlementId).race == factions.playerFactionName;
}

void DrawHealthBars::drawConstructions(Kelvane::Renderer& renderer)
{
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Position2D>(player))
        return;
    const int offset = manager->has<Player>(player) ? manager->getComponent<Player>(player).viewedLevelOffset : 0;
    const int viewedZ = manager->getComponent<Position2D>(player).z + offset;
    RegionMap& map = RegionMap::instance();
    // -1 means not asked yet, then 0 or 1. The answer takes two locks, so it is fetched only at
    // the first construction out of sight and reused for the rest of the loop.
    int ownSettlement = -1;
    for (int entity : manager->getEntities(Kelvane::componentTypeId<InProgress>)) {
        if (!manager->has<Position2D>(entity))
            continue;
        const InProgress& work = manager->getComponent<InProgress>(entity);
        if (work.progress >= work.required)
            continue;
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(entity).grid();
        // Only the viewed level itself counts: a player on level 0 with an offset of 1 gets the
        // bars of level 1 and none of level 0.
        if (at.z != viewedZ)
            continue;
        const TileLayer* layer = std::as_const(map).findLayer(entity, at);
        // A construction without a layer on its tile is treated like one the player cannot see.
        if (layer == nullptr || !layer->visible) {
            if (ownSettlement < 0)
                ownSettlement = inOwnSettlement() ? 1 : 0;
            if (ownSettlement == 0)
                continue;
        }
        // The number on the bar drops its fraction: a share of 0.995 becomes 99.5 and reads 99%.
        const Kelvane::Rect bar = drawConstructionBar(*manager, renderer, tileRectAt(at), entity, 0.0f);
        if (map.mouseTile == at)
            drawBarText(renderer, bar, std::to_string(static_cast<int>(work.progress / work.required * 100.0f)) + "%");
    }
}
