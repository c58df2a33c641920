// The map editor's building panels, driven by the pointer as a user would: the type list and the map
// list, the buttons above the name, the level buttons, the building cost with the map's two options,
// and where all of these stand at every resolution the settings offer.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editors/map/MapEditorFixture.h"
#include "ui/LayoutCheck.h"

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one from 0
// to 10 and one starting at 10 are apart.
bool rectsOverlap(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    return a.x() < b.x() + b.width && b.x() < a.x() + a.width && a.y() < b.y() + b.height && b.y() < a.y() + a.height;
}

// Widens a rectangle on all four sides: at x 10 with width 10, growing by 1 gives x 9 and width
// 12. The layout test uses it to count a button's frame as part of the button.
Kelvane::Rect grown(const Kelvane::Rect& r, float by)
{
    return Kelvane::Rect(r.x() - by, r.y() - by, r.width + 2.0f * by, r.height + 2.0f * by);
}

// Runs the editor screen one frame at a time against a renderer that records the texts it is
// given. Tests click on rectangles taken from the layout, then read the editor's state or the
// recorded texts.
class MapBuildingPanels : public MapEditorScreen
{
  protected:
    MapBuildingPanels() { resetRenderer(); }

    // The font is loaded at the size the settings hold now, so this has to run again after a
    // change of resolution; otherwise texts would be measured at the old size. The new renderer
    // also starts without recorded texts.
    void resetRenderer()
    {
        renderer = std::make_unique<MeasuringRenderer>();
        renderer->loadFont(0, AssetRegistry::instance().getFontPath(settings.mainFont), settings.mainFontSizeUiSmall);
        renderer->initSpriteBatch();
    }

    // One frame of input and of the interface pass, the pointer at `at` (window pixels, y upward), the
    // left button just pressed when `press`.
    void frame(glm::vec2 at, bool press = false)
    {
        // Layout rectangles count y upward while the input's pointer counts it downward: in a
        // window 720 high, a point at y 100 is handed over as 620.
        const float height = settings.resolutionSize().y;
        game.input.beginFrame();
        game.input.pointer = {at.x, height - at.y};
        if (press)
            game.input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        editor->input();
        renderer->spriteBatch->begin();
        // Emptied before each drawing, the record holds the texts of the latest frame alone. Input
        // runs before it, so a click's effect is already in what the same frame draws.
        renderer->shown.clear();
        editor->drawInterface(*renderer);
        if (press)
            game.input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    }

    // One whole frame with the button pressed and released again, so two clicks in a row are two
    // separate presses.
    void click(const Kelvane::Rect& on) { frame(on.center(), true); }

    // Over the level, away from every panel.
    glm::vec2 overLevel() const { return settings.resolutionSize() * glm::vec2(0.55f, 0.45f); }

    // Expects a closed list, since a click on the type box while its list is open closes it.
    void openTypeList()
    {
        click(editor->typeSelector.bounds);
        ASSERT_TRUE(editor->typeSelector.focused) << "a click on the type box opens its list";
        // Drawn once open, the list knows its rows' pitch.
        frame(overLevel());
    }

    // The middle of the open list's row of the option shown `row`-th.
    glm::vec2 typeRow(int row) const
    {
        // The list hangs below the box, whose y is its lower edge. With a pitch of 12, the middle
        // of row 2 is 2.5 * 12 = 30 pixels under that edge. The pitch has to come from a frame
        // drawn with the list open, and rows are counted from the first one visible.
        const Kelvane::Rect& box = editor->typeSelector.bounds;
        return {box.center().x, box.y() - (static_cast<float>(row) + 0.5f) * editor->typeSelector.rowPitch};
    }

    // Gives the editor a brush: the palette entry of that definition id.
    void chooseBrush(const std::string& id)
    {
        // The brush is an index into the current search results, so it means this definition only
        // as long as those results stay the same.
        for (std::size_t i = 0; i < editor->searchResults.size(); ++i)
            if (editor->searchResults[i].value("id", std::string()) == id)
                editor->brush = static_cast<int>(i);
        ASSERT_GE(editor->brush, 0) << id;
    }

