/*
 * Holds the state of a building map being edited: the whole map, the level being worked on and the
 * levels just above and below it. Edits are phrased as undo steps and go through commit, which
 * applies them to the level's tile stacks, copies the result back into the map and keeps the
 * reverse step for undo. History and selection belong to the current level and are dropped
 * whenever the levels are refilled for another map or level. Saving writes the map into a mod
 * folder and then updates the registry, but first compares the file on disk with the serialized
 * text from the last open or save.
 */
#include "editors/map/MapEditState.h"

#include <algorithm>
#include <filesystem>

#include <glm/common.hpp>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/util/TextUtils.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/locations/BuildingMapCost.h"
#include "data/locations/BuildingMapFile.h"

namespace {

constexpr std::pair<int, int> kEditorLevelSize{kEditorMapSide, kEditorMapSide};

// Row by row, left to right within a row. This holds for x from 0 to kEditorMapSide - 1, and
// selectRectangle only keeps such tiles. After sorting, the front of a selection is the leftmost
// tile of its first row, which copy and paste use as their anchor.
bool tileOrder(glm::ivec2 a, glm::ivec2 b)
{
    return a.y * kEditorMapSide + a.x < b.y * kEditorMapSide + b.x;
}

} // namespace

// Works on a copy, as toFileName changes its argument in place. The result may hold no letter or
// digit, so save checks it before using it as a key.
std::string mapIdFromName(const std::string& name)
{
    std::string id = name;
    Kelvane::toFileName(id);
    return id;
}

MapEditState::MapEditState(Kelvane::Manager& owner)
    : manager(owner), map(kEditorMapSide, kEditorMapSide), levelMap(kEditorLevelSize), levelBelow(kEditorLevelSize),
      levelAbove(kEditorLevelSize)
{
    map.used = BuildingMapRect(-1, -1, 0, 0);
}

// Refuses a map of any other size before touching the current state, so a failed open leaves the
// present map, history and selection as they were.
bool MapEditState::openMap(const BuildingMap& stored)
{
    if (stored.width != kEditorMapSide || stored.height != kEditorMapSide)
        return false;
    map = stored;
    expandLevels(map);
    // Taken after expandLevels, because changedOutside expands the map on disk in the same way
    // before comparing the two texts.
    baseline = map.serialize();
    changeSeen.clear();
    level = 0;
    changed = false;
    dropHistory();
    refillLevels();
    return true;
}

void MapEditState::newMap(const std::string& type)
{
    map = BuildingMap(kEditorMapSide, kEditorMapSide);
    map.third = type;
    map.used = BuildingMapRect(-1, -1, 0, 0);
    // An empty baseline tells changedOutside that there is no earlier text to compare with.
    baseline.clear();
    changeSeen.clear();
    level = 0;
    changed = false;
    dropHistory();
    refillLevels();
}

// The level being left is written back into the map first, while the level number still names it.
// Undo steps record tiles without a level, so they would hit the wrong tiles after the move and
// are dropped. The clipboard stays, so cells copied on one level can be pasted on another.
void MapEditState::changeLevel(int delta)
{
    syncLevel(map, levelMap, level);
    level += delta;
    map.addLayer(level);
    dropHistory();
    refillLevels();
}

// Starts from new level maps so nothing of the former level or map remains, then fills them from
// the map. Edits that exist only in levelMap are lost here, which is why changeLevel syncs first.
void MapEditState::refillLevels()
{
    levelMap = LocalMap(kEditorLevelSize);
    levelBelow = LocalMap(kEditorLevelSize);
    levelAbove = LocalMap(kEditorLevelSize);
    ++revision;
    fillLevelMap(manager, map, levelMap, level);
    fillLevelMap(manager, map, levelAbove, level + 1);
    fillLevelMap(manager, map, levelBelow, level - 1);
    // The editor shows every tile in full daylight.
    for (LocalMap* shown : {&levelMap, &levelAbove, &levelBelow})
        shown->light.assign(static_cast<std::size_t>(shown->width() * shown->height()), 1.0f);
}

bool MapEditState::isOnLevel(glm::ivec2 tile) const
{
    return tile.x >= 0 && tile.y >= 0 && tile.x < levelMap.width() && tile.y < levelMap.height();
}

// The ids of a tile's layers from bottom to top, so back() is the topmost. The callers make sure
// that the tile is on the level.
MapTemplate::Cell MapEditState::idsAt(glm::ivec2 tile) const
{
    return layerIds(levelMap.stackAt(Kelvane::GridPosition(tile.x, tile.y, 0)));
}

void MapEditState::dropHistory()
{
    undoSteps.clear();
    redoSteps.clear();
    selection.clear();
}

