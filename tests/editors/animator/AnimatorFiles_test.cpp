// The animator's makers on the core mod: every ability and animation opened and saved unchanged gives
// its file back; edits reach the file, the registries and a built animation; names, ids and folders
// that must not reach a file are refused with every file left as it was.
#include "editors/animator/AnimatorTestSupport.h"
#include "editors/ModFolderWatch.h"

#include <algorithm>

#include <unistd.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "core/WorldReset.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityEffectWriter.h"
#include "data/animations/AnimationBuilder.h"
#include "data/json/JsonRead.h"
#include "data/mods/ModLoader.h"
#include "editors/animator/AbilityMaker.h"
#include "editors/animator/AnimationMaker.h"
#include "editors/animator/AnimatorScreen.h"
#include "ui/LayoutCheck.h"

namespace {

TEST_F(AnimatorFiles, EveryCoreAbilityAndAnimationOpenedAndSavedGivesItsFileBack)
{
    for (const std::string folder : {"abilities", "animations"}) {
        int saved = 0;
        for (const auto& entry : fs::directory_iterator(sourceRoot() / "data/mods/core_2" / folder)) {
            SCOPED_TRACE(entry.path().filename().string());
            std::string core = animatorFileText(entry.path());
            const nlohmann::json document = nlohmann::json::parse(core);
            const std::string id = jsonId(document["id"], "id");
            // The maker finds it in the required core mod and writes it into the scratch mod as its save
            // does (the mods are read again only by the saves of the other tests: it takes a second).
            DefinitionSaveOutcome outcome;
            const auto taken = [](const std::string&) { return false; };
            if (folder == "abilities") {
                abilities->loadDefinition(id);
                ASSERT_FALSE(abilities->readOnly) << abilities->readOnlyReason;
                EXPECT_EQ(abilities->found->mod, "core_2");
                outcome = saveDefinitionFile(folder, abilities->buildDocument(), id, abilities->found, taken,
                                             abilityRefusal);
            } else {
                animations->loadDefinition(id);
                ASSERT_TRUE(animations->found.has_value());
                animations->refreshDefinition();
                outcome = saveDefinitionFile(folder, animations->definition, id, animations->found, taken,
                                             animationRefusal);
            }
            ASSERT_TRUE(outcome.saved) << outcome.message << " " << (outcome.arguments.empty() ? "" : outcome.arguments[0]);
            const std::vector<std::string> written = filesOf(folder);
            ASSERT_EQ(written.size(), 1u);
            // The canonical form has no line break at the end.
            if (core.ends_with('\n'))
                core.pop_back();
            EXPECT_EQ(animatorFileText(modFolder() / folder / written[0]), core);
            fs::remove(modFolder() / folder / written[0]);
            ++saved;
        }
        EXPECT_GT(saved, 30) << folder;
    }
}

// A core ability saved into the mod open for editing: untouched, its copy there is its file; one field
// changed changes that key alone; a refused save writes nothing; no file outside the mod is touched.
TEST_F(AnimatorFiles, ACoreAbilitySavedIntoTheModTouchesOnlyItsFileThere)
{
    const nlohmann::json core = nlohmann::json::parse(animatorFileText(sourceRoot() / "data/mods/core_2/abilities/12.json"));
    const std::string id = jsonId(core["id"], "id");
    ModFolderWatch watch(temp.root());
    abilities->loadDefinition(id);
    ASSERT_FALSE(abilities->readOnly) << abilities->readOnlyReason;
    ASSERT_TRUE(abilities->save().saved);
    const std::vector<std::string> written = filesOf("abilities");
    ASSERT_EQ(written.size(), 1u);
    const std::vector<std::string> itsFile{"data/mods/play_edits/abilities/" + written[0]};
    EXPECT_EQ(watch.changed(), itsFile);
    const fs::path copy = modFolder() / "abilities" / written[0];
    EXPECT_EQ(nlohmann::json::parse(animatorFileText(copy)), core);

    abilities->loadDefinition(id);
    abilities->input.cooldownBox.setValue(core.value("cooldown", 0.0) + 2.0f);
    ASSERT_TRUE(abilities->save().saved);
    EXPECT_EQ(watch.changed(), itsFile);
    EXPECT_EQ(differingKeys(core, nlohmann::json::parse(animatorFileText(copy))), std::vector<std::string>{"cooldown"});

    watch.restart();
    abilities->loadDefinition(id);
    abilities->input.nameBox.text.clear();
    EXPECT_FALSE(abilities->save().saved);
    EXPECT_TRUE(watch.changed().empty());
}

// The same for a core animation: its copy in the mod is its file, the sound's volume changed changes
// "sound" alone (its id kept), a save without a name writes nothing, and nothing outside the mod moves.
TEST_F(AnimatorFiles, ACoreAnimationSavedIntoTheModTouchesOnlyItsFileThere)
{
    const nlohmann::json core =
        nlohmann::json::parse(animatorFileText(sourceRoot() / "data/mods/core_2/animations/120.json"));
    ModFolderWatch watch(temp.root());
    animations->loadDefinition("120");
    animations->active = true;
    ASSERT_TRUE(animations->save().saved);
    const std::vector<std::string> written = filesOf("animations");
    ASSERT_EQ(written.size(), 1u);
    const std::vector<std::string> itsFile{"data/mods/play_edits/animations/" + written[0]};
    EXPECT_EQ(watch.changed(), itsFile);
    const fs::path copy = modFolder() / "animations" / written[0];
    EXPECT_EQ(nlohmann::json::parse(animatorFileText(copy)), core);

    animations->loadDefinition("120");
    animations->active = true;
    const int volume = core["sound"]["volume"].get<int>() + 20;
    animations->input.volumeBox.setValue(volume);
    ASSERT_TRUE(animations->save().saved);
    EXPECT_EQ(watch.changed(), itsFile);
    const nlohmann::json changed = nlohmann::json::parse(animatorFileText(copy));
    EXPECT_EQ(differingKeys(core, changed), std::vector<std::string>{"sound"});
    EXPECT_EQ(changed["sound"], (nlohmann::json{{"id", core["sound"]["id"]}, {"volume", volume}}));

    watch.restart();
    animations->loadDefinition("120");
    animations->active = true;
    animations->input.nameBox.text.clear();
    EXPECT_EQ(animations->save().message, AnimatorText::NeedsName);
    EXPECT_TRUE(watch.changed().empty());
}

TEST_F(AnimatorFiles, WriterKeepsKeysItDoesNotKnow)
{
    nlohmann::json ability = {{"mystery", 3}, {"effects", {{"odd_effect", 7}, {"heal", {1, 2}}}}};
    writeAbilityEffect(EffectKind::Heal, EffectValue::ofPair(4, 9), "", ability);
    EXPECT_TRUE(sameJson(ability, R"({"mystery": 3, "effects": {"odd_effect": 7, "heal": [4, 9]}})"));
}

TEST_F(AnimatorFiles, AnEditedCooldownAndColourReachTheRegistriesAndThePreview)
{
    abilities->loadDefinition("core_2_Cleave");
    ASSERT_FALSE(abilities->readOnly);
    abilities->input.cooldownBox.setValue(7.5f);
    ASSERT_TRUE(abilities->save().saved);
    EXPECT_FLOAT_EQ(AbilityDatabase::instance().getAbility("core_2_Cleave").cooldown, 7.5f);
    EXPECT_FALSE(abilities->active);

    animations->loadDefinition("120");
    animations->active = true;
    animations->input.openParticleNumber(1);
    ParticleInput& particle = animations->input.particleInput;
    ASSERT_FALSE(particle.colors.empty());
    particle.selectColor(0);
    particle.colorInput.loadJson(nlohmann::json::array({1, 2, 3, 255}));
    frame();
    animations->input.handleInput(input, {-1.0f, -1.0f});
    const DefinitionSaveOutcome outcome = animations->save();
    ASSERT_TRUE(outcome.saved) << (outcome.arguments.empty() ? "" : outcome.arguments[0]);
    const nlohmann::json& stored = EntityDatabase::instance().animations().at("120");
    EXPECT_EQ(stored["particles"][0]["color"][0], nlohmann::json::array({1, 2, 3, 255}));
    EXPECT_EQ(stored["sound"]["volume"], 50) << "the volume is read and kept";
    EXPECT_TRUE(isPlayableAnimation(animations->definition));
    const AbilityAnimation built = buildAbilityAnimation(EntityDatabase::instance().animations(), animations->definition,
                                                         {15, 32, 0}, {{22, 32, 0}}, 0, 0.0f);
    ASSERT_FALSE(built.steps.empty());
    EXPECT_EQ(filesOf("animations"), std::vector<std::string>{"Bleeding.json"});
}

TEST_F(AnimatorFiles, AnEditedAbilityKeepsEffectsAndKeysThePanelDoesNotChange)
{
    nlohmann::json stored = nlohmann::json::parse(animatorFileText(sourceRoot() / "data/mods/core_2/abilities/12.json"));
    stored["id"] = "play_edits_Odd";
    stored["name"] = "Odd";
    stored["mystery"] = {{"kept", true}};
    stored["effects"] = {{"resistance_percent", 0.25}, {"distance_damage", 3}, {"skill_level_damage", 1.5},
                         {"neutralize", {"burn", "stun", "summon_on_move"}}, {"not_an_effect", 9}};
    stored["effects_keys"] = {{"stacker_to_dot", "some_stacker"}, {"sense", "1"}};
    putFile("abilities", "Odd.json", stored);
    ModLoader::instance().reloadMods();
    abilities->loadDefinition("play_edits_Odd");
    ASSERT_FALSE(abilities->readOnly) << abilities->readOnlyReason;
    abilities->input.cooldownBox.setValue(3.0f);
    ASSERT_TRUE(abilities->save().saved);
    nlohmann::json written = nlohmann::json::parse(animatorFileText(modFolder() / "abilities/Odd.json"));
    EXPECT_EQ(written["cooldown"], 3.0);
    written.erase("cooldown");
    stored.erase("cooldown");
    EXPECT_TRUE(sameJson(written, stored.dump()));
}

TEST_F(AnimatorFiles, NamesBecomeFileNamesInsideTheModAndIdsStay)
{
    startAbility("Fire Ball");
    DefinitionSaveOutcome outcome = abilities->save();
    ASSERT_TRUE(outcome.saved);
    EXPECT_EQ(outcome.id, "play_edits_Fire_Ball");
    EXPECT_EQ(filesOf("abilities"), std::vector<std::string>{"Fire_Ball.json"});
    EXPECT_EQ(AbilityDatabase::instance().getAbility("play_edits_Fire_Ball").effects.size(), 1u);

    // A rename keeps the id and moves the file.
    abilities->loadDefinition("play_edits_Fire_Ball");
    abilities->input.nameBox.text = "Flame Ball";
    const DefinitionSaveOutcome renamed = abilities->save();
    ASSERT_TRUE(renamed.saved) << renamed.message << " " << (renamed.arguments.empty() ? "" : renamed.arguments[0]);
    EXPECT_EQ(filesOf("abilities"), std::vector<std::string>{"Flame_Ball.json"});
    EXPECT_EQ(AbilityDatabase::instance().getAbility("play_edits_Fire_Ball").name, "Flame Ball");

    // A numbered ability's file moves to its name once the new file is written.
    nlohmann::json numbered = nlohmann::json::parse(animatorFileText(sourceRoot() / "data/mods/core_2/abilities/12.json"));
    numbered["id"] = "17";
    numbered["name"] = "Fire Ball";
    putFile("abilities", "17_Fire_Ball.json", numbered);
    ModLoader::instance().reloadMods();
    abilities->loadDefinition("17");
    ASSERT_EQ(abilities->found->mod, animatorScratchMod);
    ASSERT_TRUE(abilities->save().saved);
    EXPECT_EQ(filesOf("abilities"), (std::vector<std::string>{"Fire_Ball.json", "Flame_Ball.json"}));
    EXPECT_EQ(nlohmann::json::parse(animatorFileText(modFolder() / "abilities/Fire_Ball.json"))["id"], "17");

    // "../x" stays in the folder.
    startAbility("../x");
    ASSERT_TRUE(abilities->save().saved);
    EXPECT_TRUE(fs::exists(modFolder() / "abilities/x.json"));
}

TEST_F(AnimatorFiles, RefusedSavesTouchNoFileAndSayWhy)
{
    struct Case
    {
        const char* what;
        std::string name;
        bool effect;
        std::string mod;
        int message;
    };
    const Case refusals[] = {
        {"empty name", "", true, animatorScratchMod, AnimatorText::NeedsName},
        {"only punctuation", "?", true, animatorScratchMod, AnimatorText::NeedsName},
        {"only blanks", "   ", true, animatorScratchMod, AnimatorText::NeedsName},
        {"blanks and a dash", " - ", true, animatorScratchMod, AnimatorText::NeedsName},
        {"no effect row", "Quiet", false, animatorScratchMod, AnimatorText::NoEffect},
        {"no mod", "Quiet", true, "", AnimatorText::NoMod},
        {"a mod that climbs out", "Quiet", true, "..", AnimatorText::NoMod},
        {"the core mod without debugging", "Quiet", true, "core_2", AnimatorText::CoreLocked},
    };
    for (const Case& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        ModLoader::instance().currentMod = refusal.mod;
        abilities->loadDefinition("");
        abilities->input.nameBox.text = refusal.name;
        if (refusal.effect)
            abilities->input.addEffectRow("heal", nlohmann::json::array({1, 2}));
        abilities->active = true;
        const DefinitionSaveOutcome outcome = abilities->save();
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.message, refusal.message);
        EXPECT_TRUE(abilities->active) << "the maker stays open";
        EXPECT_TRUE(filesOf("abilities").empty());
    }
    ModLoader::instance().currentMod = animatorScratchMod;
    // A new id that exists, and an effect without the value the game needs.
    startAbility("Fire Ball");
    ASSERT_TRUE(abilities->save().saved);
    startAbility("Fire Ball");
    EXPECT_EQ(abilities->save().message, AnimatorText::IdTaken);
    startAbility("Odd");
    // A summoning that names no one.
    abilities->input.effects.rows.front().effectTypeBox.selectById(static_cast<int>(EffectKind::Summon));
    EXPECT_EQ(abilities->save().message, AnimatorText::Refused);
    EXPECT_EQ(filesOf("abilities"), std::vector<std::string>{"Fire_Ball.json"});
    // An animation with nothing named, twice (a second Ctrl+S after a refusal must not throw).
    animations->loadDefinition("");
    EXPECT_EQ(animations->save().message, AnimatorText::NeedsName);
    EXPECT_EQ(animations->save().message, AnimatorText::NeedsName);
}

