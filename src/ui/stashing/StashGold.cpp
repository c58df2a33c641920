/*
 * Draws the gold and weight boxes under the stash lists and runs the popup that divides gold
 * between the player and the player's settlement. openExchange copies both amounts into playerGold
 * and settlementGold and fits the slider to their sum; moving the slider changes only these
 * copies. confirmExchange applies the chosen share to the real amounts under exclusive locks,
 * while dropExchange leaves them alone. Both close the popup and read the copies afresh. The popup
 * handles its clicks while it is being drawn, so one drawing may also end the exchange.
 */
#include "ui/stashing/StashingScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/equipment/PopupButtons.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/items/ItemSlots.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kStashBoxSheet = 30;
constexpr int kStashCoinSheet = 25;
constexpr int kStashWeightImage = 21;
constexpr int kStashExchangeSheet = 4;
constexpr int kStashExchangeMessage = 221;
constexpr int kStashConfirmMessage = 179;
constexpr int kStashPopupImage = 9;
constexpr int kStashAmountImage = 102;
constexpr int kStashPopupButtonSheet = 31;
constexpr int kStashTradeSound = 58;
constexpr int kStashBasicColour = 1;
constexpr int kStashShortfallColour = 4;
// The slider's value is an int while gold has 64 bits; above this limit one slider step has to
// stand for several coins.
constexpr std::int64_t kSliderLimit = std::numeric_limits<std::int32_t>::max();

// The parts of one box below a list: its frame, the icon at its left and the point its text is
// drawn from.
struct StashBox
{
    Kelvane::Rect box;
    Kelvane::Rect icon;
    glm::vec2 text;
};

// Places a box just under the list. At scale 2, with x = 250, a list at y = 200 of width 300 and a
// font height of 16, the box is 120 by 36 at (250, 162), the icon 20 wide at (258, 170) and the
// text point (350, 172).
StashBox stashBoxAt(float x, const Kelvane::Rect& list, bool iconCentred, float fh)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float b = std::floor(18.0f * s);
    const float bw = std::floor(0.4f * list.width);
    const float side = std::floor(10.0f * s);
    StashBox placed;
    placed.box = Kelvane::Rect(x, std::floor(list.y() - s - b), bw, b);
    // Both forms come to 4 s before rounding, as (18 s - 10 s) / 2 = 4 s; the flooring can set
    // them a pixel apart.
    const float iconY = iconCentred ? std::floor(placed.box.y() + b / 2.0f - side / 2.0f)
                                    : std::floor(placed.box.y() + 4.0f * s);
    placed.icon = Kelvane::Rect(std::floor(x + 4.0f * s), iconY, side, side);
    placed.text = {std::floor(x + bw - 10.0f * s), std::floor(iconY + side / 2.0f - fh / 2.0f)};
    return placed;
}

// The settlement's part of `sum` at slider value `value`, never beyond the sum.
std::int64_t goldShareAt(int value, std::int64_t step, std::int64_t sum)
{
    // A sum of zero or a debt has nothing to share, so the settlement's part is 0 and the whole
    // sum stays with the player.
    if (sum <= 0 || value <= 0)
        return 0;
    // The last step may be worth less than the others, so the slider's end gives the whole sum
    // instead of a product. With a sum of 10 and a step of 3 there are 4 steps: value 3 gives 9
    // and value 4 gives 10.
    if (static_cast<std::int64_t>(value) >= (sum + step - 1) / step)
        return sum;
    return std::min(sum, static_cast<std::int64_t>(value) * step);
}

// Both amounts as they are now; the settlement's 0 when it is not the player's.
std::pair<std::int64_t, std::int64_t> presentGold(Manager& manager, int settlementId)
{
    const int player = playerEntityId;
    // A player without Equipment counts as carrying nothing.
    const std::int64_t carried = manager.has<Equipment>(player) ? manager.getComponent<Equipment>(player).gold : 0;
    if (settlementId == 0)
        return {carried, 0};
    FactionRegistry& factions = FactionRegistry::instance();
    // The read lock covers both the search and the reading of the wealth; the amount is copied
    // into the returned pair before the lock is released.
    WorldReadLock guard(factions.lock);
    const auto found = factions.settlements.find(settlementId);
    return {carried, found == factions.settlements.end() ? 0 : found->second.wealth};
}

} // namespace

