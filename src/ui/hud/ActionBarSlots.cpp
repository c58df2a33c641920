/*
 * Draws the player's ability bar and applies clicks on it in the same pass, so drawing changes
 * game state. A slot holds an index into the player's ability list, or -1 when empty; the page
 * shown is slots 0 to 11, or 12 to 23 while activeBar is 1. The drop handler and the slot drawing
 * can both place a dragged ability, and whichever does so ends the drag and consumes the press. A
 * cooldown below 0.05 counts as over, both for highlighting a slot and for veiling it.
 */
#include "ui/hud/ActionBarSlots.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/AbilityUser.h"
#include "components/Player.h"
#include "core/WorldClock.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "systems/abilities/AbilityFigures.h"
#include "systems/abilities/AbilityModifiers.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/tooltips/AbilityTooltip.h"

namespace {

constexpr int kSlotVeilImage = 1;
constexpr int kBarBackgroundImage = 10;
constexpr int kEmptySlotImage = 11;
constexpr int kSlotFrameImage = 12;
constexpr int kSlotHoverImage = 13;
constexpr int kBarFlameSheet = 44;
constexpr int kSlotDeadState = 10;
constexpr int kSlotMenuState = 31;
constexpr int kSlotChosenState = 2;
constexpr std::uint32_t kSlotRightButton = 3;
constexpr float kDragShowMs = 150.0f;
constexpr float kCooldownShown = 0.05f;
constexpr Kelvane::Color kUsesColour(59, 247, 219, 255);
constexpr Kelvane::Color kRevengeColour(255, 255, 60, 255);
constexpr Kelvane::Color kVeilColour(20, 20, 20, 150);
constexpr Kelvane::Color kHoverTint(255, 255, 255, 150);
const Kelvane::Rect kWholeSlotTexture(0.0f, 0.0f, 1.0f, 1.0f);
// Indexed by column, not by slot, so both pages carry the same labels: slot 17 sits in column 5
// and shows 6.
const char* const kSlotKeyLabels[kSlotsPerBar] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="};

// Nothing when the slot is empty or names no listed ability.
const Ability* slotAbility(const AbilityUser& user, int slot)
{
    const int index = user.slots[static_cast<std::size_t>(slot)];
    if (index < 0 || static_cast<std::size_t>(index) >= user.abilities.size())
        return nullptr;
    return &user.abilities[static_cast<std::size_t>(index)];
}

void drawSlotImage(Kelvane::Renderer& renderer, int image, const Kelvane::Rect& where, float depth,
                   Kelvane::Color tint)
{
    renderer.drawTexture(where, AssetRegistry::instance().getUiImage(image), depth, tint, kWholeSlotTexture, 1.0f);
}

void drawSlotText(Kelvane::Renderer& renderer, const std::string& text, Kelvane::Color colour, int alignment,
                  glm::vec2 at, float depth)
{
    Kelvane::TextLabel label(text, colour, alignment);
    renderer.drawText(label, at, depth, 0.0f, -100.0f, {-1.0f, -1.0f});
}

void drawAbilityCell(Kelvane::Renderer& renderer, const Kelvane::Rect& square, const Ability& ability, float depth,
                     Kelvane::Color tint)
{
    renderer.drawTile(square, AssetRegistry::instance().getAbilityTileSheet(ability.id), ability.image, depth, 1.0f,
                      tint);
}

bool leftPressed(const Kelvane::InputManager& input)
{
    return input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
}

// Resets the three fields together: -1 is what the other methods test for, and a dragTime of zero
// keeps the last check of handleActionBarDrop from firing after a drop.
void endDrag(AbilityUser& user)
{
    user.draggedAbility = -1;
    user.dragHeld = false;
    user.dragTime = 0.0f;
}

} // namespace

ActionBarOwner actionBarOwner(Manager& manager)
{
    // Zero means no player. The entity is looked up before its components, and one missing part
    // gives two null pointers, not a half-filled owner.
    const int player = playerEntityId;
    if (player == 0 || !manager.entities.contains(player) || !manager.has<Player>(player) ||
        !manager.has<AbilityUser>(player))
        return {};
    return {&manager.getComponent<Player>(player), &manager.getComponent<AbilityUser>(player)};
}

