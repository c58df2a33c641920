/*
 * Draws the ability bar and turns hotkey presses into the selected slot of the player's
 * AbilityUser. Every entry point looks up the bar's owner afresh and does nothing without one.
 * While the player's own settlement is being built in, drawing and input both stop. Input reads
 * the hotkeys first and the page key after them, and the slot chosen drives the player's input
 * state.
 */
#include "ui/hud/DrawActionBar.h"

#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/AbilityUser.h"
#include "components/Player.h"
#include "core/drawing/RevealAllTiles.h"
#include "core/maps/RegionMap.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "data/world/RegionListLock.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/ActionBarSlots.h"
#include "ui/hud/InterfaceClick.h"

namespace {

constexpr GameplayKey kFirstAbilityHotkey = 41;
constexpr GameplayKey kBarSwitchKey = 65;
constexpr int kBarChosenState = 2;
constexpr int kBarDeadState = 10;
constexpr int kBarSettingsState = 17;
constexpr int kBarTutorialState = 18;
constexpr int kBarMenuState = 31;
constexpr int kBarConversationState = 32;
constexpr int kBarTradingState = 33;
constexpr int kBarStashState = 36;
constexpr int kBarConsoleState = 37;

// The interface scale divided by 1.5 and rounded up to a whole number: 2 gives 2, 3 gives 2 and 4
// gives 3.
float actionBarScale()
{
    return std::ceil(GlobalSettings::instance().getUiScale() / 1.5f);
}

bool isAnyOf(int state, std::initializer_list<int> states)
{
    for (int listed : states)
        if (state == listed)
            return true;
    return false;
}

// A slot holds an index into the abilities. A negative index, or one past the end of the list,
// counts as empty. The slot number itself is not checked, so it must lie within the slots.
bool slotFilled(const AbilityUser& user, int slot)
{
    const int index = user.slots[static_cast<std::size_t>(slot)];
    return index >= 0 && static_cast<std::size_t>(index) < user.abilities.size();
}

} // namespace

DrawActionBar::DrawActionBar(Manager& manager) : System(manager)
{
    const float s = actionBarScale();
    const float windowWidth = GlobalSettings::instance().resolutionSize().x;
    const float width = 400.0f * s;
    // At scale 2 the bar is 800 wide: a 1920 window puts it at 560, in the middle, and a 1600
    // window puts it at 800, against the right edge.
    const float x = windowWidth < 1800.0f ? windowWidth - width : (windowWidth - width) / 2.0f;
    bar = Kelvane::Rect(x, 0.0f, width, 47.0f * s);
}

bool buildingInOwnSettlement(Manager& manager)
{
    const ActionBarOwner owner = actionBarOwner(manager);
    // Only the building menu's state can mean it; no need to take the world's locks otherwise.
    if (owner.player == nullptr || owner.player->state != PlayerState::BuildingMenu)
        return false;
    // History tasks may be writing both while a region is played.
    WorldReadLock factionGuard(FactionRegistry::instance().lock);
    // The factions are locked before the regions, and both guards last until the answer below is
    // worked out. Code that needs both locks should take them in this same order, or two threads
    // could wait on each other.
    WorldReadLock regionGuard(regionListLock());
    return manager.isPlayerInOwnSettlement(RegionMap::instance().worldRegions.regions);
}

bool DrawActionBar::inOwnSettlement() const
{
    return buildingInOwnSettlement(*manager);
}

int DrawActionBar::update(float elapsedMs)
{
    if (const ActionBarOwner owner = actionBarOwner(*manager); owner.user != nullptr)
        owner.user->dragTime += elapsedMs;
    return 0;
}

void DrawActionBar::drawUI(Kelvane::Renderer& renderer)
{
    const ActionBarOwner owner = actionBarOwner(*manager);
    if (owner.player == nullptr || GlobalSettings::instance().gameEnded || owner.player->state == kBarMenuState ||
        inOwnSettlement())
        return;
    const float s = actionBarScale();
    drawActionBarFrame(renderer, bar, *manager, s);
    drawActionBarSlots(renderer, bar, *manager, s);
    drawDraggedSlotIcon(renderer, *manager, s);
    coverInterfaceArea(*manager, bar);
}

void DrawActionBar::input()
{
    const ActionBarOwner owner = actionBarOwner(*manager);
    Kelvane::InputManager* input = manager->inputManager;
    if (owner.player == nullptr || input == nullptr || inOwnSettlement())
        return;
    if (owner.player->state != kBarMenuState) {
        handleHotkeys();
        if (bar.contains(interfacePointer(*input))) {
            RegionMap& map = RegionMap::instance();
            // The hovered tile is dropped only if nothing has claimed the pointer yet; with the
            // flag already up it stays as it is.
            if (!map.mouseOverInterface)
                map.mouseTile = Kelvane::noPosition;
            map.mouseOverInterface = true;
        }
    }
    // The hotkeys above have already used the page as it stood, so a page turned below counts for
    // them from the next call.
    if (isAnyOf(owner.player->state, {kBarDeadState, kBarSettingsState, kBarTutorialState, kBarConsoleState}))
        return;
    KeyBindings& keys = KeyBindings::instance();
    // In the in-game menu the same key also belongs to the open tab (the crafting tab switches its
    // mode with it), which runs later: the page turns, the press is left for the tab.
    if (keys.isPressed(kBarSwitchKey, *input, owner.player->state == kBarMenuState))
        owner.user->activeBar = owner.user->activeBar == 0 ? 1 : 0;
}

void DrawActionBar::handleHotkeys()
{
    const ActionBarOwner owner = actionBarOwner(*manager);
    Kelvane::InputManager* input = manager->inputManager;
    if (owner.player == nullptr || input == nullptr)
        return;
    Player& player = *owner.player;
    AbilityUser& user = *owner.user;
    // A page value other than 1 is treated as the first page.
    const int page = user.activeBar == 1 ? 1 : 0;
    int chosen = -1;
    const bool keysBlocked = isAnyOf(player.state, {kBarSettingsState, kBarTutorialState, kBarMenuState,
                                                    kBarConversationState, kBarTradingState, kBarStashState,
                                                    kBarConsoleState});
    if (!keysBlocked && !input->isKeyDown(SDLK_LALT)) {
        KeyBindings& keys = KeyBindings::instance();
        // The first column whose key is pressed and whose slot is filled wins. The key of an empty
        // slot chooses nothing and the search goes on.
        for (int column = 0; column < static_cast<int>(kSlotsPerBar); ++column) {
            if (keys.isPressed(kFirstAbilityHotkey + column, *input) &&
                slotFilled(user, page * static_cast<int>(kSlotsPerBar) + column)) {
                chosen = column;
                break;
            }
        }
    }
    // Columns count from 0 within a page, while the selected slot counts across both: column 3 of
    // the second page becomes kSlotsPerBar + 3.
    if (page == 1 && chosen != -1)
        chosen += static_cast<int>(kSlotsPerBar);
    // The dead state is the one that matters here, since the other three already blocked the keys
    // above.
    if (chosen == -1 || isAnyOf(player.state, {kBarDeadState, kBarSettingsState, kBarTutorialState, kBarConsoleState}))
        return;
    // Pressing the hotkey of the slot already selected clears the selection and returns to normal
    // play; another slot replaces it.
    if (chosen == user.selectedSlot) {
        user.selectedSlot = -1;
        player.state = PlayerState::Normal;
    } else {
        user.selectedSlot = chosen;
        player.state = kBarChosenState;
    }
    playInterfaceClick();
    revealAllTiles = false;
}
