/*
 * Shows a report on one settlement picked in a drop-down: its buildings, the resources of its
 * region and what it could build next. layout() places the two areas and builds the selector,
 * input() passes the pointer to it, and drawUI() compares the choice with gatheredFor and calls
 * gather() when they differ. gather() fills the report in shown under shared locks; the drawing
 * methods work from that report and go back to the registries for pictures and definitions. Screen
 * y grows upwards, so the report is drawn from the top by lowering a cursor, each block starting
 * below the last cell of the one before.
 */
#include "ui/settlement/SettlementDebugScreen.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementQueries.h"
#include "data/history/WorldLocks.h"
#include "data/locations/BuildingMap.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/BuildingTooltip.h"
#include "ui/tooltips/DefinitionTooltip.h"

namespace {

// Serves twice: tinted with kDebugBadgeTint behind the counts in both grids, and as the background
// of the open drop-down list.
constexpr int kDebugBlankImage = 1;
constexpr int kDebugTrackImage = 110;
constexpr int kDebugHandleImage = 82;
constexpr int kDebugHoverImage = 83;
constexpr int kDebugBoxImage = 102;
constexpr int kDebugWindowImage = 143;
constexpr int kDebugBuildingSheet = 23;
constexpr int kDebugBorderSheet = 24;
constexpr int kDebugItemSheet = 6;
constexpr int kDebugHeadingMessage = 365;
constexpr int kDebugHeadingFont = 1;
// Passed to the food and the wealth query alike, so both lists are worked out over the same number
// of days.
constexpr int kDebugFoodDays = 25;
const Kelvane::Color kDebugTextColour(200, 200, 200, 255);
const Kelvane::Color kDebugBadgeTint(43, 39, 53, 255);

// An unnamed definition shows its id, so that no line is left blank. It takes no lock itself:
// gather() already holds the one on buildings when it gets here.
std::string debugBuildingName(const BuildingRegistry& buildings, const std::string& id)
{
    const BuildingDefinition& definition = buildings.getBuildingDefinition(id);
    return definition.name.empty() ? id : definition.name;
}

std::string debugEntityName(const std::string& id)
{
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(id);
    // find() gives end() for JSON that is not an object too, so an entity without a usable
    // definition falls back to its id instead of throwing.
    const auto name = definition.find("name");
    return name != definition.end() && name->is_string() ? name->get<std::string>() : id;
}

// "1. Farm", then each map the stock pays for with what it places and what it costs.
std::vector<std::string> debugListLines(const BuildingRegistry& buildings, const Faction& settlement,
                                        const std::vector<std::string>& ids)
{
    std::vector<std::string> lines;
    int k = 0;
    for (const std::string& id : ids) {
        lines.push_back(fmt::format("{}. {}", ++k, debugBuildingName(buildings, id)));
        for (const std::string& mapId : buildings.affordableBuildingMaps(id, settlement.resources)) {
            const BuildingMap& map = buildings.getBuildingMap(mapId);
            // Each affordable map gives one line for itself and one for each cost entry. A map
            // that costs two kinds of entity and one resource type therefore adds four lines.
            lines.push_back(fmt::format("- {}", map.name.empty() ? mapId : map.name));
            for (const auto& [entity, count] : map.costByEntity)
                lines.push_back(fmt::format("-- {} x{}", debugEntityName(entity), count));
            for (const auto& [type, amount] : map.costByResourceType)
                lines.push_back(
                    fmt::format("-- {} x{}", MessageDatabase::instance().getResourceType(type), amount));
        }
    }
    return lines;
}

void drawDebugText(Kelvane::Renderer& renderer, const std::string& text, glm::vec2 at, float depth,
                   Kelvane::Color colour = Kelvane::WHITE, int alignment = 0)
{
    // Names come from data, so their markup is escaped and they are drawn letter for letter.
    Kelvane::TextLabel label(Kelvane::escapeMarkup(text), colour, alignment);
    renderer.drawText(label, at, depth, 0.0f, -100.0f, {-1.0f, -1.0f});
}

} // namespace

SettlementDebugScreen::SettlementDebugScreen(Manager& manager) : MenuTabScreen(manager)
{
}

