// The knowledge tab over the menu's hand-made world: the beings list and its marks, a being's page
// and its place link, the settlements list, a settlement's page, history and wanted list, and paying
// a bounty off.

#include "ui/knowledge/KnowledgeScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "Kelvane/widgets/LinkEventRegistry.h"
#include "components/Bounty.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/KnownByPlayer.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Relations.h"
#include "components/Position2D.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "SourceTree.h"
#include "ui/frontend/PageLayout.h"
#include "ui/menu/MenuTestSupport.h"

namespace {

// Drives the knowledge tab of a menu over a small hand-made world and checks both its state and
// what it draws. A test changes entities or registries, runs frames through frameAt with a pointer
// and sometimes a click, then reads the screen's rows, scrolls and selection. Texts and boxes are
// found by content, texture and depth, either in the queue of the last frame or in a new frame on
// the measuring renderer. Many registries and tables are shared by the whole run, so fixtures and
// tests clear what they put there. y grows upwards throughout.
constexpr std::uint32_t kKnowledgeClick = Kelvane::LEFT_MOUSE_BUTTON;

// Kept for the whole run: the link registry cannot let a listener go.
struct RecordedLinks : Kelvane::LinkEventListener
{
    void onLink(const std::string& target) override { targets.push_back(target); }
    std::vector<std::string> targets;
};

// The first call makes the listener and registers it for "worldMap"; later calls return the same
// one. Its targets pile up over the run, so a test compares their number before and after a click.
RecordedLinks& recordedLinks()
{
    static RecordedLinks* links = [] {
        auto* made = new RecordedLinks();
        LinkEventRegistry::instance().addListener("worldMap", made);
        return made;
    }();
    return *links;
}

class KnowledgeScreenTest : public MenuTest
{
  protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Each image gets a texture id of its own, by which the tests find its quads in the queue.
        for (int image : knowledgeImages())
            assets.uiImages[image] = namedTexture(hudImage(image), 16, 12);
        const std::pair<int, const char*> texts[] = {
            {100, "Unknown"}, {402, "Beings"}, {403, "Settlements"}, {637, "Search beings"},
            {646, "Search settlements"}, {575, "Mark"}, {143, "{} ({} {}) born {}/{}, died {}/{} aged {}."},
            {336, "{} ({} {}) born {}/{}, aged {}."}, {468, "Occupation"}, {602, "Wanderer"}, {648, "Company"},
            {508, "Works at"}, {475, "Place"}, {509, "Life"}, {413, "{}|{}|{}|{}|{}|{}"}, {448, "Unclaimed"},
            {530, "Your own settlement"}, {544, "WANTED"}, {545, "for crimes"}, {546, "Crimes: {}"},
            {547, "Pay"}, {548, "Cannot be paid"}, {570, "Go there to pay"}, {550, "Wanted here"},
            {592, "Famine"}, {798, "No one is wanted here."}};
        // Messages are looked up by index and the highest id above is 798, so at least 799 places
        // are needed. The larger of the two sizes is taken so that the table is never cut short.
        messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 799));
        for (const auto& [id, text] : texts)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(200, 200, 200, 255), 0);
        messages.genders = {{0, "Any"}, {1, "Male"}, {2, "Female"}};
        messages.biomes = {{0, "Grassland"}};
        messages.componentTypeNames = {{8, "Bounty"}, {15, "Crafter"}, {54, "Relations"}, {61, "Skills"}};
        messages.crimes = {{1, "Theft"}, {5, "Murder"}};
        messages.historyEvents = {{2, "::name died."}, {5, "A caravan left ::settlement for ::settlement_target."},
                                  {12, "::name met ::related_entity."}};
        {
            // The log is one for the whole run, so events left by an earlier test would turn up in
            // these histories. The block gives the lock back before the frame below is drawn.
            HistoryEventLog& log = HistoryEventLog::instance();
            WorldWriteLock guard(log.lock);
            log.reset();
        }
        // The player is listed like any other known being, under the name Wend. The list tests
        // count on this row.
        manager.getOrAdd<Name>(player) = Name("", "Wend", "Wend", "", "");
        manager.getOrAdd<Persona>(player);
        manager.getOrAdd<KnownByPlayer>(player);
        manager.getOrAdd<Equipment>(player);
        playerState().state = PlayerState::WorldMapView;
        menu->currentTab = static_cast<int>(GameMenuTab::Knowledge);
        // One frame with the tab open, so that the screen has its panels and lists before a test
        // reads or changes them.
        frameAt({0.0f, 0.0f});
    }

    void TearDown() override
    {
        {
            HistoryEventLog& log = HistoryEventLog::instance();
            WorldWriteLock guard(log.lock);
            log.reset();
        }
        // The message tables are emptied again because they outlive the test. The base fixture is
        // torn down last, after its extra images are gone.
        messages.historyEvents.clear();
        messages.crimes.clear();
        messages.componentTypeNames.clear();
        messages.biomes.clear();
        messages.genders.clear();
        for (int image : knowledgeImages())
            assets.uiImages.erase(image);
        MenuTest::TearDown();
    }

    // Both SetUp and TearDown go through this list, so an image added here is also removed.
    static std::vector<int> knowledgeImages() { return {1, 6, 23, 147, 155, 156, 157, 167}; }

    // The cast is unchecked and holds only as long as the Knowledge index of the menu is a
    // KnowledgeScreen.
    KnowledgeScreen& screen() { return static_cast<KnowledgeScreen&>(menu->tab(static_cast<int>(GameMenuTab::Knowledge))); }

    // Runs one whole frame with the pointer at a place. A key is pressed before the frame and
    // released after it, so each call with a key counts as one new click and not as a button held
    // down.
    void frameAt(glm::vec2 at, std::uint32_t key = 0)
    {
        nextFrame();
        pointAt(at);
        if (key != 0)
            input.pressKey(key);
        frame();
        if (key != 0)
            input.releaseKey(key);
    }

    // Makes a being with the three components the list asks for: Name, Persona and KnownByPlayer.
    // The screen's list does not follow by itself in these tests; they call rebuildBeings where
    // they need the new rows.
    int knownBeing(const std::string& name, bool marked = false, int birthYear = 1, int birthDay = 1)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("", name, name, "", ""));
        Persona persona;
        persona.birthYear = birthYear;
        persona.birthDay = birthDay;
        persona.occupation = "Smith";
        manager.addComponent(entity, persona);
        KnownByPlayer known;
        known.known = marked;
        manager.addComponent(entity, known);
        return entity;
    }

    int addSettlement(const std::string& name, int region = 50)
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        // The id is copied out while the lock is held, since the returned settlement belongs to
        // the registry.
        return factions.createSettlement(name, region, 0, "human").id;
    }

    // The texts of the last frame drawn on the measuring renderer that hold `part`.
    std::vector<ShownText> shownWith(const std::string& part)
    {
        std::vector<ShownText> found;
        // Each call draws a new frame, so it sees changes made just before. The match is on a part
        // of the text, so a short search such as a number can also hit other texts.
        for (const ShownText& shown : measuredFrame())
            if (shown.text.find(part) != std::string::npos)
                found.push_back(shown);
        return found;
    }

    std::vector<std::string> rowNames(const std::vector<std::string>& names)
    {
        std::vector<ShownText> rows;
        // A name can be drawn elsewhere too, as in the title of the right panel. Only whole
        // matches at the row depth of 20.3 with their middle in the left panel count as rows.
        for (const ShownText& shown : measuredFrame())
            if (std::find(names.begin(), names.end(), shown.text) != names.end() && shown.depth > 20.29f &&
                shown.depth < 20.31f && screen().leftPanel.contains(shown.area.center()))
                rows.push_back(shown);
        // A larger y is higher on the screen, so this sorts the rows from top to bottom.
        std::sort(rows.begin(), rows.end(), [](const ShownText& a, const ShownText& b) { return a.area.y() > b.area.y(); });
        std::vector<std::string> texts;
        for (const ShownText& row : rows)
            texts.push_back(row.text);
        return texts;
    }

    // Room for `rows` rows of beings (row pitch 60 at scale 3).
    void beingRowsRoom(int rows) { screen().leftPanel.height = 84.0f + 60.0f * static_cast<float>(rows); }
    // A row of settlements takes 40 pixels and the rest of the panel 84, so room for eight rows is
    // 84 + 320 = 404.
    void settlementRowsRoom(int rows) { screen().leftPanel.height = 84.0f + 40.0f * static_cast<float>(rows); }

    void showSettlement(int id, KnowledgeSubTab tab)
    {
        screen().switchPage(KnowledgePage::Settlements);
        screen().selectSettlement(id);
        // The sub-tab is set last because selecting a settlement can change it: a click on a row
        // opens History.
        screen().subTab = static_cast<int>(tab);
    }
};

