// The entity editor's screen driven headless on the recording backend: what the header, the picker,
// the panel area, the menu bar and the definition list draw, and what their clicks and keys do.
#include "editors/EditorTestSupport.h"

#include <algorithm>
#include <fstream>
#include <set>

#include <fmt/format.h>

#include "data/mods/ModLoader.h"
#include "editors/entity/EntityMakerScreen.h"
#include "editors/inputs/GlyphInputs.h"
#include "editors/inputs/TextInputs.h"
#include "ui/LayoutCheck.h"

namespace {

class EntityMakerScreenTest : public EditorTest
{
  protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        for (int image : {4, 5, 72, 109, 119})
            assets.uiImages[image] = namedTexture(editorImageTexture(image), 16, 16);
        addSheet(11, 4, 1, 16);
        addSheet(54, 3, 1, 16);
        // The texts of the core mod: the headings, tooltips and notices.
        std::ifstream stream(sourceRoot() / "data/mods/core_2/messages.json");
        const nlohmann::json file = nlohmann::json::parse(stream);
        registries.messages.messages.clear();
        for (const nlohmann::json& entry : file.at("main"))
            registries.messages.messages.emplace_back(entry.at("format").get<std::string>(), Kelvane::WHITE, 0);
        const nlohmann::json& types = file.at("component_type");
        for (std::size_t id = 0; id < types.size(); ++id) {
            registries.messages.componentTypeNames[static_cast<int>(id)] = types[id].at("name").get<std::string>();
            registries.messages.componentTypeDescriptions[static_cast<int>(id)] =
                types[id].at("description").get<std::string>();
        }
        ModLoader::instance().currentMod.clear();
        enter();
    }

    void TearDown() override
    {
        registries.messages.messages = savedMessages;
        registries.messages.componentTypeNames = savedNames;
        registries.messages.componentTypeDescriptions = savedDescriptions;
        ModLoader::instance().currentMod = savedMod;
        EditorTest::TearDown();
    }

    // Entry as the game does it, with the test's fonts.
    void enter()
    {
        auto measuring = std::make_unique<MeasuringRenderer>();
        shown = measuring.get();
        const std::string font = (sourceRoot() / "data/mods/core_2/assets/fonts/romulus.ttf").string();
        measuring->loadFont(0, font, 16);
        measuring->loadFont(5, font, 10);
        measuring->initSpriteBatch();
        screen.renderer = std::move(measuring);
        screen.prepare(&input);
    }

    // One frame: the screen's input, then its drawing, with the pointer at `at`.
    void run(glm::vec2 at = {-1.0f, -1.0f})
    {
        screen.handleInput(input, at);
        shown->shown.clear();
        shown->spriteBatch->begin();
        screen.drawInterface(input, at);
    }
    void clickAt(glm::vec2 at)
    {
        press(leftButton);
        run(at);
        releaseAll();
        frame();
        run(at);
    }
    void key(std::uint32_t code, bool ctrl = false, bool shift = false)
    {
        frame();
        if (ctrl)
            input.pressKey(SDLK_LCTRL);
        if (shift)
            input.pressKey(SDLK_LSHIFT);
        input.pressKey(code);
        run();
        input.releaseKey(code);
        input.releaseKey(SDLK_LSHIFT);
        input.releaseKey(SDLK_LCTRL);
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const ShownText& text : shown->shown)
            all.push_back(text.text);
        return all;
    }
    bool drawn(const std::string& text) const
    {
        const std::vector<std::string> all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Index of the listed definition with that id, -1 when not listed.
    int rowOf(const std::string& id) const
    {
        for (std::size_t k = 0; k < screen.searchResults.size(); ++k)
            if (screen.searchResults[k].value("id", "") == id)
                return static_cast<int>(k);
        return -1;
    }
    // The picker's row of a component, counted among the offered ones.
    static int pickerIndex(int componentId)
    {
        int shownIndex = 0;
        for (int id = 1; id < componentId; ++id)
            if (!entityComponentType(id).hidden)
                ++shownIndex;
        return shownIndex;
    }

    EntityMakerScreen screen;
    MeasuringRenderer* shown = nullptr;
    const std::vector<Kelvane::TextLabel> savedMessages = registries.messages.messages;
    const std::map<int, std::string> savedNames = registries.messages.componentTypeNames;
    const std::map<int, std::string> savedDescriptions = registries.messages.componentTypeDescriptions;
    const std::string savedMod = ModLoader::instance().currentMod;
};

