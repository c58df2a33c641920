// The world map's side panel: what the player has learned of the selected region. A title and status
// icons, then a settlement with its statistics and buildings, a special location with its danger and
// state, or plain land with the date of the last visit; the region's facts; and its natural resources,
// of which the undiscovered can be explored for game time.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Consumer.h"
#include "components/Persona.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementQueries.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/Biome.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/BuildingTooltip.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/TooltipBox.h"
#include "ui/tooltips/WorldRegionTooltip.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

// Draws the side panel for selectedRegion from top to bottom: each block starts from the rectangle
// or height the one before it returned, and since y grows upward, moving down means subtracting.
// drawRegionPanel copies the region under the region list lock and releases it before its helpers
// take that lock themselves. Exploring a resource is split in two: a click in drawResourceGrid
// pays the game time and starts an entry in discoveryProgress, then advanceDiscoveries moves it on
// in real time and at the end sets the resource's flag under the write lock. That flag is what
// lifts the cover from the cell.
constexpr int kPanelFrameImage = 143;
constexpr int kStatisticBoxImage = 144;
constexpr int kBadgeImage = 162;
// Only the tile size of this sheet and the next one is used, to size the grid cells; the pictures
// come from the sheet the registry gives for the item or building.
constexpr int kPanelItemSheet = 6;
constexpr int kPanelBuildingSheet = 23;
constexpr int kPanelBuildingBorderSheet = 24;
constexpr int kPanelIconSheet = 25;
constexpr int kUnexploredSheet = 57;
constexpr int kPanelTitleFont = 2;
constexpr int kPanelSmallFont = 1;
constexpr int kExploreSound = 53;
// The cost of one exploration, charged in full at the click. The cover's animation that follows
// runs on real time and costs nothing more.
constexpr float kExploreMinutes = 250.0f;
constexpr int kWeaponTypeAny = 9;
// Hunger or thirst at this stage or beyond bars exploring; stage 5 still allows it.
constexpr int kNeedBarredCounter = 6;
const Kelvane::Color kPanelTitleColour(83, 79, 93, 255);

// The colour of a location's danger tier.
Kelvane::Color tierColour(int tier)
{
    // Difficulties outside 1 to 5 fall to black, so an unexpected value still draws.
    switch (tier) {
    case 1: return {45, 121, 37, 255};
    case 2: return {77, 120, 37, 255};
    case 3: return {115, 120, 37, 255};
    case 4: return {120, 93, 37, 255};
    case 5: return {120, 73, 37, 255};
    default: return {0, 0, 0, 255};
    }
}

std::string panelMessage(int id)
{
    return cardMessage(id);
}

// Entry of a graded list for a value from 0 to 1; empty for an empty list.
std::string gradedText(const std::vector<std::string>& list, double value)
{
    // An empty list has to leave here: n - 1 would be -1, and std::clamp is undefined when its
    // upper bound lies below its lower one.
    if (list.empty())
        return {};
    const int n = static_cast<int>(list.size());
    // The range is cut into n equal steps. With four entries 0.6 gives 0.6 / 0.25 = 2.4, so entry
    // 2; a value of exactly 1 gives 4 and is clamped to 3, and a negative one is clamped to 0.
    const int entry = std::clamp(static_cast<int>(std::floor(value / (1.0 / n))), 0, n - 1);
    return cardText(list[static_cast<std::size_t>(entry)]);
}

// The region's title; a settlement whose culture has no title for its level goes by its name alone.
std::string panelTitle(const WorldRegion& region)
{
    std::string title;
    // A missing title must not end the drawing of the panel, so the exception leaves the title
    // empty and the settlement's name is tried below.
    try {
        title = describeWorldRegionTitle(region);
    } catch (const std::out_of_range&) {
    }
    // Ids below 1 mean no settlement; such a region keeps its empty title. The faction lock is
    // taken here and released on return, before drawRegionPanel takes it again for the statistics.
    if (title.empty() && region.settlementId >= 1) {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        title = cardText(std::as_const(factions).getSettlement(region.settlementId).name);
    }
    return title;
}

bool pointerIn(const Kelvane::Rect& box, glm::vec2 pointer)
{
    return box.contains(pointer);
}

} // namespace

