#pragma once
// The HUD fixture with a player who has abilities for the bar: three abilities, the first two in slots
// 0 and 14, the default key bindings, the pictures of the bar, its cards and the exit menu, and every
// interface sound heard instead of played.

#include <utility>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "HudTestSupport.h"
#include "components/AbilityUser.h"
#include "core/drawing/BuildingViewActive.h"
#include "core/drawing/RevealAllTiles.h"
#include "systems/input/KeyBindings.h"
#include "ui/hud/InterfaceClick.h"

class ActionBarTest : public HudTest
{
  protected:
    static constexpr std::uint32_t kRightButton = 3;

    void SetUp() override
    {
        HudTest::SetUp();
        for (int image : barImages())
            assets.uiImages[image] = namedTexture(hudImage(image), 32, 32);
        // The flames take 48 cells.
        assets.tileSheets[44] = Kelvane::TileSheet(namedTexture(hudSheet(44), 384, 128), 12, 4);
        assets.tileSheets[54] = Kelvane::TileSheet(namedTexture(hudSheet(54), 64, 64), 4, 4);
        for (const char* id : {"frost", "smite"})
            assets.abilityTileSheets[id] = Kelvane::TileSheet(namedTexture(kIconTexture, 64, 64), 4, 4);
        savedBindings = keys.bindings;
        keys.resetToDefaults();
        savedSoundPlayer = interfaceSoundPlayer();
        interfaceSoundPlayer() = [this](int type, int volume) { sounds.emplace_back(type, volume); };

        AbilityUser user;
        for (const char* id : {"burning", "frost", "smite"}) {
            Ability ability;
            ability.id = id;
            ability.name = std::string("The ") + id;
            ability.image = 5;
            user.abilities.push_back(ability);
        }
        user.slots[0] = 0;
        user.slots[14] = 1;
        manager.addComponent(player, user);
    }

    void TearDown() override
    {
        interfaceSoundPlayer() = savedSoundPlayer;
        keys.bindings = savedBindings;
        revealAllTiles = false;
        buildingViewActive = false;
        for (int image : barImages())
            assets.uiImages.erase(image);
        for (int sheet : barSheets())
            assets.tileSheets.erase(sheet);
        for (const char* id : {"frost", "smite"})
            assets.abilityTileSheets.erase(id);
        HudTest::TearDown();
    }

    AbilityUser& user() { return manager.getComponent<AbilityUser>(player); }
    Player& playerState() { return manager.getComponent<Player>(player); }

    // A new frame: what was down stays down, but is no longer new.
    void nextFrame()
    {
        input.beginFrame();
        renderer.texts.clear();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, static_cast<float>(settings.resolution.x),
                                                      static_cast<float>(settings.resolution.y)));
    }
    // The pointer at interface point (x, y), y counted up from the window's bottom.
    void pointAt(glm::vec2 at) { input.pointer = {at.x, static_cast<float>(settings.resolution.y) - at.y}; }
    void click(std::uint32_t button, glm::vec2 at)
    {
        pointAt(at);
        input.pressKey(button);
    }
    bool keyStillNew(std::uint32_t key) const { return input.isKeyPressed(key); }

    std::vector<std::string> textsAtDepth(float depth) const
    {
        std::vector<std::string> found;
        for (const auto& text : renderer.texts)
            if (text.depth == depth)
                found.push_back(text.text);
        return found;
    }
    int clicksHeard() const
    {
        int clicks = 0;
        for (const auto& [type, volume] : sounds)
            clicks += type == 33 ? 1 : 0;
        return clicks;
    }

    static std::vector<int> barImages() { return {10, 11, 12, 13, 14, 72}; }
    static std::vector<int> barSheets() { return {44, 54}; }

    KeyBindings& keys = KeyBindings::instance();
    std::map<GameplayKey, KeyBinding> savedBindings;
    InterfaceSoundPlayer savedSoundPlayer;
    std::vector<std::pair<int, int>> sounds;
};