// A file the game did not load is still the modder's: a new ability of the same name leaves it alone.
TEST_F(AnimatorFiles, ANewAbilityLeavesAFileOfItsNameThatWasNotLoaded)
{
    const std::pair<const char*, const char*> files[] = {
        {"cut short", R"({"id": "play_edits_Fire_Ball", "name": "Fi)"},
        {"with no id", R"({"name": "Fire Ball"})"},
        {"holding this id, not loaded", R"({"id": "play_edits_Fire_Ball", "name": "Fire Ball"})"},
    };
    for (const auto& [what, text] : files) {
        SCOPED_TRACE(what);
        fs::create_directories(modFolder() / "abilities");
        Kelvane::writeFile(text, (modFolder() / "abilities" / "Fire_Ball.json").string());
        startAbility("Fire Ball");
        const DefinitionSaveOutcome outcome = abilities->save();
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.message, AnimatorText::WriteFailed);
        EXPECT_EQ(filesOf("abilities"), std::vector<std::string>{"Fire_Ball.json"});
        std::string kept;
        Kelvane::readFile((modFolder() / "abilities" / "Fire_Ball.json").string(), kept);
        EXPECT_EQ(kept, text);
    }
}

TEST_F(AnimatorFiles, AbilitiesOfRequiredModsAreFoundThereAndSavedHere)
{
    abilities->loadDefinition("12");
    ASSERT_TRUE(abilities->found.has_value());
    EXPECT_EQ(abilities->found->path, "data/mods/core_2/abilities/12.json");
    const std::string core = animatorFileText(sourceRoot() / "data/mods/core_2/abilities/12.json");
    ASSERT_TRUE(abilities->save().saved);
    EXPECT_EQ(animatorFileText(sourceRoot() / "data/mods/core_2/abilities/12.json"), core);
    EXPECT_EQ(filesOf("abilities"), std::vector<std::string>{"Startled_Flight.json"});

    // A required name that leaves the mods folder is never searched; the ability opens read-only.
    writeModJson(R"({"name": "play_edits", "mods_required": ["../..", "core_2/.."]})");
    fs::remove(modFolder() / "abilities/Startled_Flight.json");
    abilities->loadDefinition("core_2_Cleave");
    EXPECT_TRUE(abilities->readOnly);
    EXPECT_EQ(abilities->save().message, AnimatorText::ReadOnly);
    EXPECT_TRUE(filesOf("abilities").empty());
}

