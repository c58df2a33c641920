/*
 * Checks the statistics panel of the equipment tab through what it draws and what clicks on it do.
 * A test arranges components, runs a frame with the pointer somewhere, and then reads the recorded
 * texts and queued quads: a value is found by the caption on its line, a button by its texture and
 * depth. Attribute points first collect on the screen as pending and reach the Statistics
 * component only with the confirm button. Captions, damage types, the sound hook and the derived
 * statistics services are shared state, set before each test and given back or cleared after it
 * where the fixture does not do so itself.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/Health.h"
#include "components/Party.h"
#include "components/Statistics.h"
#include "components/Weapon.h"
#include "data/stats/DerivedStatistics.h"
#include "ui/equipment/EquipmentTabSupport.h"
#include "ui/menu/MenuSound.h"

namespace {

// Quads are recognised by their texture, so these numbers have to be the ones the panel draws
// with. With another number the lookups would come back empty.
constexpr int kAttributeButtonsSheet = 2;
constexpr int kAttributeIconsSheet = 55;
constexpr int kArmourIconsSheet = 8;
constexpr int kTableBorderPicture = 147;
constexpr int kArmourHighlightPicture = 1;

class EquipmentStatistics : public EquipmentTabTest
{
  protected:
    void SetUp() override
    {
        EquipmentTabTest::SetUp();
        setDerivedStatisticsServices({[] { return playerEntityId.load(); }, [] { return 0.0f; }});
        // The hook holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is gone.
        setMenuSoundHook([this](int sound) { sounds.push_back(sound); });
        // The tests find a line by its caption, so each caption here must differ from every other
        // text on the panel; a double would make textNamed return whichever was drawn first.
        const std::map<int, std::string> captions{
            {5, "Damage"},      {9, "Attack"},           {539, "Critical hit"}, {611, "Critical damage"},
            {6, "Hit"},         {7, "Parry"},            {19, "Magic power"},   {25, "Speed"},
            {385, "Regen"},     {386, "minutes"},        {474, "Stamina regen"}, {389, "Willpower load"},
            {387, "Sneaking"},  {388, "Hearing"},        {503, "Thorns"},       {8, "Armour"},
            {117, "Strength"},  {118, "Endurance"},      {119, "Dexterity"},    {120, "Intelligence"},
            {121, "Willpower"}, {47, "Unspent points"},  {31, "Attributes"}};
        for (const auto& [id, text] : captions)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(9, 9, 9, 255), 0);
        // The eight damage types become "kind 0" to "kind 7", which are the row captions of the
        // armour table.
        for (int type = 0; type < 8; ++type)
            messages.damageTypes[type] =
                Kelvane::TextLabel("kind " + std::to_string(type), Kelvane::Color(9, 9, 9, 255), 0);
    }
    void TearDown() override
    {
        // Put back from the copy made when the fixture was built.
        messages.damageTypes = savedDamageTypes;
        setMenuSoundHook({});
        setDerivedStatisticsServices({});
        EquipmentTabTest::TearDown();
    }

    Statistics& playerStatistics() { return manager.getComponent<Statistics>(player); }

    // One frame with the pointer at `at`, its texts recorded afresh.
    void look(glm::vec2 at = {1.0f, 1.0f})
    {
        // The old texts are dropped after the pointer moves and before the frame runs, so what is
        // recorded belongs to this frame alone. The default point lies in the window's corner,
        // where nothing is hovered.
        driver().moveTo(at);
        renderer.texts.clear();
        driver().frame();
    }

    // The pointer leads into the renderer's list and is good only until the next look() clears it.
    // A text that was not drawn gives null.
    const TextRecordingRenderer::DrawnText* textNamed(const std::string& text) const
    {
        for (const auto& drawn : renderer.texts)
            if (drawn.text == text)
                return &drawn;
        return nullptr;
    }
    // The centred texts on the line of `label`, left to right: the value cell, then the total cell.
    std::vector<TextRecordingRenderer::DrawnText> cellsBeside(const std::string& label) const
    {
        std::vector<TextRecordingRenderer::DrawnText> cells;
        const auto* caption = textNamed(label);
        if (caption == nullptr)
            return cells;
        // Texts count as being on the caption's line when they are less than half a line away:
        // with a font 20 high, less than 10 pixels up or down. The rows of the table therefore do
        // not mix.
        const float lineHeight = static_cast<float>(renderer.getFontHeight());
        for (const auto& drawn : renderer.texts)
            if (drawn.alignment == 1 && drawn.position.x > caption->position.x &&
                std::abs(drawn.position.y - caption->position.y) < lineHeight / 2.0f)
                cells.push_back(drawn);
        // Sorted by place, so the result does not depend on the order in which the panel draws its
        // cells.
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.position.x < b.position.x; });
        return cells;
    }
    std::string valueBeside(const std::string& label) const
    {
        const auto cells = cellsBeside(label);
        // A missing line gives a text that no real cell contains, so a comparison fails with a
        // readable message.
        return cells.empty() ? "<none>" : cells.front().text;
    }

    // Works back from a quad's texture corner to the number of its tile, trying the first 64. The
    // small tolerance absorbs rounding in the coordinates, and -1 means that no tile matches.
    int tileOf(const Kelvane::QueuedQuad& quad, int sheet) const
    {
        const Kelvane::TileSheet& tiles = assets.getTileSheet(sheet);
        for (int n = 0; n < 64; ++n) {
            const Kelvane::Rect uv = tiles.tileUv(n);
            if (std::abs(uv.x() - quad.uv.x()) < 1e-4f && std::abs(uv.y() - quad.uv.y()) < 1e-4f)
                return n;
        }
        return -1;
    }
    // The attribute buttons of the last frame in drawing order: for each attribute row minus then plus,
    // then cancel and confirm on the points row while points are pending.
    std::vector<Kelvane::QueuedQuad> buttons() const { return quadsIn(hudSheet(kAttributeButtonsSheet), 20.15f, 20.25f); }
    std::vector<int> buttonTiles() const
    {
        std::vector<int> tiles;
        for (const Kelvane::QueuedQuad& quad : buttons())
            tiles.push_back(tileOf(quad, kAttributeButtonsSheet));
        return tiles;
    }
    // An index beyond the drawn buttons throws, so a test cannot click on a button that is not
    // there.
    glm::vec2 buttonPoint(std::size_t index) const { return buttons().at(index).destination.center(); }
    // Follows the drawing order of the buttons: attribute 2, the endurance, has its minus at 4 and
    // its plus at 5.
    static std::size_t minusOf(int attribute) { return static_cast<std::size_t>(2 * attribute); }
    static std::size_t plusOf(int attribute) { return static_cast<std::size_t>(2 * attribute + 1); }

    // Attributes and unspent points together, for whichever entity is shown. Assigning a point
    // moves it from one to the other, so this sum has to stay the same.
    int attributeSum() const
    {
        const Statistics& st = manager.getComponent<Statistics>(screen.shownEntity);
        return st.strength + st.dexterity + st.endurance + st.intelligence + st.willpower + st.unspentStatPoints;
    }

    // The bonus sits on a worn ring as a Statistics component of its own, so it changes the totals
    // and not the wearer's own values.
    int wornWith(int slot, const Statistics& bonus)
    {
        const int ring = addItem("ring", 6, 1);
        manager.addComponent(ring, bonus);
        wear(slot, ring);
        return ring;
    }
    int companionWith(bool statistics)
    {
        const int companion = manager.createEntity();
        manager.addComponent(companion, Equipment{});
        manager.addComponent(companion, Party{});
        manager.addComponent(companion, Name("friend", "Friend", "", "", ""));
        // With statistics the companion gets exactly one unspent point, enough for its buttons to
        // show and for one commit to use it up.
        if (statistics) {
            Statistics st;
            st.endurance = 4;
            st.unspentStatPoints = 1;
            manager.addComponent(companion, st);
        }
        return companion;
    }

    std::vector<int> sounds;
    // Member initialisers run before SetUp, so this copy still holds the damage types as they were
    // before the tests' captions.
    const std::map<int, Kelvane::TextLabel> savedDamageTypes = messages.damageTypes;
};

TEST_F(EquipmentStatistics, TheLinesShowTheShownEntitysFightingValues)
{
    const int sword = addItem("sword", 2, 3);
    Weapon keen;
    keen.weaponType = 1;
    keen.attackSpeed = 1.0f;
    // Taken as a share this would be 300 percent, and the panel has to show 100.00%.
    keen.criticalHit = 3.0f; // more than certain
    keen.damage = {{4, 9, 0}};
    manager.addComponent(sword, keen);

    struct LineCase
    {
        const char* name;
        bool armed;
        std::map<std::string, std::string> values;
    };
    const LineCase cases[] = {
        {"bare hands", false, {{"Attack", "1.0"}, {"Critical damage", "+50.00%"}, {"Critical hit", "0.00%"}}},
        {"a sword of certain criticals", true, {{"Critical hit", "100.00%"}, {"Critical damage", "+50.00%"}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero empties the slot for the bare hands. A plain frame follows before the recorded one,
        // so the values are read once the change has gone through an update.
        wear(8, c.armed ? sword : 0);
        driver().frame();
        look();
        for (const auto& [label, value] : c.values)
            EXPECT_EQ(valueBeside(label), value) << label;
        // These values depend on formulas outside the panel, so only their form is checked: two
        // whole numbers for the damage, for example "4 - 9". Either bound of the hit may be
        // negative.
        EXPECT_TRUE(std::regex_match(valueBeside("Damage"), std::regex(R"(\d+ - \d+)"))) << valueBeside("Damage");
        EXPECT_TRUE(std::regex_match(valueBeside("Hit"), std::regex(R"(-?\d+ - -?\d+)"))) << valueBeside("Hit");
        EXPECT_TRUE(std::regex_match(valueBeside("Regen"), std::regex(R"([\d.]+ / [\d.]+ minutes)")))
            << valueBeside("Regen");
        // Every line of both groups has its value.
        for (const char* label : {"Parry", "Magic power", "Speed", "Stamina regen", "Willpower load", "Sneaking",
                                  "Hearing", "Thorns"})
            EXPECT_NE(valueBeside(label), "<none>") << label;
    }
}

TEST_F(EquipmentStatistics, TheArmourTableLightsAtMostTheOneColumnUnderThePointer)
{
    look();
    screen.statsScroll.offset = 0.0f; // scrolled to the table
    look();
    // Four cells per damage type, one under each of the four armour icons.
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(cellsBeside("kind " + std::to_string(type)).size(), 4u) << type;
    const auto icons = quadsIn(hudSheet(kArmourIconsSheet), 20.15f, 20.25f);
    ASSERT_EQ(icons.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tileOf(icons[static_cast<std::size_t>(i)], kArmourIconsSheet), i);

    // The highlight shares its picture with other uses, so it is picked out by its depth and by
    // its alpha of 50 as well.
    const auto highlights = [&] {
        std::vector<Kelvane::QueuedQuad> lit;
        for (const auto& quad : quadsIn(hudImage(kArmourHighlightPicture), 20.35f, 20.45f))
            if (quad.color.a == 50)
                lit.push_back(quad);
        return lit;
    };
    EXPECT_TRUE(highlights().empty());
    for (std::size_t column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        // A copy, because the frames below may compute the column's rectangle again.
        const Kelvane::Rect target = screen.columnRects[column];
        // The tab's update finds the column; the next drawing lights it.
        look(target.center());
        look(target.center());
        const auto lit = highlights();
        ASSERT_EQ(lit.size(), 1u);
        EXPECT_FLOAT_EQ(lit[0].destination.x(), target.x());
    }
    // Leaving takes two frames as well: one notices that the pointer is gone, the next draws
    // without the highlight.
    look({1.0f, 1.0f});
    look({1.0f, 1.0f});
    EXPECT_TRUE(highlights().empty());
}

TEST_F(EquipmentStatistics, TheScrollReachesTheLastArmourRowAndAShortContentDoesNotScroll)
{
    look();
    // Kept as the measure for both windows below. They are written straight into the screen and
    // last, because a layout for an unchanged content panel is skipped.
    const Kelvane::Rect full = screen.statsContentRect;
    // Room for the whole content: nothing to scroll.
    screen.statsContentRect = Kelvane::Rect(full.x(), full.y() - 5000.0f, full.width, full.height + 5000.0f);
    look();
    EXPECT_EQ(screen.statsScroll.range, 0.0f);

    // A window of a third of the panel: the far end shows the last row, the start the first.
    const float top = full.y() + full.height;
    // The upper edge stays where it was and the lower one rises: a panel 300 high keeps its top
    // 100.
    screen.statsContentRect = Kelvane::Rect(full.x(), top - full.height / 3.0f, full.width, full.height / 3.0f);
    look();
    ASSERT_GT(screen.statsScroll.range, 0.0f);
    const auto* strength = textNamed("Strength");
    ASSERT_NE(strength, nullptr);
    // With y upwards, a first row below the top edge is one that the scroll has not pushed out.
    EXPECT_LT(strength->position.y, top);

    screen.statsScroll.offset = 0.0f; // the far end of a scroll that starts at the top
    look();
    const auto* last = textNamed("kind 7");
    ASSERT_NE(last, nullptr);
    const float s = settings.getUiScale();
    EXPECT_GE(last->position.y, screen.statsContentRect.y());
    // The last row must come to rest within 20 scaled pixels of the lower edge, 40 at a scale of
    // 2. Together with the check before it, this catches a range that is too short as well as one
    // that is too long.
    EXPECT_LT(last->position.y, screen.statsContentRect.y() + 20.0f * s) << "scrolled far past the table";
}

TEST_F(EquipmentStatistics, ACompanionWithoutStatisticsShowsAnEmptyPanel)
{
    const int companion = companionWith(false);
    wear(8, addItem("club", 2, 3));
    screen.shownEntity = companion;
    look();
    // Once with the pointer away and once in the middle of the panel, so the hover code also runs
    // without any statistics.
    look(screen.statsPanelRect.center());
    // The companion has equipment and so stays shown; otherwise the checks below would be about
    // the player's panel.
    ASSERT_EQ(screen.shownEntity, companion);
    EXPECT_EQ(textNamed("Strength"), nullptr);
    EXPECT_EQ(textNamed("Damage"), nullptr);
    EXPECT_TRUE(quadsIn(hudSheet(kAttributeIconsSheet), 20.0f, 21.0f).empty());
    // The column rectangles have to be empty too, or the pointer could still find a column of a
    // table that is not drawn.
    EXPECT_EQ(screen.columnRects[0].width, 0.0f);
    EXPECT_EQ(screen.statsScroll.range, 0.0f);
}

// ---- Attribute points ----------------------------------------------------------------------------

TEST_F(EquipmentStatistics, WithoutUnspentPointsNoButtonShowsAndTheTotalsTakeTheirColours)
{
    Statistics& st = playerStatistics();
    st.strength = 5;
    st.dexterity = 5;
    st.intelligence = 5;
    Statistics bonus;
    bonus.strength = 3;
    bonus.dexterity = -2;
    // The bonus gives each case its colour: 5 + 3 = 8 is higher and green, 5 - 2 = 3 is lower and
    // red, and the intelligence has no bonus and keeps the basic colour.
    wornWith(0, bonus);
    look();
    EXPECT_TRUE(buttons().empty());

    const Kelvane::Color basic = assets.getColor(1);
    struct ColourCase
    {
        const char* label;
        const char* value;
        const char* total;
        Kelvane::Color colour;
    };
    const ColourCase cases[] = {
        {"Strength", "5", "8", Kelvane::Color(30, 130, 76, 255)},
        {"Dexterity", "5", "3", Kelvane::Color(150, 40, 27, 255)},
        {"Intelligence", "5", "5", basic},
        {"Unspent points", "0", "0", basic},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto cells = cellsBeside(c.label);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0].text, c.value);
        EXPECT_EQ(cells[1].text, c.total);
        EXPECT_EQ(cells[1].color, c.colour);
    }
}

TEST_F(EquipmentStatistics, PendingPointsStayWithinTheUnspentOnesAndDisabledButtonsTakeNoClick)
{
    playerStatistics().unspentStatPoints = 2;
    playerStatistics().strength = 3;
    look();
    // Five attributes with two buttons each. Cancel and confirm come only with the first pending
    // point and make it 12.
    ASSERT_EQ(buttons().size(), 10u) << "a minus and a plus per attribute, nothing on the points row yet";
    const int sum = attributeSum();

    // A minus with nothing pending does nothing, sound included.
    driver().click(buttonPoint(minusOf(1)));
    EXPECT_EQ(screen.pendingAttributePoints[1], 0);
    EXPECT_TRUE(sounds.empty());

    // Two clicks use up both unspent points. The panel then shows the strength as 3 + 2 = 5 and
    // the unspent points as 2 - 2 = 0, although the component still holds 3 and 2.
    driver().click(buttonPoint(plusOf(0)));
    driver().click(buttonPoint(plusOf(0)));
    EXPECT_EQ(screen.pendingAttributePoints[0], 2);
    EXPECT_EQ(sounds.size(), 2u);
    look(buttonPoint(plusOf(2)));
    EXPECT_EQ(valueBeside("Strength"), "5");
    EXPECT_EQ(valueBeside("Unspent points"), "0");
    // Every plus is disabled, the hovered one too, and a click on one changes nothing.
    const std::vector<int> tiles = buttonTiles();
    ASSERT_EQ(tiles.size(), 12u) << "cancel and confirm join the points row";
    for (int attribute = 0; attribute < 5; ++attribute)
        EXPECT_EQ(tiles[plusOf(attribute)], 9) << attribute;
    driver().click(buttonPoint(plusOf(2)));
    EXPECT_EQ(screen.pendingAttributePoints[2], 0);
    EXPECT_EQ(screen.pendingPointsTotal(), 2);
    EXPECT_EQ(sounds.size(), 2u);

    // The minus turns disabled in the very frame its last point leaves.
    driver().click(buttonPoint(minusOf(0)));
    EXPECT_EQ(screen.pendingAttributePoints[0], 1);
    driver().moveTo(buttonPoint(minusOf(0)));
    // Pressed by hand and not with click(), so the tiles are read from the very frame that handles
    // the press, before the release brings another one.
    driver().press();
    driver().frame();
    EXPECT_EQ(screen.pendingAttributePoints[0], 0);
    EXPECT_EQ(buttonTiles().at(minusOf(0)), 5);
    driver().release();
    driver().frame();
    // Pending points live on the screen, so the component's own sum has not moved through all
    // these clicks.
    EXPECT_EQ(attributeSum(), sum) << "nothing is written before the confirm";
}

TEST_F(EquipmentStatistics, AConfirmWritesThePointsAndOnlyThePlayersHealthFollows)
{
    manager.getOrAdd<Health>(player);
    Statistics& st = playerStatistics();
    st.endurance = 4;
    st.unspentStatPoints = 2;
    const int companion = companionWith(true);
    manager.addComponent(companion, Health{});

    struct CommitCase
    {
        const char* name;
        int shown;
        bool healthFollows;
    };
    // The player starts with two unspent points and the companion with one, so after a single
    // commit each, the player's buttons remain and the companion's disappear.
    for (const CommitCase& c : {CommitCase{"the player", player, true}, CommitCase{"a companion", companion, false}}) {
        SCOPED_TRACE(c.name);
        screen.shownEntity = c.shown;
        look();
        const int sum = attributeSum();
        // A copy and not a reference, since the commit writes into the component itself.
        const Statistics before = manager.getComponent<Statistics>(c.shown);
        const float maximumBefore = manager.getComponent<Health>(c.shown).maximum;
        // Taken before the click and with any bonuses included; the expected maximum adds the new
        // point to it. An endurance of 4 becomes 5 and gives 50 + 5 * 5 = 75.
        const int endurance = getEndurance(manager, c.shown);

        driver().click(buttonPoint(plusOf(2)));
        look();
        // The confirm button is drawn last: of 12 buttons it is number 11. It has to be looked up
        // after the point is pending, because it is not there before.
        const std::size_t confirm = buttons().size() - 1;
        driver().click(buttonPoint(confirm));
        look();

        const Statistics& after = manager.getComponent<Statistics>(c.shown);
        EXPECT_EQ(after.endurance, before.endurance + 1);
        EXPECT_EQ(after.unspentStatPoints, before.unspentStatPoints - 1);
        EXPECT_EQ(attributeSum(), sum);
        EXPECT_EQ(screen.pendingPointsTotal(), 0);
        const float maximum = manager.getComponent<Health>(c.shown).maximum;
        if (c.healthFollows)
            EXPECT_FLOAT_EQ(maximum, 50.0f + 5.0f * static_cast<float>(endurance + 1));
        else
            EXPECT_FLOAT_EQ(maximum, maximumBefore) << "a companion's maximum is left to its own update";
        if (after.unspentStatPoints == 0)
            EXPECT_TRUE(buttons().empty());
    }
}

TEST_F(EquipmentStatistics, PendingPointsNeverPassToAnotherEntity)
{
    playerStatistics().unspentStatPoints = 1;
    // The companion has an unspent point of its own, so a pending point carried over could be paid
    // for and would show in its strength.
    const int companion = companionWith(true);
    look();
    driver().click(buttonPoint(plusOf(0)));
    ASSERT_EQ(screen.pendingPointsTotal(), 1);
    screen.shownEntity = companion;
    // The change of page is noticed during the next frame, not when the field is set.
    look();
    EXPECT_EQ(screen.pendingPointsTotal(), 0);
    EXPECT_EQ(valueBeside("Strength"), std::to_string(manager.getComponent<Statistics>(companion).strength));
}

TEST_F(EquipmentStatistics, EveryValueStaysInItsCellAtEveryResolution)
{
    Statistics& st = playerStatistics();
    // Three digits in every value and in both damage bounds make the texts about as wide as they
    // get in play.
    st.strength = st.dexterity = st.endurance = st.intelligence = st.willpower = 999;
    st.unspentStatPoints = 999;
    const int axe = addItem("axe", 2, 3);
    Weapon heavy;
    heavy.weaponType = 0;
    heavy.damage = {{999, 999, 0}};
    manager.addComponent(axe, heavy);
    wear(8, axe);
    messages.messages[5] = Kelvane::TextLabel("Dmg", Kelvane::Color(9, 9, 9, 255), 0);

    // Shared by the two lambdas below: the drawing fills it for one resolution, and the second
    // lambda hands it over afterwards.
    std::vector<Kelvane::Rect> boxes;
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& target, glm::vec2 window) {
            // A new screen at each resolution, updated and then laid out before its panel is
            // drawn, so no rectangle comes from another size.
            EquipmentScreen fresh(manager);
            const float s = settings.getUiScale();
            fresh.update(17.0f);
            fresh.layout(Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                                       window.y - std::floor(25.0f * s)),
                         target, s);
            fresh.drawStatisticsPanel(target);
            boxes.clear();
            const Kelvane::Rect& panel = fresh.statsPanelRect;
            const float panelTop = panel.y() + panel.height;
            // The strip above the panel, up to the top of the content, is a permitted place too:
            // with the panel's top at 900 and the content's at 1000 it is 100 high.
            boxes.emplace_back(panel.x(), panelTop, panel.width, fresh.contentRect.y() + fresh.contentRect.height - panelTop);
            // The title's place is the shared title routine's to check.
            for (const ShownText& text : dynamic_cast<MeasuringRenderer&>(target).shown)
                if (text.text == "Attributes")
                    boxes.push_back(text.area);
            // Each quad with the table border's picture counts as one cell. They are collected
            // after the panel is drawn, while its quads are still queued.
            for (const Kelvane::QueuedQuad& quad : target.queuedQuads())
                if (quad.texture == hudImage(kTableBorderPicture))
                    boxes.push_back(quad.destination);
        },
        [&](glm::vec2) { return boxes; }, {0, 1, 2});
}

} // namespace
