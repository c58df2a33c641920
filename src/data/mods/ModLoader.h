#pragma once
// Turns a list of mod names into the game's definitions: empties the registries, loads each mod (its
// required mods first) with one loader per data file in a fixed order, and hands the definitions staged
// here over to their registries at the end. Main thread only; a load runs to its end within one call.
//
// Every loader is a member named after its file and defined in loaders/<Name>Loader.cpp. Loaders read
// and log through LoaderSupport.h; a failure inside one file or entry is logged and the load goes on.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/Ability.h"
#include "data/character/ProductionAction.h"
#include "data/entities/DefinitionOrigin.h"
#include "data/world/WeatherDefinition.h"

class AssetRegistry;
class NameLists;

namespace Kelvane {
class AudioEngine;
class SteamWrapper;
} // namespace Kelvane

// The mod the game's own content comes in.
inline const std::string coreModName = "core_2";

class ModLoader
{
  public:
    static ModLoader& instance();

    // The game's services; tests construct their own loader and swap the services below.
    ModLoader();
    ModLoader(const ModLoader&) = delete;
    ModLoader& operator=(const ModLoader&) = delete;

    // Scratch of the single-file loaders: each empties it and reads its own file into it. The abilities
    // loader reads the combat sounds of the "assets.json" that the assets loader left here.
    nlohmann::json document;
    // The mods of the current (or last) load; a required mod that was not listed is appended once it
    // has loaded. Never shortened during a load. Saved worlds record it as their required mods.
    std::vector<std::string> modList;
    // The mod the editors save into.
    std::string currentMod;
    // Mods of the current (or last) load that were named, as asked or as required, and did not load
    // for want of a usable "mod.json" or a name that could be a folder. A world is never made with one.
    std::set<std::string> missingMods;
    // Staged during a load, handed over by finishLoading. Keys compare bytewise; a later entry under
    // the same key replaces the earlier one, so across mods the last mod that defines an id wins.
    std::map<std::string, nlohmann::json> stagedAnimations;
    // The file of each staged animation, for the messages about a loop found once all mods are in.
    std::map<std::string, std::string> stagedAnimationFiles;
    std::map<std::string, Ability> stagedAbilities;
    std::map<std::string, nlohmann::json> stagedEntities;
    // The mod and file of each staged entity definition, for the messages about its data.
    std::map<std::string, DefinitionOrigin> stagedEntityOrigins;
    // The first record per id of the current load; the character loader fills and reads it.
    std::map<std::string, ProductionAction> productionActions;
    // "prefixes", "suffixes" and "artifacts" for the artifact generator.
    nlohmann::json itemGeneration;
    std::map<std::string, WeatherDefinition> stagedWeather;

    // --- The whole load.
    void loadMods(const std::vector<std::string>& names);
    // loadMods with currentMod alone.
    void reloadMods();
    // Empties the registries and the staged tables; `names` becomes the mod list.
    void clearAll(const std::vector<std::string>& names);
    // One mod, its required mods first. A mod without a usable "mod.json", with a name that is not a
    // single folder name, or whose loading fails, is skipped for this run with a logged reason; it
    // stays in the user's settings.
    void loadMod(const std::string& name);
    // The mod's "mod.json" (a subscribed workshop item's metadata for an all-digit name), or the empty
    // document when there is none, it does not parse or the name is refused.
    nlohmann::json readModJson(const std::string& name);
    bool modJsonExists(const std::string& name);
    // "draw_all_glyphs", "disable_transition_tiles", "disable_portraits" and "clear_map". An option of
    // the wrong type is logged and the options are left unchanged.
    void applyModOptions(const nlohmann::json& modJson);
    // The data files of one mod in the fixed order.
    void loadModFiles(const std::string& name, const nlohmann::json& modJson, bool overwrite);
    // Hands the staged definitions to their registries and empties the staged tables.
    void finishLoading();
    // Runs the loader of step `number` of the fixed file order (1, 2 and 4 to 28) on one mod's folder,
    // so a caller that loads step by step keeps the same order. False for a number without a loader.
    bool runFileStep(int number, const std::string& name, const std::string& folder, bool overwrite);

    // The entity editor's save into currentMod. `id` empty: a new definition, and `id` is set to the
    // id made for it. False when the definition has no non-empty "name" or could not be written; then
    // `failure`, when given, tells why and `path` names the file it was meant for.
    bool saveEntities(std::string& id, nlohmann::json definition, std::string* failure = nullptr,
                      std::string* path = nullptr);

