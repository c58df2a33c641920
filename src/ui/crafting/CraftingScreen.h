#pragma once
// The crafting tab of the in-game menu. On the left a grid of the recipes the crafter knows, narrowed by
// a search text and by category buttons (in upgrading mode: the player's items that can be improved);
// on the right the chosen recipe's ingredient and magic slots, its result and how many to make. The
// crafter is the player, or the partner the player came to order from while that partner crafts.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/Slider.h"
#include "ui/crafting/CraftingSlotModel.h"
#include "ui/menu/MenuTabScreen.h"

struct Crafter;

// The category buttons beside the search box: the item types each stands for and its tooltip message.
struct RecipeCategory
{
    std::vector<int> itemTypes;
    int tooltipMessage;
};
const std::vector<RecipeCategory>& recipeCategories();

class CraftingScreen : public MenuTabScreen
{
  public:
    static constexpr int kCraftingMode = 0;
    static constexpr int kUpgradingMode = 1;

    explicit CraftingScreen(Manager& manager);

    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float scale) override;
    void reset() override;

    // The order partner while it crafts, else the player.
    int crafter() const;
    const nlohmann::json& getSelectedRecipe() const;
    // Crafting mode: the selected recipe's slots; upgrading: the selected item's recipe's.
    CraftingSlotNeeds currentSlotNeeds() const;
    void resetSelection();
    void switchMode();
    // Rebuilds the list when the search text, the category filter or the crafter's recipes changed.
    void refreshRecipeList();

    // Geometry of the grids and slot rows, as drawn.
    float gridSide() const;
    int gridColumns() const;
    int gridRows() const;
    int gridCellCount() const;
    Kelvane::Rect gridCell(int index) const;
    Kelvane::Rect ingredientSlot(int index) const;
    Kelvane::Rect magicSlot(int index) const;
    Kelvane::Rect resultSlot() const;
    Kelvane::Rect modeButton() const;
    Kelvane::Rect categoryButton(int index) const;
    // The scroll range the recipe grid (or the item grid) sets for `entries` entries.
    float gridScrollRange(int entries, bool recipeGrid) const;

    Kelvane::Rect contentRect{};
    Kelvane::Rect searchFrame{};
    Kelvane::Rect listPanel{};
    Kelvane::Rect listClip{};
    Kelvane::Rect slotsPanel{};
    Kelvane::Rect pickerPanel{};
    Kelvane::Rect pickerClip{};
    Kelvane::Rect ordersPanel{};
    Kelvane::Rect ordersClip{};
    Kelvane::Scroll listScroll;
    Kelvane::Scroll pickerScroll;
    Kelvane::Scroll ordersScroll;
    Kelvane::Slider amountSlider;
    int mode = kCraftingMode;
    Kelvane::InputBox searchBox;
    nlohmann::json recipeList;
    // One blank, so that the first refresh builds the list.
    std::string lastSearchText = " ";
    std::vector<int> lastTypeFilter;
    std::vector<int> typeFilter;
    std::string selectedRecipeId;
    int selectedItem = 0;
    int pickerResourceType = -1;
    std::string pickerResource;
    CraftingSlots slots;
    int heldEntity = 0;
    bool dragging = false;
    float heldTime = 0.0f;
    int hoveredEntity = 0;

    // How often the list was searched and tools were looked for, for the benchmark.
    long long recipeSearches = 0;
    long long toolSearches = 0;

  private:
    void drawModeButton(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawTitles(Kelvane::Renderer& renderer);
    void drawSearchBox(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawRecipeGrid(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawItemGrid(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawCategoryButtons(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawCategoryButton(Kelvane::Renderer& renderer, glm::vec2 pointer, int index,
                            const std::vector<int>& itemTypes, int tooltipMessage);
    void drawSlotRows(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawResourceSlot(Kelvane::Renderer& renderer, glm::vec2 pointer, const std::string& definition, int index,
                          bool preFilled);
    void drawResourceTypeSlot(Kelvane::Renderer& renderer, glm::vec2 pointer, int type, int index,
                              const std::string& builtIn);
    void drawMagicSlot(Kelvane::Renderer& renderer, glm::vec2 pointer, int index, const std::string& builtIn);
    void drawSpareSlot(Kelvane::Renderer& renderer, const Kelvane::Rect& slot);
    void drawResult(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawAmountSlider(Kelvane::Renderer& renderer);
    void drawDraggedItem(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void handleSlotMouse(glm::vec2 pointer);
    void updateSliderBounds(glm::vec2 pointer);
    void togglePickerResource(const std::string& definition);
    void togglePickerType(int type);
    void clickSound() const;
    bool leftClick() const;
    bool rightClick() const;
    void consumeLeft() const;
    void consumeRight() const;
    void rewindScroll(Kelvane::Scroll& scroll) const;
    // Keeps the scroll's view where it stood: an offset at the old range follows the new one.
    static void setScrollRange(Kelvane::Scroll& scroll, float range);
    Kelvane::InputManager* inputs() const;

    std::set<std::string> lastKnownRecipes;
    int lastCrafter = -1;
    const nlohmann::json noRecipe{};
};
