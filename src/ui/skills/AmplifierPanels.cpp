/*
 * Draws the grid of known amplifiers, the slots of the chosen ability and the icon carried at the
 * pointer, and turns mouse input on them into amplifier moves. The shared amplifierDrag links the
 * three: a press in the grid fills it, a slot under the pointer may take it, and
 * drawDraggedAmplifier ends what is left over. The slots must be drawn before that last step, or a
 * release would end the drag before a slot saw it. Rects start at their lower left corner and y
 * grows upwards, so a panel's top is its y plus its height.
 */
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/AbilityUser.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/skills/SkillsFrame.h"
#include "ui/tooltips/AbilityTooltip.h"
#include "ui/tooltips/AmplifierCard.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kAmplifiersTitle = 400;
constexpr int kAbilitySlotsTitle = 465;
constexpr int kEmptySlotWord = 466;
constexpr int kSlotFrameSheet = 31;
constexpr int kSlotBackgroundSheet = 62;
constexpr std::uint32_t kAmplifierRightButton = 3;
// White at alpha 155 of 255: the picked amplifier stays in the grid, only paler, since picking
// changes no list.
const Kelvane::Color kPickedTint(255, 255, 255, 155);

} // namespace

// A type without an entry, or with an empty one, is shown as its number, so type 7 reads "7" and
// the hint is never left blank.
std::string amplifierSlotTypeName(int type)
{
    const auto& names = MessageDatabase::instance().abilityAmplifierTypes;
    const auto found = names.find(type);
    return found == names.end() || found->second.empty() ? std::to_string(type) : found->second;
}

// Returns a pointer into the user's own data, so edits through it change the ability itself; it
// must not be kept once the abilities list may have changed.
Ability* SkillsScreen::slotsAbility(AbilityUser& user)
{
    if (selectedAbility >= 0 && static_cast<std::size_t>(selectedAbility) < user.abilities.size())
        return &user.abilities[static_cast<std::size_t>(selectedAbility)];
    // The chosen index points past the list, yet something is being cast: the panel follows the
    // ability in the used slot, and a slot that lists no valid index stands for the default
    // ability. With 3 abilities and choice 5, a used slot listing 1 gives the second ability.
    if (selectedAbility >= 0 && user.inUse()) {
        const int listed = user.slots.at(static_cast<std::size_t>(user.usedSlot));
        if (listed >= 0 && static_cast<std::size_t>(listed) < user.abilities.size())
            return &user.abilities[static_cast<std::size_t>(listed)];
        return &user.defaultAbility;
    }
    return nullptr;
}

void SkillsScreen::drawAmplifiers(Kelvane::Renderer& renderer, const Frame& frame)
{
    drawPanelFrame(renderer, kAmplifiersTitle, amplifiersRect);
    const float s = frame.s;
    const float side = std::floor(23.0f * frame.c);
    // With s and c at 1 an icon is 23 wide and the next begins 29 further on; a panel 184 wide has
    // 174 usable and so holds 6 columns.
    const float pitch = std::floor(side + 6.0f * s);
    const int columns = panelGridColumns(amplifiersRect.width - 10.0f * s, pitch);
    const Kelvane::Rect visible = panelContentClip(amplifiersRect, s, 18.0f);
    const float offset = amplifiersScroll.getOffset();
    const AssetRegistry& assets = AssetRegistry::instance();
    const SkillDatabase& database = SkillDatabase::instance();
    // Counts the cells drawn and so gives the grid's size for the scroll range below; without a
    // user it stays 0.
    int cell = 0;
    if (frame.user != nullptr)
        for (const std::string& name : frame.user->knownAmplifiers) {
            const PanelGridCell at = panelGridCell(amplifiersRect, offset, side, pitch, cell++, columns, s);
            const AbilityAmplifier& amplifier = database.getAmplifier(name);
            renderer.drawTile(at.icon, assets.getAmplifierTileSheet(amplifier.id), amplifier.image, 20.5f, s,
                              amplifierDrag.name == name ? kPickedTint : Kelvane::WHITE, visible);
            // Both tests are needed: an icon scrolled partly out of the panel must not answer on
            // the part that is cut off.
            if (!at.icon.contains(frame.pointer) || !visible.contains(frame.pointer))
                continue;
            drawAmplifierTooltip(renderer, at.icon, name);
            if (frame.leftPressed()) {
                pickAmplifier(amplifierDrag, amplifier.id, frame.leftHeld());
                click();
            }
        }
    // The range can be settled only after the loop has counted the cells, so this frame was still
    // drawn with the offset read before.
    settleScrollRange(amplifiersScroll,
                      panelGridRange(cell, columns, pitch, std::floor(amplifiersRect.height - 27.0f * s), s));
}

