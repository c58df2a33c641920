/*
 * Turns the components of one entity into the two text columns of its item card.
 * buildEntityDetails is the only entry: it checks for an Item, works out once whether the entity
 * is a material, and then runs the sections in display order, calling an append function for the
 * longer ones. The sections share one DetailColumns, which holds both labels and remembers whether
 * the blank line before the later sections has been placed. Names and captions come from the
 * message, ability, skill and entity databases, while the figures come from the entity's
 * components. Since sections only append, their call order is the order on the card.
 */
#include "ui/tooltips/EntityDetails.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/text/TextLabel.h"
#include "components/Armor.h"
#include "components/Container.h"
#include "components/Craftable.h"
#include "components/Durability.h"
#include "components/Food.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Ownership.h"
#include "components/Producer.h"
#include "components/Resource.h"
#include "components/RestingPlace.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Tool.h"
#include "components/Usable.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/NeedsAndWear.h"
#include "ui/tooltips/CardColumns.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/WeaponStatLines.h"

namespace {

// Indexes passed to cardColour. The two colours below are used directly, for bonus lines.
constexpr int kDetailsText = 6;
constexpr int kDetailsHighlight = 7;
constexpr int kDetailsProduct = 17;
constexpr Kelvane::Color kBonusGreen{144, 238, 144, 255};
constexpr Kelvane::Color kBonusPaleBlue{212, 240, 255, 255};

// The two columns of an item card; its later sections stand apart from the figures by one blank line.
struct DetailColumns : CardColumns
{
    // True once the gap before the later sections exists. appendLiquid also sets it, because it
    // places that blank itself.
    bool separated = false;