TEST_F(EntityMakerScreenTest, HeaderAndListFollowTheDefinitionOpened)
{
    run();
    EXPECT_TRUE(drawn("Creating New Entity"));
    for (const char* name : {"Bones", "Helm", "Sword", "Wolf"})
        EXPECT_TRUE(drawn(name)) << name;
    // Only Name is on: its heading is drawn, no other.
    EXPECT_TRUE(drawn(registries.messages.getComponentTypeText(42, false)));
    EXPECT_FALSE(drawn(registries.messages.getComponentTypeText(31, false)));

    screen.openDefinition("ed_helm");
    enter();
    run();
    EXPECT_TRUE(drawn("Editing Entity ed_helm"));
    EXPECT_TRUE(screen.state.componentEnabled[31]);
    EXPECT_TRUE(drawn(registries.messages.getComponentTypeText(31, false)));

    // Left and entered again without a definition opened in between: a new entity, Name alone on.
    screen.onExit();
    enter();
    run();
    EXPECT_TRUE(drawn("Creating New Entity"));
    EXPECT_FALSE(screen.state.componentEnabled[31]);
    EXPECT_TRUE(screen.state.componentEnabled[42]);
}

// A modder's long id does not run out of the left panel, where both its ends were cut off: it keeps
// the end that names the entity.
TEST_F(EntityMakerScreenTest, ALongIdInTheHeaderKeepsItsEndInsideTheLeftPanel)
{
    const std::string id = "play_edits_Ember_Newt_Of_The_Far_Marshes_Beyond_Elmham";
    registries.entities.putDefinition({{"id", id}, {"name", "Ember Newt"}, {"description", ""}, {"components", {"name"}}});
    for (const auto& [index, size] : settings.resolutions) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        settings.resolution = size;
        screen.openDefinition(id);
        enter();
        run();
        const auto header = std::find_if(shown->shown.begin(), shown->shown.end(), [](const ShownText& text) {
            return text.text.rfind("Editing Entity ", 0) == 0;
        });
        ASSERT_NE(header, shown->shown.end());
        EXPECT_TRUE(header->text.ends_with("_Beyond_Elmham")) << header->text;
        EXPECT_GE(header->area.x(), screen.leftPanel.x()) << header->text;
        EXPECT_LE(header->area.x() + header->area.width, screen.leftPanel.x() + screen.leftPanel.width)
            << header->text;
    }
}

TEST_F(EntityMakerScreenTest, RowButtonsOpenCopyIntoAndCopyAppearance)
{
    run();
    const int helm = rowOf("ed_helm");
    ASSERT_GE(helm, 0);
    // Button 1: the definition becomes the edited one.
    clickAt(screen.rowButton(helm, 1).center());
    EXPECT_EQ(screen.state.editedId, "ed_helm");
    EXPECT_FALSE(screen.state.unsaved);
    EXPECT_TRUE(drawn("Editing Entity ed_helm"));

    // Button 2 on a new entity: its components, the identity kept empty and the Save button red.
    key('n');
    EXPECT_TRUE(screen.state.editedId.empty());
    const int sword = rowOf("ed_sword");
    clickAt(screen.rowButton(sword, 2).center());
    EXPECT_TRUE(screen.state.editedId.empty());
    EXPECT_TRUE(screen.state.unsaved);
    EXPECT_TRUE(screen.state.componentEnabled[31]);
    EXPECT_TRUE(drawn("Creating New Entity"));
    const std::vector<Kelvane::QueuedQuad> quads = shown->queuedQuads();
    const auto red = std::count_if(quads.begin(), quads.end(), [&](const Kelvane::QueuedQuad& quad) {
        return quad.texture == editorImageTexture(119) && quad.color.r == 255 && quad.color.g == 0;
    });
    EXPECT_EQ(red, 1);

    // A shift-click is no click.
    key('n');
    frame();
    input.pressKey(SDLK_LSHIFT);
    input.pressKey(leftButton);
    run(screen.rowButton(helm, 1).center());
    releaseAll();
    input.releaseKey(SDLK_LSHIFT);
    EXPECT_TRUE(screen.state.editedId.empty());
}

