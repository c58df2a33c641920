/*
 * Turns the JSON of one entity definition into typed templates and hands them to the shared
 * template store. Work runs in two steps: readDefinitionTemplates fills a DefinitionTemplates
 * through the small readers above it, and storeDefinitionTemplates copies what was filled into the
 * store under the definition's id. An optional left empty marks a key the definition lacks, and
 * the storing step goes by that alone. Reading has no effect on the store, so a throw from a
 * reader costs only the local result. Errors gain their path on the way up, as each level adds its
 * own key or list index.
 */
#include "data/entities/DefinitionTemplates.h"

#include <fmt/format.h>

#include "data/abilities/DamageTypeNames.h"
#include "data/entities/DefinitionRead.h"
#include "data/entities/DefinitionReaders.h"
#include "data/json/JsonRead.h"

namespace {

using nlohmann::json;

// Alpha is fixed at 255 and elements past the third are ignored, so [10, 20, 30, 40] gives red 10,
// green 20, blue 30 and alpha 255. The caller passes the key as `what`, because a fault here is
// named by this function and not by an outer context.
Kelvane::Color readColor(const json& value, std::string_view what)
{
    if (!value.is_array() || value.size() < 3)
        throw DataReadError(std::string(what) + ": expected [red, green, blue], found " +
                            jsonValueText(value));
    return Kelvane::Color(jsonInt(value[0], what), jsonInt(value[1], what), jsonInt(value[2], what), 255);
}

// Runs `read` on each element of the array `key` (none when it is absent), naming the element on error.
template <class Read> void forEachEntry(const json& object, std::string_view key, Read read)
{
    // A null list counts as absent and `read` is not called. Any other value goes on to readArray,
    // so a key of the wrong kind is not taken for an empty list. A failure in the second element
    // of "damage" is reported under "damage[1]".
    const json* list = findMember(object, key);
    if (!list || list->is_null())
        return;
    const json& array = readArray(object, key);
    for (std::size_t i = 0; i < array.size(); ++i)
        withContext(std::string(key) + fmt::format("[{}]", i), [&] { read(array[i]); });
}

// The glyph comes from the "glyph" inside the openable's own data, apart from the glyph at the top
// of the definition. Description, collidable and block_light have no fallback, so an openable
// without one of them fails the whole definition.
Openable readOpenable(const json& data)
{
    Openable openable;
    openable.description = readText(data, "description");
    openable.collidable = readBool(data, "collidable");
    openable.blockLight = readBool(data, "block_light");
    // Optional, as the factory reads it.
    openable.height = readInt(data, "height", 0);
    openable.glyph = readGlyph(data);
    return openable;
}

// The constructor takes ten plain integers by position, here in the alphabetical order of their
// keys. Swapping two would still compile and give one damage type the protection of another, so
// keep this order in step with Armor's constructor. A key left out gives 0.
Armor readArmor(const json& data)
{
    return Armor(readInt(data, "acid", 0), readInt(data, "death", 0), readInt(data, "electricity", 0),
                 readInt(data, "fire", 0), readInt(data, "frost", 0), readInt(data, "holy", 0),
                 readInt(data, "parry", 0), readInt(data, "physical", 0), readInt(data, "poison", 0),
                 readInt(data, "thorns", 0));
}

// Once a definition has a background, its color is required; the noise and movement values fall
// back to 0.
Background readBackground(const json& data)
{
    Background background;
    background.color = readColor(requireMember(data, "color"), "color");
    background.noise = readInt(data, "noise", 0);
    background.noiseIntensity = readInt(data, "noise_intensity", 0);
    background.movementPenalty = readFloat(data, "movement_penalty", 0.0f);
    return background;
}

// Takes the definition's id because the recipe carries it, while the "craftable" data is read
// without it. Time and tools are required. A recipe that names no "magic_slots" gets 1, unlike the
// other numbers here, which fall back to 0.
CraftingRecipe readRecipe(const std::string& id, const json& data)
{
    CraftingRecipe recipe;
    recipe.id = id;
    recipe.time = readFloat(data, "time");
    recipe.tools = readIntList(data, "tools");
    recipe.magicSlots = readInt(data, "magic_slots", 1);
    // Amounts are assigned by id and not added up: two entries for id 3 with amounts 2 and 5 leave
    // 5. The same holds for "resources" below, which is keyed by definition id instead of a
    // number.
    forEachEntry(data, "resource_types", [&](const json& entry) {
        recipe.resourceTypes[readInt(entry, "id")] = readInt(entry, "amount");
    });
    forEachEntry(data, "resources", [&](const json& entry) {
        recipe.resources[readId(entry, "id")] = readInt(entry, "amount");
    });
    recipe.backgrounds = optionalIdList(data, "backgrounds");
    recipe.biomes = readIntList(data, "biomes", {});
    recipe.cooldown = readInt(data, "cooldown", 0);
    return recipe;
}

// Type and magic_ingredient must be given; quality falls back to 0 and affix to an empty text.
Resource readResource(const json& data)
{
    Resource resource;
    resource.type = readInt(data, "type");
    resource.magicIngredient = readInt(data, "magic_ingredient");
    resource.quality = readInt(data, "quality", 0);
    resource.affix = readText(data, "affix", "");
    return resource;
}

// No key here has a fallback, so a spot that lacks one is an error and the definition gives no
// templates at all.
RandomResource readRandomResource(const json& data)
{
    RandomResource spot;
    spot.entities = readIdList(data, "entity");
    spot.minAmount = readInt(data, "min_amount");
    spot.maxAmount = readInt(data, "max_amount");
    spot.minDistance = readInt(data, "min_distance");
    spot.maxDistance = readInt(data, "max_distance");
    spot.spawnRolls = readInt(data, "spawn_rolls");
    spot.respawnRate = readDouble(data, "respawn_rate");
    spot.spawnChance = readDouble(data, "spawn_chance");
    spot.spawnMultiply = readDouble(data, "spawn_multiply");
    spot.spawnAt = readIdList(data, "spawn_at");
    spot.multiplySame = readBool(data, "multiply_same");
    return spot;
}

// Accepts two forms. A bare id, text or number, becomes a table with one entry under
// kAnyDamageCorpse; a list gives one id for each damage type it names. An empty list is valid and
// gives an empty table, which is still stored. The key itself is required, so a definition that
// has "health" must have "corpse" too.
CorpseTable readCorpses(const json& definition)
{
    const json& corpse = requireMember(definition, "corpse");
    if (corpse.is_string() || corpse.is_number())
        return {{kAnyDamageCorpse, jsonId(corpse, "corpse")}};
    if (!corpse.is_array())
        throw DataReadError("corpse: expected a definition id or a list, found " + jsonValueText(corpse));
    CorpseTable table;
    for (std::size_t i = 0; i < corpse.size(); ++i)
        withContext("corpse[" + std::to_string(i) + "]",
                    [&] { table.emplace(readInt(corpse[i], "damage_type"), readId(corpse[i], "id")); });
    return table;
}

Weapon readWeapon(const json& data)
{
    Weapon weapon;
    // Cleared first so that the weapon holds just the damages listed, whatever a new Weapon starts
    // with. A weapon without "damage" therefore ends with none.
    weapon.damage.clear();
    // The damage type's name is turned into its value inside the element's context, so an error
    // there also tells which entry it came from.
    forEachEntry(data, "damage", [&](const json& entry) {
        weapon.damage.push_back({readInt(entry, "dmg_min"), readInt(entry, "dmg_max"),
                                 damageTypeFromName(readText(entry, "dmg_type"))});
    });
    weapon.attackAnimation = readId(data, "attack_animation", "");
    weapon.fragile = readBool(data, "fragile", false);
    weapon.criticalHit = readFloat(data, "critical_hit", 0.0f);
    weapon.hands = readInt(data, "hands");
    weapon.parryBonus = readInt(data, "parry_bonus");
    weapon.hitBonus = readInt(data, "hit_bonus");
    weapon.attackSpeed = readFloat(data, "attack_speed");
    weapon.range = readInt(data, "range");
    weapon.weaponType = readInt(data, "type");
    return weapon;
}

// Allies and enemies are required, as the constructor takes both; behaviors and production may be
// left out.
ArtificialIntelligence readIntelligence(const json& data)
{
    ArtificialIntelligence ai(readIdList(data, "allies"), readIdList(data, "enemies"));
    if (findMember(data, "behaviors")) {
        const std::vector<int> behaviors = readIntList(data, "behaviors");
        ai.behaviors.insert(behaviors.begin(), behaviors.end());
    }
    // The list is a temporary that lives until the loop ends, so its names can be moved out
    // instead of copied.
    for (std::string& name : optionalIdList(data, "allow_production"))
        ai.allowProduction.insert(std::move(name));
    return ai;
}

// Runs `read` when the definition has `key`, with the key's value and the key named on error.
template <class Target, class Read>
void readKey(const json& definition, std::string_view key, std::optional<Target>& target, Read read)
{
    // The target is assigned only after `read` has returned. With the key absent it stays empty,
    // which later tells storeDefinitionTemplates to leave that template alone.
    const json* value = findMember(definition, key);
    if (value)
        target = withContext(key, [&] { return read(*value); });
}

// Reads the first half of the keys. Name and description are the only ones required of each
// definition here; the rest are read when present. The first bad key in the order of these lines
// is the one the error names, as reading stops there.
void readShapeKeys(const std::string& id, const json& definition, DefinitionTemplates& out)
{
    readKey(definition, "producer", out.products, [](const json& data) { return readProductTable(data); });
    out.name = readText(definition, "name");
    out.description = readText(definition, "description");
    readKey(definition, "openable", out.openable, readOpenable);
    readKey(definition, "armor", out.armor, readArmor);
    // Does not go through readKey, since readColor already puts the key's name in its own message.
    if (const json* pixel = findMember(definition, "minimap_pixel"))
        out.minimapColor = readColor(*pixel, "minimap_pixel");
    // readGlyph looks up "glyph" itself, so it is given the whole definition and not the key's
    // value, which is what readKey would pass.
    if (findMember(definition, "glyph"))
        out.glyph = readGlyph(definition);
    readKey(definition, "background", out.background, readBackground);
    readKey(definition, "craftable", out.recipe, [&](const json& data) { return readRecipe(id, data); });
    readKey(definition, "resource", out.resource, readResource);
}

// Reads the second half of the keys, into the same DefinitionTemplates. Several of them, such as
// "value" and "weight", are plain values beside the other keys and not objects, so they are read
// from the definition itself.
void readItemKeys(const json& definition, DefinitionTemplates& out)
{
    readKey(definition, "persona", out.persona, [](const json& data) {
        Persona persona;
        persona.occupation = readId(data, "occupation");
        return persona;
    });
    if (findMember(definition, "value")) {
        out.value.emplace();
        out.value->price = readInt(definition, "value");
    }
    // "extra_weight" sits beside "weight" and counts only when "weight" is there; alone it is
    // ignored.
    if (findMember(definition, "weight")) {
        out.weight.emplace();
        out.weight->weight = readFloat(definition, "weight");
        out.weight->extraWeight = readFloat(definition, "extra_weight", 0.0f);
    }
    readKey(definition, "random_resource", out.randomResource, readRandomResource);
    // Ground has no health, yet damage can still turn it into something else (grass burning to ash).
    if (findMember(definition, "health") || findMember(definition, "corpse"))
        out.corpses = readCorpses(definition);
    // The two lists are independent. One that is absent leaves its optional empty, while one given
    // as [] is set to an empty list and does replace what the store held.
    if (const json* equipment = findMember(definition, "equipment")) {
        withContext("equipment", [&] {
            if (findMember(*equipment, "disabled_slots"))
                out.disabledSlots = readIntList(*equipment, "disabled_slots");
            if (findMember(*equipment, "custom_slots"))
                out.customSlots = readIdList(*equipment, "custom_slots");
        });
    }
    readKey(definition, "weapon", out.weapon, readWeapon);
    readKey(definition, "artificial_intelligence", out.intelligence, readIntelligence);
    if (findMember(definition, "dialogues")) {
        out.dialogue.emplace();
        out.dialogue->dialogueIds = readIdList(definition, "dialogues");
    }
    // Keeps just the ids of skills and milestones, either of which may be left out.
    readKey(definition, "skills", out.skills, [](const json& data) {
        return SkillsTemplate{optionalIdList(data, "skills"), optionalIdList(data, "milestones")};
    });
    readKey(definition, "item", out.itemType, [](const json& data) { return readInt(data, "type"); });
}

// Tests whether a value is present, not what it is, so an item type of 0 or an empty corpse table
// is still stored. Nothing is called for an empty optional, and nothing is cleared.
template <class T, class Set> void storeIf(const std::optional<T>& value, Set set)
{
    if (value)
        set(*value);
}

} // namespace

