/*
 * Builds random registries and turns them into save text, so that one test loop can serve
 * registries of different types. historySaveFiles pairs each registry type with its fill function,
 * and makeHistorySaveFile wraps the pair in two closures, one that writes a random text and one
 * that reads a text over existing records. Each closure call makes its own registry and holds its
 * lock throughout, so only text passes from one call to the next. The caller's engine is the one
 * shared state: each draw advances it, so adding or moving a draw changes all that is filled after
 * it.
 */
#pragma once
// Random world registries for the save-file tests: texts full of the save format's separators and
// escape look-alikes, ids and counts of every size the formats hold.

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/RoadRegistry.h"

namespace historysave {

// Joins zero to six pieces, so the empty text comes up too. Neighbouring pieces can form new
// escape look-alikes: "%" followed by "7C" reads the same as the piece "%7C", and a writer that
// leaves a plain "%" unescaped would get a "|" back.
inline std::string randomSaveText(std::mt19937_64& engine)
{
    static const char* const pieces[] = {"a",   "Z", " ", "|", "*",  "&",  "%",  "%7C", "%2A",
                                         "%25", ",", "+", ";", "\n", "\r", "%%", "7C",  "é"};
    std::string text;
    const std::size_t length = engine() % 7;
    for (std::size_t i = 0; i < length; ++i)
        text += pieces[engine() % std::size(pieces)];
    return text;
}

// Picks one of four sizes with equal chance, because evenly drawn 64-bit numbers would hardly ever
// be zero or small.
inline std::int64_t randomSigned(std::mt19937_64& engine)
{
    switch (engine() % 4) {
    case 0:
        return 0;
    case 1:
        // The remainder runs from 0 to 99, which gives -50 to 49.
        return static_cast<std::int64_t>(engine() % 100) - 50;
    case 2:
        return static_cast<std::int32_t>(engine());
    default:
        return static_cast<std::int64_t>(engine());
    }
}

// Keeps the low 32 bits of a randomSigned draw: zero and the small numbers pass unchanged, while a
// wide draw such as 4294967301 becomes 5.
inline int randomInt32(std::mt19937_64& engine)
{
    return static_cast<int>(static_cast<std::int32_t>(randomSigned(engine)));
}

// Negative draws wrap around, so -1 becomes the largest unsigned value and ids at the very top of
// the range are tried as well.
inline unsigned randomUnsigned(std::mt19937_64& engine)
{
    return static_cast<unsigned>(randomSigned(engine));
}

// Makes up to three values and adds them to what the set already holds. The set may end up smaller
// than the count, since equal draws fall together, and zero is a frequent one.
template <class Set, class Make> void fillRandomSet(std::mt19937_64& engine, Set& set, Make make)
{
    const std::size_t count = engine() % 4;
    for (std::size_t i = 0; i < count; ++i)
        set.insert(make(engine));
}

// Takes the id from the caller, so that the record and the key it is stored under agree. The other
// fields are drawn independently: parents, children and buildings need not exist in the registry.
inline Faction randomFaction(std::mt19937_64& engine, int id)
{
    Faction faction;
    faction.id = id;
    faction.name = randomSaveText(engine);
    faction.leader = randomUnsigned(engine);
    faction.kind = randomInt32(engine);
    faction.wealth = randomSigned(engine);
    faction.level = randomInt32(engine);
    faction.race = randomSaveText(engine);
    fillRandomSet(engine, faction.members, randomUnsigned);
    // Amounts are whole eighths up to 12499.875. These are exact in binary and need at most three
    // decimals, so a difference after reading comes from the save text and not from the drawn
    // number.
    for (std::size_t i = engine() % 3; i > 0; --i)
        faction.resources[randomSaveText(engine)] = static_cast<double>(engine() % 100000) / 8.0;
    for (std::size_t i = engine() % 3; i > 0; --i)
        faction.consumed[randomSaveText(engine)] = randomInt32(engine);
    fillRandomSet(engine, faction.items, randomUnsigned);
    faction.consumedYear = randomInt32(engine);
    fillRandomSet(engine, faction.buildings, randomUnsigned);
    faction.centreBuilding = randomUnsigned(engine);
    faction.sideBuilding = randomUnsigned(engine);
    faction.parentId = randomInt32(engine);
    fillRandomSet(engine, faction.childIds, randomInt32);
    faction.region = randomInt32(engine);
    faction.playerFounded = engine() % 2 == 0;
    return faction;
}

// The figures are not made to add up; more unemployed than inhabitants, or a negative population,
// is a valid record for the save text.
inline FactionStatistics randomStatistics(std::mt19937_64& engine)
{
    FactionStatistics statistics;
    statistics.population = randomInt32(engine);
    statistics.unemployed = randomInt32(engine);
    statistics.military = randomInt32(engine);
    statistics.availableFood = randomUnsigned(engine);
    statistics.consumedFood = randomUnsigned(engine);
    statistics.producedFood = randomUnsigned(engine);
    statistics.spoiledFood = randomUnsigned(engine);
    // Up to four values, with none at all among the cases.
    for (std::size_t i = engine() % 5; i > 0; --i)
        statistics.recentValues.push_back(randomUnsigned(engine));
    statistics.wealthTaxes = randomInt32(engine);
    statistics.wealthWages = randomInt32(engine);
    statistics.wealthSales = randomInt32(engine);
    statistics.wealthColonize = randomInt32(engine);
    statistics.wealthUpgrade = randomInt32(engine);
    statistics.conversionDays = randomInt32(engine);
    return statistics;
}

// The registry's lock must be held exclusively.
inline void fillRandomFactions(std::mt19937_64& engine, FactionRegistry& registry)
{
    // The three kinds share one record type, so one loop fills them through pointers to the
    // registry's own maps.
    for (auto* kind : {&registry.settlements, &registry.families, &registry.states}) {
        for (std::size_t i = engine() % 4; i > 0; --i) {
            // Ids run from 1 to 1000, which leaves 0 out and stays within the counters set at the
            // end.
            const int id = static_cast<int>(engine() % 1000) + 1;
            kind->emplace(id, randomFaction(engine, id));
        }
    }
    // Statistics get keys of their own from the whole 32-bit range, so they mostly belong to no
    // faction in the registry and still have to survive the round trip.
    for (auto* statistics :
         {&registry.settlementStatistics, &registry.familyStatistics, &registry.stateStatistics}) {
        for (std::size_t i = engine() % 4; i > 0; --i)
            statistics->emplace(randomInt32(engine), randomStatistics(engine));
    }
    // Indexing creates the entry before the set is filled, so a state with an empty set of
    // neighbours is among the records. A key drawn twice gathers both fillings.
    for (std::size_t i = engine() % 3; i > 0; --i)
        fillRandomSet(engine, registry.stateNeighbours[randomInt32(engine)], randomInt32);
    for (std::size_t i = engine() % 3; i > 0; --i)
        registry.pendingInheritances[randomInt32(engine)] = randomUnsigned(engine);
    // The counters lie between 1000 and 1049, never below an id given out above.
    registry.lastFamilyId = 1000 + static_cast<int>(engine() % 50);
    registry.lastSettlementId = 1000 + static_cast<int>(engine() % 50);
    registry.lastStateId = 1000 + static_cast<int>(engine() % 50);
}

// Fills companies, wars and battles without tying them together: a company's battleId or stateId
// need not name a record that exists.
inline void fillRandomCompanies(std::mt19937_64& engine, CompanyRegistry& registry)
{
    for (std::size_t i = engine() % 4; i > 0; --i) {
        Company company;
        company.id = static_cast<unsigned>(engine() % 1000) + 1;
        company.kind = randomInt32(engine);
        company.name = randomSaveText(engine);
        company.leader = randomUnsigned(engine);
        fillRandomSet(engine, company.members, randomUnsigned);
        company.settlementId = randomInt32(engine);
        company.stateId = randomInt32(engine);
        company.battleId = randomInt32(engine);
        for (std::size_t j = engine() % 4; j > 0; --j)
            company.path.push_back(randomInt32(engine));
        // Any number the engine gives, with no regard to the length of the path, unlike the index
        // of a caravan.
        company.pathIndex = engine();
        company.wealth = randomSigned(engine);
        fillRandomSet(engine, company.buildings, randomUnsigned);
        // A repeated id keeps the first company and drops this one, so the registry may hold fewer
        // than the loop made.
        registry.companies.emplace(company.id, company);
    }
    for (std::size_t i = engine() % 3; i > 0; --i) {
        War war;
        war.id = static_cast<int>(engine() % 1000) + 1;
        war.name = randomSaveText(engine);
        war.attackerStateId = randomInt32(engine);
        war.score = randomInt32(engine);
        war.endYear = randomInt32(engine);
        registry.wars.emplace(war.id, war);
    }
    for (std::size_t i = engine() % 3; i > 0; --i) {
        Battle battle;
        battle.id = static_cast<int>(engine() % 1000) + 1;
        battle.name = randomSaveText(engine);
        battle.regionIndex = randomInt32(engine);
        battle.siege = engine() % 2 == 0;
        registry.battles.emplace(battle.id, battle);
    }
    // 1000 is the highest id the loops above can draw, so no counter falls behind a record.
    registry.companyCounter = registry.warCounter = registry.battleCounter = 1000;
}

// Most fields are drawn freely, but the path index has to follow the path, so the path is filled
// first.
inline void fillRandomCaravans(std::mt19937_64& engine, CaravanRegistry& registry)
{
    for (std::size_t i = engine() % 4; i > 0; --i) {
        Caravan caravan;
        caravan.id = static_cast<unsigned>(engine() % 1000) + 1;
        caravan.leader = randomUnsigned(engine);
        caravan.targetRegion = randomInt32(engine);
        caravan.originRegion = randomInt32(engine);
        caravan.homeRegion = randomInt32(engine);
        for (std::size_t j = engine() % 4; j > 0; --j)
            caravan.path.push_back(randomInt32(engine));
        // Within the path, as every caravan the game makes.
        caravan.pathIndex = caravan.path.empty() ? 0 : engine() % caravan.path.size();
        // Goods are keyed by text, so a name drawn twice keeps the later amount. The trade goods
        // below are a list and may repeat a name or hold an empty one.
        for (std::size_t j = engine() % 3; j > 0; --j)
            caravan.goods[randomSaveText(engine)] = randomInt32(engine);
        for (std::size_t j = engine() % 3; j > 0; --j)
            caravan.tradeGoods.push_back(randomSaveText(engine));
        caravan.coins = randomInt32(engine);
        caravan.forSettlement = engine() % 2 == 0;
        caravan.repeat = engine() % 2 == 0;
        registry.caravans.emplace(caravan.id, caravan);
    }
    registry.caravanCounter = 1000;
}

// Appends to a list that would keep two events of one id, so the ids come from the loop and are
// not drawn.
inline void fillRandomEvents(std::mt19937_64& engine, HistoryEventLog& log)
{
    for (std::size_t i = engine() % 5; i > 0; --i) {
        HistoryEvent event(randomInt32(engine), randomInt32(engine), randomUnsigned(engine),
                           randomSaveText(engine), randomInt32(engine));
        // The loop counts down: four events get the ids 4, 3, 2 and 1, each once, and stand in the
        // log in descending order.
        event.id = static_cast<unsigned>(i);
        event.kind = randomInt32(engine);
        event.related = randomUnsigned(engine);
        event.relatedFamily = randomInt32(engine);
        event.settlementId = randomInt32(engine);
        event.targetSettlementId = randomInt32(engine);
        event.companyId = randomUnsigned(engine);
        event.stateId = randomInt32(engine);
        event.spare1 = randomInt32(engine);
        event.spare2 = randomInt32(engine);
        log.events.push_back(event);
    }
    // Well above the highest id used here, which is 4.
    log.eventCounter = 1000;
}

// Records of definitions that are not loaded, as after a mod was dropped: they must keep their ids.
inline void fillRandomBuildings(std::mt19937_64& engine, BuildingRegistry& registry)
{
    for (std::size_t i = engine() % 4; i > 0; --i) {
        const auto id = static_cast<unsigned>(engine() % 1000) + 1;
        // Indexing returns the existing record when an id is drawn twice: its texts are replaced,
        // but the new workers join the earlier ones.
        BuildingDefinition& record = registry.buildings[id];
        // randomSaveText may return nothing; the added "^" keeps the definition's id from being
        // empty. The map name of a placed building gets the same ending.
        record.id = randomSaveText(engine) + "^";
        record.givenName = randomSaveText(engine);
        fillRandomSet(engine, record.workerIds, randomUnsigned);
    }
    // Placed buildings draw their definition id on their own, so it need not match a definition
    // filled above.
    for (std::size_t i = engine() % 4; i > 0; --i) {
        BuildingInstance placed;
        placed.id = static_cast<unsigned>(engine() % 1000) + 1;
        placed.definitionId = randomSaveText(engine);
        placed.mapName = randomSaveText(engine) + "^";
        placed.region = randomInt32(engine);
        placed.rotation = randomInt32(engine);
        placed.mirrored = engine() % 2 == 0;
        // x and y stay within ten million of zero either way, which leaves ample room in an int
        // for adding the footprint's sizes of up to 39. The third coordinate takes no part in the
        // footprint and may be any 32-bit number.
        placed.position = {static_cast<int>(engine() % 20000001) - 10000000,
                           static_cast<int>(engine() % 20000001) - 10000000, randomInt32(engine)};
        placed.footprint = BuildingMapRect(placed.position.x, placed.position.y, static_cast<int>(engine() % 40),
                                           static_cast<int>(engine() % 40));
        for (std::size_t j = engine() % 3; j > 0; --j)
            placed.materials[randomInt32(engine)] = randomSaveText(engine);
        // Assignment replaces, so of two buildings with the same id the later one stays.
        registry.instances[placed.id] = placed;
    }
    for (std::size_t i = engine() % 3; i > 0; --i) {
        // The entry exists from here on even if no order follows, so empty order lists are written
        // and read too. A building drawn twice gets the orders of both rounds in one list.
        std::vector<CraftingOrder>& list = registry.orders[static_cast<unsigned>(engine() % 1000) + 1];
        for (std::size_t j = engine() % 3; j > 0; --j) {
            CraftingOrder order;
            order.id = static_cast<int>(engine() % 1000) + 1;
            order.kind = static_cast<int>(engine() % 3);
            order.item = randomSaveText(engine);
            order.quantity = randomInt32(engine);
            for (std::size_t k = engine() % 3; k > 0; --k)
                order.ingredients[randomSaveText(engine)] = randomInt32(engine);
            order.customer = randomUnsigned(engine);
            order.crafter = randomUnsigned(engine);
            // Kind and result must be drawn before the done flag, which depends on both: kind 1
            // with result 12 is done whatever the coin says, and with result 0 the coin decides.
            order.result = randomUnsigned(engine);
            order.started = engine() % 2 == 0;
            // As every order the game keeps: a made item has finished it.
            order.done = engine() % 2 == 0 || (order.kind == 1 && order.result != 0);
            list.push_back(order);
        }
    }
    // Order ids and building ids are both drawn from 1 to 1000, so this value covers the highest
    // of either.
    registry.lastBuildingId = 1000;
    registry.lastOrderId = 1000;
}

// Draws roads the game would not lay: the regions need not touch or lead between the two numbers
// of the key, and the reverse key is not added.
inline void fillRandomRoads(std::mt19937_64& engine, RoadRegistry& registry)
{
    for (std::size_t i = engine() % 4; i > 0; --i) {
        // Keys such as "17_4301" have the form the reader asks for, two plain numbers around one
        // underscore.
        std::vector<int>& road = registry.roads[std::to_string(engine() % 5000) + "_" + std::to_string(engine() % 5000)];
        for (std::size_t j = engine() % 5; j > 0; --j)
            road.push_back(randomInt32(engine));
    }
    for (std::size_t i = engine() % 3; i > 0; --i)
        registry.noRoute.push_back(randomInt32(engine));
}

// One save file of the world history: fill a fresh registry at random, write it, read into it, and tell
// whether two registries hold the same records.
struct HistorySaveFile
{
    // Only the pointer is kept, so it must point to text that outlives the entry, as the string
    // literals in historySaveFiles do.
    const char* name;
    // Draws from the caller's engine, so calling it twice gives two different registries to write.
    std::function<std::string(std::mt19937_64&)> writeRandom;
    // Reads the text into a registry that first holds the records of `seedText`; returns the registry's
    // text afterwards, and whether the read was refused.
    std::function<std::pair<std::string, bool>(const std::string& seedText, const std::string& text)>
        readOver;
};

// Works for a registry type that can be made without arguments and has a lock, serialize and
// deserialize. The type is fixed inside the closures, which is what lets one list hold entries for
// different registries.
template <class Registry, class Fill> HistorySaveFile makeHistorySaveFile(const char* name, Fill fill)
{
    HistorySaveFile file;
    file.name = name;
    // The fill function is copied into the closure, which is called long after this function has
    // returned.
    file.writeRandom = [fill](std::mt19937_64& engine) {
        Registry registry;
        // Declared after the registry, so the lock is let go before the registry that owns it is
        // destroyed. The text is complete by then, as the return value is built first.
        WorldWriteLock guard(registry.lock);
        fill(engine, registry);
        return registry.serialize();
    };
    file.readOver = [](const std::string& seedText, const std::string& text) {
        Registry registry;
        WorldWriteLock guard(registry.lock);
        // Stands outside the try block: a seed text that cannot be read throws to the caller and
        // is not mistaken for a refusal of the second text.
        registry.deserialize(seedText);
        bool refused = false;
        try {
            registry.deserialize(text);
        } catch (const std::exception&) {
            // Whatever standard exception ends the read counts as a refusal, not only the save
            // text's own error.
            refused = true;
        }
        // Written after a refusal as well, which is how a test sees whether a failed read left
        // half of its records behind.
        return std::make_pair(registry.serialize(), refused);
    };
    return file;
}

// Builds a new list on each call. An entry added here is taken up by the tests that loop over the
// list, with its name in their failure messages.
inline std::vector<HistorySaveFile> historySaveFiles()
{
    return {
        makeHistorySaveFile<FactionRegistry>("factions.sav", fillRandomFactions),
        makeHistorySaveFile<CompanyRegistry>("companies.sav", fillRandomCompanies),
        makeHistorySaveFile<CaravanRegistry>("caravans.sav", fillRandomCaravans),
        makeHistorySaveFile<HistoryEventLog>("history_events.sav", fillRandomEvents),
        makeHistorySaveFile<BuildingRegistry>("buildings.sav", fillRandomBuildings),
        makeHistorySaveFile<RoadRegistry>("roads.sav", fillRandomRoads),
    };
}

} // namespace historysave
