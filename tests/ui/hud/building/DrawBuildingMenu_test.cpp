// The building menu without drawing: the key that opens and closes it, the catalogue of known building
// recipes, picking a building with its slots filled for the player, choosing slot contents, and the
// click on the map that places the construction.

#include "ui/hud/building/DrawBuildingMenu.h"

#include <gtest/gtest.h>

#include "components/Actor.h"
#include "components/Builder.h"
#include "components/Crafter.h"
#include "components/InProgress.h"
#include "components/Player.h"
#include "components/Resource.h"
#include "core/WorldClock.h"
#include "data/world/WorldDatabase.h"
#include "systems/building/ConstructionWork.h"
#include "core/drawing/BuildingViewActive.h"
#include "data/history/BuildingRegistry.h"
#include "data/world/RegionListLock.h"
#include "data/history/FactionRegistry.h"
#include "systems/building/BuildingTestSupport.h"
#include "systems/input/KeyBindings.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/SpriteBatch.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/text/TextTestSupport.h"
#include "ui/LayoutCheck.h"

namespace {

// The action id that pressBuildingKey marks directly, so these tests do not depend on which
// physical key is bound to it.
constexpr GameplayKey kBuildingKey = 14;

// Runs the menu against the building test world with a known set of recipes. Tests act through
// input, update and drawUI and read the menu's public fields. The rectangles used for clicks on
// the menu's own parts are read after a draw.
class BuildingMenu : public BuildingWorld
{
  protected:
    void SetUp() override
    {
        BuildingWorld::SetUp();
        // Collects what loading logs, so the assertion below can print the reason when fewer
        // definitions arrive than were given.
        LogCapture errors;
        auto definitions = entityFixtures({"items.json", "building.json", "building_menu.json"});
        EntityDatabase::instance().loadDefinitions(definitions);
        ASSERT_EQ(EntityDatabase::instance().definitions().size(), definitions.size()) << errors.text();
        laySeenGround("b_floor");
        manager.inputManager = &input;
        give(player, Player{});
        Crafter crafter;
        // Two buildings, an item and an id without a definition, so that the catalogue has
        // something to leave out.
        crafter.knownRecipes = {"m_wall", "m_campfire", "m_pick", "m_unknown"};
        give(player, crafter);
        KeyBindings::instance().clearMarks();
        // Created last, when the definitions, the player's components and the input manager are in
        // place.
        menu = std::make_unique<DrawBuildingMenu>(manager);
    }

    void TearDown() override
    {
        // The menu goes first, while the manager it was built on is still whole.
        menu.reset();
        KeyBindings::instance().clearMarks();
        buildingViewActive = false;
        // The input manager is a member of this class and the manager is not, so the pointer is
        // cleared before its target goes away.
        manager.inputManager = nullptr;
        RegionMap::instance().mouseTile = Kelvane::noPosition;
        BuildingWorld::TearDown();
    }

    // Refers to the live component, so tests both read the state and set it through this.
    int& state() { return manager.getComponent<Player>(player).state; }

    void pressBuildingKey()
    {
        // A new frame first, then the mark, then the menu's input, which reads it. From normal
        // play one call opens the menu; with the menu open it closes it, so a test that wants a
        // fresh opening sets the state to 0 beforehand.
        input.beginFrame();
        KeyBindings::instance().markAction(kBuildingKey);
        menu->input();
    }

    // One frame of the menu over the whole window, drawn under the GPU backend the caller holds: the
    // texts it showed.
    std::vector<ShownText> drawMenu()
    {
        // The renderer lives for this one call, so the texts are returned as a copy. Rectangles
        // and options that the draw leaves in the menu stay there for the test to read.
        MeasuringRenderer measuring;
        measuring.loadFont(0, dejaVuPath, 12);
        measuring.initSpriteBatch();
        const glm::vec2 window(GlobalSettings::instance().resolutionSize());
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        menu->drawUI(measuring);
        measuring.end();
        return measuring.shown;
    }

    // The entry is the place in the player's backpack, and it decides which stack comes last when
    // a slot is filled.
    int stones(int count, std::size_t entry)
    {
        const int item = EntityDatabase::instance().createEntity("t_stone", {3, 3, 0}, manager, 0, 0);
        manager.getComponent<Stackable>(item).count = count;
        carry(player, item, entry);
        return item;
    }

    // An item that carries a resource type, the kind of thing the campfire's second slot accepts.
    int ore(std::size_t entry)
    {
        const int item = makeItem(16);
        Resource resource;
        resource.type = 2;
        give(item, resource);
        carry(player, item, entry);
        return item;
    }

    std::vector<std::string> listed() const
    {
        // Keeps the catalogue's order. A null catalogue, as a closed menu has, gives an empty list
        // because iterating null JSON visits nothing.
        std::vector<std::string> ids;
        for (const nlohmann::json& entry : menu->catalogue)
            ids.push_back(entry.at("id").get<std::string>());
        return ids;
    }

    const nlohmann::json& definition(const std::string& id)
    {
        return EntityDatabase::instance().getDefinitionJson(id);
    }

    // A left click with the pointer away from the panels on the tile.
    void clickTile(Kelvane::GridPosition tile)
    {
        // The tile under the pointer is set by hand, since no camera turns the pointer into a tile
        // here. The button is released after the menu has read the press, so the next click counts
        // as a new one.
        RegionMap::instance().mouseTile = tile;
        input.beginFrame();
        input.pointer = {1500.0f, 100.0f};
        input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        menu->input();
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    }