ActionBarSlotSquares actionBarSlotSquares(const Kelvane::Rect& bar, float s, int column)
{
    const float x0 = std::floor(bar.x() + 28.0f * s);
    const float y0 = std::floor(bar.y() + 13.0f * s);
    const float inner = std::floor(23.0f * s);
    const float outer = std::floor(25.0f * s);
    // Whole scales use a gap of 6, fractional ones 6.5. At s = 1 the columns are 23 + 6 = 29
    // apart. At s = 1.5 with bar.x 0, x0 is 42 and the step 34 + 9.75 = 43.75, so column 1 starts
    // at 85.75, rounded up to 86.
    const float gap = std::ceil(s) == std::floor(s) ? 6.0f : 6.5f;
    const Kelvane::Rect out(std::ceil(x0 + static_cast<float>(column) * (inner + gap * s)), std::floor(y0 + s), outer,
                            outer);
    return {out, Kelvane::Rect(std::floor(out.x() + s), std::floor(out.y() + s), inner, inner)};
}

void drawActionBarFrame(Kelvane::Renderer& renderer, const Kelvane::Rect& bar, Manager& manager, float s)
{
    const ActionBarOwner owner = actionBarOwner(manager);
    if (!owner)
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(bar, assets.getUiImage(kBarBackgroundImage), 20.1f, Kelvane::WHITE, kWholeSlotTexture, s);
    // An animation step lasts 84 units of barAnimationTime, and the second page uses cells 24
    // higher. A time of 200 on that page gives 2 + 24 = cell 26 on the left and 38 on the right.
    // Left cells stay below the right end's range while the time is under 12 * 84 = 1008.
    const int frame = static_cast<int>(owner.user->barAnimationTime / 84.0f) + (owner.user->activeBar == 1 ? 24 : 0);
    const Kelvane::TileSheet& flames = assets.getTileSheet(kBarFlameSheet);
    const float width = std::floor(26.0f * s);
    const float height = std::floor(47.0f * s);
    renderer.drawTile(Kelvane::Rect(bar.x(), bar.y(), width, height), flames, frame, 20.1f, 1.0f, Kelvane::WHITE);
    renderer.drawTile(Kelvane::Rect(std::floor(bar.x() + bar.width - 26.0f * s), bar.y(), width, height), flames,
                      frame + 12, 20.1f, 1.0f, Kelvane::WHITE);
}

