/*
 * Exercises the services a villager offers in conversation: teaching and its price, finding
 * trainers, hiring, and moving a family. The fixture builds a small society step by step: a
 * settlement, then a family in it, then villagers of that family, whose skills and goods the
 * services read. Prices, level names, conversations and registries are process-wide singletons, so
 * whatever a test changes there must be put back or cleared afterwards. The last test runs the
 * services against a pool task that keeps writing the same family, to exercise their locking.
 */
#include "ui/conversation/ConversationServices.h"

#include <atomic>
#include <future>
#include <thread>

#include "Kelvane/app/ThreadPool.h"
#include "components/Member.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Skills.h"
#include "components/Value.h"
#include "data/history/BuildingRegistry.h"
#include "data/social/ConversationDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "systems/society/SocietyTestSupport.h"

namespace {

class ConversationServicesTest : public SocietyWorld
{
  protected:
    void SetUp() override
    {
        // The base world is set up first and the tables are copied before anything is added to
        // them, so the copies hold none of the fixture's own entries.
        SocietyWorld::SetUp();
        savedGold = CharacterDatabase::instance().goldForPotential;
        savedDefault = CharacterDatabase::instance().defaultGoldForPotential;
        savedLevels = MessageDatabase::instance().skillLevels;
        savedById = ConversationDatabase::instance().byId;
        savedByType = ConversationDatabase::instance().byType;
        // Only these two skills are registered; "sewing", used below, is deliberately absent from
        // the list.
        for (const char* id : {"smithing", "fishing"}) {
            Skill skill;
            skill.id = id;
            skill.name = id;
            skills.setSkill(skill);
        }
        auto train = std::make_shared<Conversation>();
        train->id = "teach";
        train->type = static_cast<int>(ConversationType::Train);
        ConversationDatabase::instance().addConversation(train);
    }

    void TearDown() override
    {
        CharacterDatabase::instance().goldForPotential = savedGold;
        CharacterDatabase::instance().defaultGoldForPotential = savedDefault;
        MessageDatabase::instance().skillLevels = savedLevels;
        ConversationDatabase::instance().byId = savedById;
        // The inner scope releases the building lock before the base class tears down its world.
        ConversationDatabase::instance().byType = savedByType;
        {
            WorldWriteLock lock(BuildingRegistry::instance().lock);
            BuildingRegistry::instance().buildings.clear();
        }
        SocietyWorld::TearDown();
    }

    // The player can look after `places` companions.
    void herderPlaces(int places)
    {
        // The chain runs from a passive with the companion count, to a race that has the passive,
        // to the player as a member of that race. Hiring needs a free place, so tests that hire
        // call this first.
        addPassive("herding", {passiveProperty(PassivePropertyKind::Companion, EffectValue::ofInt(places))});
        addRace("herdfolk", {}, {"herding"});
        makeMember(player, "herdfolk");
        manager.getOrAdd<Skills>(player);
    }

    // Levels are what a being can do now; potentials fill maxLevels, the ceiling that teaching is
    // measured against.
    Skills skillsWith(std::map<std::string, int> levels, std::map<std::string, int> potentials = {})
    {
        Skills result;
        result.levels = std::move(levels);
        result.maxLevels = std::move(potentials);
        return result;
    }

    // A villager of the family with skills, working in no building.
    int villager(int family, std::map<std::string, int> levels)
    {
        const int entity = spawnBeing({5, 5, 0});
        give(entity, skillsWith(std::move(levels)));
        Member member;
        // Membership is kept on both sides, in the villager's Member and in the family's member
        // set in the registry. Setting only one would leave the two disagreeing, and the hiring
        // test checks both.
        member.family = family;
        give(entity, member);
        give(entity, Persona{});
        WorldWriteLock lock(FactionRegistry::instance().lock);
        FactionRegistry::instance().addFamilyMember(static_cast<unsigned>(entity), family);
        return entity;
    }

    int familyIn(int settlement)
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        FactionRegistry& factions = FactionRegistry::instance();
        // Only the id leaves the function, so no reference into the registry outlives the lock.
        return factions.createFamily({}, settlement, 0, "elf").id;
    }

    std::map<int, int> savedGold;
    int savedDefault = 0;
    std::vector<std::string> savedLevels;
    // These copies share the Conversation objects: restoring them undoes added or replaced
    // entries, but not edits made to a record itself.
    std::map<std::string, std::shared_ptr<Conversation>> savedById;
    std::map<int, std::vector<std::shared_ptr<Conversation>>> savedByType;
};