// Both halves fill one local object that is returned only when complete.
DefinitionTemplates readDefinitionTemplates(const std::string& id, const nlohmann::json& definition)
{
    DefinitionTemplates templates;
    readShapeKeys(id, definition, templates);
    readItemKeys(definition, templates);
    return templates;
}

// Name and description are stored without a test because reading requires them. A new field in
// DefinitionTemplates needs a line here as well as in a reader, or it is read and then dropped.
void storeDefinitionTemplates(const std::string& id, const DefinitionTemplates& t, EntityTemplates& store)
{
    storeIf(t.products, [&](const ProductTable& v) { store.setProductTable(id, v); });
    store.setName(id, t.name);
    store.setDescription(id, t.description);
    storeIf(t.openable, [&](const Openable& v) { store.setOpenable(id, v); });
    storeIf(t.armor, [&](const Armor& v) { store.setArmor(id, v); });
    storeIf(t.minimapColor, [&](Kelvane::Color v) { store.setMinimapColor(id, v); });
    storeIf(t.glyph, [&](const Glyph& v) { store.setGlyph(id, v); });
    storeIf(t.background, [&](const Background& v) { store.setBackground(id, v); });
    storeIf(t.recipe, [&](const CraftingRecipe& v) { store.setCraftable(id, v); });
    storeIf(t.resource, [&](const Resource& v) { store.setResource(id, v); });
    storeIf(t.persona, [&](const Persona& v) { store.setPersona(id, v); });
    storeIf(t.value, [&](const Value& v) { store.setValue(id, v); });
    storeIf(t.weight, [&](const Weight& v) { store.setWeight(id, v); });
    storeIf(t.randomResource, [&](const RandomResource& v) { store.setRandomResource(id, v); });
    storeIf(t.corpses, [&](const CorpseTable& v) { store.setCorpses(id, v); });
    storeIf(t.disabledSlots, [&](const std::vector<int>& v) { store.setDisabledSlots(id, v); });
    storeIf(t.customSlots, [&](const std::vector<std::string>& v) { store.setCustomSlots(id, v); });
    storeIf(t.weapon, [&](const Weapon& v) { store.setWeapon(id, v); });
    storeIf(t.intelligence, [&](const ArtificialIntelligence& v) { store.setArtificialIntelligence(id, v); });
    storeIf(t.dialogue, [&](const Dialogue& v) { store.setDialogue(id, v); });
    storeIf(t.skills, [&](const SkillsTemplate& v) { store.setSkills(id, v); });
    storeIf(t.itemType, [&](int v) { store.setItemType(id, v); });
}
