#include "ui/trading/TradingScreen.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <SDL2/SDL_keycode.h>

#include "components/Bounty.h"
#include "components/Ownership.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "ui/trading/TradePrices.h"
#include "ui/trading/TradingDrawing.h"
#include "ui/trading/TradingTestSupport.h"
#include "ui/LayoutCheck.h"
#include "ui/TextContrast.h"
#include "SourceTree.h"
#include "ui/hud/InterfaceClick.h"
#include "Kelvane/settings/GlobalSettings.h"

namespace {

using Line = TradingScreen::DealLine;

// ---- Prices ------------------------------------------------------------------------------------------

TEST_F(TradingTest, AskingPricesFallWithIntelligenceAndForTheOwnFamily)
{
    // Market prices read the settlement's statistics, under the registry's lock.
    WorldReadLock guard(FactionRegistry::instance().lock);
    struct Case
    {
        int intelligence;
        int ownFamily;
        double share;
    };
    const Faction& market = settlement();
    const TradeBuyer plain;
    const double base = askingPrice(plain, kFamily, market, "tr_sword", 5000, 1);
    ASSERT_GT(base, 0.0);
    for (const Case& c : {Case{40, 0, 0.8}, Case{100, 0, 0.5}, Case{250, 0, 0.5}, Case{0, kFamily, 0.75},
                          Case{40, kFamily, 0.6}}) {
        TradeBuyer buyer;
        buyer.intelligence = c.intelligence;
        buyer.ownFamily = c.ownFamily;
        EXPECT_NEAR(askingPrice(buyer, kFamily, market, "tr_sword", 5000, 1), base * c.share, 1e-9)
            << c.intelligence << " " << c.ownFamily;
    }
    TradeBuyer passive;
    passive.passiveFactor = (1.0 - 0.1) * (1.0 - 0.1);
    EXPECT_NEAR(askingPrice(passive, kFamily, market, "tr_sword", 5000, 1), base * 0.81, 1e-9);
}

TEST_F(TradingTest, TheHighestIntelligenceCountsUntilAnotherSettlement)
{
    TradeIntelligenceCache cache;
    EXPECT_EQ(cache.take(1, 40), 40);
    EXPECT_EQ(cache.take(1, 20), 40) << "a lower intelligence keeps the better discount";
    EXPECT_EQ(cache.take(1, 60), 60);
    EXPECT_EQ(cache.take(2, 20), 20) << "another settlement starts over";
}

TEST_F(TradingTest, SellingPricesTakeTheRawOrTheMadeShareAndNeverBeatTheAskingPrice)
{
    WorldReadLock guard(FactionRegistry::instance().lock);
    const Faction& market = settlement();
    const TradeBuyer buyer;
    struct Case
    {
        std::string definition;
        int value;
        double share;
    };
    // The plank is of type 16 and has no Resource: it sells as raw goods all the same.
    for (const Case& c : {Case{"tr_plank", 100, 0.7}, Case{"tr_biscuit", 250, 0.7}, Case{"tr_sword", 5000, 0.3}}) {
        const int item = make(c.definition, 3);
        const double sold = sellingPrice(manager, item, buyer, kFamily, market, 3);
        EXPECT_DOUBLE_EQ(sold, static_cast<double>(market.priceOf(c.value, 3, c.definition, c.share)) / 100.0)
            << c.definition;
        EXPECT_LE(sold, askingPrice(buyer, kFamily, market, c.definition, c.value, 3)) << c.definition;
    }
    // Half off for wits and a quarter more for kin bring the asking price under the market's share.
    TradeBuyer favoured;
    favoured.intelligence = 100;
    favoured.ownFamily = kFamily;
    const int plank = make("tr_plank");
    EXPECT_DOUBLE_EQ(sellingPrice(manager, plank, favoured, kFamily, market, 1),
                     askingPrice(favoured, kFamily, market, "tr_plank", 100, 1))
        << "a trader never pays more than it asks";
}

TEST_F(TradingTest, GoodsWorthSomethingFetchACoinAUnitAndNoMoreSoldOneByOneThanBoughtTogether)
{
    WorldReadLock guard(FactionRegistry::instance().lock);
    const Faction& market = settlement();
    const TradeBuyer buyer;
    // Arrows are worth a tenth of a gold; the market holds planks and biscuits enough to sell them cheap.
    for (const std::string good : {"tr_arrow", "tr_plank", "tr_biscuit"}) {
        const int item = make(good, 20);
        const std::int64_t value = manager.getComponent<Value>(item).price;
        const double one = wholeSellingPrice(sellingPrice(manager, item, buyer, kFamily, market, 1), 1, value);
        EXPECT_GE(one, 1.0) << good << ": sold for nothing";
        for (const int units : {1, 5, 20}) {
            const double pack =
                wholeAskingPrice(askingPrice(buyer, kFamily, market, good, value, units), units, value);
            EXPECT_LE(units * one, pack) << good << " ×" << units << " bought together, sold one by one";
        }
    }
    // A thing of no worth stays free.
    EXPECT_EQ(wholeSellingPrice(0.01, 3, 0), 0.0);
}

TEST_F(TradingTest, TheLargestValueOfTheLargestLineStaysFinite)
{
    WorldReadLock guard(FactionRegistry::instance().lock);
    const double price =
        askingPrice(TradeBuyer{}, kFamily, settlement(), "tr_sword", std::numeric_limits<std::int32_t>::max(), 9999);
    EXPECT_TRUE(std::isfinite(price));
    EXPECT_GT(price, 0.0);
    EXPECT_EQ(saturatedGold(1e30), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturatedGold(-1e30), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(saturatedGold(std::nan("")), 0);
}

// What one unit's row says it fetches or costs: the number drawn just before the row's percentage, on
// the line of its name, on the player's side (left) or the trader's (right).
std::string shownUnitPrice(const std::vector<ShownText>& shown, const std::string& name, bool playerSide)
{
    const ShownText* row = nullptr;
    for (const ShownText& text : shown)
        if (text.text == name &&
            (row == nullptr || (playerSide ? text.area.x() < row->area.x() : text.area.x() > row->area.x())))
            row = &text;
    if (row == nullptr)
        return "no row of " + name;
    const auto onRow = [&](const ShownText& text) {
        return text.area.y() == row->area.y() && text.area.x() > row->area.x() && !text.text.empty();
    };
    const ShownText* percentage = nullptr;
    for (const ShownText& text : shown)
        if (onRow(text) && text.text.front() == '(' && (percentage == nullptr || text.area.x() < percentage->area.x()))
            percentage = &text;
    const ShownText* price = nullptr;
    for (const ShownText& text : shown)
        if (onRow(text) && percentage != nullptr && text.area.x() < percentage->area.x() &&
            (price == nullptr || text.area.x() > price->area.x()))
            price = &text;
    return price == nullptr ? "no price of " + name : price->text;
}

TEST_F(TradingTest, ThePriceAUnitIsShownAtIsTheGoldThatMoves)
{
    struct Case
    {
        std::string good;
        std::string name;
        bool selling;
    };
    // A made staff sells at its market share, a biscuit at the raw share; both come to part of a gold. An
    // arrow's share is a few hundredths of a gold: it still fetches the smallest coin.
    for (const Case& c : {Case{"tr_staff", "Staff", true}, Case{"tr_biscuit", "Biscuit", true},
                          Case{"tr_biscuit", "Biscuit", false}, Case{"tr_arrow", "Arrow", true}}) {
        SCOPED_TRACE(c.good + (c.selling ? " sold" : " bought"));
        TradingScreen screen(manager);
        const int item = c.selling ? carry(c.good) : 0;
        if (c.selling) {
            WorldReadLock guard(FactionRegistry::instance().lock);
            const double exact = sellingPrice(manager, item, TradeBuyer{}, kFamily, settlement(), 1);
            ASSERT_NE(exact, std::floor(exact)) << "the market price of one unit holds part of a gold";
        }
        MeasuringRenderer measuring;
        measuring.loadFont(0, dejaVuPath, 12);
        measuring.initShaders();
        measuring.initSpriteBatch();
        const glm::vec2 window = settings.resolutionSize();
        measuring.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        drawFrame(screen, &measuring);
        const std::string shown = shownUnitPrice(measuring.shown, c.name, c.selling);
        // Amounts of gold stand alone; the load box's weights have their fractions.
        for (const ShownText& text : measuring.shown)
            if (!text.text.empty() && text.text.find_first_not_of("0123456789.,") == std::string::npos)
                EXPECT_EQ(text.text.find_first_of(".,"), std::string::npos)
                    << "\"" << text.text << "\": gold moves whole, and so is shown";

        if (c.selling)
            screen.addPlayerOffer(item, 1, 1);
        else
            screen.addResourceRequest(c.good, 1, 20);
        drawFrame(screen);
        const std::int64_t gold = playerEquipment().gold;
        ASSERT_EQ(screen.commitDeal(), TradingScreen::CommitResult::Done);
        const std::int64_t moved = c.selling ? playerEquipment().gold - gold : gold - playerEquipment().gold;
        EXPECT_EQ(shown, std::to_string(moved));
        EXPECT_GT(moved, 0);
        syncIds();
    }
}

// In the core font at the sizes the game takes for these windows, a sale's "(100%)" ran under the
// ten-unit button beside it at 1600 x 900. Each percentage drawn must leave room for that one.
TEST_F(TradingTest, EachPercentageOfTheBackpackStandsClearOfTheButtonsBesideIt)
{
    GlobalSettings& settings = GlobalSettings::instance();
    const glm::ivec2 savedResolution = settings.resolution;
    const glm::ivec2 savedWindow = settings.windowSize;
    const std::string font = (sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf").string();
    carry("tr_plank");
    carry("tr_biscuit", 3);
    for (const glm::ivec2 size : {glm::ivec2(1366, 768), glm::ivec2(1600, 900), glm::ivec2(1920, 1080)}) {
        settings.resolution = size;
        settings.windowSize = size;
        settings.applyFontDefaults();
        const float s = settings.getUiScale();
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + " at scale " + std::to_string(s));
        TradingScreen screen(manager);
        MeasuringRenderer measuring;
        measuring.loadFont(0, font, settings.mainFontSizeGame);
        measuring.initShaders();
        measuring.initSpriteBatch();
        measuring.begin(glm::mat4(1.0f),
                        Kelvane::Rect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)));
        drawFrame(screen, &measuring);
        const std::optional<Kelvane::Rect> one = publishedHudArea("trade_sell_tr_plank");
        ASSERT_TRUE(one.has_value());
        // The ten-unit button stands a button and a pixel of scale left of the one-unit button.
        const float tenLeft = one->x() - one->width - s;
        Kelvane::TextLabel widest("(100%)", Kelvane::WHITE, 0);
        const float room = measuring.measureText(widest).x;
        int percentages = 0;
        for (const ShownText& text : measuring.shown)
            if (text.text.ends_with("%)") && text.area.x() < one->x()) {
                ++percentages;
                EXPECT_LE(text.area.x() + room, tenLeft) << text.text << " leaves no room for (100%)";
            }
        EXPECT_EQ(percentages, 2);
    }
    settings.resolution = savedResolution;
    settings.windowSize = savedWindow;
    settings.applyFontDefaults();
}

