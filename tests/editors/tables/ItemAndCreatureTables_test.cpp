// The armour, creature, resource, valuables and food tables over the core mod: for each filter value
// the rows are the definitions the catalogue selects, in its order, and every cell shows what the
// definition holds; pictures stand where the layout puts them; a click opens the row's definition.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/render/QueuedQuad.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/portraits/PortraitDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "editors/EditorScreens.h"
#include "editors/entity/EntityMakerScreen.h"
#include "editors/map/MapEditorFixture.h"
#include "editors/tables/DataTableScreen.h"
#include "ui/items/ItemSlots.h"

namespace {

using nlohmann::json;

// A text as drawn: where its first line starts (x of its anchor, y of its baseline box) and what it says.
struct Drawn
{
    float x;
    float y;
    std::string text;
};

// Reads a number the way a person reading the definition file would: 0 when it is not there.
long long intAt(const json& object, const char* key)
{
    // A value that is present but not a number also gives 0: an "amount" written as [1, 1] counts
    // as nothing here. A null object is accepted, so the result of objectAt can be passed straight
    // in.
    return object.is_object() && object.contains(key) && object[key].is_number() ? object[key].get<long long>() : 0;
}
const json& objectAt(const json& object, const char* key)
{
    // The fallback is static so that the returned reference outlives the call. It is a null json,
    // which a range-for walks zero times and intAt reads as 0, so callers need no check of their
    // own.
    static const json none;
    return object.is_object() && object.contains(key) ? object[key] : none;
}
std::string idOf(const json& definition)
{
    return definition.at("id").get<std::string>();
}

std::string slotsText(const json& definition)
{
    // A definition that cannot be crafted shows a dash, while one with an empty craftable object
    // shows zeros. The craftable object {"magic_slots": 2} gives "R: 0, RT: 0, MS: 2".
    if (!definition.contains("craftable"))
        return "-";
    const json& craftable = definition["craftable"];
    auto amounts = [&](const char* key) {
        // Adds up the amounts, not the number of entries: two resources with amounts 2 and 3 give
        // 5. A missing list gives 0.
        long long sum = 0;
        for (const json& entry : objectAt(craftable, key))
            sum += intAt(entry, "amount");
        return sum;
    };
    return fmt::format("R: {}, RT: {}, MS: {}", amounts("resources"), amounts("resource_types"),
                       intAt(craftable, "magic_slots"));
}

std::string wieldersText(const std::string& id)
{
    std::vector<std::string> parts;
    // Wielders keep the order the database returns them in. One with an experience_gainer gets its
    // level in front, so a level 3 creature followed by one without a level reads "[3] First,
    // Second". No wielders gives an empty string.
    for (const json& wielder : EntityDatabase::instance().definitionsEquipping(id)) {
        std::string part;
        if (wielder.contains("experience_gainer"))
            part = fmt::format("[{}] ", intAt(wielder["experience_gainer"], "level"));
        parts.push_back(part + wielder.at("name").get<std::string>());
    }
    return fmt::format("{}", fmt::join(parts, ", "));
}

std::vector<std::string> armorCells(const json& d)
{
    // Builds the fifteen cells in column order, so an index into the result is a column number.
    // The definition must have "item", "name" and "weight"; the other figures fall back to 0, a
    // dash or an empty text.
    std::vector<std::string> cells{d.at("name").get<std::string>(),
                                   MessageDatabase::instance().getItemType(static_cast<int>(intAt(d["item"], "type"))).text};
    // The order of these keys is the order of the columns. They fill cells 2 to 10, and a
    // definition without an "armor" object gets nine zeros.
    for (const char* key : {"physical", "acid", "death", "electricity", "fire", "frost", "holy", "poison", "parry"})
        cells.push_back(std::to_string(intAt(objectAt(d, "armor"), key)));
    cells.push_back(slotsText(d));
    cells.push_back(std::to_string(intAt(d, "value")));
    cells.push_back(fmt::format("{:.1f}", d.at("weight").get<float>()));
    cells.push_back(wieldersText(idOf(d)));
    return cells;
}

std::vector<std::string> enemyCells(const json& d)
{
    // Health and sight range fall back to 0 and speed to "0.0", so these first four cells are
    // present even for a bare actor.
    std::vector<std::string> cells{d.at("name").get<std::string>(), std::to_string(intAt(d, "health")),
                                   fmt::format("{:.1f}", d.contains("moveable") ? d["moveable"].at("speed").get<float>() : 0.0f),
                                   std::to_string(intAt(objectAt(d, "sight"), "range"))};
    // Without statistics the six range cells are left out rather than filled with blanks, so the
    // expected row is shorter and must match a drawn row with just as few texts.
    if (d.contains("statistics")) {
        const json& statistics = d["statistics"];
        for (const char* key : {"strength", "dexterity", "endurance", "intelligence", "willpower"})
            cells.push_back(fmt::format("{} - {}", statistics.at(key)[0].get<int>(), statistics.at(key)[1].get<int>()));
        long long low = 0, high = 0;
        // The total runs over whatever arrays the statistics hold, not just the five named above,
        // and skips entries that are not arrays. Ranges of [1, 3] and [2, 5] add up to "3 - 8".
        for (const json& entry : statistics)
            if (entry.is_array()) {
                low += entry[0].get<long long>();
                high += entry[1].get<long long>();
            }
        cells.push_back(fmt::format("{} - {}", low, high));
    }
    // A missing key and a null one differ: without "dialogues" there is no cell, while a null
    // value shows "0".
    if (d.contains("dialogues"))
        cells.push_back(std::to_string(d["dialogues"].is_null() ? 0 : d["dialogues"].size()));
    return cells;
}

std::vector<std::string> resourceCells(const json& d)
{
    // The weight is printed with the default float format, unlike the armour table, which fixes it
    // to one decimal. The id goes into the name cell, as in "zz_t_ore. Ore".
    return {idOf(d) + ". " + d.at("name").get<std::string>(), std::to_string(intAt(d, "value")),
            fmt::format("{}", d.at("weight").get<float>())};
}

std::vector<std::string> foodCells(const json& d)
{
    // A food row is a resource row with the nutrition added as a fourth text, which is why its
    // first picture column comes one place later.
    std::vector<std::string> cells = resourceCells(d);
    cells.push_back(std::to_string(intAt(d["food"], "nutrition")));
    return cells;
}

// What a row shows under "Used By Items": the recipes that take it, then its products.
std::vector<json> usedByOf(const json& d)
{
    // The order of this list matters, because the tests expect its j-th entry at the j-th picture
    // position. Repeats are kept: a product listed under two actions appears twice.
    const EntityDatabase& database = EntityDatabase::instance();
    std::vector<json> items;
    for (const json& recipe : database.recipesUsing(idOf(d)))
        items.push_back(recipe);
    if (d.contains("producer") && d["producer"].contains("products"))
        for (const auto& [action, list] : d["producer"]["products"].items())
            for (const json& product : list)
                items.push_back(database.getDefinitionJson(product.at("id").get<std::string>()));
    return items;
}

// Runs a real Game with its data table as the current screen and records the texts that the
// renderer draws. A test picks a table and filter with show, which fetches the rows, then calls
// drawnRows or drawFrame to draw a frame. The texts are then compared with cells worked out from
// the definitions, and the queued quads with pictures made by pictureQuad. The tests reach into
// the screen's own members, so renaming those breaks them.
class ItemAndCreatureTables : public MapEditing
{
  protected:
    // A window tall enough for every core row at s = 2, so one frame shows each table whole.
    ItemAndCreatureTables() : ItemAndCreatureTables(glm::ivec2{1366, 6000}) {}
    explicit ItemAndCreatureTables(glm::ivec2 resolution)
    {
        // Set before the screens are added and entered, so that the table screen starts out with
        // this size.
        settings.resolution = resolution;
        game.setLoadingScreen(std::make_unique<RecordingScreen>());
        game.setScreenFactory(ScreenId::MainMenu, [](Game&) { return std::make_unique<RecordingScreen>(); });
        installEditorScreens(game);
        game.addLoadingScreen();
        game.addScreens();
        game.switchScreen(ScreenId::DataTable);
        // The cast gives null if the switch did not end on the data table, so the tests check the
        // pointer before using it.
        screen = dynamic_cast<DataTableScreen*>(game.getCurrentScreen());
        // The observer captures this fixture and writes into its texts, so it must not outlive it;
        // the destructor takes it off again.
        Kelvane::Renderer::observeTexts([this](const std::string& text, const Kelvane::Rect& area) {
            const float line = screen->lineHeight();
            // y grows upwards, so the first line of a wrapped text is at the top of its area. With
            // y 100, height 60 and a line height of 20 this records 140, the same y as a one-line
            // cell beside it, which lets drawnRows group them.
            texts.push_back({area.x(), area.y() + area.height - line, text});
        });
    }