    // --- The file loaders, in the order loadModFiles runs them. `modName` names the mod in log lines;
    // `folder` is the mod folder ("data/mods/<name>" or a workshop item's install folder).
    void loadAnimations(const std::string& modName, const std::string& folder);
    void loadAssets(const std::string& modName, const std::string& folder);
    void loadAbilities(const std::string& folder);
    void loadDialogues(const std::string& modName, const std::string& folder);
    void loadEntities(const std::string& modName, const std::string& folder);
    void loadMessages(const std::string& modName, const std::string& folder, bool overwrite);
    void loadWeather(const std::string& modName, const std::string& folder);
    void loadCharacter(const std::string& modName, const std::string& folder, bool overwrite);
    void loadEvents(const std::string& modName, const std::string& folder, bool overwrite);
    void loadBuildings(const std::string& modName, const std::string& folder);
    void loadBuildingMaps(const std::string& modName, const std::string& folder);
    void loadBuildingNames(const std::string& modName, const std::string& folder);
    void loadBuildingGroups(const std::string& modName, const std::string& folder);
    void loadRegionNames(const std::string& modName, const std::string& folder);
    void loadProceduralMaps(const std::string& modName, const std::string& folder);
    void loadNaturalResources(const std::string& modName, const std::string& folder);
    void loadWorldTiles(const std::string& modName, const std::string& folder);
    void loadLocations(const std::string& modName, const std::string& folder, bool overwrite);
    void loadCompanies(const std::string& modName, const std::string& folder);
    void loadSkills(const std::string& modName, const std::string& folder);
    void loadMilestones(const std::string& modName, const std::string& folder);
    void loadAbilityAmplifiers(const std::string& modName, const std::string& folder);
    void loadAbilityStackers(const std::string& modName, const std::string& folder);
    void loadPassives(const std::string& modName, const std::string& folder);
    void loadPortraits(const std::string& modName, const std::string& folder);
    void loadConversations(const std::string& modName, const std::string& folder);
    void loadWorldGeneration(const std::string& modName, const std::string& folder);
    void loadRaceNames(NameLists& lists, const std::string& folder);

    // --- Services. Loaders reach the asset registry and the audio engine through these, so that a
    // test's own registry serves the whole load.
    AssetRegistry& assetRegistry();
    Kelvane::AudioEngine& audioEngine();
    Kelvane::SteamWrapper& steamWrapper();
    void setAssetRegistry(AssetRegistry& registry) { assets = &registry; }
    void setAudioEngine(Kelvane::AudioEngine& engine) { audio = &engine; }
    void setSteamWrapper(Kelvane::SteamWrapper& wrapper) { steam = &wrapper; }
    // The clearing's reload of the pictures and music the loading screen needs before any mod.
    void setCoreAssetLoader(std::function<void()> load) { coreAssetLoader = std::move(load); }
    // The world changes record lives beside the region map, above this layer; the game installs its
    // clearing here. Nothing is cleared until then.
    void setWorldChangesClearer(std::function<void()> clear) { worldChangesClearer = std::move(clear); }
    // What the layers above take from a finished load (the key bindings follow the production
    // actions' keys); the game installs it. Runs at the end of every load, the start-up load included.
    void setLoadFinishedHook(std::function<void()> hook) { loadFinishedHook = std::move(hook); }
    void announceLoadFinished();

  private:
    // What "mod.json" says, read and checked before anything of the mod is loaded.
    struct ModInfo
    {
        std::set<std::string> required;
        bool overwrite = false;
        std::uint64_t publishId = 0;
    };

    // A mod whose "mod.json" is read and whose required mods are still to load.
    struct RequirementStep
    {
        std::string name;
        nlohmann::json modJson;
        std::vector<std::string> required;
        std::size_t next = 0;
    };
    // Longer chains of required mods are cut, with an error naming where.
    static constexpr std::size_t deepestRequirementChain = 64;

    ModInfo readModInfo(const std::string& name, const nlohmann::json& modJson) const;
    // Reads the mod's "mod.json" and puts it on the chain; false, logged, when it cannot load.
    bool beginMod(const std::string& name, std::vector<RequirementStep>& chain);
    // Whether `required`, named by the mod `name` at the chain's end, is to be loaded now.
    bool shouldLoadRequired(const std::string& name, const std::string& required,
                            const std::vector<RequirementStep>& chain);
    void loadCheckedMod(const std::string& name, const nlohmann::json& modJson);
    std::string modFolder(const std::string& name, std::uint64_t publishId);
    void clearRegistries();
    void clearEntityDatabase();
    void handEntitiesOver();
    // Drops, with an error naming the file, every staged animation whose "animation" chain loops.
    void refuseAnimationLoops();
    void handArtifactsOver();
    void loadRaceNamesOfRaces(const std::string& folder);

    AssetRegistry* assets = nullptr;
    Kelvane::AudioEngine* audio = nullptr;
    Kelvane::SteamWrapper* steam = nullptr;
    std::function<void()> coreAssetLoader;
    std::function<void()> worldChangesClearer;
    std::function<void()> loadFinishedHook;
    // Mods whose loading has begun in this load: a required mod met again is part of a cycle.
    std::set<std::string> modsInProgress;
};