// The kind names what was done before, and applying the step reverses it: Removed puts the ids
// back on top, Placed takes them off, and Exchange sets the whole stack. The returned step undoes
// this one, which lets undo and redo share the method.
UndoStep MapEditState::apply(const UndoStep& step)
{
    UndoStep back;
    back.kind = step.kind == UndoStep::Exchange ? UndoStep::Exchange
                : step.kind == UndoStep::Removed ? UndoStep::Placed
                                                 : UndoStep::Removed;
    back.positions = step.positions;
    back.cells.reserve(step.cells.size());
    for (std::size_t i = 0; i < step.positions.size() && i < step.cells.size(); ++i) {
        const glm::ivec2 tile = step.positions[i];
        const MapTemplate::Cell& ids = step.cells[i];
        MapTemplate::Cell now = idsAt(tile);
        if (step.kind == UndoStep::Exchange) {
            back.cells.push_back(now);
            now = ids;
        } else if (step.kind == UndoStep::Removed) {
            back.cells.push_back(ids);
            now.insert(now.end(), ids.begin(), ids.end());
        } else {
            // The topmost layer of each id, so an older layer of the same definition stays.
            MapTemplate::Cell taken;
            // Goes from the top id down and keeps only what was really found, so the reverse step
            // never adds a layer that was not there. With a stack of a, b, a and the id a, the
            // last a goes and a, b stay.
            for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
                const auto found = std::find(now.rbegin(), now.rend(), *id);
                if (found == now.rend())
                    continue;
                // The base() of a reverse iterator points one element past it, so it is moved on
                // by one first to erase the element found.
                now.erase(std::next(found).base());
                taken.insert(taken.begin(), *id);
            }
            // Pushed even when empty, to keep cells and positions parallel.
            back.cells.push_back(std::move(taken));
        }
        setTileIds(manager, levelMap, tile.x, tile.y, now);
    }
    afterEdit();
    return back;
}

// The sync comes before the cost, which is computed from the map and would otherwise miss this
// edit. Undo and redo pass here too, so going back to the saved state still counts as a change.
void MapEditState::afterEdit()
{
    changed = true;
    ++revision;
    syncLevel(map, levelMap, level);
    computeBuildingMapCost(map, EntityDatabase::instance().definitions());
}

// An edit without positions leaves both histories alone. Any other edit clears the redo steps,
// since they were recorded against stacks that it has now altered.
bool MapEditState::commit(const UndoStep& edit)
{
    if (edit.positions.empty())
        return false;
    undoSteps.push_back(apply(edit));
    while (undoSteps.size() > kUndoLimit)
        undoSteps.pop_front();
    redoSteps.clear();
    return true;
}

bool MapEditState::paint(const std::vector<glm::ivec2>& tiles, const std::string& id)
{
    if (id.empty() || !isStorableMapText(id))
        return false;
    // Removed is the kind that apply answers by putting ids on top, so this adds a layer and keeps
    // those below.
    UndoStep place{UndoStep::Removed, {}, {}};
    for (glm::ivec2 tile : tiles) {
        if (!isOnLevel(tile))
            continue;
        place.cells.push_back({id});
        place.positions.push_back(tile);
    }
    return commit(place);
}

bool MapEditState::fillLevel(const std::string& id)
{
    std::vector<glm::ivec2> all;
    for (int x = 0; x < levelMap.width(); ++x)
        for (int y = 0; y < levelMap.height(); ++y)
            all.emplace_back(x, y);
    return paint(all, id);
}

bool MapEditState::eraseTop(const std::vector<glm::ivec2>& tiles)
{
    UndoStep take{UndoStep::Placed, {}, {}};
    for (glm::ivec2 tile : tiles) {
        if (!isOnLevel(tile))
            continue;
        const MapTemplate::Cell ids = idsAt(tile);
        // Empty tiles are left out, so erasing only bare tiles makes no undo step.
        if (ids.empty())
            continue;
        take.cells.push_back({ids.back()});
        take.positions.push_back(tile);
    }
    return commit(take);
}

bool MapEditState::removeLayer(glm::ivec2 tile, int index)
{
    if (!isOnLevel(tile))
        return false;
    MapTemplate::Cell ids = idsAt(tile);
    if (index < 0 || index >= static_cast<int>(ids.size()))
        return false;
    ids.erase(ids.begin() + index);
    // An Exchange keeps the whole stack, because undoing a Placed step could only put the layer
    // back on top and not at its old index.
    return commit({UndoStep::Exchange, {std::move(ids)}, {tile}});
}

