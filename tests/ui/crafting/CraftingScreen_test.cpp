// The crafting tab as the player meets it: the crafter it works for, its modes, the recipe list with its
// search and category buttons, the slot rows of a chosen recipe, the marks on the recipe cells, and its
// texts kept inside their panels at every resolution.

#include <algorithm>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "ui/crafting/CraftingTestSupport.h"
#include "ui/crafting/RecipeSlotMarks.h"
#include "ui/menu/GameMenuSystem.h"
#include "ui/tooltips/CoreModCardSupport.h"

namespace {

constexpr std::uint32_t kCraftSlotFrame = 2000 + 5;
constexpr std::uint32_t kCraftLightSlotFrame = 2000 + 6;
constexpr std::uint32_t kCraftBlankPicture = 2000 + 1;
constexpr std::uint32_t kCraftButtonsSheet = 3000 + 30;
constexpr std::uint32_t kCraftResourceTypesSheet = 3000 + 37;
constexpr std::uint32_t kCraftIconSheet = 3000 + 25;

glm::vec2 centreOf(const Kelvane::Rect& rect)
{
    return {rect.x() + rect.width / 2.0f, rect.y() + rect.height / 2.0f};
}

class CraftingScreenTest : public CraftingTabTest
{
  protected:
    // Queued quads of a texture at one depth whose centre lies in `area`.
    std::vector<Kelvane::QueuedQuad> quadsAt(std::uint32_t texture, float depth, const Kelvane::Rect& area) const
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : quadsIn(texture, depth - 0.001f, depth + 0.001f))
            if (area.contains(centreOf(quad.destination)))
                found.push_back(quad);
        return found;
    }

    std::vector<std::string> listedIds() const
    {
        std::vector<std::string> ids;
        for (const nlohmann::json& entry : tab->recipeList)
            ids.push_back(entry.at("id").get<std::string>());
        return ids;
    }

    int recipeCell(const std::string& id) const
    {
        const std::vector<std::string> ids = listedIds();
        return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    }

    // A creature who crafts and stands by the player, as an order partner.
    int addPartner(const std::string& name, std::set<std::string> recipes)
    {
        const int partner = addCreature({11, 10, 0}, 20.0f, 20.0f);
        manager.addComponent(partner, Name("ct_smith", name, "", "", ""));
        manager.addComponent(partner, Equipment{});
        Crafter crafter;
        crafter.knownRecipes = std::move(recipes);
        manager.addComponent(partner, crafter);
        manager.getComponent<Player>(player).orderPartner = partner;
        return partner;
    }
};

} // namespace

TEST_F(CraftingScreenTest, TheListHoldsTheKnownListableRecipesMatchingTheTextAndTheFilter)
{
    struct ListCase
    {
        const char* text;
        std::vector<int> filter;
        std::vector<std::string> listed;
    };
    // A building (no "item") and a definition that is not craftable are known but never listed.
    const ListCase cases[] = {
        {"", {}, {"ct_apfel", "ct_arrows", "ct_club", "ct_ring", "ct_six"}},
        {"KNOTTED", {}, {"ct_club"}},
        {"Copper", {}, {"ct_ring"}},
        // Letters beyond ASCII compare as they are; the ASCII ones around them ignore case.
        {"ÄPFEL", {}, {"ct_apfel"}},
        {"äpfel", {}, {}},
        {"nothing like it", {}, {}},
        {"", {13}, {"ct_club"}},
        {"r", {15, 12}, {"ct_arrows", "ct_ring"}},
    };
    for (const ListCase& listCase : cases) {
        tab->searchBox.text = listCase.text;
        tab->typeFilter = listCase.filter;
        tab->refreshRecipeList();
        EXPECT_EQ(listedIds(), listCase.listed) << listCase.text;
    }

    // Unchanged text, filter and recipes search nothing again, however many steps run; a learnt recipe
    // rebuilds the list and keeps the selection.
    tab->searchBox.text = "";
    tab->typeFilter = {13};
    tab->refreshRecipeList();
    tab->selectedRecipeId = "ct_club";
    const long long searches = tab->recipeSearches;
    for (int step = 0; step < 7; ++step)
        tab->update(16.6f);
    EXPECT_EQ(tab->recipeSearches, searches);
    playerCrafter().knownRecipes.erase("ct_apfel");
    tab->update(16.6f);
    EXPECT_EQ(tab->recipeSearches, searches + 1);
    EXPECT_EQ(tab->selectedRecipeId, "ct_club");
}