// Shortens an amount for the narrow statistic box. The limits are exclusive and the result is
// rounded: 1,340,000 gives 1.3M, 45,600 gives 46K, exactly 1,000,000 gives 1000K and exactly 1,000
// is written in full. Negative amounts pass both limits and are also written in full.
std::string settlementWealthText(std::int64_t wealth)
{
    const double w = static_cast<double>(wealth);
    if (wealth > 1000000)
        return fmt::format("{:.1f}{}", w / 1000000.0, "M");
    if (wealth > 1000)
        return fmt::format("{:.0f}{}", w / 1000.0, "K");
    return fmt::format("{:.0f}{}", w, "");
}

// Moves on the explorations that drawResourceGrid has started and marks the finished resources as
// discovered. A progress of 0 means idle, a value between 0 and 1 is running, and one past 1 is
// finished. The key is the resource's position in the selected region's list.
void WorldMapScreen::advanceDiscoveries(float elapsedMs)
{
    bool finished = false;
    for (auto& [entry, progress] : discoveryProgress)
        if (progress > 0.0f && progress < 1.0f) {
            // A full exploration takes one second: starting from 0.01, a frame of 16 ms adds
            // 0.016, and the end comes after about 990 ms.
            progress += elapsedMs / 1000.0f;
            finished = finished || progress > 1.0f;
        }
    if (!finished)
        return;
    // The write lock is needed only when something has finished, so ordinary frames return above
    // without taking it.
    WorldWriteLock guard(regionListLock());
    WorldRegions& regions = RegionMap::instance().worldRegions;
    for (auto& [entry, progress] : discoveryProgress) {
        if (progress <= 1.0f)
            continue;
        // Reset before the checks below, so an entry whose region or resource can't be found goes
        // back to idle instead of being tried again every frame.
        progress = 0.0f;
        if (!regions.containsRegion(selectedRegion))
            continue;
        std::vector<NamedCount>& resources = regions.getRegion(selectedRegion).features.entries;
        // The position was noted when the exploration began, so it is checked against the list as
        // it is now.
        if (entry >= 0 && entry < static_cast<int>(resources.size()))
            resources[static_cast<std::size_t>(entry)].flag = true;
    }
}

