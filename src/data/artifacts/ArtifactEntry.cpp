/*
 * Applies the modifiers of a JSON artifact entry to an item's components. applyArtifactEntry walks
 * a fixed table of keys and hands each value present to its step, which changes a component
 * through the manager. Some steps add the component if the item lacks it, while durability, weight
 * and change_physical leave such an item alone. Most values are added to what the item has, so
 * applying an entry twice counts them twice.
 */
#include "data/artifacts/ArtifactEntry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "components/Armor.h"
#include "components/Durability.h"
#include "components/Moveable.h"
#include "components/Sight.h"
#include "components/Statistics.h"
#include "components/Tool.h"
#include "components/Usable.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// Mod values are added to saved fields; an absurd one saturates instead of overflowing.
void addTo(int& field, std::int64_t amount)
{
    // The sum is formed in 64 bits before clamping: 2147483600 + 100 ends at 2147483647 instead of
    // wrapping.
    field = static_cast<int>(std::clamp<std::int64_t>(field + amount, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

int truncatedInt(float value)
{
    // Converting NaN or an out-of-range float to int is undefined, so these cases are settled
    // before the cast. As a float the upper limit rounds to 2147483648, which is why the
    // comparison includes equality.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The damage types of artifact entries, in the order "damage" is applied.
constexpr std::array<std::pair<std::string_view, int>, 8> artifactDamageTypes{{
    {"acid", 6},
    {"death", 4},
    {"electricity", 3},
    {"fire", 1},
    {"frost", 2},
    {"holy", 7},
    {"physical", 0},
    {"poison", 5},
}};

} // namespace

void applyArtifactStatistics(Kelvane::Manager& manager, int item, const json& statistics)
{
    // The component is added even if all the values turn out to be zero; missing keys add 0.
    Statistics& stats = manager.getOrAdd<Statistics>(item);
    addTo(stats.strength, readInt(statistics, "strength", 0));
    addTo(stats.endurance, readInt(statistics, "endurance", 0));
    addTo(stats.dexterity, readInt(statistics, "dexterity", 0));
    addTo(stats.intelligence, readInt(statistics, "intelligence", 0));
    addTo(stats.willpower, readInt(statistics, "willpower", 0));
}

void applyArtifactDurability(Kelvane::Manager& manager, int item, const json& factor)
{
    if (!manager.has<Durability>(item))
        return;
    Durability& durability = manager.getComponent<Durability>(item);
    // Such an item keeps its current durability as well, since the refill below is skipped too.
    if (durability.unchangeableMaximum)
        return;
    // The factor scales the maximum and the fraction is cut off: 25 * 1.5 = 37.5 becomes 37. The
    // current value is then set from the new maximum, so the item ends up fully repaired.
    durability.maximum =
        truncatedInt(jsonFloat(factor, "durability") * static_cast<float>(durability.maximum));
    durability.current = durability.maximum;
}

void applyArtifactWeight(Kelvane::Manager& manager, int item, const json& factor)
{
    if (manager.has<Weight>(item))
        manager.getComponent<Weight>(item).weight *= jsonFloat(factor, "weight");
}

void applyArtifactResistances(Kelvane::Manager& manager, int item, const json& resistances)
{
    Armor& armor = manager.getOrAdd<Armor>(item);
    // Pairs each key with a pointer into the item's armor, so the named values and "all" go
    // through the same list.
    const std::array<std::pair<std::string_view, int*>, 8> fields{{
        {"acid", &armor.acid},
        {"death", &armor.death},
        {"electricity", &armor.electricity},
        {"fire", &armor.fire},
        {"frost", &armor.frost},
        {"holy", &armor.holy},
        {"physical", &armor.physical},
        {"poison", &armor.poison},
    }};
    for (const auto& [name, field] : fields)
        addTo(*field, readInt(resistances, name, 0));
    // Parry and thorns are not resistances to a damage type.
    const int all = readInt(resistances, "all", 0);
    // Comes on top of the named values: "fire": 5 with "all": 2 adds 7 to fire and 2 to each of
    // the others.
    for (const auto& [name, field] : fields)
        addTo(*field, all);
}

void applyChangePhysical(Kelvane::Manager& manager, int item, const json& damageType)
{
    if (!manager.has<Weapon>(item))
        return;
    const std::string name = jsonText(damageType, "change_physical");
    const auto found = std::find_if(artifactDamageTypes.begin(), artifactDamageTypes.end(),
                                    [&name](const auto& type) { return type.first == name; });
    // An unknown name, or "physical" itself, leaves the weapon as it is.
    if (found == artifactDamageTypes.end() || found->second == 0)
        return;
    // Changes each physical entry in place. The result is not merged with an entry that already
    // has the new type, so a weapon may hold two of one type.
    for (WeaponDamage& damage : manager.getComponent<Weapon>(item).damage) {
        if (damage.damageType == 0)
            damage.damageType = found->second;
    }
}

// Raises each entry of the type, or appends a new one if there is none: 2 to 4 with 1 and 3 added
// becomes 3 to 7.
void addArtifactDamage(Weapon& weapon, int damageType, int minimum, int maximum)
{
    bool found = false;
    for (WeaponDamage& damage : weapon.damage) {
        if (damage.damageType == damageType) {
            addTo(damage.minimum, minimum);
            addTo(damage.maximum, maximum);
            found = true;
        }
    }
    if (!found)
        weapon.damage.push_back({minimum, maximum, damageType});
}

void applyArtifactDamage(Kelvane::Manager& manager, int item, const json& damage)
{
    Weapon& weapon = manager.getOrAdd<Weapon>(item);
    // Goes by the table and not by the JSON, so new damage entries are appended in table order.
    for (const auto& [name, type] : artifactDamageTypes) {
        const json* range = findMember(damage, name);
        if (!range || range->is_null())
            continue;
        const std::vector<int> bounds = readIntList(damage, name);
        if (bounds.size() < 2)
            throw DataReadError(fmt::format("{}: expected [minimum, maximum]", name));
        addArtifactDamage(weapon, type, bounds[0], bounds[1]);
    }
}

void applyArtifactAttackSpeed(Kelvane::Manager& manager, int item, const json& speed)
{
    manager.getOrAdd<Weapon>(item).attackSpeed += jsonFloat(speed, "attack_speed");
}

void applyArtifactMovementSpeed(Kelvane::Manager& manager, int item, const json& speed)
{
    const float value = jsonFloat(speed, "movement_speed");
    if (manager.has<Moveable>(item)) {
        manager.getComponent<Moveable>(item).speed += value;
        return;
    }
    // Set, not added, so whatever speed a new Moveable starts with does not count.
    Moveable moveable;
    moveable.speed = value;
    manager.addComponent(item, moveable);
}

void applyArtifactSight(Kelvane::Manager& manager, int item, const json& sight)
{
    Sight& itemSight = manager.getOrAdd<Sight>(item);
    addTo(itemSight.range, readInt(sight, "sight", 0));
    // A missing key falls back to the item's own value, so an entry without it changes nothing.
    itemSight.ignoreInfraPenalty = readBool(sight, "ignore_infra_penalty", itemSight.ignoreInfraPenalty);
    itemSight.threesixty = readBool(sight, "threesixty", itemSight.threesixty);
}

void applyArtifactTools(Kelvane::Manager& manager, int item, const json& tools)
{
    if (!tools.is_array())
        throw DataReadError(fmt::format("tools: expected an array, found {}", jsonValueText(tools)));
    // Has to be asked before getOrAdd, after which the item has a Tool in either case.
    const bool hadTool = manager.has<Tool>(item);
    std::map<int, int>& qualities = manager.getOrAdd<Tool>(item).qualities;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const auto [type, quality] = withContext(fmt::format("tools[{}]", i), [&] {
            return std::pair{readInt(tools[i], "tool_type"), readInt(tools[i], "quality")};
        });
        // If the item had a tool of quality 2, an entry of 3 raises it to 3. On an item without
        // one, qualities 2 and then 5 for the same type leave 2.
        const auto [entry, added] = qualities.try_emplace(type, quality);
        // A tool the item had takes the better quality; a new one keeps the first of each type.
        if (!added && hadTool && entry->second < quality)
            entry->second = quality;
    }
}

void applyArtifactAbility(Kelvane::Manager& manager, int item, const json& ability)
{
    std::string id = jsonText(ability, "ability");
    // An existing Usable has only its ability replaced; its other fields stay.
    if (manager.has<Usable>(item))
        manager.getComponent<Usable>(item).ability = std::move(id);
    else
        manager.addComponent(item, Usable(std::move(id), "", ""));
}

// Copies a subset of the entry: durability, tools and ability are left out, and null values are
// dropped. With nothing to keep the result is an empty object, not null.
json rebuiltKeysOf(const json& entry)
{
    static constexpr std::array<std::string_view, 8> rebuilt{"statistics",      "weight", "resistances",
                                                            "change_physical", "damage", "attack_speed",
                                                            "movement_speed",  "sight"};
    json kept = json::object();
    for (std::string_view key : rebuilt) {
        const json* value = findMember(entry, key);
        if (value && !value->is_null())
            kept[std::string(key)] = *value;
    }
    return kept;
}

// If a step throws, the changes of the earlier steps remain on the item.
void applyArtifactEntry(Kelvane::Manager& manager, int item, const json& entry)
{
    using Step = void (*)(Kelvane::Manager&, int, const json&);
    // The order matters: change_physical comes before damage, so it converts the physical damage
    // the weapon already had, while physical damage added by the same entry stays physical.
    static constexpr std::array<std::pair<std::string_view, Step>, 11> steps{{
        {"statistics", applyArtifactStatistics},
        {"durability", applyArtifactDurability},
        {"weight", applyArtifactWeight},
        {"resistances", applyArtifactResistances},
        {"change_physical", applyChangePhysical},
        {"damage", applyArtifactDamage},
        {"attack_speed", applyArtifactAttackSpeed},
        {"movement_speed", applyArtifactMovementSpeed},
        {"sight", applyArtifactSight},
        {"tools", applyArtifactTools},
        {"ability", applyArtifactAbility},
    }};
    for (const auto& [key, step] : steps) {
        const json* value = findMember(entry, key);
        // A null value counts as an absent key. The capture `step = step` makes a real variable,
        // because C++17 lambdas cannot capture a structured binding directly.
        if (value && !value->is_null())
            withContext(key, [&, step = step] { step(manager, item, *value); });
    }
}
