/*
 * Turns a definition's JSON into the two text columns of its card, the body on the left and the
 * values beside it on the right. buildDefinitionDetails gathers the definition, its kind and its
 * extra items into one DefinitionCard and hands that to the append functions in turn, so the order
 * of the calls is the order of the lines on the card. The columns match by line number: a section
 * that adds a line on one side must add one on the other before the next section starts. For a
 * resource the figures come from its own values alone, without the extra items.
 */
#include "ui/tooltips/DefinitionDetails.h"

#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/log/Logger.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/DamageTypeNames.h"
#include "data/entities/EntityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/CardColumns.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/DefinitionReads.h"
#include "ui/tooltips/WeaponStatLines.h"

namespace {

// These three are numbers that cardColour turns into colours, while the green and the frost below
// are colours ready for use.
constexpr int kDefinitionHighlight = 7;
constexpr int kDefinitionText = 6;
constexpr int kDefinitionHeading = 17;
constexpr Kelvane::Color kDefinitionGreen{144, 238, 144, 255};
constexpr Kelvane::Color kDefinitionFrost{212, 240, 255, 255};
// Compared with the "type" in the "item" section to decide where extra items count. A mount adds
// their speed to its own, a corpse does not list them, and a trinket neither lists them nor takes
// their statistic bonuses.
constexpr int kMountItemType = 9;
constexpr int kCorpseItemType = 16;
constexpr int kTrinketItemType = 17;

// One extra item's definition and how many of it count.
struct ExtraDefinition
{
    CardFields fields;
    // The same object that `fields` reads, kept because findMember and addArmorValues work on the
    // JSON itself.
    const nlohmann::json* json;
    // At least 1, since extraDefinitionsOf drops entries that count for nothing.
    int count;
};

// Looks up each id and keeps the usable ones in the map's order, sorted by id. The results hold
// pointers to the JSON the database hands out, so that JSON must stay in place until the card is
// built.
std::vector<ExtraDefinition> extraDefinitionsOf(const ExtraItems& extraItems, const std::string& shownId)
{
    std::vector<ExtraDefinition> found;
    for (const auto& [id, count] : extraItems) {
        const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(id);
        if (!definition.is_object()) {
            // Cards are rebuilt while they are on screen, so firstReport keeps a missing id from
            // filling the log.
            if (firstReport("card extra item " + id))
                Kelvane::getLogger("errors.log")
                    ->error("Unable to find definition {} counted into the card of {}.", id, shownId);
            continue;
        }
        // The count is tested after the lookup, so an unknown id is logged even when its count is
        // 0.
        if (count > 0)
            found.push_back({CardFields(definition), &definition, count});
    }
    return found;
}

// What every section needs to know of the shown definition.
struct DefinitionCard
{
    // A reference to the caller's JSON; the card must not outlive the call to
    // buildDefinitionDetails that made it.
    const nlohmann::json& json;
    CardFields fields;
    CardColumns out;
    // Whether "resource" is among the components. Sections then leave the extra items out of their
    // sums, and some put a caption before the values.
    bool resource;
    int itemType;
    std::vector<ExtraDefinition> extras;
};

// Writes the resource type, a blank line and message 484 ahead of the values that the later
// sections add. A resource with none of the members or components tested here gets no such header.
void appendResourceHeader(DefinitionCard& card)
{
    const CardFields& d = card.fields;
    if (!d.hasComponent("weapon") && !d.hasComponent("armor") && !d.has("statistics") && !d.has("moveable") &&
        !d.has("stamina") && !d.has("light_source"))
        return;
    const int type = d.section("resource").whole("type").value_or(0);
    card.out.line(cardText(MessageDatabase::instance().getResourceType(type)), cardColour(kDefinitionHighlight));
    card.out.blank();
    card.out.line(cardMessage(484), cardColour(kDefinitionText));
}

// Adds the weapon's damage entries to the totals per damage type. Entries of one type merge: 2 to
// 5 and 1 to 3 become 3 to 8. A missing bound adds 0.
void addDamage(const CardFields& weapon, DamageRanges& damage)
{
    for (const CardFields& entry : weapon.sections("damage")) {
        std::pair<int, int>& range = damage[damageTypeFromName(entry.text("dmg_type").value_or(""))];
        range.first += entry.whole("dmg_min").value_or(0);
        range.second += entry.whole("dmg_max").value_or(0);
    }
}

// An item shows its weapon type and hands, then figures summed with its extra items; a resource
// skips both steps and shows its own figures. The text itself is left to appendWeaponStatLines,
// which needs the finished totals.
void appendWeapon(DefinitionCard& card)
{
    const CardFields weapon = card.fields.section("weapon");
    if (!card.resource) {
        const int type = weapon.whole("type").value_or(9);
        card.out.left.appendColorLine(cardText(MessageDatabase::instance().getWeaponType(type)),
                                      cardColour(kDefinitionHighlight));
        // The hands go beside the weapon type just added on the left, so both columns grow by one
        // line. A weapon that gives no number counts as one-handed.
        card.out.right.appendColorLine(cardMessage(weapon.whole("hands").value_or(1) == 1 ? 48 : 49),
                                       cardColour(kDefinitionHighlight));
    }
    // The values are matched by position, so their order must follow the members of
    // WeaponStatistics.
    WeaponStatistics total{weapon.whole("hit_bonus").value_or(0), weapon.whole("parry_bonus").value_or(0),
                           weapon.whole("range").value_or(0), weapon.real("attack_speed").value_or(0.0f),
                           weapon.real("critical_hit").value_or(0.0f)};
    DamageRanges damage;
    addDamage(weapon, damage);
    if (!card.resource) {
        for (const ExtraDefinition& extra : card.extras) {
            const CardFields other = extra.fields.section("weapon");
            if (!other.present())
                continue;
            total.hitBonus += extra.count * other.whole("hit_bonus").value_or(0);
            total.parryBonus += extra.count * other.whole("parry_bonus").value_or(0);
            total.attackSpeed += static_cast<float>(extra.count) * other.real("attack_speed").value_or(0.0f);
            total.criticalHit += static_cast<float>(extra.count) * other.real("critical_hit").value_or(0.0f);
            // A melee weapon (range 1 or less) takes no reach from what is added to it.
            const int range = other.whole("range").value_or(0);
            // Reach is added one item at a time because the total is tested again before each
            // step. From range 3, five extras of -1 give 2, then 1, and the loop stops there
            // instead of going on to -2.
            for (int i = 0; i < extra.count && total.range > 1 && range != 0; ++i)
                total.range += range;
            for (int i = 0; i < extra.count; ++i)
                addDamage(other, damage);
        }
    }
    appendWeaponStatLines(card.out.left, card.out.right, card.resource, damage, total);
}

// Sums resistances, parry and thorns first and writes lines afterwards, so values that cancel out
// to 0 leave no line.
void appendArmor(DefinitionCard& card)
{
    std::map<int, int> resistances;
    int parry = 0;
    int thorns = 0;
    // addArmorValues adds to the totals it is given, so calling it once per counted item gives the
    // sum: a resistance of 2 with three extras of 1 ends at 5.
    addArmorValues(card.json, resistances, parry, thorns);
    if (!card.resource)
        for (const ExtraDefinition& extra : card.extras)
            for (int i = 0; i < extra.count && extra.fields.has("armor"); ++i)
                addArmorValues(*extra.json, resistances, parry, thorns);

    CardColumns& out = card.out;
    const Kelvane::Color text = cardColour(kDefinitionText);
    const std::string caption = card.resource ? componentTypeCaption(4) + ": " : std::string();
    const auto startBodyLine = [&] {
        // The empty line opens a new row and the coloured texts that follow fill it, which lets
        // the caption and the value on one row have different colours.
        out.left.appendLine("");
        if (card.resource)
            out.left.appendColorText(caption, text);
    };
    for (const auto& [type, total] : resistances) {
        if (total == 0)
            continue;
        startBodyLine();
        const CardDamageType look = cardDamageType(type);
        out.left.appendColorText(fmt::format("{} {} {}{}", cardMessage(52), look.name, plusSign(total), total),
                                 look.colour);
    }
    // A material lists what it adds under its resistances; an item shows its thorns and parry beside them.
    const auto appendValue = [&](const std::string& value) {
        if (card.resource) {
            startBodyLine();
            out.left.appendColorText(value, text);
        } else {
            out.right.appendLine("");
            out.right.appendColorText(value, text);
        }
    };
    if (thorns != 0)
        appendValue(fmt::format("{}: {}{}", cardMessage(503), plusSign(thorns), thorns));
    // Parry is held in steps of ten percent, so a total of 3 is shown as 30%.
    if (parry != 0)
        appendValue(fmt::format("{}: {}{}%", cardMessage(7), plusSign(parry), parry * 10));
    // Resistances went to the body alone, and an item's thorns and parry to the column alone. The
    // line counts can differ until this call, and later rows would stand beside the wrong captions
    // without it.
    out.level();
}

// Collects a lowest and a highest bonus per message number, so bonuses with the same caption share
// one line. Extra items are added once per count, except for trinkets and resources.
void appendStatisticBonuses(DefinitionCard& card)
{
    std::map<int, std::pair<int, int>> bonuses;
    if (const nlohmann::json* statistics = findMember(card.json, "statistics"))
        addStatisticBonuses(*statistics, bonuses, card.fields.definitionId());
    if (card.itemType != kTrinketItemType && !card.resource)
        for (const ExtraDefinition& extra : card.extras)
            if (const nlohmann::json* statistics = findMember(*extra.json, "statistics"))
                for (int i = 0; i < extra.count; ++i)
                    addStatisticBonuses(*statistics, bonuses, extra.fields.definitionId());
    for (const auto& [message, range] : bonuses) {
        const auto [lowest, highest] = range;
        if (lowest == 0 && highest == 0)
            continue;
        // Equal ends are written as one number: 2 and 2 give "2", 1 and 3 give "1 - 3".
        card.out.line(lowest == highest ? fmt::format("{}: {}", cardMessage(message), lowest)
                                        : fmt::format("{}: {} - {}", cardMessage(message), lowest, highest),
                      kDefinitionGreen);
    }
}

// Shows the remaining "statistics" members, read from the shown definition alone. A line depends
// on the member being readable and not on its size, so a stored 0 is still shown.
void appendStatisticEffects(DefinitionCard& card)
{
    const CardFields statistics = card.fields.section("statistics");
    if (!statistics.present())
        return;
    if (const std::optional<float> regen = statistics.real("health_regen"))
        card.out.line(fmt::format("{} {}{:.1f}", cardMessage(385), plusSign(*regen), *regen), kDefinitionGreen);
    // Stored as a fraction: 0.05 is written as 5%.
    if (const std::optional<float> tick = statistics.real("health_regen_tick"))
        card.out.line(fmt::format("{} {}{:.0f}%", cardMessage(569), plusSign(*tick), *tick * 100.0f),
                      kDefinitionGreen);
    // Each row pairs a key in "statistics" with the ability effect whose text captions it and the
    // colour of its line. A further whole-number effect needs just another row.
    const struct
    {
        const char* key;
        int effect;
        Kelvane::Color colour;
    } effects[] = {{"burn", 36, kDefinitionGreen},
                   {"poison_effect", 27, kDefinitionGreen},
                   {"frostbite", 101, kDefinitionFrost},
                   {"bleed", 46, kDefinitionGreen}};
    for (const auto& effect : effects)
        if (const std::optional<int> value = statistics.whole(effect.key))
            card.out.line(fmt::format("{}{}{}", cardText(MessageDatabase::instance().getAbilityEffect(effect.effect)),
                                      spacedPlusSign(*value), *value),
                          effect.colour);
}

// The sum of a number over the shown definition and, where they count, its extra items.
template <class Read> auto summed(const DefinitionCard& card, bool withExtras, Read read)
{
    // The type of the total follows what `read` returns, so whole numbers are summed as int and
    // the others as float. With a speed of 0.5 and two extras of 0.25 the total is 1.0.
    auto total = read(card.fields);
    if (withExtras)
        for (const ExtraDefinition& extra : card.extras)
            total += static_cast<decltype(total)>(extra.count) * read(extra.fields);
    return total;
}

// Writes speed, sight and stamina. The numbers are summed first and skipped at 0, while the sight
// flags come from the shown definition alone.
void appendMovementAndSenses(DefinitionCard& card)
{
    // Extra items change the speed of a mount and of no other item type; other definitions show
    // their own.
    const float speed = summed(card, card.itemType == kMountItemType && !card.resource, [](const CardFields& d) {
        return d.section("moveable").real("speed").value_or(0.0f);
    });
    if (speed != 0.0f) {
        const std::string prefix =
            card.resource ? cardText(MessageDatabase::instance().getItemType(kMountItemType).text) + ": " : "";
        card.out.line(fmt::format("{}{}{}{:.2f}", prefix, cardMessage(25), spacedPlusSign(speed), speed),
                      kDefinitionGreen);
    }
    const CardFields sight = card.fields.section("sight");
    const int range = summed(card, !card.resource,
                             [](const CardFields& d) { return d.section("sight").whole("range").value_or(0); });
    if (range != 0) {
        // A colon comes before a positive range and a plain space before a negative one: 5 ends in
        // ": 5" and -2 in " -2".
        card.out.left.appendLine(cardMessage(24) + (range > 0 ? ": " : " ") + std::to_string(range));
        // An empty line on the right keeps the columns level, as it does after the other lines
        // written straight to the left column.
        card.out.right.appendLine("");
    }
    for (const auto& [key, message] : {std::pair{"threesixty", 562}, {"infravision", 561}, {"ignore_infra_penalty", 111}})
        if (sight.flag(key))
            card.out.line(cardMessage(message), kDefinitionGreen);

    const int stamina = summed(card, !card.resource,
                               [](const CardFields& d) { return d.section("stamina").whole("stamina").value_or(0); });
    const float regeneration = summed(card, !card.resource, [](const CardFields& d) {
        return d.section("stamina").real("stamina_regen").value_or(0.0f);
    });
    if (stamina != 0) {
        card.out.left.appendLine(fmt::format("{} {}{}", cardMessage(17), spacedPlusSign(stamina), stamina));
        card.out.right.appendLine("");
    }
    if (regeneration != 0.0f) {
        card.out.left.appendLine(
            fmt::format("{} {}{:.2f}", cardMessage(474), plusSign(regeneration), regeneration));
        card.out.right.appendLine("");
    }
}

// Adds a line in the body's default colour with an empty one beside it, so the columns stay level.
void appendPlainLine(CardColumns& out, const std::string& text)
{
    out.left.appendLine(text);
    out.right.appendLine("");
}

// Chooses lines by how the container and liquid source components combine. Both together make a
// liquid container, a container alone shows its capacity if its type is 2, and a source alone
// shows its liquid.
void appendContainersAndSupplies(DefinitionCard& card)
{
    const CardFields& d = card.fields;
    const Kelvane::Color text = cardColour(kDefinitionText);
    const bool container = d.hasComponent("container");
    const bool source = d.hasComponent("liquid_source");
    const CardFields containerFields = d.section("container");
    const int capacity = containerFields.whole("capacity").value_or(0);
    // The filled amount is a fixed 0, because the card describes a definition and no item with
    // contents exists yet.
    if (container && source)
        appendPlainLine(card.out, "Liquid Container: 0/" + std::to_string(capacity));
    else if (container && containerFields.whole("type").value_or(0) == 2 && capacity > 0)
        card.out.line(fmt::format("{} +{}", cardMessage(558), capacity), text);
    const CardFields liquid = d.section("liquid_source");
    if (source && !container && !liquid.flag("covered")) {
        const int limit = liquid.whole("limit").value_or(0);
        const Kelvane::TextLabel type = MessageDatabase::instance().getLiquidType(liquid.whole("type").value_or(0));
        card.out.left.appendColorLine("Liquid Source: ", text);
        // Continues the line begun above, so the caption keeps the text colour and the amount
        // takes the liquid's own. A limit of -1 reads "infinite", and a missing one reads 0.
        card.out.left.appendColorText((limit == -1 ? std::string("infinite") : std::to_string(limit)) + " " +
                                          cardText(type.text),
                                      type.color);
        card.out.right.appendLine("");
    }
    // The caption depends on the component: message 559 for a container, 560 for anything else.
    if (const float extra = d.real("extra_weight").value_or(0.0f); extra != 0.0f)
        card.out.line(fmt::format("{} {}{:.1f}", cardMessage(container ? 559 : 560), plusSign(extra), extra), text);
    if (const CardFields light = d.section("light_source"); light.present())
        appendPlainLine(card.out, componentTypeCaption(33) + ": " + std::to_string(light.whole("range").value_or(0)));
    // The optional is tested, not the number, so a stored 0 still gives a line reading 0%.
    if (const std::optional<int> rest = d.whole("resting_place"))
        appendPlainLine(card.out, "Resting Place: " + std::to_string(*rest) + "%");
    if (const CardFields food = d.section("food"); food.present()) {
        appendPlainLine(card.out, "Food: " + std::to_string(food.whole("nutrition").value_or(0)));
        if (!food.text("on_eat").value_or("").empty())
            card.out.line(cardMessage(595), cardColour(kDefinitionHighlight));
    }
}

void appendToolQualities(DefinitionCard& card)
{
    if (!card.fields.has("tool"))
        return;
    // Sets the tools apart from the lines above, and comes after the check so that a definition
    // without tools gets no gap.
    card.out.blank();
    for (const CardFields& tool : card.fields.sections("tool"))
        card.out.line(fmt::format("{} ({}%)", cardText(MessageDatabase::instance().getToolType(tool.whole("id").value_or(0))),
                                  tool.whole("quality").value_or(0)),
                      cardColour(kDefinitionHeading));
}

// The "name" of a definition; its id, logged once, when it names no definition or the definition no name.
std::string namedDefinition(const std::string& id, const std::string& askedBy)
{
    const nlohmann::json* name = findMember(EntityDatabase::instance().getDefinitionJson(id), "name");
    if (name != nullptr && name->is_string())
        return name->get<std::string>();
    if (firstReport("card definition name " + id))
        Kelvane::getLogger("errors.log")->error("Unable to find the name of definition {}, named by {}.", id, askedBy);
    return id;
}

// Ability, recipe and skill are independent, and each one present gets a blank line and a sentence
// of its own. An empty text counts as absent, which avoids looking up an empty id.
void appendUses(DefinitionCard& card)
{
    const CardFields usable = card.fields.section("usable");
    if (!usable.present())
        return;
    // Each may wrap: the column takes it again, unseen, so later values keep their lines.
    if (const std::string ability = usable.text("ability").value_or(""); !ability.empty()) {
        card.out.blank();
        card.out.wrappingLine(formatCardMessage(278, AbilityDatabase::instance().getAbility(ability).name),
                              cardMessageColour(278));
    }
    if (const std::string recipe = usable.text("recipe").value_or(""); !recipe.empty()) {
        card.out.blank();
        card.out.wrappingLine(formatCardMessage(286, namedDefinition(recipe, usable.definitionId())),
                              cardMessageColour(286));
    }
    if (const std::string skill = usable.text("skill_p").value_or(""); !skill.empty()) {
        card.out.blank();
        card.out.wrappingLine(formatCardMessage(577, SkillDatabase::instance().getSkill(skill).name),
                              cardColour(kDefinitionText));
    }
}

// Lists the extra items by name in the order of their ids, with the count in front from two
// upwards.
void appendCombinedItems(DefinitionCard& card)
{
    if (card.extras.empty() || card.itemType == kCorpseItemType || card.itemType == kTrinketItemType)
        return;
    std::string list;
    for (const ExtraDefinition& extra : card.extras) {
        const std::string name = cardText(extra.fields.text("name").value_or(extra.fields.definitionId()));
        list += extra.count < 2 ? fmt::format("{}, ", name) : fmt::format("{}x {}, ", extra.count, name);
    }
    // Takes off the ", " that follows the last name: "Wood, 3x Nail, " becomes "Wood, 3x Nail".
    // The list holds at least one entry here because empty extras returned above.
    list.erase(list.size() - 2);
    card.out.wrappingLine(fmt::format("{}: {}", cardMessage(473), list), cardMessageColour(473));
}

// Writes the durability as both the current and the full value, since nothing defined here has
// been used yet: 40 reads "40/40". A value that cannot be read shows as "0/0".
void appendDurability(DefinitionCard& card)
{
    // A bare number and an object holding it are both the durability.
    const nlohmann::json* value = findMember(card.json, "durability");
    const std::optional<int> durability = value != nullptr && value->is_object()
                                              ? card.fields.section("durability").whole("durability")
                                              : card.fields.whole("durability");
    card.out.blank();
    // The value stands beside a blank body line, so the body, which sizes the card, reaches down to it.
    card.out.left.appendLine("");
    card.out.right.appendLine(fmt::format("{}: {}/{}", cardMessage(10), durability.value_or(0), durability.value_or(0)));
}

} // namespace

