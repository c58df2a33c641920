/*
 * Carries out the deal put together on the trading screen, moving goods, stock and gold between
 * player, party and trader. The deal is checked under shared locks, the entities it needs are
 * created with those locks released, and it is then checked again under exclusive locks before
 * anything moves. A refusal at either point leaves the holders' goods and gold as they were. Log
 * messages, the reset of the deal and bounties for stolen goods wait until the exclusive locks are
 * gone.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "Kelvane/util/SafeFormat.h"
#include "components/Achievements.h"
#include "components/Craftable.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "ui/trading/TradingScreen.h"

namespace {

constexpr int kDroppedGoodsMessage = 27;
constexpr int kStolenSaleMessage = 551;
constexpr int kStolenSaleCrime = 7;
// Craftable stacks of these item types join the trader's items as entities rather than its stock.
constexpr int kStackedMadeTypes[] = {15, 21};
const Kelvane::GridPosition kOffMap{-10000000, -10000000, -10000000};

bool backpackHolds(const Equipment& equipment, int item)
{
    // The backpack stores unsigned ids, so the signed id is converted before it is compared.
    return std::find(equipment.backpack.begin(), equipment.backpack.end(), static_cast<std::uint32_t>(item)) !=
           equipment.backpack.end();
}

// Whether a sold item stays an entity in the trader's items (true) or becomes stock.
bool soldAsEntity(Manager& manager, int item)
{
    // Only goods with Craftable can stay entities. Those without Stackable always do; stacks do so
    // only for the listed item types.
    if (!manager.has<Craftable>(item))
        return false;
    if (!manager.has<Stackable>(item))
        return true;
    const int type = ItemHelper::itemTypeOf(manager, item);
    return std::find(std::begin(kStackedMadeTypes), std::end(kStackedMadeTypes), type) != std::end(kStackedMadeTypes);
}

// Ownership noted while the item still exists, since the sale may destroy the entity before
// bounties are worked out.
struct StolenSale
{
    int owner = 0;
    int family = 0;
};

} // namespace

TradingScreen::CommitResult TradingScreen::commitDeal()
{
    const int player = playerEntityId;
    if (dealEmpty())
        return CommitResult::EmptyDeal;
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Equipment>(player))
        return CommitResult::LineGone;
    FactionRegistry& factions = FactionRegistry::instance();
    EntityDatabase& database = EntityDatabase::instance();
    // The value -1 sends bought goods to the player's backpack; any other value is the id of the
    // settlement that receives them.
    const int target = destination();

    // Every line is checked against what its holder has now, and the whole deal priced again from its
    // boxes: a flag drawn last frame is only a hint.
    const auto check = [&](std::vector<DealLine>& lines, DealTotals& totals) -> CommitResult {
        // The trader is read afresh on each call, so the second pass sees changes made while no
        // lock was held.
        const Trader trader = readTrader();
        if (trader.familyId == 0 || (tradeWithSettlement && !factions.settlements.contains(trader.settlementId)))
            return CommitResult::NoTrader;
        lines = priceDeal(trader, buyerFor(trader));
        totals = totalDeal(lines);
        const Faction& shown = trader.shown(tradeWithSettlement);
        for (const DealLine& line : lines) {
            // Lines with an amount below 1 stay in the list, so indexes keep matching, but they
            // are neither checked nor carried out.
            if (line.amount < 1)
                continue;
            switch (line.kind) {
            case DealLine::Kind::TraderItem:
                if (!manager->entities.contains(line.item) || !shown.items.contains(static_cast<unsigned>(line.item)))
                    return CommitResult::LineGone;
                break;
            case DealLine::Kind::TraderGood: {
                // Stock can be fractional and only whole units are for sale: 3.9 in stock covers 3
                // but not 4. The negated comparison also refuses a stock that is not a number.
                const auto stock = shown.resources.find(line.definition);
                if (!database.definitions().contains(line.definition) || stock == shown.resources.end() ||
                    !(std::floor(stock->second) >= line.amount))
                    return CommitResult::LineGone;
                break;
            }
            case DealLine::Kind::PlayerItem:
            case DealLine::Kind::PartyItem:
                // The order matters here: the owner and its Equipment are confirmed before the
                // backpack is read, and the item is confirmed before its stack is counted.
                if (!manager->entities.contains(line.owner) || !manager->has<Equipment>(line.owner) ||
                    (line.kind == DealLine::Kind::PartyItem && !manager->has<Party>(line.owner)) ||
                    !manager->entities.contains(line.item) ||
                    !backpackHolds(manager->getComponent<Equipment>(line.owner), line.item) ||
                    ItemHelper::stackCountOf(*manager, line.item) < line.amount)
                    return CommitResult::LineGone;
                break;
            }
        }
        if (totals.overflow)
            return CommitResult::CannotPay;
        std::int64_t playerAfter = 0;
        std::int64_t traderAfter = 0;
        // A positive balance goes to the player and a negative one is paid by the player. With 10
        // gold and a balance of -7 the player keeps 3; with a balance of -12 the deal is refused.
        if (__builtin_add_overflow(manager->getComponent<Equipment>(player).gold, totals.balance, &playerAfter) ||
            playerAfter < 0)
            return CommitResult::CannotPay;
        // The same balance is taken from the family's wealth, so a balance of -7 adds 7 to it.
        // Both sums are tested for 64-bit overflow as well as for falling below zero.
        if (__builtin_sub_overflow(trader.family.wealth, totals.balance, &traderAfter) || traderAfter < 0)
            return CommitResult::TraderCannotPay;
        // Weight counts only when the goods come to the player. The change is a net one, so goods
        // sold in the same deal make room for those bought.
        if (target == -1) {
            const float capacity = ItemHelper::carryCapacity(*manager, player, getCarryAttribute(*manager, player));
            if (manager->getComponent<Equipment>(player).carriedWeight + totals.weightChange > capacity)
                return CommitResult::TooHeavy;
        } else if (!std::as_const(factions).getPlayerSettlements().contains(target)) {
            return CommitResult::NoTrader;
        }
        return CommitResult::Done;
    };

    std::vector<DealLine> lines;
    DealTotals totals;
    {
        // These shared locks end with this block, which must close before the factory is called
        // below.
        WorldLockSet locks{{factions.lock, LockMode::Shared}, {manager->mutex, LockMode::Shared}};
        if (const CommitResult result = check(lines, totals); result != CommitResult::Done)
            return result;
    }

    // The entities the deal brings into being are made before anything changes hands, with no lock held
    // (the factory takes what it needs); a deal refused after that destroys them again.
    std::vector<int> made;
    // Runs parallel to the lines: each slot lists the entities made for the line with the same
    // index, and an empty slot means none were needed.
    std::vector<std::vector<int>> madeFor(lines.size());
    const auto make = [&](const std::string& definition, int count, int like) {
        const int entity = database.createEntity(definition, kOffMap, *manager);
        if (entity == 0)
            return false;
        // The entity is recorded before it is filled in, so a later refusal finds it in the list
        // and destroys it.
        made.push_back(entity);
        if (like != 0)
            ItemHelper::copyStackIdentity(*manager, like, entity);
        if (manager->has<Stackable>(entity))
            manager->getComponent<Stackable>(entity).count = count;
        return true;
    };
    // Units split off a stack that stays: part of a trader's stack bought, part of a made stack sold.
    const auto splits = [&](const DealLine& line) {
        // Taking 4 from a stack of 10 splits it, while taking all 10 moves the existing entity.
        // Player goods that turn into stock are never split, because only their number is passed
        // on.
        if (line.kind == DealLine::Kind::TraderGood || !manager->has<Stackable>(line.item) ||
            manager->getComponent<Stackable>(line.item).count <= line.amount)
            return false;
        return line.kind == DealLine::Kind::TraderItem || soldAsEntity(*manager, line.item);
    };
    bool madeAll = true;
    for (std::size_t index = 0; index < lines.size() && madeAll; ++index) {
        const DealLine& line = lines[index];
        if (line.amount < 1)
            continue;
        const std::size_t before = made.size();
        // Stock bound for a settlement stays a number and needs no entity. For the player, 5 units
        // of a stackable definition become one entity with a count of 5, and 5 units of any other
        // become five entities.
        if (line.kind == DealLine::Kind::TraderGood && target == -1) {
            if (database.isStackable(line.definition))
                madeAll = make(line.definition, line.amount, 0);
            else
                for (int unit = 0; unit < line.amount && madeAll; ++unit)
                    madeAll = make(line.definition, 1, 0);
        } else if (splits(line)) {
            // The units that change hands become an entity of their own; the holder keeps the rest.
            madeAll = make(line.definition, line.amount, line.item);
        }
        // Takes just the entities added since this line began, which may be none.
        madeFor[index].assign(made.begin() + static_cast<std::ptrdiff_t>(before), made.end());
    }
    const auto refuse = [&](CommitResult why) {
        for (const int entity : made)
            if (manager->entities.contains(entity))
                manager->destroyEntity(entity);
        return why;
    };
    if (!madeAll)
        return refuse(CommitResult::LineGone);

    std::vector<Kelvane::TextLabel> logLines;
    std::vector<StolenSale> stolen;
    int traderSettlement = 0;
    {
        // Both locks are held exclusively from this second check to the last change of goods and
        // gold, so what was checked is still true when it is acted on.
        WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {manager->mutex, LockMode::Exclusive}};
        std::vector<DealLine> again;
        DealTotals checked;
        if (const CommitResult result = check(again, checked); result != CommitResult::Done)
            return refuse(result);
        if (again.size() != lines.size())
            return refuse(CommitResult::LineGone);
        // The entities were made for the first list, so the second must match it line by line. The
        // split test catches a stack whose size changed meanwhile: if 4 were split from 10 but
        // only 4 are left now, no split is due although an entity was made, and the deal is
        // refused.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (again[i].amount != lines[i].amount || again[i].item != lines[i].item ||
                again[i].definition != lines[i].definition ||
                (lines[i].amount >= 1 && lines[i].kind != DealLine::Kind::TraderGood &&
                 splits(lines[i]) == madeFor[i].empty()))
                return refuse(CommitResult::LineGone);
        // Gold moves by the totals of the second pass, since prices may have changed between the
        // two.
        totals = checked;

        const Trader names = readTrader();
        Faction& family = factions.families.at(names.familyId);
        traderSettlement = names.settlementId;
        // Bought goods leave the side being shown, settlement or family, while goods sold by the
        // player go to the family below.
        Faction& shown = tradeWithSettlement ? factions.settlements.at(names.settlementId) : family;
        Faction* place = target == -1 ? nullptr : &factions.settlements.at(target);
        Equipment& playerEquipment = manager->getComponent<Equipment>(player);
        std::map<std::string, int> soldTally;

        const auto deliver = [&](int item) {
            if (ItemHelper::putInContainer(*manager, item, playerEquipment, false, true)) {
                // The entity may be gone once it has been put away, so its existence is tested
                // before any ability is granted.
                if (manager->entities.contains(item))
                    ItemHelper::grantAbilityOnPickUp(*manager, player, item);
                return;
            }
            // When the container does not take the item, it is laid on the player's tile if the
            // player has a position, and a message is kept for the log.
            if (manager->has<Position2D>(player))
                ItemHelper::layItemAt(*manager, item, manager->getComponent<Position2D>(player).grid());
            const Kelvane::TextLabel& message = MessageDatabase::instance().getMessage(kDroppedGoodsMessage);
            logLines.emplace_back(Kelvane::safeFormat(message.text, ItemHelper::itemDisplayName(*manager, item)),
                                  message.color, message.alignment);
        };

        // What the player sells leaves first: goods bought afterwards may then stack onto what stays.
        std::vector<std::size_t> order;
        // The first pass collects the sales and the second the purchases, each in list order: buy,
        // sell, buy gives the indexes 1, 0, 2.
        for (const bool selling : {true, false})
            for (std::size_t index = 0; index < lines.size(); ++index)
                if ((lines[index].kind == DealLine::Kind::PlayerItem ||
                     lines[index].kind == DealLine::Kind::PartyItem) == selling)
                    order.push_back(index);
        for (const std::size_t index : order) {
            const DealLine& line = lines[index];
            if (line.amount < 1)
                continue;
            const std::vector<int>& fresh = madeFor[index];
            switch (line.kind) {
            case DealLine::Kind::TraderGood:
                // A settlement receives the units as stock; otherwise the entities made earlier go
                // to the player one by one.
                if (place != nullptr)
                    place->resources[line.definition] += line.amount;
                else
                    for (const int entity : fresh)
                        deliver(entity);
                shown.resources[line.definition] -= line.amount;
                family.consumed[line.definition] += line.amount;
                break;
            case DealLine::Kind::TraderItem: {
                // For a split the new entity moves and the trader's stack shrinks. Otherwise the
                // trader's own entity moves and must leave its set of items.
                const int moving = fresh.empty() ? line.item : fresh.front();
                if (!fresh.empty())
                    manager->getComponent<Stackable>(line.item).count -= line.amount;
                else
                    shown.items.erase(static_cast<unsigned>(line.item));
                // Bought goods are the player's: nobody's mark of ownership goes with them.
                if (manager->has<Ownership>(moving))
                    manager->removeComponent(moving, Kelvane::componentTypeId<Ownership>);
                if (place != nullptr)
                    place->items.insert(static_cast<unsigned>(moving));
                else
                    deliver(moving);
                break;
            }
            case DealLine::Kind::PlayerItem:
            case DealLine::Kind::PartyItem: {
                const int item = line.item;
                Equipment& seller = manager->getComponent<Equipment>(line.owner);
                // This has to be read before the item changes hands or is destroyed further down.
                if (ItemHelper::isOwnedByOther(*manager, player, item) && manager->has<Ownership>(item)) {
                    const Ownership& owner = manager->getComponent<Ownership>(item);
                    stolen.push_back({owner.owner, owner.family});
                }
                // Both this answer and the definition are fixed before the stack is altered, so
                // the steps below work from the state before the sale.
                const bool asEntity = soldAsEntity(*manager, item);
                const std::string definition = line.definition;
                int whole = item;
                bool leaves = true;
                if (manager->has<Stackable>(item)) {
                    Stackable& stack = manager->getComponent<Stackable>(item);
                    // Selling 4 of 10 leaves 6 with the seller, and the 4 go on either as the
                    // split entity or as stock. Selling all 10 brings the count to 0, and the last
                    // branch puts it back to 10 because the entity itself leaves.
                    stack.count -= line.amount;
                    if (!fresh.empty()) {
                        whole = fresh.front();
                        leaves = false;
                    } else if (stack.count > 0) {
                        leaves = false;
                    } else {
                        stack.count = line.amount; // the whole stack changes hands as it was
                    }
                }
                if (leaves) {
                    // The slot is set to 0 rather than removed, so the other items keep their
                    // places in the backpack.
                    std::replace(seller.backpack.begin(), seller.backpack.end(), static_cast<std::uint32_t>(item),
                                 std::uint32_t{0});
                    ItemHelper::removeTemporaryAbility(*manager, line.owner, item);
                }
                soldTally[definition] += line.amount;
                if (asEntity) {
                    family.items.insert(static_cast<unsigned>(whole));
                } else {
                    family.resources[definition] += line.amount;
                    // Goods turned into stock are no entity any more.
                    if (leaves)
                        manager->destroyEntity(item);
                }
                break;
            }
            }
        }
        // The offer must still be filled here to tell which members sold something, so the deal is
        // discarded only later.
        for (const auto& [member, items] : partyOffer)
            if (manager->entities.contains(member) && manager->has<Equipment>(member))
                ItemHelper::recomputeCarriedWeight(*manager, manager->getComponent<Equipment>(member));

        playerEquipment.gold += totals.balance;
        family.wealth -= totals.balance;
        if (manager->has<Achievements>(player)) {
            Achievements& achievements = manager->getComponent<Achievements>(player);
            if (totals.netGold > 0)
                achievements.earnedGold += totals.netGold;
            if (totals.goldSpent > 0)
                achievements.spentGold += totals.goldSpent;
            for (const auto& [definition, count] : soldTally)
                achievements.soldEntities[definition] += count;
        }
        // The player's load is recomputed after sales and deliveries alike, so it covers both.
        ItemHelper::recomputeCarriedWeight(*manager, playerEquipment);
    }

    // The totals are kept on the screen object, as the boxes they came from are emptied next.
    goldSpent = totals.goldSpent;
    netGold = totals.netGold;
    discardDeal();
    resetScrolls();
    for (const Kelvane::TextLabel& line : logLines)
        MessageLog::instance().add(line);
    // Each stolen line is handled by itself, so two stolen items can bring two bounties.
    for (const StolenSale& sale : stolen) {
        int family = sale.family;
        // Without a family on the ownership mark, the family is looked up through the owner. An
        // owner who is unknown, gone or without Member brings no bounty.
        if (family == 0) {
            if (sale.owner == 0 || !manager->entities.contains(sale.owner) || !manager->has<Member>(sale.owner))
                continue;
            family = manager->getComponent<Member>(sale.owner).family;
        }
        int settlement = 0;
        {
            WorldReadLock guard(factions.lock);
            settlement = std::as_const(factions).getFamilySettlementId(family);
        }
        // Only goods taken from a family of the settlement just traded with count; goods stolen
        // elsewhere are sold without a bounty here.
        if (settlement != traderSettlement)
            continue;
        if (addBounty(*manager, kStolenSaleCrime, player, sale.owner, sale.family, true))
            ItemHelper::postMessage(kStolenSaleMessage);
    }
    return CommitResult::Done;
}
