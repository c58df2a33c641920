// The head of the settlement tab beside the select box: the next level's picture as the upgrade button,
// the statistic boxes (adults, company members, wealth, food) and the help icons of three panels.

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/util/TextUtils.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementQueries.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WorldDatabase.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/settlement/SettlementEdits.h"
#include "ui/settlement/SettlementScreen.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Draws the settlement's head from a copy of its record and statistics, taken under a short shared
// lock, so drawing and the upgrade call run with the lock released. The place of the upgrade
// picture is worked out first and anchors the button's frame and the row of statistic boxes, which
// stay put when no upgrade is on offer. A click on the button hands over to upgradeSettlement,
// which judges the conditions anew. The help icons are drawn by a separate method and hang on the
// corners of their panels.
constexpr int kUpgradeTradeSound = 58;
constexpr int kUpgradePictureSheet = 61;
constexpr int kUpgradeButtonSheet = 30;
constexpr int kHeadStatisticBoxImage = 144;
constexpr int kStatisticIconSheet = 25;
constexpr int kHelpIconSheet = 65;
constexpr int kUpgradeMessage = 671;
constexpr int kUpgradeCompanyNameMessage = 691;
constexpr int kAdultsTooltip = 376;
constexpr int kCompanyTooltip = 377;
constexpr int kWealthTooltip = 378;
constexpr int kFoodTooltip = 667;
constexpr int kWealthBreakdown = 668;
constexpr int kFoodBreakdown = 669;
constexpr int kStockHelp = 664;
constexpr int kFamiliesHelp = 677;
constexpr int kCaravansHelp = 686;

std::string headMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

// Copies, not references: they are used after the registry lock is released, while a history task
// may be changing the originals.
struct HeadWorld
{
    Faction settlement;
    FactionStatistics statistics;
};

// The box's tooltip: the statistic's meaning, then for wealth and food where they came from.
std::string statisticTooltip(int index, const FactionStatistics& statistics)
{
    using Kelvane::formatThousands;
    // The index is the box's icon number as listed in drawHead, not its position in the row, so
    // food arrives as 7 and is handled by the default case.
    switch (index) {
    case 0:
        return headMessage(kAdultsTooltip);
    case 1:
        return headMessage(kCompanyTooltip);
    case 2: {
        // "Other" is what founding colonies and upgrading cost this year: the settlement's wealth moves by
        // every balance the year keeps, and "in all" must add up to that.
        const std::int64_t other = static_cast<std::int64_t>(statistics.wealthColonize) + statistics.wealthUpgrade;
        // The balances are added as they stand, so a cost lowers the sum only by being held as a
        // negative number: taxes 500, sales 200, wages -300 and other -150 give 250. The cast on
        // the first term makes the whole addition run in 64 bits.
        const std::int64_t sum = static_cast<std::int64_t>(statistics.wealthTaxes) + statistics.wealthSales +
                                 statistics.wealthWages + other;
        return headMessage(kWealthTooltip) + "\n\n" +
               Kelvane::safeFormat(headMessage(kWealthBreakdown), statistics.conversionDays,
                                   formatThousands(statistics.wealthTaxes), formatThousands(statistics.wealthSales),
                                   formatThousands(statistics.wealthWages), formatThousands(other),
                                   formatThousands(sum));
    }
    default: {
        // Eaten and spoiled food are held as positive amounts, so they are subtracted here and
        // negated for display below. Produced 1200, consumed 900 and spoiled 50 give 250, shown
        // with a plus sign; a net of 0 gets no sign.
        const std::int64_t net = static_cast<std::int64_t>(statistics.producedFood) - statistics.consumedFood -
                                 statistics.spoiledFood;
        return headMessage(kFoodTooltip) + "\n\n" +
               Kelvane::safeFormat(headMessage(kFoodBreakdown), statistics.conversionDays,
                                   formatThousands(statistics.producedFood),
                                   formatThousands(-static_cast<std::int64_t>(statistics.consumedFood)),
                                   formatThousands(-static_cast<std::int64_t>(statistics.spoiledFood)),
                                   (net > 0 ? "+" : "") + formatThousands(net));
    }
    }
}

} // namespace

