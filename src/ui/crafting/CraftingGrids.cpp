// The left panel of the crafting tab: the recipe grid under its search box and category buttons, or in
// upgrading mode the grid of the player's items that can be improved.

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/crafting/Recipes.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/crafting/RecipeSlotMarks.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/EntityTooltip.h"
#include "ui/tooltips/RecipeTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Lays out, draws and handles clicks in the crafting tab's left panel, as a grid of recipes or of
// upgradable items. refreshRecipeList keeps recipeList in step with the search text, category
// filter and crafter, and drawRecipeGrid shows whatever it last stored. Both grids share the cell
// geometry and listScroll, and fill spare room with empty slots. Clicks change the selection, the
// ingredient slots and the picker's resource filter during drawing. A category button only changes
// the query; the list follows at the next refresh.
constexpr int kGridFrameImage = 143;
constexpr int kSearchFrameSheet = 30;
constexpr int kGridIconSheet = 25;
constexpr int kMagnifierTile = 3;
constexpr int kNotKnownTile = 4;
constexpr int kItemTypeIconSheet = 22;

const Kelvane::Rect kWholeGridImage(0.0f, 0.0f, 1.0f, 1.0f);

} // namespace

// Searches the database only when the text, filter, crafter or known recipes differ from the last
// search. A crafter who is absent or has no Crafter component counts as knowing nothing.
void CraftingScreen::refreshRecipeList()
{
    const int who = crafter();
    static const std::set<std::string> noRecipes;
    const std::set<std::string>& known =
        who != 0 && manager->has<Crafter>(who) ? manager->getComponent<Crafter>(who).knownRecipes : noRecipes;
    const std::string& text = searchBox.text;
    // Kept apart from the other conditions because only a changed query drops the selection
    // further down.
    const bool sameQuery = text == lastSearchText && typeFilter == lastTypeFilter;
    // The array check forces the first search, when the remembered values may already match but no
    // list has been fetched. Known recipes are compared by content, so learning one triggers a new
    // search.
    if (sameQuery && who == lastCrafter && known == lastKnownRecipes && recipeList.is_array())
        return;
    ++recipeSearches;
    recipeList = EntityDatabase::instance().craftableItemsIn(text, known, typeFilter);
    lastKnownRecipes = known;
    lastCrafter = who;
    // A change of crafter or of known recipes alone refreshes the list but keeps the player's
    // selected recipe and picker filter.
    if (sameQuery)
        return;
    lastSearchText = text;
    selectedRecipeId.clear();
    pickerResource.clear();
    pickerResourceType = -1;
    lastTypeFilter = typeFilter;
}

float CraftingScreen::gridSide() const
{
    const float s = GlobalSettings::instance().getUiScale();
    return std::floor(std::ceil(s / 1.5f) * 32.0f);
}

// At scale 2 a panel 400 wide leaves 378 for cells with a pitch of 72, so 5 fit. The result is at
// least 1 because gridCell and gridScrollRange divide by it.
int CraftingScreen::gridColumns() const
{
    const float s = GlobalSettings::instance().getUiScale();
    return std::max(1, static_cast<int>(std::floor((listPanel.width - 11.0f * s) / (4.0f * s + gridSide()))));
}

int CraftingScreen::gridRows() const
{
    const float s = GlobalSettings::instance().getUiScale();
    // May be 0 in a very low panel, unlike the columns, since nothing divides by it. At scale 2 a
    // height of 500 gives 476 / 72, so 6 rows.
    return std::max(0, static_cast<int>(std::floor((listPanel.height - 12.0f * s) / (4.0f * s + gridSide()))));
}

int CraftingScreen::gridCellCount() const
{
    return gridRows() * gridColumns();
}

