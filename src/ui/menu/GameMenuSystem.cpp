/*
 * Runs the in-game menu as one system: input() decides whether it is open and which tab is
 * current, update() and drawUI() hand the frame on to that tab, and runTab() keeps a tab's
 * exception from leaving the menu. The fields menuOpen and currentTab steer this and have to agree
 * with the player's state, which handleTabKeys() brings into line. Drawing is not passive: the tab
 * strip and the close button take their clicks while they are drawn, so drawUI() can switch the
 * tab or close the menu halfway through.
 */
#include "ui/menu/GameMenuSystem.h"

#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/Player.h"
#include "core/WorldClock.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/crafting/CraftingOrders.h"
#include "systems/input/KeyBindings.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/knowledge/KnowledgeScreen.h"
#include "ui/menu/MenuSound.h"
#include "ui/settlement/SettlementDebugScreen.h"
#include "ui/settlement/SettlementScreen.h"
#include "ui/skills/SkillsScreen.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

constexpr int kMenuBackdropImage = 1;
constexpr int kMenuPanelImage = 142;
constexpr int kTabSheet = 27;
constexpr int kTabIconSheet = 28;
constexpr int kCloseButtonSheet = 2;
constexpr int kTabTitleFont = 2;
constexpr int kTabClickSound = 55;
constexpr int kMenuClickSound = 33;
constexpr int kMenuClosedSound = 11;
const Kelvane::Color kMenuBackdropTint(60, 47, 65, 255);
const Kelvane::Color kTabTitleColour(83, 79, 93, 255);

// Null when the player id is 0 or its entity has no Player component. Callers ask again at each
// use instead of keeping the pointer.
Player* menuPlayer(Manager& manager)
{
    if (playerEntityId == 0 || !manager.has<Player>(playerEntityId))
        return nullptr;
    return &manager.getComponent<Player>(playerEntityId);
}

bool tabShown(int index)
{
    // Only the settlement debug tab depends on a setting. A hidden tab keeps its slot in the strip
    // but is neither drawn nor clickable.
    return index != static_cast<int>(GameMenuTab::SettlementDebug) || GlobalSettings::instance().debugHiddenD;
}

} // namespace

// Every element of the array has to be filled here: runTab() and input() dereference the tabs
// without a null check. The enum picks the element, so the order of these lines does not matter.
GameMenuSystem::GameMenuSystem(Manager& manager) : System(manager)
{
    tabs[static_cast<std::size_t>(GameMenuTab::WorldMap)] = std::make_unique<WorldMapScreen>(manager);
    tabs[static_cast<std::size_t>(GameMenuTab::Equipment)] = std::make_unique<EquipmentScreen>(manager);
    tabs[static_cast<std::size_t>(GameMenuTab::Skills)] = std::make_unique<SkillsScreen>(manager);
    tabs[static_cast<std::size_t>(GameMenuTab::Crafting)] = std::make_unique<CraftingScreen>(manager);
    tabs[static_cast<std::size_t>(GameMenuTab::Settlement)] = std::make_unique<SettlementScreen>(manager);
    tabs[static_cast<std::size_t>(GameMenuTab::Knowledge)] = std::make_unique<KnowledgeScreen>(manager);
    tabs[static_cast<std::size_t>(GameMenuTab::SettlementDebug)] = std::make_unique<SettlementDebugScreen>(manager);
}

GameMenuSystem::~GameMenuSystem() = default;

WorldMapScreen& GameMenuSystem::worldMap()
{
    // The cast holds because the constructor puts a WorldMapScreen in slot 0 and replaceTab()
    // refuses index 0.
    return static_cast<WorldMapScreen&>(*tabs[0]);
}

void GameMenuSystem::replaceTab(int index, std::unique_ptr<MenuTabScreen> screen)
{
    // Index 0, an index out of range and a null screen are ignored without a message, so the array
    // keeps a screen in each slot. A replaced screen is destroyed here.
    if (index > 0 && index < kGameMenuTabCount && screen)
        tabs[static_cast<std::size_t>(index)] = std::move(screen);
}

bool GameMenuSystem::insideRegion() const
{
    return RegionMap::instance().regionIndex >= 0;
}

// Hands the current tab to the callable and stops anything derived from std::exception. A caller
// that collects a result through a captured variable therefore has to give it a sensible start
// value, since a tab that throws leaves it as it was.
template <typename Slot> void GameMenuSystem::runTab(const char* slotName, Slot slot)
{
    try {
        slot(*tabs[static_cast<std::size_t>(currentTab)]);
    } catch (const std::exception& error) {
        // The key joins tab, slot and error text, as in "3|update|text". A tab that fails the same
        // way every frame is inserted once and logged once; another text or another slot is logged
        // again.
        const std::string key = fmt::format("{}|{}|{}", currentTab, slotName, error.what());
        if (reportedFailures.insert(key).second)
            Kelvane::getLogger("errors.log")
                ->error("GameMenuSystem: tab {} failed in {}: {}", currentTab, slotName, error.what());
    }
}