    Kelvane::InputManager input;
    std::unique_ptr<DrawBuildingMenu> menu;
};

TEST_F(BuildingMenu, TheKeyOpensTheCatalogueOfKnownBuildingsAndClosesFromAnyOtherState)
{
    struct Case
    {
        const char* what;
        int before;
        int after;
    };
    // By the cases' names, 0 is normal play and 6 the building menu. States 31 and 32 do not give
    // up the key, so there the state before and after is the same.
    const Case cases[] = {
        {"normal play opens it", 0, 6},
        {"the open menu closes", 6, 0},
        {"another overlay's state goes back to normal play", 24, 0},
        {"the world map keeps the key", 31, 31},
        {"a conversation keeps the key", 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leftovers are planted before each press, so the checks below prove that they were
        // cleared and not just never set.
        menu->selectedBuilding = "m_wall";
        menu->choices.chosenItems = {{7, 1}};
        buildingViewActive = true;
        state() = c.before;
        pressBuildingKey();
        EXPECT_EQ(state(), c.after);
        // Where the key is left to another view, the menu must not act, so there is nothing
        // cleared to check.
        if (c.before == c.after)
            continue;
        EXPECT_TRUE(menu->selectedBuilding.empty());
        EXPECT_TRUE(menu->choices.chosenItems.empty());
        // Ten slots, with 0 meaning that no item is chosen.
        EXPECT_EQ(menu->choices.slotItems, std::vector<int>(10, 0));
        if (c.after == 6) {
            // Buildings only, in recipe order: no item, nothing unknown.
            EXPECT_EQ(listed(), (std::vector<std::string>{"m_campfire", "m_wall"}));
        } else {
            EXPECT_FALSE(buildingViewActive);
            EXPECT_TRUE(menu->catalogue.is_null());
        }
    }
}

TEST_F(BuildingMenu, AMenuClosedWhileItsSearchIsTypedInLeavesTheKeysToTheGame)
{
    pressBuildingKey();
    ASSERT_EQ(state(), 6);
    // The search box clicked, as its focus leaves it: typing.
    menu->searchBox.setInputManager(&input);
    menu->searchBox.focused = true;
    input.textEntryActive = true;
    // The state is changed from outside, not with the building key, so the menu learns that it was
    // closed only in its next input call. That call has to give up the focus and the text entry,
    // or the game's keys would stay swallowed.
    state() = 0;
    input.beginFrame();
    menu->input();
    EXPECT_FALSE(menu->searchBox.focused);
    EXPECT_FALSE(input.textEntryActive);
    EXPECT_FALSE(input.keyboardCaptured);
}

TEST_F(BuildingMenu, TheCatalogueIsSearchedAgainOnlyWhenTheTextOrTheRecipesChange)
{
    pressBuildingKey();
    ASSERT_EQ(state(), 6);
    menu->pickBuilding(definition("m_wall"));
    ASSERT_EQ(menu->selectedBuilding, "m_wall");

    // The same text and recipes: the list and the pick stay.
    menu->catalogue.push_back(nlohmann::json{{"id", "kept"}});
    // The planted entry matches no recipe, so it would vanish if the list were built again; its
    // survival shows that the refresh did nothing.
    menu->refreshCatalogue(true);
    EXPECT_EQ(listed().back(), "kept");
    EXPECT_EQ(menu->selectedBuilding, "m_wall");

    // A recipe learnt with the menu open: listed, the pick kept.
    manager.getComponent<Crafter>(player).knownRecipes.insert("m_dune_hut");
    menu->refreshCatalogue(true);
    // The new recipe takes its place in the order of the recipe set, between the campfire and the
    // wall, not at the end.
    EXPECT_EQ(listed(), (std::vector<std::string>{"m_campfire", "m_dune_hut", "m_wall"}));
    EXPECT_EQ(menu->selectedBuilding, "m_wall");

    // Typing scrolls back to the start and drops the pick.
    menu->catalogueScroll.range = 80.0f;
    menu->catalogueScroll.offset = 40.0f;
    menu->searchBox.text = "WA";
    // The wall still matches the typed text and stays listed, yet the pick is dropped: a changed
    // text clears it whatever remains in the list.
    menu->refreshCatalogue(true);
    EXPECT_EQ(listed(), (std::vector<std::string>{"m_wall"}));
    EXPECT_TRUE(menu->selectedBuilding.empty());
    EXPECT_EQ(menu->catalogueScroll.getOffset(), 0.0f);
}

TEST_F(BuildingMenu, PickingFillsEverySlotWithTheLastStackThatHoldsEnough)
{
    // The campfire wants 2 stones and 1 piece of ore. Of the stacks of 1, 3 and 2, the first is
    // too small, the other two would do, and the later one wins.
    const int small = stones(1, 0);
    const int first = stones(3, 1);
    const int later = stones(2, 2);
    const int typed = ore(3);
    (void)small;
    (void)first;
    pressBuildingKey();
    menu->pickBuilding(definition("m_campfire"));
    EXPECT_EQ(menu->choices.slotItems[0], later);
    EXPECT_EQ(menu->choices.slotItems[1], typed);
    // Maps an item to the total amount taken from it, so the stack of stones stands with 2 and the
    // ore with 1.
    EXPECT_EQ(menu->choices.chosenItems, (std::map<int, int>{{later, 2}, {typed, 1}}));

    // A second click on the picked entry drops it and every choice.
    menu->pickBuilding(definition("m_campfire"));
    EXPECT_TRUE(menu->selectedBuilding.empty());
    EXPECT_TRUE(menu->choices.chosenItems.empty());
    EXPECT_EQ(menu->choices.slotItems, std::vector<int>(10, 0));
}

TEST_F(BuildingMenu, SlotChoicesReplaceAndReleaseWhatTheSlotHeld)
{
    // The choices are plain data: 41 stands for an item id and no such entity has to exist.
    BuildingChoices choices;
    chooseItemForSlot(choices, 0, 41, 2);
    chooseItemForSlot(choices, 1, 41, 2);
    EXPECT_EQ(choices.chosenItems, (std::map<int, int>{{41, 4}})) << "two slots paid from one stack";
    // Slot 0 lets go of its item before it takes the purchase, so the 4 counted for item 41 drop
    // to the 2 that slot 1 still claims.
    choosePurchaseForSlot(choices, 0, "t_stone", 2);
    EXPECT_EQ(choices.chosenItems, (std::map<int, int>{{41, 2}}));
    EXPECT_EQ(choices.slotItems[0], 0);
    EXPECT_EQ(choices.purchases, (std::map<std::string, int>{{"t_stone", 2}}));
    // The amount must be the one the slot was filled with, because it is subtracted from a shared
    // total. An entry that reaches zero is removed, which is why both maps end up empty.
    releaseSlot(choices, 0, 2);
    releaseSlot(choices, 1, 2);
    EXPECT_TRUE(choices.purchases.empty());
    EXPECT_TRUE(choices.chosenItems.empty());
    EXPECT_EQ(choices.slotPurchases[0], "");
    // Slots out of range change nothing.
    releaseSlot(choices, 10, 1);
    chooseItemForSlot(choices, -1, 41, 1);
    EXPECT_TRUE(choices.chosenItems.empty());
}

TEST_F(BuildingMenu, AClickOnTheMapPlacesThePickedBuildingOnlyWhenEverySlotIsFilled)
{
    const int stack = stones(5, 0);
    pressBuildingKey();
    menu->pickBuilding(definition("m_wall"));
    ASSERT_EQ(menu->choices.slotItems[0], stack);

    struct Case
    {
        const char* what;
        Kelvane::GridPosition tile;
        bool placed;
        int stonesLeft;
    };
    // A wall costs 2 stones, so the stack of 5 goes to 3 and then to 1. The refused click on the
    // occupied tile takes nothing, and the choice stays for the next one. The cases build on each
    // other and cannot be reordered.
    const Case cases[] = {
        {"beside the player", {4, 3, 0}, true, 3},
        {"on a tile with a construction already", {4, 3, 0}, false, 3},
        {"away from the player, the same stack paying again", {9, 9, 0}, true, 1},
        {"the stack no longer holds enough", {10, 9, 0}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The height of the tile's stack before the click; a placed construction adds exactly one
        // layer.
        const std::size_t before = RegionMap::instance().tileAt(c.tile).size();
        clickTile(c.tile);
        EXPECT_EQ(RegionMap::instance().tileAt(c.tile).size(), before + (c.placed ? 1 : 0));
        EXPECT_EQ(manager.getComponent<Stackable>(stack).count, c.stonesLeft);
    }
    const int site = RegionMap::instance().usableEntityAt({4, 3, 0});
    ASSERT_NE(site, 0);
    // The site remembers who ordered it, so the work can be traced back to the player.
    EXPECT_EQ(manager.getComponent<InProgress>(site).orderedBy, static_cast<std::uint32_t>(player));
    EXPECT_TRUE(menu->choices.chosenItems.empty()) << "a spent stack is no longer chosen";
}

// In the raised ("3d") drawing the map draws a tall building as a column of darker copies leaning away
// from the view's centre; its preview must stand the same way, or the placed tower
// jumps away from where the preview showed it. A flat building, or the flat drawing, is one glyph on
// the tile.
TEST_F(BuildingMenu, APreviewIsRaisedAsTheMapWillDrawTheBuilding)
{
    // The tower is the wall with a height of 6 added, so the two differ in that alone when their
    // previews are compared.
    std::map<std::string, nlohmann::json> definitions = EntityDatabase::instance().definitions();
    nlohmann::json tower = definitions.at("m_wall");
    tower["id"] = "m_tower";
    tower["components"].push_back("height");
    tower["height"] = 6;
    tower["glyph"]["frames"][0]["color"] = {120, 90, 60};
    definitions["m_tower"] = tower;
    definitions["m_wall"]["glyph"]["frames"][0]["color"] = {120, 90, 60};
    EntityDatabase::instance().loadDefinitions(definitions);
    stones(5, 0);
    pressBuildingKey();
    AssetRegistry& assets = AssetRegistry::instance();
    // Copied before the two sheets below are added, and assigned back at the end.
    const AssetRegistry::SheetCopies savedSheets = assets.glyphTileSheets;
    Kelvane::Texture glyphs;
    glyphs.id = 77;
    glyphs.width = 64;
    glyphs.height = 64;
    for (const char* id : {"m_tower", "m_wall"})
        assets.glyphTileSheets[id] = Kelvane::TileSheet(glyphs, 4, 4);
    GlobalSettings& settings = GlobalSettings::instance();
    const bool saved3d = settings.graphics3d;
    const glm::ivec2 tileSize = settings.tileDimensions;
    const Kelvane::GridPosition at{12, 12, 0};
    // The tile in world pixels; a preview that is not raised must start exactly at this corner.
    const Kelvane::Rect tile(static_cast<float>(at.x * tileSize.x), static_cast<float>(at.y * tileSize.y),
                             static_cast<float>(tileSize.x), static_cast<float>(tileSize.y));
    struct PreviewCase
    {
        const char* building;
        bool raised3d;
        bool column;
    };
    // Raising takes both a building with a height and the raised drawing: the tower gets a column,
    // while the wall in that mode and the tower in the flat mode each stay a single glyph.
    for (const PreviewCase& c : {PreviewCase{"m_tower", true, true}, PreviewCase{"m_wall", true, false},
                                 PreviewCase{"m_tower", false, false}}) {
        SCOPED_TRACE(testing::Message() << c.building << (c.raised3d ? " raised" : " flat"));
        settings.graphics3d = c.raised3d;
        menu->pickBuilding(definition(c.building));
        ASSERT_EQ(menu->selectedBuilding, c.building);
        RegionMap::instance().mouseTile = at;
        input.beginFrame();
        input.pointer = {1500.0f, 100.0f};
        menu->input();
        Kelvane::RecordingGpuBackend gpu;
        Kelvane::ScopedGpuBackend scope{gpu};
        Kelvane::Renderer renderer;
        renderer.initSpriteBatch();
        Kelvane::Camera2D camera;
        // The tile stands up and to the right of the view's centre.
        camera.view = Kelvane::Rect(tile.x() - 400.0f, tile.y() - 300.0f, 500.0f, 400.0f);
        // The view's centre lies at tile.x - 400 + 250, so 150 pixels left of the tile, and at
        // tile.y - 300 + 200, so 100 below it. A column leaning away from the centre must
        // therefore move by positive amounts on both axes.
        renderer.begin(glm::mat4(1.0f), camera.view);
        menu->drawWorld(renderer, camera);
        std::vector<Kelvane::Glyph> preview;
        // Only quads with the test's own texture belong to the preview; anything else the menu
        // draws in the world is left out.
        for (const Kelvane::Glyph& quad : renderer.spriteBatch->glyphs())
            if (quad.texture == glyphs.id)
                preview.push_back(quad);
        renderer.end();
        ASSERT_FALSE(preview.empty());
        // The copy with the greatest depth value is the top of the column, the one that has moved
        // farthest.
        const auto top = std::max_element(preview.begin(), preview.end(),
                                          [](const Kelvane::Glyph& a, const Kelvane::Glyph& b) { return a.depth < b.depth; });
        // The smaller of the two corners is taken on each axis, so the result does not depend on
        // which way up the quad is stored.
        const glm::vec2 moved(std::min({top->topLeft.x, top->bottomLeft.x}) - tile.x(),
                              std::min({top->topLeft.y, top->bottomLeft.y}) - tile.y());
        if (!c.column) {
            EXPECT_EQ(preview.size(), 1u);
            EXPECT_EQ(moved, glm::vec2(0.0f));
            continue;
        }
        EXPECT_GT(preview.size(), 1u) << "a column under the glyph";
        EXPECT_GT(moved.x, 0.0f) << "leaning away from the centre";
        EXPECT_GT(moved.y, 0.0f);
        // The building's height of 6 is also the most pixels its top may move on either axis.
        EXPECT_LE(std::max(moved.x, moved.y), 6.0f) << "no farther than the building is high";
    }
    settings.graphics3d = saved3d;
    assets.glyphTileSheets = savedSheets;
}

// Work mode stays on after the menu closes, so a player who opens the menu again and picks a building
// is in it without thinking of it: a click where nothing is being built must still place the building,
// and with nothing picked it must say what the mode wants.
TEST_F(BuildingMenu, WorkModeTakesAClickOnlyOnAConstructionUnderWay)
{
    // The first wall takes 2 of the 5 stones, so the cases start from 3.
    const int stack = stones(5, 0);
    pressBuildingKey();
    menu->pickBuilding(definition("m_wall"));
    clickTile({2, 3, 0});
    const int site = RegionMap::instance().usableEntityAt({2, 3, 0});
    ASSERT_NE(site, 0);
    Actor& actor = manager.getComponent<Actor>(player);
    // Clears what placing the first site may have ordered, so a target or an action found later
    // comes from the click under test.
    actor.actionQueue.clear();
    manager.getComponent<Builder>(player).value = 0;
    menu->workMode = true;

    struct Case
    {
        const char* what;
        bool picked;
        Kelvane::GridPosition tile;
        bool placed;
        int stonesLeft;
        int message;
        int workedOn;
    };
    // A workedOn of 0 or -1 means that no work is expected and the mode stays on; a positive value
    // is the site itself. The third case pays 2 stones, which is why the last one finds 1. The
    // last case has to stay last, because it switches the mode off.
    const Case cases[] = {
        {"nothing picked, beside the player, nothing under way", false, {4, 3, 0}, false, 3, 801, 0},
        {"nothing picked, far from the player", false, {9, 9, 0}, false, 3, 801, 0},
        {"a wall picked, beside the player, nothing under way", true, {4, 3, 0}, true, 1, 0, -1},
        {"the construction under way beside the player", false, {2, 3, 0}, false, 1, 0, site},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.picked)
            menu->pickBuilding(definition("m_wall"));
        else
            menu->selectedBuilding.clear();
        // Emptied for each case, so the last message can only belong to this click.
        MessageLog::instance().lines.clear();
        const std::size_t before = RegionMap::instance().tileAt(c.tile).size();
        clickTile(c.tile);
        EXPECT_EQ(RegionMap::instance().tileAt(c.tile).size(), before + (c.placed ? 1 : 0));
        EXPECT_EQ(manager.getComponent<Stackable>(stack).count, c.stonesLeft);
        if (c.message != 0) {
            EXPECT_FALSE(messageText(c.message).empty());
            EXPECT_EQ(lastMessage(), messageText(c.message));
        }
        if (c.workedOn > 0) {
            // Ordering work has two effects, the builder's target and a queued action, and both
            // are checked.
            EXPECT_EQ(manager.getComponent<Builder>(player).value, static_cast<std::uint32_t>(c.workedOn));
            ASSERT_FALSE(actor.actionQueue.empty());
            EXPECT_FALSE(menu->workMode) << "the work is ordered";
        } else {
            EXPECT_TRUE(menu->workMode);
        }
    }
}

TEST_F(BuildingMenu, ABuildingOfAnotherLandIsRefusedWithItsLandsNamed)
{
    stones(5, 0);
    // The recipe is known and there are stones enough, which leaves the land as the reason for the
    // refusal.
    manager.getComponent<Crafter>(player).knownRecipes.insert("m_dune_hut");
    pressBuildingKey();
    menu->pickBuilding(definition("m_dune_hut"));
    clickTile({4, 3, 0});
    EXPECT_EQ(RegionMap::instance().usableEntityAt({4, 3, 0}), 0);
    // Searching backwards from position 0 tests for a prefix: the message must begin with text
    // 593, and the names of the lands may follow.
    EXPECT_EQ(lastMessage().rfind(MessageDatabase::instance().getMessage(593).text, 0), 0u) << lastMessage();
}

// Stairs down finished by the player reach a level made as the region's caves are: from the settings
// the region was made with, walls of its rock over its cave floor, the wall on the stair's tile gone.
// The button that sends the player to work tells so in one sentence of its own, not two words glued
// from other texts.
TEST_F(BuildingMenu, TheWorkButtonsTooltipSaysWhatAClickDoes)
{
    pressBuildingKey();
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    // The first draw lays out the button; before it there is no rectangle to point at.
    drawMenu();
    ASSERT_GT(menu->workButton.width, 0.0f);
    input.beginFrame();
    const glm::vec2 over = menu->workButton.center();
    // The pointer's y counts from the bottom of the window and the menu's from the top, so it is
    // turned over: in a window 900 high, a button at 200 is pointed at with 700.
    input.pointer = {over.x, GlobalSettings::instance().resolutionSize().y - over.y};
    menu->input();
    const std::string wanted = MessageDatabase::instance().getMessage(745).text;
    ASSERT_FALSE(wanted.empty());
    std::vector<std::string> texts;
    // The tooltip appears only in a draw that follows the input call, hence the second one.
    for (const ShownText& shown : drawMenu())
        texts.push_back(shown.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << testing::PrintToString(texts);
}

TEST_F(BuildingMenu, StairsDownMakeTheLevelBelowFromTheRegionsOwnSettings)
{
    std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    // Regions and map settings are shared objects, so both are copied before the cases overwrite
    // them.
    const std::vector<WorldRegion> savedRegions = regions;
    WorldDatabase& worlds = WorldDatabase::instance();
    const auto savedSettings = worlds.mapSettings;
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, std::string>> settings;
        bool made;
        std::string floor;
    };
    const Case cases[] = {
        {"the settings the region was made with", {{1, "b_rock"}, {2, "b_floor"}}, true, "b_floor"},
        {"no settings for the biome", {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        worlds.mapSettings.clear();
        // Both settings are for biome 7 and differ in id and floor. The region names id 2, so a
        // lookup by biome alone could take the first and lay b_rock as the floor.
        for (const auto& [id, floor] : c.settings) {
            ProceduralMapSettings settings;
            settings.id = id;
            settings.biome = 7;
            settings.underground_background = floor;
            settings.underground_wall = "b_rock";
            worlds.addMapSettings(settings);
        }
        regions.assign(1, WorldRegion{});
        regions[0].biome = 7;
        regions[0].proceduralSettingsId = 2;
        const Kelvane::GridPosition tile{4, 3, 0};
        const int stairs = EntityDatabase::instance().createEntity("b_stairs_down", tile, manager, 0, 0);
        ASSERT_NE(stairs, 0);
        InProgress work;
        work.required = 1.0f;
        manager.addComponent(stairs, work);
        // The stairs need their layer on the map as well as the entity, so that the work queued
        // next finds something on the tile.
        RegionMap::instance().pushLayer(makeTileEntry(manager, stairs), tile);
        ASSERT_TRUE(queueBuildingWork(manager, player, tile));

        LogCapture errors;
        // The update is given five busy intervals, which is enough for the 1.0 of work that the
        // stairs require.
        menu->update(5.0f * WorldClock::instance().busyMinuteInterval);
        EXPECT_FALSE(manager.has<InProgress>(stairs));
        const LocalMap* below = RegionMap::instance().levelAt(-1);
        // Without settings the stairs are still finished, but no level appears below and the log
        // says why.
        ASSERT_EQ(below != nullptr, c.made);
        if (!c.made) {
            EXPECT_NE(errors.text().find("Unable to load settings for biome"), std::string::npos) << errors.text();
            continue;
        }
        const LayerStack& landing = RegionMap::instance().tileAt({4, 3, -1});
        ASSERT_EQ(landing.size(), 2u) << "the cave floor and the far end, the wall gone";
        EXPECT_EQ(landing.front().name, c.floor);
        EXPECT_EQ(landing.back().name, "b_stairs_up");
        // A tile away from the stairs keeps its wall, so just the landing was opened.
        EXPECT_EQ(RegionMap::instance().topLayerAt({8, 8, -1}).name, "b_rock");
        // The level made by this case has to go, or the next one would find it and could not show
        // that none was made.
        RegionMap::instance().clearLevelMaps();
        RegionMap::instance().setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, 0});
    }
    worlds.mapSettings = savedSettings;
    regions = savedRegions;
}

// A settlement of the player's in the player's region, with a yard type of its category.
class BuildingMenuAreas : public BuildingMenu
{
  protected:
    // Extends the menu's set-up with land the player owns. The settlement, the region's link to it
    // and the player's region are set before the menu is opened, and the yard is then put in hand
    // as if picked from the bar.
    void SetUp() override
    {
        BuildingMenu::SetUp();
        BuildingDefinition yard;
        yard.id = "d_yard";
        yard.name = "Yard";
        yard.group = "g_open";
        yard.allowPlayer = true;
        // The smallest area that counts: a drag over 2 x 2 tiles just reaches it.
        yard.minArea = 4;
        // Offered: a type without a limit of its own is offered only where the land sets one.
        yard.max = 4;
        BuildingRegistry::instance().definitions[yard.id] = yard;
        FactionRegistry& factions = FactionRegistry::instance();
        {
            WorldWriteLock guard(factions.lock);
            // Created for the player's own faction, which is what makes the land the player's to
            // lay out.
            Faction& town = factions.createSettlement("Oakford", 0, 0, factions.playerFactionName);
            town.level = 2;
            settlement = town.id;
        }
        std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
        savedRegions = regions;
        regions.assign(1, WorldRegion{});
        regions[0].settlementId = settlement;
        manager.getComponent<Position2D>(player).region = 0;
        pressBuildingKey();
        menu->zoneCategory = "g_open";
        menu->zoneBuilding = "d_yard";
    }

    void TearDown() override
    {
        // The regions and the two registries are put back before the base fixture is taken down,
        // and each lock is released at the end of its block.
        RegionMap::instance().worldRegions.regions = savedRegions;
        {
            WorldWriteLock guard(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        {
            WorldWriteLock guard(BuildingRegistry::instance().lock);
            BuildingRegistry::instance().reset();
        }
        BuildingMenu::TearDown();
    }

    // Pressed on the first tile, held over the others in turn, released on the last.
    void drag(const std::vector<Kelvane::GridPosition>& tiles)
    {
        // One frame per tile, with the button pressed in the first and released in the last.
        // Callers repeat the last tile, so that it is held for a frame before the release. A
        // single tile is a click and gets its release in a frame of its own below.
        input.pointer = {1500.0f, 100.0f};
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            RegionMap::instance().mouseTile = tiles[i];
            input.beginFrame();
            if (i == 0)
                input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
            if (i + 1 == tiles.size() && i > 0)
                input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
            menu->input();
        }
        if (tiles.size() == 1) {
            input.beginFrame();
            input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
            menu->input();
        }
    }

    std::map<unsigned, BuildingInstance> areas()
    {
        // Returns a copy made under the read lock, so the caller can look at it after the lock is
        // gone.
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        return registry.getBuildingsAt(0);
    }

    int settlement = 0;
    std::vector<WorldRegion> savedRegions;
};

TEST_F(BuildingMenuAreas, ADragMarksAnAreaAndAResizeKeepsItsIdWhileOverlapsAndClicksMakeNothing)
{
    drag({{2, 2, 0}});
    EXPECT_TRUE(areas().empty()) << "released on the start tile";
    drag({{2, 2, 0}, {3, 3, 0}, {4, 3, 0}, {4, 3, 0}});
    ASSERT_EQ(areas().size(), 1u);
    // Bound by value on purpose: areas returns a temporary map, and a reference into it would be
    // dead after this line.
    const auto [id, yard] = *areas().begin();
    EXPECT_EQ(yard.definitionId, "d_yard");
    EXPECT_EQ(yard.footprint.x(), 2);
    // Both end tiles belong to the area: x from 2 to 4 gives a width of 3 and y from 2 to 3 a
    // height of 2, so its 6 tiles are above the minimum of 4.
    EXPECT_EQ(yard.footprint.width, 3);
    EXPECT_EQ(yard.footprint.height, 2);
    EXPECT_TRUE(menu->zoneBuilding.empty()) << "made, the type is put down";
    EXPECT_EQ(menu->dragStart, Kelvane::noPosition);

    // Over the yard: red while held, nothing made on release.
    menu->zoneBuilding = "d_yard";
    // The drag runs from 3,1 to 5,4 and so shares the yard's tiles at x 3 and 4, y 2 and 3. It is
    // written out frame by frame because the overlap has to be checked while the button is still
    // held.
    RegionMap::instance().mouseTile = {3, 1, 0};
    input.beginFrame();
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    menu->input();
    RegionMap::instance().mouseTile = {5, 4, 0};
    input.beginFrame();
    menu->input();
    EXPECT_TRUE(menu->areaOverlaps);
    input.beginFrame();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    menu->input();
    EXPECT_EQ(areas().size(), 1u);
    EXPECT_FALSE(menu->areaOverlaps);

    // A click on the yard selects it; a drag then moves it under its own id.
    menu->zoneBuilding.clear();
    // With no type in hand, a click inside an area selects it.
    drag({{3, 2, 0}});
    EXPECT_EQ(menu->selectedZone, id);
    drag({{8, 8, 0}, {9, 9, 0}, {9, 9, 0}});
    ASSERT_EQ(areas().size(), 1u);
    // The same id as before shows that the area was moved, not removed and made anew.
    EXPECT_EQ(areas().begin()->first, id);
    EXPECT_EQ(areas().begin()->second.footprint.x(), 8);
    // The selection is dropped once the move is made; 0 means that no area is selected.
    EXPECT_EQ(menu->selectedZone, 0u);
}

// A click that places nothing says why, and pays nothing: a tile something stands on (a wall, a
// construction under way) or, once the settlement is no longer the player's, a tile inside one of its
// buildings or one the player does not see.
TEST_F(BuildingMenuAreas, AClickThatPlacesNothingSaysWhy)
{
    drag({{6, 6, 0}, {8, 8, 0}, {8, 8, 0}});
    ASSERT_EQ(areas().size(), 1u);
    // The first wall takes 2 of the 9 stones, so each refused click must leave 7.
    const int stack = stones(9, 0);
    menu->pickBuilding(definition("m_wall"));
    ASSERT_EQ(menu->choices.slotItems[0], stack);
    clickTile({4, 4, 0});
    ASSERT_NE(RegionMap::instance().usableEntityAt({4, 4, 0}), 0) << "a construction under way";
    // A finished wall, made without an InProgress component, in contrast to the construction on
    // 4,4.
    const int wall = EntityDatabase::instance().createEntity("m_wall", {5, 5, 0}, manager, 0, 0);
    RegionMap::instance().pushLayer(makeTileEntry(manager, wall), {5, 5, 0});

    struct Case
    {
        const char* what;
        Kelvane::GridPosition tile;
        bool ownSettlement;
        int message;
    };
    const Case cases[] = {
        {"a tile a wall stands on", {5, 5, 0}, true, 756},
        {"a construction under way", {4, 4, 0}, true, 756},
        {"inside a building of a settlement not the player's", {7, 7, 0}, false, 759},
        {"out of sight in a settlement not the player's", {2, 8, 0}, false, 802},
    };
    // Hiding every layer of the stack puts the tile out of the player's sight.
    for (TileLayer& layer : RegionMap::instance().levelAt(0)->stackAt({2, 8, 0}))
        layer.visible = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock guard(factions.lock);
            // The settlement's race decides whose it is; switching it between cases leaves the
            // areas, the region and the stock as they were.
            factions.settlements.at(settlement).race = c.ownSettlement ? factions.playerFactionName : "r_other";
        }
        MessageLog::instance().lines.clear();
        const std::size_t before = RegionMap::instance().tileAt(c.tile).size();
        clickTile(c.tile);
        EXPECT_EQ(RegionMap::instance().tileAt(c.tile).size(), before);
        EXPECT_EQ(manager.getComponent<Stackable>(stack).count, 7);
        EXPECT_EQ(lastMessage(), messageText(c.message));
        EXPECT_FALSE(messageText(c.message).empty());
    }
}

// A slot that names a resource also offers what the settlement holds of it as items; chosen, the
// placement takes it from the settlement and nothing from the player.
TEST_F(BuildingMenuAreas, TheSettlementsItemsOfTheNamedResourceAreChoicesAndPayForThePlacement)
{
    const auto iron = [&](int count) {
        const int item = EntityDatabase::instance().createEntity("t_iron", {3, 3, 0}, manager, 0, 0);
        manager.getComponent<Stackable>(item).count = count;
        return item;
    };
    const int carried = iron(5);
    carry(player, carried, 0);
    const auto heldBySettlement = [&](int count) {
        // The stack is handed over by putting its id among the settlement's items; it is never
        // placed in the player's backpack.
        const int item = iron(count);
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.getSettlement(settlement).items.insert(static_cast<unsigned>(item));
        return item;
    };
    const int theirs = heldBySettlement(3);
    // A stack of 1 that must not be offered, since the slot asks for 2.
    heldBySettlement(1);
    manager.getComponent<Crafter>(player).knownRecipes.insert("m_forge");
    menu->refreshCatalogue(true);
    // A building to place, not an area to mark.
    menu->zoneCategory.clear();
    menu->zoneBuilding.clear();
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    // Takes a point as the menu lays it out, from the top of the window, and turns its y over for
    // the pointer.
    const auto clickAt = [&](glm::vec2 hud) {
        input.beginFrame();
        input.pointer = {hud.x, GlobalSettings::instance().resolutionSize().y - hud.y};
        input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        menu->input();
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    };

    menu->pickBuilding(definition("m_forge"));
    // The player's own stack is picked by default, so choosing the settlement's has something to
    // replace.
    ASSERT_EQ(menu->choices.slotItems[0], carried);
    menu->selectedSlot = 0;
    drawMenu();
    std::vector<int> offered;
    // A settlementItem other than 0 marks a choice from the settlement's items; the carried stacks
    // are passed over here.
    for (const DrawBuildingMenu::ChoiceOption& option : menu->options)
        if (option.settlementItem != 0)
            offered.push_back(option.settlementItem);
    EXPECT_EQ(offered, std::vector<int>{theirs}) << "only a stack holding the slot's amount is offered";
    const auto option = std::find_if(menu->options.begin(), menu->options.end(),
                                     [&](const auto& o) { return o.settlementItem == theirs; });
    ASSERT_NE(option, menu->options.end());
    clickAt(option->square.center());
    EXPECT_EQ(menu->choices.slotSettlementItems[0], theirs);
    EXPECT_EQ(menu->choices.slotItems[0], 0) << "the carried stack is released";
    EXPECT_TRUE(menu->choices.chosenItems.empty());
    drawMenu();

    clickTile({5, 3, 0});
    EXPECT_NE(RegionMap::instance().usableEntityAt({5, 3, 0}), 0);
    // Two of the settlement's 3 are spent and 1 is left, too few for the same slot again, so the
    // choice is cleared after the placement.
    EXPECT_EQ(manager.getComponent<Stackable>(theirs).count, 1);
    EXPECT_EQ(manager.getComponent<Stackable>(carried).count, 5) << "nothing carried was taken";
    EXPECT_EQ(menu->choices.slotSettlementItems[0], 0) << "one left cannot pay for two";
}

// A hamlet just founded (level 1) lays out its first buildings: the category bar is there and a
// building of its level is picked from it to mark an area with.
TEST_F(BuildingMenuAreas, ANewHamletPicksItsFirstBuildingFromTheCategoryBar)
{
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        // The fixture founds the town at level 2; the lowest level is what this test is about.
        factions.getSettlement(settlement).level = 1;
    }
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        // The group of the homes a settlement is laid out with first.
        BuildingGroup base;
        base.id = "base";
        base.name = "Homes";
        registry.groups[base.id] = base;
        // Moving the yard into this group gives the category something to offer at that level.
        registry.definitions.at("d_yard").group = "base";
    }
    menu->zoneCategory = "base";
    menu->zoneBuilding.clear();
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    drawMenu();
    ASSERT_GT(menu->categoryBarRect.width, 0.0f);
    const auto yard = std::find_if(menu->zoneEntries.begin(), menu->zoneEntries.end(),
                                   [](const DrawBuildingMenu::ZoneEntry& e) { return e.id == "d_yard"; });
    ASSERT_NE(yard, menu->zoneEntries.end());
    // The entry is there and also open to be picked; the menu can list a type that is still
    // locked.
    EXPECT_FALSE(yard->locked);
    input.beginFrame();
    const glm::vec2 at = yard->icon.center();
    input.pointer = {at.x, GlobalSettings::instance().resolutionSize().y - at.y};
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    menu->input();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(menu->zoneBuilding, "d_yard");
    // Two by two tiles, exactly the yard's minimum of 4.
    drag({{2, 2, 0}, {3, 3, 0}, {3, 3, 0}});
    EXPECT_EQ(areas().size(), 1u);
}

