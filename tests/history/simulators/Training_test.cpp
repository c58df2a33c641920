// People grow in the skills their definition lists and reach its milestones.

#include "history/simulators/TrainingSimulator.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "components/Name.h"
#include "components/Skills.h"
#include "data/entities/EntityDatabase.h"
#include "data/skills/Milestone.h"
#include "data/skills/Passive.h"
#include "data/skills/SkillDatabase.h"
#include "history/HistoryContent.h"
#include "history/HistoryTestSupport.h"

namespace {

using historytest::HistoryInvariants;

// Fills a small skill database, registers two person definitions and lets the tests run
// TrainingSimulator over people made from them. trainee() makes a person and puts their farming
// back to a known start, the simulator runs for a number of days, and skillsOf() copies the
// outcome out for the checks. Training draws at random, so the tests either check bounds or run
// 1000 days, long enough for people to reach their potential. SkillDatabase is a singleton shared
// with other tests, so both SetUp and TearDown empty it.
class Training : public historytest::HistoryWorld
{
  protected:
    void SetUp() override
    {
        HistoryWorld::SetUp();
        SkillDatabase& skills = SkillDatabase::instance();
        skills.clear();
        for (const char* id : {"farming", "brewing"}) {
            Skill skill;
            skill.id = id;
            skills.setSkill(skill);
        }
        Milestone sower;
        sower.id = "sower";
        sower.skillId = "farming";
        // Trainees start at farming 1, so a person has to gain a level before this milestone is
        // due.
        sower.requiredLevel = 2;
        skills.setMilestone(sower);
        Milestone brewer;
        brewer.id = "brewer";
        brewer.skillId = "brewing";
        // Level 1 would be met at once by anyone who has brewing, so what keeps it from being
        // reached is the missing skill, not a level too low.
        brewer.requiredLevel = 1;
        skills.setMilestone(brewer);
        skills.buildExperienceTable();
        // Skills have to be named twice in the definition: in the list of components, and in a
        // block of their own with the skills to train and the milestones to reach.
        nlohmann::json farmer = historytest::historyPersonDefinition("kin_farmer", "kin");
        farmer["components"].push_back("skills");
        farmer["skills"] = {{"skills", {"farming"}}, {"milestones", {"sower"}}};
        // Copied from the farmer, so the skills component is listed already. The milestone belongs
        // to brewing while the only skill listed is farming, a mismatch that the last test of the
        // file relies on.
        nlohmann::json brewing = farmer;
        brewing["id"] = "kin_brewer";
        brewing["skills"] = {{"skills", {"farming"}}, {"milestones", {"brewer"}}};
        addDefinitions({{"kin_farmer", farmer}, {"kin_brewer", brewing}});
    }

    void TearDown() override
    {
        SkillDatabase::instance().clear();
        HistoryWorld::TearDown();
    }

    // A person of the definition at level 1 of farming, able to reach `potential`.
    int trainee(const std::string& definition, int potential = 10)
    {
        const int made = person(family(settlement()), 1, 30, definition);
        WorldWriteLock guard(manager.mutex);
        Skills& skills = manager.getOrAdd<Skills>(made);
        // The three farming entries are set together: level 1, a cap of `potential` and no
        // experience. A test that needs the experience entry to be missing erases it afterwards.
        skills.levels["farming"] = 1;
        skills.maxLevels["farming"] = potential;
        skills.experience["farming"] = 0;
        // Made at the level the definition's milestones need; trained from the start here.
        skills.unlockedMilestones.clear();
        return made;
    }