// Places a cell by its index, left to right, with each further row at a smaller y. The scroll
// offset is added to y, so hit tests and drawing move together.
Kelvane::Rect CraftingScreen::gridCell(int index) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float c = gridSide();
    const float p = 4.0f * s + c;
    const int k = gridColumns();
    const float column = static_cast<float>(index % k);
    const float row = static_cast<float>(index / k);
    const float v = listScroll.getOffset();
    // Leftover width is split evenly on both sides. At scale 2, in a 400 by 500 panel at the
    // origin with 5 columns and no scrolling, index 7 is column 2, row 1, and lands at x 144 + 20
    // + 4 = 168 and y 500 - 28 - 144 = 328.
    return Kelvane::Rect(
        std::floor(column * p + (listPanel.width - p * static_cast<float>(k)) / 2.0f + listPanel.x() + 2.0f * s),
        std::floor(std::floor(v) + listPanel.y() + listPanel.height - 12.0f * s - 2.0f * s - (row + 1.0f) * p), c, c);
}

float CraftingScreen::gridScrollRange(int entries, bool recipeGrid) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float p = 4.0f * s + gridSide();
    const int k = gridColumns();
    const int n = std::max(entries, gridCellCount());
    // The division drops a partly filled last row, and the recipe grid's extra row makes up for
    // it: 32 recipes in 5 columns give 6 + 1 = 7 rows.
    const float rows = static_cast<float>(n / k) + (recipeGrid ? 1.0f : 0.0f);
    const float pitch = recipeGrid ? std::floor(p) : std::floor(4.0f * s + gridSide());
    // Content that fits gives a negative difference, which becomes 0, meaning nothing to scroll.
    return std::max(0.0f, std::floor(rows * pitch + 8.0f * s) - listClip.height);
}

void CraftingScreen::drawSearchBox(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    // Focus takes precedence over hovering, and hovering is tested against the text box's bounds,
    // not the larger frame.
    const int tile = searchBox.focused ? 2 : (searchBox.bounds.contains(pointer) ? 1 : 0);
    renderer.drawTile(searchFrame, assets.getTileSheet(kSearchFrameSheet), tile, 20.2f, s, Kelvane::WHITE);
    const float m = std::floor(10.0f * s);
    renderer.drawTile(Kelvane::Rect(std::floor(3.0f * s + searchFrame.x()),
                                    std::floor(searchFrame.height / 2.0f + searchFrame.y() - 5.0f * s), m, m),
                      assets.getTileSheet(kGridIconSheet), kMagnifierTile, 20.3f, 1.0f, Kelvane::WHITE);
    searchBox.draw(renderer, 20.2f, 1.0f, assets.getColor(1), Kelvane::Rect());
}

