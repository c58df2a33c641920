// The map editor's model on the core mod's maps: edits, selection, clipboard, the undo history and
// saving into a scratch mod, with names and ids that the file form or the folder cannot take.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "data/locations/BuildingMapFile.h"
#include "editors/ModFolderWatch.h"
#include "editors/map/MapEditorFixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(MapEditing, EveryCoreMapOpenedPaintedUndoneAndSavedEqualsItsCoreFile)
{
    auto [tile, entity] = tileAndEntityIds();
    ASSERT_FALSE(tile.empty());
    int checked = 0;
    for (const auto& [id, stored] : BuildingRegistry::instance().buildingMaps) {
        // A copy, because a save also puts the map into the registry and could change the entry
        // that `stored` refers to before the file is compared.
        const BuildingMap original = stored;
        MapEditState state(Manager::instance());
        // The editor works on maps of one fixed side. A refusal is accepted for another width
        // alone; a refused map of the right width fails the test.
        if (!state.openMap(original)) {
            EXPECT_NE(original.width, kEditorMapSide) << id << " refused for its size only";
            continue;
        }
        // An unchanged map is not saved, so the paint and its undo are what make the save write a
        // file while leaving the content as it was.
        ASSERT_TRUE(state.paint({{1, 1}, {20, 30}}, tile)) << id;
        ASSERT_TRUE(state.undo()) << id;
        ASSERT_TRUE(state.save("data/mods", kScratchMod).saved) << id;
        // Read from the source tree, which the saves into the scratch mod do not touch.
        std::string core = readWhole(sourceRoot() / "data" / "mods" / "core_2" / "building_maps" /
                                     (original.fileName + ".smap"));
        // A few core files end their one line with a line break, which the loader does not read.
        while (!core.empty() && (core.back() == '\n' || core.back() == '\r'))
            core.pop_back();
        // The texts are compared in full, so a field written in another form or order would show.
        EXPECT_EQ(readWhole(scratchMaps() / (buildingMapFileName(state.map) + ".smap")), core) << id;
        ++checked;
    }
    // Guards against a run in which nearly all maps were refused and the loop compared next to
    // nothing.
    EXPECT_GT(checked, 10);
}

TEST_F(MapEditing, RandomEditsUndoneGiveTheMapBackAndRedoneGiveTheEditedOne)
{
    auto [tile, entity] = tileAndEntityIds();
    const std::string mapKey = someCoreMap();
    ASSERT_FALSE(mapKey.empty());
    // A fixed seed and a plain remainder make the edits repeat from run to run, so a failing round
    // can be looked at again. draw(12) gives 0 to 11.
    std::mt19937_64 engine(104);
    auto draw = [&engine](int below) { return static_cast<int>(engine() % static_cast<std::uint64_t>(below)); };
    for (int round = 0; round < 12; ++round) {
        MapEditState state(Manager::instance());
        ASSERT_TRUE(state.openMap(BuildingRegistry::instance().getBuildingMap(mapKey)));
        const std::string original = state.map.serialize();
        // Between 1 and 20 edits. The history keeps 20 steps, so no step is dropped and undoing
        // can reach the original map. More edits per round would break the comparison below.
        const int edits = 1 + draw(20);
        int recorded = 0;
        for (int i = 0; i < edits; ++i) {
            // All edits start within a 12 by 12 corner, so they often fall on tiles that earlier
            // ones changed. The selection spans one to three tiles each way.
            const glm::ivec2 at(draw(12), draw(12));
            state.selectRectangle(at, at + glm::ivec2(draw(3), draw(3)), SelectMode::Replace);
            bool done = false;
            // Each case reports whether it changed the map. Erasing an empty tile, for one,
            // changes nothing and must not leave a step in the history.
            switch (draw(7)) {
            case 0: done = state.paint({at}, draw(2) ? tile : entity); break;
            case 1: done = state.eraseTop({at}); break;
            case 2: done = state.eraseTop(state.selection); break;
            case 3: done = state.cutSelection(); break;
            case 4:
                state.copySelection();
                // The target lies 5 tiles away from the copied tiles in both directions and is 3
                // by 3, so a smaller copy also meets a selection larger than itself.
                state.selectRectangle(at + glm::ivec2(5, 5), at + glm::ivec2(7, 7), SelectMode::Replace);
                done = state.pasteClipboard();
                break;
            case 5:
                done = draw(2) ? state.removeLayer(at, 0) : state.moveLayer(at, 0, 1);
                break;
            default: done = state.fillLevel(tile); break;
            }
            recorded += done ? 1 : 0;
        }
        const std::string edited = state.map.serialize();
        // Compared before anything is undone, since undoing takes steps off this list.
        ASSERT_EQ(static_cast<int>(state.undoSteps.size()), recorded);
        // Undo returns false once the history is empty, which ends the loop; the redo loop below
        // works the same way.
        while (state.undo()) {
        }
        EXPECT_EQ(state.map.serialize(), original) << "round " << round;
        while (state.redo()) {
        }
        EXPECT_EQ(state.map.serialize(), edited) << "round " << round;
    }
}

