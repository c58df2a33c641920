// The data tables over the core mod: which rows each table and filter fetch and when, the scroll rules,
// the ways to the other editors, the weapon cells against their definitions, the ability and building
// overviews, and where everything stands at every resolution the settings offer.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/OffscreenGl.h"
#include "components/Ability.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/DamageTypeNames.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "editors/EditorScreens.h"
#include "editors/entity/EntityMakerScreen.h"
#include "editors/map/MapEditorFixture.h"
#include "editors/tables/DataTableScreen.h"
#include "ui/LayoutCheck.h"

namespace {

// Stands for both pointer coordinates when a frame does not care about the mouse: at (-100, -100)
// the pointer is outside the window, so it lights no row, ability or button.
constexpr float kFar = -100.0f;

// Reduces a list of definitions to its ids, so two fetches compare by content and order without
// comparing whole definitions. A definition without an id gives an empty string instead of being
// skipped, which keeps the lengths comparable.
std::vector<std::string> idsOf(const nlohmann::json& list)
{
    std::vector<std::string> ids;
    for (const nlohmann::json& definition : list)
        ids.push_back(definition.value("id", std::string()));
    return ids;
}

// The data tables reached from the map editor with F6, in a game whose animator only records visits;
// every text the screen draws is noted.
class DataTables : public MapEditing
{
  protected:
    // Walks the real way to the screen: fix the settings, install the screens, open the mod, then
    // press F6 in the map editor. The flag is handed on to MapEditing; only the screenshot fixture
    // passes a computed value.
    explicit DataTables(bool recordingBackend = true) : MapEditing(recordingBackend)
    {
        // Resolution and window size are set to the same value before any screen exists, and the
        // font defaults are applied after them. The resolution test repeats this order for each
        // size.
        settings.resolution = {1366, 768};
        settings.windowSize = {1366, 768};
        settings.applyFontDefaults();
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [](Game&) { return std::make_unique<RecordingScreen>(); });
        installEditorScreens(game);
        // Registered after installEditorScreens(), so that this is the last factory given for the
        // animator before addScreens() runs.
        game.setScreenFactory(ScreenId::Animator, [](Game&) { return std::make_unique<RecordingScreen>(); });
        game.addLoadingScreen();
        game.addScreens();
        // EXPECT and not ASSERT, because googletest's fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(openModForEditing(game, kScratchMod));
        // The key goes down between beginFrame() and input(), as in frame(), and is released again
        // so that it is not still held in a test's first frame.
        game.input.beginFrame();
        game.input.pressKey(SDLK_F6);
        game.getCurrentScreen()->input();
        game.input.releaseKey(SDLK_F6);
        // The cast gives null when F6 led to some other screen. The constructor cannot stop the
        // test, so each test begins by asserting that the pointer is set.
        tables = dynamic_cast<DataTableScreen*>(game.getCurrentScreen());
        if (tables)
            measure();
    }

    // The settings and the mod loader are reached through shared instances that outlive the
    // fixture, so whatever the constructor or a test changed there is put back for the next test.
    // The fonts are set again last, after the sizes they follow.
    ~DataTables() override
    {
        ModLoader::instance().currentMod.clear();
        settings.resolution = savedResolution;
        settings.windowSize = savedWindowSize;
        settings.applyFontDefaults();
    }

    // Puts a measuring renderer in the screen's place and enters it again.
    void measure()
    {
        // The raw pointer is taken before the move, as the screen owns the renderer afterwards. It
        // stays usable only as long as the screen keeps this renderer. The second onEntry() lets
        // the screen set itself up with the new one.
        auto measuring = std::make_unique<MeasuringRenderer>();
        texts = measuring.get();
        tables->renderer = std::move(measuring);
        tables->onEntry();
    }

    // One frame: the pointer at `at` (window pixels, y up), the key pressed this frame.
    void frame(glm::vec2 at = {kFar, kFar}, std::uint32_t key = 0)
    {
        // Only the texts of the latest frame are kept. A pointer returned by shownText() therefore
        // ends with the next call of frame(); tests copy what they need before that.
        texts->shown.clear();
        game.input.beginFrame();
        // Tests give y upwards, as the drawn areas do, while the input manager's pointer counts
        // downwards. In a window 768 high, a y of 300 becomes 468.
        game.input.pointer = {at.x, tables->window.y - at.y};
        if (key)
            game.input.pressKey(key);
        // Both calls go to the tables screen itself and not to the game's current screen, so it is
        // still drawn in a frame whose key or click has already switched to another editor.
        tables->input();
        tables->draw();
        if (key)
            game.input.releaseKey(key);
    }

    // Picks the table as a user would in the drop-down and runs the one frame in which the screen
    // notices it. The scroll position of a new table needs a second frame, which callers add where
    // it matters.
    void choose(int table)
    {
        tables->tableBox.selectById(table);
        frame();
    }