void CraftingScreen::drawRecipeGrid(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const int who = crafter();
    const int entries = recipeList.is_array() ? static_cast<int>(recipeList.size()) : 0;
    // At least a full panel of cells is drawn; indices past the last recipe become empty slots.
    const int cells = std::max(entries, gridCellCount());
    const bool clicked = leftClick();
    Kelvane::InputManager* input = inputs();
    for (int i = 0; i < cells; ++i) {
        const Kelvane::Rect cell = gridCell(i);
        // Scrolled out of the panel: nothing to see or click.
        if (cell.y() > listClip.y() + listClip.height || cell.y() + cell.height < listClip.y())
            continue;
        // The clip test matters for a half-scrolled cell, whose hidden part would otherwise react
        // to the pointer outside the panel.
        const bool hovered = cell.contains(pointer) && listClip.contains(pointer);
        const nlohmann::json* recipe = i < entries ? &recipeList[static_cast<std::size_t>(i)] : nullptr;
        const nlohmann::json& id = recipe ? memberOrNull(*recipe, "id") : noRecipe;
        const bool selected = recipe && id.is_string() && id.get_ref<const std::string&>() == selectedRecipeId;
        // Clicking the selected recipe deselects it, and clicking another selects it and checks
        // the slots against its needs. An empty slot leaves the selection alone, but any click in
        // the grid resets the picker filter.
        if (hovered && clicked) {
            if (selected) {
                selectedRecipeId.clear();
            } else if (recipe && id.is_string()) {
                selectedRecipeId = id.get<std::string>();
                validateSlots(*manager, slotNeedsOfRecipe(*recipe), slots);
            }
            pickerResource.clear();
            pickerResourceType = -1;
            clickSound();
        }
        if (!recipe) {
            drawItemSlot(renderer, cell, listClip, 20.3f, hovered, false, 0, false);
            continue;
        }
        // Tested again because the click above may have changed the selection, and the frame
        // should show it in the same draw.
        const bool nowSelected = id.is_string() && id.get_ref<const std::string&>() == selectedRecipeId;
        drawItemImage(*recipe, renderer, cell, 20.7f, Kelvane::WHITE, listClip);
        // Counts the tool searches, which run once per visible recipe on each draw; cells skipped
        // above cost none. The result serves both the slot marks and the tooltip.
        ++toolSearches;
        const std::vector<int> missing = findMissingToolsWithWorkplace(*manager, who, *recipe);
        drawRecipeSlotMarks(*manager, renderer, cell, *recipe, listClip, who, false, missing);
        drawSelectionFrame(renderer, cell, listClip, hovered, nowSelected);
        if (hovered && input && playerEntityId != 0 && manager->has<Equipment>(playerEntityId) &&
            manager->has<Position2D>(playerEntityId)) {
            // The time is based on the player's own equipment and position even when a partner is
            // the crafter, whereas the cooldown below is the crafter's.
            const float minutes = craftingTime(*manager, RegionMap::instance(), playerEntityId, *recipe,
                                               manager->getComponent<Equipment>(playerEntityId),
                                               manager->getComponent<Position2D>(playerEntityId));
            // Stays default-constructed when the crafter has no cooldown for this recipe, and the
            // tooltip receives it either way.
            CrafterEntry cooldown;
            if (who != 0 && manager->has<Crafter>(who) && id.is_string()) {
                const auto& ends = manager->getComponent<Crafter>(who).cooldowns;
                if (auto found = ends.find(id.get<std::string>()); found != ends.end())
                    cooldown = found->second;
            }
            drawRecipeTooltip(renderer, cell, *recipe, missing, minutes, cooldown);
        }
    }
    drawCategoryButtons(renderer, pointer);
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTexture(listPanel, AssetRegistry::instance().getUiImage(kGridFrameImage), 20.2f, Kelvane::WHITE,
                         kWholeGridImage, s);
    setScrollRange(listScroll, gridScrollRange(entries, true));
}

void CraftingScreen::drawItemGrid(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const int who = crafter();
    std::vector<int> items;
    // The list is rebuilt on each draw, so items gained or lost appear without any cache to
    // invalidate.
    if (playerEntityId != 0 && manager->has<Equipment>(playerEntityId))
        items = listUpgradableItems(*manager, manager->getComponent<Equipment>(playerEntityId));
    const int entries = static_cast<int>(items.size());
    const int cells = std::max(entries, gridCellCount());
    const bool clicked = leftClick();
    const float s = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    for (int i = 0; i < cells; ++i) {
        const Kelvane::Rect cell = gridCell(i);
        if (cell.y() > listClip.y() + listClip.height || cell.y() + cell.height < listClip.y())
            continue;
        const bool hovered = cell.contains(pointer) && listClip.contains(pointer);
        const int item = i < entries ? items[static_cast<std::size_t>(i)] : 0;
        if (hovered && clicked) {
            // Item 0 means none. Clicking an empty slot or the selected item deselects, unlike in
            // the recipe grid, where an empty slot keeps the selection.
            selectedItem = item == 0 || item == selectedItem ? 0 : item;
            // Also called with 0, so the slots are updated on deselection as well.
            fillSlotsFromItem(*manager, selectedItem, slots);
            pickerResource.clear();
            pickerResourceType = -1;
            clickSound();
        }
        if (item == 0) {
            drawItemSlot(renderer, cell, listClip, 20.3f, hovered, false, 0, false);
            continue;
        }
        drawItemInSlot(*manager, static_cast<std::uint32_t>(item), renderer, cell, listClip, 20.4f, false, 0, false);
        const int rarity = manager->has<Item>(item) ? manager->getComponent<Item>(item).rarity : 0;
        drawItemSlot(renderer, cell, listClip, 20.3f, hovered, true, rarity, false);
        const std::string& definition = manager->getComponent<Name>(item).definitionId;
        // Asks whether the crafter, who may be a partner, knows the recipe of the item's
        // definition; without a crafter every item gets the mark.
        const bool known = who != 0 && manager->has<Crafter>(who) &&
                           manager->getComponent<Crafter>(who).knownRecipes.count(definition) > 0;
        if (!known) {
            // The mark uses the same stepped scale as the cells. At scale 2 it is 20 wide in a
            // cell of 64, set against the cell's far corner.
            const float u = std::ceil(s / 1.5f);
            const float m = std::floor(u * 10.0f);
            renderer.drawTile(Kelvane::Rect(cell.x() + cell.width - m, cell.y() + cell.height - m, m, m),
                              assets.getTileSheet(kGridIconSheet), kNotKnownTile, 20.5f, u, Kelvane::WHITE, listClip);
        }
        if (hovered)
            drawEntityTooltip(*manager, item, cell, renderer, "", false, false);
    }
    renderer.drawTexture(listPanel, assets.getUiImage(kGridFrameImage), 20.2f, Kelvane::WHITE, kWholeGridImage, s);
    setScrollRange(listScroll, gridScrollRange(entries, false));
}