void SettlementDebugScreen::layout(const Kelvane::Rect& area, Kelvane::Renderer&, float)
{
    // The same area keeps the selector as it is, with its choice and focus. reset() blanks content
    // to get past this test at the next layout.
    if (area.x() == content.x() && area.y() == content.y() && area.width == content.width &&
        area.height == content.height)
        return;
    content = area;
    const float W = area.width, H = area.height;
    // The report lies to the right of the list area. With an area 1000 wide and 600 high at 0,0,
    // listArea runs from x 20 to 253 and mainArea from 256 to 982, both from y 18 to 546.
    mainArea = Kelvane::Rect(std::floor(area.x() + W / 3.9f), std::floor(area.y() + 0.03f * H),
                             std::floor(W - W / 3.65f), std::floor(0.88f * H));
    listArea = Kelvane::Rect(std::floor(area.x() + 0.02f * W), std::floor(area.y() + 0.03f * H),
                             std::floor(W / 3.95f - 0.02f * W), std::floor(0.88f * H));
    buildSelector();
}

void SettlementDebugScreen::buildSelector()
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    // Read before settlementSelect is replaced below, since the new widget knows nothing of the
    // old choice.
    const int chosen = settlementSelect.selectedId;
    Kelvane::Scroll dropDown(Kelvane::Rect(0.0f, 0.0f, std::floor(6.0f * s), std::floor(27.0f * s)), false);
    dropDown.setStyle(assets.getUiImage(kDebugTrackImage), assets.getUiImage(kDebugHandleImage),
                      assets.getUiImage(kDebugHoverImage), s, 0.0f, 0.0f);
    Kelvane::OptionMap options;
    {
        // The lock covers just the loop over the settlements and is let go before the widget is
        // built.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        for (const auto& [id, settlement] : factions.settlements)
            options[id] = settlement.name;
    }
    // The box sits at the top left of the list area. At scale 2, with listArea at 20,18 and 233 by
    // 528 in size, it starts at 28,516 and is 140 by 20.
    const Kelvane::Rect box(std::floor(listArea.x() + 4.0f * s),
                            std::floor(listArea.y() + listArea.height - 15.0f * s), std::floor(70.0f * s),
                            std::floor(10.0f * s));
    // This replaces the whole widget, so the scroll bar, background, filtering, choice and focus
    // have to be set again after it.
    settlementSelect = Kelvane::SelectBox(options, box, assets.getUiImage(kDebugBoxImage), kDebugTextColour);
    settlementSelect.setScroll(dropDown);
    settlementSelect.listBackground = assets.getUiImage(kDebugBlankImage);
    settlementSelect.filtering = true;
    // Nothing is chosen until the player chooses; a choice made before a new layout stays.
    settlementSelect.selectById(options.count(chosen) != 0 ? chosen : -1);
    settlementSelect.focused = false;
}

void SettlementDebugScreen::reset()
{
    // The value -1 stands for no choice; drawUI() treats every id of 0 or less that way.
    settlementSelect.selectById(-1);
    settlementSelect.focused = false;
    shown = Report{};
    // Without this, picking the same settlement after reopening would match gatheredFor, and the
    // report would stay blank.
    gatheredFor = 0;
    // The list of settlements is made anew at the next opening.
    content = Kelvane::Rect();
}

void SettlementDebugScreen::input()
{
    Kelvane::InputManager* input = manager->inputManager;
    if (input == nullptr)
        return;
    // Set on every call, because buildSelector() may have put a new widget in place since the last
    // one.
    settlementSelect.setInputManager(input);
    // The callback does nothing because drawUI() reads selectedId itself each frame and reacts to
    // a change there.
    settlementSelect.handleListInput(interfacePointer(*input), [](int, const Kelvane::OptionMap&) {});
}

bool SettlementDebugScreen::stillThere(int settlementId)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    // The cast picks the const overload of getSettlement(). A result with id 0 counts as gone.
    return static_cast<const FactionRegistry&>(factions).getSettlement(settlementId).id != 0;
}