    // Called by each later section just before its first line. Only the first call adds a blank,
    // so whichever section happens to come first opens the gap and the rest follow without one.
    void separate()
    {
        if (!separated)
            blank();
        separated = true;
    }
};

// The caller must have checked for a Weapon. For a material the type and hands lines are left out,
// and the flag is passed on to the stat lines.
void appendWeapon(Manager& manager, int entity, bool material, DetailColumns& out)
{
    const Weapon& weapon = manager.getComponent<Weapon>(entity);
    if (!material) {
        out.left.appendColorLine(cardText(MessageDatabase::instance().getWeaponType(weapon.weaponType)),
                                 cardColour(kDetailsHighlight));
        out.right.appendColorLine(cardMessage(weapon.hands == 1 ? 48 : 49), cardColour(kDetailsHighlight));
    }
    // Entries of the same damage type are summed into one range: 2 to 4 and 1 to 3 of one type
    // become 3 to 7.
    DamageRanges damage;
    for (const WeaponDamage& entry : weapon.damage) {
        std::pair<int, int>& range = damage[entry.damageType];
        range.first += entry.minimum;
        range.second += entry.maximum;
    }
    appendWeaponStatLines(out.left, out.right, material, damage,
                          {weapon.hitBonus, weapon.parryBonus, weapon.range, weapon.attackSpeed, weapon.criticalHit});
}

// Writes resistances and thorns to the left column first and evens out the right column at the
// end. Parry is the exception: for a material it is one more left line, otherwise it goes to the
// right column beside the first left line.
void appendArmor(Manager& manager, int entity, bool material, DetailColumns& out)
{
    const Armor& armor = manager.getComponent<Armor>(entity);
    const std::string materialCaption = material ? componentTypeCaption(4) + ": " : std::string();
    // Opens a left line and, for a material, starts it with the caption, so the coloured text
    // appended next continues the same line. It leaves the right column one line short, which is
    // why each use is followed by counting up `lines`.
    const auto startLeftLine = [&] {
        out.left.appendLine("");
        if (material)
            out.left.appendColorText(materialCaption, cardColour(kDetailsText));
    };
    // The position in this array is the damage type number given to cardDamageType below, so the
    // order must match that numbering.
    const std::array<int, 8> resistances{armor.physical, armor.fire,   armor.frost, armor.electricity,
                                         armor.death,    armor.poison, armor.acid,  armor.holy};
    // Left lines that still have no partner on the right. With three resistances and thorns it
    // reaches 4; a parry on the right then takes one, and three blanks fill the rest.
    int lines = 0;
    for (std::size_t type = 0; type < resistances.size(); ++type) {
        const int value = resistances[type];
        if (value == 0)
            continue;
        startLeftLine();
        const auto [name, colour] = cardDamageType(static_cast<int>(type));
        out.left.appendColorText(fmt::format("{} {} {}{}", cardMessage(52), name, plusSign(value), value), colour);
        ++lines;
    }
    if (armor.thorns != 0) {
        startLeftLine();
        out.left.appendColorText(fmt::format("{} {}{}", cardMessage(503), plusSign(armor.thorns), armor.thorns),
                                 cardMessageColour(503));
        ++lines;
    }
    if (armor.parry != 0) {
        // Parry is stored in tenths, so 2 is shown as 20%. The sign is taken from the stored
        // value, which has the same sign as the percentage.
        const std::string parry = fmt::format("{}: {}{}%", cardMessage(7), plusSign(armor.parry), armor.parry * 10);
        if (material) {
            startLeftLine();
            out.left.appendColorText(parry, cardColour(kDetailsText));
            ++lines;
        } else {
            // Beside the first resistance; with none, beside a blank line of its own.
            if (lines == 0) {
                out.left.appendLine("");
                ++lines;
            }
            out.right.appendLine("");
            out.right.appendColorText(parry, cardColour(kDetailsText));
            // The parry line just added on the right already pairs with one left line, so one
            // blank fewer is needed.
            --lines;
        }
    }
    for (int i = 0; i < lines; ++i)
        out.right.appendLine("");
}

// Lists the whole-number bonuses from a table, then the two regeneration figures, which need
// decimal or percent formatting. A zero means no bonus and gives no line.
void appendStatistics(Manager& manager, int entity, DetailColumns& out)
{
    const Statistics& s = manager.getComponent<Statistics>(entity);
    const MessageDatabase& messages = MessageDatabase::instance();
    // The order of this table is the order of the lines on the card.
    const struct
    {
        int value;
        std::string caption;
        Kelvane::Color colour;
    } values[] = {
        {s.strength, cardMessage(117), kBonusGreen},
        {s.endurance, cardMessage(118), kBonusGreen},
        {s.dexterity, cardMessage(119), kBonusGreen},
        {s.intelligence, cardMessage(120), kBonusGreen},
        {s.willpower, cardMessage(121), kBonusGreen},
        {s.sneaking, cardMessage(387), kBonusGreen},
        {s.hearing, cardMessage(388), kBonusGreen},
        {s.magicPower, cardMessage(19), kBonusGreen},
        {s.bleed, cardText(messages.getAbilityEffect(46)), kBonusGreen},
        {s.poison, cardText(messages.getAbilityEffect(27)), kBonusGreen},
        {s.frostbite, cardText(messages.getAbilityEffect(101)), kBonusPaleBlue},
        {s.burn, cardText(messages.getAbilityEffect(36)), kBonusGreen},
    };
    // Only the plus has to be added, since to_string already writes the minus: 2 gives " +2" and
    // -2 gives " -2".
    for (const auto& v : values)
        if (v.value != 0)
            out.line(v.caption + (v.value >= 1 ? " +" : " ") + std::to_string(v.value), v.colour);
    if (s.healthRegen != 0.0f)
        out.line(fmt::format("{} {}{:.1f}", cardMessage(385), s.healthRegen > 0.0f ? "+" : "", s.healthRegen),
                 kBonusGreen);
    // Stored as a fraction and shown as a percentage: 0.05 becomes +5%. The figure above is shown
    // as it is stored, with one decimal.
    if (s.healthRegenTick != 0.0f)
        out.line(fmt::format("{} {}{:.0f}%", cardMessage(569), s.healthRegenTick > 0.0f ? "+" : "",
                             s.healthRegenTick * 100.0f),
                 kBonusGreen);
}

// Tests for each component itself, so it can be called for any item and adds nothing when
// Moveable, Sight and Stamina are all absent.
void appendSenses(Manager& manager, int entity, bool material, DetailColumns& out)
{
    if (manager.has<Moveable>(entity)) {
        const float speed = manager.getComponent<Moveable>(entity).speed;
        const std::string prefix =
            material ? cardText(MessageDatabase::instance().getItemType(9).text) + ": " : std::string();
        out.line(fmt::format("{}{}{}{:.2f}", prefix, cardMessage(25), spacedPlusSign(speed), speed), kBonusGreen);
    }
    if (manager.has<Sight>(entity)) {
        const Sight& sight = manager.getComponent<Sight>(entity);
        if (sight.range > 0)
            out.line(cardMessage(24) + " +" + std::to_string(sight.range), kBonusGreen);
        if (sight.threesixty)
            out.line(cardMessage(562), kBonusGreen);
        if (sight.infravision)
            out.line(cardMessage(561), kBonusGreen);
        if (sight.ignoreInfraPenalty)
            out.line(cardMessage(111), kBonusGreen);
    }
    if (manager.has<Stamina>(entity)) {
        const Stamina& stamina = manager.getComponent<Stamina>(entity);
        // The fraction is cut off before the test, so a bonus of 0.5 counts as 0 and gives no
        // line.
        const int bonus = static_cast<int>(stamina.maxStamina);
        if (bonus != 0)
            out.line(fmt::format("{}{}{}", cardMessage(17), spacedPlusSign(bonus), bonus), kBonusGreen);
        if (stamina.regeneration != 0.0f)
            out.line(fmt::format("{}{}{:.2f}", cardMessage(474), spacedPlusSign(stamina.regeneration), stamina.regeneration),
                     kBonusGreen);
    }
}

// Reads the entity's definition, not its LiquidSource component. A missing block, a missing flag
// or a value that is not a boolean all count as false.
bool isPool(const std::string& definitionId)
{
    const nlohmann::json* source =
        findMember(EntityDatabase::instance().getDefinitionJson(definitionId), "liquid_source");
    const nlohmann::json* flag = source ? findMember(*source, "base_liquid_cover") : nullptr;
    return flag != nullptr && flag->is_boolean() && flag->get<bool>();
}

// Picks one of three forms, tested in this order: a container that also holds liquid, a backpack,
// and a liquid source alone. The first test must come first, because an entity with both
// components would also pass the last one. Any other entity adds nothing.
void appendLiquid(Manager& manager, int entity, const std::string& definitionId, DetailColumns& out)
{
    const bool container = manager.has<Container>(entity);
    const bool source = manager.has<LiquidSource>(entity);
    const Kelvane::Color text = cardColour(kDetailsText);
    if (container && source) {
        const LiquidSource& liquid = manager.getComponent<LiquidSource>(entity);
        out.blank();
        out.left.appendColorLine("Liquid Container: " + std::to_string(liquid.amount) + "/" +
                                     std::to_string(manager.getComponent<Container>(entity).capacity),
                                 text);
        // An empty container shows only its amount and capacity, such as 0/10. Otherwise the
        // liquid's name continues the same left line in its own colour, so a single empty right
        // line is enough to keep the columns level.
        if (liquid.amount != 0) {
            const Kelvane::TextLabel type = MessageDatabase::instance().getLiquidType(liquid.liquidType);
            out.left.appendColorText(" " + cardText(type.text), type.color);
        }
        out.right.appendLine("");
        // The blank was placed above without separate(), so this keeps the next section from
        // adding a second one.
        out.separated = true;
    } else if (container && manager.getComponent<Container>(entity).kind == static_cast<int>(ContainerKind::Backpack)) {
        out.blank();
        const int capacity = manager.getComponent<Container>(entity).capacity;
        // A capacity below 1 gives no line, but the blank above stays and serves as the gap for
        // the sections that follow.
        if (capacity >= 1)
            out.line(fmt::format("{} +{}", cardMessage(558), capacity), text);
        out.separated = true;
    } else if (source) {
        const LiquidSource& liquid = manager.getComponent<LiquidSource>(entity);
        const Kelvane::TextLabel type = MessageDatabase::instance().getLiquidType(liquid.liquidType);
        // An amount of -1 stands for an endless source and is shown as a word.
        const std::string amount = liquid.amount == -1 ? "infinite" : std::to_string(liquid.amount);
        out.blank();
        if (isPool(definitionId)) {
            out.left.appendColorLine("Covered in: ", text);
            out.left.appendColorText(amount + "% " + cardText(type.text), type.color);
        } else {
            out.left.appendColorLine("Liquid Source: ", text);
            out.left.appendColorText(amount + " " + cardText(type.text), type.color);
        }
        out.right.appendLine("");
        out.separated = true;
    }
}

// The list of products comes from the templates of the definition, while the progress of each
// comes from this entity's Producer.
void appendProducts(Manager& manager, int entity, const std::string& definitionId, const std::string& raceId,
                    DetailColumns& out)
{
    const Producer& producer = manager.getComponent<Producer>(entity);
    // A time of zero or less cannot be divided by; with 100 in its place the stored progress reads
    // directly as a percentage.
    const float total = producer.time > 0.0f ? producer.time : 100.0f;
    for (const auto& [name, entries] : EntityTemplates::instance().getProducts(definitionId)) {
        const ProductionAction& action = CharacterDatabase::instance().getProductionAction(name);
        // An empty list lets every race see the action. Otherwise `raceId` must be in it, or the
        // action is left off the card.
        const std::vector<std::string>& races = action.raceRestriction;
        if (!races.empty() && std::find(races.begin(), races.end(), raceId) == races.end())
            continue;
        const auto progress = producer.progress.find(name);
        // An action without a progress entry shows 0%. The fraction is cut off, not rounded, so
        // 299 of 300 shows 99% and 100% appears only when the total is reached.
        const int percent =
            progress == producer.progress.end() ? 0 : static_cast<int>(std::trunc(progress->second / total * 100.0f));
        out.wrappingLine(fmt::format("{} ({}%)", cardText(action.name), percent), cardColour(kDetailsProduct));
    }
}

// An ability, a recipe and a skill point are independent, and an entity may show all three. Each
// part places its own blank with blank(), so they stand apart from one another whatever
// `separated` says.
void appendUses(Manager& manager, int entity, DetailColumns& out)
{
    const Usable& usable = manager.getComponent<Usable>(entity);
    if (!usable.ability.empty()) {
        out.blank();
        out.wrappingLine(formatCardMessage(278, AbilityDatabase::instance().getAbility(usable.ability).name),
                         cardMessageColour(278));
    }
    if (!usable.recipe.empty()) {
        // The recipe is looked up by its definition id, and a definition without a text name
        // leaves the name in the message empty.
        const nlohmann::json* name = findMember(EntityDatabase::instance().getDefinitionJson(usable.recipe), "name");
        out.blank();
        out.wrappingLine(formatCardMessage(286, name && name->is_string() ? name->get<std::string>() : std::string()),
                         cardMessageColour(286));
    }
    if (!usable.skillPoint.empty()) {
        out.blank();
        const std::string line = formatCardMessage(577, SkillDatabase::instance().getSkill(usable.skillPoint).name);
        out.left.appendLine(line);
        // The same text goes to the right column unseen, so that it wraps into as many lines there
        // as on the left when both labels have the same wrap width.
        out.right.appendColorLine(line, kInvisibleText);
    }
}

// Starts with its own blank and puts the current and maximum figures on the right. The two notes
// after it are optional.
void appendDurability(Manager& manager, int entity, DetailColumns& out)
{
    const Durability& durability = manager.getComponent<Durability>(entity);
    out.blank();
    out.right.appendColorLine(fmt::format("{}: {}/{}", cardMessage(10), durability.current, durability.maximum),
                              cardColour(kDetailsText));
    // The value stands beside a blank left line.
    out.left.appendLine("");
    if (durability.unchangeableMaximum)
        out.wrappingLine(cardMessage(344), cardMessageColour(344));
    // The damage the wear adds now, as the attack counts it.
    if (durability.damagePerLostDurability > 0 && durability.maximum > 0)
        out.wrappingLine(formatCardMessage(345, durability.wearDamage()), cardMessageColour(345));
}

// Builds one wrapped line naming the ingredients, then a second one naming the skill linked to
// this definition, if there is one. The caller has made sure that the ingredient list is not
// empty.
void appendIngredients(Manager& manager, int entity, const std::string& definitionId, DetailColumns& out)
{
    const Craftable& craftable = manager.getComponent<Craftable>(entity);
    std::string list;
    for (const auto& [resource, amount] : craftable.ingredients) {
        const nlohmann::json* name = findMember(EntityDatabase::instance().getDefinitionJson(resource), "name");
        if (name == nullptr || !name->is_string()) {
            // The card's text is built again on each draw, so the warning passes through
            // firstReport. The key joins resource and definition, which gives each such pair its
            // own report. The ingredient itself is left out of the list.
            if (firstReport("resource name " + resource + " " + definitionId)) {
                const auto log = Kelvane::getLogger("errors.log");
                log->warn("Unable to find resource name for id {}, when showing resources used. Craftable index {}.",
                          resource, definitionId);
                log->flush();
            }
            continue;
        }
        const std::string shown = cardText(name->get<std::string>());
        // The amount is written only from 2 upwards: one wood and three iron give "Wood, 3x Iron,
        // " before the trailing separator is cut.
        list += amount < 2 ? fmt::format("{}, ", shown) : fmt::format("{}x {}, ", amount, shown);
    }
    // Removes the last ", ". The check matters when no ingredient had a name: on an empty string
    // the unsigned subtraction would wrap round and erase would throw.
    if (list.size() >= 2)
        list.erase(list.size() - 2);
    out.wrappingLine(fmt::format("{}: {}", cardMessage(473), list), cardMessageColour(473));
    const std::string skill = SkillDatabase::instance().findMilestoneSkillWithSource(definitionId);
    if (!skill.empty())
        out.wrappingLine(formatCardMessage(555, SkillDatabase::instance().getSkill(skill).name), cardMessageColour(555));
}

// A family takes precedence over a single owner, and 0 means none for both. An owner without a
// Name gives no line.
void appendOwner(Manager& manager, int entity, DetailColumns& out)
{
    const Ownership& owner = manager.getComponent<Ownership>(entity);
    if (owner.family != 0) {
        out.wrappingLine(fmt::format("{}: {} {}", componentTypeCaption(47), cardText(familyNameOf(owner.family)),
                                     cardMessage(449)),
                         cardColour(kDetailsProduct));
    } else if (owner.owner != 0 && manager.has<Name>(owner.owner)) {
        out.wrappingLine(fmt::format("{}: {}", componentTypeCaption(47),
                                     cardText(manager.getComponent<Name>(owner.owner).getFullName())),
                         cardColour(kDetailsProduct));
    }
}

} // namespace

