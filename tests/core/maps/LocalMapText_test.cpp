#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "Kelvane/util/Random.h"
#include "components/Name.h"
#include "core/maps/LocalMap.h"
#include "core/maps/TileText.h"
#include "data/entities/EntityTestSupport.h"

namespace {

class LocalMapText : public EntityWorld
{
  protected:
    LocalMapText() { load({"layers.json"}); }
};

TEST_F(LocalMapText, TilesAreWrittenRowByRowWithoutATrailingComma)
{
    LocalMap map({2, 2});
    const std::vector<std::string> names{"lay_floor", "lay_wall", "lay_loot", "lay_floor"};
    for (int i = 0; i < 4; ++i)
        map.pushLayer(database().makeTileEntry(names[static_cast<std::size_t>(i)]), {i % 2, i / 2, 0});
    std::string text = "NAME:x\n";
    map.writeTiles(text);
    EXPECT_EQ(text, "NAME:x\nlay_floor|0|0,lay_wall|0|0,lay_loot|0|0,lay_floor|0|0\n");

    // Unsaved layers are left out; a tile with nothing saved writes an empty text.
    TileLayer person = database().makeTileEntry("lay_floor");
    person.saved = false;
    LocalMap sparse({3, 1});
    sparse.pushLayer(person, {1, 0, 0});
    TileLayer seenGrass = database().makeTileEntry("lay_floor");
    seenGrass.remembered = true;
    TileLayer overlay = database().makeTileEntry("lay_floor");
    overlay.transitionGlyph = 37;
    overlay.transitionColor = Kelvane::Color(90, 120, 40, 7);
    sparse.pushLayer(seenGrass, {2, 0, 0});
    sparse.pushLayer(overlay, {2, 0, 0});
    std::string line;
    sparse.writeTiles(line);
    EXPECT_EQ(line, ",,lay_floor|0|1*lay_floor|0|0|37|90|120|40\n");
}

TEST_F(LocalMapText, ALevelReadsBackByteForByte)
{
    LocalMap map({3, 2});
    TileLayer floor = database().makeTileEntry("lay_floor");
    floor.remembered = true;
    TileLayer edged = database().makeTileEntry("lay_wall");
    edged.transitionGlyph = 12;
    edged.transitionColor = Kelvane::Color(1, 2, 250, 255);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            map.pushLayer(x == 1 ? edged : floor, {x, y, 0});
    const int chest = spawn("lay_chest", {2, 1, 0});
    map.pushLayer(makeTileEntry(manager, chest), {2, 1, 0});
    TileLayer oddName = database().makeTileEntry("lay_floor");
    oddName.name = "a|b*c,d;e\nf%7C";
    map.pushLayer(oddName, {0, 1, 0});
    std::string first;
    map.writeTiles(first);

    // Another game's registry: the chest is not restored yet and is built again under its id.
    Manager other;
    other.registerComponents();
    LocalMap read({3, 2});
    read.readTiles(first, other, 0, 4);
    std::string second;
    read.writeTiles(second);
    EXPECT_EQ(second, first);
    ASSERT_TRUE(other.has<Name>(chest));
    EXPECT_EQ(other.getComponent<Name>(chest).definitionId, "lay_chest");
    EXPECT_GE(other.entityCounter, chest);
    EXPECT_EQ(read.entities, std::set<int>{chest});
    EXPECT_EQ(read.stackAt({0, 1, 0}).back().name, oddName.name);
    EXPECT_FALSE(read.changed);
}

TEST_F(LocalMapText, UnreadableLayersAreSkippedAndEmptyTilesLeftAlone)
{
    LocalMap map({3, 3});
    map.pushLayer(database().makeTileEntry("lay_wall"), {1, 0, 0});
    map.pushLayer(database().makeTileEntry("lay_wall"), {2, 0, 0});
    // Tile 0 keeps nothing but its good layer; tile 1 is empty text and keeps its wall; tile 2 is
    // replaced; pieces past the last tile are ignored.
    const std::string firstTile =
        "lay_floor|0|1*lay_floor|0*lay_floor|0|0|2|3|4|5*lay_floor|x|1*"
        "lay_floor|4294967296|0*never_defined|99|0*lay_floor|0|1|2|3|4*lay_loot|0|yes";
    std::string text = firstTile + ",,lay_floor|0|0";
    for (int tile = 3; tile < 9; ++tile)
        text += ",";
    text += ",lay_wall|0|0\r\n";
    map.readTiles(text, manager, 0, -1);
    const LayerStack& first = map.stackAt({0, 0, 0});
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(first[0].remembered);
    EXPECT_EQ(first[1].transitionGlyph, 2);
    EXPECT_EQ(first[1].transitionColor, Kelvane::Color(3, 4, 5, 255));
    EXPECT_EQ(first[2].name, "lay_loot");
    EXPECT_FALSE(first[2].remembered) << "only the text \"1\" marks a layer remembered";
    EXPECT_EQ(map.stackAt({1, 0, 0}).front().name, "lay_wall");
    EXPECT_EQ(map.stackAt({2, 0, 0}).front().name, "lay_floor");
    EXPECT_FALSE(manager.has<Name>(99)) << "an entity of no definition is not made";
}

// Repeated ground texts are read once, yet a definition that draws its start frame still draws it for
// every layer, in tile order, as making the layers one by one does.
TEST_F(LocalMapText, RepeatedGroundReadsAlikeAndStillDrawsEachStartFrame)
{
    LocalMap map({4, 4});
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += i == 0 ? "" : ",";
        text += i % 2 == 0 ? "lay_flicker|0|0" : "lay_floor|0|1*lay_wall|0|0|5|1|2|3";
    }
    Kelvane::seedRandom(77);
    map.readTiles(text, manager, 0, -1);