void SettlementDebugScreen::gather(int settlementId)
{
    // The old report is dropped and the choice recorded before any work. An early return below
    // then leaves a blank report, and drawUI() does not call gather() again for the same choice.
    shown = Report{};
    gatheredFor = settlementId;
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    CompanyRegistry& companies = CompanyRegistry::instance();
    // The locks are held to the end of the method, since settlement is a reference into the
    // faction registry and the queries read companies, regions and buildings as well. Shared mode
    // is enough because nothing is changed.
    WorldLockSet locks{{companies.lock, LockMode::Shared},
                       {factions.lock, LockMode::Shared},
                       {regionListLock(), LockMode::Shared},
                       {buildings.lock, LockMode::Shared}};
    const FactionRegistry& readFactions = factions;
    const Faction& settlement = readFactions.getSettlement(settlementId);
    // stillThere() has let go of its lock by now, so the settlement can have vanished between that
    // check and this one.
    if (settlement.id == 0)
        return;
    Report report;
    report.settlementId = settlementId;
    report.stock = settlement.resources;
    const WorldRegions& world = RegionMap::instance().worldRegions;
    // A settlement whose region is not in the world keeps an empty resource list, and
    // drawResourceGrid() then draws no cell.
    if (world.containsRegion(settlement.region))
        report.resources = world.getRegion(settlement.region).features.entries;
    // A settlement whose records the registries lack shows what could be gathered of it.
    try {
        // The counts are stored first, so they stay in the report if one of the later queries
        // throws.
        report.buildings = settlementBuildingCounts(settlement);
        // Collected once and handed to both the food and the wealth query.
        const std::unordered_map<std::string, int> owned = collectSettlementBuildings(settlement);
        const std::vector<std::string> food =
            listBuildableBuildings(settlement, world.regions, buildings.foodList, kDebugFoodDays, {}, owned);
        const std::vector<std::string> wealth = listBuildableBuildings(
            settlement, world.regions, buildings.wealthList, kDebugFoodDays, {}, owned);
        const std::vector<std::string> military = listBuildableCompanyBuildings(
            static_cast<const CompanyRegistry&>(companies).findCompanyOfSettlement(settlementId), settlement,
            buildings.militaryList);
        // Ids are turned into finished lines here, while the registries are locked, so that
        // drawing the lists needs no registry at all.
        report.lists = {{"Food buildings available", debugListLines(buildings, settlement, food)},
                        {"Wealth buildings available", debugListLines(buildings, settlement, wealth)},
                        {"Military buildings available", debugListLines(buildings, settlement, military)}};
    } catch (const std::exception&) {
        // The three titles stay even when a query failed. One failure empties all the lists: if
        // the military query throws, the food and wealth results are dropped too.
        report.lists = {{"Food buildings available", {}},
                        {"Wealth buildings available", {}},
                        {"Military buildings available", {}}};
    }
    // The report is built in a local and moved in at the end, so shown goes from blank to complete
    // in one step.
    shown = std::move(report);
}