// The glyph's tiles and preview stand on the floor colour the background panel holds as it is edited,
// on the editor's dark red while there is no background.
TEST_F(EntityMakerScreenTest, TheGlyphPanelShowsTheBackgroundBeingEdited)
{
    constexpr int background = 6;
    constexpr int glyph = 25;
    run();
    screen.state.toggleComponent(glyph);
    auto* glyphPanel = dynamic_cast<GlyphInput*>(screen.state.firstPanelOf(glyph));
    auto* floorPanel = dynamic_cast<BackgroundInput*>(screen.state.firstPanelOf(background));
    ASSERT_NE(glyphPanel, nullptr);
    ASSERT_NE(floorPanel, nullptr);
    struct Case
    {
        const char* what;
        bool floorOn;
        Kelvane::Color typed;
        Kelvane::Color shown;
    };
    const Case cases[] = {
        {"a green floor", true, {0, 128, 0, 255}, {0, 128, 0, 255}},
        {"the floor edited again", true, {200, 180, 20, 255}, {200, 180, 20, 255}},
        {"no background", false, {0, 128, 0, 255}, {35, 15, 15, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (screen.state.componentEnabled[background] != c.floorOn)
            screen.state.toggleComponent(background);
        floorPanel->color.setColor(c.typed);
        run();
        const Kelvane::Color held = glyphPanel->picker.backgroundColor;
        EXPECT_EQ(std::vector<int>({held.r, held.g, held.b, held.a}),
                  std::vector<int>({c.shown.r, c.shown.g, c.shown.b, c.shown.a}));
    }
}

TEST_F(EntityMakerScreenTest, PickerRowsSwitchComponentsAndTheirPanels)
{
    run();
    const int background = 6;
    const Kelvane::Rect row = screen.pickerRow(pickerIndex(background));
    clickAt(row.center());
    EXPECT_TRUE(screen.state.componentEnabled[background]);
    EXPECT_TRUE(screen.state.unsaved);
    EXPECT_TRUE(drawn(registries.messages.getComponentTypeText(background, false)));
    clickAt(row.center());
    EXPECT_FALSE(screen.state.componentEnabled[background]);
    // Toggled back, the definition still counts as changed.
    EXPECT_TRUE(screen.state.unsaved);
    EXPECT_FALSE(drawn(registries.messages.getComponentTypeText(background, false)));
    // A marker component has a row but no panel.
    const int collidable = 10;
    clickAt(screen.pickerRow(pickerIndex(collidable)).center());
    EXPECT_TRUE(screen.state.componentEnabled[collidable]);
    EXPECT_FALSE(drawn(registries.messages.getComponentTypeText(collidable, false)));
}

TEST_F(EntityMakerScreenTest, KeysActOnlyWhileNoBoxHoldsTheKeyboard)
{
    screen.openDefinition("ed_wolf");
    enter();
    run();
    clickAt(screen.pickerRow(pickerIndex(6)).center());
    ASSERT_TRUE(screen.state.componentEnabled[6]);

    // n typed into the search box searches; it resets nothing.
    clickAt(screen.searchBox.bounds.center());
    ASSERT_TRUE(screen.searchBox.focused);
    typeText("n");
    run();
    EXPECT_EQ(screen.searchBox.text, "n");
    EXPECT_TRUE(screen.state.componentEnabled[6]);
    EXPECT_EQ(rowOf("ed_helm"), -1);
    EXPECT_GE(rowOf("ed_corpse"), 0); // "Bones"
    key(SDLK_RETURN);

    // Ctrl+Shift+S does not save; Ctrl+S does, and without a mod open says so.
    key('s', true, true);
    EXPECT_TRUE(screen.notice.empty());
    key('s', true);
    EXPECT_EQ(screen.notice, registries.messages.getMessage(EntityEditorText::NoMod).text);
    EXPECT_TRUE(screen.state.unsaved);

    key('n');
    EXPECT_TRUE(screen.state.editedId.empty());
    EXPECT_FALSE(screen.state.componentEnabled[6]);
    EXPECT_TRUE(screen.state.componentEnabled[42]);
    EXPECT_FALSE(screen.state.unsaved);
}

// Tab is pressed while a box holds the keyboard: it moves on to the next box of a panel shown.
TEST_F(EntityMakerScreenTest, TabLeavesTheBoxThatHoldsTheKeyboard)
{
    run();
    auto* name = dynamic_cast<NameInput*>(screen.state.firstPanelOf(42));
    ASSERT_NE(name, nullptr);
    clickAt(name->nameBox.bounds.center());
    ASSERT_TRUE(name->nameBox.focused);
    ASSERT_TRUE(input.keyboardCaptured);
    key(tabKey);
    EXPECT_FALSE(name->nameBox.focused);
    EXPECT_TRUE(name->descriptionBox.focused);
    // From the last box back to the first.
    key(tabKey);
    EXPECT_TRUE(name->nameBox.focused);
}

// The form scrolled through its whole length: the boxes scrolled up behind the menu bar take neither
// its clicks nor the keyboard, so the bar's buttons and the wheel go on working at every step.
TEST_F(EntityMakerScreenTest, AScrolledFormLeavesTheMenuBarItsClicks)
{
    settings.resolution = {1280, 720};
    enter();
    for (int id = 1; id <= entityComponentCount; ++id)
        screen.state.componentEnabled[static_cast<std::size_t>(id)] = true;
    run();
    ASSERT_GT(screen.panelScroll.range, 0.0f);
    const glm::vec2 over = screen.panelArea().center();
    float scrolled = screen.panelScroll.getOffset();
    int steps = 0;
    while (scrolled < screen.panelScroll.range && steps < 500) {
        ++steps;
        press(Kelvane::WHEEL_DOWN);
        run(over);
        frame();
        run(over);
        ASSERT_GT(screen.panelScroll.getOffset(), scrolled) << "step " << steps;
        scrolled = screen.panelScroll.getOffset();
        // Save says why it wrote nothing: the entity has no name.
        screen.notice.clear();
        clickAt(screen.menuButton(0).center());
        ASSERT_FALSE(input.keyboardCaptured) << "step " << steps;
        ASSERT_EQ(screen.notice, registries.messages.getMessage(EntityEditorText::NeedsName).text) << "step " << steps;
    }
    EXPECT_EQ(scrolled, screen.panelScroll.range);
    clickAt(screen.menuButton(1).center());
    EXPECT_FALSE(screen.state.componentEnabled[27]) << "New entity switched the components off";
}

// A panel's heading scrolled wholly out of the panel area is not drawn: it showed in the gaps between
// the menu bar's buttons.
TEST_F(EntityMakerScreenTest, HeadingsScrolledOutOfThePanelAreaAreNotDrawn)
{
    settings.resolution = {1280, 720};
    enter();
    std::set<std::string> headings;
    for (int id = 1; id <= entityComponentCount; ++id) {
        screen.state.componentEnabled[static_cast<std::size_t>(id)] = true;
        headings.insert(registries.messages.getComponentTypeText(id, false));
    }
    run();
    const Kelvane::Rect area = screen.panelArea();
    const glm::vec2 over = area.center();
    int steps = 0;
    while (screen.panelScroll.getOffset() < screen.panelScroll.range && steps < 500) {
        ++steps;
        press(Kelvane::WHEEL_DOWN);
        run(over);
        frame();
        run(over);
        for (const ShownText& text : shown->shown)
            // The picker left of the area shows the same names.
            if (headings.count(text.text) && text.glyphs.width > 0.0f && text.glyphs.x() >= area.x())
                ASSERT_TRUE(layoutInside(text.glyphs, area))
                    << "\"" << text.text << "\" at " << layoutRectText(text.glyphs) << ", step " << steps;
    }
    EXPECT_EQ(screen.panelScroll.getOffset(), screen.panelScroll.range);
}

// The Save button names Ctrl+S: it saves while a box or a drop-down holds the keyboard, and no letter
// reaches the box.
TEST_F(EntityMakerScreenTest, CtrlSSavesFromTheBoxThatHoldsTheKeyboard)
{
    run();
    auto* name = dynamic_cast<NameInput*>(screen.state.firstPanelOf(42));
    ASSERT_NE(name, nullptr);
    clickAt(name->nameBox.bounds.center());
    typeText("Wolf");
    run();
    ASSERT_TRUE(input.keyboardCaptured);
    key('s', true);
    EXPECT_EQ(screen.notice, registries.messages.getMessage(EntityEditorText::NoMod).text);
    EXPECT_EQ(name->nameBox.text, "Wolf");
    EXPECT_TRUE(name->nameBox.focused);
}

TEST_F(EntityMakerScreenTest, ListDrawsOnlyTheRowsInView)
{
    std::map<std::string, nlohmann::json> many;
    for (int i = 0; i < 300; ++i) {
        const std::string id = fmt::format("many_{:03}", i);
        many[id] = {{"id", id}, {"name", fmt::format("Many {}", i)}, {"description", ""}, {"components", {"name"}}};
    }
    // A name is drawn as it stands, mark-up and all.
    many["many_marked"] = {{"id", "many_marked"}, {"name", "[color=255,0,0,255]Red"}, {"description", ""}, {"components", {"name"}}};
    registries.entities.loadDefinitions(many);
    enter();
    run();
    const auto names = [&] {
        return std::count_if(shown->shown.begin(), shown->shown.end(),
                             [](const ShownText& t) { return t.text.rfind("Many ", 0) == 0; });
    };
    const float step = screen.definitionRow(0).y() - screen.definitionRow(1).y();
    const auto fits = static_cast<long>(screen.definitionScroll.bounds.height / step) + 2;
    EXPECT_GT(names(), 3);
    EXPECT_LE(names(), fits);

    typeText("red");
    screen.searchBox.focused = true;
    run();
    EXPECT_EQ(screen.searchResults.size(), 1u);
    EXPECT_TRUE(drawn("[color=255,0,0,255]Red"));
}

TEST_F(EntityMakerScreenTest, PanelColumnsFollowTheWindowHeight)
{
    struct Case
    {
        int height;
        bool twoColumns;
    };
    for (const Case c : {Case{1059, false}, Case{1060, true}}) {
        settings.resolution = {1920, c.height};
        enter();
        EXPECT_EQ(screen.twoColumns, c.twoColumns) << c.height;
        // Health, Name and Stamina: in two columns the second goes right, where the first column is longer.
        for (int id : {27, 63})
            screen.state.toggleComponent(id);
        run();
        // The second column starts right of the window's middle.
        bool right = false;
        for (const ShownText& text : shown->shown)
            if (text.text == registries.messages.getComponentTypeText(27, false) ||
                text.text == registries.messages.getComponentTypeText(42, false) ||
                text.text == registries.messages.getComponentTypeText(63, false))
                right = right || text.glyphs.x() > 960.0f;
        EXPECT_EQ(right, c.twoColumns) << c.height;
    }
}

TEST_F(EntityMakerScreenTest, EveryTextStaysInsideItsBoxAtEveryResolution)
{
    for (const auto& [index, size] : settings.resolutions) {
        settings.resolution = size;
        settings.scaling = 3.0f;
        enter();
        for (int id = 1; id <= entityComponentCount; ++id)
            screen.state.componentEnabled[static_cast<std::size_t>(id)] = true;
        screen.state.unsaved = true;
        screen.notice = fmt::format(fmt::runtime(registries.messages.getMessage(EntityEditorText::Refused).text),
                                    std::string(300, 'x'), "data/mods/mymod/entities/Wolf.json");
        run();
        const glm::vec2 window(static_cast<float>(size.x), static_cast<float>(size.y));
        std::vector<Kelvane::Rect> boxes{screen.leftPanel, screen.panelArea()};
        for (int i = 0; i < 6; ++i)
            boxes.push_back(screen.menuButton(i));
        // The panel area scrolls: texts wholly below the window are not seen.
        std::vector<ShownText> seen;
        for (const ShownText& text : shown->shown)
            if (text.glyphs.y() + text.glyphs.height > 0.0f)
                seen.push_back(text);
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        expectTextsInBoxes(seen, boxes);
        for (int i = 0; i < 6; ++i)
            EXPECT_LE(screen.menuButton(i).x() + screen.menuButton(i).width, window.x) << i;
    }
}

} // namespace
