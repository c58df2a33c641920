#pragma once
// A small town square for the deeds done to others: the battlefield of the fighting rules with a
// player who has stamina and a purse, a settlement of elves around it whose crimes carry bounties,
// and the deed systems at hand. Draws are scripted by seeding the shared engine; `drawsAfter`
// replays the same seed on an engine of the test's own.

#include <random>

#include "Kelvane/util/Random.h"
#include "components/Equipment.h"
#include "components/Stamina.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "systems/combat/CombatTestSupport.h"
#include "systems/society/SocietySystems.h"

class SocietyWorld : public CombatWorld
{
  protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        savedBounties = CharacterDatabase::instance().crimeBounties;
        CharacterDatabase::instance().crimeBounties = {{1, 20}, {2, 60}};
        addRace("elf");
        RegionMap::instance().worldRegions.regions.resize(1);
        RegionMap::instance().worldRegions.size = 1;
        WorldClock& clock = WorldClock::instance();
        savedDay = clock.day;
        savedYear = clock.year;
        clock.day = 1;
        clock.year = 100;
        makePlayer({3, 3, 0});
        give(player, Stamina(50.0f, 100.0f, 0.0f));
        give<Equipment>(player);
    }

    void TearDown() override
    {
        RegionMap::instance().worldRegions.clear();
        RegionMap::instance().regionIndex = -1;
        {
            WorldWriteLock lock(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        {
            WorldWriteLock lock(CompanyRegistry::instance().lock);
            CompanyRegistry::instance().reset();
        }
        CharacterDatabase::instance().crimeBounties = savedBounties;
        WorldClock::instance().day = savedDay;
        WorldClock::instance().year = savedYear;
        Kelvane::seedRandom(1);
        CombatWorld::TearDown();
    }

    // A fresh world for the next case of a table.
    void restart()
    {
        TearDown();
        manager.reset();
        SetUp();
    }

    // The region becomes a settlement of elves, so that deeds seen there are crimes.
    int settleHere()
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        const int id = FactionRegistry::instance().createSettlement("Town", 0, 0, "elf").id;
        RegionMap::instance().worldRegions.getRegion(0).settlementId = id;
        return id;
    }

    int makeFamily(std::int64_t wealth, int level = 1)
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        Faction& family = FactionRegistry::instance().createFamily({}, 0, wealth, "elf");
        family.level = level;
        return family.id;
    }

    Faction familyRecord(int id)
    {
        WorldReadLock lock(FactionRegistry::instance().lock);
        return std::as_const(FactionRegistry::instance()).getFamily(id);
    }

    // The outputs the shared engine gives after seeding it with `seed`.
    static std::mt19937_64 drawsAfter(std::uint64_t seed)
    {
        Kelvane::seedRandom(seed);
        return std::mt19937_64(seed);
    }

    void order(int actor, int type, int target)
    {
        manager.getComponent<Actor>(actor).actionQueue.emplace_back(type, "Deed", target);
    }

    std::deque<Action>& queueOf(int actor) { return manager.getComponent<Actor>(actor).actionQueue; }
    float spentStamina() { return manager.getComponent<Stamina>(player).stamina; }

    std::map<int, int> savedBounties;
    int savedDay = 1;
    int savedYear = 0;
};