bool MapEditState::moveLayer(glm::ivec2 tile, int index, int delta)
{
    if (!isOnLevel(tile))
        return false;
    MapTemplate::Cell ids = idsAt(tile);
    const int to = index + delta;
    // Both ends must lie inside the stack. Swapping two equal ids would change nothing and is
    // refused, so it adds no undo step.
    if (index < 0 || to < 0 || index >= static_cast<int>(ids.size()) || to >= static_cast<int>(ids.size()) ||
        ids[static_cast<std::size_t>(index)] == ids[static_cast<std::size_t>(to)])
        return false;
    std::swap(ids[static_cast<std::size_t>(index)], ids[static_cast<std::size_t>(to)]);
    return commit({UndoStep::Exchange, {std::move(ids)}, {tile}});
}

// Stores each tile's offset from the first selected one. Tiles (2,3) and (3,3) give the offsets
// (0,0) and (1,0).
void MapEditState::copySelection()
{
    if (selection.empty())
        return;
    clipboardCells.clear();
    clipboardOffsets.clear();
    const glm::ivec2 first = selection.front();
    for (glm::ivec2 tile : selection) {
        clipboardCells.push_back(idsAt(tile));
        clipboardOffsets.push_back(tile - first);
    }
}

bool MapEditState::cutSelection()
{
    if (selection.empty())
        return false;
    copySelection();
    UndoStep take{UndoStep::Placed, {}, {}};
    for (glm::ivec2 tile : selection) {
        MapTemplate::Cell ids = idsAt(tile);
        if (ids.empty())
            continue;
        take.cells.push_back(std::move(ids));
        take.positions.push_back(tile);
    }
    return commit(take);
}

// Fills only selected tiles whose offset from the first one is also on the clipboard, so a single
// selected tile receives just the anchor's cell. The copied stack replaces the old one, and an
// empty copied cell clears its tile.
bool MapEditState::pasteClipboard()
{
    if (selection.empty())
        return false;
    const glm::ivec2 first = selection.front();
    UndoStep put{UndoStep::Exchange, {}, {}};
    for (glm::ivec2 tile : selection) {
        auto found = std::find(clipboardOffsets.begin(), clipboardOffsets.end(), tile - first);
        if (found == clipboardOffsets.end())
            continue;
        const MapTemplate::Cell& cell = clipboardCells[static_cast<std::size_t>(found - clipboardOffsets.begin())];
        if (!std::all_of(cell.begin(), cell.end(), [](const std::string& id) { return isStorableMapText(id); }) ||
            cell == idsAt(tile))
            continue;
        put.cells.push_back(cell);
        put.positions.push_back(tile);
    }
    return commit(put);
}

bool MapEditState::undo()
{
    if (undoSteps.empty())
        return false;
    const UndoStep step = std::move(undoSteps.back());
    undoSteps.pop_back();
    // Calls apply and not commit, which would clear the redo steps.
    redoSteps.push_back(apply(step));
    return true;
}

bool MapEditState::redo()
{
    if (redoSteps.empty())
        return false;
    const UndoStep step = std::move(redoSteps.back());
    redoSteps.pop_back();
    undoSteps.push_back(apply(step));
    return true;
}

// The corners may come in any order, and parts outside the level are ignored. A tile already
// selected is not added twice.
void MapEditState::selectRectangle(glm::ivec2 from, glm::ivec2 to, SelectMode mode)
{
    if (mode == SelectMode::Replace)
        selection.clear();
    const glm::ivec2 low = glm::min(from, to);
    const glm::ivec2 high = glm::max(from, to);
    for (int x = low.x; x <= high.x; ++x)
        for (int y = low.y; y <= high.y; ++y) {
            const glm::ivec2 tile(x, y);
            if (!isOnLevel(tile))
                continue;
            auto found = std::find(selection.begin(), selection.end(), tile);
            if (mode == SelectMode::Remove) {
                if (found != selection.end())
                    selection.erase(found);
            } else if (found == selection.end()) {
                selection.push_back(tile);
            }
        }
    std::sort(selection.begin(), selection.end(), tileOrder);
}

// Spreads from the single selected tile to its four neighbours, as long as their topmost layer has
// the same id. New tiles are appended without sorting, so the start stays at the front as the
// anchor for copying.
void MapEditState::floodSelect()
{
    if (selection.size() != 1)
        return;
    const MapTemplate::Cell start = idsAt(selection.front());
    if (start.empty() || start.back().empty())
        return;
    const std::string& top = start.back();
    std::vector<bool> seen(static_cast<std::size_t>(levelMap.width() * levelMap.height()), false);
    auto mark = [&](glm::ivec2 tile) { seen[static_cast<std::size_t>(tile.x * levelMap.height() + tile.y)] = true; };
    mark(selection.front());
    std::deque<glm::ivec2> queue{selection.front()};
    const glm::ivec2 steps[] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    while (!queue.empty()) {
        const glm::ivec2 tile = queue.front();
        queue.pop_front();
        for (glm::ivec2 step : steps) {
            const glm::ivec2 next = tile + step;
            if (!isOnLevel(next) || seen[static_cast<std::size_t>(next.x * levelMap.height() + next.y)])
                continue;
            const LayerStack& stack = levelMap.stackAt(Kelvane::GridPosition(next.x, next.y, 0));
            if (stack.empty() || stack.back().name != top)
                continue;
            // Marked when queued and not when taken out, so a tile reached from two sides is
            // selected once.
            mark(next);
            selection.push_back(next);
            queue.push_back(next);
        }
    }
}