TEST_F(MapEditing, HistoryKeepsTwentyStepsAndANewEditEmptiesRedo)
{
    auto [tile, entity] = tileAndEntityIds();
    MapEditState state(Manager::instance());
    state.newMap("house");
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(state.paint({{i, 0}}, tile));
    // The 25 paints each make a step and the oldest five are dropped.
    EXPECT_EQ(state.undoSteps.size(), 20u);
    int undone = 0;
    while (state.undo())
        ++undone;
    EXPECT_EQ(undone, 20);
    // The five oldest placements stay.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(state.levelMap.stackAt({i, 0, 0}).size(), i < 5 ? 1u : 0u) << i;
    // One redo leaves 19 of the 20 undone steps waiting, so the list is not already empty when the
    // new paint has to clear it.
    state.redo();
    state.paint({{40, 40}}, tile);
    EXPECT_TRUE(state.redoSteps.empty());

    // Undoing a placement takes off only the layer placed, not an older one of the same definition.
    MapEditState twice(Manager::instance());
    twice.newMap("house");
    twice.paint({{3, 3}}, tile);
    twice.paint({{3, 3}}, tile);
    twice.undo();
    EXPECT_EQ(twice.levelMap.stackAt({3, 3, 0}).size(), 1u);
}

TEST_F(MapEditing, EachEditRecordsOnlyWhatTakesItBack)
{
    const auto ids = tileAndEntityIds();
    const std::string& tile = ids.first;
    const std::string& entity = ids.second;
    MapEditState state(Manager::instance());
    state.newMap("house");
    // Leaves a tile with an entity on top at 1,1 and a tile alone at 2,1; the rows below start
    // from these.
    state.paint({{1, 1}, {2, 1}}, tile);
    state.paint({{1, 1}}, entity);
    // The selection may be set directly; copying takes the stack at 1,1.
    state.selection = {{1, 1}};
    state.copySelection();
    struct Case
    {
        const char* edit;
        std::function<bool()> run;
        int kind;
        std::vector<MapTemplate::Cell> cells;
    };
    // The rows run on one map and must stay in this order. The erase takes the entity off 1,1 and
    // finds nothing on 9,9, so it records one cell. The cut then finds a bare tile on both
    // positions. The paste meets an empty 7,7 and keeps one empty cell as what stood there, and
    // the last row takes a layer off the tile just pasted.
    const std::vector<Case> cases{
        {"paint", [&] { return state.paint({{5, 5}, {6, 5}}, tile); }, UndoStep::Placed, {{tile}, {tile}}},
        {"erase", [&] { return state.eraseTop({{1, 1}, {9, 9}}); }, UndoStep::Removed, {{entity}}},
        {"cut", [&] { state.selection = {{1, 1}, {2, 1}}; return state.cutSelection(); }, UndoStep::Removed,
         {{tile}, {tile}}},
        {"paste", [&] { state.selection = {{7, 7}}; return state.pasteClipboard(); }, UndoStep::Exchange, {{}}},
        {"remove layer", [&] { return state.removeLayer({7, 7}, 0); }, UndoStep::Exchange, {{tile}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.run()) << c.edit;
        EXPECT_EQ(state.undoSteps.back().kind, c.kind) << c.edit;
        EXPECT_EQ(state.undoSteps.back().cells, c.cells) << c.edit;
    }

    // A fill keeps one id per tile, not two copies of the level.
    ASSERT_TRUE(state.fillLevel(tile));
    EXPECT_EQ(state.undoSteps.back().kind, UndoStep::Placed);
    // One position for each tile of the level, and with it one painted id.
    EXPECT_EQ(state.undoSteps.back().positions.size(), static_cast<std::size_t>(kEditorMapSide * kEditorMapSide));
    ASSERT_TRUE(state.undo());
    // Undoing a Placed step takes its layers off, so the step kept for redo is of the opposite
    // kind: Removed, whose reversal puts them back.
    EXPECT_EQ(state.redoSteps.back().kind, UndoStep::Removed) << "taking a placement back is redone by placing";
}

TEST_F(MapEditing, SelectionDragsFloodAndPaste)
{
    auto [tile, entity] = tileAndEntityIds();
    MapEditState state(Manager::instance());
    state.newMap("house");
    state.selectRectangle({3, 3}, {5, 4}, SelectMode::Replace);
    // A rectangle includes both corners and is listed row by row: all x of y 3 first, then those
    // of y 4. The comparison depends on that order.
    EXPECT_EQ(state.selection, (std::vector<glm::ivec2>{{3, 3}, {4, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}}));
    state.selectRectangle({10, 10}, {10, 10}, SelectMode::Add);
    EXPECT_EQ(state.selection.size(), 7u);
    // The corners are given the other way round, so a drag towards the lower corner must cover the
    // same six tiles.
    state.selectRectangle({5, 4}, {3, 3}, SelectMode::Remove);
    EXPECT_EQ(state.selection, (std::vector<glm::ivec2>{{10, 10}}));

    // Flood: a 4 × 3 block of one ground, one tile of it covered by something else on top.
    std::vector<glm::ivec2> block;
    for (int x = 20; x < 24; ++x)
        for (int y = 20; y < 23; ++y)
            block.emplace_back(x, y);
    state.paint(block, tile);
    state.paint({{21, 21}}, entity);
    state.selectRectangle({20, 20}, {20, 20}, SelectMode::Replace);
    state.floodSelect();
    // The flood goes by the top layer: of the 12 tiles, the one at 21,21 shows the entity and is
    // left out.
    EXPECT_EQ(state.selection.size(), 11u);
    state.selectRectangle({20, 20}, {21, 20}, SelectMode::Replace);
    state.floodSelect();
    EXPECT_EQ(state.selection.size(), 2u) << "two selected tiles flood nothing";

    // A 2 × 2 copy pasted into a 3 × 3 selection lands on the four tiles at the same offsets.
    state.selectRectangle({20, 20}, {21, 21}, SelectMode::Replace);
    // Of the four tiles copied, the one at offset 1,1 holds the tile with the entity on top.
    state.copySelection();
    // Marks a tile inside the selection but outside the 2 by 2 copy, to show that the paste does
    // not clear it.
    state.paint({{42, 42}}, entity);
    state.selectRectangle({40, 40}, {42, 42}, SelectMode::Replace);
    ASSERT_TRUE(state.pasteClipboard());
    // Layers are listed from the bottom up. Offset 1,1 of the copy lands on 41,41, while 42,42 and
    // 42,40 lie past the copy's two columns and stay as they were.
    EXPECT_EQ(layerIds(state.levelMap.stackAt({41, 41, 0})), (MapTemplate::Cell{tile, entity}));
    EXPECT_EQ(layerIds(state.levelMap.stackAt({40, 41, 0})), (MapTemplate::Cell{tile}));
    EXPECT_EQ(layerIds(state.levelMap.stackAt({42, 42, 0})), (MapTemplate::Cell{entity}));
    EXPECT_TRUE(state.levelMap.stackAt({42, 40, 0}).empty());
}

TEST_F(MapEditing, SavingCropsToTheUsedTilesAndKeepsFilesApart)
{
    auto [tile, entity] = tileAndEntityIds();
    MapEditState state(Manager::instance());
    state.newMap("house");
    // A message of -1 comes with a save that had nothing to do, as against the texts that explain
    // a refusal.
    EXPECT_EQ(state.save("data/mods", kScratchMod).message, -1) << "an unchanged map is not saved";
    // Three columns by two rows, away from the corner, so that cropping has empty tiles to cut off
    // on each side.
    std::vector<glm::ivec2> used;
    for (int x = 10; x <= 12; ++x)
        for (int y = 5; y <= 6; ++y)
            used.emplace_back(x, y);
    state.paint(used, tile);
    EXPECT_EQ(state.save("data/mods", kScratchMod).message, MapEditorText::NeedsName);
    // None of these characters is kept, so the name ends up empty and the save refuses it like a
    // missing one.
    state.rename("???");
    EXPECT_EQ(state.save("data/mods", kScratchMod).message, MapEditorText::NeedsName) << "no name is left";
    for (const char* blank : {"   ", " - "}) {
        state.rename(blank);
        EXPECT_EQ(state.save("data/mods", kScratchMod).message, MapEditorText::NeedsName) << "no letter in \"" << blank << "\"";
    }
    // Of the refused saves above, none may leave a file behind. The folder itself may be there.
    EXPECT_FALSE(fs::exists(scratchMaps()) && !fs::is_empty(scratchMaps()));
    // The dots and the slash are dropped from the file name, so the map stays in the mod's folder
    // as Hall_house.smap: the id, then the type.
    state.rename("../Hall");
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    EXPECT_TRUE(fs::exists(scratchMaps() / "Hall_house.smap"));
    // The last two numbers are the distance from the first to the last used tile, not a count:
    // columns 10 to 12 give 2 and rows 5 to 6 give 1. The stored level accordingly has 3 columns
    // of 2 cells.
    EXPECT_EQ(state.map.used, BuildingMapRect(10, 5, 2, 1));
    const BuildingMap& stored = BuildingRegistry::instance().getBuildingMap("Hall");
    ASSERT_EQ(stored.levels.at(0).size(), 3u);
    EXPECT_EQ(stored.levels.at(0).front().size(), 2u);
    MapEditState reopened(Manager::instance());
    ASSERT_TRUE(reopened.openMap(stored));
    // Opening puts the cropped cells back at their old position on the full map; were the offset
    // lost, 12,6 would be empty.
    EXPECT_EQ(layerIds(reopened.levelMap.stackAt({12, 6, 0})), (MapTemplate::Cell{tile}));
    EXPECT_TRUE(reopened.levelMap.stackAt({9, 5, 0}).empty());

    // A level added, then the map emptied on every level: its file goes, so nothing comes back on
    // reopening; a map emptied before it ever had a file writes none.
    state.changeLevel(1);
    EXPECT_TRUE(state.map.levels.count(1));
    EXPECT_EQ(state.level, 1);
    // Back to level 0 first, because erasing works on the level being shown.
    state.changeLevel(-1);
    state.eraseTop(used);
    const MapSaveOutcome emptied = state.save("data/mods", kScratchMod);
    EXPECT_TRUE(emptied.saved);
    // An emptied map counts as saved by removing its file, and it has to leave the registry as
    // well, or it could still be placed.
    EXPECT_EQ(emptied.message, MapEditorText::FileRemoved);
    EXPECT_EQ(emptied.detail, "data/mods/" + std::string(kScratchMod) + "/building_maps/Hall_house.smap");
    EXPECT_FALSE(fs::exists(scratchMaps() / "Hall_house.smap"));
    EXPECT_FALSE(BuildingRegistry::instance().hasBuildingMap("Hall"));
    EXPECT_FALSE(state.changed);
    MapEditState unsaved(Manager::instance());
    unsaved.newMap("house");
    unsaved.rename("Never");
    unsaved.paint(used, tile);
    unsaved.eraseTop(used);
    // With no file to remove and no tile to write, the save reports that instead of leaving an
    // empty map.
    EXPECT_EQ(unsaved.save("data/mods", kScratchMod).message, MapEditorText::NothingToWrite);

    // An all-digit id: a rename writes the new stem and removes the old file, which holds this map.
    MapEditState numbered(Manager::instance());
    numbered.newMap("house");
    // A numeric id is kept apart from the name, so a rename changes the file's stem but not the
    // id. The stem then has three parts, the id, the name and the type, as in 17_Old_house.
    numbered.map.key = "17";
    numbered.rename("Old");
    numbered.paint({{1, 1}}, tile);
    ASSERT_TRUE(numbered.save("data/mods", kScratchMod).saved);
    EXPECT_TRUE(fs::exists(scratchMaps() / "17_Old_house.smap"));
    numbered.rename("New");
    ASSERT_TRUE(numbered.save("data/mods", kScratchMod).saved);
    EXPECT_FALSE(fs::exists(scratchMaps() / "17_Old_house.smap"));
    // The name has to change inside the file too, where it stands as a field between two bars.
    EXPECT_NE(readWhole(scratchMaps() / "17_New_house.smap").find("|New|"), std::string::npos);

    // An id the file form cannot hold is never painted.
    EXPECT_FALSE(numbered.paint({{3, 3}}, tile + "," + tile));
    // A comma separates the layers of a cell in the file, so an id that contains one would be read
    // back as two.
    EXPECT_TRUE(numbered.levelMap.stackAt({3, 3, 0}).empty());
}

// A core map edited in the mod open for editing is written there and nowhere else; a refused save
// writes nothing at all.
TEST_F(MapEditing, ACoreMapSavedIntoTheModTouchesOnlyItsFileThere)
{
    const auto [tile, entity] = tileAndEntityIds();
    const std::string id = someCoreMap();
    ASSERT_FALSE(id.empty());
    // Starts watching before the save, so that each file changed under the scratch root is
    // noticed, wherever it is.
    ModFolderWatch watch(temp.root());
    MapEditState state(Manager::instance());
    ASSERT_TRUE(state.openMap(BuildingRegistry::instance().getBuildingMap(id)));
    ASSERT_TRUE(state.paint({{0, 0}}, tile));
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    const std::vector<std::string> written = watch.changed();
    // A single entry also rules out a stray temporary or backup file left beside the map.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], "data/mods/" + std::string(kScratchMod) + "/building_maps/" + state.map.fileName + ".smap");

    // Forgets the first save's file, so that the list below shows the refused save alone.
    watch.restart();
    ASSERT_TRUE(state.paint({{1, 1}}, tile));
    // This mod name would lead out of the mods folder, so the save refuses it before it writes.
    EXPECT_FALSE(state.save("data/mods", "..").saved);
    EXPECT_TRUE(watch.changed().empty());
}

// One tile painted inside a core map's used tiles: its file in the mod differs from the core's in that
// one cell alone, every other field and cell as the core file has it.
TEST_F(MapEditing, ATilePaintedInACoreMapChangesThatCellAloneInItsFile)
{
    // Empty parts are kept: "a||b" gives "a", an empty part and "b". A text with n marks thus
    // gives n + 1 parts, and positions stay comparable between two files.
    const auto split = [](const std::string& text, char mark) {
        std::vector<std::string> parts(1);
        for (const char c : text) {
            if (c == mark)
                parts.emplace_back();
            else
                parts.back().push_back(c);
        }
        return parts;
    };
    // Looks no further than the shorter list, which is why the sizes are asserted equal before
    // each call.
    const auto differing = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                at.push_back(i);
        return at;
    };
    const auto [tile, entity] = tileAndEntityIds();
    const std::string id = someCoreMap();
    ASSERT_FALSE(id.empty());
    const BuildingMap& core = BuildingRegistry::instance().getBuildingMap(id);
    std::string coreText = readWhole(sourceRoot() / "data/mods/core_2/building_maps" / (core.fileName + ".smap"));
    while (!coreText.empty() && (coreText.back() == '\n' || coreText.back() == '\r'))
        coreText.pop_back();
    MapEditState state(Manager::instance());
    ASSERT_TRUE(state.openMap(core));
    // One step in from the first used tile, and checked to lie within the used area. A tile
    // outside it would enlarge the cropped area and so change other fields as well.
    const glm::ivec2 cell{core.used.x() + 1, core.used.y() + 1};
    ASSERT_TRUE(core.used.contains(cell.x, cell.y));
    ASSERT_TRUE(state.paint({cell}, tile));
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    const std::string savedText = readWhole(scratchMaps() / (buildingMapFileName(state.map) + ".smap"));

    // The file nests its separators: bars between fields, stars between the columns of a level,
    // ampersands between cells and commas between a cell's layers. Each stage below takes the one
    // part that differs and splits it further.
    const std::vector<std::string> coreFields = split(coreText, '|'), savedFields = split(savedText, '|');
    ASSERT_EQ(savedFields.size(), coreFields.size()) << savedText;
    const std::vector<std::size_t> field = differing(coreFields, savedFields);
    ASSERT_EQ(field.size(), 1u) << savedText;
    const std::vector<std::string> coreColumns = split(coreFields[field[0]], '*');
    const std::vector<std::string> savedColumns = split(savedFields[field[0]], '*');
    ASSERT_EQ(savedColumns.size(), coreColumns.size());
    const std::vector<std::size_t> column = differing(coreColumns, savedColumns);
    ASSERT_EQ(column.size(), 1u);
    const std::vector<std::string> coreCells = split(coreColumns[column[0]], '&');
    const std::vector<std::string> savedCells = split(savedColumns[column[0]], '&');
    ASSERT_EQ(savedCells.size(), coreCells.size());
    const std::vector<std::size_t> changed = differing(coreCells, savedCells);
    ASSERT_EQ(changed.size(), 1u);
    const std::vector<std::string> names = split(savedCells[changed[0]], ',');
    // The cell may hold the core map's layers besides the new one, so the tile is searched for
    // among them.
    EXPECT_NE(std::find(names.begin(), names.end(), tile), names.end()) << savedCells[changed[0]];
}

