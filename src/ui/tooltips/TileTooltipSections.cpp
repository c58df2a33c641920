/*
 * Turns an entity's components into lines of card text, appended to a label the caller owns. Each
 * builder first checks for the component it needs and leaves the label untouched when it is
 * missing, so callers may try them on anything that lies on a tile. Nothing is kept here between
 * calls. The occupation and company builders can also start an empty label, so they may come first
 * on a card, while the others append to whatever is there.
 */
#include "ui/tooltips/TileTooltipSections.h"

#include <map>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/text/TextLabel.h"
#include "components/Actor.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Stackable.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CreatureInsight.h"

namespace {

constexpr int kSectionCaptionColour = 17;
constexpr int kSectionOccupationColour = 13;
constexpr Kelvane::Color kActionLineColour{200, 200, 200, 255};

// The entity must have a Name: each caller tests has<Name> first. The result has already been
// through cardText, so it must not be escaped a second time.
std::string fullNameOf(Manager& manager, int entity)
{
    return cardText(manager.getComponent<Name>(entity).getFullName());
}

// Looked up here rather than through the message table, which would log a missing text each frame.
std::string actionDescription(const std::string& name)
{
    const std::map<std::string, std::string>& texts = MessageDatabase::instance().actionPlanDescriptions;
    if (const auto found = texts.find(name); found != texts.end())
        return found->second;
    // The name is part of the report key, so each missing description is gated on its own. The
    // fallback sentence is returned whether or not a line is logged.
    if (firstReport("action plan description " + name))
        Kelvane::getLogger("errors.log")->error("Unable to determine action plan description {}.", name);
    return "Doing something mysterious";
}

} // namespace

void buildEquipmentLines(Manager& manager, int entity, Kelvane::TextLabel& label)
{
    if (entity == 0 || !manager.has<Equipment>(entity))
        return;
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
    std::string worn;
    std::string carried;
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
        const int item = static_cast<int>(equipment.slots[slot]);
        // Entity 0 marks an empty slot. An item without a Name has nothing to print and is left
        // out.
        if (item == 0 || !manager.has<Name>(item))
            continue;
        if (!manager.has<Item>(item)) {
            const Name& name = manager.getComponent<Name>(item);
            if (firstReport("non-item equipped " + name.definitionId))
                Kelvane::getLogger("errors.log")->warn("Entity has non-item equipped [{}] {}", name.definitionId,
                                                    name.name);
            continue;
        }
        const Item& details = manager.getComponent<Item>(item);
        // Types 1 to 12 go to the worn list and the rest to the carried one, so an item of type 13
        // is listed as carried whichever slot holds it.
        const bool weaponOrArmour = details.itemType >= 1 && details.itemType <= 12;
        std::string& list = weaponOrArmour ? worn : carried;
        // Each name closes its own rarity colour, so the comma is tagged with the label's colour
        // to stand apart from the names around it.
        if (!list.empty())
            list += Kelvane::colorTag(label.color) + ", [/color]";
        std::string shown = fullNameOf(manager, item);
        // Only carried items show a count: a stack of 5 gets " x5" after its name.
        if (!weaponOrArmour && manager.has<Stackable>(item))
            shown += " x" + std::to_string(manager.getComponent<Stackable>(item).count);
        list += Kelvane::colorTag(rarityColour(details.rarity)) + shown + "[/color]";
    }
    // The lists are added straight to the text after each caption, which keeps names and caption
    // on one line. Both captions are written even if no item was found.
    label.appendLine(fmt::format("{}: ", cardMessage(525)));
    label.text += worn;
    label.appendLine(fmt::format("{}: ", cardMessage(526)));
    label.text += carried;
}

void appendOccupationLine(Manager& manager, int entity, Kelvane::TextLabel& label)
{
    if (!manager.has<Persona>(entity) || entity == playerEntityId)
        return;
    const std::string occupation = cardText(manager.getComponent<Persona>(entity).occupation);
    const std::string caption = fmt::format("{}: ", cardMessage(468));
    // Below other text the caption gets its own colour and the occupation follows untagged. On an
    // empty label the caption becomes the base text instead: the label's own colour is set to the
    // caption's, and stays so for lines appended later, while the occupation is tagged.
    if (!label.text.empty()) {
        label.appendColorLine(caption, cardColour(kSectionCaptionColour));
        label.text += occupation;
        return;
    }
    label.text = caption;
    label.color = cardColour(kSectionCaptionColour);
    label.appendColorText(occupation, cardColour(kSectionOccupationColour));
}