void drawStashGoldBox(Kelvane::Renderer& renderer, const Kelvane::Rect& list, std::int64_t gold, bool playerSide)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float bw = std::floor(0.4f * list.width);
    // The two boxes stand 5% of the list's width either side of its middle. For a list at x = 100
    // of width 300 each is 120 wide: the player's runs from 115 to 235, the other from 265 to 385.
    const float x = playerSide ? std::floor(list.x() + 0.5f * list.width - 0.05f * list.width - bw)
                               : list.x() + 0.5f * list.width + 0.05f * list.width;
    const StashBox placed = stashBoxAt(x, list, true, static_cast<float>(renderer.getFontHeight()));
    renderer.drawTile(placed.box, assets.getTileSheet(kStashBoxSheet), 1, 23.1f, s, Kelvane::WHITE);
    renderer.drawTile(placed.icon, assets.getTileSheet(kStashCoinSheet), 2, 23.1f, s, Kelvane::WHITE);
    // A negative amount is shown in the shortfall colour.
    Kelvane::TextLabel amount(fmt::format("{}", gold), assets.getColor(gold < 0 ? kStashShortfallColour : kStashBasicColour),
                              2);
    renderer.drawTextAt(amount, placed.text, placed.box, 23.1f);
}

// Draws carried weight against the limit in the right-hand place under the list, and returns the
// box so that the exchange button can be set level with it.
Kelvane::Rect StashingScreen::drawWeightBox(Kelvane::Renderer& renderer, const Kelvane::Rect& list)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const int player = playerEntityId;
    const float capacity = carriedWeightLimit();
    const float carried = manager->has<Equipment>(player) ? manager->getComponent<Equipment>(player).carriedWeight : 0.0f;
    const StashBox placed = stashBoxAt(std::floor(list.x() + 0.5f * list.width + 0.05f * list.width), list, false,
                                       static_cast<float>(renderer.getFontHeight()));
    renderer.drawTile(placed.box, assets.getTileSheet(kStashBoxSheet), 1, 23.6f, s, Kelvane::WHITE);
    renderer.drawTexture(placed.icon, assets.getUiImage(kStashWeightImage), 23.7f, Kelvane::WHITE);
    // Carrying exactly the limit still counts as within it; the colour changes only above it.
    Kelvane::TextLabel text(fmt::format("{:.1f} / {:.1f}", carried, capacity),
                            assets.getColor(capacity >= carried ? kStashBasicColour : kStashShortfallColour), 2);
    renderer.drawTextAt(text, placed.text, placed.box, 23.8f);
    return placed.box;
}

void StashingScreen::drawExchangeButton(Kelvane::Renderer& renderer, const Kelvane::Rect& panel,
                                        const Kelvane::Rect& weightBox, const StashView& stash)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    // Centred across the panel and level with the middle of the weight box, being 20 s wide and 10
    // s high.
    const Kelvane::Rect icon(std::floor(panel.x() + panel.width / 2.0f - 10.0f * s),
                             std::floor(weightBox.y() + weightBox.height / 2.0f - 5.0f * s), std::floor(20.0f * s),
                             std::floor(10.0f * s));
    const Kelvane::Rect frame(std::floor(icon.x() - s), std::floor(icon.y() - s), std::floor(icon.width + 2.0f * s),
                              std::floor(2.0f * s + icon.height));
    Kelvane::InputManager& input = *manager->inputManager;
    publishHudArea("stash_exchange", icon);
    const bool hovered = icon.contains(interfacePointer(input));
    // Without a settlement of the player's there is no gold to divide.
    const bool clicked = hovered && stash.id != 0 && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
    // The press is spent before the popup opens, so that the popup's own buttons do not take the
    // same click.
    if (clicked) {
        input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        openExchange();
    }
    renderer.drawTile(frame, assets.getTileSheet(kStashBoxSheet), clicked ? 10 : hovered ? 11 : 12, 23.6f, s,
                      Kelvane::WHITE);
    renderer.drawTile(icon, assets.getTileSheet(kStashExchangeSheet), hovered ? 1 : 0, 23.7f, s, Kelvane::WHITE);
    if (hovered)
        drawTooltipBox(renderer, icon, MessageDatabase::instance().getMessage(kStashExchangeMessage).text);
}