TEST(TradingRows, EveryTextOfTheCoreColoursReadsOnTheRowStripe)
{
    for (const int type : {kTradeBasicColour, kTradeGoodColour, kTradeBadColour}) {
        const std::optional<Kelvane::Color> colour = coreColourOfType(type);
        ASSERT_TRUE(colour.has_value()) << "colour type " << type;
        EXPECT_GE(textContrast(*colour, kTradeRowTint), 4.5) << "colour type " << type;
    }
}

// ---- Totals and amount boxes ------------------------------------------------------------------------

TEST_F(TradingTest, TotalsRoundAgainstThePlayer)
{
    struct Case
    {
        std::vector<Line> lines;
        std::int64_t balance;
        std::int64_t netGold;
        std::int64_t goldSpent;
    };
    const auto buy = [](double price) { return Line{Line::Kind::TraderGood, 0, 0, "tr_biscuit", 1, price, 0.0f}; };
    const auto sell = [](double price) { return Line{Line::Kind::PlayerItem, 0, 1, "tr_biscuit", 1, price, 0.0f}; };
    for (const Case& c : {Case{{buy(12.01)}, -13, 12, 12}, Case{{sell(12.99)}, 12, 12, 0},
                          Case{{buy(50.0), sell(10.0)}, -40, 40, 50}, Case{{buy(3.0), sell(7.5)}, 4, 4, 3},
                          Case{{buy(1e300), buy(1e300)}, std::numeric_limits<std::int64_t>::min() + 1, 0, 0}}) {
        const TradingScreen::DealTotals totals = TradingScreen::totalDeal(c.lines);
        if (c.lines.size() == 2 && c.lines[0].price > 1e100) {
            EXPECT_TRUE(totals.overflow) << "a total past any purse refuses the deal";
            continue;
        }
        EXPECT_FALSE(totals.overflow);
        EXPECT_EQ(totals.balance, c.balance) << totals.sum;
        EXPECT_EQ(totals.netGold, c.netGold) << totals.sum;
        EXPECT_EQ(totals.goldSpent, c.goldSpent) << totals.sum;
    }
}

