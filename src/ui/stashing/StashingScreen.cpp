/*
 * Opens, runs and closes the stash overlay. Each call of input first tries to spend a stash action
 * at the front of the player's queue; if it passes the checks, the player's state becomes
 * kStashingState, and that value is what lets both input and drawUI go on. drawUI works out the
 * layout afresh from the resolution and the scale, then fills both sides from one StashView.
 * Faction data is copied out under the registry's lock, so drawing works on the copy. Escape leads
 * to close, and leave puts the player's state back.
 */
#include "ui/stashing/StashingScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Actor.h"
#include "components/Container.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/ItemSlots.h"
#include "ui/items/PanelTitles.h"
#include "ui/menu/MenuSound.h"

namespace {

constexpr int kStashActionType = 15;
constexpr int kStashContainerKind = 3;
constexpr int kStashOpenSound = 60;
constexpr int kStashCloseSound = 61;
constexpr int kStashClickSound = 33;
constexpr int kStashPanelImage = 142;
constexpr int kStashRailImage = 155;
constexpr int kStashHandleImage = 156;
constexpr int kStashHandleHoverImage = 157;
constexpr int kStashCarriedTitleMessage = 36;

// Larger of the steps across plus the step up or down: 1 for the eight neighbours and straight above
// or below.
int stashDistance(const Position2D& a, const Position2D& b)
{
    // An offset of (1, 1, 0) gives 1, but (1, 0, 1) gives 2, because a change of level is added on
    // top. The same tile gives 0.
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) + std::abs(a.z - b.z);
}

} // namespace

StashingScreen::StashingScreen(Manager& manager)
    : BaseScreen(manager), stockScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      carriedScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    // Both bars share one style. The last two sizes are cut to whole numbers: at a scale of 1.5
    // they become 3 and 4.
    for (Kelvane::Scroll* scroll : {&stockScroll, &carriedScroll})
        scroll->setStyle(assets.getUiImage(kStashRailImage), assets.getUiImage(kStashHandleImage),
                         assets.getUiImage(kStashHandleHoverImage), s, std::floor(2.0f * s), std::floor(3.0f * s));
    goldSlider.knobWidth = 4.0f;
    goldSlider.knobHeight = 7.0f;
    goldSlider.trackWidth = 70.0f;
    goldSlider.trackHeight = 5.0f;
    goldSlider.fillThickness = 1;
    goldSlider.padX = 3.0f;
    goldSlider.padY = 2.0f;
    goldSlider.trackTexture = assets.getUiImage(kSliderTrackImage);
    goldSlider.fillTexture = assets.getUiImage(kSliderFillImage);
    goldSlider.knobTexture = assets.getUiImage(kSliderKnobImage);
    goldSlider.knobHoveredTexture = assets.getUiImage(kSliderKnobHoverImage);
}

// Goes from the entity to its region, from the region to a settlement id, and from there to the
// registry entry that says who founded it. The region lock ends with the inner block, before the
// registry's lock is taken, so the two are not held together here.
int StashingScreen::ownSettlementOf(int entity) const
{
    if (entity == 0 || !manager->entities.contains(entity) || !manager->has<Position2D>(entity))
        return 0;
    const int region = manager->getComponent<Position2D>(entity).region;
    int settlementId = 0;
    {
        WorldReadLock guard(regionListLock());
        const std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
        // A region that is negative or past the end of the list leaves the id at 0, which ends in
        // the same answer as a region without a settlement.
        if (region >= 0 && static_cast<std::size_t>(region) < regions.size())
            settlementId = regions[static_cast<std::size_t>(region)].settlementId;
    }
    if (settlementId < 1)
        return 0;
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    const auto found = factions.settlements.find(settlementId);
    return found != factions.settlements.end() && found->second.playerFounded ? settlementId : 0;
}

StashView StashingScreen::readStash() const
{
    StashView view;
    // ownSettlementOf takes the registry's lock itself, so it has to run before the guard below;
    // otherwise this thread would take the same lock twice.
    view.id = ownSettlementOf(playerEntityId);
    if (view.id == 0)
        return view;
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    // The lock was free between the two lookups, so the settlement is searched for again, and one
    // that is gone by now turns the view back into the empty one with id 0.
    const auto found = factions.settlements.find(view.id);
    if (found == factions.settlements.end()) {
        view.id = 0;
        return view;
    }
    const Faction& settlement = found->second;
    // These are copies, so the view stays valid after the guard releases the lock.
    view.gold = settlement.wealth;
    view.items = settlement.items;
    view.stock = settlement.resources;
    const std::string& kind = LocationDatabase::instance().findSettlement(settlement.race, settlement.level).name;
    // Only the settlement's own name is escaped, so that markup characters in it are shown as
    // text.
    view.title = Kelvane::safeFormat("{} {}", kind, Kelvane::escapeMarkup(settlement.name));
    return view;
}