// Lays out and draws the whole panel, and as its last step measures how far it can scroll. It
// draws nothing when no known region is selected. The font is switched for the title and the biome
// line and has to be put back each time, because the line height read from it spaces the rest.
void WorldMapScreen::drawRegionPanel(Kelvane::Renderer& renderer)
{
    WorldRegion region;
    {
        // The region is copied so that the lock ends with this block; drawStatusIcons,
        // drawResourceGrid and the drawing in between then run without it being held here.
        WorldReadLock guard(regionListLock());
        const WorldRegions& regions = RegionMap::instance().worldRegions;
        // Region 0 is a region like any other: -1 is none.
        if (selectedRegion < 0 || !regions.containsRegion(selectedRegion))
            return;
        region = regions.getRegion(selectedRegion);
    }
    const std::string title = panelTitle(region);
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& L = sidePanel;
    renderer.drawTexture(L, assets.getUiImage(kPanelFrameImage), 20.2f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    drawStatusIcons(renderer);
    // What scrolls is cut to this area. It leaves 35 units free at the bottom and 12 at the top,
    // where the title and the status icons stand: at a scale of 2 that is 70 and 24 pixels.
    const Kelvane::Rect clip(L.x(), std::floor(L.y() + 35.0f * s), L.width, std::floor(L.height - 47.0f * s));
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kPanelTitleFont);
    Kelvane::TextLabel titleLabel(title, kPanelTitleColour, 0);
    titleLabel.wrapWidth = static_cast<int>(std::max(1.0f, L.width - 14.0f * s));
    const glm::vec2 titleAt(std::floor(L.x() + 7.0f * s), std::floor(L.y() + L.height - 10.0f * s));
    // Above the clip of what scrolls, as the status icons.
    const Kelvane::Rect titleArea = renderer.drawText(titleLabel, titleAt, 20.3f);
    renderer.setCurrentFont(previousFont);
    const float line = static_cast<float>(renderer.getFontHeight());
    const Kelvane::Color text = assets.getColor(1);
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // A wrapped title pushes the content down by its full height, and an empty one still takes a
    // line. With the title at 500, two lines of 12 and a scale of 2, the content starts at 500 -
    // 24 - 4 = 472.
    glm::vec2 cursor(titleAt.x, std::floor(titleAt.y - std::max(titleArea.height, line) - 2.0f * s));

    // A negative year marks a region that has not been visited.
    const bool visited = region.lastVisitYear >= 0;
    // The year is shown two higher than it is stored, so a stored 0 is passed to the message as 2.
    const auto visitLine = [&](Kelvane::TextLabel& label) {
        label.appendColorLine(fmt::format("{}: {}", panelMessage(579),
                                          formatCardMessage(338, region.lastVisitYear + 2, region.lastVisitDay)),
                              assets.getColor(4));
    };
    if (region.settlementId >= 1) {
        FactionRegistry& factions = FactionRegistry::instance();
        // Held to the end of this branch, because settlement and statistics are references into
        // the registry and drawSettlementBuildings also reads building definitions while it draws.
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared},
                           {factions.lock, LockMode::Shared},
                           {BuildingRegistry::instance().lock, LockMode::Shared}};
        const Faction& settlement = std::as_const(factions).getSettlement(region.settlementId);
        const FactionStatistics& statistics = std::as_const(factions).getSettlementStatistics(region.settlementId);
        const Kelvane::Rect first =
            drawStatisticBox(renderer, std::to_string(settlementAdults(statistics)), 0,
                             clip);
        drawStatisticBox(renderer, std::to_string(statistics.military), 1, clip);
        drawStatisticBox(renderer, settlementWealthText(settlement.wealth), 2, clip);
        const Kelvane::Rect last = drawSettlementBuildings(renderer, settlement, first, clip);
        // Without buildings the returned rectangle has no height, and the divider goes below the
        // statistic boxes instead of below the last row of the grid.
        const float bottom = last.height > 0.0f ? last.y() : first.y() - 5.0f * s;
        const Kelvane::Rect divider =
            drawDivider(renderer, {L.x(), std::floor(bottom - 2.0f * s - line)}, L, 0.0f);
        renderer.setCurrentFont(kPanelSmallFont);
        Kelvane::TextLabel biome(cardText(biomeDisplayName(region.biome)), kPanelTitleColour, 0);
        const float smallLine = static_cast<float>(renderer.getFontHeight());
        const glm::vec2 biomeAt(titleAt.x, std::floor(divider.y() - 3.0f * s - smallLine));
        renderer.drawTextAt(biome, biomeAt, clip, 20.4f);
        renderer.setCurrentFont(previousFont);
        cursor.y = std::floor(biomeAt.y - (line - 2.0f * s));
    } else {
        Kelvane::TextLabel lines("", text, 0);
        // State 0 is a location the player has not found. It is treated as plain land here, so the
        // panel doesn't give it away.
        const bool special = !region.specialLocation.empty() && region.specialLocationState != 0;
        if (special) {
            const SpecialLocation& location = LocationDatabase::instance().getSpecialLocation(region.specialLocation);
            const auto& tiers = MessageDatabase::instance().locationDifficulties;
            // A difficulty without an entry in the messages leaves the label with an empty value.
            const auto tier = tiers.find(location.difficulty);
            lines.appendLine(fmt::format("{}: ", panelMessage(339)));
            lines.appendColorText(tier == tiers.end() ? std::string() : cardText(tier->second),
                                  tierColour(location.difficulty));
            lines.appendLine(fmt::format("{}: ", panelMessage(452)));
            // State 3 is the finished one. The last visit is shown for a special location only
            // then; in states 1 and 2 it is left out even if the region was visited.
            const bool done = region.specialLocationState == 3;
            lines.appendColorText(panelMessage(done ? 453 : 454), assets.getColor(done ? 3 : 4));
            if (done && visited)
                visitLine(lines);
        } else if (visited) {
            visitLine(lines);
        }
        if (!lines.text.empty()) {
            const Kelvane::Rect area = renderer.drawTextAt(lines, cursor, clip, 20.4f);
            // The same cases in which visitLine was called above; the two have to change together,
            // or the tooltip would hang on another line.
            if (visited && (!special || region.specialLocationState == 3)) {
                // The visit is the last line of the block, so the strip covers only that one. With
                // the block at 400 and three lines of 10, its y is 400 - 30 + 10 = 380.
                const Kelvane::Rect strip(cursor.x, std::floor(cursor.y - area.height + line), std::floor(100.0f * s),
                                          line);
                if (pointerIn(strip, pointer) && clip.contains(pointer))
                    drawTooltipBox(renderer, strip, panelMessage(580));
            }
            cursor.y = std::floor(cursor.y - area.height + line - 5.0f * s);
            if (special) {
                const Kelvane::Rect divider = drawDivider(renderer, cursor, L, 0.0f);
                cursor.y = std::floor(divider.y() - 3.0f * s - line);
            }
        }
    }

    const RegionMap& map = RegionMap::instance();
    // At least 1, since the coordinates below divide by it. Regions are numbered row by row: on a
    // map 64 wide, region 200 is shown as [8, 3].
    const int side = std::max(1, map.worldRegions.size);
    const MessageDatabase& messages = MessageDatabase::instance();
    Kelvane::TextLabel facts("", text, 0);
    facts.appendLine(fmt::format("{}: {}", panelMessage(499), cardText(biomeDisplayName(region.biome))));
    facts.appendLine(fmt::format("{}: [{}, {}]", panelMessage(372), selectedRegion % side, selectedRegion / side));
    facts.appendLine(fmt::format("{}: {}", panelMessage(572), panelMessage(region.riverEdges.empty() ? 454 : 453)));
    facts.appendLine(fmt::format("{}: {}", panelMessage(373), gradedText(messages.temperatures, region.temperature)));
    facts.appendLine(fmt::format("{}: {}", panelMessage(374), gradedText(messages.precipitations, region.moisture)));
    facts.appendLine(fmt::format("{}:", panelMessage(375)));
    const Kelvane::Rect factsArea = renderer.drawTextAt(facts, cursor, clip, 20.4f);
    // The foot of the last line of facts, which heads the resource grid; the cells hang down from
    // here.
    const float gridTop = std::floor(cursor.y - factsArea.height + line);
    const float lastBottom = drawResourceGrid(renderer, clip, gridTop);
    const Kelvane::Rect divider = drawDivider(renderer, {L.x(), std::floor(lastBottom - 2.0f * s - line)}, L, 0.0f);

    // The panel scrolls by what hangs below its clip, recomputed while it rests at its end.
    if (std::floor(sidePanelScroll.getOffset()) == 0.0f) {
        // With the clip ending at 100, the divider at 60 and a scale of 2, the range is 100 - (60
        // - 10) = 50. Content that fits gives 0. Scrolled content has moved up and would measure
        // too short, which is why the offset must be at 0.
        const float range = std::max(0.0f, std::floor(clip.y() - (divider.y() - 5.0f * s)));
        if (range != sidePanelScroll.range) {
            sidePanelScroll.range = range;
            sidePanelScroll.offset = 0.0f;
            sidePanelScroll.updateHandle();
        }
    }
}