TEST_F(KnowledgeScreenTest, MarkedBeingsComeFirstAndTheListScrollsByRows)
{
    manager.getComponent<KnownByPlayer>(player).known = true;
    knownBeing("Bea", true);
    for (const char* name : {"Cid", "Dan", "Eve"})
        knownBeing(name);
    // The beings were made after the first frame, so the list is built again before its rows are
    // counted.
    screen().rebuildBeings("");
    beingRowsRoom(4);
    frameAt({0.0f, 0.0f});
    const std::vector<std::string> all{"Wend", "Bea", "Cid", "Dan", "Eve"};
    // The scroll counts in rows: five beings with room for four leave a range of 1.
    EXPECT_EQ(screen().listScroll.range, 1.0f);
    EXPECT_EQ(rowNames(all), (std::vector<std::string>{"Bea", "Wend", "Cid", "Dan"}));
    // Offset 0 is the end of the list, not its start, so the first row, Bea, drops out and Eve
    // comes in.
    screen().listScroll.offset = 0.0f;
    EXPECT_EQ(rowNames(all), (std::vector<std::string>{"Wend", "Cid", "Dan", "Eve"}));
}

TEST_F(KnowledgeScreenTest, AFlippedMarkRegroupsTheBeingAndDoesNotSelectIt)
{
    const int cid = knownBeing("Cid");
    screen().rebuildBeings("");
    frameAt({0.0f, 0.0f});
    // Cid and the player's own row, both unmarked and so in the order of their names.
    ASSERT_EQ(screen().drawnRows.size(), 2u);
    // Copied, because the next frame fills drawnRows again.
    const Kelvane::Rect row = screen().drawnRows[0];
    const float s = 3.0f;
    // The mark is a square of ten units at the row's right end, centred in its height. Five units,
    // 15 pixels at scale 3, lead from its corner to its middle.
    const glm::vec2 mark(std::floor(row.x() + row.width - 10.0f * s) + 5.0f * s, std::floor(row.y() + row.height / 2.0f - 5.0f * s) + 5.0f * s);
    frameAt(mark, kKnowledgeClick);
    EXPECT_TRUE(manager.getComponent<KnownByPlayer>(cid).known);
    // The mark takes the click for itself: the being moves to the other group, but its page does
    // not open.
    EXPECT_EQ(screen().selectedBeing, 0u);
    EXPECT_EQ(screen().beings.marked.count("cid"), 1u);
    // The same row clicked near its left end, away from the mark, does select.
    frameAt({row.x() + 20.0f, row.y() + 5.0f}, kKnowledgeClick);
    EXPECT_NE(screen().selectedBeing, 0u);
    EXPECT_EQ(sounds.back(), 33);
}

TEST_F(KnowledgeScreenTest, ABeingsPageTellsItsLifeAgeAndOccupation)
{
    // The clock stands at year 3, day 10.
    struct Case
    {
        int birthYear;
        int birthDay;
        bool dead;
        const char* expected;
    };
    // A year is counted only once the birthday is reached: on day 10 of year 3, a birth on day 10
    // of year 1 gives 2 and one on day 11 gives 1. For the dead the day of death takes the clock's
    // place: day 11 of year 2 gives exactly 1.
    const Case cases[] = {
        {1, 10, false, "Ada (Any ) born 10/1, aged 2."},
        {1, 11, false, "Ada (Any ) born 11/1, aged 1."},
        {1, 11, true, "Ada (Any ) born 11/1, died 11/2 aged 1."},
    };
    const int ada = knownBeing("Ada");
    manager.addComponent(ada, Position2D({1, 1, 0}, 10));
    for (const Case& c : cases) {
        Persona& persona = manager.getComponent<Persona>(ada);
        persona.birthYear = c.birthYear;
        persona.birthDay = c.birthDay;
        persona.dead = c.dead;
        // value2 and value3 are the year and the day of death. They are set for the living too,
        // where they must not show.
        persona.value2 = 2;
        persona.value3 = 11;
        screen().selectBeing(static_cast<unsigned>(ada));
        EXPECT_EQ(shownWith(c.expected).size(), 1u) << c.expected;
        // The place is told only of the living, although the dead being keeps its Position2D.
        EXPECT_EQ(shownWith("Place").size(), c.dead ? 0u : 1u) << c.expected;
        EXPECT_EQ(shownWith("Occupation: Smith").size(), 1u) << c.expected;
    }
    screen().selectBeing(static_cast<unsigned>(player));
    EXPECT_EQ(shownWith("Occupation: Wanderer").size(), 1u);
}

TEST_F(KnowledgeScreenTest, AMembersCompanyIsLabelledACompanyAndItsWorkplaceOnlyWithoutOne)
{
    unsigned company = 0;
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        WorldWriteLock guard(companies.lock);
        // The company registry is shared by the run, so it is emptied before use and again at the
        // end of the test.
        companies.reset();
        company = companies.createCompany("Guard of Ost").id;
    }
    const int ada = knownBeing("Ada");
    Member member;
    member.company = company;
    manager.addComponent(ada, member);
    screen().selectBeing(static_cast<unsigned>(ada));
    // The settlement tab's title ("Settlement", from the menu's texts) is not the company's label.
    EXPECT_EQ(shownWith("Company: Guard of Ost").size(), 1u);
    EXPECT_TRUE(shownWith("Settlement: ").empty());
    // Company 0 means none, and the whole line goes, label included.
    manager.getComponent<Member>(ada).company = 0;
    frameAt({0.0f, 0.0f});
    EXPECT_TRUE(shownWith("Company: ").empty());
    CompanyRegistry& companies = CompanyRegistry::instance();
    // This lock is held to the end of the test, so no frame may be drawn after it.
    WorldWriteLock guard(companies.lock);
    companies.reset();
}

