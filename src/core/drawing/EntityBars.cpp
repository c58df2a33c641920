/*
 * Draws the small health, stamina and construction bars at a tile, and gives the health text.
 * drawEntityBars combines pending damage from damageByType, the hiding rule from healthHidden and
 * the player's passives from seesStamina. Both drawing functions return the bar's background
 * rectangle, or an empty one when nothing was drawn. Layers are set by depth offsets, from 15.1
 * for the background to 15.4 for the overlays, not by the order of the calls.
 */
#include "core/drawing/EntityBars.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/ecs/Manager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/InProgress.h"
#include "components/Stamina.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"

namespace {

constexpr int kBarBackgroundImage = 1;
constexpr int kConstructionFillImage = 65;
// Weapon type 9 is "no weapon": a passive bound to a weapon does not count here.
constexpr int kNoWeaponForPassive = 9;

Kelvane::Color damageGroupColour(int group)
{
    switch (group) {
    case 1: return {0xE2, 0x58, 0x22, 0xFF};
    case 2: return {0xD4, 0xF0, 0xFF, 0xFF};
    case 5: return {0x2B, 0x7D, 0x38, 0xFF};
    default: return {0x8A, 0x03, 0x03, 0xFF};
    }
}

// Folds damage types into the groups that share one bar segment: 0 and 9 become 0, while 1, 2 and
// 5 keep their number. Everything else becomes 8, which damageGroupColour paints in the same
// default colour as 0.
int damageGroupOf(int damageType)
{
    switch (damageType) {
    case 0:
    case 9: return 0;
    case 1:
    case 2:
    case 5: return damageType;
    default: return 8;
    }
}

bool seesStamina(Kelvane::Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0)
        return false;
    const Passive passive = SkillDatabase::instance().findPassiveWithEffect(
        manager, player, PassivePropertyKind::SeeStamina, kNoWeaponForPassive);
    // The returned passive is searched for the property itself, so one without it counts as not
    // seeing stamina.
    return std::any_of(passive.properties.begin(), passive.properties.end(), [](const PassiveProperty& property) {
        return property.kind == PassivePropertyKind::SeeStamina;
    });
}

void drawBarQuad(Kelvane::Renderer& renderer, const Kelvane::Texture& texture, float x, float y, float width,
                 float height, float depth, Kelvane::Color colour)
{
    renderer.drawTexture(Kelvane::Rect(x, y, width, height), texture, depth, colour);
}

} // namespace

std::map<int, int> damageByType(const Kelvane::Manager& manager, int entity)
{
    std::map<int, int> amounts;
    if (!manager.has<Effects>(entity))
        return amounts;
    for (const auto& [type, wound] : manager.getComponent<Effects>(entity).damageOverTime) {
        // A zero tick would divide by zero below.
        if (wound.tick == 0.0f)
            continue;
        // Estimates the damage still to come, with a fifth of maxAmount per tick. With endTime 10,
        // lastTick 4, tick 2 and maxAmount 10, floor(6) / 2 gives 3 ticks of 2, so 6 is added.
        // Only the time difference is floored, so the tick count can be fractional until the cast
        // truncates the product.
        const float ticksLeft = std::floor(wound.endTime - wound.lastTick) / wound.tick;
        amounts[damageGroupOf(type)] += static_cast<int>(ticksLeft * (static_cast<float>(wound.maxAmount) * 0.2f));
    }
    return amounts;
}

bool healthHidden(const Kelvane::Manager& manager, int entity)
{
    // Only the player's own health can be hidden; an entity of 0 is refused first because
    // playerEntityId is 0 when there is no player.
    if (entity == 0 || entity != playerEntityId || !manager.has<Effects>(entity))
        return false;
    for (const ActiveEffect& effect : manager.getComponent<Effects>(entity).activeEffects) {
        if (effect.ability.hasEffect(EffectKind::HideHealth))
            return true;
    }
    return false;
}