    ~ItemAndCreatureTables() override
    {
        // An empty function replaces the observer that holds a pointer to this fixture. Otherwise,
        // text drawn by a later test would be written into a destroyed object.
        Kelvane::Renderer::observeTexts({});
        // GlobalSettings is shared by the whole process, so the sizes changed for this test are
        // put back before the next one runs.
        settings.resolution = savedResolution;
        settings.windowSize = savedWindowSize;
        settings.applyFontDefaults();
    }

    // The table and its filter chosen, and one input to fetch the rows.
    void show(int table, const std::function<void()>& chooseFilter = {})
    {
        // The table and filter are chosen before input runs, because that call is what fetches the
        // rows for them. Setting a filter after it would leave the old rows in place.
        screen->tableBox.selectById(table);
        if (chooseFilter)
            chooseFilter();
        game.input.beginFrame();
        screen->input();
        // A fatal assertion in a helper returns from the helper only. The calling test goes on, so
        // this marks the failure without stopping it.
        ASSERT_EQ(screen->currentTable, table);
    }

    void drawFrame()
    {
        // The observer only appends, so without this the rows of the previous frame would be mixed
        // into this one.
        texts.clear();
        screen->draw();
    }

    // The texts of the rows, top row first, each row's texts from left to right: those below the header.
    std::vector<std::vector<Drawn>> drawnRows()
    {
        drawFrame();
        const float header = screen->headerY();
        // Texts belong to one row when their y values are exactly equal. The map sorts from high
        // to low because y grows upwards, which puts the top row first.
        std::map<float, std::vector<Drawn>, std::greater<>> byLine;
        for (const Drawn& drawn : texts)
            if (drawn.y < header)
                byLine[drawn.y].push_back(drawn);
        std::vector<std::vector<Drawn>> rows;
        for (auto& [y, line] : byLine) {
            // Cells may be drawn in a different order from the one they are read in, so they are
            // sorted by x to make the index a column number.
            std::sort(line.begin(), line.end(), [](const Drawn& a, const Drawn& b) { return a.x < b.x; });
            rows.push_back(line);
        }
        return rows;
    }