TEST_F(MapEditing, AFailedWriteLeavesTheOldFileAndSaysWhy)
{
    auto [tile, entity] = tileAndEntityIds();
    MapEditState state(Manager::instance());
    state.newMap("house");
    // With a fixed numeric id the rename below changes the file's stem but not the map's identity,
    // so the save has to replace one file by another.
    state.map.key = "17";
    state.rename("Old");
    state.paint({{1, 1}}, tile);
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    const std::string old = readWhole(scratchMaps() / "17_Old_house.smap");
    // Something that is not a file stands where the renamed map would go.
    fs::create_directories(scratchMaps() / "17_New_house.smap");
    // A directory now has the name the save needs, which makes the write fail.
    state.rename("New");
    const MapSaveOutcome outcome = state.save("data/mods", kScratchMod);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message, MapEditorText::WriteFailed);
    EXPECT_NE(outcome.detail.find("17_New_house.smap"), std::string::npos) << outcome.detail;
    // The old file may go only after the new one has been written; in the other order this failure
    // would lose the map.
    EXPECT_EQ(readWhole(scratchMaps() / "17_Old_house.smap"), old);
    EXPECT_TRUE(state.changed) << "the map stays changed for a later save";

    // A file of that stem holding another map is left alone.
    fs::remove_all(scratchMaps() / "17_New_house.smap");
    // The id in the first field is 99, so this file belongs to another map although its stem is
    // the one a map named Hall would take.
    Kelvane::writeFile("99|Other|house|64|64|0|0|0|0|0|0|0", (scratchMaps() / "Hall_house.smap").string());
    MapEditState rival(Manager::instance());
    rival.newMap("house");
    rival.rename("Hall");
    rival.paint({{2, 2}}, tile);
    EXPECT_EQ(rival.save("data/mods", kScratchMod).message, MapEditorText::WriteFailed);
    EXPECT_EQ(readWhole(scratchMaps() / "Hall_house.smap"), "99|Other|house|64|64|0|0|0|0|0|0|0");
}