TEST_F(TradingTest, AnAmountBoxReadsItsTextClampedToWhatIsThere)
{
    TradingScreen screen(manager);
    const int biscuits = carry("tr_biscuit", 7);
    screen.addPlayerOffer(biscuits, 10, 7);
    struct Case
    {
        std::string text;
        int value;
    };
    Kelvane::IntegerInputBox& box = screen.playerOffer.at(biscuits);
    for (const Case& c : {Case{"10", 7}, Case{"", 0}, Case{"-5", 0}, Case{"3", 3}, Case{"999999999", 7}}) {
        box.text = c.text;
        EXPECT_EQ(box.getValue(), c.value) << c.text;
    }
    screen.addResourceRequest("tr_biscuit", 1, 20000);
    screen.resourceRequest.at("tr_biscuit").text = "999999999";
    EXPECT_EQ(screen.resourceRequest.at("tr_biscuit").getValue(), TradingScreen::kMostPerLine);
    const int sword = make("tr_sword");
    family().items.insert(static_cast<unsigned>(sword));
    screen.addTraderItem(sword);
    screen.addTraderItem(sword);
    EXPECT_EQ(screen.traderRequest.at(sword).getValue(), 1) << "a trader's item is taken whole, once";
}

TEST_F(TradingTest, GoodsOfThePartyChangeTheGoldButNotThePlayersLoad)
{
    TradingScreen screen(manager);
    const int companion = addCreature({9, 10, 0}, 40.0f, 40.0f);
    manager.addComponent(companion, Party{});
    manager.addComponent(companion, Equipment{});
    const int theirs = carry("tr_sword", 1, companion);
    screen.addPartyOffer(companion, theirs, 1, 1);
    drawFrame(screen);
    EXPECT_GT(screen.balance, 0);
    EXPECT_FLOAT_EQ(screen.weightChange, 0.0f);
    const int mine = carry("tr_sword");
    screen.addPlayerOffer(mine, 1, 1);
    drawFrame(screen);
    EXPECT_FLOAT_EQ(screen.weightChange, -3.0f);
}

