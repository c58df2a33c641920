// Seeded deals at the trading overlay: lines added from both lists, amounts typed, lines removed, the
// trader switched between family and settlement, commits and closes. After every step every unit is in
// one place, the player's and the family's gold sum as before and neither is negative. Beside it, a
// task of the pool writes the same family while deals are committed. TOLVREN_PROPERTY_SEED repeats a
// failing run.

#include <atomic>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "components/Party.h"
#include "ui/trading/TradingTestSupport.h"

namespace {

constexpr int kDealSteps = 3000;

std::uint64_t tradingSeed()
{
    const char* text = std::getenv("TOLVREN_PROPERTY_SEED");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 20261216;
}

std::int64_t goldOf(const ItemLedger& ledger)
{
    std::int64_t total = 0;
    for (const auto& [holder, gold] : ledger.gold)
        total += gold;
    return total;
}

TEST_F(TradingTest, SeededDealsKeepEveryUnitAndEveryGoldPiece)
{
    const std::uint64_t seed = tradingSeed();
    SCOPED_TRACE("TOLVREN_PROPERTY_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<std::uint64_t>(below)); };

    const int companion = addCreature({9, 10, 0}, 40.0f, 40.0f);
    manager.addComponent(companion, Party{});
    manager.addComponent(companion, Equipment{});
    carry("tr_biscuit", 14);
    carry("tr_arrow", 30);
    carry("tr_sword");
    carry("tr_plank");
    carry("tr_plank", 1, companion);
    carry("tr_arrow", 9, companion);
    family().items = {static_cast<unsigned>(make("tr_sword")), static_cast<unsigned>(make("tr_arrow", 20))};
    settlement().items = {static_cast<unsigned>(make("tr_arrow", 6))};
    playerEquipment().gold = 3000;
    family().wealth = 3000;

    TradingScreen screen(manager);
    const ItemLedger start = takeItemLedger(manager);
    const std::int64_t gold = goldOf(start);
    const std::vector<std::string> goods{"tr_biscuit", "tr_plank", "tr_arrow", "tr_sword"};
    int traded = 0;
    for (int step = 0; step < kDealSteps; ++step) {
        const auto owned = [&](int owner) {
            std::vector<int> items;
            for (const std::uint32_t item : manager.getComponent<Equipment>(owner).backpack)
                if (item != 0 && manager.entities.contains(static_cast<int>(item)))
                    items.push_back(static_cast<int>(item));
            return items;
        };
        std::string what;
        switch (pick(8)) {
        case 0:
        case 1: {
            const std::vector<int> items = owned(player);
            if (!items.empty()) {
                const int item = items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
                const int total = ItemHelper::stackCountOf(manager, item);
                screen.addPlayerOffer(item, 1 + pick(10), std::min(total, TradingScreen::kMostPerLine));
                what = "offer " + std::to_string(item);
            }
            break;
        }
        case 2: {
            const std::vector<int> items = owned(companion);
            if (!items.empty()) {
                const int item = items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
                screen.addPartyOffer(companion, item, 1 + pick(5), ItemHelper::stackCountOf(manager, item));
                what = "party offer " + std::to_string(item);
            }
            break;
        }
        case 3: {
            const std::string& good = goods[static_cast<std::size_t>(pick(2))];
            screen.addResourceRequest(good, 1 + pick(10), 1 + pick(40));
            what = "ask " + good;
            break;
        }
        case 4: {
            const std::set<unsigned>& items = screen.tradeWithSettlement ? settlement().items : family().items;
            if (!items.empty()) {
                auto at = items.begin();
                std::advance(at, pick(static_cast<int>(items.size())));
                screen.addTraderItem(static_cast<int>(*at));
                what = "ask item " + std::to_string(*at);
            }
            break;
        }
        case 5:
            screen.tradeWithSettlement = !screen.tradeWithSettlement;
            what = "switch";
            break;
        case 6: {
            // A typed amount, whatever the player types.
            const std::vector<std::string> texts{"", "-5", "0", "3", "12", "999999999", "7"};
            const std::string& text = texts[static_cast<std::size_t>(pick(static_cast<int>(texts.size())))];
            if (!screen.playerOffer.empty())
                screen.playerOffer.begin()->second.text = text;
            if (!screen.resourceRequest.empty())
                screen.resourceRequest.rbegin()->second.text = text;
            what = "type " + text;
            break;
        }
        default:
            if (pick(4) == 0) {
                screen.close();
                playerState().state = PlayerState::Trading;
                what = "close";
            } else {
                drawFrame(screen);
                const TradingScreen::CommitResult result = screen.commitDeal();
                traded += result == TradingScreen::CommitResult::Done ? 1 : 0;
                what = "commit " + std::to_string(static_cast<int>(result));
            }
            break;
        }
        const ItemLedger now = takeItemLedger(manager);
        ASSERT_EQ(now.units, start.units) << "step " << step << ": " << what << "\n"
                                          << testing::PrintToString(ledgerChanges(start, now));
        ASSERT_EQ(now.faults, std::vector<std::string>{}) << "step " << step << ": " << what;
        ASSERT_EQ(goldOf(now), gold) << "step " << step << ": " << what;
        ASSERT_GE(playerEquipment().gold, 0) << "step " << step;
        ASSERT_GE(family().wealth, 0) << "step " << step;
    }
    EXPECT_GT(traded, 0) << "the run made deals, not only refusals";
}

// A history task writes the family's gold and stock under the registry's lock while the player commits
// deals with it: run under ThreadSanitizer this shows the commit takes the locks it needs.
TEST_F(TradingTest, DealsAreCommittedWhileATaskWritesTheSameFamily)
{
    playerEquipment().gold = 1000000;
    family().wealth = 1000000;
    family().resources["tr_biscuit"] = 1000000.0;
    std::atomic<bool> stop{false};
    std::thread task([&] {
        FactionRegistry& factions = FactionRegistry::instance();
        while (!stop) {
            WorldWriteLock guard(factions.lock);
            Faction& written = factions.getFamily(kFamily);
            written.wealth += 1;
            written.resources["tr_plank"] += 1.0;
        }
    });
    TradingScreen screen(manager);
    int committed = 0;
    for (int deal = 0; deal < 40; ++deal) {
        screen.addResourceRequest("tr_biscuit", 1, 1000000);
        drawFrame(screen);
        if (screen.commitDeal() == TradingScreen::CommitResult::Done)
            ++committed;
        for (std::uint32_t& item : playerEquipment().backpack)
            if (item != 0) {
                manager.destroyEntity(static_cast<int>(item));
                item = 0;
            }
        ItemHelper::recomputeCarriedWeight(manager, playerEquipment());
    }
    stop = true;
    task.join();
    EXPECT_EQ(committed, 40);
}

} // namespace
