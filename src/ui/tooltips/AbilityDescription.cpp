/*
 * Turns an ability or a stacker into readable text by filling the "::name" placeholders in its
 * description. For an ability, the modifiers are first boiled down to damage factors, the caster's
 * magic, weapon and skill are added, and bonuses are applied to the resulting range. The
 * placeholders are then filled in a fixed order: duration and ranges, modifiers, named effects,
 * and damage at the end. An aura brings in the text of another ability by recursion, and a stacker
 * brings in its own. Colour tags are removed last, from the finished text.
 */
#include "ui/tooltips/AbilityDescription.h"

#include <bit>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "Kelvane/util/SafeFormat.h"
#include "components/Ability.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Party.h"
#include "components/Skills.h"
#include "components/Weapon.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityOperations.h"
#include "systems/combat/BaseAttack.h"

namespace {

constexpr int kNoSummonDefinitionMessage = 100;
constexpr int kStacksSentenceMessage = 697;

// Replaces one occurrence per call, so repeated calls with the same placeholder fill its places
// from left to right. Text without the placeholder stays as it is. An empty placeholder must be
// turned away, because find would match it at position 0 and the replacement would be inserted at
// the front.
void replaceFirstAbilityPlaceholder(std::string& text, const std::string& placeholder, const std::string& with)
{
    if (placeholder.empty())
        return;
    if (const std::size_t at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), with);
}

// Reads the 32 bits as a float instead of converting the number: 1065353216 becomes 1.0. Modifier
// values share one integer field, and the kind decides how it is to be read.
float floatOf(std::int32_t bits)
{
    return std::bit_cast<float>(bits);
}

std::string summonedName(const std::string& definition)
{
    const nlohmann::json& found = EntityDatabase::instance().getDefinitionJson(definition);
    if (found.is_object()) {
        // The name must be a string, because get<std::string> throws on another JSON type. A
        // definition without a usable name ends in the fallback message below.
        if (const auto name = found.find("name"); name != found.end() && name->is_string())
            return name->get<std::string>();
    }
    return MessageDatabase::instance().getMessage(kNoSummonDefinitionMessage).text;
}

// What a caster adds to the ability's own damage.
struct CasterDamage
{
    int minimum = 0;
    int maximum = 0;
    // Filled only when the weapon factor is used; otherwise it stays 0. It is shown for abilities
    // whose range is -1.
    int weaponRange = 0;
};

// The damage side of a modifier list. skill, weapon and magic are multipliers on what the caster
// has, while minimum and maximum are the ability's own flat range.
struct DamageFactors
{
    int minimum = 0;
    int maximum = 0;
    // This value stays when the list has no DamageType modifier.
    int type = 8;
    float skill = 0.0f;
    float weapon = 0.0f;
    float magic = 0.0f;
    bool toMagic = false;
    bool toWeapon = false;
    int missingHealthSteps = 0;
    float companion = 0.0f;
    float thorns = 0.0f;
};

// When a kind occurs more than once, the last value wins, except for companion and thorns, which
// add up. Kinds without a case here have no part in the damage range.
DamageFactors readDamageFactors(Manager& manager, int entity, const std::vector<AbilityEffect>& mods)
{
    DamageFactors f;
    for (const AbilityEffect& mod : mods) {
        switch (mod.kind) {
        case EffectKind::Damage:
            f.minimum = mod.value.first;
            f.maximum = mod.value.second;
            break;
        case EffectKind::DamageType: f.type = mod.value.asInt(); break;
        case EffectKind::SkillLevelDamage: f.skill = mod.value.asFloat(); break;
        case EffectKind::DamageWeapon: f.weapon = mod.value.asFloat(); break;
        case EffectKind::MagicPowerDamage: f.magic = mod.value.asFloat(); break;
        case EffectKind::WeaponDamageToMagic: f.toMagic = true; break;
        case EffectKind::MagicToWeaponDamage: f.toWeapon = true; break;
        case EffectKind::DamageOnMissingHealth:
            // A value of 0 would divide by nothing: no steps.
            if (entity != 0 && manager.has<Health>(entity) && mod.value.asFloat() != 0.0f) {
                const Health& health = manager.getComponent<Health>(entity);
                // Counts the full steps of missing health. With a missing share of 0.6 and a step
                // of 0.25 the quotient is 2.4, which is cut to 2; each step later adds 1 to both
                // ends of the range.
                f.missingHealthSteps = static_cast<int>((1.0f - health.current / health.maximum) / mod.value.asFloat());
            }
            break;
        case EffectKind::DmgPerCompanion: f.companion += mod.value.asFloat(); break;
        case EffectKind::DamageFromThorns: f.thorns += mod.value.asFloat(); break;
        default: break;
        }
    }
    return f;
}

