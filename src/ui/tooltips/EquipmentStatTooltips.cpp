/*
 * Draws the explanation cards of a statistics panel's rows and publishes them as one table of
 * callbacks. Each callback first tests the pointer against its row, then builds its text and
 * passes it either to drawCompactCard, which places and paints it, or to drawTooltipBox. The
 * damage and weapons callbacks read the entity's hands and attributes through heldWeapons and get
 * their sentences from the hand text builders. The table is the only thing kept between frames.
 */
#include "ui/tooltips/EquipmentStatTooltips.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "components/Equipment.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/HandWeaponTexts.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kStatCardImage = 15;
// An index for cardColour, not a message number like most bare numbers further down.
constexpr int kStatCardText = 6;

// Both hands as item entities, 0 for an empty one, with the two attributes the hand texts need,
// read together so that both hands are described from the same figures.
struct HeldWeapons
{
    int right = 0;
    int left = 0;
    int strength = 0;
    int dexterity = 0;
};

// An entity without Equipment keeps both hands at 0 and so is described as bare-handed; its
// strength and dexterity are read all the same.
HeldWeapons heldWeapons(Manager& manager, int entity)
{
    HeldWeapons held;
    if (manager.has<Equipment>(entity)) {
        const Equipment& equipment = manager.getComponent<Equipment>(entity);
        held.right = static_cast<int>(equipment.slot(EquipmentSlot::RightHand));
        held.left = static_cast<int>(equipment.slot(EquipmentSlot::LeftHand));
    }
    held.strength = getStrength(manager, entity);
    held.dexterity = getDexterity(manager, entity);
    return held;
}