// Depends only on the select box, the scale and the sheet's tile size, not on whether the
// settlement can be upgraded.
Kelvane::Rect SettlementScreen::upgradePictureArea() const
{
    const float s = GlobalSettings::instance().getUiScale();
    // Half the interface scale rounded up, which keeps the picture at a whole multiple of its
    // tile: s = 3 gives 2, s = 1 gives 1.
    const float h2 = std::ceil(s / 2.0f);
    const Kelvane::TileSheet& pictures = AssetRegistry::instance().getTileSheet(kUpgradePictureSheet);
    const float pw = static_cast<float>(pictures.tileWidth) * h2, ph = static_cast<float>(pictures.tileHeight) * h2;
    const Kelvane::Rect& box = settlementSelector.bounds;
    // The gap to the select box is 10s plus one full picture width; vertically the picture is
    // centred on the box.
    return Kelvane::Rect(std::floor(box.x() + box.width + 10.0f * s + pw),
                         std::floor(box.y() + box.height / 2.0f - std::floor(ph) / 2.0f), pw, ph);
}

// Works in three steps: copy the world's data under the lock, offer the upgrade, then lay out the
// statistic boxes. Tooltips appear whenever the pointer is over a part, while the click also needs
// live, which guarantees an input manager.
void SettlementScreen::drawHead(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // Must stay the guard in front of every use of input below, as the pointer may be null.
    const bool live = panelsTakeInput() && input != nullptr;
    HeadWorld world;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        world.settlement = std::as_const(factions).getSettlement(shownSettlement());
        world.statistics = std::as_const(factions).getSettlementStatistics(shownSettlement());
    }
    const Faction& settlement = world.settlement;
    const FactionStatistics& statistics = world.statistics;
    const Kelvane::Rect picture = upgradePictureArea();
    const int adults = settlementAdults(statistics);

    // The upgrade button, when a next level and its picture exist.
    const SettlementDefinition& next = LocationDatabase::instance().findSettlement(settlement.race, settlement.level + 1);
    int nextPicture = -1;
    // An empty name is how the lookup tells that the race has no definition for the next level;
    // the button is then left out without a warning.
    if (!next.name.empty()) {
        const WorldDatabase& pictures = WorldDatabase::instance();
        const auto list = pictures.culturePictures.find(next.culture);
        if (list != pictures.culturePictures.end() && !list->second.empty()) {
            // Each entry pairs a picture's tile index with the level it shows.
            auto used = std::find_if(list->second.begin(), list->second.end(),
                                     [&](const std::pair<int, int>& entry) { return entry.second == next.level; });
            if (used == list->second.end())
                used = list->second.begin();
            // The first entry, taken when the search found nothing, fails this test. So
            // nextPicture stays -1 and a picture of another level is never offered.
            if (used->second == next.level)
                nextPicture = used->first;
        }
        // The insert succeeds only the first time a culture comes up, so the warning is logged
        // once per culture and not in every frame. The order of the two conditions matters: a
        // culture whose picture was found must not be entered in the set.
        if (nextPicture < 0 && culturesWithoutPicture.insert(next.culture).second)
            Kelvane::getLogger("errors.log")
                ->warn("SettlementScreen: culture '{}' has no picture of level {}; its settlements show no upgrade",
                       next.culture, next.level);
    }
    if (nextPicture >= 0) {
        // Both limits are inclusive. With a cost of 5000 and a minimum of 40, wealth 5000 and 40
        // adults are enough, 39 adults are not.
        const bool affordable = settlement.wealth >= next.cost && adults >= next.minPopulation;
        // Reaches s beyond the picture at the right, top and bottom, while the left edges
        // coincide. The whole frame, not just the picture, takes the pointer.
        const Kelvane::Rect frame(picture.x(), std::floor(picture.y() - s), std::floor(picture.width + s),
                                  std::floor(picture.height + 2.0f * s));
        int tile = affordable ? 12 : 17;
        if (frame.contains(pointer)) {
            drawTooltipBox(renderer, frame,
                           Kelvane::safeFormat(headMessage(kUpgradeMessage), next.level, next.minPopulation,
                                               Kelvane::formatThousands(next.cost)));
            tile = affordable ? 11 : 17;
            if (affordable && live && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                tile = 10;
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                // The test above used the copy, and the world may have moved on since the lock was
                // released. The call returns false with nothing changed in that case, so the sound
                // is tied to its result; the click is used up either way.
                if (upgradeSettlement(shownSettlement(), nextPicture, headMessage(kUpgradeCompanyNameMessage)))
                    playMenuSound(kUpgradeTradeSound);
            }
        }
        renderer.drawTile(frame, assets.getTileSheet(kUpgradeButtonSheet), tile, 20.3f, s, Kelvane::WHITE);
        renderer.drawTile(picture, assets.getTileSheet(kUpgradePictureSheet), nextPicture, 20.4f, s, Kelvane::WHITE);
    }

    // The statistic boxes right of the picture.
    int foodColour = 1;
    // Compares production with consumption alone; spoilage enters only the tooltip's net figure.
    // Equal amounts keep colour 1.
    if (statistics.consumedFood < statistics.producedFood)
        foodColour = 3;
    else if (statistics.producedFood < statistics.consumedFood)
        foodColour = 4;
    // The first number of each pair does double duty: it is the icon's tile in the sheet and the
    // key statisticTooltip switches on. Changing one means changing the other, and the test for 7
    // that colours the food text.
    const std::pair<int, std::string> boxes[] = {
        {0, std::to_string(adults)},
        {1, std::to_string(statistics.military)},
        {2, Kelvane::formatThousands(settlement.wealth)},
        {7, Kelvane::formatThousands(statistics.availableFood)},
    };
    const Kelvane::Texture& image = assets.getUiImage(kHeadStatisticBoxImage);
    const Kelvane::TileSheet& icons = assets.getTileSheet(kStatisticIconSheet);
    const float bw = std::floor(50.0f * s), bh = std::floor(static_cast<float>(image.height) * s);
    const float fh = static_cast<float>(renderer.getFontHeight());
    for (std::size_t position = 0; position < std::size(boxes); ++position) {
        const auto& [index, text] = boxes[position];
        // Boxes follow each other at a step of bw + 3s, starting 7s right of the picture. At s = 3
        // a box is 150 wide and the step is 159.
        const Kelvane::Rect box(std::floor(static_cast<float>(position) * (3.0f * s + bw) + 7.0f * s + picture.x() + picture.width),
                                std::floor(picture.y() + picture.height / 2.0f - bh / 2.0f), bw, bh);
        renderer.drawTexture(box, image, 20.3f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
        renderer.drawTile(Kelvane::Rect(std::floor(box.x() + 2.0f * s), std::floor(box.y() + 2.0f * s),
                                        std::floor(static_cast<float>(icons.tileWidth) * s),
                                        std::floor(static_cast<float>(icons.tileHeight) * s)),
                          icons, index, 20.4f, 1.0f, Kelvane::WHITE);
        Kelvane::TextLabel label(text, assets.getColor(index == 7 ? foodColour : 1), 2);
        renderer.drawText(label, {std::floor(box.x() + bw - 4.0f * s), std::floor(box.y() + bh / 2.0f - fh / 2.0f)}, 20.4f);
        if (box.contains(pointer))
            drawTooltipBox(renderer, box, statisticTooltip(index, statistics));
    }
}