TEST_F(KnowledgeScreenTest, APlaceLinkNamesTheRegionAndIsTheOnlyLink)
{
    // A name that tries to open a web page stays text.
    const int ada = knownBeing("[link=webLink@https://example.com]Ada[/link]");
    manager.addComponent(ada, Position2D({1, 1, 0}, 12));
    screen().selectBeing(static_cast<unsigned>(ada));
    frameAt({0.0f, 0.0f});
    // Exactly one link: the markup in the being's name must not have made a second one.
    ASSERT_EQ(screen().links.size(), 1u);
    EXPECT_EQ(screen().links[0].linkText, "worldMap@3,1");
    EXPECT_EQ(shownWith("Place: Grassland").size(), 1u);
    ASSERT_FALSE(screen().links[0].rects.empty());
    const std::size_t before = recordedLinks().targets.size();
    // The click goes to the middle of the link's first rectangle, where the last frame drew it.
    frameAt(screen().links[0].rects[0].center(), kKnowledgeClick);
    ASSERT_EQ(recordedLinks().targets.size(), before + 1);
    // The listener gets only what follows the "@"; the part before it, "worldMap", chose the
    // listener.
    EXPECT_EQ(recordedLinks().targets.back(), "3,1");
}

// How light a tile of one of the core mod's button sheets looks on the screen: the mean luminance of its
// pixels. The screen counts a sheet's rows from the bottom of its picture.
double coreTileLightness(const std::string& file, int columns, int rows, int tile)
{
    const std::string path = (sourceRoot() / "data/mods/core_2/assets/gfx/sheets" / file).string();
    // The surfaces free themselves on every way out, the early return after a failed load
    // included.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
    EXPECT_NE(loaded, nullptr) << path;
    if (loaded == nullptr)
        return 0.0;
    // Converted so that each pixel is four bytes in the order red, green, blue, alpha, whatever
    // the picture's own format. The sum below relies on that order.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    const int w = rgba->w / columns;
    const int h = rgba->h / rows;
    const int left = (tile % columns) * w;
    // Tile rows count from the bottom and pixel rows from the top. In a sheet of 4 by 3, tile 5 is
    // in column 1 and row 1, so it starts at (3 - 1 - 1) * h = h, while tile 0 starts at 2 * h.
    const int top = (rows - 1 - tile / columns) * h;
    double sum = 0.0;
    int counted = 0;
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    // Only the middle half of the tile in each direction is measured, which leaves its border out
    // of the mean.
    for (int y = top + h / 4; y < top + 3 * h / 4; ++y)
        for (int x = left + w / 4; x < left + 3 * w / 4; ++x) {
            // Rows are stepped by the pitch, as a surface's rows may be padded beyond four bytes a
            // pixel.
            const std::uint8_t* p = pixels + y * rgba->pitch + x * 4;
            sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            ++counted;
        }
    // A tile too small to have a middle half gives 0 and not a division by zero.
    return counted > 0 ? sum / counted : 0.0;
}

// The tiles of a fixture sheet drawn at a depth, left to right.
std::vector<int> tilesLeftToRight(const std::vector<Kelvane::QueuedQuad>& quads, const Kelvane::TileSheet& sheet)
{
    std::vector<Kelvane::QueuedQuad> sorted = quads;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.destination.x() < b.destination.x(); });
    std::vector<int> tiles;
    for (const Kelvane::QueuedQuad& quad : sorted)
        for (int tile = 0; tile < 16; ++tile) {
            const Kelvane::Rect uv = sheet.tileUv(tile);
            // The texture corners are compared with a small tolerance. A quad that fits none of
            // the 16 tiles is left out, so callers check the number of tiles before they index the
            // result.
            if (std::abs(uv.x() - quad.uv.x()) < 1e-4f && std::abs(uv.y() - quad.uv.y()) < 1e-4f) {
                tiles.push_back(tile);
                break;
            }
        }
    return tiles;
}

// The page tab and the sub-tab of what the screen shows are the lit ones, the others darker.
TEST_F(KnowledgeScreenTest, TheTabsOfWhatIsShownAreLit)
{
    showSettlement(settlementId, KnowledgeSubTab::History);
    frameAt({0.0f, 0.0f});
    // The tile numbers are read from the fixture's sheets and then looked up in the core mod's
    // real pictures. The test therefore holds only while both use the same numbering.
    const std::vector<int> pages = tilesLeftToRight(quadsIn(hudSheet(31), 20.199f, 20.201f), assets.getTileSheet(31));
    ASSERT_EQ(pages.size(), 2u);
    // The settlements page is open, so the right one of the two page tabs has to be the lighter.
    EXPECT_GT(coreTileLightness("buttons2.png", 4, 3, pages[1]), coreTileLightness("buttons2.png", 4, 3, pages[0]))
        << "the settlements tab " << pages[1] << ", the beings tab " << pages[0];
    const std::vector<int> subTabs = tilesLeftToRight(quadsIn(hudSheet(30), 23.199f, 23.201f), assets.getTileSheet(30));
    ASSERT_EQ(subTabs.size(), 2u);
    // History is the open sub-tab, so here the left button has to be the lighter.
    EXPECT_GT(coreTileLightness("buttons.png", 5, 4, subTabs[0]), coreTileLightness("buttons.png", 5, 4, subTabs[1]))
        << "the history button " << subTabs[0] << ", the wanted button " << subTabs[1];
}

TEST_F(KnowledgeScreenTest, SubTabButtonsFollowTheComponentsTheBeingHas)
{
    const int crafter = knownBeing("Ada");
    // Crafter brings the recipes button. The relations button is there although the being has no
    // Relations component, and without skills there is no skills button.
    manager.addComponent(crafter, Crafter());
    screen().selectBeing(static_cast<unsigned>(crafter));
    const std::vector<ShownText> relations = shownWith("Relations");
    const std::vector<ShownText> recipes = shownWith("Crafter");
    ASSERT_FALSE(relations.empty());
    ASSERT_FALSE(recipes.empty());
    // Slot 1, beside the relations button: one button width and a gap to its right.
    const float s = 3.0f;
    // One button of 55 units and a gap of 3 at scale 3: 165 + 9 = 174 pixels between the two
    // middles.
    EXPECT_FLOAT_EQ(recipes[0].area.center().x - relations[0].area.center().x, 3.0f * s + std::floor(55.0f * s));
    EXPECT_TRUE(shownWith("Skills").empty());
}