    static std::vector<std::string> textsOf(const std::vector<Drawn>& row)
    {
        std::vector<std::string> out;
        for (const Drawn& drawn : row)
            out.push_back(drawn.text);
        return out;
    }

    // The quad drawItemImage makes for the definition in that square, as the table must have queued it.
    static Kelvane::QueuedQuad pictureQuad(const json& definition, const Kelvane::Rect& square)
    {
        // Drawing through the same function into a renderer of its own gives the texture, uv and
        // depth without repeating that logic here. The batch must be begun before drawing, and
        // at(0) throws if the definition queued no picture.
        Kelvane::Renderer scratch;
        scratch.initSpriteBatch();
        scratch.spriteBatch->begin();
        drawItemImage(definition, scratch, square, 5.0f, Kelvane::WHITE);
        return scratch.queuedQuads().at(0);
    }
    bool queued(const Kelvane::QueuedQuad& want) const
    {
        // Position, size, uv and depth must match exactly, so callers have to round their
        // coordinates just as the table does. The colour is not compared.
        for (const Kelvane::QueuedQuad& quad : screen->renderer->queuedQuads())
            if (quad.texture == want.texture && sameRect(quad.uv, want.uv) &&
                sameRect(quad.destination, want.destination) && quad.depth == want.depth)
                return true;
        return false;
    }

    static bool sameRect(const Kelvane::Rect& a, const Kelvane::Rect& b)
    {
        return a.x() == b.x() && a.y() == b.y() && a.width == b.width && a.height == b.height;
    }

    float s() const { return screen->uiScale; }