TEST_F(AnimatorFiles, LongPastesAreCutAndNumbersBounded)
{
    abilities->loadDefinition("");
    frame();
    abilities->input.nameBox.focused = true;
    pasteText(std::string(10000, 'a'));
    abilities->input.handleInput(input, {-1.0f, -1.0f});
    EXPECT_LE(abilities->input.nameBox.text.size(), static_cast<std::size_t>(animatorNameLength));
    nlohmann::json huge = nlohmann::json::parse(animatorFileText(sourceRoot() / "data/mods/core_2/abilities/12.json"));
    huge["range"] = 1e12;
    huge["cost"]["stamina"] = -5;
    abilities->input.loadJson(huge);
    EXPECT_EQ(abilities->input.staminaBox.getValue(), 0);
    EXPECT_EQ(abilities->input.rangeBox.getValue(), std::numeric_limits<int>::max());
}

TEST_F(AnimatorFiles, AReadOnlyFolderChangesNoFileAndSaysSo)
{
    startAbility("Stone");
    ASSERT_TRUE(abilities->save().saved);
    const std::string before = animatorFileText(modFolder() / "abilities/Stone.json");
    fs::permissions(modFolder() / "abilities", fs::perms::owner_write, fs::perm_options::remove);
    abilities->loadDefinition("play_edits_Stone");
    abilities->input.nameBox.text = "Pebble";
    const DefinitionSaveOutcome outcome = abilities->save();
    fs::permissions(modFolder() / "abilities", fs::perms::owner_write, fs::perm_options::add);
    if (getuid() == 0)
        GTEST_SKIP() << "the super-user writes anyway";
    EXPECT_EQ(outcome.message, AnimatorText::WriteFailed);
    EXPECT_EQ(filesOf("abilities"), std::vector<std::string>{"Stone.json"});
    EXPECT_EQ(animatorFileText(modFolder() / "abilities/Stone.json"), before);
}