TEST_F(KnowledgeScreenTest, RelationsAreGroupedByKindInTheirOrderAndAClickOpensTheRelative)
{
    const std::pair<int, const char*> headings[] = {
        {408, "Spouse"}, {409, "children"}, {410, "Parents"}, {411, "Siblings"}, {412, "Late spouses"}};
    for (const auto& [id, text] : headings)
        messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(200, 200, 200, 255), 0);
    const int ada = knownBeing("Ada");
    const int bo = knownBeing("Bo");
    const int cid = knownBeing("Cid");
    const int nameless = manager.createEntity();
    // The two relatives get a glyph, so that each has a face to show in its frame.
    for (const int face : {bo, cid})
        manager.addComponent(face, Glyph({GlyphFrame{0, Kelvane::Color(220, 220, 220, 255), 0}}, false));
    Relations relations;
    // The kinds are stored in another order than the screen shows them. The nameless parent and
    // the 0 among the children stand for people who can no longer be shown.
    relations.relations = {{RelationKind::parents, {nameless}}, {RelationKind::spouse, {bo}}, {RelationKind::children, {cid, 0}}};
    manager.addComponent(ada, relations);
    screen().selectBeing(static_cast<unsigned>(ada));
    std::vector<ShownText> shown;
    // Headings lie at depth 20.4 and start near the panel's left edge, which separates them from
    // other texts at that depth.
    for (const ShownText& text : measuredFrame())
        if (text.depth > 20.39f && text.depth < 20.41f && text.area.x() < screen().rightPanel.x() + 100.0f)
            shown.push_back(text);
    std::sort(shown.begin(), shown.end(), [](const ShownText& a, const ShownText& b) { return a.area.y() > b.area.y(); });
    std::vector<std::string> order;
    for (const ShownText& text : shown)
        if (text.text == "Spouse" || text.text == "children" || text.text == "Parents")
            order.push_back(text.text);
    // A kind whose people all lost their names still shows its heading.
    EXPECT_EQ(order, (std::vector<std::string>{"Spouse", "children", "Parents"}));
    frameAt({0.0f, 0.0f});
    std::vector<Kelvane::Rect> frames;
    for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
        if (quad.texture == hudSheet(30) && quad.depth > 20.59f && quad.depth < 20.61f)
            frames.push_back(quad.destination);
    // Two frames for four stored relatives: the nameless one and the 0 get none.
    ASSERT_EQ(frames.size(), 2u);
    std::sort(frames.begin(), frames.end(), [](const Kelvane::Rect& a, const Kelvane::Rect& b) { return a.y() > b.y(); });
    // Sorted from the top, the second frame is the child's, as children come below the spouse.
    frameAt(frames[1].center(), kKnowledgeClick);
    EXPECT_EQ(screen().selectedBeing, static_cast<unsigned>(cid));
}

// Only recipes of items take a cell; a crafter who knows none says so in the box, which stood empty.
TEST_F(KnowledgeScreenTest, OnlyRecipesOfItemsTakeACell)
{
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 780));
    messages.messages[779] = Kelvane::TextLabel("Knows no recipe.", Kelvane::Color(200, 200, 200, 255), 0);
    EntityDatabase& entities = EntityDatabase::instance();
    // The sword has an item part and a recipe, while the plan has neither and can only be known,
    // not shown.
    entities.putDefinition({{"id", "kn_sword"}, {"name", "Sword"}, {"item", {{"image", 0}}}, {"craftable", {{"time", 30}}}});
    entities.putDefinition({{"id", "kn_plan"}, {"name", "Plan"}});
    struct Case
    {
        std::set<std::string> known;
        std::size_t cells;
        bool saysNone;
    };
    const Case cases[] = {{{"kn_plan", "kn_sword"}, 1, false}, {{"kn_plan"}, 0, true}, {{}, 0, true}};
    for (const Case& c : cases) {
        // A new being for each case, so the recipes of the case before cannot linger on it.
        const int ada = knownBeing("Ada");
        Crafter crafter;
        crafter.knownRecipes = c.known;
        manager.addComponent(ada, crafter);
        screen().selectBeing(static_cast<unsigned>(ada));
        // The sub-tab is set after the selection, so that the frame below draws the recipes
        // whatever the selection opened.
        screen().subTab = static_cast<int>(KnowledgeSubTab::Recipes);
        frameAt({0.0f, 0.0f});
        std::size_t cells = 0;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.texture == hudImage(6) && quad.depth > 20.39f && quad.depth < 20.41f)
                ++cells;
        EXPECT_EQ(cells, c.cells) << c.known.size();
        // The text and the cells exclude each other: knowing only the plan counts the same as
        // knowing nothing.
        EXPECT_EQ(shownWith("Knows no recipe.").size(), c.saysNone ? 1u : 0u) << c.known.size();
    }
}

TEST_F(KnowledgeScreenTest, TheHistoryLeavesOutEventsOfNamelessBeings)
{
    const int ada = knownBeing("Ada");
    const int bo = knownBeing("Bo");
    const int nameless = manager.createEntity();
    {
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldWriteLock guard(log.lock);
        // Three meetings: with a named being, with an entity that has no name, and with nobody at
        // all.
        for (const int other : {bo, nameless, 0}) {
            HistoryEvent event;
            event.kind = 12;
            event.subject = static_cast<unsigned>(ada);
            event.related = static_cast<unsigned>(other);
            log.addEvent(event);
        }
    }
    screen().selectBeing(static_cast<unsigned>(ada));
    frameAt({0.0f, 0.0f});
    // Only the event with the nameless entity is left out. The one with related 0 stays and reads
    // "Unknown" in place of a name.
    ASSERT_EQ(screen().historyRows.size(), 2u);
    EXPECT_EQ(screen().historyRows[0].sentence, "Ada met Bo.");
    EXPECT_EQ(screen().historyRows[1].sentence, "Ada met Unknown.");
    // A new event reaches the list at once.
    {
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldWriteLock guard(log.lock);
        HistoryEvent event;
        event.kind = 2;
        event.subject = static_cast<unsigned>(ada);
        log.addEvent(event);
    }
    // No new selection is made: the next frame alone has to notice that the log has grown.
    frameAt({0.0f, 0.0f});
    EXPECT_EQ(screen().historyRows.size(), 3u);
}

TEST_F(KnowledgeScreenTest, TheSettlementsListScrollsWhenLongerThanThePanel)
{
    for (const char* name : {"Brook", "Cairn", "Dale", "Elm"})
        addSettlement(name);
    screen().switchPage(KnowledgePage::Settlements);
    settlementRowsRoom(8);
    frameAt({0.0f, 0.0f});
    EXPECT_EQ(screen().listScroll.range, 0.0f);
    // Four new settlements and the one of the fixture make five, which fit into the room for
    // eight.
    EXPECT_EQ(screen().drawnRows.size(), 5u);
    for (const char* name : {"Fen", "Glen", "Holt", "Isle", "Jarl", "Kell", "Lea"})
        addSettlement(name);
    // The page is already open, so the seven added since need the list to be built again. There
    // are now 12, and 12 - 8 leaves a range of 4.
    screen().rebuildSettlements("");
    frameAt({0.0f, 0.0f});
    EXPECT_EQ(screen().listScroll.range, 4.0f);
    EXPECT_EQ(screen().drawnRows.size(), 8u);
    // The fixture's settlement, Ashford, comes first by name, and the list still stands at its
    // top.
    frameAt(screen().drawnRows[0].center(), kKnowledgeClick);
    EXPECT_EQ(screen().selectedSettlement, settlementId);
    EXPECT_EQ(screen().subTab, static_cast<int>(KnowledgeSubTab::History));
}