    Kelvane::seedRandom(77);
    std::vector<int> drawn;
    for (int i = 0; i < 16; ++i) {
        const LayerStack& stack = map.stackAt({i % 4, i / 4, 0});
        if (i % 2 == 0) {
            ASSERT_EQ(stack.size(), 1u);
            EXPECT_EQ(stack[0], database().makeTileEntry("lay_flicker")) << "tile " << i;
            drawn.push_back(stack[0].frameIndex);
            continue;
        }
        TileLayer floor = database().makeTileEntry("lay_floor");
        floor.remembered = true;
        TileLayer wall = database().makeTileEntry("lay_wall");
        wall.transitionGlyph = 5;
        wall.transitionColor = Kelvane::Color(1, 2, 3, 255);
        EXPECT_EQ(stack, (LayerStack{floor, wall})) << "tile " << i;
    }
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), drawn.front()), 8) << "one frame drawn for all";
}

// A level read from its text lays its taller stacks side by side in one room of its own: the level's
// copies, the levels it is moved into and the stacks taken out of it keep their layers after it goes.
TEST_F(LocalMapText, TallStacksReadFromTextOutliveTheLevelThatReadThem)
{
    std::string text;
    for (int i = 0; i < 9; ++i)
        text +=
            std::string(i == 0 ? "" : ",") + (i % 3 == 0 ? "lay_floor|0|0" : "lay_floor|0|0*lay_wall|0|1");
    const auto read = [&] {
        auto level = std::make_unique<LocalMap>(std::pair{3, 3});
        level->readTiles(text, manager, 0, -1);
        return level;
    };
    std::unique_ptr<LocalMap> first = read();
    ASSERT_EQ(first->stackAt({1, 0, 0}).size(), 2u);
    EXPECT_TRUE(first->stackAt({1, 0, 0}).lent());
    const LocalMap copied = *first;
    LocalMap moved(std::move(*read()));
    LocalMap assigned({3, 3});
    assigned = std::move(*read());
    LocalMap copyAssigned({3, 3});
    copyAssigned.readTiles(text, manager, 0, -1);
    copyAssigned = *first;
    LayerStack taken = std::move(first->stackAt({2, 0, 0}));
    first.reset();

    const TileLayer wall = [&] {
        TileLayer layer = database().makeTileEntry("lay_wall");
        layer.remembered = true;
        return layer;
    }();
    EXPECT_EQ(taken, (LayerStack{database().makeTileEntry("lay_floor"), wall}));
    for (const LocalMap* level :
         std::initializer_list<const LocalMap*>{&copied, &moved, &assigned, &copyAssigned}) {
        std::string written;
        level->writeTiles(written);
        EXPECT_EQ(written, text + "\n");
    }
    // Growing past the lent room, and back.
    moved.pushLayer(database().makeTileEntry("lay_loot"), {1, 0, 0});
    moved.popLayer({1, 0, 0});
    moved.popLayer({1, 0, 0});
    moved.pushLayer(wall, {1, 0, 0});
    std::string written;
    moved.writeTiles(written);
    EXPECT_EQ(written, text + "\n");
}

TEST(TileText, LayerTextsOfTheWrongShapeAreRefused)
{
    const std::vector<std::string> bad{"",
                                       "grass",
                                       "grass|0",
                                       "grass|0|1|2",
                                       "grass|0|1|2|3|4",
                                       "grass|0|1|2|3|4|5|6",
                                       "grass|-1|1",
                                       "grass|2147483648|0",
                                       "grass|1x|0",
                                       "grass|0|0|a|1|2|3",
                                       "grass|0|0|1|2|3|99999999999"};
    for (const std::string& text : bad) {
        std::string error;
        EXPECT_FALSE(parseLayerText(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    EXPECT_FALSE(parseLayerText("grass|0|1|2|3|4|5|6|7|8", error));
    EXPECT_EQ(error, "a layer has 10 fields, not 3 or 7") << "fields past the seventh are still counted";
    error.clear();
    const std::optional<LayerText> read = parseLayerText("wooden_door|812|1", error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entityId, 812);
    EXPECT_TRUE(read->remembered);
    EXPECT_EQ(read->transitionGlyph, -1);
}

TEST(TileText, TilesAreWalkedInTextOrderWithTheirLayers)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> calls;
    };
    // A 2 × 2 level: tiles row by row; empty tiles are passed over, pieces past the last tile ignored.
    std::vector<Case> cases{
        {"a,,b*c,d,e\n", {"0,0:a", "0,1:b/c", "1,1:d"}},
        {"a*,b**c\r\n", {"0,0:a/", "1,0:b//c"}},
        {"", {}},
        {",,,", {}},
        {"a", {"0,0:a"}},
    };
    // Separators at every place of long layer texts, beside bytes that differ from them only in the high bit.
    for (std::size_t at = 0; at < 18; ++at) {
        const std::string before = std::string(at, 'g') + "\xAC\xAA";
        cases.push_back({before + "*x," + std::string(17, 'h') + "*\xAA" + ",,y" + std::string(at, 'z'),
                         {"0,0:" + before + "/x", "1,0:" + std::string(17, 'h') + "/\xAA", "1,1:y" + std::string(at, 'z')}});
    }
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        forEachTileText(c.text, 2, 2, [&](int x, int y, const std::vector<std::string_view>& layers) {
            std::string call = std::to_string(x) + "," + std::to_string(y) + ":";
            for (std::size_t i = 0; i < layers.size(); ++i)
                call += (i == 0 ? "" : "/") + std::string(layers[i]);
            calls.push_back(call);
        });
        EXPECT_EQ(calls, c.calls) << c.text;
    }
}

} // namespace
