/*
 * Rewrites one parsed entity definition in place so that its numeric references become decimal
 * text. The entry function at the end looks up each section that can hold references and hands it
 * to the helper for that section's shape. One Migration object travels through all of them and
 * collects whether anything changed. Shape errors leave as exceptions, and by then the sections
 * handled earlier are already rewritten.
 */
#include "data/mods/EntityIdMigration.h"

#include <string>
#include <string_view>

#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

// Tracks whether a pass over a definition changed anything, and the key path for error texts.
class Migration
{
  public:
    // Set by the two rewriting methods and never reset, so one object serves one definition.
    bool changed = false;

    void number(json& value, const std::string& where)
    {
        // Text, null and other kinds pass through untouched, which is what makes a second run over
        // the same definition do nothing.
        if (!value.is_number())
            return;
        // 12 becomes "12" and 12.7 becomes "12"; a number outside 32 bits throws with `where` in
        // the message.
        value = std::to_string(jsonInt(value, where));
        changed = true;
    }

    void placeholder(json& value)
    {
        // Compares text only, so a numeric -1 gets past this unless number() has turned it into
        // "-1" first.
        if (value.is_string() && value.get<std::string>() == "-1") {
            value = "";
            changed = true;
        }
    }

    // `object`[key], when present.
    json* member(json& object, std::string_view key)
    {
        // Null stands both for a missing key and for a parent that is no object, so callers treat
        // either as a section that is not there. A pointer that is returned points into the
        // definition itself: writing through it changes the document.
        if (!object.is_object())
            return nullptr;
        auto found = object.find(key);
        return found != object.end() ? &*found : nullptr;
    }

    json& array(json& value, const std::string& where)
    {
        // Unlike a missing key, a list of the wrong shape is an error and ends the migration.
        if (!value.is_array())
            throw DataReadError(where + ": expected an array, found " + jsonValueText(value));
        return value;
    }

    void elements(json& list, const std::string& where)
    {
        json& items = array(list, where);
        for (std::size_t i = 0; i < items.size(); ++i)
            number(items[i], where + "[" + std::to_string(i) + "]");
    }

    void elementIds(json& list, const std::string& where)
    {
        json& items = array(list, where);
        for (std::size_t i = 0; i < items.size(); ++i) {
            // The index goes into the path, so an error names the exact element, such as
            // "craftable.resources[2].id".
            const std::string at = where + "[" + std::to_string(i) + "]";
            if (!items[i].is_object())
                throw DataReadError(at + ": expected an object, found " + jsonValueText(items[i]));
            // An element without an "id" is accepted and left as it is.
            if (json* id = member(items[i], "id"))
                number(*id, at + ".id");
        }
    }
};

void migrateCraftable(Migration& m, json& craftable)
{
    if (json* resources = m.member(craftable, "resources"))
        m.elementIds(*resources, "craftable.resources");
    if (json* backgrounds = m.member(craftable, "backgrounds"))
        m.elements(*backgrounds, "craftable.backgrounds");
}

void migrateCorpse(Migration& m, json& corpse)
{
    // The key takes two forms: a list of objects with ids, or one bare reference.
    if (corpse.is_array())
        m.elementIds(corpse, "corpse");
    else
        m.number(corpse, "corpse");
}

void migrateUsable(Migration& m, json& usable)
{
    // A numeric -1 is the same placeholder; turned into text first, it is emptied in the same pass, so
    // a migrated file has nothing left to change on the next load.
    if (json* recipe = m.member(usable, "recipe")) {
        m.number(*recipe, "usable.recipe");
        m.placeholder(*recipe);
    }
    if (json* ability = m.member(usable, "ability"))
        m.placeholder(*ability);
}

void migrateEquipment(Migration& m, json& equipment)
{
    if (!equipment.is_object())
        return;
    for (auto& [slot, items] : equipment.items()) {
        // These two keys are passed over, so what they hold is neither converted nor checked;
        // under each other key elementIds demands an array of objects.
        if (slot != "disabled_slots" && slot != "custom_slots")
            m.elementIds(items, "equipment." + slot);
    }
}

void migrateProducer(Migration& m, json& producer)
{
    json* products = m.member(producer, "products");
    // Products that are not an object are skipped without an error, while a list inside them that
    // is not an array throws.
    if (!products || !products->is_object())
        return;
    for (auto& [key, list] : products->items())
        m.elementIds(list, "producer.products." + key);
}

void migrateRandomResource(Migration& m, json& resource)
{
    // Here the list elements are the references themselves, not objects with an "id".
    for (const char* key : {"entity", "spawn_at"}) {
        if (json* list = m.member(resource, key))
            m.elements(*list, std::string("random_resource.") + key);
    }
}

} // namespace

bool migrateEntityIds(json& definition)
{
    Migration m;
    if (json* id = m.member(definition, "id"))
        m.number(*id, "id");
    if (json* craftable = m.member(definition, "craftable"))
        migrateCraftable(m, *craftable);
    if (json* corpse = m.member(definition, "corpse"))
        migrateCorpse(m, *corpse);
    if (json* usable = m.member(definition, "usable"))
        migrateUsable(m, *usable);
    if (json* liquid = m.member(definition, "transform_liquid")) {
        if (json* index = m.member(*liquid, "swap_to_index"))
            m.number(*index, "transform_liquid.swap_to_index");
    }
    if (json* connector = m.member(definition, "map_connector")) {
        if (json* opposite = m.member(*connector, "opposite_connector"))
            m.number(*opposite, "map_connector.opposite_connector");
    }
    if (json* equipment = m.member(definition, "equipment"))
        migrateEquipment(m, *equipment);
    if (json* producer = m.member(definition, "producer"))
        migrateProducer(m, *producer);
    if (json* resource = m.member(definition, "random_resource"))
        migrateRandomResource(m, *resource);
    return m.changed;
}