    // The texts drawn at depth 5 on the line at y (the table's cells).
    std::vector<ShownText> cellsAt(float y) const
    {
        // The exact float comparison works because callers pass the y of a text from the same
        // frame, and cells of one line share that value.
        std::vector<ShownText> line;
        for (const ShownText& text : texts->shown)
            if (text.depth == 5.0f && text.area.y() == y)
                line.push_back(text);
        return line;
    }
    // Finds the first text drawn with exactly this wording, or null. A text that was shortened to
    // fit its column does not match, which the resolution test uses to prove that headers are
    // whole.
    const ShownText* shownText(const std::string& text) const
    {
        for (const ShownText& shown : texts->shown)
            if (shown.text == text)
                return &shown;
        return nullptr;
    }
    std::vector<Kelvane::QueuedQuad> quadsAtDepth(float depth) const
    {
        // Returns copies, so a result can still be examined after a later frame has queued other
        // quads.
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : tables->renderer->queuedQuads())
            if (quad.depth == depth)
                found.push_back(quad);
        return found;
    }

    // The scale between layout units and pixels. Expected positions are written in unscaled units,
    // multiplied by this and mostly floored to whole pixels.
    float s() const { return tables->uiScale; }

    // Must stay declared before the two saved sizes: members are initialised in order of
    // declaration, and the copies read through this reference before the constructor body changes
    // the settings.
    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 savedResolution = settings.resolution;
    const glm::ivec2 savedWindowSize = settings.windowSize;
    Game game;
    // Not owned: the screen belongs to the game, and the pointer is null if the constructor did
    // not arrive there.
    DataTableScreen* tables = nullptr;
    // Not owned: points at the renderer that measure() handed to the screen, and is null until
    // then.
    MeasuringRenderer* texts = nullptr;
};

