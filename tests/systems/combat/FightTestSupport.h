#pragma once
// A fight on the small battlefield: the player strikes a being next to it through the real attack
// system; a settlement of its own so that assaults carry a bounty. Draws are scripted by choosing the
// seed whose first draws read as the case needs.

#include <functional>
#include <random>

#include "components/Bounty.h"
#include "components/Fighter.h"
#include "components/Member.h"
#include "components/Stamina.h"
#include "data/history/FactionRegistry.h"
#include "systems/combat/CombatTestSupport.h"
#include "systems/combat/EntityAttack.h"

class FightWorld : public CombatWorld
{
  protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        EntityTemplates::instance().start();
        savedBounties = CharacterDatabase::instance().crimeBounties;
        CharacterDatabase::instance().crimeBounties = {{4, 50}};
        addRace("townsfolk");
        RegionMap::instance().worldRegions.regions.resize(1);
        RegionMap::instance().worldRegions.size = 1;
        WorldWriteLock lock(FactionRegistry::instance().lock);
        const int town = FactionRegistry::instance().createSettlement("Town", 0, 0, "townsfolk").id;
        RegionMap::instance().worldRegions.getRegion(0).settlementId = town;
    }

    void TearDown() override
    {
        RegionMap::instance().worldRegions.clear();
        {
            WorldWriteLock lock(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        CharacterDatabase::instance().crimeBounties = savedBounties;
        CombatWorld::TearDown();
    }

    // A fighter of middling endurance: a blow costs it 1.5 stamina of 100, a parry 0.75.
    int spawnFighter(Kelvane::GridPosition tile)
    {
        const int being = spawnBeing(tile, attributes(0, 10, 0, 0, 0));
        give<Fighter>(being);
        give(being, Stamina(100.0f, 100.0f, 0.0f));
        manager.getComponent<Health>(being) = fullHealth(100.0f);
        return being;
    }

    static Health fullHealth(float amount)
    {
        Health health;
        health.current = health.maximum = amount;
        return health;
    }

    // The first seed from `from` on whose engine `wanted` holds.
    static std::uint64_t seedWhere(const std::function<bool(std::mt19937_64&)>& wanted, std::uint64_t from = 1)
    {
        for (std::uint64_t seed = from;; ++seed) {
            std::mt19937_64 engine(seed);
            if (wanted(engine))
                return seed;
        }
    }

    std::size_t bountiesOf(int entity) const
    {
        return manager.has<Bounty>(entity) ? manager.getComponent<Bounty>(entity).entries.size() : 0u;
    }

    std::map<int, int> savedBounties;
};