// The weapon in the right hand, else the left: the one a use strikes with. None (0) without one that
// carries a Weapon.
int heldWeapon(Manager& manager, int entity)
{
    if (!manager.has<Equipment>(entity))
        return 0;
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
    for (EquipmentSlot hand : {EquipmentSlot::RightHand, EquipmentSlot::LeftHand}) {
        const int item = static_cast<int>(equipment.slot(hand));
        if (item != 0 && manager.has<Weapon>(item))
            return item;
    }
    return 0;
}

// Adds up to three separate parts, each scaled by its own factor and skipped when that factor is
// not above 0. The factors must already have been moved between weapon and magic when this is
// called. Entity 0 means no caster and adds nothing.
CasterDamage casterDamage(Manager& manager, int entity, const Ability& ability, DamageFactors& f)
{
    CasterDamage added;
    if (entity == 0)
        return added;
    if (f.magic > 0.0f) {
        // The damage range functions return the high end first, so the order of these names
        // matters.
        const auto [high, low] = BaseAttack::abilityDamageRange(manager, entity, Weapon{}, {{0, 0, f.type}},
                                                                manager.getOrAddEffects(entity),
                                                                abilityMagicPower(manager, entity, ability));
        // Each end is scaled and cut towards zero on its own: a factor of 1.5 on a low end of 7
        // adds 10, not 10.5.
        added.minimum += static_cast<int>(f.magic * static_cast<float>(low));
        added.maximum += static_cast<int>(f.magic * static_cast<float>(high));
    }
    if (f.weapon > 0.0f && (manager.has<Equipment>(entity) || manager.has<Weapon>(entity))) {
        const int item = heldWeapon(manager, entity);
        // With no weapon in either hand, a default Weapon and item 0 go into the calculation, so
        // an unarmed caster still gets a range from weaponDamageRange.
        const Weapon record = item != 0 ? manager.getComponent<Weapon>(item) : Weapon{};
        added.weaponRange = record.range;
        const auto [high, low] =
            BaseAttack::weaponDamageRange(manager, entity, record, item, manager.getOrAddEffects(entity),
                                          getStrength(manager, entity), getDexterity(manager, entity));
        added.minimum += static_cast<int>(f.weapon * static_cast<float>(low));
        added.maximum += static_cast<int>(f.weapon * static_cast<float>(high));
    }
    if (f.skill > 0.0f && !ability.skill.empty() && manager.has<Skills>(entity)) {
        const auto& levels = manager.getComponent<Skills>(entity).levels;
        if (const auto known = levels.find(ability.skill); known != levels.end()) {
            // A skill adds the same amount to both ends, so it shifts the range without widening
            // it. Level 7 with a factor of 0.5 adds 3. A skill the caster does not have adds
            // nothing.
            const int k = static_cast<int>(f.skill * static_cast<float>(known->second));
            added.minimum += k;
            added.maximum += k;
        }
    }
    return added;
}

