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
#include "data/history/BuildingInstance.h"
#include "ui/crafting/CancelOrderConfirm.h"
#include "ui/crafting/CraftingSlotModel.h"
#include "ui/menu/MenuTabScreen.h"

struct Crafter;

// Who hands over a unit the picker offers: the player's own pack, or a stock that sells it.
enum class PickerSource { Carried, PartnerFamily, PartnerSettlement, OwnSettlement };

// One cell of the ingredient picker: a carried item, or a definition a stock holds at a price in gold.
struct PickerEntry
{
    PickerSource source = PickerSource::Carried;
    int item = 0;
    std::string definition;
    std::int64_t price = 0;
    // The family or settlement record that sells it.
    int sellerId = 0;
    // Carried items: the slots that already hold it.
    int placed = 0;
};

// A price in hundredths of a gold piece as whole gold, rounded up.
std::int64_t wholeGoldCeil(std::int64_t hundredths);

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
    // An open cancel popup closes, cancelling nothing.
    bool takeEscape() override;

    // The order partner while it crafts, else the player.
    int crafter() const;
    const nlohmann::json& getSelectedRecipe() const;
    // Crafting mode: the selected recipe's slots; upgrading: the selected item's recipe's.
    CraftingSlotNeeds currentSlotNeeds() const;
    void resetSelection();
    void switchMode();
    // Rebuilds the list when the search text, the category filter or the crafter's recipes changed.
    void refreshRecipeList();

    // What the picker offers now, in its order: carried items, the partner family's stock, the partner
    // settlement's, the player's own settlement's. Reads the world under its shared locks.
    std::vector<PickerEntry> pickerEntries() const;
    // One unit from the seller into the player's pack. It is placed first, and only then are gold, the
    // seller's wealth, tally and stock changed; false (nothing changed) when the player cannot pay or
    // carry it, the pack has no room, the seller has no such record or no unit left.
    bool buyIngredient(const std::string& definition, std::int64_t price, PickerSource source, int sellerId);
    // The fee a partner asks in whole gold, saturating: for the selected recipe times the amount, or for
    // improving the selected item once. 0 for the player's own work and for a partner without a family.
    std::int64_t craftingFee(int who) const;
    std::int64_t upgradeFee(int who) const;
    // What the craft button weighs for the selected recipe: too few ingredients placed, the recipe still
    // cooling down (a cooldown that has run out is erased here), the tools the crafter lacks.
    struct CraftChecks
    {
        bool blocked = true;
        bool coolingDown = false;
        std::vector<int> missingTools;
    };
    CraftChecks craftChecks(int who);
    // What the selected recipe still lacks, by name: each empty slot's ingredient or kind of material,
    // then each missing tool; empty when nothing is.
    std::string missingForCraft(const CraftChecks& checks) const;
    // How many one press makes: the slider's amount, but one while an ingredient that does not stack is
    // placed (a single piece is never used for several).
    int batchAmount() const;
    // Every placed entity is still in the player's pack with units for `times` goes.
    bool holdsChosenIngredients(int times) const;
    // A press that passed its checks: the player starts the work, or the partner is handed an order
    // (paid, with the ingredients and, for an upgrade, the item). False when nothing was done.
    bool commitCraft(int who, std::int64_t fee);
    bool commitUpgrade(int who, std::int64_t fee);
    // The player's orders as the building registry holds them now.
    void refreshOrders();
    Kelvane::Rect craftButton(Kelvane::Renderer& renderer) const;
    // Where the craft (order, improve) button was last drawn; empty before.
    Kelvane::Rect shownWorkButton{};
    Kelvane::Rect resumeButton(Kelvane::Renderer& renderer) const;
    Kelvane::Rect resultButton(Kelvane::Renderer& renderer) const;
    Kelvane::Rect workSlot() const;
    Kelvane::Rect orderSlot(int index) const;
    Kelvane::Rect orderCancelButton(int index) const;
    // Below the cancel button: marks the order's crafter for the minimap, or takes the mark off.
    Kelvane::Rect orderTrackButton(int index) const;
    float ordersScrollRange() const;
    Kelvane::Rect goldBox() const;
    Kelvane::Rect carriedWeightBox() const;
    // Where the fee or experience icon stands beside the craft button, for an icon of that side.
    Kelvane::Rect costIcon(Kelvane::Renderer& renderer, float side) const;
    int pickerColumns() const;
    Kelvane::Rect pickerCell(int index) const;
    // The scroll range the picker sets for `entries` cells.
    float pickerScrollRange(int entries) const;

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
    std::vector<CraftingOrder> playerOrders;
    CancelOrderConfirm cancelPopup;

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
    void drawCraftingSide(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawUpgradingSide(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawWorkPanel(Kelvane::Renderer& renderer, glm::vec2 pointer, int who);
    void drawResultPanel(Kelvane::Renderer& renderer, glm::vec2 pointer, int who);
    void drawCraftButton(Kelvane::Renderer& renderer, glm::vec2 pointer, int who, std::int64_t fee);
    void drawUpgradeButton(Kelvane::Renderer& renderer, glm::vec2 pointer, int who, std::int64_t fee);
    void drawWorkButton(Kelvane::Renderer& renderer, const Kelvane::Rect& button, int tile, int caption);
    void drawOrders(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawOrder(Kelvane::Renderer& renderer, glm::vec2 pointer, const CraftingOrder& order, int index);
    // Placements that were used up or no longer fit go; stacks keep as many as they have units.
    void settleSlots();
    bool placeOrder(int who, CraftingOrder order, std::int64_t fee, int times);
    void drawDraggedItem(Kelvane::Renderer& renderer, glm::vec2 pointer);
    void drawPicker(Kelvane::Renderer& renderer, glm::vec2 pointer);
    std::int64_t workFee(int who, const std::string& definition, std::int64_t baseValue) const;
    void drawCostNumber(Kelvane::Renderer& renderer, const Kelvane::Rect& icon, const std::string& text, int colourType,
                        float depth) const;
    void drawFee(Kelvane::Renderer& renderer, int who, std::int64_t fee);
    void drawExperienceHint(Kelvane::Renderer& renderer, int who, int experience);
    void drawCostHints(Kelvane::Renderer& renderer);
    void drawGold(Kelvane::Renderer& renderer);
    void drawCarriedWeight(Kelvane::Renderer& renderer);
    void drawScrolls(Kelvane::Renderer& renderer);
    bool pickerTakesDefinition(const std::string& definition) const;
    bool pickerTakesItem(int item) const;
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