    std::unique_ptr<MeasuringRenderer> renderer;
};

TEST_F(MapBuildingPanels, ChoosingATypeInItsListShowsThatTypesMapsFromTheFirstRow)
{
    ASSERT_NE(editor, nullptr);
    const BuildingRegistry& registry = BuildingRegistry::instance();
    const auto labels = registry.buildingLabels();
    // With a single type there would be no other one to choose.
    ASSERT_GT(labels.size(), 1u);
    EXPECT_EQ(editor->typeSelector.optionKeys.size(), labels.size()) << "one option per building type";
    EXPECT_EQ(editor->chosenType(), labels.begin()->first) << "the first type is chosen on entry";
    EXPECT_EQ(editor->typeMaps, registry.findBuildingMapsOfType(labels.begin()->first));

    // Of the rows the list shows at once, the type with the most maps other than the first.
    int wanted = -1;
    std::size_t most = 0;
    // Types beyond the visible rows are left out, because typeRow can point only at a row on
    // screen.
    const int rows = std::min(editor->typeSelector.visibleRows, static_cast<int>(labels.size()));
    for (int i = 1; i < rows; ++i) {
        const std::size_t count = registry.findBuildingMapsOfType(editor->typeSelector.optionKeys.at(i)).size();
        // Starting from 0 with a strict comparison passes over types without maps and keeps the
        // earlier of two equal ones. Counts of 5, 0, 3, 3 give row 2: row 0 is not considered and
        // row 3 does not beat it.
        if (count > most) {
            most = count;
            wanted = i;
        }
    }
    ASSERT_GE(wanted, 0) << "a type among the first rows has maps";
    const std::string key = editor->typeSelector.optionKeys.at(wanted);

    frame(overLevel());
    openTypeList();
    // The map list scrolled away from its start, as far as it goes.
    editor->mapListScroll.range = 1000.0f;
    // The range is made up for this test. Choosing a type has to bring the list back to its start,
    // or the first map would not be found in the top row below.
    editor->mapListScroll.offset = 0.0f;
    frame(typeRow(wanted), true);
    EXPECT_FALSE(editor->typeSelector.focused) << "choosing closes the list";
    EXPECT_EQ(editor->chosenType(), key);
    EXPECT_EQ(editor->typeMaps, registry.findBuildingMapsOfType(key));
    // An empty map id means that no stored map is open.
    EXPECT_EQ(editor->mapId, "") << "choosing a type opens none of its maps";

    // The first of its maps stands in the list's top row.
    frame(overLevel());
    const MapPanelLayout layout = editor->panelLayout();
    const std::string firstName = registry.getBuildingMap(editor->typeMaps.front()).name;
    // The lower edge of the top row, as y runs upward: a list from 100 to 190 with a pitch of 10
    // has its top row from 180 to 190.
    const float topRow = layout.mapList.y() + layout.mapList.height - layout.rowPitch;
    // Matching the text is not enough, since a scrolled list could draw the same name elsewhere.
    // The glyphs must have some width and stand within the top row, with one pixel of slack at its
    // lower edge.
    const auto shown = std::find_if(renderer->shown.begin(), renderer->shown.end(), [&](const ShownText& text) {
        return text.text == firstName && text.glyphs.width > 0.0f && text.glyphs.y() >= topRow - 1.0f &&
               text.glyphs.y() < layout.mapList.y() + layout.mapList.height;
    });
    EXPECT_NE(shown, renderer->shown.end()) << firstName << " in the top row";

    // The open button of a row opens its map; the plus beside the list starts a new map of the type.
    const Kelvane::Rect openFirst(std::floor(107.0f * settings.getUiScale()),
                                  std::floor(topRow + (layout.rowPitch - 8.0f * settings.getUiScale()) * 0.5f),
                                  std::floor(8.0f * settings.getUiScale()), std::floor(8.0f * settings.getUiScale()));
    // The rectangle repeats the row's own measures: 8 units square, 107 units from the left and
    // centred in the row. At a scale of 2 and a pitch of 24 it is 16 pixels wide at x 214, 4 above
    // the row's lower edge. Moving the button in the list means changing these numbers too.
    click(openFirst);
    EXPECT_EQ(editor->mapId, editor->typeMaps.front());
    EXPECT_EQ(editor->state->level, 0);
    click(layout.newMapButton);
    EXPECT_EQ(editor->mapId, "");
    // The map's `third` field holds the key of its building type.
    EXPECT_EQ(editor->state->map.third, key) << "the new map is of the chosen type";
    EXPECT_EQ(editor->state->map.name, "");

    // A type chosen after the plus is the new map's type; a map opened from the list keeps its own.
    const std::string other = editor->typeSelector.optionKeys.at(wanted == 1 ? 2 : 1);
    editor->typeSelector.selectByKey(other);
    // Selecting by key bypasses the pointer; the editor takes the new type over in the next frame,
    // so one has to run before the check.
    frame(overLevel());
    EXPECT_EQ(editor->state->map.third, other) << "a map not saved yet takes the type chosen last";
    // The other type may have no maps at all. The type chosen first has at least one, as its count
    // was above 0, and so can stand in.
    const std::string opened = editor->typeMaps.empty() ? registry.findBuildingMapsOfType(key).front()
                                                        : editor->typeMaps.front();
    const std::string ownType = registry.getBuildingMap(opened).third;
    editor->openBuildingMap(opened);
    // Option 0 is neither of the two types tried so far, so a type wrongly passed on to the opened
    // map would show.
    editor->typeSelector.selectByKey(editor->typeSelector.optionKeys.at(0));
    frame(overLevel());
    EXPECT_EQ(editor->state->map.third, ownType) << "a saved map keeps its type";
}