TEST_F(KnowledgeScreenTest, MarkersStandRightToLeftInTheirOrder)
{
    using M = SettlementMarker;
    struct Case
    {
        SettlementMarkerFacts facts;
        std::vector<SettlementMarker> markers;
    };
    // The first three flags bring their markers in this order, and one that is unset leaves no
    // gap. Famine needs the fourth flag and a last number below the limit: beside a 10, 999 still
    // shows it and 1000 does not. Without the flag even 0 shows nothing.
    const Case cases[] = {
        {{true, true, true, false, 10, 5000}, {M::PlayerHere, M::Wanted, M::Birthplace}},
        {{false, true, true, false, 10, 5000}, {M::Wanted, M::Birthplace}},
        {{false, false, false, true, 10, 999}, {M::Famine}},
        {{false, false, false, true, 10, 1000}, {}},
        {{false, false, false, false, 10, 0}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settlementMarkers(c.facts), c.markers);
}

TEST_F(KnowledgeScreenTest, TheDescriptionFillsGapsAndTheOwnSettlementHasItsOwnText)
{
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        // The leader is an entity without a name, so the description has to fill that place with
        // "Unknown".
        factions.getSettlement(settlementId).leader = static_cast<unsigned>(manager.createEntity());
    }
    showSettlement(settlementId, KnowledgeSubTab::History);
    const std::vector<ShownText> described = shownWith("|Unknown|Unclaimed|");
    ASSERT_EQ(described.size(), 1u);
    // The population the world map and the settlement tab show: 12 family members and 2 of its company, 3 children not.
    EXPECT_NE(described[0].text.find("|11|"), std::string::npos) << described[0].text;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        // Carrying the name of the player's faction is what makes the settlement the player's own,
        // and its text then replaces the description.
        factions.getSettlement(settlementId).race = factions.playerFactionName;
    }
    EXPECT_EQ(shownWith("Your own settlement").size(), 1u);
}

TEST_F(KnowledgeScreenTest, ASettlementsHistoryListsCaravansToItButNotDeathsInIt)
{
    const int other = addSettlement("Brook");
    const int ada = knownBeing("Ada");
    {
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldWriteLock guard(log.lock);
        HistoryEvent caravan;
        caravan.kind = 5;
        caravan.settlementId = other;
        // The settlement is only the caravan's target here; being either end is enough for the
        // event to be listed.
        caravan.targetSettlementId = settlementId;
        log.addEvent(caravan);
        HistoryEvent death;
        death.kind = 2;
        death.subject = static_cast<unsigned>(ada);
        // The death names the settlement too, yet it is left out of the settlement's list.
        death.settlementId = settlementId;
        log.addEvent(death);
    }
    showSettlement(settlementId, KnowledgeSubTab::History);
    frameAt({0.0f, 0.0f});
    ASSERT_EQ(screen().historyRows.size(), 1u);
    EXPECT_NE(screen().historyRows[0].sentence.find("A caravan left Brook"), std::string::npos);
}

// Declared early for the tests in between. Unnamed namespaces in one source file are the same
// namespace, so the definition further down is this very function.
std::vector<Kelvane::Rect> knowledgeQuads(const Kelvane::Renderer& renderer, std::uint32_t texture, float depth);

TEST_F(KnowledgeScreenTest, ASettlementsHistoryScrollsUntilItsLastEntryMeetsTheListsFoot)
{
    const int other = addSettlement("Brook");
    {
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldWriteLock guard(log.lock);
        // Forty entries are more than the panel holds, so there is a range to scroll through.
        for (int k = 0; k < 40; ++k) {
            HistoryEvent caravan;
            caravan.kind = 5;
            caravan.settlementId = other;
            caravan.targetSettlementId = settlementId;
            caravan.day = k;
            log.addEvent(caravan);
        }
    }
    showSettlement(settlementId, KnowledgeSubTab::History);
    frameAt({0.0f, 0.0f});
    Kelvane::Scroll& bar = screen().rightScroll;
    ASSERT_GT(bar.range, 0.0f);
    // The end of the list is offset 0 for a bar that starts at the top and the full range for the
    // other kind.
    bar.offset = bar.startsAtTop ? 0.0f : bar.range;
    frameAt({0.0f, 0.0f});
    const std::vector<Kelvane::Rect> frames = knowledgeQuads(renderer, hudSheet(30), 20.3f);
    const std::vector<Kelvane::Rect> boxes = knowledgeQuads(renderer, hudImage(147), 20.4f);
    ASSERT_FALSE(frames.empty());
    ASSERT_FALSE(boxes.empty());
    // With y growing upwards, the last entry is the box with the smallest y.
    float lowest = boxes.front().y();
    for (const Kelvane::Rect& box : boxes)
        lowest = std::min(lowest, box.y());
    // The list's own frame: the smallest one around its boxes.
    Kelvane::Rect area = frames.front();
    // Several panels use the same frame picture. A frame counts if it spans the first box from
    // side to side, and the lowest in height of these wins. The first frame taken is also replaced
    // if it starts to the right of the boxes.
    for (const Kelvane::Rect& frame : frames)
        if (frame.x() <= boxes.front().x() && frame.x() + frame.width >= boxes.front().x() + boxes.front().width &&
            (area.x() > boxes.front().x() || frame.height < area.height))
            area = frame;
    const float s = GlobalSettings::instance().getUiScale();
    // The list is clipped two units inside its frame. The last box has to end there, give or take
    // one pixel of rounding.
    EXPECT_NEAR(lowest, area.y() + 2.0f * s, 1.0f) << "scrolled to its end, the list ends at the clip's foot";
}

// The history writes each run's events group by group, so a year's events reach the log out of the
// order of their days; both lists read in date order, and a settlement's also tells its births,
// its families moving (once a move, though the history writes it for each member) and its leaders.
TEST_F(KnowledgeScreenTest, HistoriesReadInDateOrderAndASettlementsTellsWhatHappenedThere)
{
    messages.historyEvents[1] = "::name was born.";
    messages.historyEvents[7] = "A family moved from ::settlement to ::settlement_target.";
    messages.historyEvents[10] = "::name led ::settlement.";
    const int other = addSettlement("Brook");
    const int ada = knownBeing("Ada");
    const int bo = knownBeing("Bo");
    struct Logged
    {
        int kind;
        int year;
        int day;
        int from;
        int to;
        int subject;
    };
    // Logged out of date order: the settlement's list has to turn 64/19, 64/2, 63/80 and 64/7 into
    // 63/80, 64/2, 64/7 and 64/19. The meeting and the death name no settlement, and the last
    // caravan leaves Brook for nowhere, so none of these belongs to Ashford.
    const Logged logged[] = {
        {5, 64, 19, settlementId, other, 0}, {10, 64, 2, settlementId, -1, ada},   {1, 63, 80, settlementId, -1, bo},
        {7, 64, 7, other, settlementId, ada}, {7, 64, 7, other, settlementId, bo}, {12, 64, 30, -1, -1, ada},
        {2, 64, 1, -1, -1, ada},
        {5, 65, 3, other, -1, 0},
    };
    {
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldWriteLock guard(log.lock);
        for (const Logged& entry : logged) {
            HistoryEvent event;
            event.kind = entry.kind;
            event.year = entry.year;
            event.day = entry.day;
            event.settlementId = entry.from;
            event.targetSettlementId = entry.to;
            event.subject = static_cast<unsigned>(entry.subject);
            event.related = entry.kind == 12 ? static_cast<unsigned>(bo) : 0u;
            // Both moves carry the same family, day and places, for Ada and for Bo. This is what
            // makes them one move in the settlement's list.
            event.family = entry.kind == 7 ? 4 : -1;
            log.addEvent(event);
        }
    }
    // Draws a frame first, so that the rows follow the page and selection set just before.
    const auto sentences = [&] {
        frameAt({0.0f, 0.0f});
        std::vector<std::string> texts;
        for (const KnowledgeHistoryRow& row : screen().historyRows)
            texts.push_back(row.sentence);
        return texts;
    };
    showSettlement(settlementId, KnowledgeSubTab::History);
    EXPECT_EQ(sentences(), (std::vector<std::string>{"Bo was born.", "Ada led Ashford.",
                                                     "A family moved from Brook to Ashford.",
                                                     "A caravan left Ashford for Brook."}));
    screen().switchPage(KnowledgePage::Beings);
    screen().selectBeing(static_cast<unsigned>(ada));
    // Ada's own list is sorted the same way, so her death on day 1 stands above what was logged
    // for later days. Bo's birth and the caravans do not name her and are missing.
    EXPECT_EQ(sentences(), (std::vector<std::string>{"Ada died.", "Ada led Ashford.",
                                                     "A family moved from Brook to Ashford.", "Ada met Bo."}));
}