// Draws the icons that apply to the selected region in the panel's upper right corner and returns
// how many there were. The region must exist, since it is looked up here without a check;
// drawRegionPanel has made sure of that before calling.
int WorldMapScreen::drawStatusIcons(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& L = sidePanel;
    const Kelvane::TileSheet& icons = assets.getTileSheet(kPanelIconSheet);
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    int slot = 0;
    // Places are filled from the right, and only a drawn icon takes one, so a condition that fails
    // leaves no gap. At a scale of 2 the first icon starts 26 pixels from the right edge and the
    // second 48.
    const auto icon = [&](int cell, const std::string& tooltip) {
        const Kelvane::Rect box(std::floor(L.x() + L.width - (13.0f + 11.0f * static_cast<float>(slot)) * s),
                                std::floor(L.y() + L.height - 10.0f * s), std::floor(10.0f * s), std::floor(10.0f * s));
        renderer.drawTile(box, icons, cell, 20.3f, 1.0f, Kelvane::WHITE);
        if (box.contains(pointer))
            drawTooltipBox(renderer, box, tooltip);
        ++slot;
    };
    if (selectedRegion == playerRegion())
        icon(5, panelMessage(476));
    int settlementId = 0;
    {
        WorldReadLock guard(regionListLock());
        settlementId = RegionMap::instance().worldRegions.getRegion(selectedRegion).settlementId;
    }
    const bool person = playerEntityId != 0 && manager->has<Persona>(playerEntityId);
    if (settlementId >= 1 && person && manager->getComponent<Persona>(playerEntityId).value1 == settlementId)
        icon(6, panelMessage(477));
    if (settlementId >= 1 && playerEntityId != 0) {
        // Food shortage is shown only to a player with a passive for it; an empty name means none
        // was found.
        const Passive famine = SkillDatabase::instance().findPassiveWithEffect(*manager, playerEntityId,
                                                                               PassivePropertyKind::FamineDisplay,
                                                                               kWeaponTypeAny);
        if (!famine.name.empty()) {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldReadLock guard(factions.lock);
            const FactionStatistics& statistics = std::as_const(factions).getSettlementStatistics(settlementId);
            // Each inhabitant counts for 100 food: a population of 250 needs 25,000, so 24,999
            // brings up the icon and 25,000 does not. The long long factor keeps the product of a
            // large population from overflowing an int.
            const long long mouths = 100LL * statistics.population;
            if (static_cast<long long>(statistics.availableFood) < mouths)
                icon(15, formatCardMessage(638, MessageDatabase::instance().getMessage(592).text,
                                           statistics.availableFood, mouths));
        }
    }
    return slot;
}

