/*
 * Turns an ability and its amplifiers into the two texts of its card. The base figures and the
 * amplifiers' changes are first summed into one AmplifiedFigures, which the range, time, cost and
 * share lines then read. Body and column are separate labels laid over each other, so their rows
 * match through empty lines added to one when the other gets text. The order of the append calls
 * is therefore the layout: a line added to one label moves all that follows in it.
 */
#include "ui/tooltips/AbilityDetails.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "Kelvane/text/Markup.h"
#include "Kelvane/text/TextLabel.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/util/TextUtils.h"
#include "components/Ability.h"
#include "components/Item.h"
#include "components/Name.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/ColorText.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/AbilityDescription.h"

namespace {

constexpr int kDetailsTextColour = 6;
constexpr int kDetailsDescriptionColour = 13;
constexpr int kDetailsHighlightColour = 7;
constexpr int kDetailsBasicColour = 1;
constexpr int kDetailsBetterColour = 2;

std::string detailsMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

Kelvane::Color detailsColour(int type)
{
    return AssetRegistry::instance().getColor(type);
}

// Past the end of the rarity list an item takes the list's last colour.
Kelvane::Color itemRarityColour(int rarity)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    // The sign is tested before the cast, which would turn -1 into a huge index and so into the
    // last colour. The empty test keeps back() from being called on an empty list, which is
    // undefined.
    if (rarity >= 0 && !assets.rarityColors.empty() && static_cast<std::size_t>(rarity) >= assets.rarityColors.size())
        return assets.rarityColors.back();
    return assets.getRarityColor(rarity);
}

// Colours the slot lines by amplifier kind; a kind without a colour of its own is drawn white.
Kelvane::Color slotKindColour(int kind)
{
    switch (kind) {
    case 1: return {0xB3, 0x38, 0x31, 0xFF};
    case 2: return {0x4B, 0x60, 0xAB, 0xFF};
    case 3: return {0x4C, 0x9E, 0x63, 0xFF};
    default: return Kelvane::WHITE;
    }
}

// An ability's figures after its amplifiers are applied. The two flags tell appendShareLines to
// move the weapon share to magic or the magic share to weapon.
struct AmplifiedFigures
{
    float cooldown;
    float duration;
    float castTime;
    int range;
    int staminaCost;
    bool toMagic = false;
    bool toWeapon = false;
};

// Starts from the ability's own values and adds the amplifiers in list order. Cooldown, duration
// and stamina cost are raised to 0 only after the loop, so a passing negative sum can still be
// made up: a cooldown of 3 with -5 and then +4 ends at 2, not at 4.
AmplifiedFigures amplify(const Ability& ability)
{
    AmplifiedFigures f{ability.cooldown, ability.duration, ability.castTime, ability.range, ability.costStamina};
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& name : ability.amplifiers) {
        const AbilityAmplifier& amp = skills.getAmplifier(name);
        f.cooldown += amp.cooldown;
        f.duration += static_cast<float>(amp.duration);
        // Tests the ability's own range, not the running one, so an ability with range 0 or -1
        // gains nothing from a range bonus.
        if (ability.range > 0)
            f.range += amp.range;
        // A melee range replaces the running range instead of adding to it, and only while that is
        // below 2: range 1 with a melee range of 3 becomes 3, while range 5 stays 5.
        if (f.range < 2 && amp.rangeMelee > 0)
            f.range = amp.rangeMelee;
        // A cast time of 0 or the negative marker for message 157 is left alone, so an amplifier
        // can't give such an ability a cast time.
        if (f.castTime > 0.0f)
            f.castTime += amp.castTime;
        for (const AbilityEffect& bonus : amp.effects) {
            f.toMagic = f.toMagic || bonus.kind == EffectKind::WeaponDamageToMagic;
            f.toWeapon = f.toWeapon || bonus.kind == EffectKind::MagicToWeaponDamage;
        }
        f.staminaCost += amp.costStamina;
    }
    f.staminaCost = std::max(0, f.staminaCost);
    f.duration = std::max(0.0f, f.duration);
    f.cooldown = std::max(0.0f, f.cooldown);
    return f;
}

// Reads the ability's own effects and stops at the first of that kind; later ones of the same kind
// aren't added. Without a match the result is 0, which appendShareLines takes as no share.
float firstModifier(const Ability& ability, EffectKind kind)
{
    for (const AbilityEffect& effect : ability.effects)
        if (effect.kind == kind)
            return effect.value.asFloat();
    return 0.0f;
}

