/*
 * Prepares the lookups and per-settlement figures that the buying later uses. consumptionTables
 * comes first, since StockKinds::read looks up each stock name in its kinds. readSettlements and
 * readCompanyOffers fill only the elements of their own index range, so ranges can run side by
 * side, and they flag a gap of the content rather than tell it; the run's own thread then works
 * the flagged value out again. Both family need functions share dailyFoodNeed and differ only in
 * the age lookup they hand it.
 */
#include "history/simulators/ConsumptionReads.h"

#include "components/Humanoid.h"
#include "components/Persona.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/json/JsonRead.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistoryContent.h"

namespace {

// The daily need of the family's members; `adultAge` gives a race's adult age, or none.
template <typename AdultAge>
int dailyFoodNeed(const Manager& manager, const WorldClock& clock, const Faction& family, AdultAge&& adultAge)
{
    const int player = playerEntityId;
    int daily = 0;
    // A family is mostly of one race: its adult age is looked up again only when the race changes.
    const std::string* lastRace = nullptr;
    std::optional<int> adult;
    for (const unsigned member : family.members) {
        const int entity = static_cast<int>(member);
        if (entity == player || !manager.has<Humanoid>(entity) || !manager.has<Persona>(entity))
            continue;
        const std::string& race = manager.getComponent<Humanoid>(entity).race;
        if (race.empty())
            continue;
        if (!lastRace || *lastRace != race) {
            adult = adultAge(race);
            // Points into the member's component rather than copying, so the components must stay
            // put during the loop.
            lastRace = &race;
        }
        if (!adult)
            continue;
        // The comparison is strict: in year 120 with an adult age of 20, a member born in 100
        // still needs 10, and one born in 99 needs 3.
        daily += clock.year - manager.getComponent<Persona>(entity).birthYear > *adult ? 3 : 10;
    }
    return daily;
}

} // namespace

ConsumptionTables consumptionTables()
{
    const EntityDatabase& database = EntityDatabase::instance();
    ConsumptionTables tables{database.valueNumbers(), database.fuelNumbers(), {}, {}};
    for (const auto& [food, nutrition] : database.getFoodTable()) {
        // Keeps zero out of the nutrition by which feedFamily later divides.
        if (nutrition < 1)
            continue;
        const nlohmann::json* entry = findMember(database.getDefinitionJson(food), "food");
        const nlohmann::json* raw = entry ? findMember(*entry, "raw") : nullptr;
        StockKind& kind = tables.kinds[food];
        kind.nutrition = nutrition;
        kind.raw = raw && raw->is_boolean() && raw->get<bool>();
    }
    for (const auto& [fuel, burning] : database.getFuelTable()) {
        // Finds the record the food loop may have made, so a name in both tables ends up as one
        // kind with both sides set.
        StockKind& kind = tables.kinds[fuel];
        kind.fuel = true;
        // A fuel failing this stays in the table, so that buyFamilyFuel can report it when a stock
        // holds it.
        kind.burns = burning > 0 && tables.values.contains(fuel);
    }
    return tables;
}

void StockKinds::read(Faction& settlement, const ConsumptionTables& tables)
{
    // The size is what Market::stock compares to notice a grown stock. Changed amounts need no new
    // read, since the entries point at the live amounts, but a removal matched by an addition
    // would go unnoticed.
    entries = settlement.resources.size();
    foods.clear();
    fuels.clear();
    for (auto& [name, amount] : settlement.resources) {
        const auto kind = tables.kinds.find(name);
        if (kind == tables.kinds.end())
            continue;
        if (kind->second.nutrition >= 1)
            foods.push_back({&name, &amount, kind->second.raw, kind->second.nutrition, nullptr});
        // Not an else: an entry that is food and fuel goes in both lists with the same amount
        // pointer, so eating it leaves less to burn.
        if (kind->second.fuel)
            fuels.push_back({&name, &amount, kind->second.burns, 0, nullptr});
    }
}

int familyFoodNeed(const Manager& manager, const WorldClock& clock, int days, const Faction& family)
{
    return days * dailyFoodNeed(manager, clock, family,
                                [](const std::string& race) { return raceAge(race, adultAgeStage); });
}

std::optional<int> familyFoodNeedUntold(const Manager& manager, const WorldClock& clock, int days,
                                        const Faction& family)
{
    const std::map<std::string, Race>& races = CharacterDatabase::instance().races;
    bool gap = false;
    const int daily = dailyFoodNeed(manager, clock, family, [&](const std::string& race) -> std::optional<int> {
        const auto known = races.find(race);
        const auto age = known == races.end() ? std::map<int, int>::const_iterator{}
                                              : known->second.ages.find(adultAgeStage);
        // The unknown race is tested first, so the empty iterator is never compared.
        if (known == races.end() || age == known->second.ages.end()) {
            gap = true;
            return std::nullopt;
        }
        return age->second;
    });
    // One gap discards the whole sum, even if other members were counted; familyFoodNeed then
    // works it out in the family's turn.
    if (gap)
        return std::nullopt;
    return days * daily;
}

void readSettlements(const Manager& manager, const WorldClock& clock, FactionRegistry& factions,
                     const ConsumptionTables& tables, const RecipeIndex& recipes, int days,
                     std::vector<SettlementReads>& settlements, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i) {
        SettlementReads& reads = settlements[i];
        Faction& settlement = *reads.settlement;
        for (const int familyId : settlement.childIds) {
            const auto found = factions.families.find(familyId);
            if (found == factions.families.end() || !isActiveFamily(factions, found->second))
                continue;
            // The family buys at its parent settlement, which may differ from the one listing it
            // as a child; the buying checks homeId for that.
            const auto home = factions.settlements.find(found->second.parentId);
            if (home == factions.settlements.end())
                continue;
            reads.families.push_back({&found->second, home->first, &home->second,
                                      familyFoodNeedUntold(manager, clock, days, found->second)});
        }
        // Read before the recipe check, as families eat and burn fuel even when there is nothing
        // to order.
        reads.stock.read(settlement, tables);
        if (recipes.empty())
            continue;
        reads.crafters = settlementCraftersForWorker(manager, settlement);
        // Kept beside the goods so that the settlement's turn can compare them with the takers of
        // that moment and list again if they differ.
        reads.takers = orderTakers(reads.crafters, days);
        reads.goods = listCraftableGoodsUntold(settlement, reads.takers, recipes, reads.goodsUntold);
    }
}

void readCompanyOffers(const RecipeIndex& armour, const RecipeIndex& weapons, int days,
                       std::vector<CompanyReads>& companies, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i) {
        CompanyReads& reads = companies[i];
        reads.takers = orderTakers(*reads.crafters, days);
        // Weapons are looked at only when no armour can be made, since one offer is enough to let
        // the soldiers order.
        reads.offers = anyCraftableGoodsUntold(*reads.base, reads.takers, armour, reads.untold) ||
                       anyCraftableGoodsUntold(*reads.base, reads.takers, weapons, reads.untold);
    }
}
