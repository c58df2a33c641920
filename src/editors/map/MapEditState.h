#pragma once
// What the map editor edits, without its widgets: the building map, the current level as a level map,
// the selection, the clipboard and the undo history. Every edit is one undo step: the ids placed or
// taken off, or for edits that rearrange a tile its whole contents, so undo gives back exactly what
// was there.

#include <deque>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/maps/LocalMap.h"
#include "data/locations/BuildingMap.h"
#include "editors/map/LevelCells.h"

namespace Kelvane {
class Manager;
}

// One step of the editing history. Applying a step changes the tiles and gives the step that takes
// the change back, so undo and redo are the same operation.
struct UndoStep
{
    enum Kind : int {
        // `cells` are the whole contents of the tiles: applying exchanges them with what the tiles hold.
        Exchange = 1,
        // `cells` were taken off the top of the tiles: applying puts them back on top.
        Removed = 2,
        // `cells` were put on top of the tiles: applying takes just those layers off again.
        Placed = 3,
    };
    int kind = Exchange;
    // Per tile, the definition ids the step concerns, bottom first; parallel to `positions`.
    std::vector<MapTemplate::Cell> cells;
    std::vector<glm::ivec2> positions;
};

// Message texts of the editor's notices.
namespace MapEditorText {
enum : int { NeedsName = 706, NothingToWrite = 707, WriteFailed = 708, WrongSize = 709, NoMod = 710 };
// An emptied map's file was removed.
constexpr int FileRemoved = 794;
// Leaving with edits that could not be saved.
constexpr int LeaveUnsaved = 715;
// The map's file changed outside the editor since it was opened or last saved.
constexpr int ChangedOutside = 823;
// A new map's name gives the id of a map the game holds already.
constexpr int IdTaken = 817;
// The mod's files the last load could not read.
constexpr int Unread = 818;
// The last building cost row that fits, standing for the rows left out.
constexpr int MoreCostRows = 760;
// The labels of the map's two option boxes.
constexpr int OutsideArea = 112;
constexpr int AtMapEdge = 639;
}

struct MapSaveOutcome
{
    bool saved = false;
    // The message text telling why nothing was written, -1 when saved or when nothing needed saving;
    // FileRemoved when saving an emptied map removed its file.
    int message = -1;
    // Its argument, for WriteFailed, FileRemoved and ChangedOutside.
    std::string detail;
};

enum class SelectMode { Replace, Add, Remove };

class MapEditState
{
  public:
    static constexpr std::size_t kUndoLimit = 20;

    explicit MapEditState(Kelvane::Manager& manager);

    // A copy of a stored map, shown from level 0. False, nothing changed, for a map whose side is not
    // the editor's: such a map is never cropped by a save.
    bool openMap(const BuildingMap& stored);
    // An empty 64 × 64 map of the building type; the clipboard stays.
    void newMap(const std::string& type);
    // Saves nothing itself; the level shown changes, the selection and history are dropped.
    void changeLevel(int delta);
    // Level maps made again from the building map (after a reset of the entity registry).
    void refillLevels();

    // Edits: each changes the map, syncs it and records one undo step; false when nothing changed.
    bool paint(const std::vector<glm::ivec2>& tiles, const std::string& id);
    bool eraseTop(const std::vector<glm::ivec2>& tiles);
    bool fillLevel(const std::string& id);
    bool removeLayer(glm::ivec2 tile, int index);
    bool moveLayer(glm::ivec2 tile, int index, int delta);
    bool cutSelection();
    bool pasteClipboard();
    void copySelection();
    bool undo();
    bool redo();

    void selectRectangle(glm::ivec2 from, glm::ivec2 to, SelectMode mode);
    // The orthogonally connected tiles whose top layer has the same id as the one selected tile.
    void floodSelect();
    void clearSelection() { selection.clear(); }
    // Keeps what the file can hold; true when the name changed.
    bool rename(std::string_view typed);

    bool isOnLevel(glm::ivec2 tile) const;
    // Writes the map into the mod and hands a cropped copy to the building registry.
    MapSaveOutcome save(const std::string& modsFolder, const std::string& modName);

    Kelvane::Manager& manager;
    BuildingMap map;
    LocalMap levelMap;
    LocalMap levelBelow;
    LocalMap levelAbove;
    int level = 0;
    bool changed = false;
    // Counts every change of the level map, so that what is worked out from it is not redone per frame.
    unsigned revision = 0;
    std::vector<glm::ivec2> selection;
    std::vector<MapTemplate::Cell> clipboardCells;
    std::vector<glm::ivec2> clipboardOffsets;
    std::deque<UndoStep> undoSteps;
    std::deque<UndoStep> redoSteps;

  private:
    // The map as its file in the mod holds it, in the writer's form, when opened or last written; empty
    // for a new map. `changeSeen` is what another program wrote there, once a save has named it.
    std::string baseline;
    std::string changeSeen;
    std::optional<std::string> changedOutside(const std::string& modsFolder, const std::string& modName) const;
    MapTemplate::Cell idsAt(glm::ivec2 tile) const;
    // Applies the edit and records the step that takes it back; false when it holds no tile.
    bool commit(const UndoStep& edit);
    // Changes the tiles as the step says and answers the step that takes the change back.
    UndoStep apply(const UndoStep& step);
    void afterEdit();
    void dropHistory();
};

// The map's id for its first save: the name in file-name form.
std::string mapIdFromName(const std::string& name);