// Adds what the wanted list needs: wanted gives an entity its bounties in the fixture's
// settlement, and button is the screen's one action button, which pays them off.
class KnowledgeBountyTest : public KnowledgeScreenTest
{
  protected:
    void wanted(int entity, std::vector<std::pair<int, int>> crimesAndAmounts)
    {
        Bounty bounty;
        for (const auto& [crime, amount] : crimesAndAmounts)
            bounty.entries.push_back({crime, 0, settlementId, 0, amount});
        // The whole component is replaced, so the cases do not add up their bounties.
        manager.getOrAdd<Bounty>(entity) = bounty;
    }
    Kelvane::Button& button() { return screen().actionButton; }
};

TEST_F(KnowledgeBountyTest, APosterSumsTheBountiesAndTheButtonSaysWhetherItCanBePaid)
{
    struct Case
    {
        std::vector<std::pair<int, int>> bounties;
        std::int64_t gold;
        int playerRegion;
        const char* amount;
        const char* label;
        bool disabled;
    };
    // The amounts add up, 50 + 30 = 80, and having exactly that much is enough while 79 is not. An
    // amount of -1 marks a crime that gold cannot settle, and the poster then shows 200, not 49.
    // In another region the player is told to go there, however much gold there is.
    const Case cases[] = {
        {{{1, 50}, {1, 30}}, 100, kPlayerRegion, "80", "Pay", false},
        {{{1, 50}, {5, -1}}, 1000, kPlayerRegion, "200", "Cannot be paid", true},
        {{{1, 80}}, 79, kPlayerRegion, "80", "Pay", true},
        {{{1, 80}}, 500, kSettlementRegion, "80", "Go there to pay", true},
    };
    for (const Case& c : cases) {
        wanted(player, c.bounties);
        manager.getComponent<Equipment>(player).gold = c.gold;
        manager.getComponent<Position2D>(player).region = c.playerRegion;
        showSettlement(settlementId, KnowledgeSubTab::Wanted);
        frameAt({0.0f, 0.0f});
        frameAt({0.0f, 0.0f});
        // The amount is searched for in every text of the frame, so exactly one hit also means
        // that no other text holds the same digits.
        EXPECT_EQ(shownWith(c.amount).size(), 1u) << c.label;
        EXPECT_EQ(button().label.text, c.label);
        EXPECT_EQ(button().disabled, c.disabled) << c.label;
    }
    // Each crime once, in the order of their types.
    wanted(player, {{5, 10}, {1, 10}, {1, 20}});
    EXPECT_EQ(shownWith("Crimes: Theft, Murder").size(), 1u);
}

TEST_F(KnowledgeBountyTest, PayingTakesTheGoldOnceAndThePosterGoes)
{
    wanted(player, {{1, 80}});
    // Exactly the price, so one payment leaves 0.
    manager.getComponent<Equipment>(player).gold = 80;
    showSettlement(settlementId, KnowledgeSubTab::Wanted);
    frameAt({0.0f, 0.0f});
    frameAt({0.0f, 0.0f});
    ASSERT_FALSE(button().disabled);
    // The place is kept, since the same spot is clicked again after the poster has gone.
    const glm::vec2 spot = button().bounds.center();
    frameAt(spot, kKnowledgeClick);
    EXPECT_EQ(manager.getComponent<Equipment>(player).gold, 0);
    EXPECT_EQ(sounds.back(), 58);
    // With its last entry paid the component itself is removed, not left behind empty.
    EXPECT_FALSE(manager.has<Bounty>(player));
    frameAt(spot);
    EXPECT_TRUE(button().disabled);
    // The gold is filled up again so that a second payment would be possible and would show. The
    // click must leave all 80.
    manager.getComponent<Equipment>(player).gold = 80;
    frameAt(spot, kKnowledgeClick);
    EXPECT_EQ(manager.getComponent<Equipment>(player).gold, 80);
}

TEST_F(KnowledgeBountyTest, AWantedListWithNoPosterSaysNoOneIsWanted)
{
    showSettlement(settlementId, KnowledgeSubTab::Wanted);
    frameAt({0.0f, 0.0f});
    const std::vector<ShownText> none = shownWith("No one is wanted here.");
    ASSERT_EQ(none.size(), 1u);
    // The text also has to lie in the right panel, where the posters would be.
    EXPECT_TRUE(screen().rightPanel.contains(none[0].area.center()));
    const int outlaw = knownBeing("Outlaw");
    manager.addComponent(outlaw, Glyph({GlyphFrame{0, Kelvane::Color(220, 220, 220, 255), 0}}, false));
    wanted(outlaw, {{1, 10}});
    frameAt({0.0f, 0.0f});
    EXPECT_TRUE(shownWith("No one is wanted here.").empty());
    EXPECT_EQ(shownWith("WANTED").size(), 1u);
}

TEST_F(KnowledgeBountyTest, ThreeColumnsOfPostersCountRowsWholeAndOthersPostersShow)
{
    // The posters add up from call to call: 4, then 6, then 7. Each outlaw is a new entity, so the
    // repeated names do no harm.
    const auto rangeFor = [&](int posters) {
        for (int k = 0; k < posters; ++k) {
            const int being = knownBeing("Outlaw " + std::to_string(k));
            manager.addComponent(being, Glyph({GlyphFrame{0, Kelvane::Color(220, 220, 220, 255), 0}}, false));
            wanted(being, {{1, 10}});
        }
        showSettlement(settlementId, KnowledgeSubTab::Wanted);
        frameAt({0.0f, 0.0f});
        return screen().rightScroll.range;
    };
    // Wide enough for three columns: 4 and 6 posters both take two rows and give the same range,
    // and the seventh opens a third.
    screen().rightPanel.width = 1378.0f;
    const float four = rangeFor(4);
    EXPECT_EQ(shownWith("WANTED").size(), 4u);
    const float six = rangeFor(2);
    const float seven = rangeFor(1);
    EXPECT_EQ(four, six);
    // One more row is a poster of 146 units at scale 3, 438 pixels, and a gap of 9: the range
    // grows by 447.
    EXPECT_FLOAT_EQ(seven - six, std::floor(146.0f * 3.0f) + 9.0f);
    // Too narrow for a poster: one column, not none.
    screen().rightPanel.width = 200.0f;
    EXPECT_FALSE(shownWith("WANTED").empty());
}

