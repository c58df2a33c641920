/*
 * Puts a bar on the game screen for the action at the front of the player's queue. drawUI first
 * drops out when there is no live player, a covering view is open or the front action is of a type
 * the bar does not show. It then asks actionTitleLabel for the wording and progressOfAction for a
 * share and its figures. The share sets the width of the fill, the figures go at the right end,
 * and the bar's rectangle is claimed from the pointer last. The amounts are read from the
 * components on each draw, so nothing has to be updated or reset here.
 */
#include "ui/hud/DrawProgressBar.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Action.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Crafter.h"
#include "components/Health.h"
#include "components/InProgress.h"
#include "components/Player.h"
#include "components/Producer.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/crafting/Recipes.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"

namespace {

// The bar, fill and mask are numbers of interface images, while the icon sheet and the text colour
// are looked up in registries of their own.
constexpr int kProgressBarImage = 64;
constexpr int kProgressFillImage = 65;
constexpr int kProgressIconMask = 66;
constexpr int kProgressIconSheet = 3;
constexpr int kProgressTextColour = 6;

// Sleeping until dusk counts the phases 3 to 8, until dawn the phases 9 to 11 and then 0 to 2.
int sixthsOfSleep(int actionType, int phase)
{
    // Phase 3 counts as the first sixth and phase 8 as the sixth; outside that span nothing has
    // been slept yet.
    if (actionType == ActionType::SleepingUntilDusk)
        return phase >= 3 && phase <= 8 ? phase - 2 : 0;
    // The night runs over the wrap from phase 11 to 0: phases 9, 10, 11 give 1, 2, 3 and phases 0,
    // 1, 2 carry on with 4, 5, 6.
    if (phase >= 0 && phase <= 2)
        return phase + 4;
    return phase >= 9 && phase <= 11 ? phase - 8 : 0;
}

// Sleeping until dawn has no case of its own and takes the default cell 48. A production brings
// its own cell from the character database.
int progressIconCell(const Action& action)
{
    switch (action.type) {
    case ActionType::RestingUntilHealed: return 15;
    case ActionType::Sleeping: return 26;
    case ActionType::Creating: return 27;
    case ActionType::Building: return 20;
    case ActionType::Production: return CharacterDatabase::instance().getProductionAction(action.productionAction).image;
    case ActionType::SleepingUntilDusk: return 49;
    default: return 48;
    }
}

float progressShare(float done, float whole)
{
    // Written as a negated comparison so that a NaN whole is refused along with zero and negative
    // ones; a NaN would otherwise pass through the clamp into the fill's width.
    if (!(whole > 0.0f) || !std::isfinite(done))
        return 0.0f;
    // Work past the goal stays a full bar: 120 of 100 gives 1, not 1.2.
    return std::clamp(done / whole, 0.0f, 1.0f);
}

} // namespace

// This list and the cases in progressOfAction belong together. A type added only here would bring
// up a bar with no fill and no figures.
bool showsProgressOf(int actionType)
{
    switch (actionType) {
    case ActionType::RestingUntilHealed:
    case ActionType::Sleeping:
    case ActionType::Creating:
    case ActionType::Building:
    case ActionType::Production:
    case ActionType::SleepingUntilDusk:
    case ActionType::SleepingUntilDawn: return true;
    default: return false;
    }
}

float progressOfAction(Manager& manager, const Action& action, Kelvane::TextLabel& value)
{
    // Health, rest, crafting and production skill are taken from the player, not from an actor
    // passed in; the action supplies only its type, target and production.
    const int player = playerEntityId;
    // Cleared before the early returns, because the caller takes an empty text to mean that there
    // are no figures to draw.
    value.text.clear();
    switch (action.type) {
    case ActionType::RestingUntilHealed: {
        if (!manager.has<Health>(player))
            return 0.0f;
        const Health& health = manager.getComponent<Health>(player);
        // Rounded up so that a living player with 0.3 health reads 1 and not 0. With 41.2 of 50
        // the text is 42/50 while the bar stands at 0.824.
        value.text = fmt::format("{}/{}", static_cast<int>(std::ceil(health.current)), static_cast<int>(health.maximum));
        return progressShare(health.current, health.maximum);
    }
    case ActionType::Sleeping: {
        if (!manager.has<Stamina>(player))
            return 0.0f;
        const Stamina& stamina = manager.getComponent<Stamina>(player);
        // Fatigue counts upwards, so rest is what is missing from it: 30 fatigue of 100 gives
        // 70.00/100 and a share of 0.7.
        const float rested = stamina.maxFatigue - stamina.fatigue;
        value.text = fmt::format("{:.2f}/{}", rested, static_cast<int>(stamina.maxFatigue));
        return progressShare(rested, stamina.maxFatigue);
    }
    case ActionType::Creating: {
        if (!manager.has<Crafter>(player))
            return 0.0f;
        // Crafting progress is kept on a scale of 100, so 42.5 shows as 42.50/100.
        const float progress = manager.getComponent<Crafter>(player).progress;
        value.text = fmt::format("{:.2f}/{}", progress, 100);
        return progressShare(progress, 100.0f);
    }
    case ActionType::Building: {
        // The building site may have gone while the action is still queued, so the entity is
        // checked before its component is.
        if (!manager.entities.contains(action.target) || !manager.has<InProgress>(action.target))
            return 0.0f;
        const InProgress& building = manager.getComponent<InProgress>(action.target);
        value.text =
            fmt::format("{}/{}", static_cast<int>(std::ceil(building.progress)), static_cast<int>(building.required));
        return progressShare(building.progress, building.required);
    }
    case ActionType::Production: {
        if (!manager.entities.contains(action.target) || !manager.has<Producer>(action.target))
            return 0.0f;
        const Producer& producer = manager.getComponent<Producer>(action.target);
        // A production nobody has worked on yet has no entry; it counts as 0 and the lookup adds
        // none.
        const auto found = producer.progress.find(action.productionAction);
        const float progress = found == producer.progress.end() ? 0.0f : found->second;
        // The goal is worked out for this player and producer on each draw, so the share can shift
        // without any work being done.
        const float needed = productionWorkNeeded(manager, player, producer, action.productionAction);
        value.text = fmt::format("{:.2f}/{}", progress, static_cast<int>(needed));
        return progressShare(progress, needed);
    }
    case ActionType::SleepingUntilDusk:
    case ActionType::SleepingUntilDawn: {
        // The clock is read in whole phases, so the bar moves in steps of a sixth: phase 5 until
        // dusk gives 3/6 and a half-full bar.
        const int slept = sixthsOfSleep(action.type, WorldClock::instance().phase);
        value.text = fmt::format("{}/6", slept);
        return progressShare(static_cast<float>(slept), 6.0f);
    }
    default: return 0.0f;
    }
}