void drawActionBarSlots(Kelvane::Renderer& renderer, const Kelvane::Rect& bar, Manager& manager, float s)
{
    const ActionBarOwner owner = actionBarOwner(manager);
    if (!owner)
        return;
    AbilityUser& user = *owner.user;
    Kelvane::InputManager* input = manager.inputManager;
    const float uiScale = GlobalSettings::instance().getUiScale();
    const int first = user.activeBar == 1 ? static_cast<int>(kSlotsPerBar) : 0;
    const float now = WorldClock::instance().minute;
    for (int slot = first; slot < first + static_cast<int>(kSlotsPerBar); ++slot) {
        const int column = slot % static_cast<int>(kSlotsPerBar);
        const ActionBarSlotSquares squares = actionBarSlotSquares(bar, s, column);
        // Points into the ability list, which nothing here changes: a click below may empty the slot,
        // yet this frame still shows what was there.
        const Ability* held = slotAbility(user, slot);
        const bool cooling = held != nullptr && remainingCooldown(user, *held, now) >= kCooldownShown;
        // A selected slot that is ready stops here: it gets the full highlight and skips the
        // pointer handling below.
        if (slot == user.selectedSlot && !cooling) {
            drawSlotImage(renderer, kSlotHoverImage, squares.inner, 20.3f, Kelvane::WHITE);
        } else if (input != nullptr && squares.outer.contains(interfacePointer(*input))) {
            // Must run before the left press is tested below: a drop consumes that press, so the
            // same click does not also choose the slot. Empty slots take drops too, which is why
            // the call stands outside the test of `held`.
            assignDraggedToSlot(user, manager, slot);
            if (held != nullptr) {
                const int state = owner.player->state;
                if (leftPressed(*input) && state != kSlotDeadState && state != kSlotMenuState) {
                    // Holds here just for a selected slot that is cooling, since a ready one took
                    // the branch above. The click then gives up the choice and returns the player
                    // to the normal state.
                    if (slot == user.selectedSlot) {
                        user.selectedSlot = -1;
                        owner.player->state = PlayerState::Normal;
                    } else {
                        user.selectedSlot = slot;
                        owner.player->state = kSlotChosenState;
                    }
                    revealAllTiles = false;
                    playInterfaceClick();
                    input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                }
                if (input->isKeyPressed(kSlotRightButton) && state != kSlotDeadState) {
                    user.slots[static_cast<std::size_t>(slot)] = -1;
                    playInterfaceClick();
                    input->consumeKey(kSlotRightButton);
                }
                // Looked up again instead of using `held`, so the tooltip follows a drop or a
                // removal made just above; after a removal the pointer passed is null.
                drawAbilityTooltip(manager, playerEntityId, renderer, slotAbility(user, slot), squares.outer);
            }
            drawSlotImage(renderer, kSlotHoverImage, squares.inner, 20.3f, kHoverTint);
        }
        if (held != nullptr) {
            drawSlotAbilityIcon(renderer, squares.inner, user, *held);
            if (held->itemEntity != 0) {
                // Uses are counted for abilities tied to an item entity, and a count of 0 draws no
                // number. The offsets follow the global UI scale, not the bar's `s`.
                if (const int uses = manager.remainingAbilityUses(*held); uses != 0)
                    drawSlotText(renderer, std::to_string(uses), kUsesColour, 1,
                                 {std::floor(squares.inner.x() + 10.0f * uiScale),
                                  std::floor(squares.inner.y() + squares.inner.height - 17.0f * uiScale)},
                                 20.4f);
            }
            drawSlotCooldown(renderer, squares.inner, *held, user);
        } else {
            drawSlotImage(renderer, kEmptySlotImage, squares.inner, 20.2f, Kelvane::WHITE);
        }
        drawSlotImage(renderer, kSlotFrameImage, squares.outer, 20.3f, Kelvane::WHITE);
        drawSlotText(renderer, kSlotKeyLabels[column], Kelvane::WHITE, 1,
                     {std::ceil(squares.outer.x() + squares.outer.width / 2.0f + 1.0f),
                      std::floor(squares.outer.y() - 11.0f * s)},
                     20.4f);
    }
}

void drawDraggedSlotIcon(Kelvane::Renderer& renderer, Manager& manager, float s)
{
    const ActionBarOwner owner = actionBarOwner(manager);
    if (!owner || manager.inputManager == nullptr)
        return;
    const AbilityUser& user = *owner.user;
    if (!user.dragHeld || user.dragTime < kDragShowMs || user.draggedAbility < 0 ||
        static_cast<std::size_t>(user.draggedAbility) >= user.abilities.size())
        return;
    const glm::vec2 pointer = interfacePointer(*manager.inputManager);
    const float side = std::floor(23.0f * s);
    // The square's far corner meets the pointer: at s = 1 a pointer at (100, 50) gives a square
    // from (77, 27) to (100, 50).
    const Kelvane::Rect square(std::floor(pointer.x - 23.0f * s), std::floor(pointer.y - 23.0f * s), side, side);
    drawAbilityCell(renderer, square, user.abilities[static_cast<std::size_t>(user.draggedAbility)], 20.9f, kHoverTint);
}