TEST_F(AnimatorFiles, AFullDiskKeepsTheOldFileAndNamesTheCause)
{
    startAbility("Stone");
    ASSERT_TRUE(abilities->save().saved);
    const std::string before = animatorFileText(modFolder() / "abilities/Stone.json");
    abilities->loadDefinition("play_edits_Stone");
    abilities->input.rangeBox.setValue(9);
    DefinitionSaveOutcome outcome;
    {
        FileSizeLimit full(16);
        outcome = abilities->save();
    }
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message, AnimatorText::WriteFailed);
    ASSERT_EQ(outcome.arguments.size(), 2u);
    EXPECT_NE(outcome.arguments[1].find("File too large"), std::string::npos) << outcome.arguments[1];
    EXPECT_EQ(filesOf("abilities"), std::vector<std::string>{"Stone.json"});
    EXPECT_EQ(animatorFileText(modFolder() / "abilities/Stone.json"), before);
}

// Another program's change to an opened file is not written over unseen: the first save names the file
// and leaves it, a second one writes over it; a file the maker wrote itself saves again at once.
TEST_F(AnimatorFiles, AFileChangedOutsideSinceItWasOpenedIsNamedBeforeItIsWrittenOver)
{
    startAbility("Stone");
    ASSERT_TRUE(abilities->save().saved);
    const fs::path file = modFolder() / "abilities/Stone.json";
    abilities->loadDefinition("play_edits_Stone");
    for (const int range : {4, 5}) {
        abilities->input.rangeBox.setValue(range);
        ASSERT_TRUE(abilities->save().saved) << "the maker's own file, range " << range;
    }

    abilities->loadDefinition("play_edits_Stone");
    nlohmann::json outside = nlohmann::json::parse(animatorFileText(file));
    outside["description"] = "Written by hand";
    const std::string text = outside.dump(1, '\t');
    Kelvane::writeFile(text, file.string());
    abilities->input.rangeBox.setValue(9);
    const DefinitionSaveOutcome first = abilities->save();
    EXPECT_FALSE(first.saved);
    EXPECT_EQ(first.message, AnimatorText::ChangedOutside);
    EXPECT_EQ(first.arguments, std::vector<std::string>{"data/mods/play_edits/abilities/Stone.json"});
    EXPECT_EQ(animatorFileText(file), text);
    ASSERT_TRUE(abilities->save().saved);
    EXPECT_EQ(nlohmann::json::parse(animatorFileText(file))["range"], 9);
}