void appendCompanyLine(Manager& manager, int entity, Kelvane::TextLabel& label)
{
    // Company 0 means no company, so it is never looked up in the registry.
    if (!manager.has<Member>(entity) || manager.getComponent<Member>(entity).company == 0)
        return;
    std::string name;
    {
        // The inner block limits the read lock to the lookup. The name is copied out, so
        // formatting runs without holding the lock. std::as_const keeps the access read-only, as a
        // read lock requires.
        CompanyRegistry& companies = CompanyRegistry::instance();
        WorldReadLock guard(companies.lock);
        name = std::as_const(companies).getCompany(manager.getComponent<Member>(entity).company).name;
    }
    const std::string line = formatCardMessage(483, name);
    if (label.text.empty())
        label.text = line;
    else
        label.appendLine(line);
}

void appendCurrentActionLine(Manager& manager, int entity, Kelvane::TextLabel& label, bool blankLineFirst)
{
    if (!manager.has<Actor>(entity))
        return;
    const Actor& actor = manager.getComponent<Actor>(entity);
    // The last entry of the queue is the one described. An action without a name has no
    // description to look up, so it adds no line.
    if (actor.actionQueue.empty() || actor.actionQueue.back().name.empty())
        return;
    const Action& action = actor.actionQueue.back();
    int target = action.target;
    std::string targetName;
    if (target != 0 && manager.has<Name>(target)) {
        targetName = fullNameOf(manager, target);
    } else {
        // Without a named target, the top layer of the tile the action points at supplies one. The
        // target is changed as well as the name, because the liquid placeholder below is filled
        // from it.
        const int onTile = RegionMap::instance().topLayerAt(action.position).entityId;
        if (onTile != 0 && manager.has<Name>(onTile)) {
            targetName = fullNameOf(manager, onTile);
            target = onTile;
        }
    }
    // The description is escaped before the target name goes in, since that name is escaped
    // already. Only the first "::target" is replaced, 8 being its length; if no name was found it
    // is replaced by nothing.
    std::string text = cardText(actionDescription(action.name));
    if (const std::size_t at = text.find("::target"); at != std::string::npos)
        text.replace(at, 8, targetName);
    fillAbilityPlaceholder(manager, text, entity);
    fillLiquidPlaceholder(manager, text, target);
    fillActionPlaceholder(manager, text, entity);
    if (blankLineFirst)
        label.appendLine("");
    label.appendColorLine(text, kActionLineColour);
}

void appendActiveEffectsLines(Manager& manager, int entity, Kelvane::TextLabel& label)
{
    if (!manager.has<Effects>(entity))
        return;
    const Effects& effects = manager.getComponent<Effects>(entity);
    if (effects.activeEffects.empty())
        return;
    // An ability puts one effect on an entity; its stack count is how many entries it holds.
    std::map<std::string, std::pair<std::string, int>> byAbility;
    for (const ActiveEffect& effect : effects.activeEffects) {
        // A new map entry starts with a count of 0, so the name is looked up only at the first
        // effect of an ability. Three effects with one ability id end as a single line with "x3".
        auto& [name, count] = byAbility[effect.ability.id];
        if (count++ == 0) {
            name = AbilityDatabase::instance().getAbility(effect.ability.id).name;
            // If the database gives an empty name, the one stored with the effect is used.
            if (name.empty())
                name = effect.ability.name;
        }
    }
    label.appendLine("");
    label.appendLine(cardMessage(699));
    // The map is sorted by ability id, so the lines keep their order from frame to frame even if
    // the effects change places.
    for (const auto& [id, entry] : byAbility)
        label.appendLine(fmt::format("- {} x{}", cardText(entry.first), entry.second));
}
