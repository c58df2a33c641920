/*
 * Loads a mod's "character.json" into the CharacterDatabase. When the mod overwrites, the tables
 * whose keys the file holds are cleared first; then come the races, then the other sections. Last,
 * sounds are loaded for the production actions this file entered, which is why readCharacterTables
 * returns their ids.
 */
#include <functional>

#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/CharacterFile.h"
#include "data/mods/loaders/LoaderHelpers.h"

using nlohmann::json;

namespace {

// One row ties a key of the file to the log line and the CharacterDatabase member function that
// empties the matching table. A new section that can be overwritten needs a row here.
struct OverwriteClearing
{
    std::string_view key;
    std::string_view line;
    void (CharacterDatabase::*clear)();
};

// All of them are cleared before any section is read.
constexpr OverwriteClearing overwriteClearings[] = {
    {"races", "Mod set to overwrite and new races specified. Clearing all races.",
     &CharacterDatabase::clearRaces},
    {"occupations", "Mod set to overwrite and new occupations specified. Clearing all occupations.",
     &CharacterDatabase::clearOccupations},
    {"base_recipes", "Mod set to overwrite and new base recipes specified. Clearing all base recipes.",
     &CharacterDatabase::clearBaseRecipes},
    {"base_items", "Mod set to overwrite and new base items specified. Clearing all base items.",
     &CharacterDatabase::clearBaseItems},
    {"base_abilities", "Mod set to overwrite and new base abilities specified. Clearing all base abilities.",
     &CharacterDatabase::clearBaseAbilities},
    {"production_actions",
     "Mod set to overwrite and new production actions specified. Clearing all production actions.",
     &CharacterDatabase::clearProductionActions},
    {"tags", "Mod set to overwrite and new tags specified. Clearing all tags.",
     &CharacterDatabase::clearTags},
    {"crimes", "Mod set to overwrite and new crime costs are specified. Clearing all crime costs.",
     &CharacterDatabase::clearCrimes},
};

void clearForOverwrite(const json& document)
{
    CharacterDatabase& characters = CharacterDatabase::instance();
    for (const OverwriteClearing& clearing : overwriteClearings) {
        // The key alone decides, whatever its value: "tags": [] empties the tags and puts nothing
        // back. Tables whose keys are absent keep the entries of earlier mods.
        if (document.contains(clearing.key)) {
            modLog()->debug("{}", clearing.line);
            (characters.*clearing.clear)();
        }
    }
}

void readRaces(const json& document, const CharacterSource& source)
{
    auto log = modLog();
    const json* races = presentMember(document, "races");
    if (!races) {
        log->info("Couldn't find races property. Skipping.");
        return;
    }
    log->info("Found {} races to load.", jsonEntryCount(*races));
    forEachCharacterEntry(*races, "races", source.path, [&](const json& entry, std::size_t) {
        // The race is stored after readRace has returned, so one that throws part way never
        // reaches the database, and forEachCharacterEntry goes on with the next.
        const Race race = readRace(entry, source);
        CharacterDatabase::instance().setRace(race);
        log->info("Finished loading race [{}] {}.", race.id, race.name);
    });
    log->info("Loaded races.");
}

} // namespace

void ModLoader::loadCharacter(const std::string& modName, const std::string& folder, bool overwrite)
{
    auto log = modLog();
    log->info("*** Loading new character data for mod {}.", modName);
    const std::string path = folder + "/character.json";
    if (!Kelvane::fileExists(path)) {
        log->info("Missing character.json file, nothing to load.");
        return;
    }
    // A file that does not parse clears nothing, also for a mod that overwrites.
    if (!readModFile(document, path))
        return;
    // The sections are looked up by key, so another top-level value stops here, before anything is
    // cleared.
    if (!document.is_object()) {
        logCharacterFailure(path, "expected an object, found " + jsonValueText(document));
        return;
    }
    if (overwrite)
        clearForOverwrite(document);
    // Holds references to this call's arguments and local path, so it must not outlive the call.
    const CharacterSource source{*this, modName, folder, path};
    readRaces(document, source);
    // The actions must be in productionActions before the sound steps below, whose at() calls
    // throw for an unknown id.
    const std::vector<std::string> entered = readCharacterTables(document, source);
    log->info("Characters loaded.");

    // Only the actions this file brought: the sound names of other mods' actions are relative to their
    // own folders. An id keeps its first sound.
    std::map<std::string, Kelvane::SoundEffect>& sounds = assetRegistry().productionSounds;
    std::vector<std::string> wanted;
    // The set drops ids entered twice. From "forge", "bake", "bake", with a sound already stored
    // for "bake", just "forge" is wanted, provided its action names a sound.
    for (const std::string& id : std::set<std::string>(entered.begin(), entered.end())) {
        if (!productionActions.at(id).sound.empty() && !sounds.count(id))
            wanted.push_back(id);
    }
    std::vector<std::string> soundNames;
    for (const std::string& id : wanted)
        soundNames.push_back(productionActions.at(id).sound);
    // The names are collected first so that the preload gets them in one call, ahead of the single
    // loads below.
    preloadDefinitionSounds(*this, folder, soundNames);
    for (const std::string& id : wanted) {
        // When no sound comes back, the id stays out of the table, so a later file that enters the
        // same action can still supply one.
        if (auto sound = loadDefinitionSound(*this, folder, productionActions.at(id).sound, path,
                                             "production action " + id))
            sounds.emplace(id, *sound);
    }
}