TEST_F(AnimatorFiles, RemovingAParticleBeforeTheOpenOneKeepsEditingIt)
{
    animations->loadDefinition("");
    for (int i = 0; i < 3; ++i)
        animations->input.addParticle();
    animations->input.particles[2]["flags"] = 32770;
    animations->input.openParticleNumber(3);
    animations->input.removeParticle(1);
    EXPECT_EQ(animations->input.openParticle, 2);
    EXPECT_EQ(animations->input.particleInput.flagsValue(), 32770u) << "flags 2 + 32768";
}

TEST(AnimatorTargets, ShapesLieWhereTheirNamesSay)
{
    const Kelvane::GridPosition p{15, 32, 0};
    EXPECT_EQ(animatorPreviewTargets(5, p), std::vector<Kelvane::GridPosition>{p});
    EXPECT_EQ(animatorPreviewTargets(2, p), (std::vector<Kelvane::GridPosition>{{22, 32, 0}}));
    EXPECT_EQ(animatorPreviewTargets(7, p), (std::vector<Kelvane::GridPosition>{{16, 32, 0}, {16, 33, 0}, {16, 31, 0}}));
    EXPECT_EQ(animatorPreviewTargets(6, p).size(), 7u);
    EXPECT_GT(animatorPreviewTargets(8, p).size(), 20u);
    const auto cone = animatorPreviewTargets(10, p);
    EXPECT_GT(cone.size(), 7u);
    EXPECT_EQ(std::count(cone.begin(), cone.end(), Kelvane::GridPosition{22, 32, 0}), 1);
    EXPECT_TRUE(isPlayableAnimation({{"particles", 3}}));
    EXPECT_FALSE(isPlayableAnimation({{"particles", nlohmann::json::array()}}));
    EXPECT_TRUE(isPlayableAnimation({{"animation", "x"}}));
}

} // namespace

