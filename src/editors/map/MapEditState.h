#pragma once
// What the map editor edits, without its widgets: the building map, the current level as a level map,
// the selection, the clipboard and the undo history. Every edit is one undo step holding each touched
// tile's ids before and after, so undo gives back exactly what was there.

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

struct MapEditTile
{
    glm::ivec2 position;
    MapTemplate::Cell before;
    MapTemplate::Cell after;
};

struct MapEditStep
{
    std::vector<MapEditTile> tiles;
};

// Message texts of the editor's notices.
namespace MapEditorText {
enum : int { NeedsName = 706, NothingToWrite = 707, WriteFailed = 708, WrongSize = 709, NoMod = 710 };
}

struct MapSaveOutcome
{
    bool saved = false;
    // The message text telling why nothing was written, -1 when saved or when nothing needed saving.
    int message = -1;
    // Its argument, for WriteFailed.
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
    std::deque<MapEditStep> undoSteps;
    std::deque<MapEditStep> redoSteps;

  private:
    MapTemplate::Cell idsAt(glm::ivec2 tile) const;
    // Applies the after-ids of every tile and records the step.
    bool commit(MapEditStep step);
    void applyIds(const std::vector<MapEditTile>& tiles, bool after);
    void afterEdit();
    void dropHistory();
};

// The map's id for its first save: the name in file-name form.
std::string mapIdFromName(const std::string& name);