// Draws one icon at the upper right corner of each listed panel, with the panel's help text as its
// tooltip. It reads no world data and takes no clicks, so it needs neither a lock nor the live
// test.
void SettlementScreen::drawPanelHelp(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const Kelvane::TileSheet& icons = assets.getTileSheet(kHelpIconSheet);
    const std::pair<SettlementPanelId, int> helps[] = {
        {SettlementPanelId::Stock, kStockHelp},
        {SettlementPanelId::Families, kFamiliesHelp},
        {SettlementPanelId::Caravans, kCaravansHelp},
    };
    for (const auto& [id, message] : helps) {
        const Kelvane::Rect& outer = panel(id).outer;
        // The size has a floor: up to s = 3 the icon is 24 wide, at s = 4 it is 36.
        const float side = 12.0f * std::max(s - 1.0f, 2.0f);
        // Offsets are taken from the panel's right and upper edges, and y is the icon's lower
        // edge. At s = 3 the icon covers the strip from 30 to 6 below the upper edge.
        const Kelvane::Rect icon(std::floor(outer.x() + outer.width - 13.0f * s), std::floor(outer.y() + outer.height - 10.0f * s),
                                 side, side);
        const bool over = icon.contains(pointer);
        renderer.drawTile(icon, icons, over ? 1 : 0, 20.3f, 1.0f, Kelvane::WHITE);
        if (over)
            drawTooltipBox(renderer, icon, headMessage(message));
    }
}