TEST_F(CraftingScreenTest, ACrafterWithoutRecipesGetsTheFrameAndAGridOfEmptySlots)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no recipe known", [&] { playerCrafter().knownRecipes.clear(); }},
        {"no Crafter at all", [&] { manager.removeComponent(player, Kelvane::componentTypeId<Crafter>); }},
    };
    for (const auto& [what, strip] : cases) {
        SCOPED_TRACE(what);
        strip();
        tab->reset();
        drawFrame();
        EXPECT_TRUE(tab->recipeList.empty());
        const int cells = tab->gridCellCount();
        EXPECT_GT(cells, 20);
        EXPECT_EQ(quadsAt(kCraftSlotFrame, 20.3f, tab->listPanel).size(), static_cast<std::size_t>(cells));
        // The titles and the mode button are there all the same.
        EXPECT_TRUE(std::any_of(renderer.texts.begin(), renderer.texts.end(),
                                [](const auto& text) { return text.text == "Recipes"; }));
    }
}

TEST_F(CraftingScreenTest, TheDateStandsBesideTheSundial)
{
    messages.messages[338] = Kelvane::TextLabel("Year {}, day {}", Kelvane::WHITE, 0);
    WorldClock& clock = WorldClock::instance();
    const WorldClock saved = clock;
    clock.year = 12;
    clock.day = 34;
    drawFrame();
    clock = saved;
    const auto date = std::find_if(renderer.texts.begin(), renderer.texts.end(),
                                   [](const auto& text) { return text.text == "Year 12, day 34"; });
    ASSERT_NE(date, renderer.texts.end()) << "the date line under the sundial";
    EXPECT_EQ(date->alignment, 2) << "it ends beside the dial";
    EXPECT_LT(date->position.x, tab->contentRect.x() + tab->contentRect.width);
}

TEST_F(CraftingScreenTest, ClicksSelectAndDeselectRecipesAndANewTextDropsTheSelection)
{
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    driver.frame();
    const Kelvane::Rect club = tab->gridCell(recipeCell("ct_club"));
    driver.click(centreOf(club));
    EXPECT_EQ(tab->selectedRecipeId, "ct_club");
    EXPECT_EQ(sounds, std::vector<int>{33});

    // An empty cell keeps the selection but closes the picker.
    tab->pickerResourceType = 3;
    driver.click(centreOf(tab->gridCell(tab->gridCellCount() - 1)));
    EXPECT_EQ(tab->selectedRecipeId, "ct_club");
    EXPECT_EQ(tab->pickerResourceType, -1);
    EXPECT_EQ(sounds.size(), 2u);

    // The selected cell clicked again lets go of it.
    driver.click(centreOf(club));
    EXPECT_EQ(tab->selectedRecipeId, "");
    driver.click(centreOf(club));
    tab->pickerResource = "ct_log";

    // Typing a search text narrows the grid and drops the selection and the picker.
    driver.click(centreOf(tab->searchBox.bounds));
    driver.type("Ring");
    driver.frame();
    // The list follows on the next update.
    driver.frame();
    EXPECT_EQ(listedIds(), std::vector<std::string>{"ct_ring"});
    EXPECT_EQ(tab->selectedRecipeId, "");
    EXPECT_EQ(tab->pickerResource, "");

    // A category button lifts the text and limits the list to its types.
    driver.click(centreOf(tab->categoryButton(0)));
    driver.frame();
    EXPECT_EQ(tab->searchBox.text, "");
    EXPECT_EQ(listedIds(), std::vector<std::string>{"ct_club"});
}