void StashingScreen::openFromAction()
{
    const int player = playerEntityId;
    if (!manager->has<Actor>(player) || !manager->has<Player>(player))
        return;
    Actor& actor = manager->getComponent<Actor>(player);
    // Only the front action is looked at. One of another type stays in the queue untouched, and a
    // stash action further back waits its turn.
    if (actor.actionQueue.empty() || actor.actionQueue.front().type != kStashActionType)
        return;
    // The target is copied first because pop_front destroys the action it belongs to.
    const int target = actor.actionQueue.front().target;
    // The action is spent whether or not it opens anything.
    actor.actionQueue.pop_front();
    // Whoever queued it, only the stash container of a settlement the player founded opens.
    if (target == 0 || !manager->entities.contains(target) || !manager->has<Position2D>(target) ||
        !manager->has<Position2D>(player) || !manager->has<Container>(target) ||
        manager->getComponent<Container>(target).kind != kStashContainerKind)
        return;
    // Anything but 1 is refused, so standing on the container's own tile (0) does not open it
    // either.
    if (stashDistance(manager->getComponent<Position2D>(player), manager->getComponent<Position2D>(target)) != 1)
        return;
    // This starts from the player's region, just as readStash does, so the settlement that lets
    // the overlay open is found in the same way as the one it shows.
    const int settlement = ownSettlementOf(player);
    if (settlement == 0)
        return;
    // All checks that can refuse are behind this point, so state and target are set together;
    // leave resets them together.
    Player& state = manager->getComponent<Player>(player);
    state.state = kStashingState;
    state.interactionTarget = target;
    // A popup left open at another settlement's stash starts afresh on this one's gold.
    if (exchangeOpen && exchangeSettlement != settlement)
        openExchange();
    if (manager->inputManager != nullptr)
        manager->inputManager->holdBackDownKeys();
    playMenuSound(kStashOpenSound);
}

void StashingScreen::input()
{
    // This comes before the state check, so an overlay opened by this call already handles its
    // input in the same call.
    openFromAction();
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Player>(player) || manager->getComponent<Player>(player).state != kStashingState)
        return;
    Kelvane::InputManager* input = manager->inputManager;
    if (input == nullptr)
        return;
    // Escape is consumed and ends the call, so the scroll bars and the slider get no input once
    // the overlay has closed.
    if (input->isKeyPressed(SDLK_ESCAPE, false)) {
        input->consumeKey(SDLK_ESCAPE);
        close();
        return;
    }
    const glm::vec2 pointer = interfacePointer(*input);
    const auto click = [] { playMenuSound(kStashClickSound); };
    stockScroll.handleInput(*input, pointer, click);
    carriedScroll.handleInput(*input, pointer, click);
    goldSlider.handleInput(
        *input, pointer, [this](int value) { onGoldSliderChanged(value); }, click);
}

void StashingScreen::leave()
{
    const int player = playerEntityId;
    if (player != 0 && manager->has<Player>(player)) {
        Player& state = manager->getComponent<Player>(player);
        state.state = PlayerState::Normal;
        // The container may have been removed while the overlay was open, so it must still exist
        // and have a Glyph before its highlight is cleared. The target is forgotten only
        // afterwards, since its id is needed here.
        if (state.interactionTarget != 0 && manager->entities.contains(state.interactionTarget) &&
            manager->has<Glyph>(state.interactionTarget))
            manager->getComponent<Glyph>(state.interactionTarget).highlight = 0;
        state.interactionTarget = 0;
    }
    playMenuSound(kStashCloseSound);
}

void StashingScreen::close()
{
    leave();
    BaseScreen::close();
}

void StashingScreen::drawUI(Kelvane::Renderer& renderer)
{
    const int player = playerEntityId;
    // The same gate as in input, with the input manager added because it is used below without
    // another check.
    if (player == 0 || !manager->has<Player>(player) || manager->getComponent<Player>(player).state != kStashingState ||
        manager->inputManager == nullptr)
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const float W = static_cast<float>(settings.resolution.x);
    const float H = static_cast<float>(settings.resolution.y);

    // The panel leaves 300 scaled units of the width free but does not go below 400. At scale 1, a
    // width of 1920 gives 1620, and a width of 600 gives 400.
    const float pw = std::max(400.0f * s, W - 300.0f * s);
    const float ph = std::floor(H - 40.0f * s);
    const Kelvane::Rect panel(std::floor((W - pw) / 2.0f), std::floor(20.0f * s), pw, ph);
    // Two equal columns share the panel. At scale 1 and a panel width of 1620 each is 794 wide;
    // the left one starts 12 inside the panel and the right one ends 10 before its edge, which
    // leaves a gap of 10 between them.
    const float lw = std::floor(pw / 2.0f - 16.0f * s);
    const float lh = ph - std::floor(40.0f * s);
    const float ly = panel.y() + std::floor(30.0f * s);
    const Kelvane::Rect left(std::floor(panel.x() + 12.0f * s), ly, lw, lh);
    const Kelvane::Rect right(std::floor(panel.x() + pw - 10.0f * s - lw), ly, lw, lh);

    renderer.drawTexture(panel, assets.getUiImage(kStashPanelImage), 22.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f));
    manager->inputManager->coverArea(panel);
    placeScrollBar(carriedScroll, left);
    placeScrollBar(stockScroll, right);
    // Read once here and passed on, so the gold, the title, the stock list and the exchange button
    // of one frame agree with each other.
    const StashView stash = readStash();
    if (stash.id != 0)
        drawStashGoldBox(renderer, right, stash.gold, false);
    drawPanelTitleText(renderer, MessageDatabase::instance().getMessage(kStashCarriedTitleMessage).text, left);
    drawCarriedList(renderer, left, stash.id != 0);
    if (stash.id != 0)
        drawPanelTitleText(renderer, stash.title, right);
    // Called even when the id is 0; the view then holds no items and no stock.
    drawStockList(renderer, right, stash);
    if (manager->has<Equipment>(player))
        drawStashGoldBox(renderer, left, manager->getComponent<Equipment>(player).gold, true);
    // The box's rectangle is kept because the exchange button is given it along with the panel.
    const Kelvane::Rect weightBox = drawWeightBox(renderer, left);
    drawExchangeButton(renderer, panel, weightBox, stash);
    if (exchangeOpen)
        drawExchangePopup(renderer);
    drawCloseButton(renderer, {std::floor(panel.x() + pw - 4.0f * s), std::floor(panel.y() + ph)}, 23.6f);
}

void installStashingScreen(SystemFactoryTable& table)
{
    table.install<StashingScreen>("StashingScreen");
}