// ---- Committing ---------------------------------------------------------------------------------------

// What a committed deal leaves: every unit and gold piece still somewhere, the player's and the family's
// gold summed as before.
void expectConserved(const ItemLedger& before, const ItemLedger& after, const std::string& what)
{
    EXPECT_EQ(before.units, after.units) << what << "\n" << testing::PrintToString(ledgerChanges(before, after));
    EXPECT_TRUE(after.faults.empty()) << what << "\n" << testing::PrintToString(after.faults);
    std::int64_t goldBefore = 0;
    std::int64_t goldAfter = 0;
    for (const auto& [holder, gold] : before.gold)
        goldBefore += gold;
    for (const auto& [holder, gold] : after.gold) {
        goldAfter += gold;
        EXPECT_GE(gold, 0) << what << ": " << holder;
    }
    EXPECT_EQ(goldBefore, goldAfter) << what;
}

int unitsIn(Manager& manager, const Equipment& equipment, const std::string& definition, int* stacks = nullptr)
{
    int units = 0;
    for (const std::uint32_t item : equipment.backpack)
        if (item != 0 && manager.getComponent<Name>(static_cast<int>(item)).definitionId == definition) {
            units += ItemHelper::stackCountOf(manager, static_cast<int>(item));
            if (stacks)
                ++*stacks;
        }
    return units;
}