void SettlementDebugScreen::drawUI(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    // Drawn before the checks below so that the selector is there even with nothing chosen. With
    // focus it goes to depth 25, above the report's 20.2 to 21.4, so the open list covers the
    // report.
    settlementSelect.draw(renderer, settlementSelect.focused ? 25.0f : 20.3f, s, Kelvane::WHITE,
                          Kelvane::Rect());
    publishHudArea("debug_settlement_selector", settlementSelect.bounds);
    const int chosen = settlementSelect.selectedId;
    // The id test comes first, which spares the lookup and its lock while nothing is chosen.
    if (chosen <= 0 || !stillThere(chosen)) {
        // Forgetting the id as well means that a later choice of the same id gathers again.
        if (gatheredFor != 0) {
            shown = Report{};
            gatheredFor = 0;
        }
        return;
    }
    // The report is a snapshot: counts and stock stay as gathered until another settlement is
    // chosen or the screen is reset.
    if (chosen != gatheredFor)
        gather(chosen);
    // True when gather() found the settlement gone.
    if (shown.settlementId == 0)
        return;
    renderer.drawTexture(mainArea, AssetRegistry::instance().getUiImage(kDebugWindowImage), 20.2f,
                         Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    const float line = static_cast<float>(renderer.getFontHeight());
    // The cursor marks the lower edge of a text line. With mainArea at 256,18 and 528 high, scale
    // 2 and a font height of 16, it starts at 276,502.
    glm::vec2 cursor(std::floor(mainArea.x() + 10.0f * s),
                     std::floor(mainArea.y() + mainArea.height - 14.0f * s - line));
    const Kelvane::Rect lastBuilding = drawBuildingGrid(renderer, cursor);
    // The next block hangs below the lower edge of the last cell. A cell at y 300 with scale 2 and
    // font height 16 gives 300 - 8 - 16 = 276.
    cursor.y = std::floor(lastBuilding.y() - 4.0f * s - line);
    const Kelvane::Rect lastResource = drawResourceGrid(renderer, cursor);
    cursor.y = std::floor(lastResource.y() - 2.0f * s - line);
    // The cursor goes in by reference here, unlike in the grids, so each list continues where the
    // previous one stopped.
    for (const BuildableList& list : shown.lists)
        drawBuildingList(renderer, list, cursor);
}

Kelvane::Rect SettlementDebugScreen::drawBuildingGrid(Kelvane::Renderer& renderer, glm::vec2 cursor)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::TileSheet& pictures = assets.getTileSheet(kDebugBuildingSheet);
    const Kelvane::TileSheet& borders = assets.getTileSheet(kDebugBorderSheet);
    const Kelvane::Texture& blank = assets.getUiImage(kDebugBlankImage);
    const float tw = static_cast<float>(pictures.tileWidth), th = static_cast<float>(pictures.tileHeight);
    const float cellW = std::floor(tw * s), cellH = std::floor(th * s);
    // Cells stand three unscaled pixels apart. For a tile 32 wide at scale 2, across is 70, and a
    // list area 233 wide gives (233 - 16) / 70, so three columns.
    const float across = (tw + 3.0f) * s, down = (th + 3.0f) * s;
    // As narrow as the list area, and never no column at all.
    const int columns =
        std::max(1, static_cast<int>((listArea.width - 8.0f * s) / std::max(1.0f, std::floor(across))));
    const float line = static_cast<float>(renderer.getFontHeight());
    const float titleY = cursor.y - line - 3.0f * s;
    // The current font is state of the renderer, so it is put back after the heading. The line
    // height above was read before the switch and belongs to the normal font.
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kDebugHeadingFont);
    Kelvane::TextLabel heading = MessageDatabase::instance().getMessage(kDebugHeadingMessage);
    heading.color = Kelvane::WHITE;
    renderer.drawText(heading, {cursor.x, titleY}, 21.4f, 0.0f, -100.0f, {-1.0f, -1.0f});
    renderer.setCurrentFont(previousFont);

    Kelvane::InputManager* input = manager->inputManager;
    // With no input manager the pointer is put at -1,-1, outside the menu, so that no cell counts
    // as hovered.
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // With no buildings this line is what gets returned, and the resource grid starts right below
    // the heading.
    Kelvane::Rect last(cursor.x, titleY, 0.0f, line);
    int i = 0;
    for (const auto& [id, count] : shown.buildings) {
        // Cells fill row by row: with three columns, cell 4 lands in column 1 of row 1. The row +
        // 1 below is needed because y is the lower edge of a cell that hangs under the heading.
        const int column = i % columns, row = i / columns;
        ++i;
        const Kelvane::Rect cell(std::floor(static_cast<float>(column) * across + cursor.x),
                                 titleY - std::floor(static_cast<float>(row + 1) * down), cellW, cellH);
        last = cell;
        const Kelvane::Rect border(std::floor(cell.x() - s), std::floor(cell.y() - s),
                                   std::floor(static_cast<float>(borders.tileWidth) * s),
                                   std::floor(static_cast<float>(borders.tileHeight) * s));
        // The pointer is tested against the frame, which starts one scaled pixel outside the
        // picture, so hovering matches the outline that lights up.
        const bool hovered = border.contains(pointer);
        int picture = -1;
        {
            // The definition is a reference into the registry, so it is used only inside this
            // block while the lock is held, the tooltip included. Just the picture number is
            // carried out.
            BuildingRegistry& buildings = BuildingRegistry::instance();
            WorldReadLock guard(buildings.lock);
            const BuildingDefinition& definition = buildings.getBuildingDefinition(id);
            picture = definition.image;
            if (hovered) {
                // Resources listed with an amount of 0 do not count as held. The stock is the one
                // gathered with the report, not the live one.
                std::set<std::string> held;
                for (const auto& [resource, amount] : shown.stock)
                    if (amount > 0.0)
                        held.insert(resource);
                drawBuildingTooltip(renderer, definition, border, held, false);
            }
        }
        renderer.drawTile(cell, assets.getBuildingTileSheet(id), picture, 20.3f, s, Kelvane::WHITE);
        // The badge covers the right-hand fifth of the cell. For a cell 64 wide at x 276 it starts
        // at 327 and is 12 wide.
        const Kelvane::Rect badge(std::floor(cell.x() + cell.width - 0.2f * cell.width), cell.y(),
                                  std::floor(0.2f * cell.width), std::floor(line + s));
        renderer.drawTexture(badge, blank, 20.4f, kDebugBadgeTint);
        drawDebugText(renderer, std::to_string(count),
                      {std::floor(cell.x() + cell.width - s), std::floor(cell.y() + s / 2.0f)}, 20.5f,
                      Kelvane::WHITE, 2);
        renderer.drawTile(border, borders, hovered ? 1 : 0, 20.5f, s, Kelvane::WHITE);
    }
    return last;
}

