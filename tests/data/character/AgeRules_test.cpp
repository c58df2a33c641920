/*
 * Checks the age arithmetic on a small test race, first through free functions that take the race
 * and the age or date directly, then through Manager, which gathers the birth date, the race and
 * the world date from an entity and global state. Races are registered in the shared
 * CharacterDatabase, and the date source and difficulty are global too. Tests that set them have
 * to put them back, which the fixture's destructor does for its own.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/Humanoid.h"
#include "components/Persona.h"
#include "data/character/AgeRules.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/Manager.h"

namespace {

// Entry 0 ends stage 0 at 16 and entry 1 ends stage 1 at 40, while entry 3 is the age at which
// stage 3 begins. There is no entry for stage 2.
Race stagedRace()
{
    Race race;
    race.id = "test_human";
    race.ages = {{0, 16}, {1, 40}, {3, 60}};
    return race;
}

Persona bornIn(int year, int day)
{
    Persona persona;
    persona.birthYear = year;
    persona.birthDay = day;
    return persona;
}

TEST(AgeRules, StagesAndPenaltiesByAge)
{
    const Race race = stagedRace();
    struct Case
    {
        int age;
        int stage;
        // From 54 on the expected values follow 2 * age + max(age, 60) - 170: 54 gives -2, 60
        // gives 10, 70 gives 40 and 200 gives 430. Below 54 there is no penalty.
        int penalty;
        // Years past 40, limited to 100: 53 gives 13, while 200 gives 100 and not 160.
        int beyond;
    };
    const Case cases[] = {
        {15, 0, 0, 0},   {16, 1, 0, 0}, // the bounds are exclusive
        {39, 1, 0, 0},   {40, 2, 0, 0},   {53, 2, 0, 13},
        {54, 2, -2, 14}, // 54 reaches 90% of the elder age
        {60, 3, 10, 20}, {70, 3, 40, 30}, {200, 3, 430, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lifeStageAtAge(race, c.age), c.stage) << c.age;
        EXPECT_EQ(oldAgePenaltyAtAge(race, c.age), c.penalty) << c.age;
        EXPECT_EQ(ageBeyondThresholdAtAge(race, c.age), c.beyond) << c.age;
    }
    // Without "ages" everyone is an adult, and the default stage ages apply.
    Race ageless;
    EXPECT_EQ(lifeStageAtAge(ageless, 5), 1);
    EXPECT_EQ(lifeStageAtAge(ageless, 90), 1);
    EXPECT_EQ(oldAgePenaltyAtAge(ageless, 53), 0);
    EXPECT_EQ(oldAgePenaltyAtAge(ageless, 70), 40);
}

TEST(AgeRules, AgeCountsWholeYearsUpToTheBirthDay)
{
    EXPECT_EQ(ageInYears(bornIn(100, 50), {120, 49}), 19);
    EXPECT_EQ(ageInYears(bornIn(100, 50), {120, 50}), 20);
    // For the dead the count stops at the year in value2 and the day in value3: from 100 to 110 is
    // 10, whatever the current date.
    Persona dead = bornIn(100, 50);
    dead.dead = true;
    dead.value2 = 110;
    dead.value3 = 60;
    EXPECT_EQ(ageInYears(dead, {500, 1}), 10);
}

TEST(AgeRules, StageAgesOfARace)
{
    auto& database = CharacterDatabase::instance();
    database.setRace(stagedRace());
    Race partial;
    partial.id = "test_partial";
    partial.ages = {{0, 12}};
    database.setRace(partial);

    // Stage 0 answers 1, and a number outside the stages, such as 7, answers 20.
    EXPECT_EQ(raceStageAge(0, "test_human"), 1);
    EXPECT_EQ(raceStageAge(1, "test_human"), 16);
    EXPECT_EQ(raceStageAge(2, "test_human"), 40);
    EXPECT_EQ(raceStageAge(3, "test_human"), 60);
    EXPECT_EQ(raceStageAge(7, "test_human"), 20);
    EXPECT_EQ(raceStageAge(1, "test_partial"), 12);
    // The partial race sets only the end of childhood, so stages 2 and 3 fall back to 40 and 60.
    EXPECT_EQ(raceStageAge(2, "test_partial"), 40);
    EXPECT_EQ(raceStageAge(3, "test_partial"), 60);
    database.races.erase("test_human");
    database.races.erase("test_partial");
}

class ManagerAgeRules : public ::testing::Test
{
  protected:
    // The elder is born in year 100 on day 5 and the world stands at 170, day 10, so the birthday
    // has passed and the age is 70. The stranger gets no components at all.
    ManagerAgeRules()
    {
        CharacterDatabase::instance().setRace(stagedRace());
        setWorldDateSource([] { return WorldDate{170, 10}; });
        manager.registerComponents();
        elder = manager.createEntity();
        manager.addComponent(elder, bornIn(100, 5));
        Humanoid humanoid;
        humanoid.race = "test_human";
        manager.addComponent(elder, humanoid);
        stranger = manager.createEntity();
    }

    ~ManagerAgeRules() override
    {
        gameDifficulty = 1;
        setWorldDateSource({});
        CharacterDatabase::instance().races.erase("test_human");
    }

    Manager manager;
    int elder = 0;
    int stranger = 0;
};

TEST_F(ManagerAgeRules, ReadTheEntitysBirthRaceAndTheWorldDate)
{
    EXPECT_EQ(manager.lifeStageOf(elder), 3);
    EXPECT_EQ(manager.oldAgePenalty(elder), 40);
    EXPECT_EQ(manager.halfOldAgePenalty(elder), 20);
    EXPECT_EQ(manager.ageBeyondThreshold(elder), 30);

    // Without a birth date and race the entity counts as an adult with no penalty.
    EXPECT_EQ(manager.lifeStageOf(stranger), 1);
    EXPECT_EQ(manager.oldAgePenalty(stranger), 0);
    EXPECT_EQ(manager.ageBeyondThreshold(stranger), 0);
}

TEST_F(ManagerAgeRules, DifficultyZeroSwitchesThePenaltiesOff)
{
    gameDifficulty = 0;
    EXPECT_EQ(manager.oldAgePenalty(elder), 0);
    EXPECT_EQ(manager.halfOldAgePenalty(elder), 0);
    EXPECT_EQ(manager.ageBeyondThreshold(elder), 0);
    EXPECT_EQ(manager.lifeStageOf(elder), 3);
}

TEST_F(ManagerAgeRules, HalfPenaltyTruncatesTowardZero)
{
    setWorldDateSource([] { return WorldDate{155, 10}; }); // age 55: penalty 2*55 + 60 - 180 + 10 = 0
    EXPECT_EQ(manager.oldAgePenalty(elder), 0);
    setWorldDateSource([] { return WorldDate{154, 10}; }); // age 54: -2
    EXPECT_EQ(manager.halfOldAgePenalty(elder), -1);
}

TEST_F(ManagerAgeRules, OfAgeIsAlivePastTheRacesChildhood)
{
    struct Case
    {
        const char* what;
        int born;
        std::string race;
        bool dead;
        bool ofAge;
    };
    // The world stands at year 170; the race's childhood ends at 16.
    const std::vector<Case> cases{
        {"sixteen", 154, "test_human", false, true},  {"fifteen", 155, "test_human", false, false},
        {"old but dead", 100, "test_human", true, false}, {"of no race", 169, "", false, true},
        {"of a race without ages", 169, "test_ageless", false, true},
    };
    Race ageless;
    ageless.id = "test_ageless";
    CharacterDatabase::instance().setRace(ageless);
    for (const Case& c : cases) {
        const int person = manager.createEntity();
        // Day 20 is still ahead of the world's day 10, so ageInYears would give 15 for someone
        // born in 154. The expected true means that isOfAge goes by the years alone: 170 - 154 =
        // 16.
        Persona persona = bornIn(c.born, 20);
        persona.dead = c.dead;
        manager.addComponent(person, persona);
        Humanoid humanoid;
        humanoid.race = c.race;
        manager.addComponent(person, humanoid);
        EXPECT_EQ(manager.isOfAge(person), c.ofAge) << c.what;
    }
    CharacterDatabase::instance().races.erase("test_ageless");
}

} // namespace