// On land of two ore seams a mine without a limit of its own may have two areas, and with two laid out
// it cannot be picked again; a shed with neither a limit nor a requirement the land answers is not
// offered; the yard keeps its own limit. What is gathered comes from the land: a clay pit is not
// offered on land without clay, however much clay the stock holds.
TEST_F(BuildingMenuAreas, TheTypeListOffersWhatTheLandAllowsAndCountsTowardsIt)
{
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        BuildingGroup open;
        open.id = "g_open";
        open.name = "Open ground";
        registry.groups[open.id] = open;
        BuildingDefinition mine = registry.definitions.at("d_yard");
        mine.id = "d_mine";
        // A max of -1 means that the type has no limit of its own, so the count allowed has to
        // come from the land.
        mine.max = -1;
        mine.requirements = {{{"t_ore"}, 0, 1}};
        mine.productions = {ProductionEntry{{{"t_ore", 1.0}}, {}}};
        registry.definitions[mine.id] = mine;
        BuildingDefinition pit = mine;
        pit.id = "d_clay_pit";
        // The pit does have a limit, so its absence from the list is due to the missing clay and
        // not to the limit.
        pit.max = 3;
        pit.requirements.clear();
        pit.productions = {ProductionEntry{{{"t_clay", 1.0}}, {}}};
        registry.definitions[pit.id] = pit;
        // Guard posts are offered wherever the category is.
        registry.definitions.at("d_yard").kinds = {static_cast<int>(BuildingKind::Military)};
        // Copied after the yard was given its kind, so the shed has it too, and the missing limit
        // is the one thing that sets the two apart.
        BuildingDefinition shed = registry.definitions.at("d_yard");
        shed.id = "d_shed";
        shed.max = -1;
        registry.definitions[shed.id] = shed;
    }
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        FactionRegistry::instance().getSettlement(settlement).resources = {{"t_clay", 10.0}};
    }
    {
        WorldWriteLock guard(regionListLock());
        // Two seams of ore and no clay: this is where the mine's limit of 2 comes from.
        RegionMap::instance().worldRegions.regions[0].features.entries = {{"t_ore", 2, 0, false, 0}};
    }
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    const auto drawn = [&] {
        // Each type with its count, drawn in the order of the entries.
        std::vector<std::string> counts;
        // Counts are recognised by their slash and matched to the entries by position, so any
        // other text with a slash drawn in between would shift the pairs.
        for (const ShownText& text : drawMenu())
            if (text.text.find('/') != std::string::npos)
                counts.push_back(text.text);
        std::map<std::string, std::pair<bool, std::string>> listed;
        std::size_t next = 0;
        for (const DrawBuildingMenu::ZoneEntry& entry : menu->zoneEntries)
            if (!entry.id.empty())
                listed[entry.id] = {entry.full, next < counts.size() ? counts[next++] : std::string()};
        return listed;
    };
    menu->zoneCategory = "g_open";
    menu->zoneBuilding.clear();
    using Listed = std::map<std::string, std::pair<bool, std::string>>;
    EXPECT_EQ(drawn(), (Listed{{"d_mine", {false, "0/2"}}, {"d_yard", {false, "0/4"}}}));
    {
        FactionRegistry& factions = FactionRegistry::instance();
        BuildingRegistry& registry = BuildingRegistry::instance();
        // The faction lock is taken before the building lock, and both are held because the new
        // building's id goes into the settlement in the same step.
        WorldWriteLock factionGuard(factions.lock);
        WorldWriteLock buildingGuard(registry.lock);
        for (int k = 0; k < 2; ++k)
            factions.getSettlement(settlement).buildings.insert(registry.createBuilding("d_mine"));
    }
    // With 2 of 2 laid out the mine is still listed but marked full, and the yard's count is not
    // affected.
    EXPECT_EQ(drawn(), (Listed{{"d_mine", {true, "2/2"}}, {"d_yard", {false, "0/4"}}}));
}

