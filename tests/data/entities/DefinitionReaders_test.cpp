/*
 * Checks how the readers turn the keys of a definition into components, when an entity is spawned,
 * when a living one is given another definition, and when a reader is called directly. The skill
 * database is shared state: the fixture fills it before loading, because milestones decide a
 * skill's potential and what a skilled entity starts with. Several tests depend on the order of
 * random draws and replay them on a generator of their own with the same seed. Others start from
 * an entity that already has a component, to fix which values a reader keeps and which it
 * replaces.
 */
#include <random>
#include <tuple>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/util/Random.h"
#include "components/AbilityUser.h"
#include "components/ArtificialIntelligence.h"
#include "components/Crafter.h"
#include "components/Dialogue.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Moveable.h"
#include "components/OnDestruction.h"
#include "components/OnEnter.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/entities/DefinitionReaders.h"
#include "data/entities/EntityTestSupport.h"
#include "data/json/JsonRead.h"
#include "data/skills/SkillDatabase.h"

namespace {

class DefinitionReadersTest : public EntityWorld
{
  protected:
    DefinitionReadersTest()
    {
        // The skill database outlives a test, so it is emptied here before it is filled and again
        // in the destructor.
        SkillDatabase::instance().clear();
        Skill smithing;
        smithing.id = "rd_smithing";
        SkillDatabase::instance().setSkill(smithing);
        Milestone seventh;
        seventh.id = "rd_smith_7";
        seventh.skillId = "rd_smithing";
        // The highest level a milestone asks for is the skill's potential, so this one gives
        // rd_smithing a potential of 7.
        seventh.requiredLevel = 7;
        SkillDatabase::instance().setMilestone(seventh);
        Milestone apprentice;
        apprentice.id = "rd_smith_apprentice";
        apprentice.skillId = "rd_smithing";
        // Only the recipe of the reward is set. The other fields keep their defaults.
        apprentice.rewards = {MilestoneReward{.recipe = "rd_horseshoe"}};
        SkillDatabase::instance().setMilestone(apprentice);
        load({"readers.json"});
    }

