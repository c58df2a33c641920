/*
 * Drives the settlement tab through whole menu frames and checks what it draws and what its clicks
 * change. A test sets state on the tab or in the registries, runs a frame, finds the drawn quads
 * by texture and depth, then points at one with a button pressed and reads the outcome from
 * registries and components. Positions come from the last drawn frame, so a frame must follow a
 * change before the next click is aimed. Text checks use a second, measuring renderer that records
 * each text with its rectangle. A few tests call the layout, the clock or the edit functions
 * directly.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "ui/settlement/SettlementEdits.h"
#include "ui/settlement/SettlementTestSupport.h"

namespace {

constexpr std::uint32_t kSettlementLeftClick = Kelvane::LEFT_MOUSE_BUTTON;
constexpr std::uint32_t kSettlementRightClick = kSettlementRightButton;

// Adds the lookups that turn drawn quads back into people, families and buildings. They recognise
// a thing by texture, depth and tint, so a change to those in the drawing shows up here as missing
// quads.
class SettlementScreenTest : public SettlementTest
{
  protected:
    void SetUp() override
    {
        SettlementTest::SetUp();
        openTab();
        // This first frame lays the panels out, fills the selector and drops the worker without a
        // glyph, so every test body starts from a settled tab.
        frameAt({0.0f, 0.0f});
    }
    // The person frames of the families panel in drawing order: each family's buildings' workers and
    // empty places, then its idle adults.
    std::vector<Kelvane::Rect> personFrames() const
    {
        // Indices into this list shift as people move. At the start 0 is the smith, 1 the soldier,
        // 2 to 4 the forge's three empty places, 5 the idle Miller and 6 the idle Cooper.
        std::vector<Kelvane::Rect> frames;
        for (const Kelvane::QueuedQuad& quad : quadsOf(hudSheet(30), 20.5f))
            frames.push_back(quad.destination);
        return frames;
    }
    std::vector<Kelvane::Rect> familyHeaders() const
    {
        std::vector<Kelvane::Rect> headers;
        // The tint is checked too, so another use of this picture in the same layer does not count
        // as a header. The order is that of drawing, Miller, Cooper, Thatcher, which is why
        // headers[1] means the Coopers.
        for (const Kelvane::QueuedQuad& quad : quadsOf(hudImage(1), 20.3f))
            if (quad.color == Kelvane::Color(0x28, 0x28, 0x28, 0x28))
                headers.push_back(quad.destination);
        return headers;
    }
    // Pictures of a building inside the buildings panel.
    std::vector<Kelvane::Rect> buildingsPanelPictures(const std::string& id)
    {
        // The families panel draws a family's buildings with the same texture at the same depth,
        // so only the position tells the two lists apart. Testing the centre still counts a
        // picture that overlaps the panel's edge.
        std::vector<Kelvane::Rect> found;
        const Kelvane::Rect& inner = screen().panel(SettlementPanelId::Buildings).inner;
        for (const Kelvane::QueuedQuad& quad : quadsOf(buildingTexture(id), 20.4f))
            if (inner.contains(centre(quad.destination)))
                found.push_back(quad.destination);
        return found;
    }
    // The empty panels' notes take the given texts, and the player founds a hamlet that shows them all.
    int foundHamletWithNotes(const std::vector<std::pair<int, const char*>>& notes)
    {
        // The table only grows here: id 833 needs at least 834 entries, and the max keeps a longer
        // table from being cut.
        for (const auto& [id, text] : notes)
            messages.messages.resize(std::max<std::size_t>(messages.messages.size(), static_cast<std::size_t>(id) + 1));
        for (const auto& [id, text] : notes)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::WHITE, 0);
        WorldWriteLock guard(FactionRegistry::instance().lock);
        return FactionRegistry::instance().foundPlayerSettlement("Vale", 3, static_cast<unsigned>(player)).id;
    }
    // A frame that only draws first: a click's own frame stops drawing at the changed building.
    void clickPerson(std::size_t index, std::uint32_t key = kSettlementLeftClick)
    {
        frameAt({0.0f, 0.0f});
        const std::vector<Kelvane::Rect> frames = personFrames();
        // ASSERT_LT returns from this helper only, so a bad index records a failure and the
        // calling test goes on without the click.
        ASSERT_LT(index, frames.size());
        frameAt(centre(frames[index]), key);
    }
    Member& member(int person) { return manager.getComponent<Member>(person); }
};

TEST_F(SettlementScreenTest, LaysOutFivePanelsByTheScale)
{
    // Rectangles are x, y, width and height in pixels. The buildings panel is 41 units high, 82 at
    // scale 2 and 164 at scale 4, and the families panel starts 5 units below it: 47 + 82 + 10 =
    // 139 and 47 + 164 + 20 = 231. All three columns end on one bottom line, 845 at scale 2 and
    // 815 at scale 4.
    struct LayoutCase
    {
        float scale;
        Kelvane::Rect buildings, families, stock, caravans, companies;
    };
    // A content area of 1500 x 900 at (10, 20); building cells are 16 pixels high.
    const LayoutCase cases[] = {
        {2.0f, {40, 47, 470, 82}, {40, 139, 470, 706}, {525, 47, 470, 372}, {525, 473, 470, 372}, {1010, 47, 470, 798}},
        {4.0f, {40, 47, 470, 164}, {40, 231, 470, 584}, {525, 47, 470, 372}, {525, 443, 470, 372}, {1010, 47, 470, 768}},
    };
    for (const LayoutCase& c : cases) {
        settings.scaling = c.scale;
        // A fresh tab laid out directly, with no frame drawn, shows that the layout alone places
        // the panels and chooses the settlement.
        SettlementScreen tab(manager);
        tab.layout(Kelvane::Rect(10.0f, 20.0f, 1500.0f, 900.0f), renderer, c.scale);
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(areaOf(tab.panel(SettlementPanelId::Buildings).outer), areaOf(c.buildings));
        EXPECT_EQ(areaOf(tab.panel(SettlementPanelId::Families).outer), areaOf(c.families));
        EXPECT_EQ(areaOf(tab.panel(SettlementPanelId::Stock).outer), areaOf(c.stock));
        EXPECT_EQ(areaOf(tab.panel(SettlementPanelId::Caravans).outer), areaOf(c.caravans));
        EXPECT_EQ(areaOf(tab.panel(SettlementPanelId::Companies).outer), areaOf(c.companies));
        const Kelvane::Rect& families = tab.panel(SettlementPanelId::Families).outer;
        // The inner list starts 5 units below the outer top and loses 4 units of width and 17 of
        // height. At scale 2 the families panel {40, 139, 470, 706} gives {40, 149, 462, 672}.
        EXPECT_EQ(areaOf(tab.panel(SettlementPanelId::Families).inner),
                  (std::array<float, 4>{families.x(), families.y() + 5.0f * c.scale, families.width - 4.0f * c.scale,
                                        families.height - 17.0f * c.scale}));
        EXPECT_EQ(tab.shownSettlement(), settlementId);
    }
}

TEST_F(SettlementScreenTest, SelectorFollowsThePlayersSettlements)
{
    const Kelvane::Rect families = screen().panel(SettlementPanelId::Families).outer;
    EXPECT_EQ(quadsOf(hudImage(143), 20.2f).size(), 5u);
    int founded = 0;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        // A settlement added between frames must reach the selector on the next frame without
        // moving the choice or the panels. The playerFounded flag is what makes it count as the
        // player's.
        Faction& settlement = factions.createSettlement("Brookend", 42, 0, "human");
        settlement.playerFounded = true;
        founded = settlement.id;
    }
    frameAt({0.0f, 0.0f});
    EXPECT_EQ(screen().settlementSelector.options.size(), 2u);
    EXPECT_EQ(screen().shownSettlement(), settlementId);
    EXPECT_EQ(areaOf(screen().panel(SettlementPanelId::Families).outer), areaOf(families));

    // A new window size lays the tab out again on the smallest id.
    screen().settlementSelector.selectById(founded);
    settings.resolution = {1600, 900};
    frameAt({0.0f, 0.0f});
    EXPECT_EQ(screen().shownSettlement(), settlementId);
    EXPECT_NE(areaOf(screen().panel(SettlementPanelId::Families).outer), areaOf(families));

    // Without a settlement of the player's the selector is empty and no panel is drawn.
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.getSettlement(settlementId).playerFounded = false;
        factions.getSettlement(founded).playerFounded = false;
    }
    settings.resolution = {1920, 1080};
    frameAt({0.0f, 0.0f});
    EXPECT_TRUE(screen().settlementSelector.options.empty());
    EXPECT_LT(screen().shownSettlement(), 1);
    EXPECT_TRUE(quadsOf(hudImage(143), 20.2f).empty());
    // ... but the tab says where one comes from instead of standing empty.
    const char* none = "No settlement of your own yet.";
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 852));
    messages.messages[851] = Kelvane::TextLabel(none, Kelvane::WHITE, 0);
    frameAt({0.0f, 0.0f});
    int notes = 0;
    for (const ShownText& text : measuredFrame())
        if (text.text == none) {
            ++notes;
            EXPECT_TRUE(layoutInside(text.glyphs, screen().layoutArea));
        }
    EXPECT_EQ(notes, 1);
}

// A menu shut while its settlement box was being typed in (a blow that ends the player's look at the
// menu, its close button) must not keep the keyboard: every key of the game went to a box no longer shown.
TEST_F(SettlementScreenTest, TheMenuShutWhileItsBoxIsTypedInGivesTheKeyboardBack)
{
    struct CloseCase
    {
        const char* how;
        bool byState;
    };
    const CloseCase cases[] = {{"the player's state set back to normal by the game", true},
                               {"the menu's close button", false}};
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.how);
        playerState().state = PlayerState::WorldMapView;
        menu->menuOpen = true;
        menu->currentTab = 5;
        frameAt({0.0f, 0.0f});
        frameAt(centre(screen().settlementSelector.bounds), kSettlementLeftClick);
        ASSERT_TRUE(screen().settlementSelector.focused);
        ASSERT_TRUE(input.textEntryActive);
        if (c.byState) {
            // The menu is still open when the state changes, so the following frame has to notice
            // it and shut the menu. The other case calls closeMenu directly and needs no frame.
            playerState().state = PlayerState::Normal;
            frameAt({0.0f, 0.0f});
        } else {
            menu->closeMenu();
        }
        EXPECT_FALSE(menu->menuOpen);
        EXPECT_FALSE(input.textEntryActive);
        EXPECT_FALSE(input.keyboardCaptured);
        EXPECT_FALSE(screen().settlementSelector.focused);
        EXPECT_EQ(screen().shownSettlement(), settlementId) << "the choice stays";
    }
}

TEST_F(SettlementScreenTest, PulseRisesAndFallsInStepsOfTheClock)
{
    // Each update of 25 moves the pulse by 1 between 10 and 35. Twenty-five updates bring it to
    // 35, 25 more take it back to 10 and the next gives 11, so it turns at both ends without
    // resting there.
    SettlementScreen& tab = screen();
    for (int step = 0; step < 25; ++step)
        tab.update(25.0f);
    EXPECT_FLOAT_EQ(tab.pulse, 35.0f);
    for (int step = 0; step < 25; ++step)
        tab.update(25.0f);
    EXPECT_FLOAT_EQ(tab.pulse, 10.0f);
    tab.update(25.0f);
    EXPECT_FLOAT_EQ(tab.pulse, 11.0f);
}

TEST_F(SettlementScreenTest, BuildingsPanelShowsBuildingsWithPlacesAndSelects)
{
    // The hall has 0 worker places and is left out although the settlement owns it; the mill has 2
    // and is drawn once.
    EXPECT_TRUE(buildingsPanelPictures("st_hall").empty());
    const std::vector<Kelvane::Rect> mill = buildingsPanelPictures("st_mill");
    ASSERT_EQ(mill.size(), 1u);

    frameAt(centre(mill[0]), kSettlementLeftClick);
    EXPECT_EQ(screen().selectedBuilding, kMill);
    // A right click opens the popup and keeps the selection.
    frameAt(centre(mill[0]), kSettlementRightClick);
    EXPECT_TRUE(screen().popup.open());
    EXPECT_TRUE(screen().popup.ownBuilding);
    EXPECT_EQ(screen().popup.buildingId, kMill);
    EXPECT_EQ(screen().selectedBuilding, kMill);

    // While the popup is open the grid takes no clicks; Escape closes the popup, not the menu.
    screen().selectedBuilding = 0;
    frameAt(centre(mill[0]), kSettlementLeftClick);
    EXPECT_EQ(screen().selectedBuilding, 0u);
    screen().selectedBuilding = kMill;
    nextFrame();
    input.pressKey(SDLK_ESCAPE);
    frame();
    input.releaseKey(SDLK_ESCAPE);
    EXPECT_FALSE(screen().popup.open());
    EXPECT_TRUE(menu->menuOpen);

    // A right click on empty space drops the selection.
    const Kelvane::Rect& inner = screen().panel(SettlementPanelId::Buildings).inner;
    frameAt({inner.x() + inner.width - 10.0f, inner.y() + 4.0f}, kSettlementRightClick);
    EXPECT_EQ(screen().selectedBuilding, 0u);
    EXPECT_FALSE(screen().popup.open());
}

TEST_F(SettlementScreenTest, HandingTheSelectedBuildingMovesItToTheFamily)
{
    screen().selectedBuilding = kMill;
    frameAt({0.0f, 0.0f});
    const std::vector<Kelvane::Rect> headers = familyHeaders();
    ASSERT_EQ(headers.size(), 3u);
    frameAt(centre(headers[1]), kSettlementLeftClick);
    EXPECT_EQ(buildingsOf(&FactionRegistry::getFamily, coopers), (std::set<unsigned>{kMill}));
    EXPECT_EQ(buildingsOf(&FactionRegistry::getSettlement, settlementId), (std::set<unsigned>{kHall}));
    EXPECT_EQ(screen().selectedBuilding, 0u);
    frameAt({0.0f, 0.0f});
    EXPECT_TRUE(buildingsPanelPictures("st_mill").empty());
}

TEST_F(SettlementScreenTest, FamilyNamesAndTheIdleHeadingAreWrittenInThePanelsColour)
{
    frameAt({0.0f, 0.0f});
    const Kelvane::Rect& inner = screen().panel(SettlementPanelId::Families).inner;
    int letters = 0;
    // The person frames share depth 20.5 but are drawn white, so what is left in the panel is
    // lettering. Counting it guards against a frame without text, which would pass the loop with
    // nothing checked.
    for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
        if (std::abs(quad.depth - 20.5f) < 0.001f && quad.color != Kelvane::WHITE && inner.contains(centre(quad.destination))) {
            ++letters;
            EXPECT_EQ(quad.color, Kelvane::Color(83, 79, 93, 255));
        }
    EXPECT_GT(letters, 0) << "the names and the heading are drawn";
}

// The panel's frame takes 6s along each edge: the "Idle adults" heading starts where the family names do,
// clear of it, so its first letter does not merge with the frame's line.
TEST_F(SettlementScreenTest, TheIdleHeadingStartsWhereTheFamilyNamesDo)
{
    // The interface scale s follows the settings, so the heading is measured at each window size
    // on offer. At s = 2 it must start more than 12 pixels right of the inner edge.
    for (const auto& [id, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        const float s = settings.getUiScale();
        measured.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)));
        measured.shown.clear();
        measured.setCurrentFont(0);
        input.beginFrame();
        pointAt({1.0f, 1.0f});
        menu->input();
        menu->drawUI(measured);
        const Kelvane::Rect& inner = screen().panel(SettlementPanelId::Families).inner;
        // Starting far to the right makes a frame without any family name fail the comparison
        // below. Headings whose glyphs have no width are skipped.
        float names = 1e9f;
        std::vector<float> headings;
        for (const ShownText& text : measured.shown) {
            if (text.text == "Miller" || text.text == "Cooper" || text.text == "Thatcher")
                names = std::min(names, text.area.x());
            else if (text.text == "Idle adults" && text.glyphs.width > 0.0f)
                headings.push_back(text.area.x());
        }
        ASSERT_FALSE(headings.empty());
        for (const float heading : headings) {
            EXPECT_EQ(heading, names);
            EXPECT_GT(heading, inner.x() + 6.0f * s);
        }
    }
}

TEST_F(SettlementScreenTest, WorkersArePickedAssignedSwappedAndTakenOut)
{
    // The first frame dropped the worker without a glyph.
    EXPECT_EQ(workersOf(kForge), (std::set<unsigned>{static_cast<unsigned>(smith), static_cast<unsigned>(soldier)}));

    // Taken out: the one in a company becomes the race's recruit, the other its adult.
    struct OutCase
    {
        int person;
        const char* definition;
    };
    // The soldier goes first, while the smith still fills frame 0. Workers are drawn before empty
    // places, so with the smith gone frame 1 would be an empty place.
    for (const OutCase& c : {OutCase{soldier, "st_recruit"}, OutCase{smith, "st_adult"}}) {
        clickPerson(c.person == soldier ? 1 : 0, kSettlementRightClick);
        EXPECT_EQ(member(c.person).workplace, 0u);
        EXPECT_EQ(definitionOf(c.person), c.definition);
    }
    EXPECT_TRUE(workersOf(kForge).empty());

    // Frames now: five empty places, idle smith, idle miller, idle cooper.
    clickPerson(6);
    // Someone in a company is not listed among the idle, so the soldier has no frame now. The five
    // places take 0 to 4 and the smith 5, which makes index 6 the idle Miller.
    EXPECT_EQ(screen().pickedPerson, idleMiller);
    clickPerson(0);
    EXPECT_EQ(member(idleMiller).workplace, kForge);
    EXPECT_EQ(definitionOf(idleMiller), "st_smith");
    EXPECT_EQ(screen().pickedPerson, 0);

    // Swap within the family: the picked smith takes the miller's place.
    clickPerson(5);
    // With one place filled again, frame 0 is the idle Miller at work, 1 to 4 are empty places, 5
    // is the smith and 6 the idle Cooper.
    EXPECT_EQ(screen().pickedPerson, smith);
    clickPerson(0);
    EXPECT_EQ(workersOf(kForge), std::set<unsigned>{static_cast<unsigned>(smith)});
    EXPECT_EQ(member(idleMiller).workplace, 0u);
    EXPECT_EQ(definitionOf(idleMiller), "st_adult");

    // Someone of another family cannot be put into the Millers' places.
    clickPerson(6);
    EXPECT_EQ(screen().pickedPerson, idleCooper);
    clickPerson(0);
    EXPECT_EQ(screen().pickedPerson, idleCooper);
    EXPECT_EQ(workersOf(kForge), std::set<unsigned>{static_cast<unsigned>(smith)});
    // A right click on empty space lets go of the picked person.
    const Kelvane::Rect& inner = screen().panel(SettlementPanelId::Families).inner;
    frameAt({inner.x() + inner.width - 10.0f, inner.y() + 4.0f}, kSettlementRightClick);
    EXPECT_EQ(screen().pickedPerson, 0);
}

TEST_F(SettlementScreenTest, StaleFamilyBuildingsAreDropped)
{
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        // No building has id 999, so the family's set holds an id that leads nowhere; the next
        // frame has to remove it.
        factions.getFamily(thatchers).buildings = {999};
    }
    frameAt({0.0f, 0.0f});
    EXPECT_TRUE(buildingsOf(&FactionRegistry::getFamily, thatchers).empty());
    // A worker whose workplace has gone is simply moved.
    member(idleCooper).workplace = 998;
    // Id 998 is no building either: the move finds no old worker set to take the person from and
    // must still succeed.
    EXPECT_TRUE(assignWorker(manager, idleCooper, kMill));
    EXPECT_EQ(member(idleCooper).workplace, kMill);
}

TEST_F(SettlementScreenTest, PopupConfirmsOnlyOverItsButton)
{
    ASSERT_TRUE(assignWorker(manager, idleCooper, kMill));
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        WorldWriteLock guard(buildings.lock);
        // An instance and an order are added so the checks below can tell that tearing down clears
        // all three tables. TearDown erases both again in case the test stops early.
        buildings.instances[kMill].id = kMill;
        buildings.orders[kMill].push_back(CraftingOrder{});
    }
    frameAt(centre(buildingsPanelPictures("st_mill")[0]), kSettlementRightClick);
    ASSERT_TRUE(screen().popup.open());
    // Enter confirms only with the pointer over the button: at (5, 5) the popup stays open, and at
    // the button's centre the mill is torn down.
    frameAt({5.0f, 5.0f}, SDLK_RETURN);
    EXPECT_TRUE(screen().popup.open());
    frameAt(centre(screen().popup.confirmButton), SDLK_RETURN);
    EXPECT_FALSE(screen().popup.open());
    BuildingRegistry& buildings = BuildingRegistry::instance();
    {
        WorldReadLock guard(buildings.lock);
        EXPECT_EQ(buildings.buildings.count(kMill), 0u);
        EXPECT_EQ(buildings.instances.count(kMill), 0u);
        EXPECT_EQ(buildings.orders.count(kMill), 0u);
    }
    EXPECT_EQ(buildingsOf(&FactionRegistry::getSettlement, settlementId), std::set<unsigned>{kHall});
    EXPECT_EQ(member(idleCooper).family, coopers);
    EXPECT_EQ(member(idleCooper).workplace, 0u);
}

TEST_F(SettlementScreenTest, TakingABuildingBackFreesItsWorkers)
{
    std::vector<Kelvane::Rect> forge;
    // The forge is drawn for the Millers in the families panel, so buildingsPanelPictures would
    // not find it before it is taken back.
    for (const Kelvane::QueuedQuad& quad : quadsOf(buildingTexture("st_forge"), 20.4f))
        forge.push_back(quad.destination);
    ASSERT_EQ(forge.size(), 1u);
    frameAt(centre(forge[0]), kSettlementRightClick);
    ASSERT_TRUE(screen().popup.open());
    EXPECT_FALSE(screen().popup.ownBuilding);
    EXPECT_EQ(screen().popup.familyId, millers);
    frameAt(centre(screen().popup.confirmButton), kSettlementLeftClick);
    EXPECT_TRUE(workersOf(kForge).empty());
    EXPECT_EQ(member(smith).workplace, 0u);
    // Freeing workers this way leaves their definition alone: st_start is what addPerson gave,
    // whereas taking the smith out with a right click gives st_adult.
    EXPECT_EQ(definitionOf(smith), "st_start");
    EXPECT_TRUE(buildingsOf(&FactionRegistry::getFamily, millers).empty());
    frameAt({0.0f, 0.0f});
    EXPECT_EQ(buildingsPanelPictures("st_forge").size(), 1u);
}

TEST_F(SettlementScreenTest, AnEditWaitsForAReaderOfTheRegistry)
{
    FactionRegistry& factions = FactionRegistry::instance();
    std::atomic<bool> reading{false};
    std::atomic<bool> released{false};
    std::thread reader([&] {
        WorldReadLock guard(factions.lock);
        reading = true;
        // The flag released is set while the read lock is still held, so an edit that waits for
        // the lock must find it true. The 50 milliseconds leave time for an edit that does not
        // wait to return first and fail the check.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = true;
    });
    // The edit may start only once the reader holds the lock; otherwise it could finish first and
    // the test would fail although the edit is right.
    while (!reading)
        std::this_thread::yield();
    handBuildingToFamily(settlementId, coopers, kMill);
    // EXPECT rather than ASSERT: returning before join would destroy a joinable std::thread, which
    // ends the program.
    EXPECT_TRUE(released);
    reader.join();
    EXPECT_EQ(buildingsOf(&FactionRegistry::getFamily, coopers), std::set<unsigned>{kMill});
}

// A panel with nothing to show tells how the settlement gets it, inside the panel; one with something
// shows it alone.
TEST_F(SettlementScreenTest, EachEmptyPanelSaysHowTheSettlementGetsWhatItLacks)
{
    const std::vector<std::pair<int, const char*>> notes = {
        {752, "No family yet."}, {753, "No building yet."}, {754, "No stock yet."}, {755, "No one to lead."},
        {833, "Only gold or crafted things stashed."}};
    const int hamlet = foundHamletWithNotes(notes);
    struct NoteCase
    {
        const char* what;
        bool newHamlet;
        std::int64_t gold;
        bool itemStashed;
        // The notes shown, with the panel each stands in.
        std::vector<std::pair<std::string, SettlementPanelId>> shown;
    };
    // The stock panel chooses between two notes: wealth 0 and no items give text 754, while wealth
    // 100 or a single item gives 833. The companies panel shows none of the notes in these cases.
    const NoteCase cases[] = {
        {"families, buildings and people to lead, but no stock", false, 0, false, {{"No stock yet.", SettlementPanelId::Stock}}},
        {"a hamlet just founded",
         true,
         0,
         false,
         {{"No family yet.", SettlementPanelId::Families},
          {"No building yet.", SettlementPanelId::Buildings},
          {"No one to lead.", SettlementPanelId::Caravans},
          {"No stock yet.", SettlementPanelId::Stock}}},
        // A chest stands and the purse was stashed in it: gold is kept apart from the stock.
        {"a hamlet whose stash holds only gold",
         true,
         100,
         false,
         {{"No family yet.", SettlementPanelId::Families},
          {"No building yet.", SettlementPanelId::Buildings},
          {"No one to lead.", SettlementPanelId::Caravans},
          {"Only gold or crafted things stashed.", SettlementPanelId::Stock}}},
        {"a hamlet whose stash holds only a crafted item",
         true,
         0,
         true,
         {{"No family yet.", SettlementPanelId::Families},
          {"No building yet.", SettlementPanelId::Buildings},
          {"No one to lead.", SettlementPanelId::Caravans},
          {"Only gold or crafted things stashed.", SettlementPanelId::Stock}}},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            WorldWriteLock guard(FactionRegistry::instance().lock);
            Faction& shown = FactionRegistry::instance().getSettlement(c.newHamlet ? hamlet : settlementId);
            shown.wealth = c.gold;
            shown.items.clear();
            if (c.itemStashed)
                shown.items.insert(static_cast<unsigned>(manager.createEntity()));
        }
        // The frame comes first so that the selector lists the hamlet before selectById asks for
        // it.
        frameAt({0.0f, 0.0f});
        screen().settlementSelector.selectById(c.newHamlet ? hamlet : settlementId);
        ASSERT_EQ(screen().shownSettlement(), c.newHamlet ? hamlet : settlementId);
        // A note is recorded once for each panel whose inner list holds its letters completely, so
        // one that is cut off or stands elsewhere is missing here. Comparing vectors also fixes
        // the order of drawing: families, buildings, caravans, stock.
        std::vector<std::pair<std::string, SettlementPanelId>> found;
        for (const ShownText& text : measuredFrame())
            for (const auto& [id, note] : notes)
                if (text.text == note)
                    for (int panel = 0; panel < 5; ++panel)
                        if (layoutInside(text.glyphs, screen().panel(static_cast<SettlementPanelId>(panel)).inner))
                            found.emplace_back(note, static_cast<SettlementPanelId>(panel));
        EXPECT_EQ(found, c.shown);
    }
}

// The panels' frame picture draws a border 7 of its pixels wide over the inner list's edge: a note's
// first letters stood on that border, cut by it, at every scale.
TEST_F(SettlementScreenTest, AnEmptyPanelsNoteStandsClearOfItsFramesBorder)
{
    const std::vector<std::pair<int, const char*>> notes = {
        {752, "Lead and live here."}, {753, "Lay out a building."}, {755, "lead it and goods to carry."}};
    const int hamlet = foundHamletWithNotes(notes);
    const std::pair<glm::ivec2, float> views[] = {{{1366, 768}, 2.0f}, {{1600, 900}, 3.0f}, {{1920, 1080}, 4.0f}};
    for (const auto& [size, scale] : views) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y << " at " << scale);
        settings.resolution = size;
        settings.scaling = scale;
        frameAt({0.0f, 0.0f});
        screen().settlementSelector.selectById(hamlet);
        ASSERT_EQ(screen().shownSettlement(), hamlet);
        const float s = settings.getUiScale();
        int seen = 0;
        for (const ShownText& text : measuredFrame())
            for (const auto& [id, note] : notes)
                if (text.text == note)
                    for (const SettlementPanel& each : screen().panels)
                        if (layoutInside(text.glyphs, each.inner)) {
                            ++seen;
                            const Kelvane::Rect& outer = each.outer;
                            // The face is the outer area less a border of 7 units on each side,
                            // and the letters must keep one more unit clear on the left. At s = 2
                            // the border is 14 pixels and the text starts at least 16 from the
                            // outer edge.
                            const Kelvane::Rect face(outer.x() + 7.0f * s, outer.y() + 7.0f * s,
                                                     outer.width - 14.0f * s, outer.height - 14.0f * s);
                            EXPECT_GE(text.glyphs.x(), face.x() + s) << note << " at " << layoutRectText(text.glyphs);
                            EXPECT_TRUE(layoutInside(text.glyphs, face)) << note << " at " << layoutRectText(text.glyphs);
                        }
        // One sighting for each of the three notes; without the count, a note that fits no inner
        // list would skip the checks unnoticed.
        EXPECT_EQ(seen, 3);
    }
}

TEST_F(SettlementScreenTest, EveryWindowSizeKeepsTheTabInsideItsPanels)
{
    for (const auto& [id, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        screen().popup.openOn(millers, settlementId, false, kForge);
        measured.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)));
        measured.shown.clear();
        measured.setCurrentFont(0);
        input.beginFrame();
        pointAt({1.0f, 1.0f});
        menu->input();
        menu->drawUI(measured);
        SettlementScreen& tab = screen();

        const std::pair<SettlementPanelId, const char*> titles[] = {
            {SettlementPanelId::Families, "Families"}, {SettlementPanelId::Buildings, "Buildings"},
            {SettlementPanelId::Caravans, "Caravans"}, {SettlementPanelId::Stock, "Stock"},
            {SettlementPanelId::Companies, "Company"}};
        for (const auto& [panelId, title] : titles) {
            bool found = false;
            for (const ShownText& text : measured.shown)
                if (text.depth == 20.3f && text.text.find(title) != std::string::npos) {
                    found = true;
                    EXPECT_TRUE(layoutInside(text.glyphs, tab.panel(panelId).outer)) << title;
                }
            EXPECT_TRUE(found) << title;
        }
        std::vector<Kelvane::Rect> headers;
        for (const Kelvane::QueuedQuad& quad : measured.queuedQuads())
            if (quad.texture == hudImage(1) && quad.depth == 20.3f && quad.color == Kelvane::Color(0x28, 0x28, 0x28, 0x28))
                headers.push_back(quad.destination);
        std::vector<ShownText> names, popupTexts;
        for (const ShownText& text : measured.shown) {
            if (text.text == "Miller" || text.text == "Cooper" || text.text == "Thatcher")
                names.push_back(text);
            else if (text.depth >= 200.0f)
                popupTexts.push_back(text);
        }
        expectTextsInBoxes(names, headers);
        EXPECT_EQ(popupTexts.size(), 3u) << "title, question and button";
        expectTextsInBoxes(popupTexts, {tab.popup.window});

        std::vector<Kelvane::Rect> inners;
        for (const SettlementPanel& each : tab.panels)
            inners.push_back(each.inner);
        for (const Kelvane::QueuedQuad& quad : measured.queuedQuads()) {
            // Person frames, the pictures of sheet 24 and the mill and forge must each lie wholly
            // inside one panel's inner list, so one that sticks out over an edge fails. The limit
            // of 100 leaves out the popup's layers, whose texts start at depth 200.
            const bool panelPicture = quad.texture == hudSheet(30) || quad.texture == hudSheet(24) ||
                                      quad.texture == buildingTexture("st_mill") || quad.texture == buildingTexture("st_forge");
            if (panelPicture && quad.depth < 100.0f)
                EXPECT_TRUE(std::any_of(inners.begin(), inners.end(),
                                        [&](const Kelvane::Rect& inner) { return layoutInside(quad.destination, inner); }))
                    << layoutRectText(quad.destination);
        }
        tab.popup.close();
    }
}

} // namespace