int GameMenuSystem::update(float elapsedMs)
{
    if (!menuOpen)
        return 0;
    // Stays 0 when the tab's update throws.
    int result = 0;
    runTab("update", [&](MenuTabScreen& screen) { result = screen.update(elapsedMs); });
    return result;
}

// Draws from the outside in: backdrop and panel, tab strip, close button, then the tab itself. The
// panel's rectangle has to be known first, because the strip, the button and the tab's layout are
// all placed against it.
void GameMenuSystem::drawUI(Kelvane::Renderer& renderer)
{
    if (!menuOpen)
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const glm::vec2 window = settings.resolutionSize();
    try {
        const Kelvane::Texture& backdrop = assets.getUiImage(kMenuBackdropImage);
        const Kelvane::Texture& panel = assets.getUiImage(kMenuPanelImage);
        renderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, window.x, window.y), backdrop, 20.0f, kMenuBackdropTint);
        // At scale 2 in a 1920 by 1080 window this gives a panel at (8, 8), 1906 wide and 1030
        // high. If an image lookup above throws, the rectangle of the last good frame stays in
        // use.
        contentRect = Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                                    window.y - std::floor(25.0f * s));
        renderer.drawTexture(contentRect, panel, 20.1f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    } catch (const std::exception& error) {
        if (reportedFailures.insert(std::string("frame|") + error.what()).second)
            Kelvane::getLogger("errors.log")->error("GameMenuSystem: the menu's frame is not drawn: {}", error.what());
    }
    drawTabBar(renderer);
    if (insideRegion()) {
        // The inset from the panel's right edge grows in whole steps: scale 3 gives 6 * ceil(1.5)
        // = 12 pixels.
        const float right = contentRect.x() + contentRect.width - 6.0f * std::ceil(s / 2.0f);
        drawCloseButton(renderer, {right, contentRect.y() + contentRect.height}, 20.2f);
    }
    // The close button may just have closed the menu and reset the tabs; drawing one now would
    // show it for another frame in its emptied state.
    if (!menuOpen)
        return;
    // A click in the strip has already changed currentTab, so the newly chosen tab is laid out and
    // drawn in this same frame. The two calls are guarded separately: drawUI still runs after a
    // layout that threw.
    runTab("layout", [&](MenuTabScreen& screen) { screen.layout(contentRect, renderer, s); });
    runTab("drawUI", [&](MenuTabScreen& screen) { screen.drawUI(renderer); });
}

// Works in two passes: the first lays out all slots, the second draws the visible ones and takes
// the click. The clicked tab gets its wide slot in the next frame, when the slots are laid out
// anew.
void GameMenuSystem::drawTabBar(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::TileSheet& backgrounds = assets.getTileSheet(kTabSheet);
    const Kelvane::TileSheet& icons = assets.getTileSheet(kTabIconSheet);
    const float slotHeight = static_cast<float>(backgrounds.tileHeight) * s;
    float x = contentRect.x() + 5.0f * s;
    const float y = std::floor(contentRect.y() + contentRect.height - s);
    for (int k = 0; k < kGameMenuTabCount; ++k) {
        // The current tab is five times as wide as the others, to hold its title. At scale 2 with
        // the strip starting at x 18 and tab 0 current, the slots start at 18, 218, 258 and so on.
        const float width = std::floor(k == currentTab ? 100.0f * s : 20.0f * s);
        slots[static_cast<std::size_t>(k)] = Kelvane::Rect(std::floor(x), y, width, slotHeight);
        x += width;
    }
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // The font is state shared by everything that draws, so it is put back at the end.
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kTabTitleFont);
    // A click inside the loop changes currentTab. With tab 3 shown and tab 1 clicked, tab 3 must
    // still be drawn as the shown one this frame, because its slot was laid out wide.
    const int shownTab = currentTab;
    for (int k = 0; k < kGameMenuTabCount; ++k) {
        if (!tabShown(k))
            continue;
        const Kelvane::Rect& slot = slots[static_cast<std::size_t>(k)];
        const float iconWidth = std::floor(static_cast<float>(icons.tileWidth) * s);
        const float iconHeightExact = static_cast<float>(icons.tileHeight) * s;
        const Kelvane::Rect icon(std::floor(slot.x() + s), std::floor(slot.y() + slot.height / 2.0f - iconHeightExact / 2.0f),
                                 iconWidth, std::floor(iconHeightExact));
        const bool hovered = slot.contains(pointer);
        // Cell of the background sheet: 2 for the shown tab, 1 under the pointer, 0 otherwise.
        const int state = k == shownTab ? 2 : (hovered ? 1 : 0);
        float depth = 20.0f;
        if (k == shownTab) {
            // The shown tab is lifted by 10 over its neighbours; its background lies at 30.01, its
            // icon at 30.02 and its title at 30.3.
            depth = 30.0f;
            Kelvane::TextLabel title = MessageDatabase::instance().getMessage(gameMenuTabTable()[k].titleMessage);
            title.color = kTabTitleColour;
            const float line = static_cast<float>(renderer.getFontHeight());
            renderer.drawText(title,
                              {std::floor(icon.x() + icon.width + 2.0f * s),
                               std::floor(icon.y() + icon.height / 2.0f - line / 2.0f - s)},
                              30.3f, 0.0f, -100.0f, {-1.0f, -1.0f});
        } else if (hovered && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            // Only a tab that is not shown gets here, so clicking the shown one does nothing.
            // Switching to the world map advances the calendar, just as opening it by key does.
            currentTab = k;
            playMenuSound(kTabClickSound);
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            if (k == static_cast<int>(GameMenuTab::WorldMap))
                manager->advanceCalendar(WorldClock::instance());
        }
        renderer.drawTile(icon, icons, gameMenuTabTable()[k].icon, depth + 0.02f, s, Kelvane::WHITE);
        renderer.drawTile(slot, backgrounds, state, depth + 0.01f, s, Kelvane::WHITE);
    }
    renderer.setCurrentFont(previousFont);
}