TEST_F(TradingTest, BoughtGoodsReachThePlayerAsTheyStack)
{
    {
        TradingScreen screen(manager);
        screen.addResourceRequest("tr_biscuit", 5, 20);
        const ItemLedger before = takeItemLedger(manager);
        ASSERT_EQ(screen.commitDeal(), TradingScreen::CommitResult::Done);
        int stacks = 0;
        EXPECT_EQ(unitsIn(manager, playerEquipment(), "tr_biscuit", &stacks), 5);
        EXPECT_EQ(stacks, 1) << "five units of a stacking good make one stack";
        EXPECT_DOUBLE_EQ(family().resources.at("tr_biscuit"), 15.0);
        EXPECT_LT(playerEquipment().gold, 500);
        EXPECT_TRUE(screen.dealEmpty());
        expectConserved(before, takeItemLedger(manager), "five biscuits");
    }
    {
        // A full backpack: the planks lie at the player's feet, each named in the log.
        for (std::uint32_t& entry : playerEquipment().backpack)
            if (entry == 0)
                entry = static_cast<std::uint32_t>(make("tr_arrow"));
        ItemHelper::recomputeCarriedWeight(manager, playerEquipment());
        TradingScreen screen(manager);
        screen.addResourceRequest("tr_plank", 3, 10);
        MessageLog::instance().lines.clear();
        const ItemLedger before = takeItemLedger(manager);
        ASSERT_EQ(screen.commitDeal(), TradingScreen::CommitResult::Done);
        EXPECT_EQ(unitsIn(manager, playerEquipment(), "tr_plank"), 0);
        int onTile = 0;
        for (const auto& [item, place] : takeItemLedger(manager).places)
            if (place.rfind("tile 10,10", 0) == 0 && manager.getComponent<Name>(item).definitionId == "tr_plank")
                ++onTile;
        EXPECT_EQ(onTile, 3);
        ASSERT_EQ(MessageLog::instance().lines.size(), 3u);
        EXPECT_NE(MessageLog::instance().lines[0].text.find("Plank"), std::string::npos)
            << MessageLog::instance().lines[0].text;
        EXPECT_NE(MessageLog::instance().lines[0].text.find("lies at your feet."), std::string::npos);
        expectConserved(before, takeItemLedger(manager), "three planks to the floor");
    }
}

TEST_F(TradingTest, TheTradersOwnItemsMoveWholeOrSplitOff)
{
    const int arrows = make("tr_arrow", 20);
    const int sword = make("tr_sword");
    family().items = {static_cast<unsigned>(arrows), static_cast<unsigned>(sword)};
    TradingScreen screen(manager);
    screen.addTraderItem(arrows);
    screen.addTraderItem(sword);
    const ItemLedger before = takeItemLedger(manager);
    ASSERT_EQ(screen.commitDeal(), TradingScreen::CommitResult::Done);
    EXPECT_EQ(manager.getComponent<Stackable>(arrows).count, 19);
    EXPECT_TRUE(family().items.contains(static_cast<unsigned>(arrows)));
    EXPECT_EQ(unitsIn(manager, playerEquipment(), "tr_arrow"), 1);
    EXPECT_FALSE(family().items.contains(static_cast<unsigned>(sword)));
    EXPECT_NE(std::find(playerEquipment().backpack.begin(), playerEquipment().backpack.end(),
                        static_cast<std::uint32_t>(sword)),
              playerEquipment().backpack.end())
        << "the sword itself changes hands";
    expectConserved(before, takeItemLedger(manager), "an arrow and a sword");
}

TEST_F(TradingTest, GoodsBoughtForAnOwnSettlementFillOnlyItsStockAndItems)
{
    const int sword = make("tr_sword");
    family().items = {static_cast<unsigned>(sword)};
    TradingScreen screen(manager);
    drawFrame(screen);
    screen.addResourceRequest("tr_plank", 4, 10);
    screen.addTraderItem(sword);
    drawFrame(screen);
    screen.settlementSelect.selectById(kOwnSettlement);
    const std::vector<std::uint32_t> backpack = playerEquipment().backpack;
    const ItemLedger before = takeItemLedger(manager);
    ASSERT_EQ(screen.commitDeal(), TradingScreen::CommitResult::Done);
    EXPECT_EQ(playerEquipment().backpack, backpack);
    EXPECT_DOUBLE_EQ(settlement(kOwnSettlement).resources.at("tr_plank"), 4.0);
    EXPECT_TRUE(settlement(kOwnSettlement).items.contains(static_cast<unsigned>(sword)));
    expectConserved(before, takeItemLedger(manager), "goods sent home");
}