// The card that stands at the row's upper-right corner, flipped to its left at the window's edge and
// kept inside the window. `parryLift`: the parry row's text stands 5s below the card's top.
void drawCompactCard(Kelvane::Renderer& renderer, const Kelvane::Rect& row, Kelvane::TextLabel label,
                     bool parryLift)
{
    // Asked before any measuring, so a row whose card may not show costs no layout work.
    const HoverCard hoverCard(renderer, row);
    if (!hoverCard.shown())
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const TooltipMetrics m = tooltipMetrics(s);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    label.color = cardColour(kStatCardText);
    // Must be set before measureText below, as the height depends on where the lines break.
    label.wrapWidth = static_cast<int>(m.cap - 2.0f * m.paddingW);
    const float height = std::floor(2.0f * m.paddingV + renderer.measureText(label).y);
    const glm::vec2 anchor = row.corners[1];
    float x = anchor.x;
    // With a window 1920 wide, a cap of 300 and a row from 1500 to 1700, the right side would end
    // at 2000, so at scale 1 the card starts at 1500 - 2 - 300 = 1198.
    if (x + m.cap > GlobalSettings::instance().resolutionSize().x)
        x = std::floor(row.x() - 2.0f * s - m.cap);
    // Heights grow upwards and a rectangle starts at its lower edge, so taking the height off the
    // corner puts the card's top level with the row's.
    const float bottom = parryLift ? std::floor(anchor.y - height) : anchor.y - height;
    const Kelvane::Rect card = fitCardToWindow(Kelvane::Rect(x, bottom, m.cap, height)).card;
    // Taken from the fitted card, since the fit may have moved it; text placed from the corner
    // would then miss its background.
    const float top = card.y() + card.height;
    renderer.drawTexture(card, AssetRegistry::instance().getUiImage(kStatCardImage), 199.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    const float textTop = parryLift ? top - 5.0f * s : top - m.paddingV;
    const Kelvane::Rect inner(card.x() + m.paddingW, card.y(), m.cap - 2.0f * m.paddingW, card.height);
    drawCardText(renderer, label, {std::floor(card.x() + m.paddingW), std::floor(textTop - lineHeight)}, 199.2f, inner,
                 card.y());
}

Kelvane::TextLabel cardLabel(const std::string& text)
{
    // The wrap width is left for drawCompactCard to set, since it depends on the current scale.
    return Kelvane::TextLabel(text, cardColour(kStatCardText), 0);
}

void drawDamageCard(Kelvane::Renderer& renderer, Manager& manager, int entity, const Kelvane::Rect& row,
                    glm::vec2 pointer)
{
    if (!row.contains(pointer))
        return;
    const HeldWeapons held = heldWeapons(manager, entity);
    const Effects& effects = manager.getOrAddEffects(entity);
    // Both hands empty: the right hand speaks for the bare hands.
    const std::string right = held.right != 0 || held.left == 0
                                  ? describeHandDamage(manager, entity, held.right, held.left, effects, held.strength,
                                                       held.dexterity)
                                  : std::string();
    // An empty left hand says nothing, so bare hands are described once, by the right. With only a
    // left weapon the right string stays empty and the left one stands alone.
    const std::string left =
        held.left != 0
            ? describeHandDamage(manager, entity, held.left, held.right, effects, held.strength, held.dexterity)
            : std::string();
    // The blank line appears only between two texts, so a single hand's card has no gap at its
    // start or end.
    const std::string between = !right.empty() && !left.empty() ? "\n\n" : "";
    drawCompactCard(renderer, row, cardLabel(right + between + left), false);
}

void drawWeaponsCard(Kelvane::Renderer& renderer, Manager& manager, int entity, const Kelvane::Rect& row,
                     glm::vec2 pointer)
{
    if (!row.contains(pointer))
        return;
    const HeldWeapons held = heldWeapons(manager, entity);
    // Both start at 0 because an unarmed hand's line does not write its hit, and the closing line
    // reads both.
    int rightHit = 0;
    int leftHit = 0;
    const std::string right = held.right != 0 || held.left == 0
                                  ? describeHandWeaponLine(manager, entity, held.right, held.left, held.strength,
                                                           held.dexterity, rightHit)
                                  : std::string();
    const std::string left = held.left != 0 ? describeHandWeaponLine(manager, entity, held.left, held.right,
                                                                     held.strength, held.dexterity, leftHit)
                                            : std::string();
    // Has to follow both hand lines, which fill in rightHit and leftHit.
    const std::string closing =
        describeWeaponPairLine(manager, held.right, held.left, rightHit, leftHit, held.strength);
    // The introduction comes first, then the right hand, the left hand and the closing line. The
    // texts go in as arguments, so braces inside them are not read as placeholders.
    const std::string text = fmt::format("{}\n\n{}{}{}{}{}", cardMessage(490), right,
                                         !right.empty() && !left.empty() ? "\n\n" : "", left,
                                         closing.empty() ? "" : "\n\n", closing);
    drawCompactCard(renderer, row, cardLabel(text), false);
}

void drawAttackCard(Kelvane::Renderer& renderer, Manager&, int, const Kelvane::Rect& row, glm::vec2 pointer)
{
    if (!row.contains(pointer))
        return;
    // The message's own alignment and mark-up flag stay.
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(74);
    // Changes the local copy only; the database keeps its message as it was.
    label.text = cardText(label.text);
    drawCompactCard(renderer, row, label, false);
}

void drawParryCard(Kelvane::Renderer& renderer, Manager&, int, const Kelvane::Rect& row, glm::vec2 pointer)
{
    // The one card drawn with parryLift: at scale 2 its text starts 10 below the top, whatever the
    // vertical padding is.
    if (row.contains(pointer))
        drawCompactCard(renderer, row, cardLabel(cardMessage(491)), true);
}

// The callback keeps the number and not the text, so the message is looked up at each draw
// although the table is built only once.
TooltipCallback messageCard(int message)
{
    return [message](Kelvane::Renderer& renderer, Manager&, int, const Kelvane::Rect& row, glm::vec2 pointer) {
        if (row.contains(pointer))
            drawTooltipBox(renderer, row, cardMessage(message));
    };
}

} // namespace

const std::vector<EquipmentStatTooltip>& equipmentStatTooltips()
{
    // Built at the first call and kept, so the returned reference stays valid. Each entry gives
    // group, row, label message and drawer: {1, 2, 539, messageCard(540)} is the third row of
    // group 1, named by message 539 and explained by message 540.
    static const std::vector<EquipmentStatTooltip> rows{
        {1, 0, 5, drawDamageCard},    {1, 1, 9, drawAttackCard},       {1, 2, 539, messageCard(540)},
        {1, 4, 6, drawWeaponsCard},   {1, 5, 7, drawParryCard},        {1, 6, 19, messageCard(356)},
        {2, 0, 25, messageCard(610)}, {2, 4, 387, messageCard(488)},   {2, 5, 388, messageCard(489)},
        {2, 6, 503, messageCard(504)},
    };
    return rows;
}
