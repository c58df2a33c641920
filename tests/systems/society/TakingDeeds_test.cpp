/*
 * Tests stealing from beings and robbing places, from the odds and the amounts to the traces a
 * deed leaves. The helpers queue one order, run the system once and check that the order is gone;
 * `pickpocket` also returns the gold gained. Chance is handled in two ways: by searching for a
 * seed whose first draw falls in a wanted band, or by repeating a deed under a fixed seed and
 * judging the whole run. Victims turn wary after a theft, so tests that repeat one make a new
 * victim each time, except where the wariness itself is tested.
 */
#include <algorithm>

#include "Kelvane/text/Markup.h"
#include "components/ActionNames.h"
#include "components/Bounty.h"
#include "components/Member.h"
#include "components/Ownership.h"
#include "components/Producer.h"
#include "systems/society/SocietyTestSupport.h"

namespace {

class TakingDeeds : public SocietyWorld
{
  protected:
    int victim(std::int64_t gold, Kelvane::GridPosition tile = {4, 3, 0})
    {
        const int entity = spawnBeing(tile);
        give(entity, Equipment{}).gold = gold;
        give<ArtificialIntelligence>(entity);
        return entity;
    }

    // A seed whose first draw, as a number in [0, 1), satisfies `wanted`.
    static std::uint64_t seedWhoseFirstDraw(bool (*wanted)(double))
    {
        // The search has no upper limit, so `wanted` must accept a band that is really hit. A band
        // 0.02 wide takes about fifty seeds on average, one of 0.001 about a thousand.
        for (std::uint64_t seed = 1;; ++seed) {
            std::mt19937_64 engine(seed);
            if (wanted(Kelvane::randomDouble(engine)))
                return seed;
        }
    }

    std::int64_t pickpocket(int target)
    {
        // The purse is read before the deed, so the result is the gain alone, and 0 when the theft
        // fails or is refused.
        const std::int64_t before = equipmentOf(player).gold;
        order(player, ActionType::Pickpocket, target);
        pickpocketing.update(16.0f);
        EXPECT_TRUE(queueOf(player).empty());
        return equipmentOf(player).gold - before;
    }

    // A house of the family, standing next to the player.
    int house(int family, Kelvane::GridPosition tile = {3, 4, 0})
    {
        const int entity = spawn();
        give(entity, Position2D(tile, 0));
        give(entity, Name("t_house", "House", "", "", ""));
        // A negative family leaves the house without any `Ownership`, whereas 0 gives it one that
        // names family 0. Robbing treats the two differently: the first yields loot from the
        // region, the second nothing.
        if (family >= 0)
            give(entity, Ownership{}).family = family;
        return entity;
    }

    void rob(int target)
    {
        order(player, ActionType::Rob, target);
        robbing.update(16.0f);
        EXPECT_TRUE(queueOf(player).empty());
    }

