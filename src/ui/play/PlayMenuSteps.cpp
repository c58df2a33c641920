/*
 * Turns the layout that the open game menu holds into points a scripted run can click. The lookups
 * go through playShownMenu first, then check that the wanted tab is the current one, reach its
 * screen, and return the centre of the target only if it has a size or lies inside its clip area.
 * Nothing is clicked or remembered here, so a point holds only for the layout it was read from:
 * ask again after a click, a scroll or a change of tab. To reach something on another tab, click
 * playMenuTabPoint first and let the menu lay itself out.
 */
#include "ui/play/PlayMenuSteps.h"

#include "Kelvane/map/PathFinding.h"
#include "core/maps/RegionMap.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/history/WorldLocks.h"
#include "data/world/RegionListLock.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/hud/ActionBarSlots.h"
#include "ui/items/EquipmentSlotFigure.h"
#include "ui/skills/SkillsScreen.h"
#include "ui/knowledge/KnowledgeScreen.h"
#include "ui/menu/GameMenuSystem.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

// Finds the menu among the manager's systems by type. The first one found decides: if it is closed
// the result is null and no later system is looked at. The manager keeps ownership, so callers use
// the pointer at once and do not store it.
GameMenuSystem* playShownMenu()
{
    for (const auto& system : Manager::instance().systems)
        if (auto* menu = dynamic_cast<GameMenuSystem*>(system.get()))
            return menu->menuOpen ? menu : nullptr;
    return nullptr;
}

} // namespace

std::optional<glm::vec2> playMenuTabPoint(int tab)
{
    GameMenuSystem* menu = playShownMenu();
    // The range test has to come before tabSlot, which is then called only with a valid index. A
    // slot without width has not been laid out, and its centre would be no real place to click.
    if (!menu || tab < 0 || tab >= kGameMenuTabCount || menu->tabSlot(tab).width <= 0.0f)
        return std::nullopt;
    return menu->tabSlot(tab).center();
}

std::optional<int> playShownMenuTab()
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu)
        return std::nullopt;
    return menu->currentTab;
}

std::optional<Kelvane::Rect> playMenuClickArea()
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu)
        return std::nullopt;
    // The world map is clicked within its own viewport, which need not match the content panel the
    // other tabs use.
    if (menu->currentTab == static_cast<int>(GameMenuTab::WorldMap))
        return menu->worldMap().mapViewport;
    return menu->contentRect;
}

std::optional<glm::vec2> playBackpackCellPoint(int index)
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::Equipment))
        return std::nullopt;
    auto* tab = dynamic_cast<EquipmentScreen*>(&menu->tab(static_cast<int>(GameMenuTab::Equipment)));
    // A cell size of zero means the backpack has no layout yet. Whether an item lies in the cell
    // is not looked at, so the index alone picks the place.
    if (tab == nullptr || index < 0 || tab->cellSize.x <= 0.0f)
        return std::nullopt;
    // As the tab places its cells: row by row, moved by the scroll.
    const Kelvane::Rect placed = inventoryCellRect(tab->cellSize, index, tab->backpackPanelRect);
    // Only y moves with the scroll. As y counts upwards, a positive offset lifts the cell: a
    // centre at y 200 with an offset of 60 is clicked at 260.
    const glm::vec2 centre{placed.center().x, placed.center().y + tab->backpackScroll.getOffset()};
    // The centre decides, so a cell cut by the panel's edge still counts while its middle is
    // visible.
    if (!tab->backpackContentRect.contains(centre))
        return std::nullopt;
    return centre;
}

std::optional<glm::vec2> playEquipmentLetGoPoint()
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::Equipment))
        return std::nullopt;
    auto* tab = dynamic_cast<EquipmentScreen*>(&menu->tab(static_cast<int>(GameMenuTab::Equipment)));
    // A negative selection means nothing is held, so there is nothing to let go of.
    if (tab == nullptr || tab->selection < 0 || tab->statsPanelRect.width <= 0.0f)
        return std::nullopt;
    return tab->statsPanelRect.center();
}

std::optional<glm::vec2> playSkillsBarSlotPoint(int column)
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::Skills))
        return std::nullopt;
    auto* tab = dynamic_cast<SkillsScreen*>(&menu->tab(static_cast<int>(GameMenuTab::Skills)));
    if (tab == nullptr || tab->actionBarRect.width <= 0.0f)
        return std::nullopt;
    // The tab draws its bar at a third less than the interface's scale.
    const float t = GlobalSettings::instance().getUiScale() / 1.5f;
    // The slot squares depend on the scale, so t must match the one the tab draws with, or the
    // point drifts further off with each column. At an interface scale of 1.5, t is 1.
    return actionBarSlotSquares(tab->actionBarRect, t, column).inner.center();
}

WorldMapScreen* playShownWorldMap()
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::WorldMap))
        return nullptr;
    return &menu->worldMap();
}