    GlobalSettings& settings = GlobalSettings::instance();
    // Both sizes are copied while the members are initialised, which happens before the
    // constructor body changes the resolution. They must stay below settings, which they read
    // from.
    const glm::ivec2 savedResolution = settings.resolution;
    const glm::ivec2 savedWindowSize = settings.windowSize;
    Game game;
    DataTableScreen* screen = nullptr;
    std::vector<Drawn> texts;
};

TEST_F(ItemAndCreatureTables, ArmourRowsAreTheSelectedItemsWithTheirFiguresAndWielders)
{
    ASSERT_NE(screen, nullptr);
    const EntityDatabase& database = EntityDatabase::instance();
    // "Any", the worn kinds the core mod has and kinds it has none of.
    for (int slot : {-1, 1, 4, 9, 12, 14, 15, 22, 29}) {
        SCOPED_TRACE(slot);
        show(ArmorTable, [&] { screen->armorSlotBox.selectById(slot); });
        // The expected rows come straight from the database. Comparing ids index by index below
        // checks the order as well as the selection.
        const json expected = database.armorDefinitions(slot);
        // Fatal, because the loop below uses one index for both lists. The same holds for the
        // count of drawn rows.
        ASSERT_EQ(screen->rows.size(), expected.size());
        const auto drawn = drawnRows();
        ASSERT_EQ(drawn.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(idOf(screen->rows[i]), idOf(expected[i]));
            EXPECT_EQ(textsOf(drawn[i]), armorCells(expected[i])) << idOf(expected[i]);
            // At s = 2 this is 54 + 2 = 56.
            EXPECT_EQ(drawn[i][0].x, std::floor(27.0f * s()) + std::floor(s())) << "the name column";
        }
        if (slot == -1) {
            EXPECT_FALSE(expected.empty());
            // Type 16 is the item type that the resources made in a later test carry; such items
            // must not turn up under "Any".
            for (const json& row : expected)
                EXPECT_NE(intAt(row["item"], "type"), 16);
        }
    }
}

TEST_F(ItemAndCreatureTables, AnArmourWithoutValueArmourOrResourcesShowsZerosAndItsSlots)
{
    ASSERT_NE(screen, nullptr);
    // "armor" is named as a component but has no object, and "value" and the resource lists are
    // missing, so the cells must come from the fallbacks.
    EntityDatabase::instance().putDefinition(json::parse(R"({
        "id": "t_bare_ring", "name": "Bare Ring", "components": ["name", "item", "armor", "craftable", "weight"],
        "item": {"type": 12, "image": 3}, "craftable": {"magic_slots": 2}, "weight": 1.5})"));
    show(ArmorTable, [&] { screen->armorSlotBox.selectById(12); });
    const auto drawn = drawnRows();
    // Found by name because the core mod's own items of type 12 may share the table.
    const auto ring = std::find_if(drawn.begin(), drawn.end(),
                                   [](const std::vector<Drawn>& row) { return row.front().text == "Bare Ring"; });
    ASSERT_NE(ring, drawn.end());
    const std::vector<std::string> cells = textsOf(*ring);
    // The count includes the empty wielders cell: an empty text is still expected to reach the
    // observer.
    ASSERT_EQ(cells.size(), 15u);
    for (std::size_t k = 2; k < 11; ++k)
        EXPECT_EQ(cells[k], "0") << "resistance " << k;
    EXPECT_EQ(cells[11], "R: 0, RT: 0, MS: 2");
    EXPECT_EQ(cells[12], "0") << "no value";
    EXPECT_EQ(cells[13], "1.5");
    EXPECT_EQ(cells[14], "") << "nothing wears it";
}

TEST_F(ItemAndCreatureTables, CreatureRowsFollowTheLevelFilterWithTheirFiguresAndItems)
{
    ASSERT_NE(screen, nullptr);
    const EntityDatabase& database = EntityDatabase::instance();
    // Picture sizes grow in whole steps, one for every three units of scale. At s = 2, ceil(0.67)
    // is 1, giving 52 for the portrait and 32 for an item; at s = 4 they double to 104 and 64.
    const float g = std::floor(std::ceil(s() / 3.0f) * 52.0f);
    const float b = std::floor(std::ceil(s() / 3.0f) * 32.0f);
    struct Case
    {
        const char* typed;
        int level;
    };
    // An empty box, 0 and a negative level list every actor; a level lists those of that level only.
    const Case cases[] = {{"", 0}, {"0", 0}, {"-3", -3}, {"1", 1}, {"3", 3}, {"6", 6}, {"99", 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        show(EnemyTable, [&] { screen->levelBox.text = c.typed; });
        const json expected = database.actorDefinitions(c.level);
        // The whole definitions are compared here, not just their ids.
        ASSERT_EQ(screen->rows, expected);
        const auto drawn = drawnRows();
        ASSERT_EQ(drawn.size(), expected.size());
        // The lower edge of the first row. In a window 6000 high at s = 2 this is 5920 - 34 =
        // 5886, and the rows follow 54 apart, so the third has its lower edge at 5778.
        const float top = std::floor(screen->window.y - 40.0f * s()) - 17.0f * s();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const json& d = expected[i];
            EXPECT_EQ(textsOf(drawn[i]), enemyCells(d)) << idOf(d);
            // The row's items, in slot order, from the items column (x0 + 313 s, or further right as the
            // columns before it need).
            const float bottom = std::floor(top - static_cast<float>(i) * std::floor(g + s()));
            // Counts across all the slots of the creature, so the items form one run and do not
            // start again at each slot.
            std::size_t j = 0;
            if (d.contains("equipment") && d["equipment"].is_object())
                for (const auto& [slot, entries] : d["equipment"].items())
                    for (const json& entry : entries) {
                        // At s = 2 items are 24 apart but 32 wide, so neighbours overlap by 8.
                        // Because j goes up here, the message below numbers the items from 1.
                        const float x = screen->enemyColumnPlaces.back().y + std::floor(15.0f * s()) +
                                        g + static_cast<float>(j++) * std::floor(12.0f * s());
                        EXPECT_TRUE(queued(pictureQuad(database.getDefinitionJson(entry.at("id").get<std::string>()),
                                                       Kelvane::Rect(x, bottom, b, b))))
                            << idOf(d) << " item " << j;
                    }
        }
        // The scroll range is the full height of the rows: at s = 2, 54 for each.
        EXPECT_EQ(screen->scroll.range, (g + s()) * static_cast<float>(expected.size()));
        EXPECT_EQ(screen->enemyGlyphs.size(), expected.size());
    }
}

TEST_F(ItemAndCreatureTables, CreatureGlyphsAreTheirTemplatesWithTheirPortraits)
{
    ASSERT_NE(screen, nullptr);
    // Two creatures with portraits of their own, so the portraits are known.
    PortraitDatabase& portraits = PortraitDatabase::instance();
    // The portrait database is shared, so its parts are copied here and put back at the end.
    const auto savedParts = portraits.partsByType;
    const std::string hare = "core_2_Snow_Hare", militia = "core_2_Tarn_Militia";
    PortraitPart own;
    own.name = "t_own_face";
    own.tileIndex = 5;
    own.entities = {hare, militia};
    // Added before show, because the glyphs with their portraits are already read from the screen
    // right after it.
    portraits.partsByType[1].push_back(own);
    show(EnemyTable);
    for (const std::string& id : {hare, militia}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(screen->enemyGlyphs.count(id));
        // The expected glyph is the creature's template with nothing but its layers replaced by
        // the portrait.
        Glyph expected = EntityTemplates::instance().getGlyph(id);
        expected.layers = portraits.randomPortrait(id, "", "", 1);
        // Makes sure that a portrait was really found; two glyphs without layers could otherwise
        // compare equal and prove nothing.
        ASSERT_FALSE(expected.layers.empty());
        EXPECT_EQ(screen->enemyGlyphs.at(id), expected);
    }
    portraits.partsByType = savedParts;
}

// A creature of no people wears no portrait: its row shows its glyph, the cell and colour of its
// definition, where the portrait would stand.
TEST_F(ItemAndCreatureTables, ACreatureOfNoPeopleShowsItsGlyph)
{
    ASSERT_NE(screen, nullptr);
    const std::string boar = "core_2_Wild_Boar";
    show(EnemyTable);
    ASSERT_TRUE(screen->enemyGlyphs.count(boar));
    ASSERT_TRUE(screen->enemyGlyphs.at(boar).layers.empty());
    drawFrame();
    const json& frame = EntityDatabase::instance().getDefinitionJson(boar).at("glyph").at("frames").at(0);
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getGlyphTileSheet(boar);
    const Kelvane::Rect cell = sheet.tileUv(frame.at("index").get<int>());
    const json& c = frame.at("color");
    const Kelvane::Color colour(c[0].get<int>(), c[1].get<int>(), c[2].get<int>(), 255);
    const float g = std::floor(std::ceil(s() / 3.0f) * 52.0f);
    const auto quads = screen->renderer->queuedQuads();
    EXPECT_TRUE(std::any_of(quads.begin(), quads.end(), [&](const Kelvane::QueuedQuad& quad) {
        // The uv values are fractions of the sheet, so they are compared with a small tolerance,
        // while the position and size on screen must be exact.
        const bool onCell = std::abs(quad.uv.x() - cell.x()) < 1e-4f && std::abs(quad.uv.y() - cell.y()) < 1e-4f &&
                            std::abs(quad.uv.width - cell.width) < 1e-4f;
        return quad.texture == sheet.texture.id && onCell && quad.color == colour &&
               quad.destination.x() == std::floor(15.0f * s()) && quad.destination.width == g;
    }));
}

TEST_F(ItemAndCreatureTables, ResourceValuableAndFoodRowsShowWhatUsesAndYieldsThem)
{
    ASSERT_NE(screen, nullptr);
    const EntityDatabase& database = EntityDatabase::instance();
    // At s = 2 the columns are measured from x0 = 54 and neighbouring pictures stand 24 apart.
    const float c = screen->pictureSize();
    const float x0 = std::floor(27.0f * s());
    const float step = std::floor(12.0f * s());
    struct Case
    {
        int table;
        int resourceType;
    };
    // The valuables and food lists take no resource type, so -1 merely sets the box to a known
    // state for them. The resource table is run with -1 and then once for each listed type.
    std::vector<Case> cases{{ValuableTable, -1}, {FoodTable, -1}, {ResourceTable, -1}};
    for (const auto& [type, name] : MessageDatabase::instance().listResourceTypes())
        cases.push_back({ResourceTable, type});
    for (const Case& k : cases) {
        SCOPED_TRACE(fmt::format("table {} type {}", k.table, k.resourceType));
        show(k.table, [&] { screen->resourceTypeBox.selectById(k.resourceType); });
        // The explicit json gives the branches of the conditional a common type.
        const json expected = k.table == ValuableTable ? json(database.craftableValuables())
                              : k.table == FoodTable   ? database.foodDefinitions()
                                                       : database.resourceItemsOfType(k.resourceType);
        ASSERT_EQ(screen->rows.size(), expected.size());
        const auto drawn = drawnRows();
        ASSERT_EQ(drawn.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const json& d = expected[i];
            EXPECT_EQ(idOf(screen->rows[i]), idOf(d));
            EXPECT_EQ(textsOf(drawn[i]), k.table == FoodTable ? foodCells(d) : resourceCells(d));
            // Texts sit floor(s) above the lower edge of their row, so the picture line is worked
            // out from the drawn name.
            const float bottom = drawn[i][0].y - std::floor(s());
            // The picture columns stand at x0 + 193 s and x0 + 300 s, or further right as the names and
            // figures before them need. No core row has so many that they wrap.
            const std::vector<glm::vec2>& places = screen->pictureColumnPlaces;
            // Food has the extra nutrition column, which moves "Used By Items" from place 3 to
            // place 4.
            const std::size_t usedByColumn = k.table == FoodTable ? 4 : 3;
            ASSERT_EQ(places.size(), 5u);
            EXPECT_GE(places[usedByColumn].y, std::floor(193.0f * s()));
            const std::vector<json> usedBy = usedByOf(d);
            for (std::size_t j = 0; j < usedBy.size(); ++j)
                EXPECT_TRUE(queued(pictureQuad(
                    usedBy[j], Kelvane::Rect(x0 + places[usedByColumn].y + static_cast<float>(j) * step, bottom, c, c))))
                    << idOf(d) << " used by " << j;
            // The producers are checked for the resource table alone; in the food table place 4
            // already holds the used-by pictures.
            if (k.table != ResourceTable)
                continue;
            EXPECT_GE(places[4].y, std::floor(300.0f * s()));
            const json producers = database.definitionsProducing(idOf(d));
            for (std::size_t j = 0; j < producers.size(); ++j)
                EXPECT_TRUE(queued(pictureQuad(
                    producers[j], Kelvane::Rect(x0 + places[4].y + static_cast<float>(j) * step, bottom, c, c))))
                    << idOf(d) << " produced by " << j;
        }
    }
    // The valuables table draws the resource table's headers, "Producers" too, and no filter caption.
    show(ValuableTable);
    drawFrame();
    auto shown = [&](const char* text) {
        return std::any_of(texts.begin(), texts.end(), [&](const Drawn& d) { return d.text == text; });
    };
    EXPECT_TRUE(shown("Producers"));
    EXPECT_FALSE(shown("Resource Type"));
}

TEST_F(ItemAndCreatureTables, PicturesPastTheirCellStartALineLowerAndPushLaterRowsDown)
{
    ASSERT_NE(screen, nullptr);
    EntityDatabase& database = EntityDatabase::instance();
    // A resource that seven recipes take, and that a pit both yields and leaves as its remains; the next
    // resource in id order shows where the row after it starts.
    database.putDefinition(json::parse(R"({"id": "zz_t_ore", "name": "Ore", "components": ["name", "item", "resource"],
        "item": {"type": 16, "image": 1}, "resource": {"type": 77}, "value": 3, "weight": 2.0})"));
    database.putDefinition(json::parse(R"({"id": "zz_t_ore2", "name": "Ore Two", "components": ["name", "item", "resource"],
        "item": {"type": 16, "image": 1}, "resource": {"type": 77}, "value": 3, "weight": 0.5})"));
    // The doubled braces are how fmt writes a literal brace; the single pairs take the number i.
    for (int i = 0; i < 7; ++i)
        database.putDefinition(json::parse(fmt::format(R"({{"id": "zz_t_recipe{}", "name": "Recipe {}",
            "components": ["name", "craftable"], "craftable": {{"resources": [{{"id": "zz_t_ore", "amount": 1}}]}}}})", i, i)));
    database.putDefinition(json::parse(R"({"id": "zz_t_pit", "name": "Pit", "components": ["name", "producer"],
        "producer": {"products": {"dig": [{"id": "zz_t_ore", "amount": [1, 1]}]}}, "corpse": "zz_t_ore"})"));
    // Type 77 is made up for this test, so it is added to a copy of the options before it can be
    // selected. Having a type of its own keeps the table to the two new resources.
    show(ResourceTable, [&] {
        Kelvane::OptionMap types = MessageDatabase::instance().listResourceTypes();
        types[77] = "Ore";
        screen->resourceTypeBox.setOptions(types);
        screen->resourceTypeBox.selectById(77);
    });
    ASSERT_EQ(screen->rows.size(), 2u);
    EXPECT_EQ(screen->rows[0]["producers"].size(), 2u) << "the pit, once for its products and once for its remains";

    const auto drawn = drawnRows();
    ASSERT_EQ(drawn.size(), 2u);
    const float c = screen->pictureSize();
    // The height of a row with a single line of pictures.
    const float pitch = 2.0f * s() + c;
    const float first = drawn[0][0].y - std::floor(s());
    // At s = 2 the pictures start at x 440, 24 apart; the seventh would end past 580.
    ASSERT_EQ(s(), 2.0f);
    // The first six stand at 440, 464 and so on up to 560.
    for (int j = 0; j < 6; ++j)
        EXPECT_TRUE(queued(pictureQuad(database.getDefinitionJson(fmt::format("zz_t_recipe{}", j)),
                                       Kelvane::Rect(440.0f + 24.0f * static_cast<float>(j), first, c, c))));
    // The seventh goes back to the column's left edge, one picture height lower.
    EXPECT_TRUE(queued(pictureQuad(database.getDefinitionJson("zz_t_recipe6"), Kelvane::Rect(440.0f, first - c, c, c))));
    // The producers start on the line where the recipes ended.
    for (int j = 0; j < 2; ++j)
        EXPECT_TRUE(queued(pictureQuad(database.getDefinitionJson("zz_t_pit"),
                                       Kelvane::Rect(54.0f + 600.0f + 24.0f * static_cast<float>(j), first - c, c, c))));
    // The first row takes two picture lines, so the next one is lower by the usual pitch plus one
    // picture height.
    EXPECT_EQ(drawn[1][0].y, drawn[0][0].y - std::floor(pitch) - c) << "the next row moved down one picture";
}

TEST_F(ItemAndCreatureTables, ACreatureWithMoreItemsThanTheRowHoldsShowsThemAllCloserTogether)
{
    ASSERT_NE(screen, nullptr);
    json hoarder = json::parse(R"({"id": "zz_t_hoarder", "name": "Hoarder", "components": ["name", "actor"],
                                   "equipment": {"backpack": []}})");
    // At the usual step of 24 the last of 40 would start 936 to the right of the first. With an
    // items column that begins beyond 626, that is past the edge of a window 1366 wide, so the
    // table has to tighten the step.
    for (int i = 0; i < 40; ++i)
        hoarder["equipment"]["backpack"].push_back({{"id", "core_2_Rope_Belt"}});
    EntityDatabase::instance().putDefinition(hoarder);
    show(EnemyTable);
    // The id puts the new creature last, and the row position below relies on that by counting
    // size - 1 rows down.
    ASSERT_EQ(idOf(screen->rows.back()), "zz_t_hoarder");
    drawFrame();
    const float b = std::floor(std::ceil(s() / 3.0f) * 32.0f);
    // Serves only for its texture and uv, so the square's position does not matter.
    const Kelvane::QueuedQuad belt =
        pictureQuad(EntityDatabase::instance().getDefinitionJson("core_2_Rope_Belt"), Kelvane::Rect(0.0f, 0.0f, b, b));
    const float g = std::floor(std::ceil(s() / 3.0f) * 52.0f);
    const float bottom = std::floor(std::floor(screen->window.y - 40.0f * s()) - 17.0f * s() -
                                    static_cast<float>(screen->rows.size() - 1) * std::floor(g + s()));
    std::vector<float> lefts;
    // The test on y leaves out the same belt shown in other creatures' rows.
    for (const Kelvane::QueuedQuad& quad : screen->renderer->queuedQuads())
        if (quad.texture == belt.texture && sameRect(quad.uv, belt.uv) && quad.destination.y() == bottom)
            lefts.push_back(quad.destination.x());
    ASSERT_EQ(lefts.size(), 40u);
    EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()));
    EXPECT_LE(lefts.back() + b, std::floor(screen->window.x - 3.0f * s())) << "the last one inside the window";
}