// `corner` is the button's far corner in x and y; the square extends back from it. It is drawn and
// clicked in one go, and a click closes the menu before drawUI() reaches the tab.
void GameMenuSystem::drawCloseButton(Kelvane::Renderer& renderer, glm::vec2 corner, float depth)
{
    const float s = GlobalSettings::instance().getUiScale();
    // The side is a whole multiple of 16 pixels: scale 1 gives 16, scale 3 gives ceil(2) * 16 =
    // 32.
    const float e = std::floor(std::ceil(s / 1.5f) * 16.0f);
    const Kelvane::Rect button(corner.x - e, corner.y - e, e, e);
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    int tile = 0;
    if (button.contains(pointer)) {
        tile = 3;
        if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            playMenuSound(kMenuClickSound);
            closeMenu();
            // Without this the state would still be WorldMapView, and the next handleTabKeys()
            // would open the menu again.
            if (Player* player = menuPlayer(*manager))
                player->state = PlayerState::Normal;
            tile = 2;
        }
    }
    renderer.drawTile(button, AssetRegistry::instance().getTileSheet(kCloseButtonSheet), tile, depth, s, Kelvane::WHITE);
}

// The order matters: a tab asked for by other code is taken first, then the keys, then the tabs
// are told which one is shown, and only then does the shown tab read its input.
void GameMenuSystem::input()
{
    Player* player = menuPlayer(*manager);
    if (player == nullptr || manager->inputManager == nullptr)
        return;
    // In these two states the menu leaves the keys alone and does not touch the player's state.
    if (player->state == PlayerState::DeathMessage || player->state == PlayerState::CheatConsole)
        return;
    // Off every region the world map is where the player is: whatever handed it back to normal play
    // there (a dialog closed, a key, a click that entered nothing) shows the map again, never a local
    // view with no region and no player in it, which no key would leave.
    if (!insideRegion() && player->state == PlayerState::Normal)
        player->state = PlayerState::WorldMapView;
    // A one-time request to open the menu: 0 to 6 picks the tab, a higher value opens it on the
    // current one, and -1 means no request. The state has to be WorldMapView as well, or
    // handleTabKeys() closes the menu again in the same pass.
    if (player->worldMapMode >= 0) {
        if (player->worldMapMode < kGameMenuTabCount)
            currentTab = player->worldMapMode;
        player->worldMapMode = -1;
        menuOpen = true;
    }
    handleTabKeys();
    for (int k = 0; k < kGameMenuTabCount; ++k)
        tabs[static_cast<std::size_t>(k)]->setShown(menuOpen && k == currentTab);
    if (!menuOpen)
        return;
    runTab("input", [](MenuTabScreen& screen) { screen.input(); });
    // The tab may have returned the player to normal play in its own input. Off every region the
    // next pass turns that state back into the map view and the menu reopens.
    if (player->state == PlayerState::Normal)
        closeMenu();
}