TEST_F(TradingTest, SoldGoodsBecomeTheFamilysStockOrItems)
{
    const int arrows = carry("tr_arrow", 20);
    const int plank = carry("tr_plank");
    const int biscuits = carry("tr_biscuit", 12);
    const int sword = carry("tr_sword");
    manager.getOrAdd<Achievements>(player);
    TradingScreen screen(manager);
    screen.addPlayerOffer(arrows, 5, 20);
    screen.addPlayerOffer(plank, 1, 1);
    screen.addPlayerOffer(biscuits, 12, 12);
    screen.addPlayerOffer(sword, 1, 1);
    const ItemLedger before = takeItemLedger(manager);
    ASSERT_EQ(screen.commitDeal(), TradingScreen::CommitResult::Done);
    // Arrows are made and stack: the five sold are an entity of their own, the player keeps fifteen.
    EXPECT_EQ(manager.getComponent<Stackable>(arrows).count, 15);
    int familyArrows = 0;
    for (const unsigned item : family().items)
        if (manager.getComponent<Name>(static_cast<int>(item)).definitionId == "tr_arrow") {
            EXPECT_NE(static_cast<int>(item), arrows);
            familyArrows += manager.getComponent<Stackable>(static_cast<int>(item)).count;
        }
    EXPECT_EQ(familyArrows, 5);
    // A plank turns into stock and is no entity any more.
    EXPECT_FALSE(manager.entities.contains(plank));
    EXPECT_DOUBLE_EQ(family().resources.at("tr_plank"), 11.0);
    EXPECT_DOUBLE_EQ(family().resources.at("tr_biscuit"), 32.0);
    EXPECT_TRUE(family().items.contains(static_cast<unsigned>(sword)));
    EXPECT_GT(playerEquipment().gold, 500);
    const Achievements& achievements = manager.getComponent<Achievements>(player);
    EXPECT_EQ(achievements.soldEntities.at("tr_sword"), 1);
    EXPECT_EQ(achievements.soldEntities.at("tr_arrow"), 5);
    EXPECT_EQ(achievements.earnedGold, playerEquipment().gold - 500);
    expectConserved(before, takeItemLedger(manager), "selling");
}

TEST_F(TradingTest, AStolenItemSoldToItsOwnersSettlementIsACrime)
{
    // The player stands in a region of the family's settlement, a settlement of elves.
    const auto savedBounties = CharacterDatabase::instance().crimeBounties;
    CharacterDatabase::instance().crimeBounties = {{7, 30}};
    settlement().race = "elf";
    RegionMap& map = RegionMap::instance();
    map.worldRegions.regions.resize(1);
    map.worldRegions.size = 1;
    map.regionIndex = 0;
    map.worldRegions.getRegion(0).settlementId = kSettlement;
    const int ring = carry("tr_sword");
    Ownership owner;
    owner.owner = partner;
    owner.family = kFamily;
    manager.addComponent(ring, owner);
    TradingScreen screen(manager);
    screen.addPlayerOffer(ring, 1, 1);
    ASSERT_EQ(screen.commitDeal(), TradingScreen::CommitResult::Done);
    ASSERT_FALSE(MessageLog::instance().lines.empty());
    EXPECT_EQ(MessageLog::instance().lines.back().text, "Stolen goods sold.");
    ASSERT_TRUE(manager.has<Bounty>(player));
    EXPECT_EQ(manager.getComponent<Bounty>(player).entries.size(), 1u);

    // Sold elsewhere, the same kind of goods bring no bounty.
    const int other = carry("tr_sword");
    manager.addComponent(other, owner);
    manager.getComponent<Member>(partner).family = 2;
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        Faction elsewhere = family();
        elsewhere.id = 2;
        elsewhere.parentId = kOwnSettlement;
        FactionRegistry::instance().families[2] = elsewhere;
    }
    TradingScreen far(manager);
    far.addPlayerOffer(other, 1, 1);
    ASSERT_EQ(far.commitDeal(), TradingScreen::CommitResult::Done);
    EXPECT_EQ(manager.getComponent<Bounty>(player).entries.size(), 1u);

    map.worldRegions.clear();
    map.regionIndex = -1;
    CharacterDatabase::instance().crimeBounties = savedBounties;
}