// Each modifier either brings its own placeholder or fills the next place of the last one.
void fillModifiers(std::string& text, const std::vector<AbilityEffect>& mods, bool forStacker,
                   PlaceholderFill& current)
{
    for (const AbilityEffect& mod : mods) {
        PlaceholderFill fill =
            modifierPlaceholder(static_cast<int>(mod.kind), mod.value.first, mod.value.second, forStacker);
        // A modifier without a placeholder of its own keeps the previous fill, so the previous
        // text goes into the next place of the same placeholder. Before the first known modifier
        // the placeholder is empty and nothing is replaced.
        if (!fill.placeholder.empty())
            current = std::move(fill);
        replaceFirstAbilityPlaceholder(text, current.placeholder, current.text);
    }
}

} // namespace

// Pairs a modifier kind with its placeholder and the text to show. The value arrives as raw bits,
// so each case must pick the integer or the float reading that fits its kind. An empty result
// tells fillModifiers to stay with the previous placeholder.
PlaceholderFill modifierPlaceholder(int kind, std::int32_t value, std::int32_t second, bool forStacker)
{
    const auto named = [](std::string shown) { return PlaceholderFill{"", std::move(shown)}; };
    // Cuts instead of rounding and adds no percent sign: 0.375 becomes "37". Kind 2 below rounds
    // and adds the sign, so there the same value becomes "38%".
    const auto percent = [value] { return std::to_string(static_cast<int>(floatOf(value) * 100.0f)); };
    const auto twoDecimals = [value] { return fmt::format("{:.2f}", floatOf(value)); };
    PlaceholderFill fill;
    switch (kind) {
    case 1: fill = named(std::to_string(value)); fill.placeholder = "::light_source"; break;
    case 2: fill = named(fmt::format("{:.0f}%", floatOf(value) * 100.0f)); fill.placeholder = "::bleed_per_damage"; break;
    case 4: fill = named(fmt::format("{} - {}", value, second)); fill.placeholder = "::heal"; break;
    case 7: fill = named(twoDecimals()); fill.placeholder = "::movement_speed"; break;
    // In a stacker's text this kind yields nothing, as do 19 and 28 below.
    case 11:
        if (forStacker)
            return {};
        fill = named(MessageDatabase::instance().getDamageType(value).text);
        fill.placeholder = "::damage_type";
        break;
    // Shown as one less than the stored value: 3 becomes "2".
    case 15: fill = named(std::to_string(value - 1)); fill.placeholder = "::aoe_range"; break;
    case 19:
    case 28:
        if (forStacker)
            return {};
        fill = named(std::to_string(value));
        fill.placeholder = kind == 19 ? "::break_armor" : "::chain";
        break;
    case 32: fill = named(twoDecimals()); fill.placeholder = "::regeneration"; break;
    case 35: fill = named(percent()); fill.placeholder = "::damage_reduce_percent"; break;
    case 37: fill = named(percent()); fill.placeholder = "::damage_as_life"; break;
    case 39: fill = named(twoDecimals()); fill.placeholder = "::stun"; break;
    // One stored point is shown as ten, so 2 becomes "20"; kind 54 works the same way.
    case 53: fill = named(std::to_string(value * 10)); fill.placeholder = "::hit_chance"; break;
    case 54: fill = named(std::to_string(value * 10)); fill.placeholder = "::parry_chance"; break;
    case 64: fill = named(percent()); fill.placeholder = "::damage_bonus_percent"; break;
    case 67: fill = named(percent()); fill.placeholder = "::knockback_damage_percent"; break;
    case 74: fill = named(percent()); fill.placeholder = "::repeat_ability_second_weapon"; break;
    case 76: fill = named(twoDecimals()); fill.placeholder = "::attack_speed"; break;
    case 77: fill = named(twoDecimals()); fill.placeholder = "::damage_on_missing_stamina"; break;
    default: {
        // The kinds shown as their whole value.
        static const std::map<int, const char*> plain = {
            {12, "::damage_bonus"},  {13, "::resistance"},    {23, "::knockback"},        {25, "::rollback"},
            {27, "::poison_effect"}, {34, "::damage_reduce"}, {36, "::burn"},             {46, "::bleed"},
            {47, "::revenge_counter"}, {48, "::strength"},    {49, "::endurance"},        {50, "::dexterity"},
            {51, "::intelligence"},  {52, "::willpower"},     {55, "::stamina"},          {58, "::summon_count"},
            {59, "::sight"},         {66, "::vulnerable"},    {68, "::burn_stamina"},     {70, "::thorns"},
            {78, "::increase_target_cooldown"}, {79, "::clear_cooldowns"}, {98, "::cast_heals"},
            {101, "::frostbite"},    {105, "::stacker_count"},
        };
        const auto found = plain.find(kind);
        // Kinds that have neither a case nor an entry in the map end up here, with an empty fill.
        if (found == plain.end())
            return {};
        fill = {found->second, std::to_string(value)};
    }
    }
    return fill;
}