// A new map's id comes from its name, and the registry holds one map per id: a name that is the id of
// a map here or in the core put the new map in that one's place in the game. A file of its name that the
// game could not load is a modder's work too. Neither is written over; the map stays changed for a save
// under another name.
TEST_F(MapEditing, ANewMapTakesNoOtherMapsPlaceNorAFileTheGameCouldNotLoad)
{
    const auto [tile, entity] = tileAndEntityIds();
    const std::string core = someCoreMap();
    // The text is kept from before any save, to compare the registry's core map with it at the
    // end.
    const std::string coreText = BuildingRegistry::instance().getBuildingMap(core).serialize();
    MapEditState first(Manager::instance());
    first.newMap("house");
    first.rename("Barracks");
    first.paint({{1, 1}}, tile);
    ASSERT_TRUE(first.save("data/mods", kScratchMod).saved);

    // One name belongs to a map just saved in the mod, the other to a map of the core.
    for (const std::string& name : {std::string("Barracks"), core}) {
        SCOPED_TRACE(name);
        MapEditState rival(Manager::instance());
        // The type differs from that of Barracks, so the file would be Barracks_hall.smap and
        // clash with no existing one. The id alone has to cause the refusal there.
        rival.newMap("hall");
        rival.rename(name);
        rival.paint({{2, 2}}, tile);
        const MapSaveOutcome outcome = rival.save("data/mods", kScratchMod);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.message, MapEditorText::IdTaken);
        EXPECT_EQ(outcome.detail, name);
        EXPECT_TRUE(rival.changed);
        // The id follows the name of a map that is still unsaved, so a rename is enough to get a
        // free one.
        rival.rename(name + " Two");
        EXPECT_TRUE(rival.save("data/mods", kScratchMod).saved) << "another name saves";
    }
    EXPECT_EQ(BuildingRegistry::instance().getBuildingMap("Barracks").third, "house");
    EXPECT_EQ(BuildingRegistry::instance().getBuildingMap(core).serialize(), coreText);
    EXPECT_FALSE(fs::exists(scratchMaps() / "Barracks_hall.smap"));

    // Breaks off in the fifth field, so it cannot be loaded and the registry does not know it. The
    // check of ids therefore finds nothing, and it is the file on disk that must stop the save.
    const std::string cut = "Yard|Yard|house|64|6";
    Kelvane::writeFile(cut, (scratchMaps() / "Yard_house.smap").string());
    MapEditState yard(Manager::instance());
    yard.newMap("house");
    yard.rename("Yard");
    yard.paint({{3, 3}}, tile);
    const MapSaveOutcome outcome = yard.save("data/mods", kScratchMod);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message, MapEditorText::WriteFailed);
    EXPECT_NE(outcome.detail.find("Yard_house.smap"), std::string::npos) << outcome.detail;
    EXPECT_EQ(readWhole(scratchMaps() / "Yard_house.smap"), cut);
    EXPECT_FALSE(BuildingRegistry::instance().hasBuildingMap("Yard"));
    // The rename changes the stem as well, so the broken file is neither written over nor removed.
    yard.rename("Yard Two");
    EXPECT_TRUE(yard.save("data/mods", kScratchMod).saved) << "another name saves";
    EXPECT_EQ(readWhole(scratchMaps() / "Yard_house.smap"), cut);
}