namespace {

TEST_F(AnimatorFiles, TheScreenEntersWithItsPreviewAndKeepsEachMakerInTheWindow)
{
    AnimatorScreen screen;
    atEachResolution(screen, [&](glm::ivec2 size) {
        const LocalMap* level = RegionMap::instance().levelAt(0);
        ASSERT_NE(level, nullptr);
        EXPECT_FALSE(level->stackAt({3, 3, 0}).empty()) << "the grassland has ground";
        EXPECT_GE(screen.previewPlayer, 0);
        for (int maker = 0; maker < 2; ++maker) {
            if (maker == 0) {
                screen.openAbility("core_2_Cleave");
            } else {
                screen.openAnimation("120");
                screen.animationMaker->input.openParticleNumber(1);
            }
            MeasuredScreen measured(screen);
            MeasuringRenderer& renderer = measured.renderer;
            frame();
            screen.drawInterface(input, {-1.0f, -1.0f});
            screen.drawInterface(input, {-1.0f, -1.0f});
            EXPECT_GT(renderer.shown.size(), 20u);
            expectQuadsInWindow(renderer, glm::vec2(size));
            const Kelvane::Rect panel = maker == 0 ? screen.abilityMaker->panelRect : screen.animationMaker->panelRect;
            EXPECT_GE(panel.x(), 0.0f);
            EXPECT_LE(panel.x() + panel.width, static_cast<float>(size.x));
            EXPECT_LE(panel.y() + panel.height, static_cast<float>(size.y));
        }
        // Escape closes the open maker without a sound and without saving.
        frame();
        input.pressKey(SDLK_ESCAPE);
        screen.animationMaker->handleInput(input, {-1.0f, -1.0f});
        EXPECT_FALSE(screen.animationMaker->active);
    });
    EXPECT_TRUE(filesOf("abilities").empty());
    EXPECT_TRUE(filesOf("animations").empty());
}

// Entered from the map editor, which has just loaded the mod being edited: each entry after loads the
// mods again when a file of theirs was written, rewritten to the same size, removed or linked by hand
// since the last, or another set of mods was loaded in between, and otherwise keeps what the last load made.
TEST_F(AnimatorFiles, AnEntryLoadsTheModsAgainOnlyWhenTheirFilesChangedSinceTheLast)
{
    int loads = 0;
    ModLoader& loader = ModLoader::instance();
    loader.setLoadFinishedHook([&loads] { ++loads; });
    loader.reloadMods();
    AnimatorScreen screen;
    nlohmann::json hand = nlohmann::json::parse(animatorFileText(sourceRoot() / "data/mods/core_2/abilities/12.json"));
    hand["id"] = "play_edits_Hand";
    hand["name"] = "Hand";
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool loaded;
        const char* name;
    };
    const Step steps[] = {
        {"the first entry", [] {}, true, nullptr},
        {"nothing changed", [] {}, false, nullptr},
        {"a new file", [&] { putFile("abilities", "Hand.json", hand); }, true, "Hand"},
        {"nothing changed since", [] {}, false, "Hand"},
        {"the file rewritten to the same size",
         [&] {
             hand["name"] = "Hond";
             putFile("abilities", "Hand.json", hand);
         },
         true, "Hond"},
        {"the file removed", [&] { fs::remove(modFolder() / "abilities" / "Hand.json"); }, true, nullptr},
        {"another set of mods loaded in between", [&] { loader.loadMods({"core_2"}); }, true, nullptr},
        {"nothing changed after that", [] {}, false, nullptr},
        // The loader follows no link, and a walk that followed this one would go round until it failed.
        {"a link inside the mod to its own folder",
         [&] { fs::create_directory_symlink(modFolder(), modFolder() / "abilities" / "round"); }, true, nullptr},
        {"nothing changed with the link there", [] {}, false, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const int before = loads;
        screen.onEntry();
        EXPECT_EQ(loads - before, step.loaded ? 1 : 0);
        EXPECT_EQ(loader.modList.front(), animatorScratchMod);
        const auto& known = AbilityDatabase::instance().abilities();
        if (step.name)
            EXPECT_EQ(known.contains("play_edits_Hand") ? known.at("play_edits_Hand").name : "", step.name);
        else
            EXPECT_FALSE(known.contains("play_edits_Hand"));
    }
    loader.setLoadFinishedHook({});
}

} // namespace