Kelvane::Rect drawEntityBars(Kelvane::Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& tile,
                             int entity, float depth)
{
    const Kelvane::Texture& blank = AssetRegistry::instance().getUiImage(kBarBackgroundImage);
    if (!manager.has<Health>(entity))
        return {};
    const std::map<int, int> damage = damageByType(manager, entity);
    const Health& health = manager.getComponent<Health>(entity);
    // Full health draws nothing, stamina strip included.
    if (health.current >= health.maximum)
        return {};
    const glm::ivec2 tileSize = GlobalSettings::instance().tileDimensions;
    const float barHeight = std::floor(static_cast<float>(tileSize.y) / 5.0f);
    const float inner = tile.width - 2.0f;
    const float left = tile.x() + 1.0f;
    const float bottom = tile.y() + 1.0f;
    // Hidden health is drawn as a full fill, so its width does not give the real value away.
    const float shown = healthHidden(manager, entity) ? health.maximum : health.current;
    const float ratio = shown / health.maximum;
    const float healthWidth = std::floor(inner * ratio);
    const float previousWidth = std::floor(inner * health.previousCurrent / health.maximum);

    float stacked = 0.0f;
    for (const auto& [group, amount] : damage) {
        // Segments stack leftwards from the right end of the health fill, each capped at the
        // fill's share. With inner 64, maximum 100 and current 50 the fill is 32 wide; a pending
        // 25 takes 16 and starts at left + 16.
        const float width =
            std::floor(inner * std::min(static_cast<float>(amount) / health.maximum, ratio));
        stacked += width;
        drawBarQuad(renderer, blank, left + healthWidth - stacked, bottom, width, barHeight - 2.0f, depth + 15.4f,
                    damageGroupColour(group));
    }
    if (manager.has<Stamina>(entity) && seesStamina(manager)) {
        const Stamina& stamina = manager.getComponent<Stamina>(entity);
        // The strip shows stamina spent, as a share of the health fill: 25 left of 100 gives 0.75,
        // so a 32 wide fill gets a strip of 24. A maximum of 0 counts as nothing spent.
        const float spent = stamina.maxStamina > 0.0f ? 1.0f - stamina.stamina / stamina.maxStamina : 0.0f;
        drawBarQuad(renderer, blank, left, bottom, std::floor(healthWidth * spent), std::ceil(barHeight / 5.0f),
                    depth + 15.4f, {0xC0, 0xB0, 0x1B, 0xFF});
    }
    const Kelvane::Rect background(tile.x(), tile.y(), tile.width, barHeight);
    renderer.drawTexture(background, blank, depth + 15.1f, {0, 0, 0, 0xFF});
    // The translucent fill for the previous health lies under the current one, so only the part
    // lost since then stays visible.
    drawBarQuad(renderer, blank, left, bottom, previousWidth, barHeight - 2.0f, depth + 15.2f,
                {0x9C, 0x28, 0x28, 0xAF});
    drawBarQuad(renderer, blank, left, bottom, healthWidth, barHeight - 2.0f, depth + 15.3f,
                {0x9C, 0x28, 0x28, 0xFF});
    return background;
}

Kelvane::Rect drawConstructionBar(Kelvane::Manager& manager, Kelvane::Renderer& renderer,
                                  const Kelvane::Rect& tile, int entity, float depth)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& blank = assets.getUiImage(kBarBackgroundImage);
    const Kelvane::Texture& fill = assets.getUiImage(kConstructionFillImage);
    if (!manager.has<InProgress>(entity))
        return {};
    const InProgress& work = manager.getComponent<InProgress>(entity);
    // Finished work has no bar, and a required amount of 0 leaves here before the division below.
    if (work.progress >= work.required)
        return {};
    const float barHeight = std::floor(static_cast<float>(GlobalSettings::instance().tileDimensions.y) / 5.0f);
    const Kelvane::Rect background(tile.x(), tile.y(), tile.width, barHeight);
    renderer.drawTexture(background, blank, depth + 15.1f, {0, 0, 0, 0xFF});
    // Progress 3 of 12 on a tile 66 wide fills floor(0.25 * 64) = 16, inside a border of one unit.
    drawBarQuad(renderer, fill, tile.x() + 1.0f, tile.y() + 1.0f, std::floor(work.progress / work.required * (tile.width - 2.0f)),
                barHeight - 2.0f, depth + 15.3f, Kelvane::WHITE);
    return background;
}

std::string healthBarText(const Kelvane::Manager& manager, int entity)
{
    // Unlike the drawing functions, this does not check for Health, so the caller must pass an
    // entity that has it.
    const Health& health = manager.getComponent<Health>(entity);
    const std::string maximum = std::to_string(static_cast<int>(health.maximum));
    if (healthHidden(manager, entity))
        return "???" + ("/" + maximum);
    // Rounding up shows 0.3 health as 1, so an entity with any health left never reads as 0.
    return std::to_string(static_cast<int>(std::ceil(health.current))) + "/" + maximum;
}
