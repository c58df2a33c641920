// The numbers of a crafted item: reset from its own definition, then each ingredient's share added,
// then what it rolled put back. A pure rebuild, so a loaded item rebuilt again ends where it was.

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Armor.h"
#include "components/Container.h"
#include "components/Craftable.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Value.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "data/artifacts/ArtifactEntry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "systems/items/ItemHelper.h"

namespace {

using nlohmann::json;

// Floor for the weight once an ingredient's extra_weight, which may be negative, has been added.
constexpr float kLightestCraftedWeight = 0.1f;

// What a value gets when an ingredient's value is the first the item has.
Value startingValue()
{
    Value value;
    // This 1 stays in the sum: an item without a value of its own, made of ingredients worth 5 and
    // 3, ends at 9.
    value.price = 1;
    return value;
}

// A section the definition gets wrong counts as absent: the component keeps its reset value and
// the error names the definition and key.
template <class Read> auto readSection(const std::string& definition, std::string_view key, Read read)
    -> std::optional<decltype(read())>
{
    // A section counts whole or not at all: an exception partway throws away what was already
    // read. Exceptions of other types pass through to the caller.
    try {
        return read();
    } catch (const DataReadError& error) {
        Kelvane::getLogger("errors.log")->error("Item stats of {}: \"{}\" is ignored: {}", definition, key, error.what());
    } catch (const json::exception& error) {
        Kelvane::getLogger("errors.log")->error("Item stats of {}: \"{}\" is ignored: {}", definition, key, error.what());
    }
    return std::nullopt;
}

// Strength, endurance, intelligence, dexterity, willpower: what rolls took above the ranges' low ends.
using AttributeRolls = std::array<int, 5>;

// A rebuild of a loaded item draws nothing: the ranges give their low ends and the kept rolls go on top.
int rollPair(const json& statistics, std::string_view key, bool draw, int& above)
{
    const json* pair = findMember(statistics, key);
    if (pair == nullptr)
        return 0;
    // A pair that is no array, or is too short, makes at() throw, and readSection then drops the
    // whole section.
    const int low = jsonInt(pair->at(0), key);
    const int high = jsonInt(pair->at(1), key);
    // An empty or reversed range gives its low end and uses no random number.
    if (!draw || high <= low)
        return low;
    const int rolled = Kelvane::randomInt(low, high);
    // Only the part above the low end is kept. If the range 2 to 5 rolls 4, the result is 4 and 2
    // goes into above; a later rebuild takes the low end 2 and gets the other 2 back through
    // addAttributes.
    above += rolled - low;
    return rolled;
}

// The image is optional so that a section without one leaves the light's default image in place.
struct LightShare
{
    int range = 0;
    std::optional<int> litImage;
};

LightShare readLight(const json& section)
{
    return {readInt(section, "range"), findMember(section, "lit_image") ? std::optional(readInt(section, "lit_image"))
                                                                       : std::nullopt};
}

// An absent flag is not the same as false: the item's own definition then keeps the default of
// Sight, while an ingredient's absent flag adds nothing.
struct SightShare
{
    int range = 0;
    std::optional<bool> infravision, ignoreInfraPenalty, threesixty;
};

SightShare readSightSection(const json& section)
{
    SightShare share;
    share.range = readInt(section, "range");
    const auto flag = [&](std::string_view key) {
        return findMember(section, key) ? std::optional(readBool(section, key)) : std::nullopt;
    };
    share.infravision = flag("infravision");
    share.ignoreInfraPenalty = flag("ignore_infra_penalty");
    share.threesixty = flag("threesixty");
    return share;
}

// The rolls travel with the numbers they belong to, so a section that fails to read adds to
// neither.
struct StatisticsShare
{
    Statistics statistics;
    AttributeRolls above{};
};

// One roll of every attribute and the fixed values, as the statistics a definition gives.
StatisticsShare readStatisticsShare(const json& section, bool draw)
{
    StatisticsShare share;
    Statistics& s = share.statistics;
    // The positions in above must match the order addAttributes uses; a mismatch would give a
    // loaded item its strength roll as another attribute.
    s.strength = rollPair(section, "strength", draw, share.above[0]);
    s.endurance = rollPair(section, "endurance", draw, share.above[1]);
    s.intelligence = rollPair(section, "intelligence", draw, share.above[2]);
    s.dexterity = rollPair(section, "dexterity", draw, share.above[3]);
    s.willpower = rollPair(section, "willpower", draw, share.above[4]);
    s.hearing = readInt(section, "hearing", 0);
    s.sneaking = readInt(section, "sneaking", 0);
    s.magicPower = readInt(section, "magic_power", 0);
    s.bleed = readInt(section, "bleed", 0);
    s.poison = readInt(section, "poison", 0);
    s.burn = readInt(section, "burn", 0);
    s.healthRegen = readFloat(section, "health_regen", 0.0f);
    s.healthRegenTick = readFloat(section, "health_regen_tick", 0.0f);
    return share;
}

void addAttributeRolls(AttributeRolls& into, const AttributeRolls& rolls)
{
    for (std::size_t i = 0; i < into.size(); ++i)
        into[i] += rolls[i];
}

// Puts the kept rolls on top of the low ends in a rebuild that draws nothing.
void addAttributes(Statistics& into, const AttributeRolls& rolls)
{
    into.strength += rolls[0];
    into.endurance += rolls[1];
    into.intelligence += rolls[2];
    into.dexterity += rolls[3];
    into.willpower += rolls[4];
}

// Takes no amount, unlike addArmor and addWeapon: the caller adds one share per unit because each
// unit rolls for itself.
void addStatistics(Statistics& into, const Statistics& share)
{
    into.strength += share.strength;
    into.endurance += share.endurance;
    into.intelligence += share.intelligence;
    into.dexterity += share.dexterity;
    into.willpower += share.willpower;
    into.hearing += share.hearing;
    into.sneaking += share.sneaking;
    into.magicPower += share.magicPower;
    into.bleed += share.bleed;
    into.poison += share.poison;
    into.burn += share.burn;
    into.healthRegen += share.healthRegen;
    into.healthRegenTick += share.healthRegenTick;
}

// Scales with the units used: a share of 2 fire with an amount of 3 adds 6.
void addArmor(Armor& into, const Armor& share, int amount)
{
    into.acid += share.acid * amount;
    into.death += share.death * amount;
    into.electricity += share.electricity * amount;
    into.fire += share.fire * amount;
    into.frost += share.frost * amount;
    into.holy += share.holy * amount;
    into.parry += share.parry * amount;
    into.physical += share.physical * amount;
    into.poison += share.poison * amount;
    into.thorns += share.thorns * amount;
}

void addWeapon(Weapon& into, const Weapon& share, int amount)
{
    const auto a = static_cast<float>(amount);
    // Ingredients lengthen only a weapon that already reaches beyond 1; one with range 1 keeps it.
    if (into.range > 1)
        into.range += share.range * amount;
    into.attackSpeed += a * share.attackSpeed;
    into.criticalHit += a * share.criticalHit;
    into.hitBonus += amount * share.hitBonus;
    into.parryBonus += amount * share.parryBonus;
    // Damage is merged by type, so a weapon has one entry to grow for each type it deals. A weapon
    // of 2 to 5 with three units of 1 to 2 of the same type becomes 5 to 11; for a new type the
    // three units add an entry of 3 to 6.
    for (const WeaponDamage& damage : share.damage) {
        auto same = std::find_if(into.damage.begin(), into.damage.end(),
                                 [&](const WeaponDamage& d) { return d.damageType == damage.damageType; });
        if (same != into.damage.end()) {
            same->minimum += damage.minimum * amount;
            same->maximum += damage.maximum * amount;
        } else {
            into.damage.push_back({damage.minimum * amount, damage.maximum * amount, damage.damageType});
        }
    }
}

// What the item had before the rebuild added anything. Components that a rolled part added count
// as absent, except stamina and light, which are judged by presence alone.
struct PresentAtStart
{
    bool armor, weapon, stamina, statistics, sight, light, moveable;
};

// How one rebuild treats the attribute ranges, and what it rolled.
struct Rolling
{
    bool draw;
    AttributeRolls above{};
};

bool addedByParts(const Craftable& craftable, std::uint32_t component)
{
    return (craftable.partsAdded & component) != 0;
}

// A component a rolled part added is taken back to what the part found (nothing, so the part's own
// fresh one); the definition and ingredients, which gave it nothing then, leave it alone.
PresentAtStart startPartsAfresh(Manager& manager, int entity, const Craftable& craftable)
{
    // The null pointer argument only carries the component type and is never read. The answer says
    // whether the definition and ingredients should fill the component.
    const auto present = [&](auto* type, std::uint32_t bit) {
        using Type = std::remove_pointer_t<decltype(type)>;
        if (!manager.has<Type>(entity))
            return false;
        if (!addedByParts(craftable, bit))
            return true;
        // Only the speed of a Moveable is cleared; its other fields keep their values.
        if constexpr (std::is_same_v<Type, Moveable>)
            manager.getComponent<Moveable>(entity).speed = 0.0f;
        else
            manager.getComponent<Type>(entity) = Type{};
        // False although the component is still on the entity: it is now blank, and replayParts
        // fills it at the end.
        return false;
    };
    PresentAtStart start{};
    start.armor = present(static_cast<Armor*>(nullptr), PartAdded::armor);
    start.weapon = present(static_cast<Weapon*>(nullptr), PartAdded::weapon);
    start.statistics = present(static_cast<Statistics*>(nullptr), PartAdded::statistics);
    start.sight = present(static_cast<Sight*>(nullptr), PartAdded::sight);
    start.moveable = present(static_cast<Moveable*>(nullptr), PartAdded::moveable);
    start.stamina = manager.has<Stamina>(entity);
    start.light = manager.has<LightSource>(entity);
    return start;
}

void resetFromDefinition(Manager& manager, int entity, const std::string& definition, const json& def,
                         const PresentAtStart& present, Rolling& rolling)
{
    const EntityTemplates& templates = EntityTemplates::instance();
    if (findMember(def, "value")) {
        if (auto value = readSection(definition, "value", [&] { return readInt(def, "value"); }))
            manager.getOrAdd<Value>(entity, startingValue()).price = *value;
    } else if (manager.has<Value>(entity)) {
        // Without a value of its own the item is worth what a new one starts at, so the ingredients'
        // share is added to the same base every time.
        manager.getComponent<Value>(entity).price = 1;
    }
    // The template replaces the whole component, which clears the shares an earlier rebuild added.
    // Without that, ingredients would count twice.
    if (present.armor)
        manager.getComponent<Armor>(entity) = templates.getArmor(definition);
    if (present.weapon)
        manager.getComponent<Weapon>(entity) = templates.getWeapon(definition);
    // The definition's stamina is not read here; everything goes to zero and the ingredients build
    // it up again.
    if (present.stamina) {
        Stamina& stamina = manager.getComponent<Stamina>(entity);
        stamina.stamina = stamina.maxStamina = stamina.fatigue = stamina.maxFatigue = 0.0f;
        stamina.previousStamina = stamina.regeneration = 0.0f;
    }
    // Starts from a fresh light and writes it back whole, so a missing or unreadable section
    // leaves the defaults rather than the old numbers.
    if (present.light) {
        LightSource light;
        if (const json* section = findMember(def, "light_source")) {
            if (auto share = readSection(definition, "light_source", [&] { return readLight(*section); })) {
                light.range = share->range;
                light.litImage = share->litImage.value_or(light.litImage);
            }
        }
        manager.getComponent<LightSource>(entity) = light;
    }
    if (present.sight) {
        Sight sight;
        if (const json* section = findMember(def, "sight")) {
            if (auto share = readSection(definition, "sight", [&] { return readSightSection(*section); })) {
                sight.range = share->range;
                sight.infravision = share->infravision.value_or(sight.infravision);
                sight.ignoreInfraPenalty = share->ignoreInfraPenalty.value_or(sight.ignoreInfraPenalty);
                sight.threesixty = share->threesixty.value_or(sight.threesixty);
            }
        }
        manager.getComponent<Sight>(entity) = sight;
    }
    // The rolls are added only once the whole section has been read, keeping above in step with
    // the statistics actually used.
    if (present.statistics) {
        Statistics statistics;
        if (const json* section = findMember(def, "statistics")) {
            if (auto share = readSection(definition, "statistics",
                                         [&] { return readStatisticsShare(*section, rolling.draw); })) {
                statistics = share->statistics;
                addAttributeRolls(rolling.above, share->above);
            }
        }
        manager.getComponent<Statistics>(entity) = statistics;
    }
    // Also makes sure the Weight exists, which addIngredient relies on when it fetches the
    // component without a check.
    manager.getOrAdd<Weight>(entity).weight = templates.getWeight(definition).weight;
    // A missing or unreadable speed becomes 0, so the shares of boots' ingredients start from zero
    // on each rebuild.
    if (present.moveable) {
        const json* moveable = findMember(def, "moveable");
        const auto speed = moveable ? readSection(definition, "moveable", [&] { return readFloat(*moveable, "speed", 0.0f); })
                                    : std::nullopt;
        manager.getComponent<Moveable>(entity).speed = speed.value_or(0.0f);
    }
}

void addIngredient(Manager& manager, int entity, int itemType, const std::string& name, int amount,
                   const PresentAtStart& present, Rolling& rolling)
{
    const json& d = EntityDatabase::instance().getDefinitionJson(name);
    const EntityTemplates& templates = EntityTemplates::instance();
    const auto a = static_cast<float>(amount);
    float speed = 0.0f;
    // Read for any item type, but applied only to boots at the end of this function.
    if (const json* moveable = findMember(d, "moveable"))
        speed = readSection(name, "moveable", [&] { return readFloat(*moveable, "speed", 0.0f); }).value_or(0.0f) * a;
    // Armour and weapon shares go only to an item that had the component at the start: a metal
    // with armour values does not turn a sword into armour. Stamina and statistics below are added
    // where missing.
    if (present.armor)
        addArmor(manager.getComponent<Armor>(entity), templates.getArmor(name), amount);
    if (present.weapon)
        addWeapon(manager.getComponent<Weapon>(entity), templates.getWeapon(name), amount);
    if (const json* section = findMember(d, "stamina")) {
        auto share = readSection(name, "stamina", [&] {
            return Stamina(readFloat(*section, "stamina", 0.0f), readFloat(*section, "fatigue", 0.0f),
                           readFloat(*section, "stamina_regen", 0.0f));
        });
        if (share) {
            Stamina& stamina = manager.getOrAdd<Stamina>(entity, Stamina(0.0f, 0.0f, 0.0f));
            // Only the limits and the regeneration grow; current stamina and fatigue stay as they
            // were.
            stamina.maxStamina += share->maxStamina * a;
            stamina.maxFatigue += share->maxFatigue * a;
            stamina.regeneration += share->regeneration * a;
        }
    }
    if (const json* section = findMember(d, "statistics")) {
        Statistics& statistics = manager.getOrAdd<Statistics>(entity);
        // Reads the section once per unit so each rolls separately. Three units with strength 1 to
        // 3 may roll 1, 3 and 2: that adds 6, of which 3 goes into above. A rebuild gets three low
        // ends of 1 and then the kept 3, again 6.
        for (int i = 0; i < amount; ++i) {
            if (auto share = readSection(name, "statistics",
                                         [&] { return readStatisticsShare(*section, rolling.draw); })) {
                addStatistics(statistics, share->statistics);
                addAttributeRolls(rolling.above, share->above);
            }
        }
    }
    if (findMember(d, "value")) {
        if (auto value = readSection(name, "value", [&] { return readInt(d, "value"); }))
            manager.getOrAdd<Value>(entity, startingValue()).price += *value * amount;
    }
    const bool isItem = manager.has<Item>(entity);
    // Needs an Item because a newly added light takes its image from there.
    if (const json* section = findMember(d, "light_source"); section && isItem) {
        if (auto share = readSection(name, "light_source", [&] { return readLight(*section); })) {
            if (!manager.has<LightSource>(entity))
                manager.addComponent(entity, LightSource(1, -1.0f, {}, manager.getComponent<Item>(entity).image));
            manager.getComponent<LightSource>(entity).range += share->range * amount;
        }
    }
    if (const json* section = findMember(d, "sight"); section && isItem) {
        if (auto share = readSection(name, "sight", [&] { return readSightSection(*section); })) {
            Sight& sight = manager.getOrAdd<Sight>(entity);
            sight.range += share->range * amount;
            // One ingredient with the flag is enough, whatever the amount, and no other ingredient
            // can switch it off again.
            sight.infravision = sight.infravision || share->infravision.value_or(false);
            sight.ignoreInfraPenalty = sight.ignoreInfraPenalty || share->ignoreInfraPenalty.value_or(false);
            sight.threesixty = sight.threesixty || share->threesixty.value_or(false);
        }
    }
    // A container's weight is left to its definition.
    if (findMember(d, "extra_weight") && !manager.has<Container>(entity)) {
        if (auto extra = readSection(name, "extra_weight", [&] { return readFloat(d, "extra_weight"); })) {
            float& weight = manager.getComponent<Weight>(entity).weight;
            // The floor applies after each ingredient, not once at the end, so order can matter.
            // From 0.5, two units of -0.3 stop at 0.1, and a following 0.2 gives 0.3.
            weight += *extra * a;
            if (weight < kLightestCraftedWeight)
                weight = kLightestCraftedWeight;
        }
    }
    constexpr int kBootsType = 9;
    // A speed sum of exactly 0 adds no Moveable. A new one starts at speed 0 so that only the
    // ingredients' shares count.
    if (itemType == kBootsType && speed != 0.0f) {
        Moveable fresh;
        fresh.speed = 0.0f;
        manager.getOrAdd<Moveable>(entity, fresh).speed += speed;
    }
}

// An item of an older save keeps no rolls, and which of its numbers were rolled cannot be told
// apart. An artifact (its name and quality given by the roll) keeps the numbers it was saved with, as
// the bonuses are the artifact; anything else is rebuilt as before.
bool isUnkeptArtifact(const Manager& manager, int entity, const Craftable& craftable)
{
    constexpr int kArtifactQuality = 4;
    if (craftable.keepsRolls() || !manager.has<Item>(entity) || !manager.has<Name>(entity) ||
        manager.getComponent<Item>(entity).rarity != kArtifactQuality)
        return false;
    const Name& name = manager.getComponent<Name>(entity);
    // The item's current name is compared with the one its definition gives; a difference marks a
    // name that came from the roll.
    const json* given = findMember(EntityDatabase::instance().getDefinitionJson(name.definitionId), "name");
    // With no readable name in the definition there is nothing to compare, and the item counts as
    // an artifact.
    return !given || !given->is_string() || name.name != given->get_ref<const std::string&>();
}

void replayParts(Manager& manager, int entity, const std::string& definition, const std::vector<std::string>& parts)
{
    const auto ignored = [&](const char* why) {
        Kelvane::getLogger("errors.log")->error("Item stats of {}: a rolled part is ignored: {}", definition, why);
    };
    // Parts are stored as JSON text and applied in their kept order. One that fails is logged and
    // the next ones still run.
    for (const std::string& part : parts) {
        try {
            applyArtifactEntry(manager, entity, json::parse(part));
        } catch (const DataReadError& error) {
            ignored(error.what());
        } catch (const json::exception& error) {
            ignored(error.what());
        }
    }
}

void rebuild(Manager& manager, int entity, bool draw)
{
    // An entity that is also an Actor is left alone, even with a Craftable.
    if (!manager.has<Craftable>(entity) || manager.has<Actor>(entity))
        return;
    // Without Item the type is 0, which none of the exclusions below match, so the rebuild goes
    // on.
    const int itemType = manager.has<Item>(entity) ? manager.getComponent<Item>(entity).itemType : 0;
    if (itemType == ItemHelper::kResourceType || itemType == ItemHelper::kStacksLikeResourceType || itemType == 19 ||
        itemType == 20)
        return;
    // A copy: adding components below may move the storage it lives in.
    const Craftable kept = manager.getComponent<Craftable>(entity);
    // Asked only when nothing is drawn; an item being made is always rebuilt.
    if (!draw && isUnkeptArtifact(manager, entity, kept))
        return;
    // Must come before the reset and the ingredients: both can add components, which would then
    // look as if the item had them from the start.
    const PresentAtStart present = startPartsAfresh(manager, entity, kept);
    const std::string definition = manager.has<Name>(entity) ? manager.getComponent<Name>(entity).definitionId : "";
    Rolling rolling{draw};
    resetFromDefinition(manager, entity, definition, EntityDatabase::instance().getDefinitionJson(definition), present,
                        rolling);
    // Runs after the reset, because the shares are added to the definition's numbers.
    for (const auto& [name, amount] : kept.ingredients)
        addIngredient(manager, entity, itemType, name, amount, present, rolling);
    // Written through a fresh lookup, since kept is a copy and a change to it would be lost. The
    // new rolls replace the earlier ones.
    if (draw)
        manager.getComponent<Craftable>(entity).attributeRolls = rolling.above;
    else if (manager.has<Statistics>(entity))
        addAttributes(manager.getComponent<Statistics>(entity), kept.attributeRolls);
    // A kept price replaces the sum of definition and ingredients, so it has to come after both.
    if (kept.price)
        manager.getOrAdd<Value>(entity).price = *kept.price;
    // Last, because the reset would overwrite what the parts give.
    replayParts(manager, entity, definition, kept.rolledParts);
}

} // namespace

namespace ItemHelper {

void recomputeItemStats(Manager& manager, int entity)
{
    rebuild(manager, entity, true);
}

void rebuildItemStats(Manager& manager, int entity)
{
    rebuild(manager, entity, false);
}

} // namespace ItemHelper
