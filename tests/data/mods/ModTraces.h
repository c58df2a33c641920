#pragma once
// What a mod load leaves behind after the mod loader's own clearing: the game keeps the texts and the
// configured colours for the next load, so a suite that loaded a mod empties them itself and the suites
// after it in the same run start from the registries of a fresh start.

#include <tuple>
#include <utility>

#include "data/assets/AssetRegistry.h"
#include "data/mods/ModLoader.h"
#include "data/texts/MessageDatabase.h"

// Calls `f` with every table of texts a mod fills.
template <typename F>
decltype(auto) withModTextTables(MessageDatabase& m, F&& f)
{
    return f(m.messages, m.statistics, m.hitLocations, m.abilitySuccess, m.abilityFail, m.abilityEffects,
             m.abilityTargets, m.abilityRequirements, m.aoeShapes, m.aiBehaviors, m.toolTypes, m.containerTypes,
             m.equipmentSlotIds, m.equipmentSlotNames, m.yearParts, m.dayParts, m.directions, m.itemTypes,
             m.weaponTypes, m.damageTypes, m.actionTypes, m.actionPlanDescriptions, m.componentTypeNames,
             m.componentTypeDescriptions, m.liquids, m.inputStates, m.rarities, m.comparisons, m.crimes,
             m.deathCauses, m.historyEvents, m.genders, m.relationTypes, m.difficulties, m.milestoneSteps,
             m.categoryTexts, m.resourceTypes, m.passiveEffectNames, m.passiveEffectDescriptions, m.worldSizes,
             m.startingCivilizations, m.npcAges, m.locationDifficulties, m.abilityAmplifierTypes, m.biomes,
             m.temperatures, m.precipitations, m.skillLevels);
}

inline void forgetModTexts()
{
    MessageDatabase& m = MessageDatabase::instance();
    withModTextTables(m, [](auto&... tables) { (tables.clear(), ...); });
    m.document = nlohmann::json();
}

// The texts as a test found them, put back when it is destroyed: a fixture that reads a mod's texts
// leaves the suites after it the texts they had.
class SavedModTexts
{
  public:
    SavedModTexts()
        : tables(withModTextTables(MessageDatabase::instance(), [](auto&... t) { return std::make_tuple(t...); })),
          document(MessageDatabase::instance().document)
    {
    }
    ~SavedModTexts()
    {
        MessageDatabase& m = MessageDatabase::instance();
        withModTextTables(m, [this](auto&... t) { std::tie(t...) = tables; });
        m.document = document;
    }
    SavedModTexts(const SavedModTexts&) = delete;
    SavedModTexts& operator=(const SavedModTexts&) = delete;

  private:
    decltype(withModTextTables(std::declval<MessageDatabase&>(),
                               [](auto&... t) { return std::make_tuple(t...); })) tables;
    nlohmann::json document;
};

inline void forgetModColours()
{
    AssetRegistry& assets = AssetRegistry::instance();
    const AssetRegistry fresh;
    assets.invalidBorderColor = fresh.invalidBorderColor;
    assets.validBorderColor = fresh.validBorderColor;
    assets.regularBorderColor = fresh.regularBorderColor;
    assets.rarityColors = fresh.rarityColors;
    assets.colors = fresh.colors;
}

// Empties what a test's load of a mod filled, without loading the core assets again: fonts and sheets
// it registered name files of the test's own folder, which later tests cannot open.
inline void unloadModsForTests()
{
    ModLoader& loader = ModLoader::instance();
    loader.setCoreAssetLoader([] {});
    loader.clearAll({});
    loader.setCoreAssetLoader({});
    forgetModTexts();
    forgetModColours();
}