void SkillsScreen::drawAbilitySlots(Kelvane::Renderer& renderer, const Frame& frame)
{
    // Cleared ahead of the early returns, so that no square of an earlier frame remains when there
    // is no ability to show.
    amplifierSlots.clear();
    if (selectedAbility < 0 || frame.user == nullptr)
        return;
    Ability* chosen = slotsAbility(*frame.user);
    if (chosen == nullptr) {
        // The chosen ability is gone and none is being cast: the panel waits for a new choice.
        selectedAbility = -1;
        return;
    }
    Ability& ability = *chosen;
    drawPanelFrame(renderer, kAbilitySlotsTitle, abilitySlotsRect);
    const float s = frame.s;
    const float c = frame.c;
    const float U = std::floor(23.0f * c);
    const Kelvane::Rect& panel = abilitySlotsRect;
    const float top = panel.y() + panel.height;
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& frames = assets.getTileSheet(kSlotFrameSheet);
    const SkillDatabase& database = SkillDatabase::instance();

    // With s and c at 1, a panel at x 10 whose top is at 200 puts this 23 wide icon at 17, 161;
    // the slots then take their height and size from it.
    const Kelvane::Rect icon(std::floor(2.0f * s + std::floor(5.0f * s + panel.x())),
                             std::floor(2.0f * s + std::floor(top - 18.0f * s - U)), U, U);
    renderer.drawTile(icon, assets.getAbilityTileSheet(ability.id), ability.image, 20.5f, s, Kelvane::WHITE);
    const Kelvane::Rect iconFrame(std::floor(icon.x() - s), std::floor(icon.y() - s), std::floor(2.0f * s + U),
                                  std::floor(2.0f * s + U));
    const bool iconHovered = iconFrame.contains(frame.pointer);
    renderer.drawTile(iconFrame, frames, iconHovered ? 1 : 0, 20.4f, s, Kelvane::WHITE);
    if (iconHovered)
        drawAbilityTooltip(*manager, playerEntityId, renderer, &ability, iconFrame);

    // The line holds copies of the names, so the drops and removals in the loop may change the
    // ability's list while the line is walked. A change made here shows in the slots on the next
    // frame, when the line is built again.
    const std::vector<AmplifierSlotView> line =
        amplifierSlotLine(ability, [&](const std::string& name) { return database.getAmplifier(name).type; });
    float x = std::floor(15.0f * c + icon.x() + icon.width);
    for (const AmplifierSlotView& slot : line) {
        const Kelvane::Rect square(x, icon.y(), U, U);
        x = std::floor(x + 6.0f * c + U);
        // Slots beyond the panel's right edge are recorded too, so a reader of amplifierSlots has
        // to test against the panel itself.
        amplifierSlots.push_back(square);
        const Kelvane::Rect slotFrame(std::floor(square.x() - s), std::floor(square.y() - s),
                                      std::floor(2.0f * s + U), std::floor(2.0f * s + U));
        // Slots running past the panel's right edge are cut there and answer nothing beyond it.
        const bool over = square.contains(frame.pointer) && panel.contains(frame.pointer);
        renderer.drawTile(slotFrame, frames, over ? 1 : 0, 20.4f, s, Kelvane::WHITE, panel);
        // Types count from 1 and tiles from 0, so type 3 takes tile 2.
        renderer.drawTile(square, assets.getTileSheet(kSlotBackgroundSheet), slot.type - 1, 20.5f, s, Kelvane::WHITE,
                          panel);
        if (over) {
            // Reached whenever the pointer is over a slot, even with nothing picked; the name
            // looked up is then empty.
            const int draggedType = database.getAmplifier(amplifierDrag.name).type;
            const AmplifierDrop drop = dropAmplifier(amplifierDrag, ability.amplifiers, slot, draggedType,
                                                     frame.leftPressed(), frame.leftHeld());
            // These two outcomes end the drag, so they click and take the left button; the other
            // two leave the input untouched.
            if (drop == AmplifierDrop::Applied || drop == AmplifierDrop::Refused) {
                click();
                consume(static_cast<int>(Kelvane::LEFT_MOUSE_BUTTON));
            }
        }
        if (!slot.occupant.empty()) {
            const AbilityAmplifier& amplifier = database.getAmplifier(slot.occupant);
            renderer.drawTile(square, assets.getAmplifierTileSheet(amplifier.id), amplifier.image, 20.6f, s,
                              Kelvane::WHITE, panel);
            if (over) {
                drawAmplifierTooltip(renderer, slotFrame, slot.occupant);
                if (frame.rightPressed()) {
                    // The name passed is the line's copy and not an element of the list being
                    // changed, so it stays valid while the list's copies are erased.
                    removeAmplifier(ability.amplifiers, slot.occupant);
                    click();
                    consume(static_cast<int>(kAmplifierRightButton));
                }
            }
        } else if (over) {
            // Escaped after formatting, so that neither the word nor the type's name can be read
            // as markup.
            drawTooltipBox(renderer, slotFrame,
                           Kelvane::escapeMarkup(Kelvane::safeFormat(
                               "{}: {}", MessageDatabase::instance().getMessage(kEmptySlotWord).text,
                               amplifierSlotTypeName(slot.type))));
        }
    }
}

void SkillsScreen::drawDraggedAmplifier(Kelvane::Renderer& renderer, const Frame& frame)
{
    if (settleAmplifierDrag(amplifierDrag, frame.leftHeld())) {
        click();
        consume(static_cast<int>(Kelvane::LEFT_MOUSE_BUTTON));
    }
    // A quick press shows no icon at the pointer: at 149 ms nothing is drawn, from 150 ms on it
    // is. Settling came first, so a drag that ended this frame is not drawn again.
    if (!amplifierDrag.dragging || amplifierDrag.milliseconds < kAmplifierDragShowMs || amplifierDrag.name.empty())
        return;
    const float c = frame.c;
    const AbilityAmplifier& amplifier = SkillDatabase::instance().getAmplifier(amplifierDrag.name);
    // Moving back by 12 of 23 centres the icon on the pointer: at c 1 and pointer x 100 it spans
    // 88 to 111. No clip is given, since the icon has to cross from one panel to the other.
    renderer.drawTile(Kelvane::Rect(std::floor(frame.pointer.x - 12.0f * c), std::floor(frame.pointer.y - 12.0f * c),
                                    std::floor(23.0f * c), std::floor(23.0f * c)),
                      AssetRegistry::instance().getAmplifierTileSheet(amplifier.id), amplifier.image, 20.9f, 1.0f,
                      Kelvane::WHITE);
}