// Removes the tags and keeps the text between them: "[color=red]Fire[/color]" becomes "Fire".
// After each removal the search goes on from the same position, because the following text has
// moved up to it.
std::string stripColourTags(std::string text)
{
    for (std::size_t at = text.find("[color="); at != std::string::npos; at = text.find("[color=", at)) {
        const std::size_t end = text.find(']', at);
        // An opening tag without a closing bracket takes the rest of the text with it. The 1
        // covers the bracket itself.
        text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    // The 8 is the length of "[/color]".
    for (std::size_t at = text.find("[/color]"); at != std::string::npos; at = text.find("[/color]", at))
        text.erase(at, 8);
    return text;
}

std::string buildAbilityDescription(Manager& manager, int entity, const Ability& ability, bool stripColours)
{
    const std::vector<AbilityEffect> mods = collectAbilityModifiers(ability);
    DamageFactors f = readDamageFactors(manager, entity, mods);
    const std::vector<NamedAbilityEffect> named = collectAbilityNamedEffects(ability);
    std::string stackerName;
    float stackFactor = 0.0f;
    // The first effect of this kind supplies the stacker's name, and later ones are ignored.
    for (const NamedAbilityEffect& effect : named) {
        if (effect.kind == EffectKind::TurnDamageToStacks) {
            stackerName = effect.name;
            stackFactor = getAmplifierValue(EffectKind::TurnDamageToStacks, ability).asFloat();
            break;
        }
    }
    // The number of Party components held by the manager times the summed factor: 3 components at
    // 0.1 each give a bonus of 0.3.
    const float companionBonus =
        static_cast<float>(manager.componentCount(Kelvane::componentTypeId<Party>)) * f.companion;
    // Must happen before casterDamage, which reads the moved factors. If both flags are set,
    // everything ends up on the weapon: weapon 1 and magic 0.5 first become magic 1.5 and then
    // weapon 1.5.
    if (f.toMagic) {
        f.magic += f.weapon;
        f.weapon = 0.0f;
    }
    if (f.toWeapon) {
        f.weapon += f.magic;
        f.magic = 0.0f;
    }
    int minimum = f.minimum + f.missingHealthSteps;
    int maximum = f.maximum + f.missingHealthSteps;
    const CasterDamage added = casterDamage(manager, entity, ability, f);
    minimum += added.minimum;
    maximum += added.maximum;
    // The bonus applies to everything added so far, so 20 with a bonus of 0.3 becomes 26. Thorns
    // come afterwards and are not multiplied by it.
    if (companionBonus > 0.0f) {
        minimum += static_cast<int>(companionBonus * static_cast<float>(minimum));
        maximum += static_cast<int>(companionBonus * static_cast<float>(maximum));
    }
    if (f.thorns > 0.0f && entity != 0) {
        const int thorns = static_cast<int>(f.thorns * static_cast<float>(BaseAttack::totalThorns(manager, entity)));
        minimum += thorns;
        maximum += thorns;
    }
    // The pair holds the maximum first, so it has to be built and read back in that order.
    std::pair<int, int> range{maximum, minimum};
    BaseAttack::applyDamageBonuses(manager, entity, range);
    maximum = range.first;
    minimum = range.second;

    std::string text = ability.description;
    if (stackFactor > 0.0f) {
        // The average damage is turned into stacks: a range of 10 to 20 with a factor of 0.25
        // gives 3.75, cut to 3. The range itself becomes 0, even when there are too few stacks for
        // the sentence.
        const int stacks = static_cast<int>(static_cast<float>(minimum + maximum) * 0.5f * stackFactor);
        minimum = maximum = 0;
        if (stacks >= 1)
            text += "\n\n" + Kelvane::safeFormat(MessageDatabase::instance().getMessage(kStacksSentenceMessage).text,
                                                 stacks, AbilityDatabase::instance().getEffect(stackerName).name);
    }
    replaceFirstAbilityPlaceholder(text, "::duration", fmt::format("{:.1f}", ability.duration));
    // A range of -1 takes the weapon's range. That is 0 when no weapon factor was left for
    // casterDamage to use.
    replaceFirstAbilityPlaceholder(text, "::range", std::to_string(ability.range == -1 ? added.weaponRange : ability.range));
    replaceFirstAbilityPlaceholder(text, "::min_range", std::to_string(ability.minRange));

    PlaceholderFill current;
    // Modifiers go before the named effects because "::summon" and "::stacker" are also the
    // beginnings of "::summon_count" and "::stacker_count". The shorter ones would otherwise
    // replace the front of the longer ones.
    fillModifiers(text, mods, false, current);
    for (const NamedAbilityEffect& effect : named) {
        switch (effect.kind) {
        case EffectKind::Summon:
        case EffectKind::SummonOnMove: current = {"::summon", summonedName(effect.name)}; break;
        case EffectKind::Aura:
            // The aura's text is built for the same caster and keeps its colour tags, since the
            // outer call strips the whole text if asked to.
            current = {"::aura", buildAbilityDescription(manager, entity,
                                                         AbilityDatabase::instance().getAbility(effect.name), false)};
            break;
        case EffectKind::Stacker: current = {"::stacker", buildStackerDescription(manager, effect.name)}; break;
        default: break;
        }
        // Other kinds leave current alone, so they fill the next place of the last placeholder,
        // which may still come from the modifiers.
        replaceFirstAbilityPlaceholder(text, current.placeholder, current.text);
    }
    // This has to come last: "::damage" is also the beginning of "::damage_type", "::damage_bonus"
    // and others, which must be filled before it.
    replaceFirstAbilityPlaceholder(text, "::damage", fmt::format("{} - {}", minimum, maximum));
    return stripColours ? stripColourTags(std::move(text)) : text;
}

// Follows the same order as the ability text but has no caster and calculates no damage. Colour
// tags stay in the result.
std::string buildStackerDescription(Manager&, const std::string& stackerName)
{
    const AbilityStacker stacker = AbilityDatabase::instance().getEffect(stackerName);
    std::string text = stacker.description;
    const std::string duration = fmt::format("{:.1f}", stacker.duration);
    // One call fills one place, so two calls cover a description that names the duration twice;
    // with a single place the second call changes nothing.
    replaceFirstAbilityPlaceholder(text, "::duration", duration);
    replaceFirstAbilityPlaceholder(text, "::duration", duration);
    PlaceholderFill current;
    // The true flag leaves out the damage type, armour break and chain kinds.
    fillModifiers(text, stacker.effects, true, current);
    for (const NamedAbilityEffect& effect : stacker.namedEffects) {
        if (effect.kind == EffectKind::Summon || effect.kind == EffectKind::SummonOnMove)
            current = {"::summon", summonedName(effect.name)};
        replaceFirstAbilityPlaceholder(text, current.placeholder, current.text);
    }
    // A stacker has no range of its own here, so a damage placeholder is filled with zeros.
    replaceFirstAbilityPlaceholder(text, "::damage", "0 - 0");
    return text;
}