    ~DefinitionReadersTest() override { SkillDatabase::instance().clear(); }
};

TEST_F(DefinitionReadersTest, FixedRangesAndOptionalValuesMakeTheStatistics)
{
    const Statistics& statistics = get<Statistics>(spawn("rd_fixed"));
    // Starts from the defaults and sets only what the definition gives. Comparing whole objects
    // then also catches a field that was changed without being named here.
    Statistics expected;
    expected.strength = 5;
    expected.endurance = 6;
    expected.dexterity = 7;
    expected.intelligence = 8;
    expected.willpower = 9;
    expected.hearing = 3;
    expected.sneaking = 2;
    expected.magicPower = 1;
    expected.bleed = 4;
    expected.burn = 5;
    expected.poison = 6;
    expected.healthRegen = 0.5f;
    expected.healthRegenTick = 30.0f;
    EXPECT_EQ(statistics, expected);
}

TEST_F(DefinitionReadersTest, AttributesAreDrawnInTheirOrder)
{
    // The seed is set directly before the spawn, so the spawn's first draw must be the one for
    // strength.
    Kelvane::seedRandom(77);
    const Statistics& statistics = get<Statistics>(spawn("rd_ranges"));
    // A separate engine with the same seed repeats the draws. The five checks must stay in this
    // order, because each takes the next number. Reading the attributes in another order would
    // change what a given seed produces.
    std::mt19937_64 engine(77);
    EXPECT_EQ(statistics.strength, Kelvane::randomInt(engine, 1, 100));
    EXPECT_EQ(statistics.endurance, Kelvane::randomInt(engine, 1, 100));
    EXPECT_EQ(statistics.dexterity, Kelvane::randomInt(engine, 1, 100));
    EXPECT_EQ(statistics.intelligence, Kelvane::randomInt(engine, 1, 100));
    EXPECT_EQ(statistics.willpower, Kelvane::randomInt(engine, 1, 100));
}

// A bad value fails where reading it does: after the attributes before it are drawn, and a bad fixed
// value after all five; nothing is added.
TEST_F(DefinitionReadersTest, ABadStatisticFailsAfterTheDrawsBeforeIt)
{
    const nlohmann::json range = {1, 100};
    const nlohmann::json good{{"strength", range},     {"endurance", range}, {"dexterity", range},
                              {"intelligence", range}, {"willpower", range}, {"hearing", 2}};
    // Each case is the key to spoil, its bad value and the number of draws made before the reader
    // gets there. Endurance is second, so 1 draw precedes it. Willpower is fifth, so 4 do. Hearing
    // is a fixed value read after all five.
    const std::vector<std::tuple<std::string, nlohmann::json, int>> cases{
        {"strength", {5, 1}, 0}, {"endurance", "tall", 1}, {"willpower", {1}, 4}, {"hearing", "sharp", 5}};
    for (const auto& [key, value, drawn] : cases) {
        SCOPED_TRACE(key);
        nlohmann::json definition{{"statistics", good}};
        definition["statistics"][key] = value;
        const int e = manager.createEntity();
        Kelvane::seedRandom(31);
        // The exception is caught by hand because its text is checked as well as its type.
        try {
            readStatistics(manager, definition, e);
            ADD_FAILURE() << "read";
        } catch (const DataReadError& error) {
            // Searching backwards from position 0 can match only at the start, so the message must
            // begin with the key.
            EXPECT_EQ(std::string(error.what()).rfind(key + ":", 0), 0u) << error.what();
        }
        std::mt19937_64 engine(31);
        // Brings the local engine to where the shared generator should stand after the failed
        // read.
        for (int i = 0; i < drawn; ++i)
            Kelvane::randomInt(engine, 1, 100);
        // The call without an engine draws from the shared generator. Both numbers agree only if
        // the reader took the expected number of draws.
        EXPECT_EQ(Kelvane::randomInt(1, 100), Kelvane::randomInt(engine, 1, 100)) << "the draws taken";
        // A failed read must not leave a half-filled component on the entity.
        EXPECT_FALSE(has<Statistics>(e));
    }
}

TEST_F(DefinitionReadersTest, HealthAndSkillsComeFromTheirKeys)
{
    // The level is drawn between 5 and 7, so several spawns are made to try more than one outcome.
    for (int i = 0; i < 12; ++i) {
        const int e = spawn("rd_fixed");
        EXPECT_EQ(get<Health>(e).current, 35.5f);
        EXPECT_EQ(get<Health>(e).maximum, 35.5f);
        const Skills& skills = get<Skills>(e);
        const int level = skills.levels.at("rd_smithing");
        EXPECT_GE(level, 5);
        EXPECT_LE(level, 7);
        EXPECT_EQ(skills.maxLevels.at("rd_smithing"), 7);
        EXPECT_EQ(skills.experience.at("rd_smithing"), 0);
        // The milestone asks for level 7, so it is unlocked at once for an entity that starts
        // there and stays locked at 5 or 6.
        EXPECT_EQ(skills.unlockedMilestones.count("rd_smith_7"), level == 7 ? 1u : 0u);
        // A skill without milestones has no potential.
        EXPECT_EQ(skills.levels.at("rd_unknown"), 0);
    }
}

// A definition's skills are read once, with each skill's potential: a milestone set afterwards raises
// the potential of those spawned and re-defined after it.
TEST_F(DefinitionReadersTest, APotentialFollowsTheMilestonesSetSinceTheDefinitionWasRead)
{
    // One entity is spawned from the definition and one is re-defined to it, since both ways have
    // to give the same potential, before and after the new milestone.
    const int before = spawn("rd_fixed");
    const int recruit = spawn("rd_recruit", {1, 2, 0}, 5);
    database().applyDefinition(manager, recruit, "rd_fixed");
    EXPECT_EQ(get<Skills>(before).maxLevels.at("rd_smithing"), 7);
    EXPECT_EQ(get<Skills>(recruit).maxLevels.at("rd_smithing"), 7);

    Milestone master;
    master.id = "rd_smith_master";
    master.skillId = "rd_smithing";
    // Raises the highest level asked for from 7 to 12. Nothing is loaded again, so spawning has to
    // notice the change by itself.
    master.requiredLevel = 12;
    SkillDatabase::instance().setMilestone(master);
    const int after = spawn("rd_fixed");
    const int lateRecruit = spawn("rd_recruit", {2, 2, 0}, 5);
    database().applyDefinition(manager, lateRecruit, "rd_fixed");
    EXPECT_EQ(get<Skills>(after).maxLevels.at("rd_smithing"), 12);
    EXPECT_EQ(get<Skills>(lateRecruit).maxLevels.at("rd_smithing"), 12);
}

TEST_F(DefinitionReadersTest, SkillsAlreadyLearntAreKept)
{
    const int e = manager.createEntity();
    Skills skills;
    // Both numbers lie below what rd_fixed would give, a level of 5 to 7 and a potential of 7, so
    // an overwrite would show.
    skills.levels["rd_smithing"] = 3;
    skills.maxLevels["rd_smithing"] = 4;
    manager.addComponent(e, skills);
    // The reader is called directly, on an entity that has only the Skills added above.
    readSkills(manager, database().getDefinitionJson("rd_fixed"), e);
    EXPECT_EQ(get<Skills>(e).levels.at("rd_smithing"), 3);
    EXPECT_EQ(get<Skills>(e).maxLevels.at("rd_smithing"), 4);
}

// The skills come before "crafter" in a definition's list, and a milestone teaching a recipe makes
// the crafter first: the listed component must take it as it is.
TEST_F(DefinitionReadersTest, CrafterListedAfterARecipeMilestoneKeepsTheRecipe)
{
    const int e = spawn("rd_smith");
    ASSERT_NE(e, 0);
    // Ends the test before a component that is not there is read.
    ASSERT_TRUE(has<Crafter>(e));
    EXPECT_EQ(get<Crafter>(e).knownRecipes.count("rd_horseshoe"), 1u);
}

TEST_F(DefinitionReadersTest, ExistingHealthKeepsItsRegeneration)
{
    const int e = manager.createEntity();
    Health health;
    // Regeneration is what an existing Health keeps. The maximum is still taken from the
    // definition and becomes 35.5.
    health.regeneration = 2.0f;
    manager.addComponent(e, health);
    readHealth(manager, database().getDefinitionJson("rd_fixed"), e);
    EXPECT_EQ(get<Health>(e).regeneration, 2.0f);
    EXPECT_EQ(get<Health>(e).maximum, 35.5f);
}

TEST_F(DefinitionReadersTest, AbilitiesFillTheActionBarInListOrder)
{
    const AbilityUser& user = get<AbilityUser>(spawn("rd_casts"));
    ASSERT_EQ(user.abilities.size(), 25u);
    // A slot holds an index into the ability list, so slot 0 points at the first ability, slot 1
    // at the second, and so on for the whole bar.
    for (std::size_t slot = 0; slot < kActionBarSlotCount; ++slot)
        EXPECT_EQ(user.slots[slot], static_cast<int>(slot));
}

TEST_F(DefinitionReadersTest, DestructionAndEnteringRulesComeFromTheirKeys)
{
    const int altar = spawn("rd_altar");
    const OnDestruction& destruction = get<OnDestruction>(altar);
    EXPECT_EQ(destruction.destroyGlobally, std::set<std::string>{"idol"});
    // The first entry of a "from" counts.
    EXPECT_EQ(destruction.changeGlobally,
              (std::map<std::string, std::vector<std::string>>{{"tree", {"stump", "ash"}}}));
    EXPECT_EQ(destruction.changeWeather, (std::map<std::string, std::string>{{"rain", "storm"}}));
    EXPECT_TRUE(destruction.disableDay && destruction.disableHearing && destruction.triggerWeatherNow);
    EXPECT_FALSE(destruction.disableNight || destruction.infiniteCraftingDurability ||
                 destruction.enableTeleport);
    EXPECT_EQ(destruction.reduceDurabilityGlobally, 2);
    // "move_player" without "z" moves nobody.
    EXPECT_EQ(destruction.movePlayer, Kelvane::noPosition);
    EXPECT_EQ(destruction.triggerWeather, (std::vector<WeatherTrigger>{{"fog", 3, false}}));
    EXPECT_EQ(destruction.abilities, std::vector<std::string>{"curse"});
    EXPECT_TRUE(destruction.recipes.empty());
    EXPECT_EQ(destruction.triggerAnimation, "7");

    const OnEnter& enter = get<OnEnter>(altar);
    EXPECT_EQ(enter.abilities, std::set<std::string>{"bless"});
    // The level may be negative, so -1 is a real target here.
    EXPECT_EQ(enter.teleportTarget, Kelvane::GridPosition(1, 2, -1));
    EXPECT_TRUE(enter.teleportWarning);
    EXPECT_EQ(enter.warningHeader, "Careful");
    EXPECT_EQ(enter.warningDescription, "You will fall.");
    EXPECT_EQ(enter.triggerChance, 0.25);
    EXPECT_EQ(enter.changeToRace, 3);
    EXPECT_FALSE(enter.onlyPlayerTriggers);
}

TEST_F(DefinitionReadersTest, FrameDelaysBeyondADayAreCut)
{
    // The limit is one day in milliseconds, 24 * 60 * 60 * 1000 = 86400000, and a delay of exactly
    // that stays. One more gives 8650000 and not the limit itself, so the cut is not a plain
    // clamp.
    const std::vector<std::pair<int, int>> cases{
        {0, 0}, {86400000, 86400000}, {86400001, 8650000}, {90000000, 8650000}};
    for (const auto& [delay, expected] : cases) {
        const nlohmann::json object{
            {"glyph", {{"frames", {{{"color", {1, 2, 3}}, {"delay", delay}, {"index", 40}}}}}}};
        const std::vector<GlyphFrame> frames = readGlyphFrames(object);
        ASSERT_EQ(frames.size(), 1u);
        // A colour of three channels is given full opacity.
        EXPECT_EQ(frames[0], (GlyphFrame{40, Kelvane::Color(1, 2, 3, 255), expected}));
    }
    // Without "glyph", or without "frames" inside it, there are simply no frames. A colour of two
    // channels is an error and throws.
    EXPECT_TRUE(readGlyphFrames(nlohmann::json::object()).empty());
    EXPECT_TRUE(readGlyphFrames(nlohmann::json{{"glyph", nlohmann::json::object()}}).empty());
    EXPECT_THROW(readGlyphFrames(nlohmann::json{
                     {"glyph", {{"frames", {{{"color", {1, 2}}, {"delay", 0}, {"index", 1}}}}}}}),
                 DataReadError);
}

TEST_F(DefinitionReadersTest, RedefinedPersonKeepsWhatItHasAndTakesTheNewRole)
{
    const int person = spawn("rd_recruit", {1, 2, 0}, 5);
    // The id in the boots slot is noted before the change, to show later that the same item is
    // still worn.
    const std::uint32_t boots = get<Equipment>(person).slot(EquipmentSlot::Boots);
    database().applyDefinition(manager, person, "rd_guard");

    EXPECT_EQ(get<Name>(person).definitionId, "rd_guard");
    EXPECT_EQ(get<Name>(person).name, "Recruit");
    EXPECT_EQ(get<Statistics>(person).strength, 20);
    // Only empty slots are filled.
    EXPECT_EQ(get<Equipment>(person).slot(EquipmentSlot::Boots), boots);
    // 0 marks an empty slot, so a non-zero id means that the guard's item was made and put in the
    // hand.
    EXPECT_NE(get<Equipment>(person).slot(EquipmentSlot::RightHand), 0u);
    EXPECT_EQ(get<Persona>(person).occupation, "Guard");
    EXPECT_EQ(get<AbilityUser>(person).abilities.size(), 2u);
    EXPECT_EQ(get<Moveable>(person).speed, 0.8f);
    EXPECT_EQ(get<Health>(person).maximum, 50.0f);
    EXPECT_EQ(get<ArtificialIntelligence>(person).allies, std::vector<std::string>{"guards"});
    EXPECT_EQ(get<Dialogue>(person).dialogueIds, std::vector<std::string>{"halt"});

    // Applying the definition it has changes nothing, nor does an unknown one.
    const Statistics before = get<Statistics>(person);
    database().applyDefinition(manager, person, "rd_guard");
    // If the same definition were applied a second time in full, its abilities could be added
    // again. The count staying at 2 shows that they are not.
    EXPECT_EQ(get<AbilityUser>(person).abilities.size(), 2u);
    LogCapture errors;
    database().applyDefinition(manager, person, "no_such_role");
    // An unknown definition is logged and leaves the name's definition id and the statistics as
    // they were.
    EXPECT_EQ(get<Name>(person).definitionId, "rd_guard");
    EXPECT_EQ(get<Statistics>(person), before);
    EXPECT_NE(errors.text().find("no_such_role"), std::string::npos);
}

// The editor may store a definition over between two people re-defined to it.
TEST_F(DefinitionReadersTest, RedefinedPersonTakesTheEquipmentStoredLast)
{
    const int first = spawn("rd_recruit", {1, 2, 0}, 5);
    // Uses the guard's equipment once before it is changed, so that anything remembered from this
    // reading would show in the second person.
    database().applyDefinition(manager, first, "rd_guard");
    ASSERT_NE(get<Equipment>(first).slot(EquipmentSlot::RightHand), 0u);

    nlohmann::json guard = database().getDefinitionJson("rd_guard");
    // Only the right hand is taken out. The boots must still arrive, which shows that the stored
    // equipment was read and not skipped.
    guard["equipment"].erase("right_hand");
    database().putDefinition(guard);
    const int second = spawn("rd_recruit", {2, 2, 0}, 5);
    database().applyDefinition(manager, second, "rd_guard");
    EXPECT_EQ(get<Equipment>(second).slot(EquipmentSlot::RightHand), 0u);
    EXPECT_NE(get<Equipment>(second).slot(EquipmentSlot::Boots), 0u);
}

TEST_F(DefinitionReadersTest, PlayerIsNotRedefined)
{
    const int player = spawn("rd_recruit");
    // From here on the entity counts as the player, and applying a definition has to leave it
    // alone. Its strength stays 1, where the guard's would be 20.
    log.player = player;
    database().applyDefinition(manager, player, "rd_guard");
    EXPECT_EQ(get<Name>(player).definitionId, "rd_recruit");
    EXPECT_EQ(get<Statistics>(player).strength, 1);
}

} // namespace