// Another program's change to an open map's file is not painted over unseen: the first save names the
// file and leaves it, the next writes the map over it; the editor's own writes save on at once.
TEST_F(MapEditing, AFileChangedOutsideSinceTheMapWasOpenedIsNamedBeforeItIsWrittenOver)
{
    auto [tile, entity] = tileAndEntityIds();
    MapEditState first(Manager::instance());
    first.newMap("house");
    first.rename("Shed");
    first.paint({{1, 1}}, tile);
    ASSERT_TRUE(first.save("data/mods", kScratchMod).saved);
    const fs::path file = scratchMaps() / (buildingMapFileName(first.map) + ".smap");
    ASSERT_TRUE(fs::exists(file));
    // A copy cropped to the used tiles has the form of a map as it is stored, which is what
    // opening expects.
    BuildingMap stored = first.map;
    cropBuildingMap(stored);

    MapEditState state(Manager::instance());
    ASSERT_TRUE(state.openMap(stored));
    state.paint({{2, 2}}, tile);
    // The save compares the file on disk with the map as it was opened; they agree, so it writes
    // at once.
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved) << "the file holds what was opened";
    state.paint({{3, 3}}, tile);
    // After a write of its own the editor has to compare with what it wrote last, not with what it
    // opened, or this second save would be held up.
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved) << "the editor's own write";

    std::string outside = readWhole(file);
    // The id is the first field and has no bar before it, so the search finds the name. The id
    // stays, and the file is still that of this map.
    outside.replace(outside.find("|Shed|"), 6, "|Barn|");
    Kelvane::writeFile(outside, file.string());
    state.paint({{4, 4}}, tile);
    const MapSaveOutcome named = state.save("data/mods", kScratchMod);
    EXPECT_FALSE(named.saved);
    EXPECT_EQ(named.message, MapEditorText::ChangedOutside);
    EXPECT_NE(named.detail.find(file.filename().string()), std::string::npos) << named.detail;
    EXPECT_EQ(readWhole(file), outside);
    EXPECT_TRUE(state.changed);
    // Nothing is edited in between: having named the file once, the same map may write over it.
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    EXPECT_NE(readWhole(file), outside);
}

