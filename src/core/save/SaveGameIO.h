#pragma once
// The one writer of a world's save folder: a writer per file, each writing its whole file anew from the
// live state into the occasion's transaction (SaveTransaction), so that one occasion changes its files
// all together or not at all; a world-level file whose text is the one the file holds is left as it is. Writers return false when their file could not be written (the occasion
// then fails at commit); with world writes suppressed they touch nothing and return true.
//
// The world-level files are those of the world holders (WorldReset.h) that name one. Writers run on the
// main thread or, during an autosave, on pool tasks and the main thread at once.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/save/SaveTransaction.h"
#include "core/save/WorldFolderCheck.h"

class FactionRegistry;
class Manager;
class RegionMap;
class WorldClock;
struct BuildingMap;

class SaveGameIO
{
  public:
    static SaveGameIO& instance();

    // Set by the death handling so that a dead character's world stays as it was, and for a world
    // that did not load whole, so that what is left of its save is never written over.
    std::atomic<bool> worldWritesSuppressed{false};
    // The world did not load whole: besides the writes, no file of its folder is deleted either.
    std::atomic<bool> worldDamaged{false};
    // Where the worlds' folders and their backups lie; empty for the user's save area. Tests point
    // them elsewhere.
    std::string savesFolder;
    std::string backupsFolder;
    // The folder the building maps of a mod are saved under ("<modsFolder>/<mod>/building_maps").
    std::string modsFolder = "data/mods";
    // World generation's placing of the region's people, run once a region file is read; the game
    // installs it, as world generation lies above this layer.
    std::function<void(Manager&, RegionMap&)> placeRegionActors;

    // The world's folder in the save area; nullopt, logged, for a name that is empty, absolute, holds
    // ".." or more than one folder.
    std::optional<std::string> worldFolderPath(const std::string& worldFolderName) const;

    // --- World-level files.
    // "world.sav", then "region.sav".
    bool saveWorld(SaveTransaction& occasion);
    bool saveCycle(SaveTransaction& occasion);
    bool saveFactions(SaveTransaction& occasion);
    bool saveCompanies(SaveTransaction& occasion);
    bool saveRoads(SaveTransaction& occasion);
    bool saveBuildings(SaveTransaction& occasion);
    bool saveCaravans(SaveTransaction& occasion);
    bool saveHistoryEvents(SaveTransaction& occasion);
    // The weather with the game's difficulty.
    bool saveWeather(SaveTransaction& occasion);
    // "manager.sav", then "general.json", which keeps the keys it does not set. A "general.json" that
    // does not read is logged and written anew.
    bool saveGeneral(const Manager& manager, const RegionMap& map, const WorldClock& clock,
                     const std::string& seed, SaveTransaction& occasion);
    // Every world-level file in the fixed order, the faction items among them.
    bool saveWorldFiles(Manager& manager, const RegionMap& map, const WorldClock& clock,
                        FactionRegistry& factions, const std::string& seed, SaveTransaction& occasion);

    // --- Entity files.
    // The current region's levels and the entities lying in it. With removeAfterSaving the region's
    // transient entities are destroyed once the occasion has committed, so a failed save loses none.
    bool saveRegionMap(Manager& manager, const RegionMap& map, bool removeAfterSaving,
                       SaveTransaction& occasion);
    bool savePlayer(Manager& manager, SaveTransaction& occasion);
    bool saveActors(Manager& manager, SaveTransaction& occasion);
    bool saveFactionItems(Manager& manager, FactionRegistry& factions, SaveTransaction& occasion);

    // --- Single files outside the occasions; suppression does not stop them.
    // Into the mod's "building_maps" folder under a name made from the map's texts. Refuses a mod name
    // that is not one folder and a file name another map uses; the file of the map's old name goes only
    // once the new one is written.
    bool saveBuildingMap(const std::string& mod, BuildingMap& map);
    // "player.sav" goes, and with it what the player saw, the locations found but not completed, and
    // every party.
    bool deletePlayerSave(Manager& manager, RegionMap& map);
    bool removeRegionFile(const RegionMap& map, int regionIndex);
    // The world's save folder and its backup, with everything in them.
    bool removeWorldFolders(const std::string& worldFolderName);

    // --- Reading a saved world (SaveGameLoad.cpp, RegionFileLoad.cpp). A missing file reads as empty
    // and is no failure. Whatever else fails marks the world damaged (markWorldDamaged), and the
    // reader returns false. Main thread.
    // The world-level files, one task each on the program's pool, once an interrupted save has been
    // finished or dropped. Nothing when the folder holds no "world.sav".
    bool loadWorld();
    // The entity counter, the player's id, the persons and the history events.
    bool loadEntities();
    bool loadPlayer(Manager& manager);
    // The current region's levels and entities; nothing on the world map.
    bool loadRegionMap(Manager& manager, RegionMap& map);
    // Logged at critical level with the file and the reason, and whether a read or a save found it;
    // writes stop until the world is left and the player is told, once.
    enum class DamageFound { Reading, Saving };
    void markWorldDamaged(const std::string& file, const std::string& reason,
                          DamageFound found = DamageFound::Reading);
    // The damage notice once more when the world is damaged and the notice has gone, for the screen the
    // player is sent to next. Main thread.
    void repeatDamageNotice();

    // The folder that holds one folder per saved world.
    std::string savesRoot() const;
    // Forgets what the last world's check read; a world reset does.
    void dropCheckedFiles();

  private:
    std::optional<std::string> currentWorldFolder();
    // A save file's bytes as the folder check read them, taken once, or else read now, never through a
    // link; nullopt when the file is missing. Throws when it is there but does not read. Any thread.
    std::optional<std::string> takeSaveFile(const std::string& folder, const std::string& file);
    // Pool tasks: each returns what failed, if anything, rather than throwing across threads.
    std::optional<std::string> loadWorldAndRegions(const std::string& folder);
    std::optional<std::string> loadWorldFile(const std::string& folder, const char* file);
    std::optional<std::string> loadFactionItems(const std::string& folder, std::vector<int>& broughtIn);
    void loadManagerState(const std::string& folder);
    void loadActors(const std::string& folder);
    bool saveWorldFile(const char* file, SaveTransaction& occasion);

    // What the check of the world being loaded read, until its readers take it or an occasion changes
    // the folder.
    std::mutex checkedLock;
    std::string checkedFolder;
    CheckedFiles checkedFiles;
    std::uint64_t checkedAtOccasion = 0;
};

// "regions/region_<index>.sav", relative to the world folder.
std::string regionFileName(int regionIndex);

// The building ids of families, settlements and companies that name no building of the world.
void pruneBuildingReferences();
// The members of families, settlements and companies that are no named entity.
void pruneRegistryMembers();