// The menu with a building picked and its slot's choices open, the category bar, the types of a
// category and the panel of a dragged area, at every resolution of the settings.
TEST_F(BuildingMenuAreas, EveryPanelAndPopupStaysInTheWindowWithItsTextsInsideAtEveryResolution)
{
    // The stones and the ore fill both of the campfire's slots, and the stock of stone added below
    // gives the open slot a purchase to show.
    stones(5, 0);
    ore(1);
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.getSettlement(settlement).resources = {{"t_stone", 40.0}};
    }
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        BuildingGroup open;
        open.id = "g_open";
        open.name = "Open ground and the yards around the houses";
        registry.groups[open.id] = open;
        registry.definitions.at("d_yard").requirements = {{{"b_floor", "b_rock"}, 0, 3}};
    }
    // Drawn without a window: the backend only records.
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 saved = settings.resolution;
    for (const auto& [index, resolution] : settings.resolutions) {
        settings.resolution = resolution;
        const glm::vec2 window(resolution);
        SCOPED_TRACE(testing::Message() << resolution.x << " x " << resolution.y);
        // A new menu for each resolution, so no rectangle is left over from the previous window.
        menu = std::make_unique<DrawBuildingMenu>(manager);
        // Normal play first; the state is still that of the open menu after the previous round,
        // and the key would close it.
        state() = 0;
        pressBuildingKey();
        menu->zoneCategory = "g_open";
        menu->zoneBuilding = "d_yard";
        // The drag is set directly in the fields, as 3 x 2 tiles marked as overlapping, so that
        // the area's panel is shown without any mouse input.
        menu->dragStart = {2, 2, 0};
        menu->dragEnd = {4, 3, 0};
        menu->areaOverlaps = true;
        menu->pickBuilding(definition("m_campfire"));
        menu->selectedSlot = 0;
        menu->update(16.0f);

        MeasuringRenderer measuring;
        // Each font gets its own size, from 12 for font 0 to 17 for font 5, so texts set in
        // different fonts are measured differently.
        for (int font : {0, 1, 2, 3, 5})
            measuring.loadFont(font, dejaVuPath, 12 + font);
        measuring.initSpriteBatch();
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        menu->drawUI(measuring);
        // A panel that was not drawn would pass the checks below without being tested, so each is
        // first required to have a width.
        ASSERT_GT(menu->choiceRect.width, 0.0f) << "the slot's choices are open";
        ASSERT_GT(menu->categoryBarRect.width, 0.0f);
        ASSERT_GT(menu->areaPanelRect.width, 0.0f);
        expectQuadsInWindow(measuring, window);
        expectTextsInBoxes(measuring.shown, {menu->panelRect, menu->choiceRect, menu->categoryBarRect,
                                             menu->zonePanelRect, menu->areaPanelRect});
        measuring.end();
    }
    settings.resolution = saved;
}

} // namespace