// Regions are numbered row by row, so the player's number is split into column and row, shifted,
// and joined again. With 10 regions a side, region 34 is column 4, row 3; dx 2 and dy -1 lead to
// column 6, row 2, which is region 26.
std::optional<glm::vec2> playWorldMapRegionPoint(int dx, int dy)
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::WorldMap))
        return std::nullopt;
    const int side = RegionMap::instance().worldRegions.size;
    const int from = menu->worldMap().playerRegion();
    if (side <= 0 || from < 0)
        return std::nullopt;
    const int column = from % side + dx;
    const int row = from / side + dy;
    // Column and row are tested separately because a column past the edge would still join to a
    // valid number: column 10 in row 3 gives 40, the start of row 4. Offsets do not wrap round the
    // world's edge here.
    if (column < 0 || row < 0 || column >= side || row >= side)
        return std::nullopt;
    return playWorldMapRegionPoint(row * side + column);
}

std::optional<glm::vec2> playWorldMapRegionPoint(int region)
{
    GameMenuSystem* menu = playShownMenu();
    // The region is checked before its tile is asked for, so a number outside the world gives
    // nothing.
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::WorldMap) ||
        !RegionMap::instance().worldRegions.containsRegion(region))
        return std::nullopt;
    WorldMapScreen& map = menu->worldMap();
    const Kelvane::Rect tile = map.regionTile(region);
    if (!map.mapViewport.contains(tile.center()))
        return std::nullopt;
    return tile.center();
}

// Tries the regions around the player in order, dropping unsuitable ones by cheap tests before
// running a path search for each of the rest. A distance below 1 is refused, since the player's
// own region is no destination.
std::optional<glm::vec2> playWorldMapFreeRegionPoint(int distance)
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::WorldMap) || distance < 1)
        return std::nullopt;
    WorldMapScreen& map = menu->worldMap();
    // Held until the function returns, because the search keeps references into the region list
    // throughout.
    WorldReadLock regionGuard(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    const int side = world.size;
    const int from = map.playerRegion();
    if (side <= 0 || !world.containsRegion(from))
        return std::nullopt;
    // Biomes 1 to 3 count as sea and are never offered as a destination.
    const auto sea = [&world](int region) {
        const int biome = world.getRegion(region).biome;
        return biome >= 1 && biome <= 3;
    };
    // The path search may ask about cells outside the world; those read as biome 0 instead of
    // reaching getRegion.
    const Kelvane::CellBiome biomeOf = [&world](int cell) {
        return world.containsRegion(cell) ? world.getRegion(cell).biome : 0;
    };
    // Looks only at the square within `distance` of the player, clipped to the world. With 10
    // regions a side, region 34 and distance 2, that is rows 1 to 5 and columns 2 to 6.
    for (int row = std::max(from / side - distance, 0); row <= std::min(from / side + distance, side - 1); ++row)
        for (int column = std::max(from % side - distance, 0); column <= std::min(from % side + distance, side - 1);
             ++column) {
            const int region = row * side + column;
            const WorldRegion& held = world.getRegion(region);
            if (sea(region) || held.settlementId > 0 || !held.specialLocation.empty())
                continue;
            std::vector<int> path;
            Kelvane::findGridPath(Kelvane::GridPathGraph{}, path, side, biomeOf, from, region,
                                  world.settings.horizontalWrap, world.settings.verticalWrap, 10000,
                                  Kelvane::kLandCellsOnly);
            // The path counts both its ends and starts with the destination, so a walk of 3
            // regions has 4 entries. Nearer regions give shorter paths and are skipped. The size
            // test comes first, which keeps front() from being called on an empty path.
            if (static_cast<int>(path.size()) != distance + 1 || path.front() != region)
                continue;
            const Kelvane::Rect tile = map.regionTile(region);
            // A suitable region out of view does not end the search; a later one may be visible.
            if (map.mapViewport.contains(tile.center()))
                return tile.center();
        }
    return std::nullopt;
}

std::optional<glm::vec2> playWorldMapButtonPoint(int key)
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::WorldMap))
        return std::nullopt;
    const auto button = menu->worldMap().buttons.find(key);
    // A key without a button, a disabled button and one without a size all give nothing.
    if (button == menu->worldMap().buttons.end() || button->second.disabled || button->second.bounds.width <= 0.0f)
        return std::nullopt;
    return button->second.bounds.center();
}

