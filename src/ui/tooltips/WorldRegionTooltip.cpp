/*
 * Draws the card for a hovered map region and works out the title it carries. The title is settled
 * first, then the owner's name is copied out of the faction registry under its read lock, and both
 * texts become labels whose measured heights size the card. The y axis runs upwards, so everything
 * is placed by subtracting from the card's top edge. Nothing is drawn, and the registry is not
 * touched, when the hover card is not shown.
 */
#include "ui/tooltips/WorldRegionTooltip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WorldRegion.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int regionCardBackground = 15;
constexpr int regionCardSeparator = 17;
constexpr int regionCardBodyColor = 6;
constexpr int regionCardTitleColor = 8;
constexpr int unnamedLocationMessage = 455;
constexpr int ownerMessage = 371;
constexpr int positionMessage = 372;
constexpr int unclaimedMessage = 448;

// Which state a region belongs to is kept in its first value.
int regionStateId(const WorldRegion& region)
{
    return region.value1;
}

} // namespace

std::string describeWorldRegionTitle(const WorldRegion& region)
{
    if (region.settlementId > 0) {
        FactionRegistry& registry = FactionRegistry::instance();
        // The guard has to outlive the reference to the settlement. The returned text is built as
        // a new string before the lock goes.
        WorldReadLock guard(registry.lock);
        const Faction& settlement = std::as_const(registry).getSettlement(region.settlementId);
        const std::string category =
            MessageDatabase::instance().getCategoryText(settlement.race, settlement.level);
        // The category text, chosen by race and level, is the pattern that the escaped settlement
        // name is put into.
        return Kelvane::safeFormat(category, Kelvane::escapeMarkup(settlement.name));
    }
    // A special location in state 0 is passed over, so the title falls through to the region's own
    // name or biome.
    if (!region.specialLocation.empty() && region.specialLocationState != 0) {
        // State 1 gives only the general message; any other non-zero state shows the location's
        // name.
        if (region.specialLocationState == 1)
            return MessageDatabase::instance().getMessage(unnamedLocationMessage).text;
        return Kelvane::escapeMarkup(
            LocationDatabase::instance().getSpecialLocation(region.specialLocation).name);
    }
    if (!region.name.empty())
        return Kelvane::escapeMarkup(region.name);
    const auto& biomes = MessageDatabase::instance().biomes;
    const auto biome = biomes.find(region.biome);
    // A biome without a text gives an empty title rather than an error.
    return biome == biomes.end() ? std::string() : biome->second;
}

void drawWorldRegionTooltip(Kelvane::Renderer& renderer, int index, const WorldRegion& region,
                            const Kelvane::Rect& square)
{
    const HoverCard hoverCard(renderer, square);
    if (!hoverCard.shown())
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const float s = settings.getUiScale();
    const float padV = std::floor(4.0f * s);
    const float padH = std::floor(7.0f * s);
    // The card has a fixed width that stops shrinking below scale 3: scale 2 still gives 450
    // pixels, scale 4 gives 600.
    const float cap = std::floor(std::max(s, 3.0f) * 150.0f);
    const Kelvane::Texture& separator = assets.getUiImage(regionCardSeparator);
    const float separatorHeight = static_cast<float>(separator.height) * s;
    const float line = static_cast<float>(renderer.getFontHeight());

    Kelvane::TextLabel title(describeWorldRegionTitle(region), assets.getColor(regionCardTitleColor), 0);
    title.wrapWidth = static_cast<int>(cap - 2.0f * padH);
    // The unclaimed text stands unless the state id is positive and that state has a name.
    std::string owner = messages.getMessage(unclaimedMessage).text;
    if (const int state = regionStateId(region); state > 0) {
        FactionRegistry& registry = FactionRegistry::instance();
        WorldReadLock guard(registry.lock);
        const std::string& name = std::as_const(registry).getState(state).name;
        if (!name.empty())
            owner = Kelvane::escapeMarkup(name);
    }
    // At least 1, so an empty world cannot cause a division by zero below. With a width of 10,
    // index 23 reads as [3, 2].
    const int width = std::max(1, RegionMap::instance().worldRegions.size);
    std::string body = fmt::format("{}: {}\n{}: [{}, {}]", messages.getMessage(ownerMessage).text, owner,
                                   messages.getMessage(positionMessage).text, index % width, index / width);
    if (settings.debugEnabled)
        body += fmt::format(" - {}", index);
    Kelvane::TextLabel bodyLabel(body, assets.getColor(regionCardBodyColor), 0);
    bodyLabel.wrapWidth = title.wrapWidth;

    const float height = std::floor(separatorHeight + 4.0f * padV + renderer.measureText(bodyLabel).y +
                                    renderer.measureText(title).y);
    float x = std::floor(square.x() + square.width + 2.0f * s);
    const float top = std::floor(square.y() + square.height + 2.0f * s);
    // A card that would pass the right edge of the screen moves to the left of the square, with
    // the same gap of two scaled pixels.
    if (x + cap > settings.resolutionSize().x)
        x = std::floor(square.x() - 2.0f * s - cap);
    renderer.drawTexture(Kelvane::Rect(x, top - height, cap, height), assets.getUiImage(regionCardBackground),
                         199.0f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    renderer.drawTexture(Kelvane::Rect(x + padH,
                                       std::floor(top - 2.0f * padV - line - separatorHeight / 2.0f),
                                       cap - 2.0f * padH, separatorHeight),
                         separator, 199.1f, Kelvane::WHITE);
    renderer.drawText(title, {std::floor(x + padH), std::floor(top - padV - line)}, 199.2f);
    renderer.drawText(bodyLabel,
                      {std::floor(x + padH), std::floor(top - 3.0f * padV - separatorHeight - 2.0f * line)},
                      199.2f);
}