// Appends to whatever the labels already hold, so the caller can put a description in first.
void buildEntityDetails(Manager& manager, int entity, Kelvane::TextLabel& left, Kelvane::TextLabel& right,
                        bool corpseFood, const std::string& raceId)
{
    if (entity == 0 || !manager.has<Item>(entity))
        return;
    DetailColumns out{{left, right}};
    const MessageDatabase& messages = MessageDatabase::instance();
    const Item& item = manager.getComponent<Item>(entity);
    const std::string definitionId = manager.has<Name>(entity) ? manager.getComponent<Name>(entity).definitionId : "";

    // Sets the details apart from the text that the caller has already placed in the labels.
    out.blank();
    left.appendColorLine(cardText(messages.getItemType(item.itemType).text), cardColour(kDetailsHighlight));
    right.appendColorLine(cardMessage(50), cardColour(kDetailsHighlight));

    // A Resource makes the entity a material. The flag changes how the weapon, armour and speed
    // lines are worded.
    const bool material = manager.has<Resource>(entity);
    if (material) {
        out.line(cardText(messages.getResourceType(manager.getComponent<Resource>(entity).type)),
                 cardColour(kDetailsHighlight));
        // The heading is added only when the material has at least one of these components, so
        // that it does not stand above nothing.
        if (manager.has<Weapon>(entity) || manager.has<Armor>(entity) || manager.has<Statistics>(entity) ||
            manager.has<Stamina>(entity) || manager.has<Moveable>(entity) || manager.has<LightSource>(entity)) {
            out.blank();
            out.line(cardMessage(484), cardColour(kDetailsText));
        }
    }
    if (manager.has<Weapon>(entity))
        appendWeapon(manager, entity, material, out);
    if (manager.has<Armor>(entity))
        appendArmor(manager, entity, material, out);
    if (manager.has<Statistics>(entity))
        appendStatistics(manager, entity, out);
    appendSenses(manager, entity, material, out);

    // Runs before the sections that call separate(), because it may already have placed their
    // blank.
    appendLiquid(manager, entity, definitionId, out);
    const Kelvane::Color text = cardColour(kDetailsText);
    if (manager.has<LightSource>(entity)) {
        const LightSource& light = manager.getComponent<LightSource>(entity);
        out.separate();
        out.line(fmt::format("{}: {}{}", componentTypeCaption(33), light.range, light.lit ? "" : " (X)"), text);
    }
    if (manager.has<RestingPlace>(entity)) {
        out.separate();
        out.line("Resting Place: " + std::to_string(manager.getComponent<RestingPlace>(entity).value) + "%", text);
    }
    // The two forms of the food line exclude each other. With `corpseFood` only item type 16 gets
    // one, worked out from the item's value, and an ordinary Food component is passed over.
    if (corpseFood) {
        if (item.itemType == 16) {
            out.separate();
            out.line("Food: " + std::to_string(foodValueFromItemValue(manager, entity)), text);
        }
    } else if (manager.has<Food>(entity)) {
        const Food& food = manager.getComponent<Food>(entity);
        out.separate();
        out.line("Food: " + std::to_string(food.nutrition), text);
        if (!food.onEat.empty())
            out.line(cardMessage(595), cardColour(kDetailsHighlight));
    }
    if (manager.has<Openable>(entity)) {
        out.separate();
        out.line(cardMessage(manager.getComponent<Openable>(entity).open ? 182 : 183), text);
    }
    // An extra weight of exactly 0 gives no line. The caption depends on whether the entity is a
    // container.
    if (manager.has<Weight>(entity) && manager.getComponent<Weight>(entity).extraWeight != 0.0f) {
        const float extra = manager.getComponent<Weight>(entity).extraWeight;
        out.separate();
        out.line(fmt::format("{} {}{:.1f}", cardMessage(manager.has<Container>(entity) ? 559 : 560),
                             extra > 0.0f ? "+" : "", extra),
                 text);
    }
    if (manager.has<Producer>(entity)) {
        out.separate();
        appendProducts(manager, entity, definitionId, raceId, out);
    }
    if (manager.has<Tool>(entity)) {
        out.separate();
        for (const auto& [type, quality] : manager.getComponent<Tool>(entity).qualities)
            out.wrappingLine(fmt::format("{} ({}%)", cardText(messages.getToolType(type)), quality),
                             cardColour(kDetailsProduct));
    }
    if (manager.has<Usable>(entity))
        appendUses(manager, entity, out);
    if (manager.has<Durability>(entity))
        appendDurability(manager, entity, out);
    // Item types 16 and 17 show no ingredients even when their Craftable lists some.
    if (manager.has<Craftable>(entity) && !manager.getComponent<Craftable>(entity).ingredients.empty() &&
        item.itemType != 16 && item.itemType != 17)
        appendIngredients(manager, entity, definitionId, out);
    if (manager.has<Ownership>(entity))
        appendOwner(manager, entity, out);
}
