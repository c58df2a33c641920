/*
 * Exercises the trading side of the settlement tab by drawing frames at a chosen pointer position,
 * with or without a click, and then checking the screen's state, the world registries and the
 * quads queued for drawing. The fixture fills process-wide registries before each test and puts
 * them back afterwards, so tests share no state as long as both halves stay in step. Its geometry
 * helpers recompute where the panels place their rows, slots and buttons, and the click helpers
 * build on them: pick a good from the stock, drop it on the pending caravan, choose a destination,
 * send. Further tests cover the settlement upgrade, the statistics, the company's places and the
 * way texts and portraits fit their panels.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Kelvane/util/TextUtils.h"
#include "components/Bounty.h"
#include "core/maps/WorldRoads.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/RoadRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/texts/ColorText.h"
#include "data/world/WorldDatabase.h"
#include "ui/settlement/SettlementEdits.h"
#include "ui/settlement/SettlementTestSupport.h"

namespace {

constexpr std::uint32_t kTradeLeftClick = Kelvane::LEFT_MOUSE_BUTTON;
constexpr std::uint32_t kTradeRightClick = kSettlementRightButton;

// The settlement tab's fixture with trade around it: Ashford's stock, Brindle three regions east and
// Dunmere two rows south (where the player is wanted), a company with a barracks of three places (one
// worker) and a tower, two idle company members, and a next level for Ashford's culture.
class SettlementTradeTest : public SettlementTest
{
  protected:
    // Fixed ids let TearDown erase exactly these two buildings again, so they must not clash with
    // buildings the base fixture registers.
    static constexpr unsigned kBarracks = 904;
    static constexpr unsigned kTower = 905;
    // Region ids run nine to a row. The sample caravan path 44, 43, 42, 41 leads to Ashford's
    // region, so Brindle is three ids further on, and Dunmere at 23 is 41 less two rows of nine.
    static constexpr int kBrindleRegion = 44;
    static constexpr int kDunmereRegion = 23;

    // The order matters: item definitions come before the stock that names them, people come
    // before the company and building lists that hold their ids, and the tab is opened last so
    // that its first layout already sees this world.
    void SetUp() override
    {
        SettlementTest::SetUp();
        for (int sheet : {61, 65, 68})
            assets.tileSheets[sheet] = Kelvane::TileSheet(namedTexture(hudSheet(sheet), 64, 64), 4, 4);
        assets.uiImages[147] = namedTexture(hudImage(147), 16, 12);
        const std::pair<int, const char*> texts[] = {
            {460, "Name"}, {591, "days"}, {659, "Wanted here"}, {660, "Destination"}, {661, "Travel"},
            {662, "Value"}, {663, "Again"}, {664, "Stock help"}, {665, "Profit"}, {666, "Too poor"},
            {667, "Food"}, {668, "{} {} {} {} {} {}"}, {669, "{} {} {} {} {}"}, {671, "Level {} {} {}"},
            {677, "Families help"}, {678, "Members"}, {683, "Choose a destination"}, {686, "Caravans help"},
            {691, "Guard of {}"}, {376, "Adults"}, {377, "Soldiers"}, {378, "Gold"}};
        for (const auto& [id, text] : texts)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(200, 200, 200, 255), 0);

        EntityDatabase& definitions = EntityDatabase::instance();
        savedDefinitions = definitions.definitions();
        // The new items are added to a copy of the loaded definitions, so the base fixture's items
        // stay available while the untouched copy waits for TearDown.
        std::map<std::string, nlohmann::json> all = savedDefinitions;
        // Type 18 is paid at its value whatever the stock; type 16 by how scarce it is.
        for (const auto& [id, type, value] : {std::tuple<const char*, int, int>{"st_grain", 18, 150},
                                              {"st_wool", 18, 250},
                                              {"st_dust", 18, 10},
                                              {"st_salt", 18, 40},
                                              {"st_ore", 16, 1000},
                                              {"st_flax", 16, 1000}})
            all[id] = {{"id", id},           {"name", id},    {"description", ""},
                       {"components", {"name", "item", "value"}}, {"item", {{"image", 2}, {"type", type}}},
                       {"value", value}};
        definitions.loadDefinitions(all);

        FactionRegistry& factions = FactionRegistry::instance();
        CompanyRegistry& companies = CompanyRegistry::instance();
        BuildingRegistry& buildings = BuildingRegistry::instance();
        {
            // The three registries are held together only for this block. It closes before the
            // region list is locked, so the locks are never nested here.
            WorldLockSet locks{{companies.lock, LockMode::Exclusive},
                               {factions.lock, LockMode::Exclusive},
                               {buildings.lock, LockMode::Exclusive}};
            Faction& ashford = factions.getSettlement(settlementId);
            ashford.wealth = 1000;
            // The fractions probe two different roundings. 250.7 is displayed as 251 but fills a
            // slot with 100 at most, 37.9 is displayed as 38 but loads 37, 0.99 is too little to
            // be shown, and 1.0 is the smallest amount that is.
            ashford.resources = {{"st_grain", 250.7}, {"st_wool", 37.9}, {"st_dust", 0.99}, {"st_salt", 1.0}};
            brindle = factions.createSettlement("Brindle", kBrindleRegion, 10, "human").id;
            dunmere = factions.createSettlement("Dunmere", kDunmereRegion, 10, "human").id;
            // Starting from an empty company registry makes the later count of exactly one company
            // meaningful.
            companies.reset();
            Company& guard = companies.createCompany("Ashford Watch");
            guard.settlementId = settlementId;
            companyId = guard.id;
            addBuilding(kBarracks, "st_hall", 3);
            addBuilding(kTower, "st_mill", 1);
            guard.buildings = {kBarracks, kTower};
        }
        {
            WorldWriteLock guard(regionListLock());
            // The link runs both ways: the settlement was created with its region, and the region
            // must name the settlement in turn.
            map.worldRegions.getRegion(kBrindleRegion).settlementId = brindle;
            map.worldRegions.getRegion(kDunmereRegion).settlementId = dunmere;
        }
        {
            WorldWriteLock guard(factions.lock);
            // The second argument is the workplace, with 0 for none, and the third the company.
            // One member therefore works in the barracks while the other two are idle.
            guardWorker = addPerson(thatchers, kBarracks, companyId);
            guardIdle = addPerson(thatchers, 0, companyId);
            guardIdle2 = addPerson(thatchers, 0, companyId);
        }
        {
            WorldLockSet locks{{companies.lock, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
            companies.getCompany(companyId).members = {static_cast<unsigned>(guardWorker), static_cast<unsigned>(guardIdle),
                                                       static_cast<unsigned>(guardIdle2)};
            // Employment is stored on both sides. The person already names the barracks as
            // workplace, so the building has to list the person too, or the two records would
            // disagree.
            buildings.buildings[kBarracks].workerIds = {static_cast<unsigned>(guardWorker)};
        }
        Bounty bounty;
        // Only Dunmere gets an entry, which makes it the destination the chooser refuses while
        // Brindle stays selectable.
        bounty.entries.push_back({1, 0, dunmere, 0, 50});
        manager.addComponent(player, bounty);

        LocationDatabase& locations = LocationDatabase::instance();
        savedLocations = locations.settlements;
        SettlementDefinition next;
        next.culture = "human";
        next.name = "Town";
        next.fullName = "Town of {}";
        next.level = 2;
        next.cost = 500;
        // Eleven is the edge the upgrade test works on: 14 people less 3 children just reach it,
        // and with 4 children one adult is lacking.
        next.minPopulation = 11;
        locations.addSettlement(next);
        WorldDatabase& world = WorldDatabase::instance();
        savedPictures = world.culturePictures;
        // Each pair is a picture and the level it belongs to. Picture 6 for level 2 is the one
        // Ashford's region carries after an upgrade.
        world.setCulturePictures({{"human", {{5, 1}, {6, 2}}}});

        openTab();
        // A frame with the pointer in the corner lays out the panels, whose rectangles and scroll
        // offsets the helpers below read.
        frameAt({0.0f, 0.0f});
    }

    // The registries and databases outlive a test, so whatever SetUp or a test put there is
    // removed or restored here, before the base fixture takes down its own part. Anything added to
    // SetUp needs its counterpart here.
    void TearDown() override
    {
        WorldDatabase::instance().culturePictures = savedPictures;
        LocationDatabase::instance().settlements = savedLocations;
        manager.removeComponent(player, Kelvane::componentTypeId<Bounty>);
        {
            CompanyRegistry& companies = CompanyRegistry::instance();
            WorldWriteLock guard(companies.lock);
            // Resetting the whole registry also removes companies a test founded through an
            // upgrade, not just the one from SetUp.
            companies.reset();
        }
        {
            RoadRegistry& roads = RoadRegistry::instance();
            WorldWriteLock guard(roads.lock);
            roads.reset();
        }
        {
            CaravanRegistry& caravans = CaravanRegistry::instance();
            WorldWriteLock guard(caravans.lock);
            caravans.reset();
        }
        {
            HistoryEventLog& log = HistoryEventLog::instance();
            WorldWriteLock guard(log.lock);
            log.reset();
        }
        // Loading the saved copy drops the trade items, provided no later step still looks them
        // up.
        EntityDatabase::instance().loadDefinitions(savedDefinitions);
        {
            BuildingRegistry& buildings = BuildingRegistry::instance();
            WorldWriteLock guard(buildings.lock);
            buildings.buildings.erase(kBarracks);
            buildings.buildings.erase(kTower);
        }
        for (int sheet : {61, 65, 68})
            assets.tileSheets.erase(sheet);
        assets.uiImages.erase(147);
        SettlementTest::TearDown();
    }

    Member& member(int person) { return manager.getComponent<Member>(person); }
    float scale() const { return GlobalSettings::instance().getUiScale(); }
    float fontHeight() const { return static_cast<float>(renderer.getFontHeight()); }
    const Kelvane::Rect& caravanList() { return screen().panel(SettlementPanelId::Caravans).inner; }

    // The leader frame of a caravan row, where the panel lays it out.
    Kelvane::Rect leaderFrame(int row)
    {
        // The portrait grows in whole steps: it is 52 pixels at scale 1 and 2, and 104 at scale 3,
        // where 3 / 2 rounds up to 2. The nested floors repeat the panel's own rounding, and
        // leaving one out could move a computed position by a pixel.
        const float s = scale(), L = std::floor(52.0f * std::ceil(s / 2.0f));
        const Kelvane::Rect& inner = caravanList();
        const float a = static_cast<float>(row);
        const float off = std::floor(screen().panelScroll(SettlementPanelId::Caravans).getOffset());
        // The y axis points up, so rows are counted down from the panel's top edge. At scale 1
        // without scrolling, row 0 begins 58 pixels below the top (56 for the row, 2 for the
        // margin), and each further row lies 58 pixels plus one line of text lower. A growing
        // scroll offset moves the rows up.
        const float y = std::floor(std::floor(inner.y() + inner.height - (4.0f * s + L) * (a + 1.0f) - 2.0f * s -
                                              a * (fontHeight() + 2.0f * std::floor(s))) +
                                   off);
        return Kelvane::Rect(std::floor(std::floor(inner.x() + 7.0f * s) - s), std::floor(y - s), std::floor(L + 2.0f * s),
                             std::floor(L + 2.0f * s));
    }
    // Slots run to the right of the leader frame and share its lower edge. At scale 1 they are 32
    // pixels wide and 36 apart, the first starting 4 pixels past the frame. The index counts from
    // 0, so 4 points just beyond the last of the four slots.
    Kelvane::Rect goodsSlot(int row, int c)
    {
        const float s = scale(), g = std::floor(32.0f * std::ceil(s / 2.0f));
        const Kelvane::Rect frame = leaderFrame(row);
        return Kelvane::Rect(std::floor(static_cast<float>(c) * (4.0f * s + g) + 4.0f * s + frame.x() + frame.width), frame.y(),
                             g, g);
    }
    // The button's upper edge meets the upper edge of the leader frame, which leaves the goods
    // slots below it. At scale 1 it is 4 * (4 + 32) = 144 pixels wide.
    Kelvane::Rect destinationButton(int row)
    {
        const float s = scale(), h3 = std::ceil(s / 1.5f);
        const float hb = std::floor(fontHeight() + 2.0f * h3);
        const Kelvane::Rect frame = leaderFrame(row);
        return Kelvane::Rect(std::floor(frame.x() + frame.width + 2.0f * s), std::floor(frame.y() + frame.height - hb),
                             std::floor((4.0f * s + std::floor(32.0f * h3)) * 4.0f), hb);
    }
    // Only row 0, the pending caravan, can be sent, so there is no row parameter. At scale 1 the
    // button is a 10 pixel square that ends 7 pixels before the panel's right edge and is level
    // with the top of the leader frame.
    Kelvane::Rect sendButton()
    {
        const float s = scale();
        const Kelvane::Rect frame = leaderFrame(0);
        const Kelvane::Rect& inner = caravanList();
        return Kelvane::Rect(std::floor(inner.x() + inner.width - 17.0f * s), std::floor(frame.y() + frame.height - 10.0f * s),
                             std::floor(10.0f * s), std::floor(10.0f * s));
    }
    // The k-th shown good of the stock panel.
    Kelvane::Rect stockSlot(int k)
    {
        const float s = scale(), h3 = std::ceil(s / 1.5f), g = std::floor(32.0f * h3), m = 4.0f * s + g;
        const SettlementPanel& area = screen().panel(SettlementPanelId::Stock);
        // For example, at scale 1 a panel 200 wide has room for (200 - 11) / 36, cut to 5 columns,
        // and the remaining 20 pixels are split into margins of 10. The minimum of one column
        // keeps the division and the remainder below from using zero.
        const int columns = std::max(1, static_cast<int>(std::floor((area.outer.width - 11.0f * s) / m)));
        const float margin = (area.outer.width - m * static_cast<float>(columns)) / 2.0f;
        const float line = std::floor(fontHeight() + 2.0f * s);
        // The column comes from the remainder and the row from the quotient: with 5 columns, k = 7
        // is the third slot of the second row. Each row also reserves a line of text besides the
        // slot itself.
        return Kelvane::Rect(std::floor(static_cast<float>(k % columns) * m + area.inner.x() + margin + 2.0f * s),
                             std::floor(area.outer.y() + area.outer.height - 8.0f * s -
                                        (line + m) * static_cast<float>(k / columns + 1)),
                             g, g);
    }
    // The hit area of the chooser's i-th row (from 1).
    Kelvane::Rect chooserRow(int i)
    {
        const float s = scale();
        const Kelvane::Rect window = screen().chooser.windowArea();
        const float D = std::floor(fontHeight() + 4.0f * s);
        // Rows are spaced by D less 3 scale units, while the hit area is D less 4 units high. One
        // unit stays free between neighbours, so a click at a row's centre can only mean that row.
        const float R = std::floor(window.y() + window.height - 30.0f * s - static_cast<float>(i) * (D - 3.0f * s));
        return Kelvane::Rect(std::floor(window.x() + 7.0f * s), std::floor(R + 2.0f * s),
                             std::floor(std::floor(window.width - 14.0f * s) - 3.0f * s), std::floor(D - 4.0f * s));
    }

    // Works out the slot by counting the displayed goods that sort before the wanted one, then
    // clicks it. The click toggles, so the good must not be picked already. A good that is missing
    // or below one unit gives an index past the last slot, and the assertion fails.
    void pickStock(const std::string& good)
    {
        int k = 0;
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldReadLock guard(factions.lock);
            for (const auto& [name, amount] : std::as_const(factions).getSettlement(settlementId).resources) {
                // The panel leaves out goods below one whole unit, so they must not take up an
                // index here either.
                if (amount < 1.0)
                    continue;
                if (name == good)
                    break;
                ++k;
            }
        }
        // The lock's block has ended, so the click is handled without this helper holding the
        // factions.
        frameAt(centre(stockSlot(k)), kTradeLeftClick);
        // A failed assertion leaves only this helper, and the calling test carries on with the
        // wrong pick.
        ASSERT_EQ(screen().pickedStockItem, good);
    }
    void setStock(const std::string& good, double amount)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.getSettlement(settlementId).resources[good] = amount;
    }
    // Returns -1 for a good the settlement has no entry for, which keeps that apart from an entry
    // of zero.
    double stockOf(const std::string& good)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        const auto& resources = std::as_const(factions).getSettlement(settlementId).resources;
        const auto found = resources.find(good);
        return found == resources.end() ? -1.0 : found->second;
    }
    void setWealth(std::int64_t wealth)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.getSettlement(settlementId).wealth = wealth;
    }
    std::int64_t wealth()
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        return std::as_const(factions).getSettlement(settlementId).wealth;
    }
    // Registers a caravan without going through the screen. The last parameter decides whether it
    // counts as the player's own, and only such a caravan gets a repeat box in the panel.
    unsigned registerCaravan(const std::map<std::string, int>& goods, int coins, bool players)
    {
        CaravanRegistry& caravans = CaravanRegistry::instance();
        WorldWriteLock guard(caravans.lock);
        Caravan& caravan = caravans.createCaravan();
        caravan.homeRegion = kSettlementRegion;
        caravan.originRegion = kSettlementRegion;
        caravan.targetRegion = kBrindleRegion;
        caravan.path = {44, 43, 42, 41};
        // Paths are stored with the destination first, and a caravan starts at the last index.
        // Index 2 of these four regions is 42, one step out of Ashford.
        caravan.pathIndex = 2;
        caravan.goods = goods;
        caravan.coins = coins;
        caravan.forSettlement = players;
        return caravan.id;
    }
    // Hands out a copy, so the caller can read it after the lock is released. An unknown id gives
    // a default caravan, whose empty path tells a test that nothing was registered.
    Caravan caravanOf(unsigned id)
    {
        CaravanRegistry& caravans = CaravanRegistry::instance();
        WorldReadLock guard(caravans.lock);
        const auto found = caravans.caravans.find(id);
        return found == caravans.caravans.end() ? Caravan{} : found->second;
    }
    // A road of `length` regions between Ashford and Brindle, winding through the south.
    void storeRoadToBrindle(int length)
    {
        std::vector<int> road{kBrindleRegion};
        // The length counts both ends, so the loop adds length - 2 regions between them. With
        // length 5 that is Brindle, three regions and Ashford, which is the path of five the
        // sending test expects.
        for (int step = 1; step < length - 1; ++step)
            road.push_back(kBrindleRegion - 9 * std::min(step, (length - 2) / 2) + (step > (length - 2) / 2 ? -1 : 0));
        road.push_back(kSettlementRegion);
        RoadRegistry& roads = RoadRegistry::instance();
        WorldWriteLock guard(roads.lock);
        // Dropping earlier routes makes the stored one the only road there is, so costs and paths
        // in a test depend on its length alone.
        roads.roads.clear();
        roads.storeRoute(roadWorldOf(map.worldRegions), kSettlementRegion, kBrindleRegion, road);
    }
    // Opens the chooser from the pending row and takes the row that names the settlement.
    void chooseDestination(const std::string& name)
    {
        frameAt(centre(destinationButton(0)), kTradeLeftClick);
        ASSERT_TRUE(screen().chooser.open);
        // The click that takes a row also closes the chooser, so the loop walks over a copy of the
        // list as it was shown.
        const std::vector<DestinationCandidate> listed = screen().chooser.candidates;
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (settlementName(listed[i].settlementId) == name) {
                // The list counts from 0 but chooserRow from 1, hence the added one.
                frameAt(centre(chooserRow(static_cast<int>(i) + 1)), kTradeLeftClick);
                return;
            }
        // Like any fatal failure in a helper, this returns to the test without stopping it, so the
        // checks that follow would fail as well.
        FAIL() << name << " is not listed";
    }
    std::string settlementName(int id)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        return std::as_const(factions).getSettlement(id).name;
    }
    // A pending caravan ready to go: a free leader, 100 grain, Brindle chosen.
    void readyCaravan()
    {
        // The leader is set directly because the rules for choosing one have their own test.
        screen().pendingCaravan.leader = static_cast<unsigned>(idleMiller);
        pickStock("st_grain");
        frameAt(centre(goodsSlot(0, 0)), kTradeLeftClick);
        chooseDestination("Brindle");
        // The pointer leaves the chooser row, so the next frame starts without anything under it.
        frameAt({0.0f, 0.0f});
    }
    // Sheet and depth alone could match pictures elsewhere on the tab, so only quads centred in
    // the caravan panel count. The result describes the last frame drawn; an empty list means no
    // button.
    std::vector<Kelvane::QueuedQuad> sendButtonQuads()
    {
        std::vector<Kelvane::QueuedQuad> found;
        for (const Kelvane::QueuedQuad& quad : quadsOf(hudSheet(2), 20.2f))
            if (caravanList().contains(centre(quad.destination)))
                found.push_back(quad);
        return found;
    }
    // Turns a drawn quad back into its tile number by comparing texture corners with those of
    // tiles 0 to 31. The small tolerance absorbs float rounding, and -1 means that none of them
    // matches.
    int tileOf(const Kelvane::QueuedQuad& quad, int sheet) const
    {
        const Kelvane::TileSheet& tiles = assets.getTileSheet(sheet);
        for (int n = 0; n < 32; ++n) {
            const Kelvane::Rect uv = tiles.tileUv(n);
            if (std::abs(uv.x() - quad.uv.x()) < 1e-4f && std::abs(uv.y() - quad.uv.y()) < 1e-4f)
                return n;
        }
        return -1;
    }
    // The colour of the first glyph of a text the last measured frame drew.
    Kelvane::Color colourOf(const std::string& text)
    {
        for (const ShownText& shown : measuredFrame()) {
            if (shown.text != text)
                continue;
            for (const Kelvane::QueuedQuad& quad : measured.queuedQuads())
                if (quad.depth == shown.depth && shown.glyphs.contains(centre(quad.destination)))
                    return quad.color;
        }
        // A marker colour for a text that was not drawn, so that a missing text shows up as a
        // failed colour comparison.
        return Kelvane::Color(1, 2, 3, 4);
    }
    // Draws a fresh frame and compares whole strings, so a text with a prefix or embedded colour
    // codes is not found by its visible part alone.
    bool shows(const std::string& text)
    {
        for (const ShownText& shown : measuredFrame())
            if (shown.text == text)
                return true;
        return false;
    }

    // These three hold what the shared databases contained before SetUp changed them, and TearDown
    // writes them back.
    std::map<std::string, nlohmann::json> savedDefinitions;
    std::vector<SettlementDefinition> savedLocations;
    std::unordered_map<std::string, WorldDatabase::CulturePictures> savedPictures;
    int brindle = 0, dunmere = 0;
    unsigned companyId = 0;
    int guardWorker = 0, guardIdle = 0, guardIdle2 = 0;
};

TEST_F(SettlementTradeTest, ANewSettlementShowsOnlyThePendingCaravanWithoutSendButton)
{
    frameAt({0.0f, 0.0f});
    EXPECT_TRUE(sendButtonQuads().empty());
    // Each caravan row writes one such line, so a single one shows that the pending row stands
    // alone.
    int travelLines = 0;
    for (const ShownText& shown : measuredFrame())
        if (shown.text.rfind("Travel:", 0) == 0)
            ++travelLines;
    EXPECT_EQ(travelLines, 1);
    EXPECT_TRUE(screen().pendingCaravan.goods.empty());
}

TEST_F(SettlementTradeTest, APickedGoodGoesIntoAnEmptySlotAsWholeUnitsUpToAHundred)
{
    // 250.7 is cut to 250 and then limited to 100, while 37.9 stays below the limit and is only
    // cut to 37.
    const std::pair<const char*, int> cases[] = {{"st_grain", 100}, {"st_wool", 37}};
    for (const auto& [good, expected] : cases) {
        SCOPED_TRACE(good);
        // The slot has to be empty again, since the second case would otherwise test replacing
        // instead of filling.
        screen().pendingCaravan.goods.clear();
        pickStock(good);
        frameAt(centre(goodsSlot(0, 0)), kTradeLeftClick);
        EXPECT_EQ(screen().pendingCaravan.goods, (std::map<std::string, int>{{good, expected}}));
        EXPECT_TRUE(screen().pickedStockItem.empty());
    }
    // Loading the pending caravan only notes the amounts. The stock is reduced when the caravan is
    // sent.
    EXPECT_DOUBLE_EQ(stockOf("st_grain"), 250.7);
}

TEST_F(SettlementTradeTest, FilledSlotsOfThePendingCaravanAreReplacedAndRemovedAndAFifthGoodHasNoSlot)
{
    // Goods are kept in name order, which decides the slots: dust in 0, grain in 1, ore in 2 and
    // wool in 3.
    screen().pendingCaravan.goods = {{"st_dust", 1}, {"st_grain", 5}, {"st_ore", 3}, {"st_wool", 2}};
    frameAt({0.0f, 0.0f});
    pickStock("st_salt");
    frameAt(centre(goodsSlot(0, 4)), kTradeLeftClick);
    EXPECT_EQ(screen().pendingCaravan.goods.size(), 4u) << "no fifth slot";
    EXPECT_EQ(screen().pendingCaravan.goods.count("st_salt"), 0u);

    // No new pick is needed, because the refused click before left the salt picked. It now
    // replaces the grain in slot 1, with one unit since the stock holds 1.0.
    frameAt(centre(goodsSlot(0, 1)), kTradeLeftClick);
    EXPECT_EQ(screen().pendingCaravan.goods,
              (std::map<std::string, int>{{"st_dust", 1}, {"st_ore", 3}, {"st_salt", 1}, {"st_wool", 2}}));
    // The replacement changed the order to dust, ore, salt and wool, so slot 0 is still the dust.
    frameAt(centre(goodsSlot(0, 0)), kTradeRightClick);
    EXPECT_EQ(screen().pendingCaravan.goods, (std::map<std::string, int>{{"st_ore", 3}, {"st_salt", 1}, {"st_wool", 2}}));
}

TEST_F(SettlementTradeTest, SlotsOfACaravanOnTheRoadTakeNoGoods)
{
    const unsigned id = registerCaravan({{"st_wool", 10}}, 0, true);
    frameAt({0.0f, 0.0f});
    pickStock("st_grain");
    // Row 0 is the pending caravan, so the registered one is row 1. Its slot 1 is empty and would
    // accept the good if it could; the right click after it tries to remove the wool in slot 0.
    frameAt(centre(goodsSlot(1, 1)), kTradeLeftClick);
    frameAt(centre(goodsSlot(1, 0)), kTradeRightClick);
    EXPECT_EQ(caravanOf(id).goods, (std::map<std::string, int>{{"st_wool", 10}}));
    EXPECT_TRUE(screen().pendingCaravan.goods.empty());
}

TEST_F(SettlementTradeTest, OnlyAFreePersonLeadsTheCaravan)
{
    struct LeaderCase
    {
        const char* who;
        int person;
        bool leads;
    };
    // A workplace and a company membership each rule a person out on their own. The company member
    // here is idle, so only the membership can be the reason.
    const LeaderCase cases[] = {{"at work", smith, false}, {"in the company", guardIdle, false}, {"idle", idleCooper, true}};
    for (const LeaderCase& c : cases) {
        SCOPED_TRACE(c.who);
        // Clears the previous case's result, so a leader found afterwards comes from this click.
        screen().pendingCaravan.leader = 0;
        screen().pickedPerson = c.person;
        frameAt(centre(leaderFrame(0)), kTradeLeftClick);
        EXPECT_EQ(screen().pendingCaravan.leader, c.leads ? static_cast<unsigned>(c.person) : 0u);
        EXPECT_EQ(screen().pickedPerson, c.leads ? 0 : c.person) << "a refused pick stays";
    }
}

TEST_F(SettlementTradeTest, TheSendButtonAsksTwoGoldPerRegionOfTheRoad)
{
    storeRoadToBrindle(12);
    readyCaravan();
    ASSERT_EQ(sendButtonQuads().size(), 1u);
    // Twelve regions at 2 gold ask for 24. With 23 the button shows tile 13 and the hint, and with
    // exactly 24 it shows tile 15.
    const std::pair<std::int64_t, int> cases[] = {{23, 13}, {24, 15}};
    for (const auto& [gold, tile] : cases) {
        SCOPED_TRACE(gold);
        setWealth(gold);
        frameAt(centre(sendButton()));
        ASSERT_EQ(sendButtonQuads().size(), 1u);
        EXPECT_EQ(tileOf(sendButtonQuads().front(), 2), tile);
        EXPECT_EQ(shows("Too poor"), tile == 13);
    }
    setWealth(23);
    frameAt(centre(sendButton()), kTradeLeftClick);
    // Ids count from 1 in a fresh registry, so a caravan sent by mistake would be found under this
    // id.
    EXPECT_TRUE(caravanOf(1).path.empty()) << "nothing is sent";
}

TEST_F(SettlementTradeTest, SendingRegistersTheCaravanEmptiesTheRowAndTakesTheGoodsFromTheStock)
{
    storeRoadToBrindle(5);
    readyCaravan();
    screen().caravanCheckboxes[0].checked = true;
    // Setting the box by hand does not run its handler, so the change is reported separately. Key
    // 0 stands for the pending caravan, while registered ones are keyed by their id.
    screen().caravanRepeatChanged(0, true);
    // The clicks made while preparing the caravan must not supply the sound looked for below.
    sounds.clear();
    frameAt(centre(sendButton()), kTradeLeftClick);

    const Caravan sent = caravanOf(1);
    EXPECT_EQ(sent.leader, static_cast<unsigned>(idleMiller));
    EXPECT_EQ(sent.goods, (std::map<std::string, int>{{"st_grain", 100}}));
    EXPECT_EQ(sent.path.size(), 5u);
    // The last index of a path of five, which is the home region: the caravan has not moved yet.
    EXPECT_EQ(sent.pathIndex, 4u);
    EXPECT_EQ(sent.targetRegion, kBrindleRegion);
    EXPECT_EQ(sent.homeRegion, kSettlementRegion);
    EXPECT_TRUE(sent.repeat);
    EXPECT_TRUE(sent.forSettlement);
    EXPECT_EQ(member(idleMiller).caravan, 1u);
    // Only whole units leave, so the fraction of 250.7 remains in the stock.
    EXPECT_NEAR(stockOf("st_grain"), 150.7, 1e-9);
    // The road of five regions asks for 10 gold, which the settlement must own, but sending does
    // not deduct it.
    EXPECT_EQ(wealth(), 1000) << "sending costs nothing";
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 58), sounds.end());

    SettlementScreen& tab = screen();
    // The whole pending row returns to its defaults, along with the box and the chosen
    // destination, so nothing carries over to the next caravan.
    EXPECT_EQ(tab.pendingCaravan, Caravan{});
    EXPECT_FALSE(tab.caravanCheckboxes[0].checked);
    EXPECT_EQ(tab.chooser.chosen, -1);
    EXPECT_EQ(tab.chooser.days, 0);
    HistoryEventLog& log = HistoryEventLog::instance();
    WorldReadLock guard(log.lock);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].kind, 5);
    EXPECT_EQ(log.events[0].subject, static_cast<unsigned>(idleMiller));
    EXPECT_EQ(log.events[0].family, millers);
    EXPECT_EQ(log.events[0].settlementId, settlementId);
    EXPECT_EQ(log.events[0].targetSettlementId, brindle);
    EXPECT_EQ(log.events[0].year, 3);
}

TEST_F(SettlementTradeTest, GoodsTheStockLostSinceTheyWereChosenAreCutAtSending)
{
    struct ShrinkCase
    {
        const char* what;
        std::map<std::string, double> stock;
        std::map<std::string, int> sent;
    };
    // The pending load is 100 grain and 20 wool. A stock of 40.5 sends 40 and keeps 0.5, a stock
    // of 0.4 drops the grain from the load, and when no good is left nothing is sent at all.
    const ShrinkCase cases[] = {
        {"grain shrunk", {{"st_grain", 40.5}, {"st_wool", 37.9}}, {{"st_grain", 40}, {"st_wool", 20}}},
        {"grain gone", {{"st_grain", 0.4}, {"st_wool", 37.9}}, {{"st_wool", 20}}},
        {"nothing left", {{"st_grain", 0.0}, {"st_wool", 0.0}}, {}},
    };
    storeRoadToBrindle(5);
    for (const ShrinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        Caravan pending;
        pending.leader = static_cast<unsigned>(idleCooper);
        pending.targetRegion = kBrindleRegion;
        pending.goods = {{"st_grain", 100}, {"st_wool", 20}};
        for (const auto& [good, amount] : c.stock)
            setStock(good, amount);
        // Calls the sending function directly, without the screen, so the stock can shrink between
        // choosing and sending. It returns 0 when no caravan was formed.
        const unsigned id = sendCaravan(manager, settlementId, pending, brindle);
        EXPECT_EQ(id != 0, !c.sent.empty());
        if (id == 0)
            continue;
        EXPECT_EQ(caravanOf(id).goods, c.sent);
        for (const auto& [good, amount] : c.stock) {
            const auto taken = c.sent.find(good);
            // A dropped good stays in the stock as it was.
            EXPECT_NEAR(stockOf(good), amount - (taken == c.sent.end() ? 0 : taken->second), 1e-9) << good;
        }
        // The same person leads in each case, so the link to the caravan just sent is cleared
        // before the next one.
        member(idleCooper).caravan = 0;
    }
}

TEST_F(SettlementTradeTest, TheRepeatBoxReachesTheRegisteredCaravan)
{
    const unsigned id = registerCaravan({{"st_wool", 10}}, 0, true);
    const unsigned strangers = registerCaravan({{"st_wool", 10}}, 0, false);
    frameAt({0.0f, 0.0f});
    ASSERT_EQ(screen().caravanCheckboxes.count(strangers), 0u) << "a caravan the player did not send has no box";
    // The box is copied before the first click, as both clicks aim at the same place, and the id
    // must stay registered for it to exist.
    const Kelvane::Rect box = screen().caravanCheckboxes.at(id).bounds;
    frameAt(centre(box), kTradeLeftClick);
    EXPECT_TRUE(caravanOf(id).repeat);
    frameAt(centre(box), kTradeLeftClick);
    EXPECT_FALSE(caravanOf(id).repeat);
}

TEST_F(SettlementTradeTest, ProfitIsColouredByItsSign)
{
    // Each pair holds the coins and the colour type expected for a gain, for breaking even and for
    // a loss.
    const std::pair<int, int> cases[] = {{1, 3}, {0, 1}, {-1, 4}};
    for (const auto& [coins, colour] : cases)
        registerCaravan({}, coins, true);
    const std::vector<ShownText> shown = measuredFrame();
    for (const auto& [coins, colour] : cases) {
        // The colour is written into the text itself, so one comparison checks both the amount and
        // its colour.
        const std::string expected = "Value: " + colorText(std::to_string(coins), assets.getColor(colour).packed());
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const ShownText& t) { return t.text == expected; }))
            << expected;
    }
}

TEST_F(SettlementTradeTest, TheChooserListsReachableSettlementsBestFirstAndRefusesWhereThePlayerIsWanted)
{
    frameAt(centre(destinationButton(0)), kTradeLeftClick);
    DestinationChooser& chooser = screen().chooser;
    ASSERT_TRUE(chooser.open);
    ASSERT_EQ(chooser.candidates.size(), 2u);
    // Without goods the profit is the cost of the days: the nearest first.
    EXPECT_EQ(chooser.candidates[0].settlementId, dunmere);
    EXPECT_EQ(chooser.candidates[0].days, 3);
    // Three days at -200 each. Profits are kept in hundredths of a gold piece, so this stands for
    // a loss of 6 gold.
    EXPECT_EQ(chooser.candidates[0].profit, -600);
    EXPECT_EQ(chooser.candidates[1].settlementId, brindle);
    EXPECT_EQ(chooser.candidates[1].profit, -200 * chooser.candidates[1].days);

    // Row 1 is Dunmere, the first candidate. Hovering explains the refusal, and the click after it
    // must neither close the chooser nor set a choice.
    frameAt(centre(chooserRow(1)));
    EXPECT_TRUE(shows("Wanted here"));
    frameAt(centre(chooserRow(1)), kTradeLeftClick);
    EXPECT_TRUE(chooser.open) << "a settlement where the player is wanted cannot be chosen";
    EXPECT_EQ(chooser.chosen, -1);
    bool red = false;
    // The row under the pointer is tinted with this translucent red when its settlement refuses
    // the player.
    for (const Kelvane::QueuedQuad& quad : quadsOf(hudImage(1), 200.2f))
        red = red || quad.color == Kelvane::Color(137, 25, 25, 120);
    EXPECT_TRUE(red);

    frameAt(centre(chooserRow(2)), kTradeLeftClick);
    EXPECT_FALSE(chooser.open);
    EXPECT_EQ(chooser.chosen, brindle);
    const int days = chooser.candidates[1].days;
    EXPECT_EQ(chooser.days, days);

    // Reopened after the goods changed, the choice stands with its days refreshed.
    chooser.days = 99;
    screen().pendingCaravan.goods = {{"st_grain", 10}};
    frameAt(centre(destinationButton(0)), kTradeLeftClick);
    EXPECT_TRUE(chooser.open);
    // The choice is kept as a settlement id and not as a row number, so it holds even when other
    // goods change the order of the list.
    EXPECT_EQ(chooser.chosen, brindle);
    EXPECT_EQ(chooser.days, days);
}

TEST_F(SettlementTradeTest, TheChoosersHandleStopsShortOfItsRailsEnds)
{
    frameAt(centre(destinationButton(0)), kTradeLeftClick);
    DestinationChooser& chooser = screen().chooser;
    ASSERT_TRUE(chooser.open);
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::Scroll& bar = chooser.scroll;
    const float railTop = bar.bounds.y() + bar.bounds.height;
    // Two candidates need no scrolling, so a range is forced to give the handle a way to travel.
    bar.range = 100.0f;
    // A bar that starts at the top counts its offset down from the range, so its start is the full
    // range; the other kind starts at 0. Both branches put the handle at the upper end.
    bar.offset = bar.startsAtTop ? bar.range : 0.0f;
    bar.updateHandle();
    EXPECT_FLOAT_EQ(bar.handleRect.y() + bar.handleRect.height, railTop - std::floor(3.0f * s)) << "at the start";
    bar.offset = bar.startsAtTop ? 0.0f : bar.range;
    bar.updateHandle();
    // The gaps differ: 3 scale units at the upper end and 2 at the lower end, each cut to whole
    // pixels.
    EXPECT_FLOAT_EQ(bar.handleRect.y(), bar.bounds.y() + std::floor(2.0f * s)) << "at the end";
}

TEST_F(SettlementTradeTest, ChooserProfitsAreWholeGoldCutTowardsZero)
{
    DestinationChooser& chooser = screen().chooser;
    chooser.open = true;
    // The entries are settlement, profit and days, set by hand because drawing does not recompute
    // them. 199 hundredths become 1 gold, and -150 becomes -1, where rounding down would give -2.
    chooser.candidates = {{brindle, 199, 1}, {dunmere, -150, 2}};
    const std::vector<ShownText> shown = measuredFrame();
    std::vector<std::string> profits;
    for (const ShownText& text : shown)
        if (text.depth == 200.8f)
            profits.push_back(text.text);
    EXPECT_EQ(profits, (std::vector<std::string>{"Value", "1", "-1"}));
}

TEST_F(SettlementTradeTest, TheStockShowsWholeUnitsAndColoursPricesOnlyOnceADestinationIsChosen)
{
    // Grain, salt and wool in name order: 0.99 of dust is not shown, 1.0 of salt is.
    const std::vector<ShownText> shown = measuredFrame();
    std::vector<std::string> amounts;
    // Looks at one slot more than the three goods that should appear, so dust shown by mistake
    // would turn up as a fourth amount.
    for (int k = 0; k < 4; ++k)
        for (const ShownText& text : shown)
            if (text.depth == 20.8f && stockSlot(k).contains(centre(text.glyphs)))
                amounts.push_back(text.text);
    // Amounts are displayed rounded to the nearest unit, whereas loading a caravan cuts the
    // fraction.
    EXPECT_EQ(amounts, (std::vector<std::string>{"251", "1", "38"}));

    // Ore is plentiful here and missing in Brindle; flax the other way round.
    setStock("st_ore", 400.0);
    setStock("st_flax", 1.0);
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.getSettlement(settlementId).consumed = {{"st_ore", 1}, {"st_flax", 100}};
        factions.getSettlement(brindle).resources = {{"st_flax", 400.0}};
        factions.getSettlement(brindle).consumed = {{"st_flax", 1}, {"st_ore", 100}};
    }
    // Draws a new frame on each call, so a destination set in between takes effect. The depth is
    // that of the slot texts, which keeps the same colour elsewhere on the tab from counting.
    const auto coloured = [&](int type) {
        measuredFrame();
        const Kelvane::Color colour = assets.getColor(type);
        for (const Kelvane::QueuedQuad& quad : measured.queuedQuads())
            if (quad.color == colour && std::abs(quad.depth - 20.8f) < 0.01f)
                return true;
        return false;
    };
    EXPECT_FALSE(coloured(2));
    EXPECT_FALSE(coloured(4));
    screen().chooser.chosen = brindle;
    EXPECT_TRUE(coloured(2)) << "ore pays more there";
    EXPECT_TRUE(coloured(4)) << "flax pays less there";
}

TEST_F(SettlementTradeTest, ClickingThePickedGoodAgainDropsThePick)
{
    pickStock("st_wool");
    // Wool is the third good shown, after grain and salt, as the dust takes no slot.
    frameAt(centre(stockSlot(2)), kTradeLeftClick);
    EXPECT_TRUE(screen().pickedStockItem.empty());
}

TEST_F(SettlementTradeTest, TheUpgradeNeedsTheWholeCostAndEnoughAdults)
{
    struct UpgradeCase
    {
        const char* what;
        std::int64_t wealth;
        int children;
        bool upgrades;
    };
    // 12 in families and 2 in the company; children are not adults.
    const UpgradeCase cases[] = {{"exactly enough", 500, 3, true},
                                 {"a gold short", 499, 3, false},
                                 {"an adult short", 500, 4, false}};
    // Read once, before an upgrade changes the settlement, so that each case clicks the same
    // place.
    const Kelvane::Rect button = screen().upgradePictureArea();
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock guard(factions.lock);
            Faction& ashford = factions.getSettlement(settlementId);
            // The first case really upgrades the settlement, so the level is put back to give each
            // case the same start.
            ashford.level = 1;
            ashford.wealth = c.wealth;
            factions.getSettlementStatistics(settlementId).children = c.children;
        }
        frameAt(centre(button), kTradeLeftClick);
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        const Faction& ashford = std::as_const(factions).getSettlement(settlementId);
        EXPECT_EQ(ashford.level, c.upgrades ? 2 : 1);
        // An upgrade takes exactly the cost, 500 less 500, and a refused one must leave the gold
        // untouched.
        EXPECT_EQ(ashford.wealth, c.upgrades ? 0 : c.wealth);
    }
    {
        WorldReadLock guard(regionListLock());
        // The picture set by the successful first case; the two refused cases after it leave it
        // alone.
        EXPECT_EQ(map.worldRegions.getRegion(kSettlementRegion).siteTile, 6);
    }
    CompanyRegistry& companies = CompanyRegistry::instance();
    WorldReadLock companyGuard(companies.lock);
    EXPECT_EQ(companies.companies.size(), 1u) << "no second company";
}

TEST_F(SettlementTradeTest, AnUpgradeFoundsTheCompanyNamedAfterTheSettlement)
{
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        WorldWriteLock guard(companies.lock);
        // SetUp already gave Ashford a company, and an upgrade does not add a second one, so it
        // has to go before a founding can be seen.
        companies.reset();
    }
    setWealth(700);
    // The arguments are the settlement, the picture for its new level, and the pattern that
    // receives the settlement's name.
    ASSERT_TRUE(upgradeSettlement(settlementId, 6, "Guard of {}"));
    EXPECT_FALSE(upgradeSettlement(settlementId, 6, "Guard of {}")) << "no level 3 is defined";
    CompanyRegistry& companies = CompanyRegistry::instance();
    WorldReadLock guard(companies.lock);
    const Company& founded = std::as_const(companies).findCompanyOfSettlement(settlementId);
    EXPECT_EQ(founded.name, "Guard of Ashford");
    EXPECT_EQ(founded.kind, 2);
    EXPECT_EQ(founded.path, std::vector<int>{kSettlementRegion});
}

TEST_F(SettlementTradeTest, ACultureWithoutThePictureOfTheNextLevelShowsNoUpgrade)
{
    // Only level 1 keeps a picture. Together with the ample gold set next, this leaves the missing
    // picture as what holds the upgrade back.
    WorldDatabase::instance().setCulturePictures({{"human", {{5, 1}}}});
    setWealth(100000);
    for (int n = 0; n < 2; ++n)
        frameAt(centre(screen().upgradePictureArea()), kTradeLeftClick);
    EXPECT_TRUE(quadsOf(hudSheet(61), 20.4f).empty());
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    EXPECT_EQ(std::as_const(factions).getSettlement(settlementId).level, 1);
}

TEST_F(SettlementTradeTest, StatisticsGroupThousandsAndColourTheFoodByItsBalance)
{
    struct FoodCase
    {
        std::uint32_t produced, consumed;
        int colour;
    };
    // The stored food is the same in each case, so the colour can only follow the balance of the
    // day: type 3 for a surplus, 4 for a shortage and 1 when both are equal.
    const FoodCase cases[] = {{10, 5, 3}, {5, 10, 4}, {7, 7, 1}};
    setWealth(1234567);
    EXPECT_TRUE(shows("1,234,567"));
    for (const FoodCase& c : cases) {
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldWriteLock guard(factions.lock);
            FactionStatistics& statistics = factions.getSettlementStatistics(settlementId);
            statistics.availableFood = 4321;
            statistics.producedFood = c.produced;
            statistics.consumedFood = c.consumed;
        }
        EXPECT_EQ(colourOf("4,321"), assets.getColor(c.colour)) << c.produced << " made, " << c.consumed << " eaten";
    }
}

TEST_F(SettlementTradeTest, TheWealthTooltipCountsColoniesAndUpgradesAsOtherAndAddsEveryBalance)
{
    setWealth(1234567);
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        FactionStatistics& statistics = factions.getSettlementStatistics(settlementId);
        statistics.conversionDays = 30;
        // The tooltip adds colonies and upgrades to one figure, -40 - 500 = -540, and the total is
        // 1000 + 2000 - 300 - 540 = 2160.
        statistics.wealthTaxes = 1000;
        statistics.wealthSales = 2000;
        statistics.wealthWages = -300;
        statistics.wealthColonize = -40;
        statistics.wealthUpgrade = -500;
    }
    // Stays negative if the wealth text is not found, and the assertion below then stops the test
    // before it hovers over nothing.
    glm::vec2 onWealth{-1.0f, -1.0f};
    for (const ShownText& shown : measuredFrame())
        if (shown.text == "1,234,567")
            onWealth = centre(shown.area);
    ASSERT_GE(onWealth.x, 0.0f);
    frameAt(onWealth);
    bool told = false;
    for (const ShownText& shown : measuredFrame())
        told = told || shown.text.find("30 1,000 2,000 -300 -540 2,160") != std::string::npos;
    EXPECT_TRUE(told) << "days, taxes, resources, wages, other, in all";
}

TEST_F(SettlementTradeTest, CompanyPlacesAreStaffedSwappedAndEmptied)
{
    const auto companyFrames = [&] {
        std::vector<Kelvane::QueuedQuad> frames;
        const Kelvane::Rect& inner = screen().panel(SettlementPanelId::Companies).inner;
        for (const Kelvane::QueuedQuad& quad : quadsOf(hudSheet(30), 20.5f))
            if (inner.contains(centre(quad.destination)))
                frames.push_back(quad);
        return frames;
    };
    frameAt({0.0f, 0.0f});
    // Barracks: its worker and two free places; tower: one free place; then the two idle members.
    std::vector<Kelvane::QueuedQuad> frames = companyFrames();
    // Three barracks places, one tower place and two idle members. The quads come in this drawing
    // order, so index 0 is the worker and 1 and 2 are the free places.
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(tileOf(frames[1], 30), 10);
    EXPECT_EQ(tileOf(frames[2], 30), 10);

    // With a member picked, free places change from tile 10 to 16 to invite a drop, and the one
    // under the pointer to 19.
    screen().pickedPerson = guardIdle;
    frameAt(centre(frames[1].destination));
    frames = companyFrames();
    EXPECT_EQ(tileOf(frames[1], 30), 19) << "the place under the pointer";
    EXPECT_EQ(tileOf(frames[2], 30), 16);

    // Swap: the picked member takes the worker's place.
    frameAt(centre(frames[0].destination), kTradeLeftClick);
    EXPECT_EQ(workersOf(kBarracks), (std::set<unsigned>{static_cast<unsigned>(guardIdle)}));
    // The displaced worker loses the workplace but stays in the company, and the pick is used up.
    EXPECT_EQ(member(guardWorker).workplace, Member::noneId);
    EXPECT_EQ(screen().pickedPerson, 0);

    // The worker left the members grid for the barracks; the one who left it is back in the grid.
    frameAt({0.0f, 0.0f});
    frames = companyFrames();
    // The count is unchanged, because the two members only traded places between the barracks and
    // the grid.
    ASSERT_EQ(frames.size(), 6u);
    frameAt(centre(frames[0].destination), kTradeRightClick);
    EXPECT_TRUE(workersOf(kBarracks).empty());
    EXPECT_EQ(member(guardIdle).workplace, Member::noneId);
}

TEST_F(SettlementTradeTest, ASettlementWithoutCompanyShowsOnlyTheMembersTitle)
{
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        WorldWriteLock guard(companies.lock);
        companies.reset();
    }
    frameAt({0.0f, 0.0f});
    const Kelvane::Rect& inner = screen().panel(SettlementPanelId::Companies).inner;
    // The same sheet and depth also serve other panels, so the test checks that no frame lies in
    // this one rather than that none exists.
    for (const Kelvane::QueuedQuad& quad : quadsOf(hudSheet(30), 20.5f))
        EXPECT_FALSE(inner.contains(centre(quad.destination)));
    EXPECT_TRUE(shows("Members"));
}

TEST_F(SettlementTradeTest, EveryWindowSizeKeepsTradeTextsInsideTheirPanelsCellsAndBoxes)
{
    // Long numbers here and in the settlement's wealth make the texts wide, which is when they are
    // most likely to leave their boxes.
    registerCaravan({{"st_wool", 10}, {"st_grain", 100}}, 12345, true);
    screen().pendingCaravan.goods = {{"st_grain", 100}};
    screen().chooser.chosen = brindle;
    setWealth(1234567);
    for (const auto& [id, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        // The chooser is opened at the end of each pass and has to be shut again, so that the tab
        // is first measured without it.
        screen().chooser.open = false;
        measuredFrame();
        SettlementScreen& tab = screen();
        std::vector<ShownText> caravanTexts, companyTexts, statisticTexts;
        // The drawing depth sorts the texts by origin: 20.6 for the caravan rows and 20.4 for the
        // statistics. Texts without glyphs are left out, as they have no area to fit.
        for (const ShownText& text : measured.shown) {
            if (text.depth == 20.6f)
                caravanTexts.push_back(text);
            else if (text.text == "Members")
                companyTexts.push_back(text);
            else if (text.depth == 20.4f && text.glyphs.width > 0.0f)
                statisticTexts.push_back(text);
        }
        ASSERT_FALSE(caravanTexts.empty());
        const Kelvane::Rect& caravans = tab.panel(SettlementPanelId::Caravans).inner;
        for (const ShownText& text : caravanTexts)
            EXPECT_TRUE(layoutInside(text.area, caravans)) << text.text << " at " << layoutRectText(text.area);
        ASSERT_EQ(companyTexts.size(), 1u);
        EXPECT_TRUE(layoutInside(companyTexts[0].area, tab.panel(SettlementPanelId::Companies).inner));
        std::vector<Kelvane::Rect> boxes;
        for (const Kelvane::QueuedQuad& quad : measured.queuedQuads())
            if (quad.texture == hudImage(144) && quad.depth == 20.3f)
                boxes.push_back(quad.destination);
        // Exact counts keep the containment check honest, since a loop over too few texts would
        // pass without testing anything.
        ASSERT_EQ(boxes.size(), 4u);
        ASSERT_EQ(statisticTexts.size(), 4u);
        for (const ShownText& text : statisticTexts)
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                                    [&](const Kelvane::Rect& box) { return layoutInside(text.area, box); }))
                << text.text << " at " << layoutRectText(text.area);

        // Opening the chooser by its flag skips the click that would fill the list, so the
        // candidates are computed by hand.
        tab.chooser.computeCandidates(kSettlementRegion, tab.pendingCaravan.goods);
        tab.chooser.open = true;
        measuredFrame();
        std::vector<Kelvane::Rect> cells;
        for (const Kelvane::QueuedQuad& quad : measured.queuedQuads())
            if (quad.texture == hudImage(147) && quad.depth == 200.3f)
                cells.push_back(quad.destination);
        int chooserTexts = 0;
        for (const ShownText& text : measured.shown) {
            if (text.depth != 200.4f && text.depth != 200.8f)
                continue;
            ++chooserTexts;
            EXPECT_TRUE(std::any_of(cells.begin(), cells.end(),
                                    [&](const Kelvane::Rect& cell) { return layoutInside(text.area, cell); }))
                << text.text << " at " << layoutRectText(text.area);
        }
        // Three heading cells plus two settlements with three cells each.
        EXPECT_EQ(chooserTexts, 9) << "the head and two rows of three cells";
    }
    screen().chooser.open = false;
}

} // namespace

// A portrait partly scrolled out of its panel shows the part still inside, as its frame does, in the
// families' and the company's grids.
TEST_F(SettlementTradeTest, APortraitPartlyScrolledOutShowsThePartStillInItsPanel)
{
    // A texture id of its own lets the quad search find portraits and nothing else.
    constexpr std::uint32_t faceTexture = 7171;
    assets.portraitPartTileSheets["st_face"] = Kelvane::TileSheet(namedTexture(faceTexture, 64, 64), 4, 4);
    assets.uiImages[146] = namedTexture(hudImage(146), 16, 16);
    std::vector<int> people{smith, soldier, idleMiller, idleCooper, guardWorker, guardIdle, guardIdle2};
    {
        // Enough people in both grids for their panels to scroll.
        FactionRegistry& factions = FactionRegistry::instance();
        CompanyRegistry& companies = CompanyRegistry::instance();
        WorldLockSet locks{{companies.lock, LockMode::Exclusive}, {factions.lock, LockMode::Exclusive}};
        for (int n = 0; n < 120; ++n) {
            people.push_back(addPerson(coopers, 0, 0));
            const int guard = addPerson(thatchers, 0, companyId);
            companies.getCompany(companyId).members.insert(static_cast<unsigned>(guard));
            people.push_back(guard);
        }
    }
    // Each person gets the same single layer, so a portrait is drawn as one quad and can be
    // measured directly.
    for (int person : people)
        manager.getComponent<Glyph>(person).layers = {PortraitLayer{0, "st_face", Kelvane::WHITE, 1}};
    for (const SettlementPanelId id : {SettlementPanelId::Families, SettlementPanelId::Companies}) {
        SCOPED_TRACE(id == SettlementPanelId::Families ? "families" : "company");
        const Kelvane::Rect& inner = screen().panel(id).inner;
        const float top = inner.y() + inner.height;
        // Collects the portraits that overlap the panel even slightly. One that is drawn past the
        // edge is therefore kept and fails the containment check, rather than being filtered out.
        const auto faces = [&] {
            std::vector<Kelvane::Rect> found;
            for (const Kelvane::QueuedQuad& quad : quadsIn(faceTexture, 0.0f, 100.0f))
                if (quad.destination.x() < inner.x() + inner.width && inner.x() < quad.destination.x() + quad.destination.width &&
                    quad.destination.y() < top && inner.y() < quad.destination.y() + quad.destination.height)
                    found.push_back(quad.destination);
            return found;
        };
        frameAt({0.0f, 0.0f});
        frameAt({0.0f, 0.0f});
        const std::vector<Kelvane::Rect> whole = faces();
        ASSERT_FALSE(whole.empty());
        const Kelvane::Rect highest = *std::max_element(whole.begin(), whole.end(), [](const auto& a, const auto& b) {
            return a.y() + a.height < b.y() + b.height;
        });
        // Half of the highest portrait moves above the panel's top edge.
        const float shift = std::floor(top - highest.y() - highest.height / 2.0f);
        Kelvane::Scroll& scroll = screen().panelScroll(id);
        // Without this much room to scroll the portrait could not reach the edge, and the check
        // below would fail for the wrong reason.
        ASSERT_GE(scroll.range, shift);
        // As the offset of a bar that starts at the top runs down from its range, moving the
        // content up means subtracting.
        scroll.offset = scroll.startsAtTop ? scroll.range - shift : shift;
        frameAt({0.0f, 0.0f});
        const std::vector<Kelvane::Rect> shown = faces();
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const Kelvane::Rect& face) {
            // A cut portrait ends at the panel's edge to within a pixel and is shorter than a
            // whole one. A portrait that vanished altogether or was drawn uncut would not pass.
            return std::abs(face.y() + face.height - top) < 1.0f && face.height > 0.0f &&
                   face.height < highest.height;
        })) << "the cut portrait shows its lower part up to the panel's top";
        for (const Kelvane::Rect& face : shown)
            EXPECT_TRUE(layoutInside(face, inner)) << layoutRectText(face);
        // Returns the panel to its starting position before the next one is examined.
        scroll.offset = scroll.startsAtTop ? scroll.range : 0.0f;
    }
    // These two assets were added by this test and not by SetUp, so they are removed here.
    assets.portraitPartTileSheets.erase("st_face");
    assets.uiImages.erase(146);
}