TEST_F(MapEditing, AReloadedModPlacesThePaintedDefinitions)
{
    auto [tile, entity] = tileAndEntityIds();
    MapEditState state(Manager::instance());
    // Takes a type that the loaded definitions really have, as the map is going to be placed as a
    // building.
    const std::string type = BuildingRegistry::instance().definitions.begin()->first;
    state.newMap(type);
    state.rename("Painted Yard");
    state.paint({{4, 4}, {5, 4}}, tile);
    ASSERT_TRUE(state.save("data/mods", kScratchMod).saved);
    // Names the scratch mod as current for the reload, so that its maps are loaded, and clears it
    // afterwards for the tests that follow.
    ModLoader::instance().currentMod = kScratchMod;
    ModLoader::instance().reloadMods();
    ModLoader::instance().currentMod.clear();
    // The id is the name with its space turned into an underscore.
    ASSERT_TRUE(BuildingRegistry::instance().hasBuildingMap("Painted_Yard"));
    BuildingInstance placed;
    std::mt19937_64 engine(7);
    // Placing may turn the map, so the painted tiles are counted over the whole level instead of
    // being looked up at 4,4 and 5,4.
    const BuildingMap oriented = BuildingRegistry::instance().orientedBuildingMap("Painted_Yard", placed, "", engine);
    int painted = 0;
    for (const auto& column : oriented.levels.at(0))
        for (const auto& cell : column)
            painted += static_cast<int>(std::count(cell.begin(), cell.end(), tile));
    EXPECT_EQ(painted, 2);
}

TEST(MapEditorNames, NamesAndIdsKeepOnlyWhatTheFileCanHold)
{
    struct Case
    {
        std::string typed;
        std::string kept;
    };
    // The marks that separate fields, columns, cells and layers are dropped, as are line breaks,
    // since a map is one line. Length is limited to 48 characters, not bytes: in the last row 47
    // letters and one two-byte character are kept whole, 49 bytes in all.
    const Case cases[] = {
        {"a|b", "ab"},
        {"x*y&z,w", "xyzw"},
        {"two\nlines\r", "twolines"},
        {std::string(10000, 'q'), std::string(48, 'q')},
        {std::string(47, 'q') + "\xc3\xa9" + "tail", std::string(47, 'q') + "\xc3\xa9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanMapName(c.typed), c.kept) << c.typed.substr(0, 20);
    // Ids are refused rather than cleaned, because an id with a character taken out would name
    // another definition or none.
    EXPECT_FALSE(isStorableMapText("core_2_wall,floor"));
    EXPECT_TRUE(isStorableMapText("core_2_wall"));
}

} // namespace