// Runs a list of cases on one screen. Each sets the table choice and a filter, draws, and compares
// the rows with the same query put directly to the database. The cases share state, so every one
// starts from the table and filters the previous one left.
TEST_F(DataTables, EachTableAndFilterFetchesWhatItsQuerySelectsOncePerChange)
{
    ASSERT_NE(tables, nullptr);
    const EntityDatabase& database = EntityDatabase::instance();
    // The first visit: every weapon, from the top, "Weapons" in the table choice.
    frame();
    EXPECT_EQ(tables->currentTable, WeaponTable);
    EXPECT_EQ(idsOf(tables->rows), idsOf(database.weaponDefinitions(-1)));
    EXPECT_EQ(tables->viewOffset(), 0.0f);
    ASSERT_NE(shownText("Weapons"), nullptr);

    // Stays -1 if no type has a weapon, which the assertions below catch. Types without weapons
    // are passed over so that the case does not succeed by comparing two empty lists.
    int someWeaponType = -1;
    for (const auto& [id, name] : MessageDatabase::instance().weaponTypes)
        if (id != kAllWeaponTypes && !database.weaponDefinitions(id).empty())
            someWeaponType = id;
    int someResourceType = -1;
    for (const auto& [id, name] : MessageDatabase::instance().listResourceTypes())
        if (!database.resourceItemsOfType(id).empty())
            someResourceType = id;
    ASSERT_NE(someWeaponType, -1);
    ASSERT_NE(someResourceType, -1);

    // One step of the list. Filter and query are stored as functions so that they run when their
    // case comes up, not while the list is being built.
    struct Case
    {
        const char* what;
        int table;
        std::function<void()> filter;
        std::function<nlohmann::json()> expected;
    };
    // The inner function captures by value because it runs after the outer one has returned.
    // Keeping the bare pointer is fine here, as the cases pass string literals.
    auto level = [this](const char* text) { return [this, text] { tables->levelBox.text = text; }; };
    auto weaponType = [this](int id) { return [this, id] { tables->weaponTypeBox.selectById(id); }; };
    auto slot = [this](int id) { return [this, id] { tables->armorSlotBox.selectById(id); }; };
    auto resourceType = [this](int id) { return [this, id] { tables->resourceTypeBox.selectById(id); }; };
    // For creatures, an empty box, a lone minus and a number too long all have to give the query
    // for level 0, the one for every creature. The "every type" entry of the weapon choice has to
    // become -1 in the query.
    const Case cases[] = {
        {"every creature", EnemyTable, level(""), [&] { return database.actorDefinitions(0); }},
        {"creatures of level 3", EnemyTable, level("3"), [&] { return database.actorDefinitions(3); }},
        {"a lone minus", EnemyTable, level("-"), [&] { return database.actorDefinitions(0); }},
        {"a level too long for the box", EnemyTable, level("99999999999"), [&] { return database.actorDefinitions(0); }},
        {"one weapon type", WeaponTable, weaponType(someWeaponType), [&] { return database.weaponDefinitions(someWeaponType); }},
        {"every weapon type", WeaponTable, weaponType(kAllWeaponTypes), [&] { return database.weaponDefinitions(-1); }},
        {"rings", ArmorTable, slot(12), [&] { return database.armorDefinitions(12); }},
        {"arrows, armour or not", ArmorTable, slot(15), [&] { return database.armorDefinitions(15); }},
        {"any armour", ArmorTable, slot(-1), [&] { return database.armorDefinitions(-1); }},
        {"one resource type", ResourceTable, resourceType(someResourceType), [&] { return database.resourceItemsOfType(someResourceType); }},
        {"every resource", ResourceTable, resourceType(-1), [&] { return database.resourceItemsOfType(-1); }},
        {"valuables", ValuableTable, [] {}, [&] { return nlohmann::json(database.craftableValuables()); }},
        {"foods", FoodTable, [] {}, [&] { return database.foodDefinitions(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tables->tableBox.selectById(c.table);
        c.filter();
        // Read after both boxes were changed, so the fetch that the next frame may do for them is
        // counted.
        const unsigned before = tables->refreshes;
        frame();
        EXPECT_EQ(tables->currentTable, c.table);
        EXPECT_EQ(idsOf(tables->rows), idsOf(c.expected()));
        // Frames without a change draw from the rows gathered then.
        frame();
        frame({300.0f, 300.0f});
        // At most one fetch over all three frames. It is not exactly one, because a case may ask
        // for what is already shown: the overlong level follows the lone minus, and both mean
        // every creature.
        EXPECT_LE(tables->refreshes, before + 1);
    }

    // The overviews leave the rows as they are.
    const std::vector<std::string> kept = idsOf(tables->rows);
    // Foods were the last table fetched, so their ids must survive both overviews, which gather
    // their content elsewhere.
    for (int overview : {BuildingTable, AbilityTable}) {
        choose(overview);
        EXPECT_EQ(tables->currentTable, overview);
        EXPECT_EQ(idsOf(tables->rows), kept);
    }
}

// Follows the view through wheel steps, a filter change and a table change. Two positions are
// involved: viewOffset() is 0 at the top, while scroll.offset is 0 at the end and grows as the
// wheel goes up.
TEST_F(DataTables, ANewTableStartsAtTheTopWhileAFilterKeepsTheView)
{
    ASSERT_NE(tables, nullptr);
    frame();
    frame();
    // One wheel notch in whole pixels: at a scale of 1.5 it would be 22, since 22.5 is floored.
    // More than three notches of range are required, so that neither end gets in the way of the
    // two-notch moves.
    const float step = std::floor(15.0f * s());
    ASSERT_GT(tables->scroll.range, 3.0f * step) << "the core mod's weapons fill more than the window";

    // At the top the wheel up changes nothing; down moves the view by 15 s, and not past the end.
    frame({600.0f, 300.0f}, Kelvane::WHEEL_UP);
    EXPECT_EQ(tables->viewOffset(), 0.0f);
    frame({600.0f, 300.0f}, Kelvane::WHEEL_DOWN);
    frame({600.0f, 300.0f}, Kelvane::WHEEL_DOWN);
    EXPECT_EQ(tables->viewOffset(), 2.0f * step);
    // Jumps to the end of the list. From there the wheel down must change nothing and the wheel up
    // must add one notch.
    tables->scroll.offset = 0.0f;
    frame({600.0f, 300.0f}, Kelvane::WHEEL_DOWN);
    EXPECT_EQ(tables->scroll.offset, 0.0f);
    frame({600.0f, 300.0f}, Kelvane::WHEEL_UP);
    EXPECT_EQ(tables->scroll.offset, step);

    // A filter of the shown table refetches without going back to the top.
    tables->scroll.offset = tables->scroll.range - 2.0f * step;
    // The offset just set puts the view two notches below the top, so a jump back to the top would
    // show.
    frame();
    // The weapon table is still the current one here. The changed armour slot is expected to cost
    // exactly one fetch all the same, and the view must not return to the top.
    tables->armorSlotBox.selectById(12);
    const unsigned before = tables->refreshes;
    frame();
    EXPECT_EQ(tables->refreshes, before + 1);
    EXPECT_GT(tables->viewOffset(), 0.0f);

    // Another table is shown from the top one frame after it was chosen.
    tables->tableBox.selectById(ArmorTable);
    frame();
    EXPECT_EQ(tables->currentTable, ArmorTable);
    // The first frame after the choice switches the table; the view position is only checked after
    // this second one.
    frame();
    EXPECT_EQ(tables->viewOffset(), 0.0f);
}

// Leaves for each editor twice, once by key and once by its menu button, then checks which filters
// outlast a visit: the armour slot does, the level text does not.
TEST_F(DataTables, KeysAndMenuButtonsLeadToTheOtherEditorsAndAVisitKeepsTheFilters)
{
    ASSERT_NE(tables, nullptr);
    // Ties a key to the menu button with the same target. The button is an index for menuButton(),
    // counted from 0.
    struct Case
    {
        SDL_Keycode key;
        int button;
        int screen;
    };
    const Case cases[] = {{SDLK_F1, 0, ScreenId::MapMaker}, {SDLK_F2, 1, ScreenId::EntityMaker},
                          {SDLK_F3, 2, ScreenId::Animator}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        frame({kFar, kFar}, static_cast<std::uint32_t>(c.key));
        EXPECT_EQ(game.getCurrentScreen(), game.getScreen(c.screen)) << "by key";
        // Comes back directly through the game, so the second way out starts from the tables
        // again.
        game.switchScreen(ScreenId::DataTable);
        frame();
        // The button's rectangle has y upwards like the drawn texts, so its centre can go to
        // frame() unchanged.
        frame(tables->menuButton(c.button).center(), Kelvane::LEFT_MOUSE_BUTTON);
        EXPECT_EQ(game.getCurrentScreen(), game.getScreen(c.screen)) << "by the menu bar";
        game.switchScreen(ScreenId::DataTable);
    }

    // Back from the entity editor: the rings again, and the level box empty.
    choose(EnemyTable);
    // The level is typed while creatures are shown and the slot is chosen afterwards, so both
    // filters hold a value when F2 leaves the screen.
    tables->levelBox.text = "4";
    frame();
    tables->tableBox.selectById(ArmorTable);
    tables->armorSlotBox.selectById(12);
    frame();
    frame({kFar, kFar}, SDLK_F2);
    game.switchScreen(ScreenId::DataTable);
    frame();
    EXPECT_EQ(tables->armorSlotBox.selectedId, 12);
    EXPECT_EQ(tables->levelBox.text, "");
    EXPECT_EQ(idsOf(tables->rows), idsOf(EntityDatabase::instance().armorDefinitions(12)));
}

// Uses the second row, so that an editor that simply opened the first definition would fail. The
// same click is tried with the drop-down open, where it must do nothing, and then closed.
TEST_F(DataTables, AClickOnARowOpensItsDefinitionUnlessADropDownIsOpen)
{
    ASSERT_NE(tables, nullptr);
    frame();
    ASSERT_GT(tables->rows.size(), 2u);
    const std::string second = tables->rows[1].at("id");
    const ShownText* name = shownText(tables->rows[1].at("name").get<std::string>());
    ASSERT_NE(name, nullptr);
    // Two pixels in from the lower left corner of the name. The point is worked out now because
    // the next frame discards the text that name points to.
    const glm::vec2 onRow(name->area.x() + 2.0f, name->area.y() + 2.0f);

    // While the table choice is open the row neither lights up nor opens.
    tables->tableBox.focused = true;
    frame(onRow, Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(game.getCurrentScreen(), tables);
    tables->tableBox.focused = false;

    frame(onRow);
    EXPECT_EQ(quadsAtDepth(4.6f).size(), 1u) << "the hovered row is lit";
    frame(onRow, Kelvane::LEFT_MOUSE_BUTTON);
    auto* editor = dynamic_cast<EntityMakerScreen*>(game.getCurrentScreen());
    ASSERT_NE(editor, nullptr);
    // Compares ids and not names, since the id is what identifies a definition.
    EXPECT_EQ(editor->state.editedId, second);
}

// Replaces the whole database with five small definitions, so the wielder texts can be predicted
// exactly, and loads the saved ones again at the end.
TEST_F(DataTables, WieldersNameEveryDefinitionThatEquipsTheItem)
{
    ASSERT_NE(tables, nullptr);
    EntityDatabase& database = EntityDatabase::instance();
    // A full copy, not a reference, because loadDefinitions() below replaces the content it would
    // refer to.
    const std::map<std::string, nlohmann::json> saved = database.definitions();
    // Copies of core definitions under new names, so that each loads as the real ones do.
    const nlohmann::json weapon = database.weaponDefinitions(-1).at(0);
    const nlohmann::json armour = database.armorDefinitions(-1).at(0);
    // Starts as JSON null and stays so if no creature has both components, which the assertion
    // after the loop reports. Otherwise the last match is used.
    nlohmann::json actor;
    for (const nlohmann::json& candidate : database.actorDefinitions(0))
        if (candidate.contains("equipment") && candidate.contains("experience_gainer"))
            actor = candidate;
    ASSERT_FALSE(actor.is_null());
    std::map<std::string, nlohmann::json> fixture;
    // Takes the definition by value, so the core one stays untouched, and returns a reference to
    // the stored copy for further edits. The return type is spelled out because a plain lambda
    // would return another copy and the edits would be lost. References into a std::map survive
    // later insertions, so guard stays valid while the others are added.
    auto copy = [&](nlohmann::json definition, const std::string& id, const std::string& name) -> nlohmann::json& {
        definition["id"] = id;
        definition["name"] = name;
        return fixture[id] = definition;
    };
    // A definition without one of its components, the key and the listing both.
    auto without = [](nlohmann::json& definition, const std::string& component) {
        definition.erase(component);
        nlohmann::json& listed = definition["components"];
        // std::remove only moves the kept names to the front; the erase then cuts off the rest. A
        // component that is not listed leaves the list unchanged.
        listed.erase(std::remove(listed.begin(), listed.end(), component), listed.end());
    };
    copy(weapon, "w_blade", "Blade")["value"] = 5;
    copy(weapon, "w_club", "Club")["value"] = 6;
    nlohmann::json& guard = copy(actor, "a_guard", "Guard");
    // The level is what puts "[3] " before the name. Bandit loses this component below and must
    // appear without a prefix.
    guard["experience_gainer"]["level"] = 3;
    // The nested braces build an object whose "right_hand" is an array holding one object with an
    // id. One pair fewer would give a different JSON shape.
    guard["equipment"] = {{"right_hand", {{{"id", "w_blade"}}}}};
    nlohmann::json& bandit = copy(actor, "b_bandit", "Bandit");
    without(bandit, "experience_gainer");
    // The blade in the other hand must count too. "disabled_slots" sits among the slots but holds
    // numbers instead of items, so gathering the wielders has to cope with an entry that has no
    // ids.
    bandit["equipment"] = {{"left_hand", {{{"id", "w_blade"}}}}, {"disabled_slots", {1}}};
    without(copy(armour, "c_cap", "Cap"), "value");
    database.loadDefinitions(fixture);
    // Checked before any table is shown, so that a definition the database refused is reported by
    // its id and not as a puzzling missing row.
    for (const auto& [id, definition] : fixture)
        ASSERT_TRUE(database.definitions().count(id)) << id << " does not load";

    choose(WeaponTable);
    // Exactly the blade and the club: the fixture has taken the place of all core weapons.
    ASSERT_EQ(tables->rows.size(), 2u);
    EXPECT_EQ(tables->rows[0].at("wielders"), "[3] Guard, Bandit");
    EXPECT_EQ(tables->rows[1].at("wielders"), "") << "nothing equips the club";
    EXPECT_NE(shownText("[3] Guard, Bandit"), nullptr);
    // An armour without a value is listed like the others.
    choose(ArmorTable);
    EXPECT_EQ(idsOf(tables->rows), std::vector<std::string>{"c_cap"});
    EXPECT_EQ(tables->rows[0].at("wielders"), "");
    database.loadDefinitions(saved);
}

// The texts a weapon's row should show, from its definition alone.
struct WeaponCells
{
    std::string name, type, perTurn, hitParry, range, hands, value, weight, slots;
    std::vector<std::string> damage;
};

// Writes a bonus with its sign: 2 becomes "+2", -1 keeps the minus from to_string, and 0 stays "0"
// without a sign.
std::string bonusText(int bonus)
{
    return (bonus > 0 ? "+" : "") + std::to_string(bonus);
}

// Works out the texts independently of the screen, so the test compares two separate calculations.
// Required fields are read with at(), which throws when one is missing; optional ones get the
// fallback the table should show.
WeaponCells expectedCells(const nlohmann::json& d)
{
    const nlohmann::json& weapon = d.at("weapon");
    const MessageDatabase& messages = MessageDatabase::instance();
    WeaponCells cells;
    cells.name = d.at("name");
    cells.type = messages.getWeaponType(weapon.at("type").get<int>());
    // Sums over all damage lines, since the per-turn figure covers the weapon as a whole while
    // each line also keeps a text of its own.
    int low = 0, high = 0;
    for (const nlohmann::json& line : weapon.at("damage")) {
        low += line.at("dmg_min").get<int>();
        high += line.at("dmg_max").get<int>();
        cells.damage.push_back(fmt::format("{} - {} {}", line.at("dmg_min").get<int>(), line.at("dmg_max").get<int>(),
                                           messages.getDamageType(damageTypeFromName(line.at("dmg_type").get<std::string>())).text));
    }
    // The average of the summed damage times (2 - attack speed), so a larger speed value lowers
    // the result. For Twin below, the sums are 3 and 5 at speed 1, giving 1 * 8 / 2 = 4.0; Slow
    // has 2 and 4 at 1.5, giving 0.5 * 6 / 2 = 1.5.
    cells.perTurn = fmt::format("{:.1f}", (2.0f - weapon.at("attack_speed").get<float>()) * static_cast<float>(low + high) / 2.0f);
    cells.hitParry = bonusText(weapon.at("hit_bonus")) + " | " + bonusText(weapon.at("parry_bonus"));
    cells.range = std::to_string(weapon.at("range").get<int>());
    cells.hands = std::to_string(weapon.at("hands").get<int>());
    cells.value = std::to_string(d.value("value", 0));
    // An absent weight gives an empty text, which the test takes as "do not check", whereas an
    // absent value is expected to show as 0.
    cells.weight = d.contains("weight") ? fmt::format("{:.1f}", d.at("weight").get<float>()) : "";
    // No crafting entry at all shows a dash. An entry with missing lists still shows counts, so
    // one with only two magic slots reads "R: 0, RT: 0, MS: 2".
    if (!d.contains("craftable")) {
        cells.slots = "-";
    } else {
        const nlohmann::json& craftable = d.at("craftable");
        int r = 0, rt = 0;
        for (const nlohmann::json& e : craftable.value("resources", nlohmann::json::array()))
            r += e.at("amount").get<int>();
        for (const nlohmann::json& e : craftable.value("resource_types", nlohmann::json::array()))
            rt += e.at("amount").get<int>();
        cells.slots = fmt::format("R: {}, RT: {}, MS: {}", r, rt, craftable.value("magic_slots", 0));
    }
    return cells;
}

// First checks the core weapons visible in the window, then two hand-made rows for cases the core
// data may not contain.
TEST_F(DataTables, EachWeaponCellShowsTheValueItsDefinitionGives)
{
    ASSERT_NE(tables, nullptr);
    frame();
    const float x0 = std::floor(27.0f * s());
    // Turns a column position in layout units into pixels. The table's edge and the column are
    // floored separately: at a scale of 1.5, column 97 lies at 40 + 145 = 185, while flooring the
    // sum would give 186.
    auto at = [&](float k) { return x0 + std::floor(k * s()); };
    // Every row in the window, found by its name in the name column.
    std::size_t checked = 0;
    for (const nlohmann::json& row : tables->rows) {
        const std::string name = row.at("name");
        const ShownText* shown = nullptr;
        for (const ShownText& text : texts->shown)
            if (text.text == name && text.area.x() == at(2.0f) && text.depth == 5.0f)
                shown = &text;
        // Rows outside the window, or with a name not drawn in full, have no matching text and are
        // skipped.
        if (!shown)
            continue;
        SCOPED_TRACE(row.at("id").get<std::string>());
        ++checked;
        const WeaponCells want = expectedCells(row);
        // Finds the cell of this row by the middle of its text, as these columns are centred. One
        // pixel of tolerance absorbs rounding, and the placeholder makes a missing cell readable
        // in the failure message.
        auto centredAt = [&](float k) {
            for (const ShownText& text : cellsAt(shown->area.y()))
                if (std::fabs(text.area.x() + text.area.width / 2.0f - at(k)) <= 1.0f)
                    return text.text;
            return std::string("(nothing)");
        };
        EXPECT_EQ(centredAt(97.0f), want.type);
        EXPECT_EQ(centredAt(181.0f), want.perTurn);
        EXPECT_EQ(centredAt(214.0f), want.hitParry);
        EXPECT_EQ(centredAt(247.0f), want.range);
        EXPECT_EQ(centredAt(280.0f), want.hands);
        EXPECT_EQ(centredAt(314.0f), want.value);
        if (!want.weight.empty())
            EXPECT_EQ(centredAt(347.0f), want.weight);
        EXPECT_EQ(centredAt(381.0f), want.slots);
        // Only the first damage line shares its height with the name; further ones are drawn below
        // it and are checked with Twin.
        if (!want.damage.empty())
            EXPECT_EQ(centredAt(147.0f), want.damage.front());
        EXPECT_TRUE(row.at("wielders").get<std::string>().empty() || shownText(row.at("wielders")) != nullptr);
    }
    // Guards against a test that passes because no row was found and so nothing was compared.
    EXPECT_GT(checked, 5u);

    // Rows that show the edge cases, drawn from rows put in place.
    tables->rows = nlohmann::json::parse(R"([
        {"id": "e1", "name": "Twin", "item": {"type": 4}, "weight": 2.5, "wielders": "",
         "weapon": {"type": 1, "attack_speed": 1, "hit_bonus": 2, "parry_bonus": 0, "range": 1, "hands": 1,
                    "damage": [{"dmg_min": 2, "dmg_max": 4, "dmg_type": "physical"},
                               {"dmg_min": 1, "dmg_max": 1, "dmg_type": "fire"}]}},
        {"id": "e2", "name": "Slow", "item": {"type": 4}, "craftable": {"magic_slots": 2}, "wielders": "",
         "weapon": {"type": 1, "attack_speed": 1.5, "hit_bonus": -1, "parry_bonus": 3, "range": 2, "hands": 2,
                    "damage": [{"dmg_min": 2, "dmg_max": 4, "dmg_type": "physical"}]}}
    ])");
    // The rows were put in by hand and not fetched, so their heights must be measured again before
    // drawing. No choice was changed, so the next frame keeps them.
    tables->measureRows();
    frame();
    const ShownText* twin = shownText("Twin");
    const ShownText* slow = shownText("Slow");
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(slow, nullptr);
    // The distance between rows when the upper one has a single damage line: the picture plus a
    // margin of two units. Twin has two lines and so adds one line height.
    const float pitch = 2.0f * s() + tables->pictureSize();
    // The second damage line stands 11 s lower and pushes the next row down by a line.
    const ShownText* fire = shownText(expectedCells(tables->rows[0]).damage[1]);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->area.y(), twin->area.y() - std::floor(11.0f * s()));
    EXPECT_NEAR(twin->area.y() - slow->area.y(), pitch + tables->lineHeight(), 1.0f);
    // Both per-turn figures, both bonus pairs, the slots of Slow, the dash for Twin, which has no
    // crafting entry, and Twin's weight.
    for (const char* text : {"4.0", "+2 | 0", "1.5", "-1 | +3", "R: 0, RT: 0, MS: 2", "-", "2.5"})
        EXPECT_NE(shownText(text), nullptr) << text;
    // The "0" is looked for in Slow's own line. Nothing else there can read just "0": its range
    // and hands are 2 and its bonuses stand in one combined text.
    std::vector<std::string> slowLine;
    for (const ShownText& text : cellsAt(slow->area.y()))
        slowLine.push_back(text.text);
    EXPECT_NE(std::find(slowLine.begin(), slowLine.end(), "0"), slowLine.end()) << "no value shows 0";
}

// Loads two skills and eighteen abilities of its own, then compares frame positions with the
// expected grid. The saved abilities and skills are put back at the end.
TEST_F(DataTables, AbilitiesStandInTheSectionOfTheirSkill)
{
    ASSERT_NE(tables, nullptr);
    AbilityDatabase& abilities = AbilityDatabase::instance();
    SkillDatabase& skills = SkillDatabase::instance();
    const std::map<std::string, Ability> savedAbilities = abilities.abilities();
    const std::map<std::string, Skill> savedSkills = skills.skills();
    skills.clear();
    for (auto [id, name] : {std::pair{"k1", "Swords"}, std::pair{"k2", "Maces"}}) {
        Skill skill;
        skill.id = id;
        skill.name = name;
        skills.setSkill(skill);
    }
    std::map<std::string, Ability> loaded;
    // The name repeats the id and the skill is given by id; an empty one means that the ability
    // belongs to no skill.
    auto add = [&](const std::string& id, const std::string& skill) {
        Ability ability;
        ability.id = id;
        ability.name = id;
        ability.skill = skill;
        loaded[id] = ability;
    };
    // Two digits keep the map's text order equal to the number order; without the padding, "a10"
    // would come before "a2". Sixteen is one more than fits on a line.
    for (int i = 0; i < 16; ++i)
        add(fmt::format("a{:02}", i), "k1");
    // The two special cases: "free" names no skill, while "stray" names one that is not loaded.
    // They must end up in different places.
    add("free", "");
    add("stray", "gone");
    abilities.replaceAbilities(loaded);

    choose(AbilityTable);
    frame();
    const float S = s();
    // The height of the first line, measured down from the top edge because y counts upwards. Each
    // further line is d lower and each further ability g to the right.
    const float T = tables->window.y - std::floor(50.0f * S);
    const float d = std::floor(18.0f * S);
    const float g = std::floor(17.0f * S);
    std::vector<glm::vec2> frames;
    for (const Kelvane::QueuedQuad& quad : quadsAtDepth(5.4f))
        frames.emplace_back(quad.destination.x(), quad.destination.y());
    // Compares exactly, so the expected corners below must be floored in the same way as the
    // screen floors them.
    auto framed = [&](float x, float y) {
        return std::find(frames.begin(), frames.end(), glm::vec2(x, y)) != frames.end();
    };
    // Fifteen to a line; the sixteenth starts the next line, and the next skill comes after it.
    for (int k = 0; k < 15; ++k)
        EXPECT_TRUE(framed(std::floor(k * g + std::floor(100.0f * S)), T)) << k;
    EXPECT_TRUE(framed(std::floor(100.0f * S), T - d));
    const ShownText* swords = shownText("Swords");
    const ShownText* maces = shownText("Maces");
    const ShownText* unknown = shownText("Unknown skill");
    ASSERT_TRUE(swords && maces && unknown);
    // Sixteen abilities take up two lines, so Maces stands two lines below Swords. It has no
    // abilities but still takes one, which puts the unknown skill on the fourth line at T - 3d.
    EXPECT_EQ(swords->area.y() - maces->area.y(), 2.0f * d) << "a skill without abilities keeps its line";
    EXPECT_EQ(maces->area.y() - unknown->area.y(), d);
    // The ability of an unloaded skill under "Unknown skill"; the one without a skill in its own block.
    EXPECT_TRUE(framed(std::floor(100.0f * S), T - 3.0f * d));
    EXPECT_TRUE(framed(std::floor(350.0f * S), T - d));

    // Hovering an ability shows the other frame tile.
    auto cornerAt = [&](float x, float y) {
        for (const Kelvane::QueuedQuad& quad : quadsAtDepth(5.4f))
            if (quad.destination.x() == x && quad.destination.y() == y)
                return quad.uv;
        // No frame at that corner gives a default rectangle.
        return Kelvane::Rect();
    };
    const Kelvane::Rect idle = cornerAt(std::floor(100.0f * S), T);
    // Two pixels inside the first frame. The idle tile was copied before this, because the new
    // frame queues its quads anew.
    frame({std::floor(100.0f * S) + 2.0f, T + 2.0f});
    const Kelvane::Rect lit = cornerAt(std::floor(100.0f * S), T);
    EXPECT_FALSE(idle.x() == lit.x() && idle.y() == lit.y()) << "the hovered frame is another tile";

    abilities.replaceAbilities(savedAbilities);
    // Skills are given back one at a time, so the two made here must be cleared first or they
    // would remain among the saved ones.
    skills.clear();
    for (const auto& [id, skill] : savedSkills)
        skills.setSkill(skill);
}

// Works from the registry's own buildings. The first race and its first building are compared with
// what is drawn first, then the layout is tried in a very narrow window.
TEST_F(DataTables, BuildingsStandUnderTheirRaceWithTheNumberOfTheirMaps)
{
    ASSERT_NE(tables, nullptr);
    BuildingRegistry& registry = BuildingRegistry::instance();
    // The races that own buildings, in id order, and the first one's buildings.
    std::map<std::string, std::vector<std::string>> byRace;
    // Buildings with an empty race or "-1" are left out, as they belong to no race. The map sorts
    // the races by id, and each race's buildings keep the registry's order.
    for (const auto& [id, building] : registry.definitions)
        if (!building.race.empty() && building.race != "-1")
            byRace[building.race].push_back(id);
    ASSERT_FALSE(byRace.empty());
    choose(BuildingTable);
    frame();
    const ShownText* first = shownText(CharacterDatabase::instance().getRaceById(byRace.begin()->first).name);
    ASSERT_NE(first, nullptr);
    std::vector<std::string> counts;
    for (const ShownText& text : texts->shown)
        if (text.depth == 20.6f)
            counts.push_back(text.text);
    ASSERT_FALSE(counts.empty());
    // The first count drawn must belong to the first building of the first race, so this checks
    // the order as well as the number of maps.
    EXPECT_EQ(counts.front(), std::to_string(registry.findBuildingMapsOfType(byRace.begin()->second.front()).size()));
    EXPECT_EQ(quadsAtDepth(20.5f).size(), counts.size()) << "a frame per building";

    // A window too narrow for a column still shows one.
    settings.resolution = {100, 768};
    settings.windowSize = {100, 768};
    // Entering again makes the screen take up the new size; the fixture's destructor restores the
    // old one.
    tables->onEntry();
    frame();
    const std::vector<Kelvane::QueuedQuad> frames = quadsAtDepth(20.5f);
    ASSERT_GE(frames.size(), 2u);
    // The same x and a lower y mean that the second building stands below the first, in a single
    // column.
    EXPECT_EQ(frames[0].destination.x(), frames[1].destination.x());
    EXPECT_LT(frames[1].destination.y(), frames[0].destination.y());
}

// Goes through every table at every resolution and tests the finished drawing: texts inside the
// window, no collisions on a line, whole headers, a tidy top bar, and no rows drawn outside the
// view.
TEST_F(DataTables, EveryTableStaysInsideTheWindowAtEachResolution)
{
    ASSERT_NE(tables, nullptr);
    for (const auto& [index, size] : settings.resolutions) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        settings.resolution = size;
        settings.windowSize = size;
        settings.applyFontDefaults();
        // The sizes and fonts must be set before this, since entering is what lays the screen out
        // anew.
        tables->onEntry();
        const glm::vec2 window(size);
        // Relies on the table constants being consecutive from EnemyTable to FoodTable, so a table
        // added outside that range would not be tested here.
        for (int table = EnemyTable; table <= FoodTable; ++table) {
            SCOPED_TRACE(table);
            choose(table);
            frame();
            // Texts stand inside the window across; rows below its bottom are the GPU's to clip.
            for (const ShownText& text : texts->shown) {
                // A text without visible glyphs cannot stick out or collide, so its position does
                // not matter.
                if (text.glyphs.width <= 0.0f)
                    continue;
                EXPECT_GE(text.glyphs.x(), 0.0f) << text.text;
                EXPECT_LE(text.glyphs.x() + text.glyphs.width, window.x) << text.text;
            }
            // The row tables' texts on one line, and the overviews' header labels, never run into each
            // other (a long resource name ran under its value); the creature and armour headers are whole
            // ("Health", not "Healt.").
            const ShownText* header = shownText("Name");
            // The overviews have texts at many heights, so only those level with "Name" are
            // compared there. The -1 stands for no such header.
            const float headerLine = header ? header->area.y() : -1.0f;
            const bool overview = table == AbilityTable || table == BuildingTable;
            // Groups cells by their exact y, which cells of one line share. Texts wholly above the
            // window are left out.
            std::map<float, std::vector<const ShownText*>> lines;
            for (const ShownText& text : texts->shown)
                if (text.glyphs.width > 0.0f && text.glyphs.y() < window.y && text.depth == 5.0f &&
                    (!overview || text.area.y() == headerLine))
                    lines[text.area.y()].push_back(&text);
            if (table == EnemyTable)
                for (const char* whole : {"Health", "Speed", "Sight", "Str", "Dex", "End", "Int", "Wil", "Sum",
                                          "Dialogues", "Items"})
                    EXPECT_NE(shownText(whole), nullptr) << whole << " is not shown whole";
            if (table == ArmorTable)
                for (const char* whole : {"Physical", "Acid", "Death", "Electric", "Fire", "Frost", "Holy", "Poison",
                                          "Parry", "Slots", "Value", "Weight", "Wielders"})
                    EXPECT_NE(shownText(whole), nullptr) << whole << " is not shown whole";
            for (const auto& [y, line] : lines)
                for (std::size_t i = 0; i < line.size(); ++i)
                    for (std::size_t j = i + 1; j < line.size(); ++j) {
                        const Kelvane::Rect& a = line[i]->glyphs;
                        const Kelvane::Rect& b = line[j]->glyphs;
                        // One text must end before the other starts, whichever comes first;
                        // touching is allowed. Starting j after i looks at each pair once.
                        EXPECT_TRUE(a.x() + a.width <= b.x() || b.x() + b.width <= a.x())
                            << "\"" << line[i]->text << "\" runs into \"" << line[j]->text << "\"";
                    }
            // The top bar: caption, choice, filter and menu buttons apart and inside the window.
            std::vector<Kelvane::Rect> bar{tables->tableBox.bounds, tables->weaponTypeBox.bounds};
            for (int k = 0; k < 3; ++k)
                bar.push_back(tables->menuButton(k));
            if (const ShownText* caption = shownText("Entity Type"))
                bar.push_back(caption->glyphs);
            for (std::size_t i = 0; i < bar.size(); ++i) {
                EXPECT_TRUE(layoutInside(bar[i], Kelvane::Rect(0.0f, 0.0f, window.x, window.y))) << layoutRectText(bar[i]);
                // Two parts may share an edge exactly, as neighbouring buttons do; only a real
                // overlap fails.
                for (std::size_t j = i + 1; j < bar.size(); ++j)
                    EXPECT_FALSE(Kelvane::Rect::overlaps(bar[i], bar[j]) &&
                                 !(bar[i].x() + bar[i].width == bar[j].x() || bar[j].x() + bar[j].width == bar[i].x()))
                        << layoutRectText(bar[i]) << " and " << layoutRectText(bar[j]);
            }
            // Each filter's caption ends clear of its box (drawn at depth 10; "Level" is also a column).
            const std::pair<const char*, const Kelvane::InputBox*> captions[] = {
                {"Entity Type", &tables->tableBox},       {"Weapon Type", &tables->weaponTypeBox},
                {"Armor type", &tables->armorSlotBox},    {"Resource Type", &tables->resourceTypeBox},
                {"Level", &tables->levelBox}};
            // The depth tells a filter's caption from a column header of the same wording.
            // Captions not drawn for the current table are simply not found, and a drawn one must
            // leave at least one layout unit before its box.
            for (const auto& [caption, box] : captions)
                for (const ShownText& text : texts->shown)
                    if (text.text == caption && text.depth == 10.0f && text.glyphs.width > 0.0f) {
                        EXPECT_LE(text.glyphs.x() + text.glyphs.width, box->bounds.x() - s()) << caption;
                        EXPECT_GE(text.glyphs.x(), 0.0f) << caption;
                    }
            // Ability pictures and frames, and building cells, stay inside the window across.
            for (float depth : {5.4f, 5.5f, 20.4f, 20.5f})
                for (const Kelvane::QueuedQuad& quad : quadsAtDepth(depth))
                    EXPECT_TRUE(quad.destination.x() >= 0.0f && quad.destination.x() + quad.destination.width <= window.x)
                        << layoutRectText(quad.destination);
            // Only rows that reach into the window are drawn.
            for (const Kelvane::QueuedQuad& quad : quadsAtDepth(4.5f))
                EXPECT_TRUE(quad.destination.y() <= window.y && quad.destination.y() + quad.destination.height >= 0.0f)
                    << layoutRectText(quad.destination);
        }
    }
}

// The window of the real backend, made before the content loads its pictures into it.
struct DataTablesWindow
{
    // Fixed while this base is built, before the game starts, so a later change of the working
    // directory does not move the picture.
    const std::filesystem::path screenshot = std::filesystem::current_path() / "screenshots/data_tables.png";
    // The same size as the resolution that the DataTables constructor sets.
    OffscreenGl gl{1366, 768};
};

// The order of the bases matters. The window is built first, so its error can decide which backend
// DataTables gets and the content finds a context to load into. Destruction runs the other way
// round, so the context outlives the game.
class DataTablesShot : protected DataTablesWindow, public DataTables
{
  protected:
    // Without a display the content loads into the recording backend and the test skips.
    DataTablesShot() : DataTables(!gl.error.empty()) {}
};

TEST_F(DataTablesShot, TheWeaponTableThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    // Checked on its own, so that a failed context is reported with its message.
    ASSERT_EQ(gl.error, "");
    ASSERT_NE(tables, nullptr);
    frame();
    // A second frame with the pointer over the window, so the picture also shows how the screen
    // reacts to it.
    frame({400.0f, 600.0f});
    // Waits until the queued drawing has been carried out before the pixels are saved.
    glFinish();
    std::filesystem::create_directories(screenshot.parent_path());
    gl.savePng(screenshot);
    // Only the file's existence is tested; what it shows is left for a person to judge, which is
    // why its path is printed.
    EXPECT_TRUE(std::filesystem::is_regular_file(screenshot));
    std::cout << "screenshot: " << screenshot.string() << "\n";
}

} // namespace
