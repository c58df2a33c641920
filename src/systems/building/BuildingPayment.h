#pragma once
// What the player pays for a building: carried items chosen per resource slot, and resources or items
// bought from the settlement of the region. Everything is checked before anything is taken.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Manager;

struct Faction;
class FactionRegistry;

// The menu's choices of what pays for the selected building.
struct BuildingChoices
{
    static constexpr std::size_t kSlotCount = 10;

    // Carried item -> the amount taken from it.
    std::map<int, int> chosenItems;
    // Resource name -> the amount bought from the region's settlement.
    std::map<std::string, int> purchases;
    // An item entity the region's settlement holds -> the amount bought from it.
    std::map<int, int> settlementItems;
    // One entry per resource slot; 0 / empty for none.
    std::vector<int> slotItems = std::vector<int>(kSlotCount, 0);
    std::vector<std::string> slotPurchases = std::vector<std::string>(kSlotCount);
    std::vector<int> slotSettlementItems = std::vector<int>(kSlotCount, 0);

    void clear();
};

// Purchases are priced with this factor everywhere: panel, popup, gold check and charge, so the player
// pays what is shown.
inline constexpr double kPurchaseMarkup = 1.2;

// Whole gold pieces `amount` of a resource or item of that name costs at the settlement, priced by its
// value in the table (0 when its goods are free for the player). The caller holds the faction
// registry's lock.
std::int64_t settlementPrice(const Faction& settlement, const std::string& name, int amount,
                             const std::map<std::string, int>& valueTable);
// What the chosen purchases and the settlement's chosen items cost together.
std::int64_t purchaseCost(Manager& manager, const Faction& settlement, const BuildingChoices& choices,
                          const std::map<std::string, int>& valueTable);

// How many of an item one unit counts as: its stack, or 1 for an item without one; 0 once used up.
int carriedCount(Manager& manager, int item);
// The item is in the holder's backpack or worn, and not waiting to be removed as used up.
bool carriesUnspent(Manager& manager, int holder, int item);
// The settlement holds the item, which still exists with a name the value table prices. The caller
// holds the faction registry's lock.
bool settlementOffers(Manager& manager, const Faction& settlement, int item,
                      const std::map<std::string, int>& valueTable);

enum class PaymentRefusal { None, ItemMissing, ItemTooFew, StockTooLow, GoldTooLow, NoSettlement };

// Every check paying makes, with nothing taken. `settlementId` 0 for a region without one.
PaymentRefusal checkPayment(Manager& manager, int player, const BuildingChoices& choices, FactionRegistry& factions,
                            int settlementId, const std::map<std::string, int>& valueTable);

// Checks first and takes nothing on a refusal. Afterwards only the choices that can pay again stay
// chosen; a spent, removed or no longer carried item never pays twice.
PaymentRefusal payForBuilding(Manager& manager, int player, BuildingChoices& choices, FactionRegistry& factions,
                              int settlementId, const std::map<std::string, int>& valueTable);