    // Returns a copy, so the checks can read it without holding the lock on the manager.
    Skills skillsOf(int entity) { return component<Skills>(entity); }
};

// An elder age of 100 gives 0.46 and one of 400 gives 0.1, a drop of 0.36 over 300 years. An empty
// race name and a race without an elder age both fall back to 0.3.
TEST_F(Training, TheChanceFallsWithTheElderAgeOfTheRace)
{
    struct Case
    {
        const char* race;
        int elder;
        double chance;
    };
    // An elder age of -1 stands for no entry at all. In the row with the empty race name the age
    // is still written to kin, but the chance is asked for another name, so it has no bearing.
    const std::vector<Case> cases{{"kin", 100, 0.46}, {"kin", 400, 0.1}, {"", 0, 0.3}, {"kin", -1, 0.3}};
    for (const Case& c : cases) {
        // The race read here carries the change of the row before. That does no harm, since each
        // row either overwrites the elder age or erases it.
        Race race = CharacterDatabase::instance().races.at("kin");
        if (c.elder < 0)
            race.ages.erase(elderAgeStage);
        else
            race.ages[elderAgeStage] = c.elder;
        CharacterDatabase::instance().setRace(race);
        EXPECT_NEAR(trainingChance(c.race), c.chance, 1e-12) << c.elder;
    }
}

TEST_F(Training, PeopleTrainTheirDefinitionsSkillsAndReachItsMilestones)
{
    const int farmer = trainee("kin_farmer");
    // This definition is not given the farming skill, so having a Skills component with room to
    // grow must not be enough to train.
    const int idle = trainee("kin_adult");
    const int player = trainee("kin_farmer");
    const int dead = trainee("kin_farmer");
    // The player and the dead person have the same definition as the farmer, so only these two
    // marks can explain why they stay at level 1.
    playerEntityId = player;
    {
        WorldWriteLock guard(manager.mutex);
        manager.getComponent<Persona>(dead).dead = true;
    }
    HistoryInvariants invariants;

    TrainingSimulator().run(1000);

    // How far the farmer gets depends on the draws, so the check asks for growth and not for an
    // exact level. Any growth from level 1 reaches at least 2, which is what sower needs.
    EXPECT_GT(skillsOf(farmer).levels.at("farming"), 1);
    EXPECT_EQ(skillsOf(farmer).unlockedMilestones.count("sower"), 1u);
    for (const int untrained : {idle, player, dead}) {
        EXPECT_EQ(skillsOf(untrained).levels.at("farming"), 1) << untrained;
        EXPECT_TRUE(skillsOf(untrained).unlockedMilestones.empty()) << untrained;
    }
    EXPECT_THAT(invariants.faults(), ::testing::IsEmpty());
}

// More people than the walk looks ahead at, each reaching a milestone on the way (which may change
// anyone), some without an experience entry yet: everyone's gains stay their own, up to their own
// potential, and the missing entries are added.
TEST_F(Training, EachOfManyPeopleGrowsToTheirOwnPotential)
{
    struct Case
    {
        int potential;
        bool experienceEntry;
    };
    std::vector<Case> cases;
    // Potentials go round 3, 4, 5, 6, and every third person, starting with the second, lacks the
    // experience entry. Person 4, for example, has potential 3 + 0 = 3 and no entry, as 4 % 3 is
    // 1; person 5 has potential 4 and keeps it.
    for (int at = 0; at < 14; ++at)
        cases.push_back({3 + at % 4, at % 3 != 1});
    std::vector<int> people;
    for (const Case& c : cases) {
        people.push_back(trainee("kin_farmer", c.potential));
        if (!c.experienceEntry) {
            // The lock lasts for this block only, so it is released before trainee() takes it
            // again for the next person.
            WorldWriteLock guard(manager.mutex);
            manager.getComponent<Skills>(people.back()).experience.erase("farming");
        }
    }

    TrainingSimulator().run(1000);

    for (std::size_t at = 0; at < cases.size(); ++at) {
        SCOPED_TRACE(at);
        const Skills skills = skillsOf(people[at]);
        // After 1000 days everyone stands exactly at their cap. A gain credited to a neighbour
        // would show here, since people next to each other have different caps. No experience is
        // left over at the cap.
        EXPECT_EQ(skills.levels.at("farming"), cases[at].potential);
        EXPECT_EQ(skills.experience.at("farming"), 0);
        EXPECT_EQ(skills.unlockedMilestones.count("sower"), 1u);
    }
}

// A milestone may change anyone: here each one reached takes a bystander's Skills away, which moves
// the last Skills of the list into its place, and the people's Skills are laid out anew in reverse,
// so that those moved are people the walk has yet to reach. Everyone's gains stay their own.
TEST_F(Training, AMilestoneThatMovesOthersSkillsLeavesEachGainItsOwn)
{
    // The reward is a passive with a health bonus, so that reaching the milestone calls
    // updateMaxHealth, the hook replaced further down.
    SkillDatabase& database = SkillDatabase::instance();
    Passive thumb;
    thumb.id = "green_thumb";
    PassiveProperty bonus;
    bonus.kind = PassivePropertyKind::HealthBonusPercent;
    thumb.properties.push_back(bonus);
    database.setPassive(thumb);
    Milestone sower = database.getMilestone("sower");
    MilestoneReward reward;
    reward.passive = "green_thumb";
    sower.rewards.push_back(reward);
    database.setMilestone(sower);
    std::vector<int> bystanders;
    {
        WorldWriteLock guard(manager.mutex);
        // The bystanders get their Skills before the people do, and there are 16 of them for 14
        // people, so the hook has one left to take at each milestone.
        for (int at = 0; at < 16; ++at) {
            bystanders.push_back(manager.createEntity());
            manager.addComponent(bystanders.back(), Skills{});
        }
    }
    std::vector<int> people;
    for (int at = 0; at < 14; ++at)
        people.push_back(trainee("kin_farmer", 3 + at % 4));
    {
        WorldWriteLock guard(manager.mutex);
        for (auto person = people.rbegin(); person != people.rend(); ++person) {
            // This has to be a copy: the component is removed on the next line, and a reference to
            // it would be left dangling.
            const Skills skills = manager.getComponent<Skills>(*person);
            manager.removeComponent(*person, Kelvane::componentTypeId<Skills>);
            manager.addComponent(*person, skills);
        }
    }
    // Puts the saved services back when the test ends, also when it ends early. It is declared
    // after the bystanders and so destroyed before them, which means that the hook holding a
    // reference to that list is gone from the database before the list is.
    struct RestoredServices
    {
        SkillServices saved = SkillDatabase::instance().services();
        ~RestoredServices() { SkillDatabase::instance().setServices(saved); }
    } restored;
    SkillServices services = restored.saved;
    // The hook ignores whose health is to change and takes the Skills from the first bystander
    // left, in the middle of the walk.
    services.updateMaxHealth = [&bystanders](Kelvane::Manager& registry, int) {
        registry.removeComponent(bystanders.front(), Kelvane::componentTypeId<Skills>);
        bystanders.erase(bystanders.begin());
    };
    database.setServices(services);

    TrainingSimulator().run(1000);

    EXPECT_EQ(bystanders.size(), 2u) << "a milestone reached by each";
    for (std::size_t at = 0; at < people.size(); ++at) {
        SCOPED_TRACE(at);
        const Skills skills = skillsOf(people[at]);
        EXPECT_EQ(skills.levels.at("farming"), 3 + static_cast<int>(at) % 4);
        EXPECT_EQ(skills.experience.at("farming"), 0);
        EXPECT_EQ(skills.unlockedMilestones.count("sower"), 1u);
    }
}

// A single day brings most people no point: those still grow nothing, but a missing experience entry
// is added all the same, as a gain of more adds it.
TEST_F(Training, ADayWithoutAPointStillAddsAMissingExperienceEntry)
{
    std::vector<int> people;
    for (int at = 0; at < 12; ++at) {
        // trainee() locks the manager itself, so the guard comes after it and ends with each turn
        // of the loop.
        people.push_back(trainee("kin_farmer"));
        WorldWriteLock guard(manager.mutex);
        manager.getComponent<Skills>(people.back()).experience.erase("farming");
    }

    TrainingSimulator().run(1);

    // Who gains a point is random, so the test asks for at least one of the twelve without any.
    // Without such a person the case in question would not have been tried.
    int pointless = 0;
    for (const int entity : people) {
        const Skills skills = skillsOf(entity);
        ASSERT_EQ(skills.experience.count("farming"), 1u) << entity;
        EXPECT_EQ(skills.levels.at("farming"), 1) << entity;
        pointless += skills.experience.at("farming") == 0 ? 1 : 0;
    }
    EXPECT_GT(pointless, 0) << "every one of them drew a point";
}

// The walk over people is kept from one day to the next: whatever changes who trains in between,
// through the registry or through the definitions, shows on the next day.
TEST_F(Training, ChangesBetweenDaysShowOnTheNextDay)
{
    struct Case
    {
        const char* change;
        const char* definition;
        // Makes the change and returns the entity to watch, which is a new one where the subject
        // is replaced or plays no part.
        std::function<int(int subject)> apply;
        bool trains;
    };
    const std::vector<Case> cases{
        {"born after the first day", "kin_farmer", [this](int) { return trainee("kin_farmer"); }, true},
        {"given a definition that trains", "kin_adult",
         [this](int subject) {
             EntityDatabase::instance().applyDefinition(manager, subject, "kin_farmer");
             return subject;
         },
         true},
        {"dead since", "kin_farmer",
         [this](int subject) {
             WorldWriteLock guard(manager.mutex);
             manager.getComponent<Persona>(subject).dead = true;
             return subject;
         },
         false},
        {"the player since", "kin_farmer",
         [](int subject) {
             playerEntityId = subject;
             return subject;
         },
         false},
        {"named no more", "kin_farmer",
         [this](int subject) {
             WorldWriteLock guard(manager.mutex);
             manager.removeComponent(subject, Kelvane::componentTypeId<Name>);
             return subject;
         },
         false},
        {"named after the first day", "",
         [this](int subject) {
             WorldWriteLock guard(manager.mutex);
             manager.addComponent(subject, Name("kin_farmer", "Ama", "", "", ""));
             return subject;
         },
         true},
        {"destroyed, with a newcomer in its place", "kin_farmer",
         [this](int subject) {
             {
                 // The inner block gives the lock back before trainee() takes it.
                 WorldWriteLock guard(manager.mutex);
                 manager.destroyEntity(subject);
             }
             return trainee("kin_farmer");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const int steady = trainee("kin_farmer");
        // No definition: a farmer without a name.
        const int subject = trainee(*c.definition != '\0' ? c.definition : "kin_farmer");
        if (*c.definition == '\0') {
            WorldWriteLock guard(manager.mutex);
            manager.removeComponent(subject, Kelvane::componentTypeId<Name>);
        }
        // One simulator serves both runs of a case, as a fresh one would have nothing kept from
        // the first day to go stale.
        TrainingSimulator kept;
        kept.run(1000);
        const int watched = c.apply(subject);
        // Both start the second run from level 1 again. Otherwise the levels gained in the first
        // run would pass for growth in the second, and someone who has since died would seem to
        // train.
        std::vector<int> people{steady, watched};
        {
            WorldWriteLock guard(manager.mutex);
            for (const int entity : people) {
                Skills& skills = manager.getComponent<Skills>(entity);
                skills.levels["farming"] = 1;
                skills.maxLevels["farming"] = 10;
                skills.experience["farming"] = 0;
            }
        }

        kept.run(1000);

        // The steady farmer shows that the second run trains at all, so a subject who stays at
        // level 1 does so because of the change.
        EXPECT_GT(skillsOf(steady).levels.at("farming"), 1);
        EXPECT_EQ(skillsOf(watched).levels.at("farming") > 1, c.trains);
        // The next case must not begin with a player left over from this one.
        playerEntityId = 0;
    }
}

TEST_F(Training, AMilestoneOfASkillThePersonLacksIsPassedOverAndToldOnce)
{
    const int brewer = trainee("kin_brewer");
    const int other = trainee("kin_brewer");
    {
        WorldWriteLock guard(manager.mutex);
        // Takes away any brewing level the person was made with, so that the milestone refers to a
        // skill they really lack.
        for (const int entity : {brewer, other})
            manager.getComponent<Skills>(entity).levels.erase("brewing");
    }
    LogCapture errors;

    TrainingSimulator().run(1000);

    EXPECT_GT(skillsOf(brewer).levels.at("farming"), 1) << "the skills still grow";
    EXPECT_TRUE(skillsOf(brewer).unlockedMilestones.empty());
    const std::string told = errors.text();
    EXPECT_NE(told.find("\"brewer\""), std::string::npos) << told;
    // The first and the last place found are the same only if the name occurs once, for two people
    // and 1000 days. The check before it is needed, since a name that is not found gives equal
    // results too.
    EXPECT_EQ(told.find("\"brewer\""), told.rfind("\"brewer\"")) << told;
}

} // namespace
