/*
 * Loads character.json files through the mod loader and checks the races, shared tables and
 * production actions they leave in the character database, along with name parts, sounds and log
 * lines. Some input comes from the "folk" and "broken" test mods, the rest from files written on
 * the spot. The last argument of loadCharacter turns on overwriting, which first clears the
 * sections present in the file. Failure has two scopes: list sections lose only the broken entry,
 * while whole-table sections keep their old content. Tests seed tables beforehand to tell these
 * outcomes apart.
 */
#include <functional>

#include "Kelvane/audio/AudioTestSupport.h"
#include "data/mods/loaders/CharacterNames.h"
#include "data/mods/loaders2/Loaders2TestSupport.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::Pair;
using testing::UnorderedElementsAre;

namespace {

class CharacterLoader : public Loaders2Test
{
  protected:
    // Stages the reed first because the folk file uses it as an item and a recipe, and a recipe id
    // that no mod defines is warned about. Loads without overwriting.
    void loadFolk()
    {
        stage("loaders2_Reed", {});
        loader.loadCharacter("folk", loaders2Mod("folk"), false);
    }
    CharacterDatabase& characters = CharacterDatabase::instance();
};

TEST_F(CharacterLoader, ReadsRacesWithEveryPartAndDefaultsForWhatTheyOmit)
{
    loadFolk();
    ASSERT_EQ(characters.races.size(), 2u);
    const Race& fen = characters.races.at("7");
    EXPECT_EQ(fen.name, "Fenfolk");
    EXPECT_TRUE(fen.playable);
    EXPECT_THAT(fen.items, ElementsAre(Pair("loaders2_Reed", 3)));
    EXPECT_THAT(fen.recipes, ElementsAre("loaders2_Reed"));
    EXPECT_EQ(fen.subraces.at("low").name, "Lowfen");
    EXPECT_THAT(fen.tags, ElementsAre("calm", "12"));
    EXPECT_EQ(fen.statistics.strength, 4);
    EXPECT_FLOAT_EQ(fen.statistics.healthRegen, 0.5f);
    // The settlement takes the id of its race. A race that gives no settlement keeps an empty
    // raceId, as Hillfolk shows below.
    EXPECT_EQ(fen.settlement.raceId, "7");
    EXPECT_EQ(fen.settlement.centerId, "loaders2_Hut");
    EXPECT_EQ(fen.settlement.stairs, 2);
    EXPECT_TRUE(fen.settlement.carve);
    EXPECT_EQ(fen.settlement.birthCostAmount, 6);
    EXPECT_EQ(fen.settlement.birthMaxPopulation, 100);
    EXPECT_EQ(fen.maleNamesFile, "names/fen_male.txt");
    // "elder" begins stage 3; stage 2 has no age.
    EXPECT_THAT(fen.ages, ElementsAre(Pair(0, 12), Pair(1, 30), Pair(3, 60)));
    EXPECT_THAT(fen.baseEntities, ElementsAre(Pair(1, "r"), Pair(2, "l"), Pair(3, "c"), Pair(4, "a")));
    // Keys are crime types: 5 is murder, and 0 is what a name outside the table gives.
    EXPECT_THAT(fen.crimes, ElementsAre(Pair(0, 5), Pair(5, 50)));
    // Name parts are kept outside the race, in a singleton keyed by race id.
    EXPECT_THAT(HistoryNameParts::instance().settlementPrefixes.at("7"), ElementsAre("Reed", "Mire"));
    EXPECT_THAT(HistoryNameParts::instance().settlementSuffixes.at("7"), ElementsAre("holm"));

    const Race& hill = characters.races.at("8");
    // -1 stands for no image; the other checks on this race likewise pin the defaults, such as 1
    // for stairs where Fenfolk sets 2.
    EXPECT_EQ(hill.image, -1);
    EXPECT_TRUE(hill.items.empty());
    EXPECT_EQ(hill.settlement.raceId, "");
    EXPECT_EQ(hill.settlement.stairs, 1);
    EXPECT_TRUE(hill.ages.empty());
    EXPECT_EQ(hill.maleNamesFile, "");
    // Outside the core mod a race without ages or base entities is warned about.
    EXPECT_EQ(linesWith("Race [8] Hillfolk is missing an age definition!"), 1);
    EXPECT_EQ(linesWith("Race [8] Hillfolk is missing a base_entities definition!"), 1);
    // Missing ages and base entities are warnings only, so a sparse race must not produce an error
    // line.
    EXPECT_THAT(log.text(), Not(HasSubstr("[error]")));
    EXPECT_EQ(linesWith("Characters loaded."), 1);
}

TEST_F(CharacterLoader, ReadsTheSharedTables)
{
    loadFolk();
    EXPECT_THAT(characters.baseRecipes, ElementsAre("loaders2_Reed"));
    EXPECT_THAT(characters.crimeBounties, ElementsAre(Pair(1, 3), Pair(5, 50)));
    EXPECT_THAT(characters.baseItems, ElementsAre(Pair("loaders2_Reed", 2)));
    EXPECT_THAT(characters.baseAbilities, ElementsAre("loaders2_Shout"));
    EXPECT_EQ(characters.tagNames.at("calm"), "Calm");
    EXPECT_THAT(characters.tagOptions.at("calm"), ElementsAre(0, 7));

    ASSERT_EQ(characters.productionActions.size(), 2u);
    const ProductionAction& cut = characters.productionActions[0];
    EXPECT_EQ(cut.id, "12");
    EXPECT_EQ(cut.timeStatisticScale, 2);
    EXPECT_EQ(cut.actionKey, -1);
    EXPECT_THAT(characters.productionActions[1].requiredLiquids, ElementsAre(Pair(1, 3)));

    // Potential 1 costs nothing whatever the file says; no "default" sets the default to 0.
    EXPECT_THAT(characters.goldForPotential, ElementsAre(Pair(1, 0), Pair(10, 1000)));
    EXPECT_EQ(characters.defaultGoldForPotential, 0);
    EXPECT_EQ(characters.maxPotential, 90);
    EXPECT_EQ(characters.startingGold, 11);
    EXPECT_EQ(characters.customEqSlots.at("charm").replacedSlot, 2);
    EXPECT_THAT(characters.customEqSlots.at("charm").itemTypes, ElementsAre(2, 3));
    // -1 is the result of equipSlotFromName for a name it does not know; the slot is still stored,
    // replacing nothing.
    EXPECT_EQ(characters.customEqSlots.at("odd").replacedSlot, -1);
}

TEST_F(CharacterLoader, NameTablesCompareWholeNames)
{
    // The value for an unknown name differs by table: 0 for crimes, -1 for equipment slots and tag
    // options. A shared prefix is not enough either: "ring_2" is slot 11, but "ring" matches
    // nothing.
    EXPECT_EQ(crimeTypeFromName("murder"), 5);
    EXPECT_EQ(crimeTypeFromName("Murder"), 0);
    EXPECT_EQ(equipSlotFromName("ring_2"), 11);
    EXPECT_EQ(equipSlotFromName("bag"), 18);
    EXPECT_EQ(equipSlotFromName("ring"), -1);
    EXPECT_EQ(tagOptionFromName("ritual_birth"), 8);
    EXPECT_EQ(tagOptionFromName("player"), -1);
}

// One small file each: what it stores, and whether it logs an error.
struct CharacterCase
{
    const char* name;
    const char* file;
    // Runs on the database straight after the load, while the seeded or stored values are still in
    // place.
    std::function<void(const CharacterDatabase&)> check;
    // Compared with whether the number of "[error]" lines grew during this case, so a mere warning
    // counts as false.
    bool logsError;
};

// Some results need working out. A race id of 7.9 is cut to "7". Crimes "a" and "b" are both
// unknown and share key 0; the JSON object is walked in key order, so "a" comes first and its 1
// stays. The {4, 40} expected for a bad potential key is the seed set by the test loop, proof that
// the table was not touched.
const CharacterCase characterCases[] = {
    {"fractional race id", R"({"races": [{"id": 7.9, "name": "R", "description": "", "playable": false}]})",
     [](const CharacterDatabase& c) { EXPECT_EQ(c.races.count("7"), 1u); }, false},
    {"two crime names outside the table", R"({"crimes": {"b": 2, "a": 1}})",
     [](const CharacterDatabase& c) { EXPECT_THAT(c.crimeBounties, ElementsAre(Pair(0, 1))); }, false},
    {"an empty crime table", R"({"crimes": {}})",
     [](const CharacterDatabase& c) { EXPECT_TRUE(c.crimeBounties.empty()); }, false},
    {"time scale given as true",
     R"({"production_actions": [{"id": "a", "name": "A", "description": "", "time_statistic_scale": true},
                                {"id": "b", "name": "B", "description": ""}]})",
     [](const CharacterDatabase& c) {
         // A failed ASSERT leaves only this lambda, which keeps the index below in range; the loop
         // over the cases goes on.
         ASSERT_EQ(c.productionActions.size(), 1u);
         EXPECT_EQ(c.productionActions[0].id, "b");
     },
     true},
    {"a liquid requirement without its type",
     R"({"production_actions": [{"id": "a", "name": "A", "description": "", "require_liquid": {"amount": 1}}]})",
     [](const CharacterDatabase& c) { EXPECT_TRUE(c.productionActions.empty()); }, true},
    {"a potential key without digits", R"({"gold_for_potential": {"1": 5, "many": 9}})",
     [](const CharacterDatabase& c) { EXPECT_THAT(c.goldForPotential, ElementsAre(Pair(4, 40))); }, true},
    {"a custom slot id met twice",
     R"({"custom_eq_slots": [{"id": "s", "name": "First", "icon": 1, "replace": "belt", "item_types": []},
                             {"id": "s", "name": "Second", "icon": 2, "replace": "belt", "item_types": []}]})",
     [](const CharacterDatabase& c) { EXPECT_EQ(c.customEqSlots.at("s").name, "First"); }, false},
    {"a file that is no object", R"([1, 2])",
     [](const CharacterDatabase& c) { EXPECT_TRUE(c.races.empty()); }, true},
};