TEST_F(CraftingScreenTest, CategoryButtonsSetAndLiftTheFilterAndShowWhichIsActive)
{
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    driver.frame();
    const Kelvane::Rect litTile = assets.getTileSheet(30).tileUv(2);
    const auto press = [&](int button) { driver.click(centreOf(tab->categoryButton(button))); };
    const auto litButtons = [&] {
        std::vector<int> lit;
        for (int k = 0; k < 8; ++k)
            for (const Kelvane::QueuedQuad& quad : quadsAt(kCraftButtonsSheet, 20.5f, tab->categoryButton(k)))
                if (quad.uv.x() == litTile.x() && quad.uv.y() == litTile.y())
                    lit.push_back(k);
        return lit;
    };

    tab->searchBox.text = "club";
    press(4);
    EXPECT_EQ(tab->typeFilter, (std::vector<int>{2, 5, 8, 10, 6, 9, 11}));
    press(4);
    EXPECT_TRUE(tab->typeFilter.empty());
    EXPECT_EQ(tab->searchBox.text, "");

    press(2);
    press(3);
    EXPECT_EQ(tab->typeFilter, (std::vector<int>{3, 12}));
    driver.moveTo({5.0f, 5.0f});
    driver.frame();
    EXPECT_EQ(litButtons(), std::vector<int>{3});

    // A filter no button set lights the button of its first type; that button then sets its own.
    tab->typeFilter = {2, 5};
    driver.frame();
    EXPECT_EQ(litButtons(), std::vector<int>{4});
    press(4);
    EXPECT_EQ(tab->typeFilter, (std::vector<int>{2, 5, 8, 10, 6, 9, 11}));

    const std::pair<float, float> sides[] = {{1.0f, 36.0f}, {3.0f, 36.0f}, {4.0f, 72.0f}};
    for (const auto& [scale, side] : sides) {
        settings.scaling = scale;
        EXPECT_EQ(tab->categoryButton(0).width, side) << "scale " << scale;
    }
}

TEST_F(CraftingScreenTest, TheGridsScrollRangeCountsTheRowsOfItsEntries)
{
    // A narrow panel of 7 columns and 2 rows at scale 3 (pitch 76).
    tab->listPanel = Kelvane::Rect(0.0f, 0.0f, 33.0f + 7.0f * 76.0f, 36.0f + 2.0f * 76.0f);
    tab->listClip = Kelvane::Rect(0.0f, 0.0f, tab->listPanel.width, 100.0f);
    ASSERT_EQ(tab->gridColumns(), 7);
    ASSERT_EQ(tab->gridRows(), 2);
    // 40 entries: the recipe grid counts floor(40 / 7) + 1 = 6 rows, the item grid 5.
    EXPECT_EQ(tab->gridScrollRange(40, true), 6.0f * 76.0f + 24.0f - 100.0f);
    EXPECT_EQ(tab->gridScrollRange(40, false), 5.0f * 76.0f + 24.0f - 100.0f);
    // Fewer entries than cells: the cells shown count.
    EXPECT_EQ(tab->gridScrollRange(0, false), 2.0f * 76.0f + 24.0f - 100.0f);
}