    Pickpocketing pickpocketing{manager};
    Robbing robbing{manager};
};

TEST_F(TakingDeeds, SneakingAgainstHearingDecidesThePickpocketsLuck)
{
    // Being caught only brings a bounty where the deed is a crime, and that takes a settlement in
    // the region.
    settleHere();
    struct Case
    {
        const char* what;
        int sneaking;
        int hearing;
        std::uint64_t seed;
        bool unnoticed;
    };
    // Two narrow bands on either side of 0.8 pin the limit for equal values. The extreme draws
    // serve the certain cases: almost 1 must still succeed, and almost 0 must still fail.
    const std::uint64_t justBelow = seedWhoseFirstDraw([](double u) { return u > 0.78 && u <= 0.8; });
    const std::uint64_t justAbove = seedWhoseFirstDraw([](double u) { return u > 0.8 && u < 0.82; });
    const std::uint64_t highest = seedWhoseFirstDraw([](double u) { return u > 0.999; });
    const std::uint64_t lowest = seedWhoseFirstDraw([](double u) { return u < 0.001; });
    const Case cases[] = {
        {"equal values: a draw of 0.8 still succeeds", 3, 3, justBelow, true},
        {"equal values: a draw above 0.8 fails", 3, 3, justAbove, false},
        {"eight points of sneaking ahead never fail", 8, 0, highest, true},
        {"hearing 33 ahead always fails", 0, 33, lowest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager.getComponent<Statistics>(player).sneaking = c.sneaking;
        const int target = victim(30);
        manager.getComponent<Statistics>(target).hearing = c.hearing;
        // A bounty left from an earlier case would spoil the check that an unnoticed theft brings
        // none.
        manager.removeComponentIfPresent(player, Kelvane::componentTypeId<Bounty>);
        MessageLog::instance().lines.clear();
        // Called only to seed the shared engine; the returned copy is not needed. It has to follow
        // the spawning of the victim, so that the theft gets the first draw.
        drawsAfter(c.seed);

        const std::int64_t taken = pickpocket(target);

        EXPECT_EQ(taken > 0, c.unnoticed);
        // Gold only changes hands: what the player gains and what the victim keeps add up to the
        // original 30, also when nothing is taken.
        EXPECT_EQ(taken + equipmentOf(target).gold, 30);
        EXPECT_EQ(manager.has<Bounty>(player), !c.unnoticed);
        if (!c.unnoticed) {
            EXPECT_EQ(lastMessage(), "Being catches you with your hand in their pocket!");
            EXPECT_TRUE(manager.getComponent<ArtificialIntelligence>(target).hostile.count(player));
        }
    }
}

TEST_F(TakingDeeds, TheGoldTakenIsCappedByPurseFamilyAndCompany)
{
    // Eight points of sneaking make success certain against a victim with no hearing, so the tries
    // below measure amounts and not luck.
    manager.getComponent<Statistics>(player).sneaking = 8;
    const int rich = makeFamily(100, 3);
    const int poor = makeFamily(100, 0);
    unsigned companyId = 0;
    {
        WorldWriteLock lock(CompanyRegistry::instance().lock);
        Company company;
        company.id = 7;
        company.wealth = 100;
        CompanyRegistry::instance().companies[company.id] = company;
        companyId = company.id;
    }
    struct Case
    {
        const char* what;
        std::int64_t gold;
        int family;
        unsigned company;
        std::int64_t most;
    };
    // The family cap is 20 for each level: 3 * 20 = 60 at level 3, while level 0 is treated as
    // level 1 and gives 20. A family or company of 0 means the victim has none.
    const Case cases[] = {
        {"a full purse", 30, 0, 0, 20},
        {"a family of level 3", 0, rich, 0, 60},
        {"a family below level 2 counts as level 1", 0, poor, 0, 20},
        {"a company", 0, 0, companyId, 40},
    };
    // Seeded once, outside the loops, so the sixty tries of a case draw different amounts while
    // the whole run stays repeatable.
    Kelvane::seedRandom(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::int64_t most = 0;
        for (int i = 0; i < 60; ++i) {
            // Stamina counts upwards as it is spent. Without the reset, tiredness could end the
            // tries before the sixtieth.
            manager.getComponent<Stamina>(player).stamina = 0.0f;
            const int target = victim(c.gold);
            Member member;
            member.family = c.family;
            member.company = c.company;
            give(target, member);
            const std::int64_t taken = pickpocket(target);
            ASSERT_GE(taken, 1);
            most = std::max(most, taken);
            if (c.family != 0) {
                WorldWriteLock lock(FactionRegistry::instance().lock);
                // The wealth is put back after each try; otherwise earlier thefts would drain it
                // and lower the amounts still to come.
                FactionRegistry::instance().getFamily(c.family).wealth = 100;
            }
            if (c.company != 0) {
                WorldWriteLock lock(CompanyRegistry::instance().lock);
                CompanyRegistry::instance().getCompany(c.company).wealth = 100;
            }
        }
        EXPECT_LE(most, c.most);
        // The largest haul must pass half the cap, which shows that the cap is not really lower.
        // At level 3 more than 30 must turn up once, which the 20 of level 1 could not give.
        EXPECT_GT(most, c.most / 2);
    }
    // One coin is all there is.
    EXPECT_EQ(pickpocket(victim(1)), 1);
    // Without a purse nothing is taken, whatever the family has.
    const int pocketless = spawnBeing({4, 3, 0});
    give(pocketless, Member{}).family = rich;
    EXPECT_EQ(pickpocket(pocketless), 0);
    EXPECT_EQ(lastMessage(), "Being has nothing worth taking.");
}

// The deed takes a minute: the victim is wary until a day after it ends.
TEST_F(TakingDeeds, AVictimIsWaryForADayToTheMinute)
{
    manager.getComponent<Statistics>(player).sneaking = 8;
    struct Case
    {
        const char* what;
        int deedDay;
        int laterDay;
        int laterYear;
        float laterMinute;
        bool allowed;
    };
    // The deed starts at minute 100 and ends at 101, so a full day has passed at minute 101 of the
    // next day and not at 100. Day 1 of year 101 follows day 100 of year 100, so the same limit
    // holds across the year's end.
    const Case cases[] = {
        {"a day later to the minute", 5, 6, 100, 101.0f, true},
        {"a minute short of a day", 5, 6, 100, 100.0f, false},
        {"the same day", 5, 5, 100, 900.0f, false},
        {"over the year's end", 100, 1, 101, 101.0f, true},
        {"over the year's end, a minute short", 100, 1, 101, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldClock& clock = WorldClock::instance();
        clock.year = 100;
        clock.day = c.deedDay;
        clock.minute = 100.0f;
        // With 500 gold the purse cannot be empty at the second try, so only wariness can make
        // that one fail.
        const int target = victim(500);
        ASSERT_GT(pickpocket(target), 0);
        clock.year = c.laterYear;
        clock.day = c.laterDay;
        clock.minute = c.laterMinute;
        // Read after the first theft, so the comparison below covers the second try alone.
        const float stamina = spentStamina();
        MessageLog::instance().lines.clear();

        EXPECT_EQ(pickpocket(target) > 0, c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(lastMessage(), "Being is still wary of you. Try again another day.");
            EXPECT_EQ(spentStamina(), stamina);
            EXPECT_EQ(clock.minute, c.laterMinute);
        }
    }
}

TEST_F(TakingDeeds, OutOfReachOrOutOfBreathCostsNothing)
{
    manager.getComponent<Statistics>(player).sneaking = 8;
    struct Case
    {
        const char* what;
        Kelvane::GridPosition tile;
        float spent;
        std::string message;
    };
    // Reach needs the same level as well as a neighbouring tile. In the last case 50 is stamina
    // already spent, which leaves the player none.
    const Case cases[] = {
        {"two tiles away", {5, 3, 0}, 0.0f, "Too far away to reach."},
        {"next tile but a level up", {4, 3, 1}, 0.0f, "Too far away to reach."},
        {"no stamina left", {4, 3, 0}, 50.0f, "You are too tired for that."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager.getComponent<Stamina>(player).stamina = c.spent;
        for (const int type : {ActionType::Pickpocket, ActionType::Rob}) {
            const int target = victim(30, c.tile);
            order(player, type, target);
            // Both systems run whichever deed was ordered, so the checks below also cover any cost
            // or message from the one that was not asked.
            pickpocketing.update(16.0f);
            robbing.update(16.0f);
            EXPECT_TRUE(queueOf(player).empty());
            EXPECT_EQ(lastMessage(), c.message);
            EXPECT_EQ(spentStamina(), c.spent);
            EXPECT_EQ(WorldClock::instance().minute, 100.0f);
            EXPECT_EQ(equipmentOf(target).gold, 30);
            // A refused try must not start a waiting time on the victim, or the next proper
            // attempt would suffer for it.
            EXPECT_TRUE(manager.getComponent<Producer>(target).delayMinutes.empty());
        }
    }
}

TEST_F(TakingDeeds, ARobberySeenInTownIsOneCrimeAgainstTheFamily)
{
    const int town = settleHere();
    // The family has no wealth, goods or heirlooms, so the robbery finds nothing and yet counts as
    // a crime.
    const int family = makeFamily(0);
    std::vector<int> witnesses;
    for (Kelvane::GridPosition tile : {Kelvane::GridPosition{2, 2, 0}, Kelvane::GridPosition{5, 5, 0}}) {
        const int witness = spawnBeing(tile);
        // Hearing of 40 is far ahead of the player's sneaking, so that both witnesses notice the
        // deed.
        manager.getComponent<Statistics>(witness).hearing = 40;
        give<ArtificialIntelligence>(witness);
        witnesses.push_back(witness);
    }

    rob(house(family));

    ASSERT_TRUE(manager.has<Bounty>(player));
    ASSERT_EQ(manager.getComponent<Bounty>(player).entries.size(), 1u);
    // Two witnesses still make one entry. It names the family as the victim and leaves the single
    // victim at 0, because a house was robbed and not a being.
    const BountyEntry& entry = manager.getComponent<Bounty>(player).entries[0];
    EXPECT_EQ(entry.crimeType, 2);
    EXPECT_EQ(entry.victim, 0u);
    EXPECT_EQ(entry.victimFamily, family);
    EXPECT_EQ(entry.settlement, town);
    for (int witness : witnesses)
        EXPECT_TRUE(manager.getComponent<ArtificialIntelligence>(witness).hostile.count(player));
    EXPECT_EQ(spentStamina(), 1.0f);
    EXPECT_EQ(WorldClock::instance().minute, 101.0f);

    // Another house of the same family is the same crime.
    MessageLog::instance().lines.clear();
    rob(house(family, {2, 3, 0}));
    EXPECT_EQ(manager.getComponent<Bounty>(player).entries.size(), 1u);
    // Every line is searched, since the message about finding nothing comes last and would hide an
    // earlier one about being seen.
    for (const Kelvane::TextLabel& line : MessageLog::instance().lines)
        EXPECT_EQ(line.text.find("You were seen"), std::string::npos) << line.text;
    EXPECT_EQ(lastMessage(), "You find nothing to take from House.");
}

TEST_F(TakingDeeds, RobbedGoodsLeaveTheirHoldersAndBelongToTheFamily)
{
    const int family = makeFamily(0);
    const int keeper = spawnActor({9, 9, 0});
    std::vector<int> heirlooms;
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        Faction& record = FactionRegistry::instance().getFamily(family);
        // Only whole units can be carried off: of 3.7 stones at most 3 go, and 0.7 stays behind.
        // Iron at exactly 1.0 is never taken.
        record.resources = {{"t_stone", 3.7}, {"t_iron", 1.0}};
        for (int i = 0; i < 30; ++i) {
            const int item = spawnDefined("t_feather", {8, 8, 0});
            record.items.insert(static_cast<unsigned>(item));
            heirlooms.push_back(item);
        }
    }
    // One of them is carried by someone else.
    ItemHelper::takeOffMap(manager, heirlooms[0]);
    // The item is taken off the map first, so that the backpack is the only place holding it and
    // the one the robbery has to clear.
    manager.getComponent<Equipment>(keeper).backpack[0] = static_cast<std::uint32_t>(heirlooms[0]);

    // Loot lies in the region the robbery happened in, saved with it.
    RegionMap::instance().regionIndex = 0;
    Kelvane::seedRandom(11);
    std::set<int> takenItems;
    for (int robbery = 0; robbery < 12; ++robbery) {
        const double stoneBefore = familyRecord(family).resources.at("t_stone");
        // Emptied before each robbery, so that the queue holds this robbery's loot alone and the
        // stones can be matched with what the family lost.
        equipmentOf(player).pickUpQueue.clear();
        rob(house(family));
        int stones = 0;
        for (std::uint32_t entry : equipmentOf(player).pickUpQueue) {
            const int loot = static_cast<int>(entry);
            SCOPED_TRACE(loot);
            EXPECT_EQ(manager.getComponent<Ownership>(loot).family, family);
            // Loot is laid on the player's own tile and queued for picking up; it does not go
            // straight into the backpack.
            EXPECT_TRUE(onTile(loot, {3, 3, 0}));
            EXPECT_EQ(manager.getComponent<Position2D>(loot).region, 0);
            const std::string& kind = manager.getComponent<Name>(loot).definitionId;
            EXPECT_NE(kind, "t_iron");
            if (kind == "t_stone")
                stones += manager.getComponent<Stackable>(loot).count;
            else
                takenItems.insert(loot);
        }
        EXPECT_LE(stones, 3);
        // The family's store falls by exactly the number of stones laid out: 2 taken from 3.7
        // leaves 1.7. The store is then refilled, so every robbery starts from the same amount.
        EXPECT_DOUBLE_EQ(familyRecord(family).resources.at("t_stone"), stoneBefore - stones);
        {
            WorldWriteLock lock(FactionRegistry::instance().lock);
            FactionRegistry::instance().getFamily(family).resources["t_stone"] = 3.7;
        }
    }
    // Without this the loop over the taken items could pass by checking nothing.
    ASSERT_FALSE(takenItems.empty());
    const std::set<unsigned> left = familyRecord(family).items;
    for (int item : takenItems) {
        EXPECT_EQ(left.count(static_cast<unsigned>(item)), 0u);
        EXPECT_FALSE(onTile(item, {8, 8, 0}));
    }
    // Whether the carried heirloom is among the loot depends on the seed, the number of robberies
    // and the number of items; changing one of them may call for another seed.
    ASSERT_TRUE(takenItems.count(heirlooms[0]));
    EXPECT_EQ(manager.getComponent<Equipment>(keeper).backpack[0], 0u);
}

TEST_F(TakingDeeds, LootFromAnUnownedPlaceComesFromTheRegionAndBelongsToNoFamily)
{
    RegionMap::instance().worldRegions.getRegion(0).features.entries = {{"t_stone", 5, 0}, {"t_iron", 5, 0}};
    Kelvane::seedRandom(3);
    int robberies = 0;
    // The loop stops at the first loot, as a single robbery may find nothing. The limit keeps it
    // from running forever if no loot ever comes.
    while (equipmentOf(player).pickUpQueue.empty() && robberies++ < 300)
        rob(house(-1));
    ASSERT_FALSE(equipmentOf(player).pickUpQueue.empty());
    for (std::uint32_t entry : equipmentOf(player).pickUpQueue) {
        // Loot from the region still carries an `Ownership`, but one with family 0, and each find
        // is a single piece.
        EXPECT_EQ(manager.getComponent<Ownership>(static_cast<int>(entry)).family, 0);
        EXPECT_EQ(manager.getComponent<Stackable>(static_cast<int>(entry)).count, 1);
    }
    // A place that belongs to nobody's family yields nothing.
    equipmentOf(player).pickUpQueue.clear();
    for (int i = 0; i < 40; ++i)
        rob(house(0));
    EXPECT_TRUE(equipmentOf(player).pickUpQueue.empty());
}

TEST_F(TakingDeeds, NamesWithMarkUpReadAsWritten)
{
    settleHere();
    const std::string name = "[link=webLink@http://example.org]x";
    const int target = victim(30);
    manager.getComponent<Name>(target).name = name;
    // Hearing this far ahead makes the theft fail for certain, so the message with the victim's
    // name is sure to appear.
    manager.getComponent<Statistics>(target).hearing = 40;

    pickpocket(target);

    std::string shown = lastMessage();
    Kelvane::ColorRanges colours;
    std::vector<Kelvane::TextLink> links;
    // Parsing strips markup from `shown` itself and collects the links, which is why a copy of the
    // message is used. A name put in unescaped would lose its brackets here and leave a link
    // behind.
    Kelvane::parseMarkup(shown, Kelvane::Color{}, colours, links);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(shown, name + " catches you with your hand in their pocket!");
}

} // namespace
