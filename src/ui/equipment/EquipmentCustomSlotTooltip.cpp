/*
 * Draws a tooltip for a slot listed in extraWeaponSlots, naming the weapon types its passive
 * allows; an unlisted slot, or a passive that restricts nothing, gets none.
 */
#include <string>
#include <vector>

#include "Kelvane/util/TextUtils.h"
#include "components/Equipment.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kWeaponChoiceMessage = 158;

} // namespace

void drawCustomSlotTooltip(Kelvane::Renderer& renderer, const Equipment& equipment, int slot, const Kelvane::Rect& rect)
{
    const auto custom = equipment.extraWeaponSlots.find(slot);
    if (custom == equipment.extraWeaponSlots.end())
        return;
    const Passive& passive = SkillDatabase::instance().getPassive(custom->second);
    if (passive.restrictWeaponTypes.empty())
        return;
    std::vector<std::string> names;
    // Names keep the order of the passive's list and are then joined by commas into one line after
    // the message.
    for (const int type : passive.restrictWeaponTypes)
        names.push_back(cardText(MessageDatabase::instance().getWeaponType(type)));
    drawTooltipBox(renderer, rect, cardMessage(kWeaponChoiceMessage) + Kelvane::joinStrings(names, ", "));
}