TEST_F(KnowledgeBountyTest, APosterPartlyOutOfTheListKeepsThePartOfItsPictureInside)
{
    constexpr std::uint32_t faceTexture = 9146;
    // The head has a texture that nothing else uses, so the portrait's quads can be found by
    // texture alone.
    assets.portraitPartTileSheets["head"] = Kelvane::TileSheet(namedTexture(faceTexture, 64, 64), 4, 4);
    assets.uiImages[146] = namedTexture(9147, 16, 16);
    const int outlaw = knownBeing("Outlaw");
    Glyph face;
    face.layers = {PortraitLayer{0, "head", {200, 180, 160, 255}, 0}};
    manager.addComponent(outlaw, face);
    wanted(outlaw, {{1, 10}});
    showSettlement(settlementId, KnowledgeSubTab::Wanted);
    const auto pictureQuads = [&] {
        std::vector<Kelvane::Rect> found;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            if (quad.texture == faceTexture)
                found.push_back(quad.destination);
        return found;
    };
    frameAt({0.0f, 0.0f});
    const std::vector<Kelvane::Rect> whole = pictureQuads();
    ASSERT_FALSE(whole.empty());
    const Kelvane::Rect picture = whole.front();

    // Scrolled so that the list's top edge runs through the middle of the picture.
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::Scroll& bar = screen().rightScroll;
    // The range is set by hand, so that there is room to scroll by the lift worked out below even
    // with a single poster.
    bar.range = 1000.0f;
    Kelvane::Rect area;
    for (const Kelvane::Rect& frame : knowledgeQuads(renderer, hudSheet(30), 20.3f))
        if (frame.contains(picture.center()))
            area = frame;
    ASSERT_GT(area.height, 0.0f);
    // The clip starts two units above the frame's foot and is four units lower than the frame.
    // Both parts are rounded down by themselves, so the sum can differ from rounding once.
    const float clipTop = std::floor(area.y() + 2.0f * s) + std::floor(area.height - 4.0f * s);
    // First up to the clip's top, then half the picture further. With the clip's top at 500 and a
    // picture from 300 to 400, the lift is 500 - 400 + 50 = 150, and the picture reaches from 450
    // to 550.
    const float lift = clipTop - (picture.y() + picture.height) + std::floor(picture.height / 2.0f);
    // A bar that starts at the top counts its offset down from the range, so scrolling by the lift
    // means taking it away.
    bar.offset = bar.startsAtTop ? bar.range - lift : lift;
    frameAt({0.0f, 0.0f});
    const std::vector<Kelvane::Rect> cut = pictureQuads();
    ASSERT_FALSE(cut.empty()) << "the picture is clipped, not left out";
    for (const Kelvane::Rect& quad : cut) {
        // Both edges are checked: the lower one moves by the whole lift, and the upper one stays
        // at the clip. A picture squeezed into the space or left whole would fail one of the two.
        EXPECT_NEAR(quad.y(), picture.y() + lift, 0.5f) << "the bottom follows the scroll";
        EXPECT_NEAR(quad.y() + quad.height, clipTop, 0.5f) << "the part above the list is cut off";
    }
    // These two are not among the images that TearDown takes away, so the test removes them
    // itself.
    assets.portraitPartTileSheets.erase("head");
    assets.uiImages.erase(146);
}

} // namespace

