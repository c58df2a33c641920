/*
 * Gives the loaders2 tests their common base. The load steps write into singletons that live as
 * long as the process, so Loaders2Test resets them both before and after a test. Its set-up also
 * connects the loader to the fixture's assets and audio, so a derived SetUp has to call it before
 * loading anything. Tests then load a mod from loaders2Mod or writeMod and look at the registries,
 * the assets and the captured log.
 */
#pragma once
// A mod loader of the test's own, with its own asset registry and a silent audio engine, over
// registries emptied before each test; the fixture mods under tests/fixtures/mods/loaders2; and small
// mods written into a temporary folder for tables of cases.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/log/LogCapture.h"
#include "SourceTree.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/HistoryNameParts.h"
#include "data/mods/ModLoader.h"
#include "data/social/ConversationDatabase.h"
#include "data/world/DialogueDatabase.h"
#include "data/world/WorldDatabase.h"
#include "data/world/WorldEventRegistry.h"

inline std::string loaders2Mod(const std::string& name)
{
    // The path is tidied as text only and not looked up on disk, so a misspelt name is not noticed
    // here.
    return (sourceRoot() / "tests" / "fixtures" / "mods" / "loaders2" / name).lexically_normal().string();
}

// A table that a load step fills but that is not reset here carries its entries into the next test
// of the same process.
inline void resetLoaders2Registries()
{
    CharacterDatabase& characters = CharacterDatabase::instance();
    characters.races.clear();
    characters.tagNames.clear();
    characters.tagOptions.clear();
    characters.occupations.clear();
    characters.crimeBounties.clear();
    characters.customEqSlots.clear();
    characters.goldForPotential.clear();
    // Plain numbers cannot be cleared, so they are put back to fixed values for each test to start
    // from.
    characters.maxPotential = 100;
    characters.startingGold = 5;
    characters.defaultGoldForPotential = 100000;
    characters.baseRecipes.clear();
    characters.baseAbilities.clear();
    characters.baseItems.clear();
    characters.productionActions.clear();
    DialogueDatabase::instance().clear();
    WorldEventRegistry& events = WorldEventRegistry::instance();
    events.events.clear();
    events.howOftenMin = 0;
    events.howOftenMax = 0;
    events.flowTargets.clear();
    events.flowSpeedMs = 0.0f;
    ConversationDatabase::instance().byId.clear();
    ConversationDatabase::instance().byType.clear();
    HistoryNameParts& parts = HistoryNameParts::instance();
    // The loop works because these nine tables share one type. The company lists and the battle
    // tables are of other types and are cleared one by one.
    for (auto* table : {&parts.statePrefixes, &parts.stateSuffixes, &parts.settlementPrefixes,
                        &parts.settlementSuffixes, &parts.surnamePrefixes, &parts.surnameSuffixes,
                        &parts.warBeginnings, &parts.warPrefixes, &parts.warSuffixes})
        table->clear();
    parts.companyPrefixes.clear();
    parts.companySuffixes.clear();
    parts.battlePrefixes.clear();
    parts.battleSuffixes.clear();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    buildings.definitions.clear();
    buildings.namingRules.clear();
    buildings.buildingMaps.clear();
    buildings.groups.clear();
    buildings.foodList.clear();
    buildings.wealthList.clear();
    buildings.militaryList.clear();
    WorldDatabase::instance().regionNames.clear();
}

class Loaders2Test : public testing::Test
{
  protected:
    void SetUp() override
    {
        resetLoaders2Registries();
        loader.setAssetRegistry(assets);
        loader.setAudioEngine(audio);
        // The building sheet every building with a picture copies.
        assets.tileSheets[23] = Kelvane::TileSheet();
    }
    void TearDown() override
    {
        resetLoaders2Registries();
        // Removing a folder that was never created is no error, so tests that write no mod need no
        // special case.
        std::filesystem::remove_all(scratch);
    }

    // Entity definitions as the entity loader would have staged them.
    void stage(const std::string& id, nlohmann::json definition)
    {
        // The id given here wins over one inside the definition, and a missing name becomes the
        // id: staging an empty definition as "hut" stores id "hut" and name "hut".
        definition["id"] = id;
        if (!definition.contains("name"))
            definition["name"] = id;
        loader.stagedEntities[id] = std::move(definition);
    }

    // A new mod folder holding only `text` at `file`.
    std::string writeMod(const std::string& file, const std::string& text)
    {
        // The counter goes up first, so the folders are mod1, mod2 and so on, and mods of one test
        // never share files.
        const std::filesystem::path mod = scratch / ("mod" + std::to_string(++modsWritten));
        // The file may lie in subfolders, as "npc/companies/companies.json" does, and opening a
        // stream does not create them.
        std::filesystem::create_directories((mod / file).parent_path());
        // Binary mode keeps carriage returns and line ends as given. The temporary stream closes
        // at the end of this statement, so the text is on disk before the path is returned.
        std::ofstream(mod / file, std::ios::binary) << text;
        return mod.string();
    }

    // Counts occurrences of the text in the log since the test began, not lines: two on one line
    // count as 2.
    int linesWith(const std::string& text) const
    {
        const std::string all = log.text();
        int count = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }

    Kelvane::AudioEngine audio;
    AssetRegistry assets;
    // Declared after the audio engine and the assets it is given, so it is destroyed before them.
    ModLoader loader;
    LogCapture log;
    int modsWritten = 0;
    // The process id keeps test processes that run side by side out of each other's folders. The
    // test name can be read here because the fixture is built while its test is the current one.
    std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                    ("loaders2_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
};