TEST_F(ConversationServicesTest, APartnerTeachesWhatLiesAboveThePlayersPotential)
{
    const Skills partner = skillsWith({{"smithing", 12}, {"fishing", 3}, {"sewing", 1}});
    struct Case
    {
        int potential;
        std::vector<std::string> taught;
    };
    // A skill is taught when the partner's level exceeds the player's potential. Smithing 12 is
    // taught against 11 but not against 12, and sewing 1 counts against no entry.
    for (const Case& c : {Case{11, {"fishing", "sewing", "smithing"}}, Case{12, {"fishing", "sewing"}}}) {
        // The player never heard of sewing: that is taught too.
        const Skills player = skillsWith({}, {{"smithing", c.potential}, {"fishing", 3}});
        std::vector<std::string> expected = c.taught;
        // Fishing stands at 3 on both sides, so it is not above the potential and leaves the
        // expected list. The order of the rest matters, since vectors are compared.
        std::erase(expected, "fishing");
        EXPECT_EQ(teachableSkills(partner, player), expected) << c.potential;
    }
}

TEST_F(ConversationServicesTest, TrainingPriceFollowsTheFirstThresholdAboveTheNextPotential)
{
    CharacterDatabase::instance().goldForPotential = {{12, 50}, {15, 80}};
    CharacterDatabase::instance().defaultGoldForPotential = 999;
    // The price is looked up for potential + 1, at the first threshold strictly above it.
    // Potential 10 becomes 11 and falls under 12, costing 50; 11 becomes 12, which passes that
    // threshold and costs 80; 14 becomes 15, above which there is none, so the default 999
    // applies.
    for (const auto& [potential, price] : std::vector<std::pair<int, std::int64_t>>{{10, 50}, {11, 80}, {13, 80}, {14, 999}})
        EXPECT_EQ(trainingPrice(potential), price) << potential;
}

TEST_F(ConversationServicesTest, LevelNamesComeInBandsOfTen)
{
    MessageDatabase::instance().skillLevels = {"one", "two", "three", "four", "five"};
    // The band is (level - 1) / 10, held within the list: 10 gives entry 0, 11 gives entry 1, and
    // 55 would give 5 but takes the last entry, 4. Level 0 takes the first.
    for (const auto& [level, name] : std::vector<std::pair<int, std::string>>{
             {1, "one"}, {10, "one"}, {11, "two"}, {41, "five"}, {55, "five"}, {0, "one"}})
        EXPECT_EQ(skillLevelName(level), name) << level;
    // A short list names the high bands with its last entry rather than reading past it.
    MessageDatabase::instance().skillLevels = {"one", "two"};
    EXPECT_EQ(skillLevelName(45), "two");
    MessageDatabase::instance().skillLevels.clear();
    // With no names at all there is no last entry to fall back on, so a placeholder is returned.
    EXPECT_EQ(skillLevelName(45), "?");
}

TEST_F(ConversationServicesTest, AHirelingCostsStatisticsSkillsAndAHundredthOfWhatItCarries)
{
    Statistics statistics;
    statistics.strength = 10;
    statistics.endurance = 5;
    statistics.dexterity = 3;
    statistics.intelligence = 2;
    statistics.willpower = 1;
    const int partner = spawnBeing({4, 3, 0}, statistics);
    give(partner, skillsWith({{"smithing", 7}, {"fishing", 3}}));
    Value dear;
    dear.price = 250;
    Value cheap;
    cheap.price = 99;
    equip(partner, EquipmentSlot(1), dear);
    const int carried = spawn();
    give(carried, cheap);
    manager.getComponent<Equipment>(partner).backpack[0] = static_cast<std::uint32_t>(carried);
    // Statistics sum to 21 and skills to 10. Each item's hundredth is rounded down by itself, 250
    // to 2 and 99 to 0; rounding the total of 349 would give 3 instead. Worn and carried goods
    // both count.
    EXPECT_EQ(hirePrice(manager, partner), 21 + 10 + 2 + 0);
    // Without statistics the rest still counts.
    manager.removeComponent(partner, Kelvane::componentTypeId<Statistics>);
    EXPECT_EQ(hirePrice(manager, partner), 12);
}