Kelvane::Rect CraftingScreen::categoryButton(int index) const
{
    const float s = GlobalSettings::instance().getUiScale();
    // The side is a whole multiple of 36 and never less than 36: scale 2 gives 36, scale 5 gives
    // 72.
    const float m = std::floor(std::max(1.0f, std::floor(s / 2.0f)) * 36.0f);
    return Kelvane::Rect(std::floor(searchFrame.x() + searchFrame.width + 10.0f * s + (5.0f * s + m) * static_cast<float>(index)),
                         std::floor(searchFrame.y() + searchFrame.height / 2.0f - m / 2.0f), m, m);
}

// The position in recipeCategories sets both the button's place and its icon tile, so reordering
// the categories requires the same order in the icon sheet.
void CraftingScreen::drawCategoryButtons(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const std::vector<RecipeCategory>& categories = recipeCategories();
    for (std::size_t index = 0; index < categories.size(); ++index)
        drawCategoryButton(renderer, pointer, static_cast<int>(index), categories[index].itemTypes,
                           categories[index].tooltipMessage);
}

void CraftingScreen::drawCategoryButton(Kelvane::Renderer& renderer, glm::vec2 pointer, int index,
                                        const std::vector<int>& itemTypes, int tooltipMessage)
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect button = categoryButton(index);
    // The frame adds 2 scaled units on each side of the button. Buttons are 5 units apart, so
    // neighbouring frames keep about 1 unit between them and the pointer is over one at most.
    const Kelvane::Rect frame(std::floor(button.x() - 2.0f * s), std::floor(button.y() - 2.0f * s),
                              std::floor(button.width + 4.0f * s), std::floor(button.width + 4.0f * s));
    const bool hovered = frame.contains(pointer);
    if (hovered) {
        drawTooltipBox(renderer, frame, MessageDatabase::instance().getMessage(tooltipMessage).text);
        if (leftClick()) {
            // Clicking the active category switches the filter off.
            if (typeFilter == itemTypes)
                typeFilter.clear();
            else
                typeFilter = itemTypes;
            // The search text goes too, so old text does not narrow the new category.
            // refreshRecipeList then sees a changed query and drops the selected recipe.
            searchBox.text.clear();
            searchBox.caret = -1;
            searchBox.textIndex = 0;
            consumeLeft();
            clickSound();
        }
    }
    // Compares only the first item type, so categories need different first types to be told apart
    // here. The empty checks come first because front() on an empty vector is undefined. Running
    // after the click handling, it shows a new filter at once.
    const bool selected = !typeFilter.empty() && !itemTypes.empty() && typeFilter.front() == itemTypes.front();
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTile(frame, assets.getTileSheet(kSearchFrameSheet), selected ? 2 : (hovered ? 1 : 0), 20.5f, s,
                      Kelvane::WHITE);
    renderer.drawTile(button, assets.getTileSheet(kItemTypeIconSheet), index, 20.6f, 1.0f, Kelvane::WHITE);
}