// Draws one of the three boxes in the row below the title and returns its rectangle, from which
// the rest of a settlement's content is placed. The index picks the column, the icon and the
// tooltip message together, so the three orders have to agree.
Kelvane::Rect WorldMapScreen::drawStatisticBox(Kelvane::Renderer& renderer, const std::string& label, int index,
                                               const Kelvane::Rect& clip)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& L = sidePanel;
    const Kelvane::Texture& image = assets.getUiImage(kStatisticBoxImage);
    // The 20 units are the margins of 7 on both sides and two gaps of 3. In a panel 200 wide at a
    // scale of 1 each box is 60 wide, and they start at 7, 70 and 133.
    const float width = (L.width - 20.0f * s) / 3.0f;
    const float height = std::floor(static_cast<float>(image.height) * s);
    // The scroll offset enters the settlement's layout here: the buildings, divider, biome and
    // facts are placed from this box and so move with it.
    const Kelvane::Rect box(std::floor(L.x() + 7.0f * s + static_cast<float>(index) * (3.0f * s + width)),
                            std::floor(std::floor(sidePanelScroll.getOffset()) + L.y() + L.height - 30.0f * s), width,
                            height);
    renderer.drawTexture(box, image, 20.3f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s, clip);
    const Kelvane::TileSheet& icons = assets.getTileSheet(kPanelIconSheet);
    renderer.drawTile(Kelvane::Rect(std::floor(box.x() + 2.0f * s), std::floor(box.y() + 2.0f * s),
                                    std::floor(static_cast<float>(icons.tileWidth) * s),
                                    std::floor(static_cast<float>(icons.tileHeight) * s)),
                      icons, index, 20.4f, 1.0f, Kelvane::WHITE, clip);
    Kelvane::TextLabel text(label, assets.getColor(1), 2);
    const float line = static_cast<float>(renderer.getFontHeight());
    renderer.drawTextAt(text,
                        {std::floor(box.x() + box.width - 4.0f * s), std::floor(box.y() + box.height / 2.0f - line / 2.0f)},
                        clip, 20.4f);
    Kelvane::InputManager* input = manager->inputManager;
    if (input && box.contains(interfacePointer(*input)))
        drawTooltipBox(renderer, box, panelMessage(376 + index));
    return box;
}