// Costs go to the column, starting on the row of the target line that the caller has just put in
// the body. Stamina is the amplified figure, the other costs are the ability's own.
void appendCostLines(const Ability& ability, const AmplifiedFigures& f, Kelvane::TextLabel& body,
                     Kelvane::TextLabel& column)
{
    const Kelvane::Color text = detailsColour(kDetailsTextColour);
    if (f.staminaCost > 0)
        column.appendColorLine(fmt::format("{} {:.1f}", detailsMessage(17), static_cast<float>(f.staminaCost)), text);
    if (ability.costHealth > 0)
        column.appendColorLine(detailsMessage(16) + " " + std::to_string(ability.costHealth), text);
    if (!ability.costItem.empty()) {
        const nlohmann::json& item = EntityDatabase::instance().getDefinitionJson(ability.costItem);
        std::string name;
        // The tests must come in this order: reading a missing key of a const json object is
        // undefined, and get<std::string> throws on a value that isn't a string. Without a usable
        // name the line shows the message alone.
        if (item.is_object() && item.contains("name") && item["name"].is_string())
            name = item["name"].get<std::string>();
        column.appendColorLine(detailsMessage(160) + name, text);
        // The empty body line makes both texts grow by one row, as also for the item type and ammo
        // costs below.
        body.appendLine("");
    }
    if (ability.costItemType != 0) {
        column.appendColorLine(detailsMessage(14) + MessageDatabase::instance().getItemType(ability.costItemType).text,
                               text);
        body.appendLine("");
    }
    if (ability.costAmmo > 0) {
        column.appendColorLine(detailsMessage(15) + std::to_string(ability.costAmmo), text);
        body.appendLine("");
    }
    // Two cost lines need one extra body row, since the first already stands beside the target
    // line.
    if (ability.costStamina > 0 && ability.costHealth > 0)
        body.appendLine("");
}

// Writes one line per slot: the name of an amplifier that fills it, or the name of the slot's kind
// when none is left. Three slots of kind 2 with two amplifiers of type 2 give two amplifier names
// and one kind name.
void appendSlotLines(const Ability& ability, Kelvane::TextLabel& body)
{
    if (ability.slots.empty())
        return;
    body.appendLine("");
    body.appendLine(detailsMessage(467) + ":");
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const auto& [kind, count] : ability.slots) {
        // Holds positions in the amplifier list, not names, so the same amplifier fitted twice is
        // listed twice.
        std::set<std::size_t> listed;
        for (int slot = 0; slot < count; ++slot) {
            std::string line;
            for (std::size_t i = 0; i < ability.amplifiers.size(); ++i) {
                if (!listed.contains(i) && skills.getAmplifier(ability.amplifiers[i]).type == kind) {
                    listed.insert(i);
                    line = "- " + skills.getAmplifier(ability.amplifiers[i]).name;
                    break;
                }
            }
            if (line.empty()) {
                const auto& kinds = MessageDatabase::instance().abilityAmplifierTypes;
                const auto found = kinds.find(kind);
                // A kind without a name in the message database still gets its line, with just the
                // dash.
                line = "- " + (found != kinds.end() ? found->second : std::string());
            }
            body.appendColorLine(line, slotKindColour(kind));
        }
    }
}

void appendRequirementLines(const Ability& ability, Kelvane::TextLabel& body)
{
    if (ability.requireAlways.empty() && ability.requireOneOf.empty())
        return;
    body.appendLine("");
    const auto names = [](const std::vector<int>& ids) {
        std::vector<std::string> texts;
        for (int id : ids)
            texts.push_back(MessageDatabase::instance().getAbilityRequirement(id));
        return Kelvane::joinStrings(texts, ", ");
    };
    if (!ability.requireAlways.empty())
        body.appendLine(detailsMessage(159) + names(ability.requireAlways));
    if (!ability.requireOneOf.empty())
        body.appendLine(detailsMessage(158) + names(ability.requireOneOf));
}