void handleActionBarDrop(Manager& manager, const Kelvane::Rect& bar)
{
    const ActionBarOwner owner = actionBarOwner(manager);
    Kelvane::InputManager* input = manager.inputManager;
    if (!owner || input == nullptr)
        return;
    AbilityUser& user = *owner.user;
    if (user.draggedAbility == -1)
        return;
    const bool pressed = leftPressed(*input);
    const bool down = input->isKeyDown(Kelvane::LEFT_MOUSE_BUTTON);
    // Acts on a fresh press, or on the first call that finds the button up after it was held.
    // Storing `down` in dragHeld makes one release count once.
    if (pressed || (!down && user.dragHeld)) {
        user.dragHeld = down;
        // The scale is derived here, so `bar` must be laid out at UI scale / 1.5 for these squares
        // to match the drawn ones.
        const float s = GlobalSettings::instance().getUiScale() / 1.5f;
        const glm::vec2 pointer = interfacePointer(*input);
        const float x0 = std::floor(bar.x() + 28.0f * s);
        const float inner = std::floor(23.0f * s);
        const float gap = std::ceil(s) == std::floor(s) ? 6.0f : 6.5f;
        for (int column = 0; column < static_cast<int>(kSlotsPerBar); ++column) {
            // The drop's squares start where the drawn ones do, but floored rather than rounded up.
            Kelvane::Rect square = actionBarSlotSquares(bar, s, column).outer;
            square = Kelvane::Rect(std::floor(x0 + static_cast<float>(column) * (inner + gap * s)), square.y(),
                                   square.width, square.height);
            if (!square.contains(pointer))
                continue;
            const int slot = column + (user.activeBar == 1 ? static_cast<int>(kSlotsPerBar) : 0);
            // Overwrites whatever the slot held. endDrag then sets draggedAbility to -1, which
            // tells the check after the loop that a slot took it.
            user.slots[static_cast<std::size_t>(slot)] = user.draggedAbility;
            endDrag(user);
            playInterfaceClick();
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            break;
        }
        // Let go outside the slots after more than 150: the drag is cancelled with a click sound.
        // After a shorter hold, say 90, the ability stays picked up and a later press can place
        // it.
        if (user.draggedAbility != -1 && !user.dragHeld && user.dragTime > kDragShowMs) {
            playInterfaceClick();
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            endDrag(user);
        }
    }
    // Also reached without a press or release: a drag that is not held and has passed 150 ends
    // silently and consumes nothing.
    if (!user.dragHeld && user.dragTime > kDragShowMs)
        endDrag(user);
}

void assignDraggedToSlot(AbilityUser& user, Manager& manager, int slot)
{
    Kelvane::InputManager* input = manager.inputManager;
    if (user.draggedAbility == -1 || input == nullptr || !leftPressed(*input))
        return;
    // Cleared before the target is set, or the new entry would be wiped as well. With ability 4 in
    // slots 3 and 15, dropping it on 7 leaves 3 and 15 at -1 and 7 holding 4.
    for (int& held : user.slots)
        if (held == user.draggedAbility)
            held = -1;
    user.slots[static_cast<std::size_t>(slot)] = user.draggedAbility;
    endDrag(user);
    playInterfaceClick();
    input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
}

void drawSlotAbilityIcon(Kelvane::Renderer& renderer, const Kelvane::Rect& square, const AbilityUser& user,
                         const Ability& ability)
{
    drawAbilityCell(renderer, square, ability, 20.2f, Kelvane::WHITE);
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    const AbilityEffect* revenge = firstModifierOf(modifiers, EffectKind::RevengeCounter);
    if (revenge == nullptr)
        return;
    Kelvane::TextLabel label(std::to_string(newestDamageSum(user.revengeValues, revenge->value.asInt())),
                             kRevengeColour, 0);
    // Measured so that the number ends one pixel inside the square's far edges: a text 15 wide in
    // a square 34 wide at x 100 starts at 118 and ends at 133.
    const glm::vec2 size = renderer.measureText(label);
    renderer.drawText(label,
                      {square.x() + square.width - (size.x + 1.0f), square.y() + square.height - (size.y + 1.0f)},
                      20.4f, 0.0f, -100.0f, {-1.0f, -1.0f});
}

void drawSlotCooldown(Kelvane::Renderer& renderer, const Kelvane::Rect& square, const Ability& ability,
                      const AbilityUser& user)
{
    const float left = remainingCooldown(user, ability, WorldClock::instance().minute);
    if (left < kCooldownShown)
        return;
    drawSlotImage(renderer, kSlotVeilImage, square, 20.4f, kVeilColour);
    // Without the special case 0.07 would print as 0.1. So 0.04 draws nothing, 0.07 shows <0.1 and
    // 2.34 shows 2.3.
    const std::string text = left < 0.1f ? "<0.1" : fmt::format("{:.1f}", left);
    const auto fontHeight = static_cast<float>(renderer.getFontHeight());
    drawSlotText(renderer, text, Kelvane::WHITE, 1,
                 {std::round(square.x() + square.width / 2.0f),
                  std::round(square.y() + square.height / 2.0f - fontHeight / 2.0f)},
                 20.5f);
}