// Draws a heading and a grid with one cell for each kind of building, its number in a badge. It
// returns the last cell drawn, or an untouched rectangle when there was none, which the caller
// recognises by its height. The caller must hold the faction and building locks, as none are taken
// here.
Kelvane::Rect WorldMapScreen::drawSettlementBuildings(Kelvane::Renderer& renderer, const Faction& settlement,
                                                      const Kelvane::Rect& box, const Kelvane::Rect& clip)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& L = sidePanel;
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kPanelSmallFont);
    const float line = static_cast<float>(renderer.getFontHeight());
    Kelvane::TextLabel heading(panelMessage(365), assets.getColor(1), 0);
    renderer.drawTextAt(heading, {box.x(), box.y() - line - 3.0f * s}, clip, 21.4f);
    renderer.setCurrentFont(previousFont);
    // Sorted by id, so the cells keep the same order from frame to frame.
    std::map<std::string, int> counts;
    try {
        counts = settlementBuildingCounts(settlement);
    } catch (const std::out_of_range&) {
        // A building without a record is left out of the grid rather than ending the panel.
    }
    const Kelvane::TileSheet& sheet = assets.getTileSheet(kPanelBuildingSheet);
    const Kelvane::TileSheet& borders = assets.getTileSheet(kPanelBuildingBorderSheet);
    const float cw = static_cast<float>(sheet.tileWidth), ch = static_cast<float>(sheet.tileHeight);
    const float u = (cw + 3.0f) * s;
    // At least one column, because the cell's place is found by dividing by this. Tiles 16 wide at
    // a scale of 2 take 38 pixels with their gap, so a panel 400 wide holds 384 / 38 = 10.
    const int columns = std::max(1, static_cast<int>((L.width - 8.0f * s) / std::max(1.0f, std::floor(u))));
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const Kelvane::Texture& badge = assets.getUiImage(kBadgeImage);
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    Kelvane::Rect last;
    int j = 0;
    for (const auto& [id, count] : counts) {
        const float column = static_cast<float>(j % columns), row = static_cast<float>(j / columns);
        // The rectangle's y is its lower edge, so even the first row lies a full cell below the
        // heading, hence row + 1.
        const Kelvane::Rect cell(std::floor(box.x() + column * u),
                                 box.y() - 3.0f * s - line - std::floor((row + 1.0f) * (ch + 3.0f) * s),
                                 std::floor(cw * s), std::floor(ch * s));
        const BuildingDefinition& definition = buildings.getBuildingDefinition(id);
        renderer.drawTile(cell, assets.getBuildingTileSheet(id), definition.image, 20.4f, 1.0f, Kelvane::WHITE, clip);
        const Kelvane::Rect frame(std::floor(cell.x() - s), std::floor(cell.y() - s),
                                  static_cast<float>(borders.tileWidth) * s, static_cast<float>(borders.tileHeight) * s);
        // The clip is tested too, so that a cell scrolled out of the visible area doesn't answer
        // to the pointer.
        const bool hovered = frame.contains(pointer) && clip.contains(pointer);
        renderer.drawTile(frame, borders, hovered ? 1 : 0, 20.5f, 1.0f, Kelvane::WHITE, clip);
        if (hovered)
            drawBuildingTooltip(renderer, definition, frame, {}, false);
        const Kelvane::Rect badgeBox(std::floor(cell.x() + cell.width - 7.0f * s), std::floor(cell.y() - s),
                                     std::floor(8.0f * s), std::floor(line + s));
        renderer.drawTexture(badgeBox, badge, 20.6f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s, clip);
        Kelvane::TextLabel number(std::to_string(count), Kelvane::WHITE, 1);
        renderer.drawTextAt(number, {badgeBox.x() + badgeBox.width / 2.0f, badgeBox.y() + badgeBox.height / 2.0f - line / 2.0f},
                            clip, 20.7f);
        last = cell;
        ++j;
    }
    return last;
}

