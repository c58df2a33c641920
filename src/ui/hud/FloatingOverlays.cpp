/*
 * Keeps and draws three kinds of marks over the map, with the timing done in update and the
 * drawing in drawWorld. The direction marks share one clock, and the creatures they belong to are
 * looked up afresh at each draw. Damage numbers live in a list held by EntityTemplates, which
 * update ages and prunes and drawWorld reads. Level-up texts wait in the manager's queue and are
 * moved one at a time into `shown`. The direction marks and the level-up text stand still and
 * hidden while overlaysPaused holds; the damage numbers do not ask it.
 */
#include "ui/hud/FloatingOverlays.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/MoveAnimation.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/drawing/TileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/sight/PlayerSight.h"

namespace {
constexpr int kSightSheet = 16;
constexpr int kDamageDigitSheet = 48;
constexpr int kDamageBangCell = 10;
constexpr float kDamageNumberMs = 750.0f;
constexpr float kDamageNumberDepth = 50.0f;
constexpr float kDirectionMarkDepth = 5.1f;
constexpr float kLevelUpMs = 2000.0f;
constexpr float kLevelUpDepth = 31.0f;

// True while the player looks at the world map or the death message. If the player entity has no
// Player component there is no state to read, and nothing is paused.
bool overlaysPaused(Manager& manager)
{
    const int player = playerEntityId;
    if (!manager.has<Player>(player))
        return false;
    const int state = manager.getComponent<Player>(player).state;
    return state == PlayerState::WorldMapView || state == PlayerState::DeathMessage;
}

// The digits shrink in steps as the number rises: (below t, scale).
float damageNumberScale(float t)
{
    // The limits must stay in rising order, because the first one above t wins: t = 0.72 passes
    // 0.6, 0.65 and 0.7 and takes 0.6 from the 0.75 entry. From 0.95 on, the scale is 0.1.
    static constexpr std::array<std::pair<float, float>, 8> steps{
        {{0.6f, 0.9f}, {0.65f, 0.8f}, {0.7f, 0.7f}, {0.75f, 0.6f}, {0.8f, 0.5f}, {0.85f, 0.4f}, {0.9f, 0.3f},
         {0.95f, 0.2f}}};
    for (const auto& [below, scale] : steps)
        if (t < below)
            return scale;
    return 0.1f;
}
} // namespace

int DrawAnimatedDirectionMark::update(float elapsedMs)
{
    if (overlaysPaused(*manager))
        return 0;
    animationTime += elapsedMs;
    // Subtracting instead of resetting to 0 keeps the overshoot, so the animation does not stutter
    // at the wrap: 990 + 16 becomes 6.
    if (animationTime > 1000.0f)
        animationTime -= 1000.0f;
    return 1;
}

void DrawAnimatedDirectionMark::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera)
{
    if (overlaysPaused(*manager))
        return;
    const glm::ivec2 tile = GlobalSettings::instance().tileDimensions;
    const float k = static_cast<float>(tile.x) / 32.0f;
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(kSightSheet);
    RegionMap& map = RegionMap::instance();
    for (int entity : manager->view<Actor, Sight, Position2D>()) {
        const Kelvane::GridPosition at = manager->getComponent<Position2D>(entity).grid();
        const TileLayer* layer = std::as_const(map).findLayer(entity, at);
        // A creature in the middle of a move animation gets no mark, nor does one whose layer is
        // missing, unseen or hidden.
        if (!layer || !layer->visible || layer->hidden || manager->has<MoveAnimation>(entity))
            continue;
        const Kelvane::Color colour = entityMarkerColour(*manager, entity);
        if (colour.a == 0)
            continue;
        // The mark overhangs its tile by 3 units of a 32-pixel tile on each side: 38 wide at tile
        // size 32, and 76 wide starting 6 before the tile at size 64.
        Kelvane::Rect mark(std::floor(static_cast<float>(at.x * tile.x) - 3.0f * k),
                           std::floor(static_cast<float>(at.y * tile.y) - 3.0f * k),
                           std::floor(static_cast<float>(tile.x) + 6.0f * k),
                           std::floor(static_cast<float>(tile.y) + 6.0f * k));
        const int height = map.tileHeight(*manager, at, false);
        // Over the raised tile's top face, however high its column stands.
        const float depth = raisedDepth(kDirectionMarkDepth, height, mark.center(), camera.view);
        // Depth and offset are both worked out from the centre on the flat grid, so the mark may
        // be shifted only after both calls.
        const glm::ivec2 lean = heightDrawOffset(height, mark.center(), camera.view);
        mark = Kelvane::Rect(std::floor(mark.x() + static_cast<float>(lean.x)),
                             std::floor(mark.y() + static_cast<float>(lean.y)), mark.width, mark.height);
        const Sight& sight = manager->getComponent<Sight>(entity);
        const int frame = directionAnimationFrame(animationTime, sight.facing, sight.desiredFacing,
                                                  sight.turnDirection, sight.turnTimer);
        if (sheet.hasTile(frame))
            renderer.drawTexture(mark, sheet.texture, depth, colour, sheet.tileUv(frame));
    }
}