Kelvane::TextLabel actionTitleLabel(const Action& action)
{
    const std::string title = action.type == ActionType::Production
                                  ? CharacterDatabase::instance().getProductionAction(action.productionAction).name
                                  : MessageDatabase::instance().getActionType(action.type, false);
    return Kelvane::TextLabel(cardText(title), AssetRegistry::instance().getColor(kProgressTextColour), 0);
}

void DrawProgressBar::drawUI(Kelvane::Renderer& renderer)
{
    const int player = playerEntityId;
    // Id 0 means there is no player. The checks run from the id to the entity to its components,
    // so that the reads below find what they ask for.
    if (GlobalSettings::instance().gameEnded || player == 0 || !manager->entities.contains(player) ||
        !manager->has<Actor>(player) || !manager->has<Player>(player))
        return;
    const int state = manager->getComponent<Player>(player).state;
    if (state == PlayerState::WorldMapView || state == PlayerState::DeathMessage)
        return;
    const std::deque<Action>& queue = manager->getComponent<Actor>(player).actionQueue;
    // Only the front action counts; one waiting behind it does not bring the bar up.
    if (queue.empty() || !showsProgressOf(queue.front().type))
        return;
    // A copy: the queue may change under the labels' lookups.
    const Action action = queue.front();

    const GlobalSettings& settings = GlobalSettings::instance();
    // Rounded up to a whole factor, so the art is enlarged evenly: an interface scale of 1 gives
    // 1, scales of 2 and 3 both give 2.
    const float a = std::ceil(settings.getUiScale() / 1.5f);
    const glm::vec2 window = settings.resolutionSize();
    const float w = std::floor(184.0f * a);
    const float h = std::floor(22.0f * a);
    // Centred across the window with its top at three tenths of the height: at 1920 by 1080 and a
    // factor of 2 the bar is 368 by 44 and starts at 776, 324.
    const Kelvane::Rect bar(std::floor(window.x / 2.0f - w / 2.0f), std::floor(0.3f * window.y), w, h);

    const AssetRegistry& assets = AssetRegistry::instance();
    Kelvane::TextLabel title = actionTitleLabel(action);
    Kelvane::TextLabel value("", assets.getColor(kProgressTextColour), 2);
    const float f = progressOfAction(*manager, action, value);

    // The groove starts 29 units in and is 147 long, leaving 8 of the 184 units at the right. Half
    // done at a factor of 2 fills 147 pixels.
    const Kelvane::Rect fill(std::floor(bar.x() + 29.0f * a), std::floor(bar.y() + 7.0f * a), std::floor(147.0f * a * f),
                             std::floor(7.0f * a));
    const float iconSide = std::floor(18.0f * a);
    const Kelvane::Rect icon(std::floor(bar.x() + 2.0f * a), std::floor(bar.y() + 2.0f * a), iconSide, iconSide);
    renderer.drawTileMasked(icon, assets.getTileSheet(kProgressIconSheet), assets.getUiImage(kProgressIconMask).id,
                            progressIconCell(action), 5.1f, Kelvane::WHITE);
    renderer.drawTexture(bar, assets.getUiImage(kProgressBarImage), 5.2f, Kelvane::WHITE);
    // A share that rounds down to no pixels draws no fill at all.
    if (fill.width > 0.0f)
        renderer.drawTexture(fill, assets.getUiImage(kProgressFillImage), 5.3f, Kelvane::WHITE);

    // The title and the figures share the bar's inside; neither runs past it.
    const Kelvane::Rect inside(std::floor(bar.x() + 29.0f * a), bar.y(), std::floor(147.0f * a), h);
    // Both texts are centred on the fill's height, each by its own measured height, so they line
    // up with the groove and not with the whole bar.
    const float centre = fill.y() + fill.height / 2.0f;
    const float titleHeight = renderer.measureText(title).y;
    drawCardText(renderer, title, {std::floor(fill.x() + 2.0f * a), std::floor(centre - titleHeight / 2.0f)}, 5.6f,
                 inside);
    if (!value.text.empty()) {
        const float valueHeight = renderer.measureText(value).y;
        drawCardText(renderer, value, {std::floor(bar.x() + w - 9.0f * a), std::floor(centre - valueHeight / 2.0f)},
                     5.6f, inside);
    }
    coverInterfaceArea(*manager, bar);
}