// Relies on input() having checked that the player and the input manager exist.
void GameMenuSystem::handleTabKeys()
{
    Player& player = *menuPlayer(*manager);
    Kelvane::InputManager& input = *manager->inputManager;
    KeyBindings& keys = KeyBindings::instance();
    for (int k = 0; k < kGameMenuTabCount; ++k) {
        const GameMenuTabInfo& info = gameMenuTabTable()[static_cast<std::size_t>(k)];
        if (info.openKey < 0 || !keys.isPressed(info.openKey, input))
            continue;
        // The shown tab's own key closes the menu, but only inside a region. Elsewhere the same
        // key falls through to the other branch and opens the tab afresh.
        if (menuOpen && currentTab == k && insideRegion()) {
            menuOpen = false;
            currentTab = 0;
            // Set before closeMenu(), which ends the player's interaction only in the normal or
            // map state. The tab's closing sound and the menu's own are both played.
            player.state = PlayerState::Normal;
            playMenuSound(info.closeSound);
            closeMenu();
        } else {
            // Crafting opened in a talk with a crafter is ordering from it, as its conversation row is.
            if (k == static_cast<int>(GameMenuTab::Crafting) && player.state == PlayerState::Conversation &&
                takesOrders(*manager, player.interactionTarget))
                player.orderPartner = player.interactionTarget;
            menuOpen = true;
            currentTab = k;
            // Overwrites the state, so the test for a conversation above has to come first.
            player.state = PlayerState::WorldMapView;
            // What the player had queued is dropped, so that it is not carried out behind the
            // menu.
            if (manager->has<Actor>(playerEntityId))
                manager->getComponent<Actor>(playerEntityId).actionQueue.clear();
            if (k == static_cast<int>(GameMenuTab::WorldMap))
                manager->advanceCalendar(WorldClock::instance());
            playMenuSound(info.openSound);
        }
        revealAllTiles = false;
    }
    handleExitKey();
    // Brings menu and state together when something else changed one of them: an open menu outside
    // the map state closes, and the map state without a menu opens it on currentTab.
    if (menuOpen && player.state != PlayerState::WorldMapView) {
        closeMenu();
        revealAllTiles = false;
    } else if (!menuOpen && player.state == PlayerState::WorldMapView) {
        menuOpen = true;
        revealAllTiles = false;
    }
}

void GameMenuSystem::handleExitKey()
{
    if (!menuOpen)
        return;
    Kelvane::InputManager& input = *manager->inputManager;
    KeyBindings& keys = KeyBindings::instance();
    if (!keys.isPressed(kMenuExitKey, input, true))
        return;
    // The tab's popup, chooser or selection goes first; only an Escape no tab used closes the menu.
    bool taken = false;
    // If takeEscape throws, `taken` stays false and the key goes on to close the menu, so a
    // failing tab cannot hold it open.
    runTab("takeEscape", [&](MenuTabScreen& screen) { taken = screen.takeEscape(); });
    if (taken) {
        // The answer is dropped; this call is made for its effect on the key, after the first one,
        // made with the extra flag, has only asked.
        keys.isPressed(kMenuExitKey, input);
        return;
    }
    if (!insideRegion())
        return;
    keys.isPressed(kMenuExitKey, input);
    closeMenu();
    if (Player* player = menuPlayer(*manager))
        player->state = PlayerState::Normal;
    revealAllTiles = false;
}

// Leaves the player's state to the caller. All tabs are reset, not just the current one, since
// several may have been visited while the menu was open.
void GameMenuSystem::closeMenu()
{
    menuOpen = false;
    playMenuSound(kMenuClosedSound);
    if (Player* player = menuPlayer(*manager)) {
        player->sailing = false;
        // Going back to play (the close button and Escape set the state after this), the talk that
        // opened the menu (an order from a crafter) is over: its partner left behind would keep the
        // action ring shut.
        if (player->state == PlayerState::Normal || player->state == PlayerState::WorldMapView)
            player->interactionTarget = 0;
    }
    // A tab's box that held the keyboard can give it back only while the menu is shown.
    if (Kelvane::InputManager* input = manager->inputManager) {
        input->keyboardCaptured = false;
        input->textEntryActive = false;
    }
    for (const auto& screen : tabs) {
        // Guarded one by one, so that a tab that throws does not keep the later ones from being
        // reset.
        try {
            screen->reset();
        } catch (const std::exception& error) {
            if (reportedFailures.insert(std::string("reset|") + error.what()).second)
                Kelvane::getLogger("errors.log")->error("GameMenuSystem: a tab failed to reset: {}", error.what());
        }
    }
}