TEST_F(CraftingScreenTest, TheCrafterTheModesAndTheAmountSliderBounds)
{
    // A partner without Crafter leaves the player crafting, but the cap on the amount is lifted.
    const int partner = addPartner("Orla", {});
    manager.removeComponent(partner, Kelvane::componentTypeId<Crafter>);
    EXPECT_EQ(tab->crafter(), player);
    manager.addComponent(partner, Crafter{});
    EXPECT_EQ(tab->crafter(), partner);
    manager.removeComponent(partner, Kelvane::componentTypeId<Crafter>);

    const int logs = addIngredient("ct_log", 250);
    struct SliderCase
    {
        const char* what;
        int stack;
        bool partnerSet;
        int minimum;
        int maximum;
    };
    const SliderCase cases[] = {
        {"nothing to make", 0, false, 0, 1},
        {"250 by the player", 250, false, 1, 100},
        {"250 with a partner", 250, true, 1, 250},
    };
    for (const SliderCase& slider : cases) {
        manager.getComponent<Player>(player).orderPartner = slider.partnerSet ? partner : 0;
        manager.getComponent<Stackable>(logs).count = slider.stack;
        select("ct_arrows");
        tab->slots.ingredients[0] = slider.stack > 0 ? logs : 0;
        tab->input();
        EXPECT_EQ(tab->amountSlider.minimum, slider.minimum) << slider.what;
        EXPECT_EQ(tab->amountSlider.maximum, slider.maximum) << slider.what;
    }
    manager.getComponent<Player>(player).orderPartner = 0;

    // A new content panel lays out afresh and empties the search; the same one keeps it.
    host->drawUI(renderer);
    tab->searchBox.text = "club";
    host->drawUI(renderer);
    EXPECT_EQ(tab->searchBox.text, "club");
    tab->layout(Kelvane::Rect(10.0f, 10.0f, 1500.0f, 900.0f), renderer, 3.0f);
    EXPECT_EQ(tab->searchBox.text, "");

    // The mode key twice: back in crafting mode with nothing chosen.
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    select("ct_club");
    tab->typeFilter = {13};
    driver.tap(SDLK_LCTRL);
    EXPECT_EQ(tab->mode, CraftingScreen::kUpgradingMode);
    driver.tap(SDLK_LCTRL);
    EXPECT_EQ(tab->mode, CraftingScreen::kCraftingMode);
    EXPECT_EQ(tab->selectedRecipeId, "");
    EXPECT_TRUE(tab->typeFilter.empty());
}

