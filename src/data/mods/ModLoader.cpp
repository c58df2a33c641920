/*
 * Loads the chosen mods into the game's databases. A load empties the registries and the staging
 * tables, takes each named mod through a fixed table of file steps with its required mods before
 * it, and then hands the staged definitions over. Staged entities, animations, abilities and
 * weather reach their databases only in that last stage, so clearAll, loadMod and finishLoading
 * must run in this order. A mod that throws is logged and its staged changes are undone, and the
 * load goes on with the next one.
 */
#include "data/mods/ModLoader.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include <fmt/format.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/Json.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/animations/AnimationDefinitionCheck.h"
#include "data/artifacts/ArtifactData.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/locations/LocationDatabase.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/StagedUndo.h"
#include "data/skills/SkillDatabase.h"
#include "data/world/DialogueDatabase.h"
#include "data/world/WeatherDatabase.h"
#include "data/world/WorldDatabase.h"
#include "platform/SteamWrapper.h"

using nlohmann::json;

namespace {

// A relative path, resolved against the working directory.
const std::string modsFolder = "data/mods";

// Holds references only: the name and folder must outlive the object, which is therefore built for
// the duration of the steps and not stored.
struct ModSource
{
    const std::string& name;
    const std::string& folder;
    bool overwrite;
};

struct ModStep
{
    // The key by which runFileStep finds a step. In a full load the position in the table decides
    // the order, not this number.
    int number;
    // A plain function pointer, so the lambdas in the table must not capture anything; what they
    // need comes in through the arguments.
    void (*run)(ModLoader& loader, const ModSource& mod);
};

// A mod's files in their fixed order. Abilities read the combat sounds of the asset document the assets
// step leaves behind; entities come before buildings and building maps, which read the staged entities;
// building maps come before locations, which check map ids. The tile sheet steps 3 and 30 run around
// this table in loadModFiles.
constexpr ModStep modSteps[] = {
    {1, [](ModLoader& l, const ModSource& m) { l.loadAnimations(m.name, m.folder); }},
    {2, [](ModLoader& l, const ModSource& m) { l.loadAssets(m.name, m.folder); }},
    {4, [](ModLoader& l, const ModSource& m) { l.loadAbilities(m.folder); }},
    {5, [](ModLoader& l, const ModSource& m) { l.loadDialogues(m.name, m.folder); }},
    {6, [](ModLoader& l, const ModSource& m) { l.loadEntities(m.name, m.folder); }},
    {7, [](ModLoader& l, const ModSource& m) { l.loadMessages(m.name, m.folder, m.overwrite); }},
    {8, [](ModLoader& l, const ModSource& m) { l.loadWeather(m.name, m.folder); }},
    {9, [](ModLoader& l, const ModSource& m) { l.loadCharacter(m.name, m.folder, m.overwrite); }},
    {10, [](ModLoader& l, const ModSource& m) { l.loadEvents(m.name, m.folder, m.overwrite); }},
    {11, [](ModLoader& l, const ModSource& m) { l.loadBuildings(m.name, m.folder); }},
    {12, [](ModLoader& l, const ModSource& m) { l.loadBuildingMaps(m.name, m.folder); }},
    {13, [](ModLoader& l, const ModSource& m) { l.loadBuildingNames(m.name, m.folder); }},
    {14, [](ModLoader& l, const ModSource& m) { l.loadBuildingGroups(m.name, m.folder); }},
    {15, [](ModLoader& l, const ModSource& m) { l.loadRegionNames(m.name, m.folder); }},
    {16, [](ModLoader& l, const ModSource& m) { l.loadProceduralMaps(m.name, m.folder); }},
    {17, [](ModLoader& l, const ModSource& m) { l.loadNaturalResources(m.name, m.folder); }},
    {18, [](ModLoader& l, const ModSource& m) { l.loadWorldTiles(m.name, m.folder); }},
    {19, [](ModLoader& l, const ModSource& m) { l.loadLocations(m.name, m.folder, m.overwrite); }},
    {20, [](ModLoader& l, const ModSource& m) { l.loadCompanies(m.name, m.folder); }},
    {21, [](ModLoader& l, const ModSource& m) { l.loadSkills(m.name, m.folder); }},
    {22, [](ModLoader& l, const ModSource& m) { l.loadMilestones(m.name, m.folder); }},
    {23, [](ModLoader& l, const ModSource& m) { l.loadAbilityAmplifiers(m.name, m.folder); }},
    {24, [](ModLoader& l, const ModSource& m) { l.loadAbilityStackers(m.name, m.folder); }},
    {25, [](ModLoader& l, const ModSource& m) { l.loadPassives(m.name, m.folder); }},
    {26, [](ModLoader& l, const ModSource& m) { l.loadPortraits(m.name, m.folder); }},
    {27, [](ModLoader& l, const ModSource& m) { l.loadConversations(m.name, m.folder); }},
    {28, [](ModLoader& l, const ModSource& m) { l.loadWorldGeneration(m.name, m.folder); }},
};

bool isAllDigits(const std::string& text)
{
    // Without the first test an empty name would count as digits, since nothing in it fails the
    // search.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A number too large for a workshop item id names no item.
std::optional<std::uint64_t> workshopId(const std::string& name)
{
    if (!isAllDigits(name))
        return std::nullopt;
    std::uint64_t id = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    // An id above 18446744073709551615 overflows 64 bits and gives an error here; readModJson then
    // looks for a local folder of that name.
    if (error != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return id;
}

bool isEmptyDocument(const json& document)
{
    // Null, {} and [] all count as no document; scalars such as 0 or false do not.
    return document.is_null() || ((document.is_object() || document.is_array()) && document.empty());
}

std::string modJsonPath(const std::string& name)
{
    // The name goes into the path unchecked, so it must have passed acceptModName before.
    return fmt::format("{}/{}/mod.json", modsFolder, name);
}

// Logs the refusal itself, so a caller only has to stop. It has to run before a name from a list
// or a mod.json becomes part of a path.
bool acceptModName(const std::string& name)
{
    if (isValidModName(name))
        return true;
    modLog()->error("Refused the mod name \"{}\": a mod name must be a single folder name inside {}.", name,
                    modsFolder);
    return false;
}

// An option left unset keeps the setting as it stands, which differs from an explicit false.
// clearMap is a one-time action with no setting behind it, so plain false is enough.
struct ModOptions
{
    std::optional<bool> drawAllGlyphs;
    std::optional<bool> disableTransitionTiles;
    std::optional<bool> disablePortraits;
    bool clearMap = false;
};

std::optional<bool> optionalBool(const json& modJson, std::string_view key)
{
    const json* value = findMember(modJson, key);
    // An explicit null counts as not given; only a value of another wrong kind is an error.
    if (!value || value->is_null())
        return std::nullopt;
    return jsonBool(*value, key);
}

// Throws DataReadError naming the key.
ModOptions readModOptions(const json& modJson)
{
    ModOptions options;
    options.drawAllGlyphs = optionalBool(modJson, "draw_all_glyphs");
    options.disableTransitionTiles = optionalBool(modJson, "disable_transition_tiles");
    options.disablePortraits = optionalBool(modJson, "disable_portraits");
    options.clearMap = optionalBool(modJson, "clear_map").value_or(false);
    return options;
}

// Each entry of an array or object counts its own entries.
std::size_t nestedEntryCount(const json& value)
{
    // {"a": [1, 2], "b": {"x": 1}} counts 2 + 1 = 3. An inner value that is no container adds 1,
    // and null adds 0.
    if (!value.is_array() && !value.is_object())
        return jsonEntryCount(value);
    std::size_t total = 0;
    for (const json& entry : value)
        total += jsonEntryCount(entry);
    return total;
}

} // namespace

ModLoader& ModLoader::instance()
{
    static ModLoader loader;
    return loader;
}

ModLoader::ModLoader() = default;

AssetRegistry& ModLoader::assetRegistry()
{
    // A registry set on this loader takes precedence over the global one. The audio and Steam
    // accessors below follow the same pattern, so code in this class should go through them and
    // not call instance() directly.
    return assets ? *assets : AssetRegistry::instance();
}

Kelvane::AudioEngine& ModLoader::audioEngine()
{
    return audio ? *audio : Kelvane::AudioEngine::instance();
}

Kelvane::SteamWrapper& ModLoader::steamWrapper()
{
    return steam ? *steam : Kelvane::SteamWrapper::instance();
}

void ModLoader::loadMods(const std::vector<std::string>& names)
{
    // Puts all the names on modList before the first mod loads, which shouldLoadRequired relies
    // on.
    clearAll(names);
    // The list passed in, not modList: required mods appended during the load are not visited again.
    for (const std::string& name : names) {
        modLog()->info("Loading mod {}...", name);
        loadMod(name);
    }
    modLog()->info("All mods loaded.");
    // The staged definitions reach the databases here, so the hook must come after it, or its
    // listener would find them still empty.
    finishLoading();
    announceLoadFinished();
}

void ModLoader::announceLoadFinished()
{
    // The hook is optional; calling an unset one would fail.
    if (loadFinishedHook)
        loadFinishedHook();
}

void ModLoader::reloadMods()
{
    // Loads the current mod alone, with whatever it requires; the list of the previous load is
    // replaced.
    loadMods({currentMod});
}

void ModLoader::clearAll(const std::vector<std::string>& names)
{
    auto log = modLog();
    log->warn("~~ Initializing mods loading. ~~");
    log->warn("Loading mods:");
    for (const std::string& name : names)
        log->warn("- {}", name);

    // The core assets go in right after the registry is emptied and before any mod, so mods load
    // on top of them. A loader set from outside replaces the default one entirely.
    assetRegistry().clear();
    if (coreAssetLoader)
        coreAssetLoader();
    else
        assetRegistry().loadCoreAssets(audioEngine());
    clearRegistries();
    // applyModOptions writes this only when a mod states it, so without the reset a true from an
    // earlier load would carry over.
    GlobalSettings::instance().drawAllGlyphs = false;

    // A copy that grows during the load as required mods are appended; the caller's list does not
    // change.
    modList = names;
    // finishLoading empties the staging tables too. Clearing them here as well makes a load start
    // from nothing, whatever was staged since the last one ended.
    stagedAbilities.clear();
    stagedAnimations.clear();
    stagedAnimationFiles.clear();
    stagedEntities.clear();
    stagedEntityOrigins.clear();
    productionActions.clear();
    itemGeneration = json();
    stagedWeather.clear();
    // These two sets and the unread file list describe one load only; finishLoading leaves them
    // alone, so missingMods and the unread files can be looked at until the next load begins.
    modsInProgress.clear();
    missingMods.clear();
    unreadModFiles().clear();
    log->debug("All data cleared.");
}

void ModLoader::clearRegistries()
{
    clearEntityDatabase();
    AbilityDatabase::instance().clear();
    ArtifactData::instance().data = json();
    WeatherDatabase::instance().setDefinitions({});
    if (worldChangesClearer)
        worldChangesClearer();

    CharacterDatabase& characters = CharacterDatabase::instance();
    characters.defaultRace.name = "Unknown";
    characters.clearRaces();
    characters.clearOccupations();
    characters.clearBaseRecipes();
    characters.clearBaseItems();
    characters.clearBaseAbilities();
    characters.clearProductionActions();
    characters.clearTags();
    characters.clearCrimes();

    LocationDatabase::instance().clearSettlements();
    SkillDatabase::instance().clear();
    DialogueDatabase::instance().clear();

    // A mod without world data of its own must not inherit the last load's: a seed's world would
    // depend on which mods were loaded before.
    WorldDatabase& world = WorldDatabase::instance();
    world.settings = WorldSettings{};
    world.setNaturalResources({});
    world.worldTiles.clear();
    world.roadTiles.clear();
    world.culturePictures.clear();
    world.mapSettings.clear();
    world.regionNames.clear();
}

void ModLoader::loadMod(const std::string& name)
{
    // Walked with a list of its own, not by recursion: a chain of required mods may be as long as a
    // mod folder makes it.
    std::vector<RequirementStep> chain;
    // If A requires B and B requires C, the chain grows from A to A, B, C; then C, B and A are
    // loaded in that order, and C and B are appended to modList. A mod that cannot begin leaves
    // the chain empty.
    if (!beginMod(name, chain))
        return;
    while (!chain.empty()) {
        // This reference dies as soon as beginMod pushes another step, so it must not be used
        // after that call; the next round takes it afresh.
        RequirementStep& top = chain.back();
        if (top.next == top.required.size()) {
            // Moved out before the pop, because the name and the JSON are still needed for
            // loading.
            RequirementStep done = std::move(top);
            chain.pop_back();
            loadCheckedMod(done.name, done.modJson);
            modsInProgress.erase(done.name);
            // With an empty chain the finished mod is the one loadMod was called for, which
            // loadMods already put on the list; only required mods are added.
            if (!chain.empty())
                modList.push_back(done.name);
            continue;
        }
        // A copy, since the step it comes from may move when the chain grows. The position
        // advances before the required mod is pushed, so coming back to this step continues with
        // the next requirement.
        const std::string required = top.required[top.next++];
        if (!shouldLoadRequired(top.name, required, chain))
            continue;
        modLog()->info("Loading required mod {} first.", required);
        // A required mod that could not begin is put on the list as well, so another mod requiring
        // it does not try it again. Its name has already been accepted by shouldLoadRequired.
        if (!beginMod(required, chain))
            modList.push_back(required);
    }
}

bool ModLoader::beginMod(const std::string& name, std::vector<RequirementStep>& chain)
{
    if (!acceptModName(name))
        return false;
    // For a missing mod.json this is null, which fails the next test like a file without a "name".
    json modJson = readModJson(name);
    if (!modJson.is_object() || !modJson.contains("name")) {
        // Skipped for this run only: the mod may be a workshop item that is still downloading, or a
        // world's mod that is not installed yet.
        modLog()->warn("Missing necessary mod info from mod.json. Unable to load mod {}", name);
        missingMods.insert(name);
        return false;
    }
    ModInfo info;
    try {
        // All values are read before anything is loaded, so a mod.json with a value of the wrong
        // kind skips the mod while none of its files has been touched.
        info = readModInfo(name, modJson);
    } catch (const DataReadError& error) {
        modLog()->error("Unable to load mod {} from file {}. Cause: {}. The mod is skipped.", name,
                        modJsonPath(name), error.what());
        missingMods.insert(name);
        return false;
    }
    // The set and the chain change together: a name is in modsInProgress as long as its step is on
    // the chain. shouldLoadRequired depends on this to detect a loop and to spell it out.
    modsInProgress.insert(name);
    chain.push_back({name, std::move(modJson), {info.required.begin(), info.required.end()}, 0});
    return true;
}

bool ModLoader::shouldLoadRequired(const std::string& name, const std::string& required,
                                   const std::vector<RequirementStep>& chain)
{
    // The progress check below would catch this case too, but here it gets a warning and not the
    // error for a loop.
    if (required == name) {
        modLog()->warn("Mod {} lists itself among its required mods; that entry is ignored.", name);
        return false;
    }
    // Before the mod list: a mod named in the list is on it from the start, loaded or not.
    if (modsInProgress.contains(required)) {
        std::string loop;
        // Starts at the first step of the loop and leaves out what led to it. With the chain X, A,
        // B and B requiring A, the text reads "A -> B -> A".
        const auto first = std::find_if(chain.begin(), chain.end(),
                                        [&](const RequirementStep& step) { return step.name == required; });
        for (auto step = first; step != chain.end(); ++step)
            loop += step->name + " -> ";
        modLog()->error("Mod {} requires mod {}, which requires it in turn ({}{}); {} is not loaded again.",
                        name, required, loop, required, required);
        return false;
    }
    // A mod named in the list is not pulled forward: with A and B listed in that order and A
    // requiring B, A loads first and B in its own turn.
    if (std::find(modList.begin(), modList.end(), required) != modList.end())
        return false;
    // A refused name never reaches the mod list, so a saved world does not carry it on.
    if (!acceptModName(required)) {
        missingMods.insert(required);
        return false;
    }
    // The chain includes the mod that asks, so it never holds more than deepestRequirementChain
    // steps. A cut mod counts as missing, while the mod that asked for it is still loaded.
    if (chain.size() >= deepestRequirementChain) {
        modLog()->error("Mod {} requires mod {} at the end of a chain of {} required mods; the chain is "
                        "cut there and {} is not loaded.",
                        name, required, chain.size(), required);
        missingMods.insert(required);
        return false;
    }
    return true;
}

ModLoader::ModInfo ModLoader::readModInfo(const std::string& name, const json& modJson) const
{
    ModInfo info;
    for (std::string& required : readTextList(modJson, "mods_required", {}))
        info.required.insert(std::move(required));
    info.overwrite = readBool(modJson, "overwrite", false);
    info.publishId = readUnsigned64(modJson, "steam_publish_id", 0);
    // Called for its exception only and the result is dropped: a bad option is found here, before
    // the mod begins. applyModOptions reads the options again when it sets them.
    readModOptions(modJson);
    return info;
}

void ModLoader::loadCheckedMod(const std::string& name, const json& modJson)
{
    // A mod that fails half-way leaves nothing staged; what its loaders already put into the
    // registries stays until the next load.
    StagedUndo staged;
    try {
        // Options come before the files, so the mod's own loaders already run under the settings
        // it asked for.
        applyModOptions(modJson);
        loadModFiles(name, modJson, readBool(modJson, "overwrite", false));
    } catch (const std::exception& error) {
        modLog()->error("Unable to load mod {}. Cause: {}. The mod is skipped for this run.", name,
                        error.what());
        // Takes back what this mod staged, so finishLoading hands over only the definitions of the
        // other mods.
        staged.undo();
        // loadModFiles puts the core tile sheets back as its last act, which an exception skips,
        // so it is made up for here. The core mod is left out because its sheets are the ones
        // restored from.
        if (name != coreModName) {
            // Has a try of its own, because an exception leaving this handler would end the load
            // for all remaining mods.
            try {
                assetRegistry().restoreDefinitionTileSheets();
            } catch (const std::exception& restoreError) {
                modLog()->error("Unable to restore the core tile sheets. Cause: {}", restoreError.what());
            }
        }
    }
}

json ModLoader::readModJson(const std::string& name)
{
    if (!acceptModName(name))
        return json();
    // A name made of digits is tried as a subscribed workshop item first. When there is none, or
    // its document is empty, the local folder of that name is used.
    if (std::optional<std::uint64_t> id = workshopId(name)) {
        json item = steamWrapper().subscribedItem(*id);
        if (!isEmptyDocument(item))
            return item;
    }
    const std::string path = modJsonPath(name);
    json modJson;
    // A missing file leaves the document null without a parse attempt; callers judge the null.
    if (Kelvane::fileExists(path))
        Kelvane::readJsonFile(modJson, path);
    return modJson;
}

bool ModLoader::modJsonExists(const std::string& name)
{
    if (!acceptModName(name))
        return false;
    // Says only that something is there under this name, not that its mod.json can be read or is
    // complete.
    return steamWrapper().isSubscribedItemName(name) || Kelvane::fileExists(modJsonPath(name));
}

void ModLoader::applyModOptions(const json& modJson)
{
    ModOptions options;
    try {
        // Read as a whole before the first one is applied, so a bad option leaves all settings
        // unchanged.
        options = readModOptions(modJson);
    } catch (const DataReadError& error) {
        modLog()->error("Unable to apply the options of mod {}. Cause: {}",
                        jsonValueText(memberOrNull(modJson, "name")), error.what());
        return;
    }
    GlobalSettings& settings = GlobalSettings::instance();
    // Options a mod does not state keep their value, so among several mods the last one that
    // states an option decides.
    if (options.drawAllGlyphs)
        settings.drawAllGlyphs = *options.drawAllGlyphs;
    // The sense is reversed: the option disables what the setting enables.
    if (options.disableTransitionTiles)
        settings.transitionTiles = !*options.disableTransitionTiles;
    if (options.disablePortraits)
        settings.disablePortraits = *options.disablePortraits;
    if (options.clearMap) {
        // Runs before this mod's own files are loaded, so only entries present by now are removed,
        // and what its steps add afterwards stays.
        assetRegistry().musicPlayer().positionMusic.clear();
        modLog()->info("Clear map selected, maps from other mods are removed.");
    }
}

std::string ModLoader::modFolder(const std::string& name, std::uint64_t publishId)
{
    // Only a mod whose name is its own publish id lives in the store's folder. With the id 123,
    // the name "my_mod" gives "data/mods/my_mod" and the name "123" gives the item's install
    // folder. The result may be empty when the item is not installed, which the caller must check.
    if (publishId == 0 || std::to_string(publishId) != name)
        return modsFolder + "/" + name;
    return steamWrapper().getItemInstallFolder(publishId);
}

void ModLoader::loadModFiles(const std::string& name, const json& modJson, bool overwrite)
{
    modLog()->info("Starting to load mod {} as {}", name, overwrite ? "overwrite" : "not overwrite");
    // Checked again because the folder path is built from the name and this method takes it as an
    // argument.
    if (!acceptModName(name))
        return;
    std::uint64_t publishId = 0;
    try {
        publishId = readUnsigned64(modJson, "steam_publish_id", 0);
    } catch (const DataReadError& error) {
        modLog()->error("Unable to load mod {}. Cause: {}", name, error.what());
        return;
    }
    const std::string folder = modFolder(name, publishId);
    if (folder.empty()) {
        // Without this every "{}/<file>" path would start at the root of the file system.
        modLog()->error("The workshop item {} of mod {} is not installed; the mod is skipped.", publishId,
                        name);
        return;
    }
    // Every file of the mod is read below its folder, never through a link.
    struct LoadingFolder
    {
        // Tied to a scope so that the folder is reset even when a step throws; otherwise later
        // reads by the editors would be treated as part of a load. The reset goes to empty and not
        // to the previous folder, so two of these must not be nested. loadMod finishes one mod's
        // files before starting the next, which keeps to this.
        explicit LoadingFolder(const std::string& folder) { setLoadingModFolder(folder); }
        ~LoadingFolder() { setLoadingModFolder(""); }
    } loading(folder);
    const ModSource mod{name, folder, overwrite};
    for (const ModStep& step : modSteps) {
        step.run(*this, mod);
        // The copy is taken as soon as the core mod's assets are in and before its later steps
        // run. Each other mod is set back to this copy at its end, so the core mod has to load
        // before them.
        if (step.number == 2 && name == coreModName)
            assetRegistry().keepDefinitionTileSheets();
    }
    // Runs after the whole table, still with the loading folder set.
    loadRaceNamesOfRaces(folder);
    // Sheets a mod replaced for its own definitions must not reach the next mod.
    if (name != coreModName)
        assetRegistry().restoreDefinitionTileSheets();
}

// Runs a single step outside a full load. It sets no loading folder and neither keeps nor restores
// the tile sheets, so a caller that needs either has to see to it.
bool ModLoader::runFileStep(int number, const std::string& name, const std::string& folder, bool overwrite)
{
    const auto step = std::find_if(std::begin(modSteps), std::end(modSteps),
                                   [number](const ModStep& candidate) { return candidate.number == number; });
    // Numbers missing from the table end here, 3 and 30 among them, since they are no entries of
    // it.
    if (step == std::end(modSteps))
        return false;
    step->run(*this, ModSource{name, folder, overwrite});
    return true;
}

void ModLoader::finishLoading()
{
    auto log = modLog();
    // Must come before the counts and the handover, so that refused animations are neither counted
    // nor passed on.
    refuseAnimationLoops();
    // Both counts are taken now because handEntitiesOver empties the tables.
    const std::size_t entityCount = stagedEntities.size();
    const std::size_t animationCount = stagedAnimations.size();
    handEntitiesOver();
    log->info("Loaded {} entities.", entityCount);
    log->info("Loaded {} animations.", animationCount);
    // Passed without a move, so the size can still be read for the log line below.
    AbilityDatabase::instance().replaceAbilities(stagedAbilities);
    log->info("Loaded {} abilities.", stagedAbilities.size());
    log->info("Loaded {} races.", CharacterDatabase::instance().races.size());
    handArtifactsOver();

    std::vector<WeatherDefinition> weather;
    weather.reserve(stagedWeather.size());
    for (const auto& [id, definition] : stagedWeather)
        weather.push_back(definition);
    WeatherDatabase::instance().setDefinitions(weather);
    log->info("Loaded {} weather events.", weather.size());

    // The tables have served their purpose once the databases hold the data. Entities and
    // animations were already emptied by the handover, so clearing them again changes nothing.
    stagedAbilities.clear();
    stagedAnimations.clear();
    stagedAnimationFiles.clear();
    stagedEntities.clear();
    stagedEntityOrigins.clear();
    productionActions.clear();
    itemGeneration = json();
    stagedWeather.clear();
}

void ModLoader::refuseAnimationLoops()
{
    // Only once every mod is in: a loop may run through definitions of several mods.
    for (const auto& [id, chain] : findAnimationLoops(stagedAnimations)) {
        logUnableToLoad("animation", stagedAnimationFiles[id],
                        fmt::format("animation: the chain {} leads back to itself", chain));
        // The loop walks the result of the search and not the staged table, so erasing from the
        // table does not disturb it.
        stagedAnimations.erase(id);
    }
}

void ModLoader::clearEntityDatabase()
{
    EntityDatabase& entities = EntityDatabase::instance();
    entities.setAnimations({});
    entities.loadDefinitions({});
    // Race names go straight into these lists while mods load and not through the handover, so
    // they have to be emptied before the first mod.
    entities.nameLists().clear();
}

void ModLoader::handEntitiesOver()
{
    EntityDatabase& entities = EntityDatabase::instance();
    // The staged tables are emptied once handed over: moved, not copied.
    entities.loadDefinitions(std::move(stagedEntities), std::move(stagedEntityOrigins));
    entities.setAnimations(std::move(stagedAnimations));
    // A moved-from container is valid but its content is unspecified; clear() is what guarantees
    // that it is empty.
    stagedEntities.clear();
    stagedEntityOrigins.clear();
    stagedAnimations.clear();
}

void ModLoader::loadRaceNamesOfRaces(const std::string& folder)
{
    // Written directly to the database with no staging, so these names remain when finishLoading
    // hands over the rest.
    loadRaceNames(EntityDatabase::instance().nameLists(), folder);
}

void ModLoader::handArtifactsOver()
{
    // Copied, because the counts below still read itemGeneration; finishLoading resets it
    // afterwards. A section no mod supplied is null and is logged as 0.
    ArtifactData::instance().data = itemGeneration;
    modLog()->info("Loaded {} prefixes, {} suffixes, {} artifacts.",
                   nestedEntryCount(memberOrNull(itemGeneration, "prefixes")),
                   nestedEntryCount(memberOrNull(itemGeneration, "suffixes")),
                   jsonEntryCount(memberOrNull(itemGeneration, "artifacts")));
}