TEST_F(MapBuildingPanels, AClickThatClosesTheOpenTypeListDoesNothingElse)
{
    ASSERT_NE(editor, nullptr);
    const std::string tile = tileAndEntityIds().first;
    frame(overLevel());
    // With a brush in hand a click on the level would paint, and a click on the fill button would
    // fill. Without one, the unchanged revision below would prove nothing.
    chooseBrush(tile);
    const std::string type = editor->chosenType();
    const MapPanelLayout layout = editor->panelLayout();

    struct Case
    {
        const char* what;
        Kelvane::Rect where;
    };
    // Clicks go to the centre of each rectangle, so the 2 by 2 one around overLevel() hits exactly
    // that point. The type box is in the table because a click there must close the list and not
    // open it again at once.
    const Case cases[] = {
        {"the level-below button", layout.levelBelowButton},
        {"the fill button", layout.fillButton},
        {"the level-up button", layout.levelUpButton},
        {"the name box", layout.nameBox},
        {"the level", Kelvane::Rect(overLevel().x - 1.0f, overLevel().y - 1.0f, 2.0f, 2.0f)},
        {"the type box itself", editor->typeSelector.bounds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openTypeList();
        // Read after the list has opened, so that the comparison covers the one click alone.
        const unsigned revision = editor->state->revision;
        click(c.where);
        EXPECT_FALSE(editor->typeSelector.focused) << "the click closes the list";
        EXPECT_EQ(editor->chosenType(), type);
        EXPECT_FALSE(editor->showLevelBelow);
        EXPECT_EQ(editor->state->level, 0);
        EXPECT_EQ(editor->state->revision, revision) << "nothing is painted or filled";
        EXPECT_FALSE(editor->nameBox.focused);
    }
    // Closed, the same buttons answer again.
    click(layout.levelBelowButton);
    // Without this last click the loop would pass just as well with buttons that answer to
    // nothing.
    EXPECT_TRUE(editor->showLevelBelow);
}

TEST_F(MapBuildingPanels, EachButtonAndOptionBoxDoesItsOneThing)
{
    ASSERT_NE(editor, nullptr);
    const std::string mapKey = someCoreMap();
    ASSERT_FALSE(mapKey.empty());
    editor->openBuildingMap(mapKey);
    frame(overLevel());
    MapMakerScreen& e = *editor;
    const MapPanelLayout layout = e.panelLayout();

    struct Case
    {
        const char* what;
        Kelvane::Rect button;
        std::function<int()> value;
        int before;
        int after;
    };
    // The rows build on one another: each "again" or "down" row starts from what an earlier one
    // left, so their order matters. The lambdas read the editor at the time of the check, whereas
    // the before and after numbers are fixed when the table is built. The two options start from
    // whatever the opened map has and must end on the opposite.
    const Case cases[] = {
        {"level below", layout.levelBelowButton, [&] { return int(e.showLevelBelow); }, 0, 1},
        {"level below again", layout.levelBelowButton, [&] { return int(e.showLevelBelow); }, 1, 0},
        {"level above", layout.levelAboveButton, [&] { return int(e.showLevelAbove); }, 0, 1},
        {"level up", layout.levelUpButton, [&] { return e.state->level; }, 0, 1},
        {"level down", layout.levelDownButton, [&] { return e.state->level; }, 1, 0},
        {"first option", e.optionBoxArea(0), [&] { return int(e.state->map.outsideArea); },
         int(e.state->map.outsideArea), int(!e.state->map.outsideArea)},
        {"second option", e.optionBoxArea(1), [&] { return int(e.state->map.atMapEdge); },
         int(e.state->map.atMapEdge), int(!e.state->map.atMapEdge)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A rectangle of no width would mean that the button was not laid out, and the click would
        // land on some unrelated point.
        ASSERT_GT(c.button.width, 0.0f);
        EXPECT_EQ(c.value(), c.before);
        click(c.button);
        EXPECT_EQ(c.value(), c.after);
    }
    EXPECT_TRUE(e.state->changed) << "an option changed is a change of the map";
    const BuildingMap& stored = BuildingRegistry::instance().getBuildingMap(mapKey);
    // The editor works on a copy of the map, so a toggled option differs from the registry's value
    // until the map is saved.
    EXPECT_NE(e.state->map.outsideArea, stored.outsideArea) << "the registry's map waits for the save";

    // Fill: nothing without a brush; with one, one layer on every tile, one undo step and a save.
    e.openBuildingMap(std::string());
    // The fill below saves at once, and a map without a name is refused by the save. The frame
    // after this carries the text of the box over to the map.
    e.nameBox.text = "Filled Yard";
    frame(overLevel());
    const unsigned revision = e.state->revision;
    click(layout.fillButton);
    EXPECT_EQ(e.state->revision, revision) << "no brush, no fill";
    const std::string tile = tileAndEntityIds().first;
    chooseBrush(tile);
    const std::size_t steps = e.state->undoSteps.size();
    click(layout.fillButton);
    EXPECT_EQ(e.state->undoSteps.size(), steps + 1);
    // A sample of the tiles, every ninth column and every seventh row, stands for the whole level.
    // The last layer of a stack is the one on top.
    for (int x = 0; x < kEditorMapSide; x += 9)
        for (int y = 0; y < kEditorMapSide; y += 7) {
            const LayerStack& stack = e.state->levelMap.stackAt(Kelvane::GridPosition(x, y, 0));
            ASSERT_FALSE(stack.empty()) << x << "," << y;
            EXPECT_EQ(stack.back().name, tile);
        }
    EXPECT_FALSE(e.state->changed) << "the fill is saved at once";
    EXPECT_TRUE(std::filesystem::exists(scratchMaps())) << "into the mod open for editing";
}

TEST_F(MapBuildingPanels, ThePanelsPartsStandApartInsideThePanelAtEachResolution)
{
    ASSERT_NE(editor, nullptr);
    const std::string mapKey = someCoreMap();
    ASSERT_FALSE(mapKey.empty());
    for (const auto& [index, size] : settings.resolutions) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        // The order counts: the font defaults follow the resolution, the renderer loads its font
        // at the size they set, and the editor is entered anew only after both. A frame is then
        // drawn so that the recorded texts belong to this size.
        settings.resolution = size;
        settings.windowSize = size;
        settings.applyFontDefaults();
        resetRenderer();
        editor->onEntry();
        editor->openBuildingMap(mapKey);
        // The pointer stands outside the window, over no button or row.
        frame(glm::vec2(-1.0f));
        const float s = settings.getUiScale();
        const glm::vec2 window = settings.resolutionSize();
        const MapPanelLayout layout = editor->panelLayout();
        // Layout units become whole pixels by rounding down: at a scale of 1.5, 3 units are 4.5
        // and give 4. The expected values must be rounded in the same way to compare equal.
        auto f = [s](float units) { return std::floor(units * s); };

        // Where the layout puts them.
        const float aboveName = layout.nameBox.y() + layout.nameBox.height + f(3.0f);
        // The three buttons start 14 units apart and are 10 wide, which leaves gaps of about 4
        // units, or 2 once each has its frame of one unit.
        EXPECT_EQ(layout.levelBelowButton.x(), f(10.0f));
        EXPECT_EQ(layout.levelAboveButton.x(), f(24.0f));
        EXPECT_EQ(layout.fillButton.x(), f(38.0f));
        for (const Kelvane::Rect& r : {layout.levelBelowButton, layout.levelAboveButton, layout.fillButton}) {
            EXPECT_EQ(r.y(), aboveName);
            EXPECT_EQ(r.width, f(10.0f));
        }
        EXPECT_EQ(layout.header.x(), f(24.0f));
        EXPECT_EQ(layout.header.y(), layout.palette.y() - f(18.0f));
        EXPECT_EQ(layout.mapList.x(), f(9.0f));
        EXPECT_EQ(layout.newMapButton.x(), layout.typeSelector.x() + layout.typeSelector.width + f(2.0f));
        // The select box keeps its own bounds for drawing and for clicks, so they are checked
        // against the place the layout gives it.
        EXPECT_EQ(editor->typeSelector.bounds.x(), layout.typeSelector.x());
        EXPECT_EQ(editor->typeSelector.bounds.y(), layout.typeSelector.y());
        EXPECT_GE(layout.palette.height, 3.0f * layout.rowPitch) << "the palette keeps a few rows";
        EXPECT_EQ(editor->costPanelArea().x(), window.x - f(100.0f));

        // Inside the left panel, none over another; the buttons with their frames.
        const std::vector<std::pair<const char*, Kelvane::Rect>> parts{
            {"search box", layout.searchBox},
            {"palette", layout.palette},
            {"header", layout.header},
            {"type box", layout.typeSelector},
            {"new map", layout.newMapButton},
            {"map list", layout.mapList},
            {"name box", layout.nameBox},
            {"level below", grown(layout.levelBelowButton, s)},
            {"level above", grown(layout.levelAboveButton, s)},
            {"fill", grown(layout.fillButton, s)},
            {"level down", grown(layout.levelDownButton, s)},
            {"level up", grown(layout.levelUpButton, s)},
            {"level text", layout.levelText},
        };
        const Kelvane::Rect panel = editor->leftPanelArea();
        // Each pair is compared once: the 13 parts make 78 pairs. A part added to the table is
        // checked against all the others without further code.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(layoutInside(parts[i].second, panel)) << parts[i].first << " " << layoutRectText(parts[i].second);
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(rectsOverlap(parts[i].second, parts[j].second))
                    << parts[i].first << " " << layoutRectText(parts[i].second) << " and " << parts[j].first << " "
                    << layoutRectText(parts[j].second);
        }
        // Each caption ends before its box, and the level's number fits between its buttons.
        const std::vector<std::pair<std::string, Kelvane::Rect>> captions{
            {"Type:", layout.typeSelector}, {"Name:", layout.nameBox}, {"Entity:", layout.searchBox}};
        for (const auto& captioned : captions) {
            const std::string& caption = captioned.first;
            const Kelvane::Rect& box = captioned.second;
            // The captions are looked up among the texts of the last frame, so their real measured
            // width is what gets compared with the box.
            const auto text = std::find_if(renderer->shown.begin(), renderer->shown.end(),
                                           [&](const ShownText& t) { return t.text == caption; });
            ASSERT_NE(text, renderer->shown.end()) << caption;
            EXPECT_LT(text->glyphs.x() + text->glyphs.width, box.x()) << caption;
            // The strip runs from the window's left edge to the box and is as high as the box plus
            // one unit above and below. A caption cut off at the left, or standing on another
            // line, fails here.
            EXPECT_TRUE(layoutInside(text->glyphs, Kelvane::Rect(0.0f, box.y() - s, box.x(), box.height + 2.0f * s)))
                << caption << " beside its box";
        }
        // A map just opened shows level 0, hence the fixed text.
        const auto level = std::find_if(renderer->shown.begin(), renderer->shown.end(),
                                        [](const ShownText& t) { return t.text == "Level 0"; });
        ASSERT_NE(level, renderer->shown.end());
        EXPECT_GE(level->area.x(), layout.levelText.x()) << layoutRectText(level->area);
        EXPECT_LE(level->area.x() + level->area.width, layout.levelText.x() + layout.levelText.width)
            << layoutRectText(level->area);

        // The cost and the options right of the level, clear of the toolbar, the boxes in the panel.
        const Kelvane::Rect cost = editor->costPanelArea();
        // What is left of the window beside the left panel, over its full height.
        EXPECT_TRUE(layoutInside(cost, Kelvane::Rect(panel.width, 0.0f, window.x - panel.width, window.y)));
        for (std::size_t i = 0; i < std::size(kMapToolbar); ++i)
            EXPECT_FALSE(rectsOverlap(cost, editor->toolbarButton(i))) << "toolbar button " << i;
        EXPECT_TRUE(layoutInside(editor->optionBoxArea(0), cost));
        EXPECT_TRUE(layoutInside(editor->optionBoxArea(1), cost));
        EXPECT_FALSE(rectsOverlap(editor->optionBoxArea(0), editor->optionBoxArea(1)));
        expectQuadsInWindow(*renderer, window);

        // The chosen type's label stays in its box, the longest one too; open, the list shows each
        // label whole, inside the window.
        Kelvane::SelectBox& types = editor->typeSelector;
        // Longest by the number of bytes in the label, which stands in for the widest on screen.
        const auto longest = std::max_element(types.options.begin(), types.options.end(), [](auto& a, auto& b) {
            return a.second.size() < b.second.size();
        });
        // The label is drawn in the box only by the next frame, hence the frame before the texts
        // are searched.
        types.selectById(longest->first);
        frame(glm::vec2(-1.0f));
        for (const ShownText& text : renderer->shown)
            if (text.text == longest->second && text.glyphs.width > 0.0f)
                EXPECT_TRUE(layoutInside(text.glyphs, types.bounds)) << layoutRectText(text.glyphs);
        click(types.bounds);
        ASSERT_TRUE(types.focused);
        frame(glm::vec2(-1.0f));
        // An open list may be wider than its box, so the wider of the two sets the limit. The
        // height is left open here to the whole window.
        const Kelvane::Rect list(types.bounds.x(), 0.0f, std::max(types.bounds.width, types.listWidth), window.y);
        int rows = 0;
        // Rows of the open list are told from the panel's other texts by their depth above 100. A
        // text drawn with no width is not counted, so the total has to equal the rows that fit, or
        // all the options when there are fewer.
        for (const ShownText& text : renderer->shown)
            if (text.depth > 100.0f && text.glyphs.width > 0.0f) {
                ++rows;
                EXPECT_TRUE(layoutInside(text.area, list)) << text.text << " " << layoutRectText(text.area);
                EXPECT_TRUE(layoutInside(text.area, Kelvane::Rect(0.0f, 0.0f, window.x, window.y))) << text.text;
            }
        EXPECT_EQ(rows, std::min<int>(types.visibleRows, static_cast<int>(types.options.size())));
        // Closes the list again, so that the next resolution starts with a closed one.
        click(types.bounds);
        EXPECT_FALSE(types.focused);
    }
}

} // namespace