// Compares the cleaned name, so input that differs only in what cleaning drops is no change. The
// key stays as it is, and names are not part of the undo history.
bool MapEditState::rename(std::string_view typed)
{
    std::string name = cleanMapName(typed);
    if (name == map.name)
        return false;
    map.name = std::move(name);
    changed = true;
    return true;
}

// Returns the file's text if it no longer matches the baseline. A file that cannot be read or that
// holds another key gives nothing, while one that fails to parse counts as changed.
std::optional<std::string> MapEditState::changedOutside(const std::string& modsFolder, const std::string& modName) const
{
    if (baseline.empty() || map.key.empty())
        return std::nullopt;
    const std::optional<std::string> path =
        buildingMapPath(modsFolder, modName, map.fileName.empty() ? buildingMapFileName(map) : map.fileName);
    if (!path)
        return std::nullopt;
    const std::filesystem::path file(*path);
    std::string text;
    if (!Kelvane::readConfinedFile(file.parent_path().string(), file.filename().string(), text, std::size_t{16} << 20))
        return std::nullopt;
    // Read as the loader reads it, so that a line break at its end is no change.
    BuildingMap onDisk(kEditorMapSide, kEditorMapSide);
    try {
        onDisk.parse(std::string_view(text).substr(0, text.find('\n')));
    } catch (const BuildingMapError&) {
        return text;
    }
    if (onDisk.key != map.key)
        return std::nullopt;
    expandLevels(onDisk);
    if (onDisk.serialize() == baseline)
        return std::nullopt;
    return text;
}

// A failed save leaves the changed flag set, so it can be tried again.
MapSaveOutcome MapEditState::save(const std::string& modsFolder, const std::string& modName)
{
    if (!changed)
        return {};
    syncLevel(map, levelMap, level);
    if (map.used.width == 0 && map.used.height == 0 && map.used.x() < 0) {
        // Emptied: the map's file in this mod goes too, or its old contents would come back with it.
        const BuildingMapRemoval removal = removeBuildingMapFile(modsFolder, modName, map);
        if (!removal.reason.empty())
            return {false, MapEditorText::WriteFailed, removal.path + ": " + removal.reason};
        if (!removal.removed)
            return {false, MapEditorText::NothingToWrite, {}};
        changed = false;
        BuildingRegistry::instance().eraseBuildingMap(map.key);
        return {true, MapEditorText::FileRemoved, removal.path};
    }
    const bool fresh = map.key.empty();
    if (fresh) {
        const std::string id = mapIdFromName(map.name);
        if (!Kelvane::holdsLetterOrDigit(id))
            return {false, MapEditorText::NeedsName, {}};
        // The registry holds one map per id: this one would take the other's place in the game.
        if (BuildingRegistry::instance().hasBuildingMap(id))
            return {false, MapEditorText::IdTaken, id};
        // Set before the checks below, as changedOutside skips maps without a key.
        map.key = id;
    }
    // Another program's change to the file is work too: the first save names it, the next writes over it.
    if (std::optional<std::string> outside = changedOutside(modsFolder, modName); outside && *outside != changeSeen) {
        changeSeen = *outside;
        const std::string stem = map.fileName.empty() ? buildingMapFileName(map) : map.fileName;
        return {false, MapEditorText::ChangedOutside, buildingMapPath(modsFolder, modName, stem).value_or(stem)};
    }
    BuildingMapWrite written = writeBuildingMapFile(modsFolder, modName, map);
    if (!written.written) {
        // Still new: a rename gives the next save its id.
        if (fresh)
            map.key.clear();
        return {false, MapEditorText::WriteFailed, written.reason};
    }
    // Later checks compare the file with what was just written.
    baseline = map.serialize();
    changeSeen.clear();
    changed = false;
    // The registry gets a cropped copy, while the map being edited keeps its full size.
    BuildingMap cropped = map;
    cropBuildingMap(cropped);
    BuildingRegistry::instance().putBuildingMap(std::move(cropped));
    return {true, -1, {}};
}
