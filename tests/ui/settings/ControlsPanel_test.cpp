#include "ui/settings/ControlsPanel.h"

#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../frontend/FrontEndTestSupport.h"
#include "Kelvane/app/AppTestSupport.h"
#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/audio/AudioTestSupport.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/io/Json.h"
#include "Kelvane/io/UserFolders.h"
#include "systems/input/KeyBindings.h"

using nlohmann::json;

namespace {

constexpr int panelImages[] = {1, 82, 83, 102, 110, 155, 156, 157};
const Kelvane::Color waiting(143, 211, 194, 255);
const Kelvane::Color idle(255, 255, 255, 100);

// The panel in a 1366 x 768 window (interface scale 2), its files in a user folder of its own and its
// click on SDL's dummy sound driver.
class ControlsPanelTest : public FrontEndTest
{
  protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        engine.init();
        ASSERT_TRUE(engine.isOpen());
        assets.soundBoard().addSound(33, engine.loadSoundEffect(audioTestFile("beep.wav")));
        for (int image : panelImages)
            assets.uiImages[image] = picture(static_cast<std::uint32_t>(2000 + image), 8, 8);
        assets.tileSheets[31] = Kelvane::TileSheet(picture(2031, 64, 64), 4, 4);
        const std::pair<int, const char*> texts[] = {
            {82, "Style"},  {83, "Facing"},  {84, "Compass"}, {210, "Moving"}, {211, "Windows"},
            {212, "Doing"}, {213, "Things"}, {214, "Bar"},    {229, "Reset"},  {265, "Save"}};
        for (const auto& [id, text] : texts)
            messages.messages[static_cast<std::size_t>(id)] = Kelvane::TextLabel(text, Kelvane::Color(), 0);
        settings.movementStyle = 0;
        settings.document = json::object();
        prepareUserFolders();
        settings.useFile(getUserSettingsPath());
        renderer.loadFont(0, dejaVuPath, 16);
        renderer.initSpriteBatch();

        bindings = std::make_unique<KeyBindings>(getKeymapPath());
        ControlsPanel::build(*bindings, panel);
        draw();
    }

    void TearDown() override
    {
        Mix_HaltChannel(-1);
        assets.soundBoard().clearType(33);
        for (int image : panelImages)
            assets.uiImages.erase(image);
        assets.tileSheets.erase(31);
        settings.movementStyle = savedStyle;
        settings.document = savedDocument;
        settings.useFile(savedPath);
        FrontEndTest::TearDown();
    }

    void draw()
    {
        renderer.texts.clear();
        renderer.spriteBatch->begin();
        ControlsPanel::draw(*bindings, renderer, panel, 20.3f);
    }

    // One frame of input with the pointer at interface point `at`; `key` goes down, then up again
    // (0: none).
    void frame(glm::vec2 at, std::uint32_t key = 0)
    {
        input.beginFrame();
        input.pointer = {at.x, 768.0f - at.y};
        if (key != 0)
            input.pressKey(key);
        EXPECT_FALSE(ControlsPanel::handleInput(*bindings, input));
        if (key != 0)
            input.releaseKey(key);
    }
    void click(glm::vec2 at) { frame(at, Kelvane::LEFT_MOUSE_BUTTON); }
    // A key pressed and released, optionally with shift held down first (and left down), as the
    // player rebinds.
    void typeKey(std::uint32_t key, bool shift)
    {
        if (shift) {
            input.beginFrame();
            input.pressKey(SDLK_LSHIFT);
        }
        input.beginFrame();
        input.pressKey(key);
        input.beginFrame();
        input.releaseKey(key);
        EXPECT_FALSE(ControlsPanel::handleInput(*bindings, input));
    }

    std::vector<std::string> drawnTexts() const
    {
        std::vector<std::string> found;
        for (const auto& drawn : renderer.texts)
            found.push_back(drawn.text);
        return found;
    }
    bool drawn(const std::string& text) const
    {
        const auto all = drawnTexts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Whether the click sound started since the last ask.
    bool clickPlayed()
    {
        Kelvane::SoundEffect* sound = assets.getSound(33);
        const bool played = sound->channel != -1;
        sound->channel = -1;
        sound->lastStart = 0.0f;
        return played;
    }
    glm::vec2 keyBox(GameplayKey id) const { return bindings->panel.rowRects.at(id).center(); }
    // The fill of the row's key box as last drawn.
    Kelvane::Color keyBoxColour(GameplayKey id) const
    {
        const Kelvane::Rect& box = bindings->panel.rowRects.at(id);
        for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, 2102))
            if (rectNear(quad.destination, box.x(), box.y(), box.width, box.height))
                return quad.color;
        ADD_FAILURE() << "no key box drawn for " << id;
        return {};
    }

    SdlAudioScope sdl;
    Kelvane::AudioEngine engine;
    ScopedEnv userFolder{"XDG_DATA_HOME", (folder.root() / "user").string().c_str()};
    const int savedStyle = settings.movementStyle;
    const json savedDocument = settings.document;
    const std::string savedPath = settings.settingsPath();
    const Kelvane::Rect panel{300.0f, 150.0f, 700.0f, 400.0f};
    TextRecordingRenderer renderer;
    Kelvane::InputManager input;
    std::unique_ptr<KeyBindings> bindings;
};

} // namespace

