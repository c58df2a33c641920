/*
 * Adds what the player's passives reveal about a creature to a label, and fills placeholders in
 * activity texts. The insight lines depend on the player's skills and the creature's components,
 * while each filler reads one component of the entity it is given. A filler that lacks its
 * component or finds no placeholder returns early and leaves the text as it was.
 */
#include "ui/tooltips/CreatureInsight.h"

#include <fmt/format.h>

#include "Kelvane/text/TextLabel.h"
#include "Kelvane/util/TextUtils.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/LiquidSource.h"
#include "components/Moveable.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "systems/combat/BaseAttack.h"
#include "ui/tooltips/CardTexts.h"

namespace {

constexpr int kInsightTextColour = 6;
// The passives look at no weapon.
constexpr int kInsightNoWeapon = 9;

// A player id of 0 counts as having no passive. Otherwise the skill search answers with an entry
// whose id is empty when nothing matches.
bool playerHasPassive(Manager& manager, PassivePropertyKind kind)
{
    const int player = playerEntityId;
    if (player == 0)
        return false;
    return !SkillDatabase::instance().findPassiveWithEffect(manager, player, kind, kInsightNoWeapon).id.empty();
}

} // namespace

void appendCreatureInsightLines(Manager& manager, int creature, Kelvane::TextLabel& label)
{
    if (!manager.has<Actor>(creature))
        return;
    const bool speed = playerHasPassive(manager, PassivePropertyKind::AnalyzeSpeed);
    const bool weakness = playerHasPassive(manager, PassivePropertyKind::AnalyzeWeakness);
    // Has to come before the blank line, so that a label gains nothing when neither passive is
    // there.
    if (!speed && !weakness)
        return;
    label.appendLine("");
    if (speed) {
        // A creature without Moveable is shown with speed 0.0 rather than being asked for one.
        const float value = manager.has<Moveable>(creature) ? getMovementSpeed(manager, creature) : 0.0f;
        label.appendLine(cardMessage(25) + ": ");
        // Appended to the caption's line, with one decimal: 2.34 reads 2.3.
        label.appendColorText(fmt::format("{:.1f}", value), cardColour(kInsightTextColour));
    }
    if (weakness) {
        // The creature's endurance and willpower both go into the choice of its weakest damage
        // type.
        const int type = BaseAttack::weakestDamageType(manager, creature, getEndurance(manager, creature),
                                                       getWillpower(manager, creature));
        Kelvane::TextLabel entry = MessageDatabase::instance().getDamageType(type);
        const Kelvane::Color colour = entry.pulseColor();
        label.appendLine(cardMessage(629) + ": ");
        label.appendColorText(cardText(entry.text), colour);
    }
}

void fillAbilityPlaceholder(Manager& manager, std::string& text, int actor)
{
    if (!manager.has<AbilityUser>(actor) || text.find("::ability") == std::string::npos)
        return;
    const AbilityUser& user = manager.getComponent<AbilityUser>(actor);
    if (user.selectedSlot == -1)
        return;
    // The default stands unless both the slot and the index stored in it are in range. With slots
    // {0, 3, -1}, selecting slot 2 reads -1 and keeps the default ability.
    const Ability* ability = &user.defaultAbility;
    if (user.selectedSlot >= 0 && static_cast<std::size_t>(user.selectedSlot) < user.slots.size()) {
        const int index = user.slots[static_cast<std::size_t>(user.selectedSlot)];
        if (index >= 0 && static_cast<std::size_t>(index) < user.abilities.size())
            ability = &user.abilities[static_cast<std::size_t>(index)];
    }
    // Escaped because the text is mark-up, in which a name could otherwise be read as tags.
    Kelvane::replaceFirst(text, "::ability", cardText(ability->name));
}

void fillLiquidPlaceholder(Manager& manager, std::string& text, int target)
{
    if (!manager.has<LiquidSource>(target) || text.find("::liquid") == std::string::npos)
        return;
    const int liquid = manager.getComponent<LiquidSource>(target).liquidType;
    Kelvane::replaceFirst(text, "::liquid", cardText(MessageDatabase::instance().getLiquidType(liquid).text));
}

void fillActionPlaceholder(Manager& manager, std::string& text, int actor)
{
    if (!manager.has<Actor>(actor) || text.find("::action") == std::string::npos)
        return;
    const Actor& queue = manager.getComponent<Actor>(actor);
    // The empty test must come first, as back() may not be called on an empty queue. A last action
    // without a production action leaves the placeholder standing.
    if (queue.actionQueue.empty() || queue.actionQueue.back().productionAction.empty())
        return;
    const ProductionAction& action =
        CharacterDatabase::instance().getProductionAction(queue.actionQueue.back().productionAction);
    Kelvane::replaceFirst(text, "::action", cardText(action.name));
}