// Nothing of a refused deal changes hands, and the deal stays as it was.
TEST_F(TradingTest, ADealThatNoLongerHoldsChangesNothing)
{
    struct Case
    {
        std::string what;
        std::function<void(TradingScreen&)> set;
        TradingScreen::CommitResult result;
    };
    const std::vector<Case> cases{
        {"the family's item, then the settlement's goods shown",
         [&](TradingScreen& screen) {
             const int sword = make("tr_sword");
             family().items.insert(static_cast<unsigned>(sword));
             screen.addTraderItem(sword);
             screen.tradeWithSettlement = true;
         },
         TradingScreen::CommitResult::LineGone},
        {"thirty biscuits asked while the settlement's forty were shown, then the family's twenty",
         [&](TradingScreen& screen) {
             screen.tradeWithSettlement = true;
             screen.addResourceRequest("tr_biscuit", 30, 40);
             screen.tradeWithSettlement = false;
         },
         TradingScreen::CommitResult::LineGone},
        {"stock taken meanwhile",
         [&](TradingScreen& screen) {
             screen.addResourceRequest("tr_plank", 8, 10);
             family().resources["tr_plank"] = 3.0;
         },
         TradingScreen::CommitResult::LineGone},
        {"an item taken meanwhile",
         [&](TradingScreen& screen) {
             const int sword = make("tr_sword");
             family().items.insert(static_cast<unsigned>(sword));
             screen.addTraderItem(sword);
             family().items.erase(static_cast<unsigned>(sword));
         },
         TradingScreen::CommitResult::LineGone},
        {"an offered stack grown smaller",
         [&](TradingScreen& screen) {
             const int biscuits = carry("tr_biscuit", 10);
             screen.addPlayerOffer(biscuits, 10, 10);
             manager.getComponent<Stackable>(biscuits).count = 4;
             ItemHelper::recomputeCarriedWeight(manager, playerEquipment());
         },
         TradingScreen::CommitResult::LineGone},
        {"more than the player's gold",
         [&](TradingScreen& screen) {
             playerEquipment().gold = 0;
             screen.addResourceRequest("tr_biscuit", 20, 20);
         },
         TradingScreen::CommitResult::CannotPay},
        {"more than the family's gold",
         [&](TradingScreen& screen) {
             family().wealth = 0;
             screen.addPlayerOffer(carry("tr_sword"), 1, 1);
         },
         TradingScreen::CommitResult::TraderCannotPay},
        {"more than the player can carry",
         [&](TradingScreen& screen) {
             playerEquipment().gold = 100000;
             family().resources["tr_anvil"] = 1.0;
             screen.addResourceRequest("tr_anvil", 1, 1);
         },
         TradingScreen::CommitResult::TooHeavy},
        {"a partner of no family",
         [&](TradingScreen& screen) {
             screen.addResourceRequest("tr_biscuit", 1, 20);
             manager.getComponent<Member>(partner).family = 0;
         },
         TradingScreen::CommitResult::NoTrader},
        {"a partner of a family nobody knows",
         [&](TradingScreen& screen) {
             screen.addResourceRequest("tr_biscuit", 1, 20);
             manager.getComponent<Member>(partner).family = 77;
         },
         TradingScreen::CommitResult::NoTrader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager.getComponent<Member>(partner).family = kFamily;
        family().wealth = 1000;
        family().resources = {{"tr_biscuit", 20.0}, {"tr_plank", 10.0}};
        playerEquipment().gold = 500;
        TradingScreen screen(manager);
        c.set(screen);
        const ItemLedger before = takeItemLedger(manager);
        const FactionRegistry& factions = FactionRegistry::instance();
        const std::map<int, Faction> families = factions.families;
        const std::map<int, Faction> settlements = factions.settlements;
        const int entities = static_cast<int>(manager.entities.size());
        EXPECT_EQ(screen.commitDeal(), c.result);
        EXPECT_EQ(ledgerChanges(before, takeItemLedger(manager)), std::vector<std::string>{});
        EXPECT_EQ(factions.families, families);
        EXPECT_EQ(factions.settlements, settlements);
        EXPECT_EQ(static_cast<int>(manager.entities.size()), entities) << "no entity made for the deal is left";
        EXPECT_FALSE(screen.dealEmpty()) << "the deal stays open";
    }
}

// ---- Opening, input and closing --------------------------------------------------------------------

TEST_F(TradingTest, APartnerWhoIsGoneOrOfNoFamilyClosesTheOverlayAtOnce)
{
    struct Case
    {
        std::string what;
        std::function<void()> set;
        int state;
    };
    const std::vector<Case> cases{
        {"a partner of a family", [] {}, PlayerState::Trading},
        {"a partner gone", [&] { manager.destroyEntity(partner); }, PlayerState::Normal},
        {"a partner of nobody's family",
         [&] { manager.removeComponent(partner, Kelvane::componentTypeId<Member>); }, PlayerState::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!manager.entities.contains(partner)) {
            partner = addCreature({11, 10, 0}, 40.0f, 40.0f);
            playerState().interactionTarget = partner;
        }
        manager.getOrAdd<Member>(partner).family = kFamily;
        playerState().state = PlayerState::Trading;
        c.set();
        TradingScreen screen(manager);
        ItemScreenInput driver(manager, renderer, settings.resolutionSize());
        driver.run(screen);
        driver.frame();
        EXPECT_EQ(playerState().state, c.state);
    }
}

TEST_F(TradingTest, AFamilyOfNoRecordShowsAnEmptyTraderAndCannotBeTradedWith)
{
    manager.getComponent<Member>(partner).family = 77;
    TradingScreen screen(manager);
    screen.addPlayerOffer(carry("tr_sword"), 1, 1);
    drawFrame(screen);
    EXPECT_TRUE(screen.tradeButton.disabled);
    EXPECT_EQ(FactionRegistry::instance().families.size(), 1u) << "nothing written to a record of nobody";
    bool titled = false;
    for (const auto& text : renderer.texts)
        titled = titled || text.text == " family";
    EXPECT_TRUE(titled);
}

// A system after the overlay, as the world's input would be, to tell what reaches it.
class KeyProbe : public System
{
  public:
    explicit KeyProbe(Manager& manager) : System(manager) {}
    void input() override { escapeSeen = escapeSeen || manager->inputManager->isKeyPressed(SDLK_ESCAPE); }
    bool escapeSeen = false;
};

TEST_F(TradingTest, ArrowsFillTheDealTypedDigitsChangeTheTotalAndEscapeCloses)
{
    carry("tr_biscuit", 12);
    TradingScreen screen(manager);
    KeyProbe probe(manager);
    ItemScreenInput driver(manager, renderer, settings.resolutionSize());
    driver.run(screen);
    driver.run(probe);
    driver.frame();
    // The player's list draws its buttons at depth 23.3, the first row's one-unit button first.
    const auto arrowsOfPlayerList = [&] {
        return quadsIn(hudSheet(kTradeButtonSheet), 23.29f, 23.31f);
    };
    const std::vector<Kelvane::QueuedQuad> buttons = arrowsOfPlayerList();
    ASSERT_GE(buttons.size(), 2u);
    driver.click(buttons[0].destination.center());
    ASSERT_EQ(screen.playerOffer.size(), 1u);
    EXPECT_EQ(screen.playerOffer.begin()->second.getValue(), 1);
    driver.frame();
    const std::int64_t one = screen.balance;
    EXPECT_GT(one, 0);

    Kelvane::IntegerInputBox& box = screen.playerOffer.begin()->second;
    driver.click(box.bounds.center());
    ASSERT_TRUE(box.focused);
    driver.type("9x");
    driver.frame();
    driver.frame();
    EXPECT_EQ(box.text.find_first_not_of("0123456789"), std::string::npos) << box.text << ": only digits are held";
    EXPECT_GT(box.getValue(), 1) << box.text;
    EXPECT_GT(screen.balance, one);
    driver.tap(SDLK_RETURN);

    driver.tap(SDLK_ESCAPE);
    EXPECT_EQ(playerState().state, PlayerState::Normal);
    EXPECT_TRUE(screen.dealEmpty());
    EXPECT_FALSE(probe.escapeSeen) << "the Escape that closed the overlay reaches nothing after it";
}

TEST_F(TradingTest, TheTradeButtonCommitsAndTheOverlayStaysOpen)
{
    TradingScreen screen(manager);
    ItemScreenInput driver(manager, renderer, settings.resolutionSize());
    driver.run(screen);
    screen.addResourceRequest("tr_biscuit", 2, 20);
    driver.frame();
    driver.frame();
    ASSERT_GT(screen.tradeButton.bounds.width, 1.0f);
    ASSERT_FALSE(screen.tradeButton.disabled);
    const std::int64_t gold = playerEquipment().gold;
    driver.click(screen.tradeButton.bounds.center());
    EXPECT_TRUE(screen.dealEmpty());
    EXPECT_LT(playerEquipment().gold, gold);
    EXPECT_EQ(playerState().state, PlayerState::Trading);
    EXPECT_EQ(unitsIn(manager, playerEquipment(), "tr_biscuit"), 2);
}

} // namespace