TEST_F(CharacterLoader, SmallFilesStoreWhatTheySay)
{
    for (const CharacterCase& entry : characterCases) {
        SCOPED_TRACE(entry.name);
        // The cases share the singletons, so each one starts from reset registries. The seeds go
        // in after the reset, which would otherwise wipe them.
        resetLoaders2Registries();
        // Known values make the outcomes distinguishable: an empty crime table in the file must
        // remove {3, 30}, while a section that fails must leave its seed.
        characters.crimeBounties = {{3, 30}};
        characters.goldForPotential = {{4, 40}};
        // The log keeps growing across cases, so only the increase says whether this file caused
        // an error.
        const int errorsBefore = linesWith("[error]");
        loader.loadCharacter("small", writeMod("character.json", entry.file), false);
        entry.check(characters);
        EXPECT_EQ(linesWith("[error]") > errorsBefore, entry.logsError);
    }
}

TEST_F(CharacterLoader, BrokenPartsAreSkippedAndTheRestOfTheFileLoads)
{
    stage("loaders2_Reed", {});
    // These three seeds belong to whole-table sections that are broken in the file; finding them
    // again afterwards proves nothing was cleared or half replaced.
    characters.crimeBounties = {{3, 30}};
    characters.goldForPotential = {{4, 40}};
    characters.customEqSlots["kept"] = CustomEqSlot{};
    loader.loadCharacter("broken", loaders2Mod("broken"), false);

    // A race missing a required key, or with a broken item, is skipped alone.
    EXPECT_EQ(characters.races.count("a"), 1u);
    EXPECT_EQ(characters.races.count("b"), 0u);
    EXPECT_EQ(characters.races.count("c"), 1u);
    EXPECT_EQ(characters.races.count("d"), 0u);
    EXPECT_THAT(log.text(), HasSubstr("races[1].playable: missing"));
    EXPECT_THAT(log.text(), HasSubstr("races[3].items[0].amount: missing"));
    EXPECT_THAT(log.text(), HasSubstr("custom_eq_slots[0].item_types: missing"));
    // An id no mod defines is kept and warned about, not a reason to stop.
    EXPECT_THAT(characters.races.at("c").recipes, ElementsAre("nobody_has_this"));
    EXPECT_THAT(log.text(), HasSubstr("lists the recipe nobody_has_this, which no loaded mod defines"));
    // Name-part files: one outside the mod is refused, a missing one and a broken one store nothing.
    EXPECT_THAT(log.text(), HasSubstr("Refused the file name \"../outside.json\""));
    EXPECT_THAT(log.text(), HasSubstr("Unable to load the states name parts of race [a] First"));
    EXPECT_THAT(log.text(), HasSubstr("Unable to load the settlements name parts of race [a] First"));
    // The failing name-part files belong to race a, which itself loads, so these are no reason to
    // drop a race.
    EXPECT_TRUE(HistoryNameParts::instance().settlementPrefixes.empty());

    // Whole-table sections with a broken part leave the table as it was.
    EXPECT_THAT(characters.crimeBounties, ElementsAre(Pair(3, 30)));
    EXPECT_THAT(characters.goldForPotential, ElementsAre(Pair(4, 40)));
    EXPECT_EQ(characters.customEqSlots.count("kept"), 1u);
    // List sections skip the broken entry.
    EXPECT_THAT(characters.baseItems, ElementsAre(Pair("loaders2_Reed", 1)));
    EXPECT_EQ(characters.tagNames.count("t1"), 0u);
    EXPECT_EQ(characters.tagNames.count("t2"), 1u);
    // The actions "far" and "gone" both have sounds that cannot be loaded, yet both are stored: a
    // sound failure costs only the sound.
    ASSERT_EQ(characters.productionActions.size(), 2u);
    EXPECT_EQ(characters.productionActions[0].id, "far");
    // A sound name leaving the mod folder loads no sound.
    EXPECT_THAT(log.text(),
                HasSubstr("Unable to load the sound ../../../etc/sound.wav of production action far"));
    EXPECT_EQ(assets.productionSounds.count("far"), 0u);
    EXPECT_EQ(linesWith("Characters loaded."), 1);
}