void StashingScreen::openExchange()
{
    const int settlementId = ownSettlementOf(playerEntityId);
    if (settlementId == 0)
        return;
    const auto [carried, held] = presentGold(*manager, settlementId);
    exchangeOpen = true;
    // Remembered so that confirmExchange can tell whether the player's settlement is still the one
    // whose gold the popup showed.
    exchangeSettlement = settlementId;
    playerGold = carried;
    settlementGold = held;
    const std::int64_t sum = carried + held;
    // The smallest step that keeps the slider within an int, rounded up. A sum of 3,000,000,000
    // needs steps of 2 and a maximum of 1,500,000,000; any sum up to the limit moves coin by coin.
    goldStep = sum > kSliderLimit ? (sum + kSliderLimit - 1) / kSliderLimit : 1;
    goldSlider.minimum = 0;
    // Rounded up too, so that an incomplete last step is still reachable. With no gold, or a debt,
    // the slider has only the position 0.
    goldSlider.maximum = sum > 0 ? static_cast<int>((sum + goldStep - 1) / goldStep) : 0;
    // The knob shows the division the two boxes show, not the one a former exchange left it at:
    // touched there, it would move that old division's gold.
    const std::int64_t share = std::clamp(held, std::int64_t{0}, std::max(sum, std::int64_t{0}));
    // The full share is set to the maximum directly, since the division rounds down: for
    // 3,000,000,001 at step 2 it would give 1,500,000,000, one short of the end. An ordinary case
    // is 250 of 1000, which gives value 250.
    goldSlider.value = share >= sum ? goldSlider.maximum : static_cast<int>(share / goldStep);
}

void StashingScreen::onGoldSliderChanged(int value)
{
    // The copies always add up to the same sum, so it can be taken from them again at each move
    // without losing coins. From 750 and 250, value 400 makes 600 and 400.
    const std::int64_t sum = playerGold + settlementGold;
    settlementGold = goldShareAt(value, goldStep, sum);
    playerGold = sum - settlementGold;
}

void StashingScreen::confirmExchange()
{
    const int player = playerEntityId;
    const int settlementId = ownSettlementOf(player);
    // The player may have lost or changed the settlement while the popup was open; the exchange is
    // then dropped without moving gold.
    if (settlementId == 0 || settlementId != exchangeSettlement || !manager->has<Equipment>(player)) {
        dropExchange();
        return;
    }
    FactionRegistry& factions = FactionRegistry::instance();
    {
        // Both amounts change under one set of exclusive locks, so a reader holding them cannot
        // see the gold counted twice or missing. The set is released at the end of the block.
        WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {manager->mutex, LockMode::Exclusive}};
        const auto found = factions.settlements.find(settlementId);
        // If the settlement is no longer registered nothing is written, yet the popup still closes
        // below.
        if (found != factions.settlements.end()) {
            // Gold may have been spent since the popup opened: what is divided is what both hold now.
            std::int64_t& carried = manager->getComponent<Equipment>(player).gold;
            std::int64_t& held = found->second.wealth;
            const std::int64_t sum = carried + held;
            // The settlement's share is kept as chosen as far as the present gold allows. If 400
            // was chosen from 750 and 250 and the player has since spent 700, only 300 is left:
            // the settlement gets 300 and the player 0. A total below zero gives the settlement 0
            // and leaves the debt with the player.
            const std::int64_t share = std::clamp(settlementGold, std::int64_t{0}, std::max(sum, std::int64_t{0}));
            // carried and held refer to the stored amounts, so the sum has to be taken before
            // either is written.
            held = share;
            carried = sum - share;
        }
    }
    exchangeOpen = false;
    // presentGold takes the read lock itself, so it is called only after the exclusive locks above
    // are released.
    const auto [carried, held] = presentGold(*manager, settlementId);
    playerGold = carried;
    settlementGold = held;
}

// Nothing was written while the slider moved, so cancelling only replaces the copies with the real
// amounts. The settlement is looked up again because confirmExchange also comes here when it has
// changed; without one the held amount becomes 0.
void StashingScreen::dropExchange()
{
    exchangeOpen = false;
    const auto [carried, held] = presentGold(*manager, ownSettlementOf(playerEntityId));
    playerGold = carried;
    settlementGold = held;
}