Kelvane::Rect SettlementDebugScreen::drawResourceGrid(Kelvane::Renderer& renderer, glm::vec2 cursor)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::TileSheet& items = assets.getTileSheet(kDebugItemSheet);
    const Kelvane::Texture& blank = assets.getUiImage(kDebugBlankImage);
    // Rounding up gives items a whole-number zoom: scale 1 gives 1, and scales 2 and 3 both give
    // 2.
    const float u = std::ceil(s / 1.5f);
    const float cellW = static_cast<float>(items.tileWidth) * u,
                cellH = static_cast<float>(items.tileHeight) * u;
    // Kept at 1 or more because it is a divisor in the next step.
    const int pitch = std::max(1, static_cast<int>(4.0f * u + cellW));
    const float usable = 0.9f * listArea.width;
    const int columns = std::max(1, static_cast<int>(usable) / pitch);
    // Spare width is shared out between the columns. With items 16 wide, scale 2 and a list area
    // 233 wide, cellW is 32, pitch 40 and usable 209.7, which makes 5 columns and a spacing of 5 +
    // 32 + 1.94 = 38.94.
    const float across =
        2.5f * s + cellW + (usable / static_cast<float>(columns) - static_cast<float>(pitch));
    const float down = 4.0f * s + cellH;
    const float line = static_cast<float>(renderer.getFontHeight());
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // With no resources the starting point itself is returned, so the lists move up into the free
    // space.
    Kelvane::Rect last(cursor.x, cursor.y, 0.0f, 0.0f);
    const EntityDatabase& entities = EntityDatabase::instance();
    for (std::size_t k = 0; k < shown.resources.size(); ++k) {
        const NamedCount& resource = shown.resources[k];
        const int column = static_cast<int>(k) % columns, row = static_cast<int>(k) / columns;
        const Kelvane::Rect cell(std::floor(static_cast<float>(column) * across + cursor.x),
                                 cursor.y - static_cast<float>(row + 1) * down, cellW, cellH);
        last = cell;
        const nlohmann::json& definition = entities.getDefinitionJson(resource.name);
        // Stays 0 unless the definition has an item object with a whole-number rarity, so
        // incomplete data still gets a slot.
        int rarity = 0;
        if (const auto item = definition.find("item"); item != definition.end() && item->is_object())
            if (const auto r = item->find("rarity"); r != item->end() && r->is_number_integer())
                rarity = r->get<int>();
        const bool hovered = cell.contains(pointer);
        drawItemSlot(renderer, cell, Kelvane::Rect(), 20.2f, hovered, false, rarity, false);
        drawItemImage(definition, renderer, cell, 20.3f, Kelvane::WHITE);
        if (hovered)
            drawDefinitionTooltip(definition, cell, renderer, {});
        const Kelvane::Rect badge(std::floor(cell.x() + cell.width - 0.25f * cell.width), cell.y(),
                                  std::floor(0.25f * cell.width), std::floor(line + s));
        renderer.drawTexture(badge, blank, 20.4f, kDebugBadgeTint);
        drawDebugText(renderer, std::to_string(resource.limit),
                      {std::floor(cell.x() + cell.width - s), std::floor(cell.y() + s / 2.0f)}, 20.5f,
                      kDebugTextColour, 2);
    }
    return last;
}

void SettlementDebugScreen::drawBuildingList(Kelvane::Renderer& renderer, const BuildableList& list,
                                             glm::vec2& cursor)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float step = std::floor(static_cast<float>(renderer.getFontHeight()) + 2.0f * s);
    // What falls below the report's window is left out rather than drawn over the menu's edge.
    const auto fits = [&] { return cursor.y >= mainArea.y() + 2.0f * s; };
    // With mainArea.y at 18 and scale 2 the limit is 22, and a font height of 16 makes the step
    // 20. A line at y 40 is drawn, the next at 20 is not.
    if (fits())
        drawDebugText(renderer, list.title, cursor, 20.3f);
    // The cursor moves down even when the title did not fit, so the lists that follow find no room
    // either.
    cursor.y -= step;
    for (const std::string& text : list.lines) {
        if (!fits())
            break;
        drawDebugText(renderer, text, cursor, 20.3f);
        cursor.y -= step;
    }
}