TEST_F(CharacterLoader, OverwriteClearsOnlyTheSectionsTheFileHas)
{
    characters.races["old"].id = "old";
    characters.tagNames["old"] = "Old";
    characters.occupations["old"] = "Old";
    characters.baseItems.emplace_back("old", 1);
    // The presence of a key decides what is cleared, not its content: an empty list and even the
    // number 1 empty their sections. Races and base items are not in the file, so their seeds
    // survive.
    loader.loadCharacter("over", writeMod("character.json", R"({"tags": [], "occupations": 1})"), true);
    EXPECT_TRUE(characters.tagNames.empty());
    EXPECT_TRUE(characters.occupations.empty());
    EXPECT_EQ(characters.races.count("old"), 1u);
    EXPECT_EQ(characters.baseItems.size(), 1u);

    // A file that does not parse clears nothing.
    loader.loadCharacter("over", writeMod("character.json", R"({"races": [)"), true);
    // The text breaks off inside "races", so clearing before the parse had succeeded would have
    // lost the old race.
    EXPECT_EQ(characters.races.count("old"), 1u);
}

TEST_F(CharacterLoader, ALaterModReplacesARaceWholeAndKeepsTheFirstActionForSounds)
{
    loadFolk();
    const std::string later = writeMod("character.json", R"({
        "races": [{"id": "7", "name": "New fen", "description": "", "playable": false}],
        "production_actions": [{"id": "12", "name": "Cut again", "description": "", "sound": "sounds/x.wav"}]})");
    loader.loadCharacter("later", later, false);
    const Race& fen = characters.races.at("7");
    EXPECT_EQ(fen.name, "New fen");
    // The later file gives no items or ages, and the ones from the first load must not linger: a
    // race is replaced, not merged.
    EXPECT_TRUE(fen.items.empty());
    EXPECT_TRUE(fen.ages.empty());
    // The two stores differ by design: the database hands out the later definition, while the
    // loader's own map keeps the first one met for an id.
    EXPECT_EQ(characters.getProductionAction("12").name, "Cut again");
    EXPECT_EQ(loader.productionActions.at("12").name, "Cut reeds");
}