// Draws the region's resources in rows downward from top and returns the lower edge of the last
// row, or top itself when there are none. Undiscovered ones lie under a cover, and this is also
// where a click on one starts its exploration.
float WorldMapScreen::drawResourceGrid(Kelvane::Renderer& renderer, const Kelvane::Rect& clip, float top)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& L = sidePanel;
    // Copied, so that the lock isn't held through the drawing and the clicks. A position in this
    // list is the key in discoveryProgress, so the order must stay that of the region's own list.
    std::vector<NamedCount> resources;
    {
        WorldReadLock guard(regionListLock());
        resources = RegionMap::instance().worldRegions.getRegion(selectedRegion).features.entries;
    }
    const Kelvane::TileSheet& items = assets.getTileSheet(kPanelItemSheet);
    // Item pictures are enlarged by whole steps only, which keeps their pixels even: scales of 2
    // and 3 both give 2, a scale of 4 gives 3.
    const float k = std::ceil(s / 1.5f);
    const float w = static_cast<float>(items.tileWidth) * k, h = static_cast<float>(items.tileHeight) * k;
    const float x0 = std::floor(L.x() + 0.05f * L.width);
    const float pitch = std::floor(4.0f * k + w);
    const int q = std::max(1, static_cast<int>(std::floor(0.9f * L.width)) / std::max(1, static_cast<int>(pitch)));
    // The width left over by whole columns is shared among them. At a scale of 2 with tiles 16
    // wide, pitch is 40; a panel 420 wide offers 378, which makes 9 columns of 42, so each gets 2
    // pixels more: 5 + 32 + 2 = 39.
    const float columnPitch = 2.5f * s + w + (0.9f * L.width / static_cast<float>(q) - pitch);
    const float rowPitch = 4.0f * s + h;
    const float line = static_cast<float>(renderer.getFontHeight());
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    const Kelvane::Texture& badge = assets.getUiImage(kBadgeImage);
    const Kelvane::Texture& slotImage = assets.getUiImage(1);
    const Kelvane::TileSheet& unknown = assets.getTileSheet(kUnexploredSheet);
    const EntityDatabase& definitions = EntityDatabase::instance();
    float lastBottom = top;
    for (std::size_t j = 0; j < resources.size(); ++j) {
        const NamedCount& resource = resources[j];
        const int index = static_cast<int>(j);
        const Kelvane::Rect cell(std::floor(x0 + static_cast<float>(index % q) * columnPitch),
                                 top - static_cast<float>(index / q + 1) * rowPitch, w, h);
        lastBottom = cell.y();
        const bool hovered = cell.contains(pointer) && clip.contains(pointer);
        const nlohmann::json& definition = definitions.getDefinitionJson(resource.name);
        int rarity = 0;
        // The definition may lack the item block or the rarity, or hold another type there; each
        // case leaves 0 instead of throwing. The picture below is read in the same way.
        if (const auto item = definition.find("item"); item != definition.end() && item->is_object())
            if (const auto r = item->find("rarity"); r != item->end() && r->is_number_integer())
                rarity = r->get<int>();
        Kelvane::Color slotColour = rarityColour(rarity);
        slotColour.a = hovered ? 140 : 90;
        renderer.drawTexture(cell, slotImage, 20.2f, slotColour, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, clip);
        int picture = 0;
        if (const auto item = definition.find("item"); item != definition.end() && item->is_object())
            if (const auto image = item->find("image"); image != item->end() && image->is_number_integer())
                picture = image->get<int>();
        renderer.drawTile(cell, assets.getItemTileSheet(resource.name), picture, 20.3f, 1.0f, Kelvane::WHITE, clip);
        // The item's own tooltip is kept for discovered resources; an undiscovered one gets the
        // text about exploring further down.
        if (resource.flag && hovered)
            drawDefinitionTooltip(definition, cell, renderer, {});
        const Kelvane::Rect badgeBox(std::floor(cell.x() + cell.width - 7.0f * s), std::floor(cell.y() - s),
                                     std::floor(8.0f * s), std::floor(line + s));
        renderer.drawTexture(badgeBox, badge, 20.6f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s, clip);
        Kelvane::TextLabel number(std::to_string(resource.limit), Kelvane::WHITE, 1);
        renderer.drawTextAt(number, {badgeBox.x() + badgeBox.width / 2.0f, badgeBox.y() + badgeBox.height / 2.0f - line / 2.0f},
                            clip, 20.7f);
        if (resource.flag)
            continue;
        const auto found = discoveryProgress.find(index);
        const float progress = found == discoveryProgress.end() ? 0.0f : found->second;
        // The cover has frames 0 to 14 and lies over the badge and number as well. A progress of
        // 0.5 gives 0.5 / 0.0714, so frame 7; the minimum holds the last frame when progress has
        // run past 1.
        renderer.drawTile(cell, unknown, std::min(14, static_cast<int>(std::floor(progress / 0.0714f))), 20.8f, 1.0f,
                          Kelvane::WHITE, clip);
        // A resource already being explored offers no tooltip and takes no click, so the time
        // can't be charged twice.
        if (!hovered || progress != 0.0f)
            continue;
        // A player without needs is not held back by them. The passive is looked up only if the
        // needs allow exploring, and without it the answer is no again.
        bool may = true;
        if (manager->has<Consumer>(playerEntityId)) {
            const Consumer& needs = manager->getComponent<Consumer>(playerEntityId);
            may = needs.hungerStage < kNeedBarredCounter && needs.thirstStage < kNeedBarredCounter;
        }
        if (may)
            may = SkillDatabase::instance()
                      .findPassiveWithEffect(*manager, playerEntityId, PassivePropertyKind::ResourceDiscovery,
                                             kWeaponTypeAny)
                      .hasProperty(PassivePropertyKind::ResourceDiscovery);
        drawTooltipBox(renderer, cell, formatCardMessage(may ? 102 : 101, static_cast<int>(kExploreMinutes)));
        if (may && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            WorldClock::instance().advance(kExploreMinutes);
            // Not 0, which means idle: advanceDiscoveries moves only values above it.
            discoveryProgress[index] = 0.01f;
            // Using up the press keeps the same click from being taken again by code that asks for
            // it later.
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            playMenuSound(kExploreSound);
        }
    }
    return lastBottom;
}