// A window of the usual size: only the rows in view are drawn, and a click opens the row under it.
class ItemAndCreatureTablesInAWindow : public ItemAndCreatureTables
{
  protected:
    ItemAndCreatureTablesInAWindow() : ItemAndCreatureTables(glm::ivec2{1366, 768}) {}
};

TEST_F(ItemAndCreatureTablesInAWindow, OnlyRowsInViewAreDrawnAndAClickOpensTheRow)
{
    ASSERT_NE(screen, nullptr);
    show(EnemyTable);
    // A reference to the screen's own rows, so it follows them if they are fetched again.
    const json& rows = screen->rows;
    auto namesDrawn = [&] {
        drawFrame();
        std::vector<std::string> names;
        for (const Drawn& d : texts)
            for (const json& row : rows)
                if (d.text == row["name"].get<std::string>() && d.y < screen->headerY())
                    names.push_back(d.text);
        return names;
    };
    const std::vector<std::string> atTop = namesDrawn();
    ASSERT_FALSE(atTop.empty());
    EXPECT_LT(atTop.size(), rows.size());
    EXPECT_EQ(atTop.front(), rows[0]["name"].get<std::string>());
    // At the end of the table the last row is drawn and the first is not.
    screen->scroll.offset = 0.0f;
    // The offset counts from the end of the table: 0 shows the last rows, and an offset equal to
    // the range shows the first.
    const std::vector<std::string> atEnd = namesDrawn();
    EXPECT_EQ(std::count(atEnd.begin(), atEnd.end(), rows.back()["name"].get<std::string>()), 1);
    EXPECT_EQ(std::count(atEnd.begin(), atEnd.end(), rows[0]["name"].get<std::string>()), 0);

    // A click on the third row from the top opens it in the entity editor.
    screen->scroll.offset = screen->scroll.range;
    const float s2 = s();
    const float g = std::floor(std::ceil(s2 / 3.0f) * 52.0f);
    // The lower edge of the third row, two row pitches below the first.
    const float bottom = std::floor(std::floor(screen->window.y - 40.0f * s2) - 17.0f * s2 - 2.0f * std::floor(g + s2));
    game.input.beginFrame();
    // The pointer's y is measured from the top of the window and drawing from the bottom, so the
    // middle of the row is turned round. Half the window width lies within the row.
    game.input.pointer = {screen->window.x / 2.0f, screen->window.y - (bottom + g / 2.0f)};
    game.input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    // The click is handled while the rows are drawn, so a draw without a call to input is enough
    // to open the editor.
    screen->draw();
    // The cast gives null if the click hit no row and the table is still the current screen.
    auto* editor = dynamic_cast<EntityMakerScreen*>(game.getCurrentScreen());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->state.editedId, idOf(rows[2]));
}

} // namespace