TEST_F(CharacterLoader, AMissingFileLogsOnlyThatThereIsNothing)
{
    // Overwriting is on here, yet a missing file ends the load early, without the closing
    // "Characters loaded." line.
    loader.loadCharacter("none", writeMod("other.json", "{}"), true);
    EXPECT_EQ(linesWith("Missing character.json file, nothing to load."), 1);
    EXPECT_EQ(linesWith("Characters loaded."), 0);
}

TEST_F(CharacterLoader, ProductionSoundsLoadFromTheModFolderAndAnUnreadableOneFailsAlone)
{
    // Declared before the engine so that it is destroyed after it, as locals go in reverse order;
    // the engine needs SDL for its whole life.
    SdlAudioScope sdl;
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    Kelvane::AudioEngine engine;
    engine.init();
    ASSERT_TRUE(engine.isOpen());
    // Hands the loader an engine that lives only in this test, so the fixture's own has to be put
    // back before the test ends.
    loader.setAudioEngine(engine);
    stage("loaders2_Reed", {});
    // "data/mods/folk/sounds/cut.wav" is the older form of "sounds/cut.wav".
    loader.loadCharacter("folk", loaders2Mod("folk"), false);
    EXPECT_NE(assets.productionSounds.at("12").chunk, nullptr);
    EXPECT_NE(assets.productionSounds.at("weave").chunk, nullptr);

    loader.loadCharacter("broken", loaders2Mod("broken"), false);
    EXPECT_THAT(log.text(),
                HasSubstr("Unable to load the sound sounds/missing.wav of production action gone"));
    EXPECT_EQ(assets.productionSounds.count("gone"), 0u);
    // The action stays usable without its sound; only the entry in productionSounds is absent.
    EXPECT_EQ(characters.getProductionAction("gone").id, "gone");
    // Drops the loaded sounds while the engine and SDL are still up, then points the loader away
    // from the local engine before that is destroyed.
    assets.productionSounds.clear();
    loader.setAudioEngine(audio);
}

} // namespace