// Fills the labels in place and keeps what they already hold. They must come in with equal line
// counts, because the rows added here are paired from that point on.
void buildDefinitionDetails(const nlohmann::json& definition, Kelvane::TextLabel& body, Kelvane::TextLabel& column,
                            bool hideDurability, const ExtraItems& extraItems)
{
    const CardFields fields(definition);
    if (!fields.hasComponent("item"))
        return;
    // The values follow the member order of DefinitionCard. `out` writes to the caller's labels,
    // so the direct calls on `body` and `column` below and those made through the card extend the
    // same text.
    DefinitionCard card{definition,
                        fields,
                        {body, column},
                        fields.hasComponent("resource"),
                        fields.section("item").whole("type").value_or(0),
                        extraDefinitionsOf(extraItems, fields.definitionId())};

    card.out.blank();
    body.appendColorLine(cardText(MessageDatabase::instance().getItemType(card.itemType).text),
                         cardColour(kDefinitionHighlight));
    // Pairs with the item type just added to the body; without it each later value would stand one
    // row too high.
    column.appendColorLine(cardMessage(50), cardColour(kDefinitionHighlight));
    if (card.resource)
        appendResourceHeader(card);
    if (fields.hasComponent("weapon"))
        appendWeapon(card);
    if (fields.hasComponent("armor"))
        appendArmor(card);
    appendStatisticBonuses(card);
    appendStatisticEffects(card);
    appendMovementAndSenses(card);
    appendContainersAndSupplies(card);
    appendToolQualities(card);
    appendUses(card);
    appendCombinedItems(card);
    if (fields.hasComponent("durability") && !hideDurability)
        appendDurability(card);
}