void appendShareLines(const Ability& ability, const AmplifiedFigures& f, Kelvane::TextLabel& body)
{
    float weapon = firstModifier(ability, EffectKind::DamageWeapon);
    float magic = firstModifier(ability, EffectKind::MagicPowerDamage);
    // The moves run one after the other on the same two values. Weapon 0.5 and magic 0.25 become
    // magic 0.75 with toMagic; if toWeapon is set too, that whole 0.75 then ends up as weapon.
    if (f.toMagic) {
        magic += weapon;
        weapon = 0.0f;
    }
    if (f.toWeapon) {
        weapon += magic;
        magic = 0.0f;
    }
    if (weapon <= 0.0f && magic <= 0.0f)
        return;
    body.appendLine("");
    for (const auto& [share, message] : {std::pair{weapon, 303}, std::pair{magic, 135}}) {
        if (share <= 0.0f)
            continue;
        Kelvane::TextLabel line = MessageDatabase::instance().getMessage(message);
        // Only the text is replaced, so the line keeps the other settings of the message's label.
        // The percentage is cut, not rounded: a share of 0.125 shows 12.
        line.text = Kelvane::safeFormat(line.text, static_cast<int>(share * 100.0f));
        body.appendLabelLine(line);
    }
}

} // namespace

// Both labels should come with the same wrap width; otherwise the invisible description in the
// column breaks into a different number of rows than the visible one, and the column's lines shift
// against the body.
void buildAbilityDetails(Manager& manager, int entity, const Ability& ability, Kelvane::TextLabel& body,
                         Kelvane::TextLabel& column)
{
    MessageDatabase& texts = MessageDatabase::instance();
    const AmplifiedFigures f = amplify(ability);
    const Kelvane::Color text = detailsColour(kDetailsTextColour);
    body.color = text;
    body.appendColorText(buildAbilityDescription(manager, entity, ability, false), detailsColour(kDetailsDescriptionColour));
    // An invisible copy keeps the column's own lines below the description.
    column.appendColorText(buildAbilityDescription(manager, entity, ability, true), Kelvane::Color(0, 0, 0, 0));
    body.appendLine("");
    column.appendLine("");
    if (!ability.skill.empty()) {
        const AssetRegistry& assets = AssetRegistry::instance();
        // The basic colour stands in when the highlight colour isn't defined.
        const Kelvane::Color highlight = assets.colors.contains(kDetailsHighlightColour)
                                             ? assets.getColor(kDetailsHighlightColour)
                                             : assets.getColor(kDetailsBasicColour);
        body.appendColorLine(SkillDatabase::instance().getSkill(ability.skill).name, highlight);
        column.appendLine("");
    }
    body.appendLine(detailsMessage(68) + ": " + texts.getAbilityTarget(ability.target));
    appendCostLines(ability, f, body, column);

    body.appendLine(detailsMessage(12) + ": ");
    // The lower bound joins the range line already begun: a minimum of 2 and a range of 6 read "2
    // - 6". A range of -1 is a marker and shows message 156 in place of a number.
    if (ability.minRange != 0)
        body.append(std::to_string(ability.minRange) + " - ");
    body.append(f.range == -1 ? detailsMessage(156) : std::to_string(f.range));
    if (f.duration > 0.0f)
        column.appendColorLine(fmt::format("{}: {:.2f}", detailsMessage(69), f.duration),
                               f.duration < ability.duration ? detailsColour(kDetailsBetterColour) : text);
    else
        column.appendLine("");
    // A cooldown cut from 10 to 8 is drawn in the better colour, an unchanged or longer one in the
    // plain text colour. Without a cooldown an empty line still fills the row.
    if (f.cooldown > 0.0f)
        column.appendColorLine(detailsMessage(272) + fmt::format(": {:.1f}", f.cooldown),
                               f.cooldown < ability.cooldown ? detailsColour(kDetailsBetterColour) : text);
    else
        column.appendLine("");
    if (f.castTime <= -1.0f)
        body.appendColorLine(fmt::format("{}: {}", detailsMessage(70), detailsMessage(157)), text);
    else
        body.appendColorLine(fmt::format("{}: {:.2f}", detailsMessage(70), f.castTime), text);

    appendSlotLines(ability, body);
    appendRequirementLines(ability, body);
    appendShareLines(ability, f, body);
    // An item without an Item component counts as rarity 0; one without a Name gets no line at
    // all. The name is escaped before colorText wraps it, so brackets in it aren't read as tags
    // while the colour tag itself still works.
    if (ability.itemEntity != 0 && manager.has<Name>(ability.itemEntity)) {
        const int rarity = manager.has<Item>(ability.itemEntity) ? manager.getComponent<Item>(ability.itemEntity).rarity : 0;
        body.appendLine("");
        body.appendLine(Kelvane::safeFormat(
            detailsMessage(277),
            colorText(Kelvane::escapeMarkup(manager.getComponent<Name>(ability.itemEntity).getFullName()),
                      itemRarityColour(rarity).packed())));
    }
}