TEST_F(CraftingScreenTest, TheSlotRowsShowWhatTheRecipeAsksFor)
{
    select("ct_club");
    drawFrame();
    const auto row = [&](std::uint32_t texture, float depth, bool magic) {
        std::vector<int> at;
        for (int k = 0; k < 5; ++k)
            if (!quadsAt(texture, depth, magic ? tab->magicSlot(k) : tab->ingredientSlot(k)).empty())
                at.push_back(k);
        return at;
    };
    // Two logs (their picture, faint while empty), one ore type, two greyed slots; one magic slot, four grey.
    EXPECT_EQ(row(kItemPictures, 20.5f, false), (std::vector<int>{0, 1}));
    EXPECT_EQ(row(kCraftResourceTypesSheet, 20.4f, false), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(quadsAt(kCraftResourceTypesSheet, 20.4f, tab->ingredientSlot(2)).front().color.a, 175);
    std::vector<int> grey;
    for (int k = 0; k < 5; ++k)
        for (const Kelvane::QueuedQuad& quad : quadsAt(kCraftSlotFrame, 20.3f, tab->magicSlot(k)))
            if (quad.color.r == 150)
                grey.push_back(k);
    EXPECT_EQ(grey, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(row(kCraftResourceTypesSheet, 20.4f, true), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(quadsAt(kItemPictures, 20.4f, tab->resultSlot()).empty());

    // A hovered log lights its slots even while they are empty; nothing else is lit.
    tab->hoveredEntity = addIngredient("ct_log", 2);
    drawFrame();
    EXPECT_EQ(row(kCraftLightSlotFrame, 20.3f, false), (std::vector<int>{0, 1}));

    // The type slot opens the picker and closes it; a greyed slot never reacts.
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    driver.run(*host);
    tab->hoveredEntity = 0;
    driver.click(centreOf(tab->ingredientSlot(2)));
    EXPECT_EQ(tab->pickerResourceType, 3);
    driver.click(centreOf(tab->ingredientSlot(0)));
    EXPECT_EQ(tab->pickerResource, "ct_log");
    EXPECT_EQ(tab->pickerResourceType, -1);
    driver.click(centreOf(tab->ingredientSlot(2)));
    driver.click(centreOf(tab->ingredientSlot(2)));
    EXPECT_EQ(tab->pickerResourceType, -1);
    const std::size_t heard = sounds.size();
    for (const Kelvane::Rect& spare : {tab->ingredientSlot(4), tab->magicSlot(3)})
        driver.click(centreOf(spare));
    EXPECT_EQ(tab->pickerResourceType, -1);
    EXPECT_EQ(tab->pickerResource, "");
    EXPECT_EQ(sounds.size(), heard);

    // A right click empties a filled slot.
    const int log = addIngredient("ct_log", 2);
    tab->slots.ingredients[1] = log;
    driver.moveTo(centreOf(tab->ingredientSlot(1)));
    driver.press(3);
    driver.frame();
    driver.release(3);
    driver.frame();
    EXPECT_EQ(tab->slots.ingredients[1], 0);
}

TEST_F(CraftingScreenTest, ARecipeCellShowsItsCooldownToolsAndSelection)
{
    clock.year = 2;
    clock.day = 10;
    clock.minute = 100.0f;
    nlohmann::json cooling = EntityDatabase::instance().getDefinitionJson("ct_club");
    cooling["craftable"]["cooldown"] = 600;
    const Kelvane::Rect cell(100.0f, 100.0f, 64.0f, 64.0f);
    struct MarkCase
    {
        const char* what;
        CrafterEntry end;
        bool overlay;
    };
    const MarkCase cases[] = {
        {"half the cooldown left", {400.0f, 10, 2}, true},
        {"a cooldown run out", {50.0f, 10, 2}, false},
    };
    for (const MarkCase& mark : cases) {
        playerCrafter().cooldowns["ct_club"] = mark.end;
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        drawRecipeSlotMarks(manager, renderer, cell, cooling, Kelvane::Rect(), player, false, {});
        EXPECT_EQ(quadsAt(kCraftLightSlotFrame, 20.4f, cell).size(), 2u) << mark.what;
        const std::vector<Kelvane::QueuedQuad> green = quadsAt(kCraftBlankPicture, 20.45f, cell);
        ASSERT_EQ(green.size(), 1u) << mark.what;
        EXPECT_EQ(green.front().color.g, 238);
        const std::vector<Kelvane::QueuedQuad> red = quadsIn(kCraftBlankPicture, 20.469f, 20.471f);
        ASSERT_EQ(red.size(), mark.overlay ? 1u : 0u) << mark.what;
        if (mark.overlay) {
            EXPECT_EQ(red.front().destination.height, 32.0f);
            EXPECT_EQ(red.front().color.a, 150);
        }
    }

    // A crafter other than the player who lacks the ring's tool: no green, the missing-tools mark.
    const int partner = addPartner("Orla", {"ct_ring"});
    tab->reset();
    manager.getComponent<Player>(player).orderPartner = partner;
    drawFrame();
    const Kelvane::Rect ring = tab->gridCell(0);
    EXPECT_EQ(listedIds(), std::vector<std::string>{"ct_ring"});
    EXPECT_TRUE(quadsAt(kCraftBlankPicture, 20.45f, ring).empty());
    EXPECT_EQ(quadsAt(kCraftIconSheet, 20.7f, ring).size(), 1u);
    // Tools are looked for once per visible recipe cell and frame.
    const long long searches = tab->toolSearches;
    drawFrame();
    EXPECT_EQ(tab->toolSearches, searches + 1);

    // A selected frame wins over a hovered one.
    renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    drawSelectionFrame(renderer, cell, Kelvane::Rect(), true, true);
    EXPECT_EQ(quadsIn(2000 + 24, 20.5f, 20.5f).size(), 1u);
    EXPECT_TRUE(quadsIn(2000 + 23, 20.5f, 20.5f).empty());
}

TEST_F(CraftingScreenTest, ClosingTheMenuResetsTheCraftingTab)
{
    GameMenuSystem menu(manager);
    auto* crafting = dynamic_cast<CraftingScreen*>(&menu.tab(static_cast<int>(GameMenuTab::Crafting)));
    ASSERT_NE(crafting, nullptr);
    crafting->refreshRecipeList();
    crafting->selectedRecipeId = "ct_club";
    crafting->mode = CraftingScreen::kUpgradingMode;
    addPartner("Orla", {"ct_ring"});
    playerCrafter().lastItem = 7;
    menu.closeMenu();
    EXPECT_EQ(crafting->selectedRecipeId, "");
    EXPECT_EQ(crafting->mode, CraftingScreen::kCraftingMode);
    EXPECT_EQ(manager.getComponent<Player>(player).orderPartner, 0);
    EXPECT_EQ(playerCrafter().lastItem, 0u);
}

TEST_F(CraftingScreenTest, EveryCoreRecipeAndALongCraftersNameStayInsideThePanelsAtEveryResolution)
{
    CoreModCards core;
    std::set<std::string> known;
    for (const nlohmann::json* recipe : core.recipes())
        known.insert(recipe->at("id").get<std::string>());
    addPartner(std::string(60, 'W'), known);
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& measuring, glm::vec2 window) {
            CraftingScreen screen(manager);
            screen.searchBox.text = "a";
            screen.update(16.6f);
            screen.layout(CraftingTabHost::menuContent(), measuring, GlobalSettings::instance().getUiScale());
            screen.searchBox.text = "Sword";
            screen.update(16.6f);
            ASSERT_FALSE(screen.recipeList.empty());
            screen.selectedRecipeId = screen.recipeList.front().at("id").get<std::string>();
            screen.drawUI(measuring);
            expectQuadsInWindow(measuring, window);
            const Kelvane::Rect content = CraftingTabHost::menuContent();
            const float headerTop = content.y() + content.height;
            const float headerBottom = screen.listPanel.y() + screen.listPanel.height;
            for (int k = 0; k < 8; ++k) {
                const Kelvane::Rect button = screen.categoryButton(k);
                EXPECT_LE(button.x() + button.width, content.x() + content.width) << k;
                EXPECT_LE(button.y() + button.height, headerTop) << k;
                EXPECT_GE(button.y(), headerBottom) << k;
            }
            EXPECT_GE(screen.searchFrame.y(), headerBottom);
            EXPECT_LE(screen.searchFrame.y() + screen.searchFrame.height, headerTop);
        },
        [&](glm::vec2) {
            CraftingScreen screen(manager);
            MeasuringRenderer measuring;
            measuring.loadFont(0, dejaVuPath, 12);
            screen.layout(CraftingTabHost::menuContent(), measuring, GlobalSettings::instance().getUiScale());
            // The titles stand on their panels' top lines; the mode button, the amount box and the gold
            // and weight boxes hold theirs.
            // The date beside the sundial stands in the header above the panels.
            const Kelvane::Rect content = CraftingTabHost::menuContent();
            const float headerBottom = screen.listPanel.y() + screen.listPanel.height;
            const Kelvane::Rect header(content.x(), headerBottom, content.width,
                                       content.y() + content.height - headerBottom);
            return std::vector<Kelvane::Rect>{screen.modeButton(), screen.searchFrame, screen.listPanel,
                                              screen.slotsPanel,   screen.pickerPanel, screen.ordersPanel,
                                              screen.goldBox(),    screen.carriedWeightBox(), header};
        });
}