void StashingScreen::drawExchangePopup(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const float W = static_cast<float>(settings.resolution.x);
    const float H = static_cast<float>(settings.resolution.y);
    const float fh = static_cast<float>(renderer.getFontHeight());
    Kelvane::InputManager& input = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(input);
    const Kelvane::Color textColour = assets.getColor(kStashBasicColour);
    const Kelvane::Texture& background = assets.getUiImage(kStashPopupImage);
    const Kelvane::Texture& amountBox = assets.getUiImage(kStashAmountImage);

    const float qw = std::floor(160.0f * s);
    const float qh = std::floor(80.0f * s);
    // Centred on the screen: at scale 2 and a resolution of 1920 by 1080 it is 320 by 160 at (800,
    // 460).
    const Kelvane::Rect popup(std::round(W / 2.0f - qw / 2.0f), std::round(H / 2.0f - qh / 2.0f), qw, qh);
    const Kelvane::Rect divider =
        drawDivider(renderer, {std::floor(popup.x()), std::floor(popup.y() + qh - 10.0f * s - fh)}, popup, 200.0f);
    Kelvane::TextLabel title = MessageDatabase::instance().getMessage(kStashExchangeMessage);
    title.color = textColour;
    renderer.drawTextAt(title,
                        {std::floor(divider.x() + divider.width / 2.0f), std::floor(divider.y() + divider.height + 4.0f * s)},
                        popup, 200.2f);
    renderer.drawTexture(popup, background, 200.1f, Kelvane::WHITE);

    const float side = std::floor(20.0f * s);
    const float boxY = std::floor(popup.y() + 30.0f * s);
    // The player's amount stands left and the settlement's right, matching the slider between
    // them, whose right end gives everything to the settlement. Both boxes keep 20 s to the
    // popup's edge.
    const Kelvane::Rect boxes[2] = {Kelvane::Rect(std::floor(popup.x() + 20.0f * s), boxY, side, side),
                                    Kelvane::Rect(std::floor(popup.x() + qw - 40.0f * s), boxY, side, side)};
    const std::int64_t amounts[2] = {playerGold, settlementGold};
    for (int k = 0; k < 2; ++k) {
        renderer.drawTexture(boxes[k], amountBox, 200.1f, Kelvane::WHITE);
        // The box is fixed in size: a longer amount is cut to it.
        Kelvane::TextLabel amount(fmt::format("{}", amounts[k]), textColour, 1);
        renderer.drawTextAt(amount,
                            {std::floor(boxes[k].x() + side / 2.0f), std::floor(boxes[k].y() + side / 2.0f - fh / 2.0f)},
                            boxes[k], 200.2f);
    }

    goldSlider.draw(renderer,
                    {std::floor(popup.x() + qw / 2.0f - goldSlider.track.width / 2.0f), std::floor(popup.y() + 36.0f * s)},
                    200.3f, s, Kelvane::Rect());
    // A play script drags the knob by these: to the track's right end, all the gold goes to the stash.
    publishHudArea("stash_gold_knob", goldSlider.knob);
    publishHudArea("stash_gold_all", Kelvane::Rect(goldSlider.track.x() + goldSlider.track.width - 1.0f,
                                                   goldSlider.knob.y(), 1.0f, goldSlider.knob.height));

    PopupButton confirm;
    confirm.rect = Kelvane::Rect(std::floor(popup.x() + qw / 2.0f - std::floor(82.0f * s) / 2.0f),
                                 std::floor(popup.y() + 7.0f * s), std::floor(82.0f * s), std::floor(14.0f * s));
    confirm.sheet = kStashPopupButtonSheet;
    confirm.depth = 200.3f;
    confirm.captionMessage = kStashConfirmMessage;
    confirm.captionColour = textColour;
    confirm.sound = kStashTradeSound;
    // This may close the popup in the middle of the drawing, as confirmExchange clears
    // exchangeOpen. The amounts drawn above are then those from before the exchange.
    if (drawPopupConfirmButton(renderer, input, pointer, confirm))
        confirmExchange();
    // Inside the popup's frame, not on its rounded corner.
    const float closeSide = std::floor(12.0f * s);
    const Kelvane::Rect close(std::floor(popup.x() + qw - 15.0f * s), std::floor(popup.y() + qh - 15.0f * s), closeSide,
                              closeSide);
    publishHudArea("stash_exchange_close", close);
    // The flag is tested again so that a drawing which has just confirmed does not also handle the
    // close button.
    if (exchangeOpen && drawPopupCloseButton(renderer, input, pointer, close, closeSide, 200.5f))
        dropExchange();
    // Darkens the whole screen behind the popup. It is drawn last, but its depth of 199 puts it
    // below the popup's parts, which start at 200.
    renderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, W, H), background, 199.0f, Kelvane::Color(0, 0, 0, 33));
}