int DrawDamageNumbers::update(float elapsedMs)
{
    auto& numbers = EntityTemplates::instance().damageNumbers;
    for (auto& number : numbers)
        number.timer += elapsedMs;
    // Pruning comes after the ageing, so the numbers left have a timer below 750 and drawWorld
    // gets a t below 1.
    std::erase_if(numbers, [](const DamageNumber& number) { return number.timer >= kDamageNumberMs; });
    return 1;
}

void DrawDamageNumbers::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D&)
{
    const glm::ivec2 tile = GlobalSettings::instance().tileDimensions;
    const float e = std::ceil(static_cast<float>(tile.x) / 24.0f);
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(kDamageDigitSheet);
    // A blow struck out of the player's sight shows no number, as the creature struck is not drawn.
    for (const DamageNumber& number : EntityTemplates::instance().damageNumbers) {
        // A negative timer is a delay: update counts it up like the others, so a number entered at
        // -200 first shows 200 ms later.
        if (number.timer < 0.0f || !PlayerSight::seenOnLevelInView(*manager, number.tile))
            continue;
        // Amounts below zero are shown as 0. This also keeps a minus sign out of the text, which
        // the cell lookup below could not turn into a digit.
        const std::string text = std::to_string(std::max(0, number.amount)) + (number.critical ? "!" : "");
        const float t = number.timer / kDamageNumberMs;
        // The number starts at the tile's centre and drifts with t: for tile column 5 at size 48
        // and t = 0.5, x is 240 + 24 + 7 = 271.
        const float baseX = static_cast<float>(number.tile.x * tile.x + tile.x / 2) + std::floor(14.0f * t);
        float baseY = static_cast<float>(number.tile.y * tile.y + tile.y / 2) + std::floor(25.0f * t);
        // Past t = 0.7 part of the vertical drift is taken back: at t = 0.75 it is 18 - 3 = 15.
        if (t > 0.7f)
            baseY -= std::floor(4.0f * t);
        const float emphasis = number.critical ? 1.5f : 1.0f;
        const float scale = damageNumberScale(t);
        // The width is also the distance between digits, so they stay side by side as they shrink.
        // At tile size 48, e is 2, and a digit at t = 0.5 is 21.6 wide, or 32.4 for a critical
        // hit.
        const float width = 12.0f * e * scale * emphasis;
        const float height = 16.0f * e * scale * emphasis;
        const Kelvane::Color colour{number.color.r, number.color.g, number.color.b, 255};
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int cell = text[i] == '!' ? kDamageBangCell : text[i] - '0';
            renderer.drawTile(Kelvane::Rect(std::floor(static_cast<float>(i) * width + baseX), baseY, width, height),
                              sheet, cell, kDamageNumberDepth, e, colour);
        }
    }
}

int DrawSkillLevelUpAnimation::update(float elapsedMs)
{
    if (overlaysPaused(*manager))
        return 0;
    auto& queue = manager->progressNotices;
    // The next notice is taken only once the shown one has run out, so several gained at once
    // appear one after another.
    if (shown.skillName.empty() && !queue.empty()) {
        shown = queue.front();
        queue.pop_front();
    }
    if (shown.skillName.empty())
        return 0;
    shown.elapsed += elapsedMs;
    // Clearing the name is what frees the place: drawWorld stops at once, and the next update can
    // take another notice.
    if (shown.elapsed >= kLevelUpMs)
        shown.skillName.clear();
    return 0;
}

void DrawSkillLevelUpAnimation::drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D&)
{
    if (overlaysPaused(*manager) || shown.skillName.empty())
        return;
    const glm::ivec2 tile = GlobalSettings::instance().tileDimensions;
    Kelvane::TextLabel label("+" + std::to_string(shown.amount) + " " + shown.skillName, {255, 255, 255, 255}, 1);
    // The text is centred on the notice's tile and moves one pixel every 50 ms, so just under 40
    // pixels before it ends.
    const glm::vec2 at{std::floor(static_cast<float>(tile.x * shown.tile.x) + static_cast<float>(tile.x) / 2.0f),
                       std::floor(static_cast<float>(shown.tile.y * tile.y) - shown.elapsed / 50.0f)};
    renderer.drawText(label, at, kLevelUpDepth, 0.0f, -100.0f, {-1.0f, -1.0f});
}