std::optional<glm::vec2> playRecipeCellPoint(const std::string& name)
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::Crafting))
        return std::nullopt;
    auto* crafting = dynamic_cast<CraftingScreen*>(&menu->tab(menu->currentTab));
    // The recipe grid is looked up only in crafting mode, and a list that is not an array holds no
    // recipes.
    if (!crafting || crafting->mode != CraftingScreen::kCraftingMode || !crafting->recipeList.is_array())
        return std::nullopt;
    for (std::size_t k = 0; k < crafting->recipeList.size(); ++k) {
        const nlohmann::json& shown = memberOrNull(crafting->recipeList[k], "name");
        // An entry without a text name is passed over but still takes up its cell, so k stays the
        // grid position. The type is tested before get_ref, which throws on a mismatch.
        if (!shown.is_string() || shown.get_ref<const std::string&>() != name)
            continue;
        const Kelvane::Rect cell = crafting->gridCell(static_cast<int>(k));
        // The first recipe of that name settles the answer: scrolled out of view, it gives nothing
        // and no later one is tried.
        if (!crafting->listClip.contains(cell.center()))
            return std::nullopt;
        return cell.center();
    }
    return std::nullopt;
}

std::optional<std::size_t> playPickerEntryIndex(const std::vector<PickerEntry>& entries, const std::string& definition,
                                                bool buy)
{
    // If entry 0 is carried and entry 1 comes from a stock, both of the wanted definition, `buy`
    // gives 1 and a plain pick gives 0.
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].definition == definition && !(buy && entries[k].source == PickerSource::Carried))
            return k;
    return std::nullopt;
}

std::optional<glm::vec2> playPickerCellPoint(const std::string& definition, bool buy)
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::Crafting))
        return std::nullopt;
    auto* crafting = dynamic_cast<CraftingScreen*>(&menu->tab(menu->currentTab));
    if (!crafting)
        return std::nullopt;
    // The entry's position in the list is also its cell number, so the index must come from the
    // full, unfiltered list.
    const std::optional<std::size_t> k = playPickerEntryIndex(crafting->pickerEntries(), definition, buy);
    if (!k)
        return std::nullopt;
    const Kelvane::Rect cell = crafting->pickerCell(static_cast<int>(*k));
    if (!crafting->pickerClip.contains(cell.center()))
        return std::nullopt;
    return cell.center();
}

std::optional<glm::vec2> playCraftButtonPoint()
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::Crafting))
        return std::nullopt;
    auto* crafting = dynamic_cast<CraftingScreen*>(&menu->tab(menu->currentTab));
    if (!crafting || crafting->shownWorkButton.width <= 0.0f)
        return std::nullopt;
    return crafting->shownWorkButton.center();
}

std::optional<glm::vec2> playOrderCancelPoint(int row)
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::Crafting))
        return std::nullopt;
    auto* crafting = dynamic_cast<CraftingScreen*>(&menu->tab(menu->currentTab));
    // Rows count from 1 for the caller and from 0 for orderCancelButton, so row 1 asks for button
    // 0 and the last valid row equals the number of orders.
    if (!crafting || row < 1 || static_cast<std::size_t>(row) > crafting->playerOrders.size())
        return std::nullopt;
    const Kelvane::Rect cancel = crafting->orderCancelButton(row - 1);
    if (!crafting->ordersClip.contains(cancel.center()))
        return std::nullopt;
    return cancel.center();
}

namespace {

// Shared check for the knowledge lookups below; null covers a closed menu, another tab and a
// screen of another type.
KnowledgeScreen* playShownKnowledge()
{
    GameMenuSystem* menu = playShownMenu();
    if (!menu || menu->currentTab != static_cast<int>(GameMenuTab::Knowledge))
        return nullptr;
    return dynamic_cast<KnowledgeScreen*>(&menu->tab(menu->currentTab));
}

} // namespace

std::optional<glm::vec2> playKnowledgeRowPoint(int row)
{
    KnowledgeScreen* knowledge = playShownKnowledge();
    // The row counts within what was drawn, not within the whole list, so the same number can mean
    // another entry after a scroll.
    if (!knowledge || row < 0 || row >= static_cast<int>(knowledge->drawnRows.size()))
        return std::nullopt;
    return knowledge->drawnRows[static_cast<std::size_t>(row)].center();
}

std::optional<glm::vec2> playKnowledgeSearchPoint()
{
    KnowledgeScreen* knowledge = playShownKnowledge();
    if (!knowledge || knowledge->searchRect.width <= 0.0f)
        return std::nullopt;
    return knowledge->searchRect.center();
}

// Snaps a rough point to the middle of the row that holds it, so that a click lands well away from
// the row's edges.
std::optional<glm::vec2> playKnowledgeRowAround(glm::vec2 point)
{
    KnowledgeScreen* knowledge = playShownKnowledge();
    if (!knowledge)
        return std::nullopt;
    for (const Kelvane::Rect& row : knowledge->drawnRows)
        if (row.contains(point))
            return row.center();
    return std::nullopt;
}

std::optional<glm::vec2> playKnowledgeLinkPoint()
{
    KnowledgeScreen* knowledge = playShownKnowledge();
    if (!knowledge)
        return std::nullopt;
    // A link without rectangles has no place on the screen and is skipped; for one with several,
    // the first is enough to click.
    for (const Kelvane::TextLink& link : knowledge->links)
        if (!link.rects.empty())
            return link.rects.front().center();
    return std::nullopt;
}