TEST_F(ConversationServicesTest, TheFirstTrainerFoundKeepsATie)
{
    const int settlement = settleHere();
    const int first = familyIn(settlement);
    const int second = familyIn(settlement);
    // The two smiths are equal at 5, so only the order in which they are found decides. Late's
    // fishing 8 wins only if the hermit's 20 is left out.
    const int early = villager(first, {{"smithing", 5}});
    const int late = villager(second, {{"smithing", 5}, {"fishing", 8}});
    const int untrained = villager(second, {{"fishing", 20}});
    manager.getComponent<Name>(early).name = "Ada";
    manager.getComponent<Name>(late).name = "Bo";
    // Only those with a train step count: the best fisher has none.
    manager.getComponent<Name>(untrained).definitionId = "hermit";
    auto train = std::make_shared<Conversation>();
    train->id = "teach";
    train->type = static_cast<int>(ConversationType::Train);
    // Early and late are spawned the same way and share this definition id, so the step covers
    // both and leaves out the hermit.
    train->entities = {manager.getComponent<Name>(early).definitionId};
    ConversationDatabase::instance().addConversation(train);

    const std::map<std::string, TrainerEntry> trainers = findTrainers(manager, settlement, player);
    ASSERT_EQ(trainers.count("smithing"), 1u);
    EXPECT_EQ(trainers.at("smithing").trainer, early);
    ASSERT_EQ(trainers.count("fishing"), 1u);
    EXPECT_EQ(trainers.at("fishing").trainer, late);
    EXPECT_NE(trainers.at("smithing").label.find("Ada"), std::string::npos);
}

TEST_F(ConversationServicesTest, HiringTakesThePartnerOutOfItsFamilyWorkplaceAndCompany)
{
    herderPlaces(1);
    const int settlement = settleHere();
    const int family = familyIn(settlement);
    const int hireling = villager(family, {});
    manager.getComponent<Equipment>(player).gold = 500;
    {
        WorldWriteLock lock(BuildingRegistry::instance().lock);
        // The workplace is also recorded on two sides, the building's worker set and the Member
        // below; villager() sets neither.
        BuildingRegistry::instance().buildings[9].workerIds.insert(static_cast<unsigned>(hireling));
    }
    manager.getComponent<Member>(hireling).workplace = 9;
    // Read before hiring, so the payment is checked against what the hireling cost at that moment.
    const std::int64_t price = hirePrice(manager, hireling);
    ASSERT_TRUE(hireToParty(manager, player, hireling));
    EXPECT_TRUE(manager.has<Party>(hireling));
    EXPECT_EQ(manager.getComponent<Equipment>(player).gold, 500 - price);
    EXPECT_EQ(manager.getComponent<Member>(hireling).family, 0);
    EXPECT_EQ(manager.getComponent<Member>(hireling).workplace, 0u);
    EXPECT_EQ(familyRecord(family).members.count(static_cast<unsigned>(hireling)), 0u);
    // The party now has its one place taken.
    const int another = villager(family, {});
    // A refused hire must leave no trace on the villager, hence the check that no Party was added.
    EXPECT_FALSE(hireToParty(manager, player, another));
    EXPECT_FALSE(manager.has<Party>(another));
}

TEST_F(ConversationServicesTest, TheServicesHoldTheRegistryLocksWhileAPoolTaskWritesTheFamilies)
{
    herderPlaces(50);
    const int home = settleHere();
    int away = 0;
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        // The id is copied out and the lock released at the end of this scope, before familyIn
        // takes the same lock.
        away = FactionRegistry::instance().createSettlement("Away", 0, 0, "elf").id;
    }
    const int family = familyIn(home);
    std::vector<int> people;
    for (int k = 0; k < 6; ++k)
        people.push_back(villager(family, {{"smithing", k + 1}}));
    manager.getComponent<Equipment>(player).gold = 1000000;

    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    auto writer = Kelvane::globalThreadPool().push([&] {
        while (!stop) {
            // The lock is taken anew on each pass, giving the services a chance to get in between
            // writes. The family is also looked up again each time, because they change the
            // registry meanwhile.
            WorldWriteLock lock(FactionRegistry::instance().lock);
            Faction& record = FactionRegistry::instance().getFamily(family);
            record.wealth += 1;
            record.resources["grain"] += 1.0;
            ++writes;
        }
    });
    // The pool may start the task late; the rounds only prove something while it runs.
    while (writes.load() == 0)
        std::this_thread::yield();
    for (int round = 0; round < 20; ++round) {
        findTrainers(manager, home, player);
        // Even rounds move the family away and odd ones bring it back, so round 19 leaves it at
        // home, as the last check expects.
        moveFamily(manager, family, round % 2 == 0 ? away : home);
    }
    // EXPECT lets the test go on after a failure. A fatal ASSERT would return here while the task
    // still uses stop, writes and family by reference.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(hireToParty(manager, player, people[static_cast<std::size_t>(k)]));
    // The flag must be set before get(), which would otherwise wait forever on the loop.
    stop = true;
    writer.get();
    EXPECT_GT(writes.load(), 0);
    const Faction record = familyRecord(family);
    // Six villagers less the three hired leaves three.
    EXPECT_EQ(record.members.size(), 3u);
    EXPECT_EQ(record.parentId, home);
}

} // namespace
