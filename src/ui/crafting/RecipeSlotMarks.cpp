/*
 * Draws the marks laid over a recipe's slot in two independent steps: a frame around the slot, and
 * the state of the recipe inside it. Both functions keep nothing between calls and derive their
 * pixel size from the UI scale each time. The state marks read the crafter's cooldown table and
 * the world clock but change neither. The depth numbers, from 20.4 for the slot's light to 20.7
 * for the tool icon, set how the layers stack.
 */
#include "ui/crafting/RecipeSlotMarks.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Crafter.h"
#include "core/WorldClock.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr int kMarkBlankImage = 1;
constexpr int kMarkLightSlotImage = 6;
constexpr int kMarkPlainFrameImage = 23;
constexpr int kMarkSelectedFrameImage = 24;
constexpr int kMarkIconSheet = 25;
constexpr int kMarkMissingToolsTile = 4;
constexpr int kCoolingColour = 14;
constexpr int kAvailableColour = 15;

} // namespace

void drawSelectionFrame(Kelvane::Renderer& renderer, const Kelvane::Rect& slot, const Kelvane::Rect& clip,
                        bool hovered, bool selected)
{
    // Half the UI scale, rounded up to whole pixels: a scale of 3 gives 2, so the frame reaches 4
    // pixels past each side of the slot.
    const float v = std::ceil(GlobalSettings::instance().getUiScale() / 2.0f);
    const Kelvane::Rect frame(std::floor(slot.x() - 2.0f * v), std::floor(slot.y() - 2.0f * v),
                              std::floor(slot.width + 4.0f * v), std::floor(slot.height + 4.0f * v));
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Rect whole(0.0f, 0.0f, 1.0f, 1.0f);
    if (selected)
        renderer.drawTexture(frame, assets.getUiImage(kMarkSelectedFrameImage), 20.5f, Kelvane::WHITE, whole, v, clip);
    else
        renderer.drawTexture(frame, assets.getUiImage(kMarkPlainFrameImage), 20.5f,
                             Kelvane::Color(255, 255, 255, hovered ? 255 : 155), whole, v, clip);
}

void drawRecipeSlotMarks(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& slot,
                         const nlohmann::json& recipe, const Kelvane::Rect& clip, int crafter,
                         bool skipAvailability, const std::vector<int>& missingTools)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float v = std::ceil(GlobalSettings::instance().getUiScale() / 2.0f);
    const Kelvane::Rect whole(0.0f, 0.0f, 1.0f, 1.0f);
    const Kelvane::Texture& light = assets.getUiImage(kMarkLightSlotImage);
    const Kelvane::Texture& blank = assets.getUiImage(kMarkBlankImage);
    // The order matters: the component is fetched only once the crafter is known to have one, and
    // 0 stands for no crafter.
    if (!skipAvailability && crafter != 0 && manager.has<Crafter>(crafter)) {
        const Crafter& craft = manager.getComponent<Crafter>(crafter);
        const nlohmann::json& id = memberOrNull(recipe, "id");
        // A recipe whose id is not a string counts as having no cooldown, as reading it as a
        // string would throw.
        const auto end = id.is_string() ? craft.cooldowns.find(id.get<std::string>()) : craft.cooldowns.end();
        if (end != craft.cooldowns.end()) {
            renderer.drawTexture(slot, light, 20.4f, Kelvane::WHITE, whole, v, clip);
            const WorldClock& clock = WorldClock::instance();
            // Each entry holds the moment the cooldown ends. With 1440 minutes a day, an end on
            // the next day at minute 60 seen from minute 1400 leaves 1440 - 1340 = 100. A past end
            // gives a negative number.
            const long long remaining =
                (static_cast<long long>(end->second.year - clock.year) * clock.daysPerYear + end->second.day -
                 clock.day) * clock.minutesPerDay +
                static_cast<long long>(std::trunc(end->second.minute - clock.minute));
            const nlohmann::json& cooldown = memberOrNull(memberOrNull(recipe, "craftable"), "cooldown");
            // A recipe that lost its cooldown while an entry stayed shows the entry as done.
            const double length = cooldown.is_number() ? cooldown.get<double>() : 0.0;
            // Capped at 1 so that an entry longer than the recipe's present cooldown cannot shade
            // beyond the slot. 100 minutes left of 400 shade the top quarter.
            const double fraction = length > 0.0 ? std::min(1.0, static_cast<double>(remaining) / length) : 0.0;
            if (fraction > 0.0) {
                Kelvane::Color tint = assets.getColor(kCoolingColour);
                // The tint is a copy, so the palette's own colour keeps its alpha.
                tint.a = 150;
                renderer.drawTexture(Kelvane::Rect(slot.x(), slot.y(), slot.width,
                                                   std::floor(static_cast<float>(fraction) * slot.height)),
                                     blank, 20.47f, tint, whole, 1.0f, clip);
            }
        }
    }
    renderer.drawTexture(slot, light, 20.4f, Kelvane::WHITE, whole, v, clip);
    // A running cooldown does not hold this tint back; the two are separate marks.
    if (!skipAvailability && missingTools.empty())
        renderer.drawTexture(slot, blank, 20.45f, assets.getColor(kAvailableColour), whole, 1.0f, clip);
    // The icon ignores `skipAvailability`, so it also shows on a recipe being made.
    if (!missingTools.empty() && crafter != playerEntityId) {
        const float m = std::floor(10.0f * v);
        renderer.drawTile(Kelvane::Rect(slot.x() + slot.width - m, slot.y() + slot.height - m, m, m),
                          assets.getTileSheet(kMarkIconSheet), kMarkMissingToolsTile, 20.7f, v, Kelvane::WHITE, clip);
    }
}