// Choosing the compass style shows the keypad rows at once and stores the style in the settings file;
// the key map is not written.
TEST_F(ControlsPanelTest, StyleBoxSwitchesTheMovementRowsAndSavesTheStyle)
{
    for (const char* title : {"Moving", "Windows", "Doing", "Things", "Bar", "Style"})
        EXPECT_TRUE(drawn(title)) << title;
    EXPECT_TRUE(drawn("Move Forward"));
    EXPECT_TRUE(drawn("Rotate (hold)"));
    EXPECT_FALSE(drawn("Move North"));
    EXPECT_TRUE(drawn("Ability Hotkey 12"));
    EXPECT_FALSE(drawn("Pick Up Item")); // only in the file
    EXPECT_GT(bindings->panel.scroll.range, 0.0f);

    Kelvane::SelectBox& box = bindings->panel.movementStyleBox;
    EXPECT_EQ(box.text, "Facing");
    click(box.bounds.center());
    ASSERT_TRUE(box.focused);
    draw();
    const float left = box.bounds.x() + box.listScroll.bounds.width;
    click({(left + box.bounds.corners[3].x) / 2.0f,
           box.bounds.y() - 2.0f * box.rowPitch + box.rowHeight / 2.0f});

    EXPECT_EQ(settings.movementStyle, 1);
    EXPECT_TRUE(clickPlayed());
    json saved;
    ASSERT_TRUE(Kelvane::readJsonFile(saved, settings.settingsPath()));
    EXPECT_EQ(saved["gameplay"]["movement_style"], 1);
    EXPECT_FALSE(std::filesystem::exists(getKeymapPath()));

    draw();
    EXPECT_TRUE(drawn("Move North"));
    EXPECT_TRUE(drawn("Without Rotation (hold)"));
    EXPECT_FALSE(drawn("Move Forward"));
    EXPECT_FALSE(drawn("Rotate (hold)"));
}

// Rows of both styles have been drawn at the same places; a click goes to the row on show.
TEST_F(ControlsPanelTest, OnlyRowsOfTheCurrentStyleTakeAClick)
{
    settings.movementStyle = 1;
    draw();
    struct Case
    {
        int style;
        GameplayKey drawnThere;
        GameplayKey expected;
    };
    // Where 57 was drawn, facing shows 1; where 69 was, compass shows 7; where 55 was, facing shows 3.
    const Case cases[] = {{0, 57, 1}, {1, 69, 7}, {0, 55, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawnThere);
        settings.movementStyle = c.style;
        bindings->panel.rebindingAction = 0;
        const glm::vec2 at = keyBox(c.drawnThere);
        click(at);
        ASSERT_TRUE(bindings->panel.rowRects.at(c.expected).contains(at));
        EXPECT_EQ(bindings->panel.rebindingAction, c.expected);
        EXPECT_TRUE(clickPlayed());
    }
}

// The next released key after a click on a row becomes its key, named as typed or as SDL names it,
// and it works at once through the real input manager.
TEST_F(ControlsPanelTest, RebindingTakesTheNextReleasedKey)
{
    struct Case
    {
        std::uint32_t key;
        bool shift;
        KeyBinding expected;
    };
    const Case cases[] = {
        {'.', true, {"Move Up", ">", '>', true}},
        {'.', false, {"Move Up", ".", '.', false}},
        {'1', true, {"Move Up", "!", '!', true}},
        {SDLK_KP_8, false, {"Move Up", "Keypad 8", SDLK_KP_8, false}},
        {SDLK_ESCAPE, false, {"Move Up", "Escape", SDLK_ESCAPE, false}},
        {SDLK_F11, false, {"Move Up", "F11", SDLK_F11, false}},
        {SDLK_LCTRL, false, {"Move Up", "Left Ctrl", SDLK_LCTRL, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.keyName);
        click(keyBox(8));
        ASSERT_EQ(bindings->panel.rebindingAction, 8);
        EXPECT_TRUE(clickPlayed());
        draw();
        EXPECT_EQ(keyBoxColour(8), waiting);
        EXPECT_EQ(keyBoxColour(9), idle);

        typeKey(c.key, c.shift);

        EXPECT_EQ(bindings->panel.rebindingAction, 0);
        EXPECT_EQ(bindings->bindings.at(8), c.expected);
        EXPECT_EQ(input.releasedKeyName, "");
        // The same key again acts as the rebound action.
        input.beginFrame();
        input.pressKey(c.key);
        EXPECT_TRUE(bindings->isPressed(8, input));
        input.releaseKey(c.key);
        input.releaseKey(SDLK_LSHIFT);
    }
}

TEST_F(ControlsPanelTest, ResetLastsOnlyUntilTheNextStartUnlessSaved)
{
    bindings->bindings.at(1) = KeyBinding{"Move Forward", "Up", SDLK_UP, false};
    ASSERT_TRUE(bindings->save());
    const std::string savedMap = readTestFile(getKeymapPath());

    click(bindings->panel.resetButton.bounds.center());
    EXPECT_TRUE(clickPlayed());
    EXPECT_EQ(bindings->bindings.at(1).keyName, "w");
    EXPECT_EQ(readTestFile(getKeymapPath()), savedMap);
    EXPECT_EQ(KeyBindings(getKeymapPath()).bindings.at(1).keyName, "Up");

    click(bindings->panel.saveButton.bounds.center());
    EXPECT_TRUE(clickPlayed());
    EXPECT_EQ(KeyBindings(getKeymapPath()).bindings.at(1).keyName, "w");
}