namespace {

// Quads of a texture at a depth in the last measured frame.
std::vector<Kelvane::Rect> knowledgeQuads(const Kelvane::Renderer& renderer, std::uint32_t texture, float depth)
{
    std::vector<Kelvane::Rect> found;
    // Depths are floats built from sums, so they are matched within 0.001. The caller chooses the
    // renderer: the plain one after frameAt, the measuring one after measuredFrame.
    for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
        if (quad.texture == texture && quad.depth > depth - 0.001f && quad.depth < depth + 0.001f)
            found.push_back(quad.destination);
    return found;
}

// Checks that texts stay inside the boxes they belong to at each window size in the settings. The
// tests change the resolution, draw a frame to lay the screen out and then measure one.
class KnowledgeLayoutTest : public KnowledgeBountyTest
{
  protected:
    // Searches a frame that was already measured. Unlike shownWith it draws nothing, so texts and
    // boxes compared with each other come from the same frame.
    std::vector<ShownText> textsWith(const std::vector<ShownText>& shown, const std::string& part)
    {
        std::vector<ShownText> found;
        for (const ShownText& text : shown)
            if (text.text.find(part) != std::string::npos)
                found.push_back(text);
        return found;
    }
};

TEST_F(KnowledgeLayoutTest, RowsPagesHistoryAndPostersStayInTheirBoxesAtEveryResolution)
{
    const int ada = knownBeing("Ada Longname-Ofthe-Hills");
    manager.addComponent(ada, Position2D({1, 1, 0}, 12));
    // Many more beings than a panel can list, so the rows run up to its edge at every size.
    for (int k = 0; k < 30; ++k)
        knownBeing("Being " + std::to_string(k));
    {
        HistoryEventLog& log = HistoryEventLog::instance();
        WorldWriteLock guard(log.lock);
        for (int k = 0; k < 12; ++k) {
            HistoryEvent event;
            event.kind = 12;
            event.year = k;
            event.subject = static_cast<unsigned>(ada);
            event.related = static_cast<unsigned>(player);
            log.addEvent(event);
        }
    }
    for (int k = 0; k < 5; ++k) {
        const int outlaw = knownBeing("Outlaw " + std::to_string(k));
        manager.addComponent(outlaw, Glyph({GlyphFrame{0, Kelvane::Color(220, 220, 220, 255), 0}}, false));
        wanted(outlaw, {{1, 10}, {5, 20}});
    }
    for (const auto& [key, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        screen().switchPage(KnowledgePage::Beings);
        screen().selectBeing(static_cast<unsigned>(ada));
        // This frame lays the screen out for the new size before the measured one reads it.
        frameAt({0.0f, 0.0f});
        std::vector<ShownText> shown = measuredFrame();
        for (const Kelvane::Rect& row : screen().drawnRows)
            EXPECT_TRUE(layoutInside(row, screen().leftPanel)) << layoutRectText(row);
        // The loop above passes on an empty list, so the list is also required to have rows.
        EXPECT_FALSE(screen().drawnRows.empty());
        expectTextsInBoxes(textsWith(shown, "Place:"), {screen().rightPanel});
        std::vector<ShownText> subTabLabels;
        // The labels lie at 23.3, just above their buttons at 23.2, and are picked by depth
        // because their texts differ.
        for (const ShownText& text : shown)
            if (text.depth > 23.29f && text.depth < 23.31f)
                subTabLabels.push_back(text);
        EXPECT_FALSE(subTabLabels.empty());
        expectTextsInBoxes(subTabLabels, knowledgeQuads(measured, hudSheet(30), 23.2f));
        expectTextsInBoxes(textsWith(shown, " met "), knowledgeQuads(measured, hudImage(147), 20.4f));
        EXPECT_FALSE(textsWith(shown, " met ").empty());

        showSettlement(settlementId, KnowledgeSubTab::Wanted);
        frameAt({0.0f, 0.0f});
        shown = measuredFrame();
        // Read from the measuring renderer, in the same frame as the texts, so both are in the
        // same coordinates.
        const std::vector<Kelvane::Rect> posters = knowledgeQuads(measured, hudImage(167), 20.4f);
        EXPECT_FALSE(posters.empty());
        expectTextsInBoxes(textsWith(shown, "WANTED"), posters);
        expectTextsInBoxes(textsWith(shown, "Outlaw"), posters);
        for (const Kelvane::Rect& row : screen().drawnRows)
            EXPECT_TRUE(layoutInside(row, screen().leftPanel)) << layoutRectText(row);
    }
}

// The page tabs' names are drawn from the middle of their tabs: centred there at every window size, while
// the same texts stand left-aligned as the list's title.
TEST_F(KnowledgeLayoutTest, ThePageTabsNamesStandInTheirTabs)
{
    for (const auto& [key, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        screen().switchPage(KnowledgePage::Settlements);
        frameAt({0.0f, 0.0f});
        const std::vector<ShownText> shown = measuredFrame();
        const Kelvane::Rect& strip = screen().tabStrip;
        std::vector<ShownText> names;
        for (const char* name : {"Beings", "Settlements"})
            for (const ShownText& text : textsWith(shown, name))
                if (text.glyphs.y() >= strip.y() && text.glyphs.y() < strip.y() + strip.height)
                    names.push_back(text);
        ASSERT_EQ(names.size(), 2u);
        const std::vector<Kelvane::Rect> tabs = knowledgeQuads(measured, hudSheet(31), 20.2f);
        expectTextsInBoxes(names, tabs);
        for (const ShownText& name : names) {
            const auto tab = std::find_if(tabs.begin(), tabs.end(),
                                          [&](const Kelvane::Rect& box) { return layoutInside(name.glyphs, box); });
            // Stops here if no tab holds the whole name, since the next check reads through the
            // iterator.
            ASSERT_NE(tab, tabs.end()) << name.text;
            // The middles of the drawn glyphs and of the tab may differ by two pixels, which
            // leaves room for rounding at odd sizes.
            EXPECT_NEAR(name.glyphs.x() + name.glyphs.width / 2.0f, tab->x() + tab->width / 2.0f, 2.0f) << name.text;
        }
    }
}

// At every window size each panel's title lies inside its frame, and the rows of the list start under
// the list's title.
TEST_F(KnowledgeLayoutTest, PanelTitlesStandInsideTheirFramesAboveTheirRows)
{
    const int ada = knownBeing("Ada Hill");
    manager.addComponent(ada, Position2D({1, 1, 0}, 12));
    for (int k = 0; k < 30; ++k)
        knownBeing("Being " + std::to_string(k));
    // Taken from the component, as the page's title is the full name.
    const std::string adaTitle = manager.getComponent<Name>(ada).getFullName();
    for (const auto& [key, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        struct Case
        {
            KnowledgePage page;
            std::string leftTitle;
            std::string rightTitle;
        };
        // An empty title means that the right panel's title is not looked for: the settlement page
        // is checked on its left side only.
        const Case cases[] = {{KnowledgePage::Beings, "Beings", adaTitle}, {KnowledgePage::Settlements, "Settlements", ""}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.leftTitle);
            if (c.page == KnowledgePage::Beings) {
                screen().switchPage(KnowledgePage::Beings);
                screen().selectBeing(static_cast<unsigned>(ada));
            } else {
                showSettlement(settlementId, KnowledgeSubTab::History);
            }
            frameAt({0.0f, 0.0f});
            const std::vector<ShownText> shown = measuredFrame();
            const auto titleIn = [&](const std::string& text, const Kelvane::Rect& panel) {
                // The title starts at the panel's left margin; the page buttons' labels and the rows' names
                // say the same words elsewhere.
                const float margin = std::max(7.0f * settings.getUiScale(), panelFrameInset) + 1.0f;
                const auto found = std::find_if(shown.begin(), shown.end(), [&](const ShownText& t) {
                    return t.text == text && t.depth > 20.29f && t.depth < 20.31f && t.area.x() >= panel.x() &&
                           t.area.x() <= panel.x() + margin;
                });
                // A missing title is reported and an empty rectangle returned, so the other checks
                // of the case still run. The row checks then compare with 0 and are likely to fail
                // as well.
                if (found == shown.end()) {
                    ADD_FAILURE() << text << " was not drawn";
                    return Kelvane::Rect();
                }
                EXPECT_LE(found->area.y() + found->area.height, panel.y() + panel.height - panelFrameInset)
                    << text << " reaches into the frame at " << layoutRectText(found->area);
                return found->area;
            };
            const Kelvane::Rect left = titleIn(c.leftTitle, screen().leftPanel);
            if (!c.rightTitle.empty())
                titleIn(c.rightTitle, screen().rightPanel);
            EXPECT_FALSE(screen().drawnRows.empty());
            for (const Kelvane::Rect& row : screen().drawnRows) {
                // With y growing upwards, a row is below the title when its top edge is no higher
                // than the title's lower edge.
                EXPECT_LE(row.y() + row.height, left.y()) << "a row under the title at " << layoutRectText(row);
                EXPECT_TRUE(layoutInside(row, screen().leftPanel)) << layoutRectText(row);
            }
        }
    }
}

// A being of a company, away from home: five lines of description over the sub-tab buttons, in the game's
// own font at each window's sizes, above the buttons however small the scale.
TEST_F(KnowledgeLayoutTest, EveryLineOfABeingsDescriptionStandsAboveItsButtonsAtEveryResolution)
{
    unsigned company = 0;
    {
        CompanyRegistry& companies = CompanyRegistry::instance();
        WorldWriteLock guard(companies.lock);
        companies.reset();
        company = companies.createCompany("Guard of Ost").id;
    }
    const int ada = knownBeing("Ada Longname-Ofthe-Hills");
    // The position adds the place line and the company below adds its own, which makes the
    // description as tall as this test needs.
    manager.addComponent(ada, Position2D({1, 1, 0}, 12));
    Member member;
    member.company = company;
    manager.addComponent(ada, member);
    const std::string font = (sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf").string();
    // The font sizes a window of each size starts with, from settings of no file, the game's untouched.
    GlobalSettings sizes((sourceRoot() / "no-such-folder/settings.json").string(),
                         [] { return std::optional<glm::ivec2>(glm::ivec2{1366, 768}); });
    for (const auto& [key, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        sizes.windowSize = size;
        // The font sizes are worked out from windowSize, so it has to be set first. Loading the
        // fonts comes after both and before the frame is measured.
        sizes.applyFontDefaults();
        measured.loadFont(0, font, sizes.mainFontSizeUi);
        measured.loadFont(1, font, sizes.mainFontSizeGame + 2);
        measured.loadFont(2, font, sizes.mainFontSizeGameBig);
        measured.loadFont(3, font, sizes.mainFontSizeUiSmall);
        screen().switchPage(KnowledgePage::Beings);
        screen().selectBeing(static_cast<unsigned>(ada));
        frameAt({0.0f, 0.0f});
        const std::vector<ShownText> shown = measuredFrame();
        // The description is one text with all its lines, so the lower edge of its glyphs is the
        // foot of the last line.
        const std::vector<ShownText> description = textsWith(shown, "Company: Guard of Ost");
        ASSERT_EQ(description.size(), 1u);
        ASSERT_FALSE(textsWith(shown, "Place:").empty());
        const std::vector<Kelvane::Rect> buttons = knowledgeQuads(measured, hudSheet(30), 23.2f);
        ASSERT_FALSE(buttons.empty());
        // That foot must not be lower than the top edge of any button.
        for (const Kelvane::Rect& button : buttons)
            EXPECT_GE(description[0].glyphs.y(), button.y() + button.height)
                << "lines end at " << description[0].glyphs.y() << ", a button reaches " << layoutRectText(button);
    }
    // Puts the measuring renderer back to one plain font at size 14 in all four places, so that
    // the sizes of the last window do not stay behind.
    for (int index : {0, 1, 2, 3})
        measured.loadFont(index, dejaVuPath, 14);
    CompanyRegistry& companies = CompanyRegistry::instance();
    WorldWriteLock guard(companies.lock);
    companies.reset();
}

} // namespace
