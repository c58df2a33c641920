/*
 * Runs migrateEntityIds on small entity definitions, which it changes in place, turning numeric
 * references to other definitions into texts. One table pairs each definition with its expected
 * result, the other pairs malformed definitions with the key the error has to name. Both go
 * through JSON texts, so a new case is one more row.
 */
#include "data/mods/EntityIdMigration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/json/JsonRead.h"

using nlohmann::json;
using testing::HasSubstr;

namespace {

struct MigrationCase
{
    const char* name;
    const char* before;
    const char* after;
    // The expected return value: true when the migration altered anything, false when the
    // definition was already in the new form.
    bool changed;
};

} // namespace

TEST(EntityIdMigration, NumericReferencesBecomeTextsAndPlaceholdersEmpty)
{
    // Not every number is a reference. In the row with recipe -1 and ability 4, the recipe becomes
    // an empty text while the ability stays the number 4. Likewise the numbers in disabled_slots,
    // amount and damage_type keep their type.
    const MigrationCase cases[] = {
        {"integer id", R"({"id": 12})", R"({"id": "12"})", true},
        {"fraction cut toward zero", R"({"id": 7.9})", R"({"id": "7"})", true},
        {"negative id", R"({"id": -3})", R"({"id": "-3"})", true},
        {"text ids stay", R"({"id": "core_2_Wolf", "corpse": "core_2_Bones"})",
         R"({"id": "core_2_Wolf", "corpse": "core_2_Bones"})", false},
        {"a boolean is no reference", R"({"id": true})", R"({"id": true})", false},
        {"usable placeholders", R"({"usable": {"recipe": "-1", "ability": "-1"}})",
         R"({"usable": {"recipe": "", "ability": ""}})", true},
        {"numeric placeholder recipe, numeric ability kept", R"({"usable": {"recipe": -1, "ability": 4}})",
         R"({"usable": {"recipe": "", "ability": 4}})", true},
        {"missing sub-keys stay missing", R"({"usable": {}, "craftable": {}, "producer": {}})",
         R"({"usable": {}, "craftable": {}, "producer": {}})", false},
        {"craftable", R"({"craftable": {"resources": [{"id": 5, "amount": 2}], "backgrounds": [3, "x"]}})",
         R"({"craftable": {"resources": [{"id": "5", "amount": 2}], "backgrounds": ["3", "x"]}})", true},
        {"corpse list", R"({"corpse": [{"id": 9, "damage_type": 1}]})",
         R"({"corpse": [{"id": "9", "damage_type": 1}]})", true},
        {"corpse value", R"({"corpse": 9})", R"({"corpse": "9"})", true},
        {"liquid and connector",
         R"({"transform_liquid": {"swap_to_index": 2}, "map_connector": {"opposite_connector": 8}})",
         R"({"transform_liquid": {"swap_to_index": "2"}, "map_connector": {"opposite_connector": "8"}})",
         true},
        {"equipment slots but not the slot lists",
         R"({"equipment": {"hand": [{"id": 1}], "disabled_slots": [2], "custom_slots": ["a"]}})",
         R"({"equipment": {"hand": [{"id": "1"}], "disabled_slots": [2], "custom_slots": ["a"]}})", true},
        {"producer products", R"({"producer": {"products": {"bread": [{"id": 4, "amount": 1}]}}})",
         R"({"producer": {"products": {"bread": [{"id": "4", "amount": 1}]}}})", true},
        {"random resource", R"({"random_resource": {"entity": [1, "b"], "spawn_at": [2]}})",
         R"({"random_resource": {"entity": ["1", "b"], "spawn_at": ["2"]}})", true},
    };
    for (const MigrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        json definition = json::parse(c.before);
        EXPECT_EQ(migrateEntityIds(definition), c.changed);
        // Parsed values are compared, so spacing and key order in the rows do not matter.
        EXPECT_EQ(definition, json::parse(c.after));
        // Runs again on the result of the first call. A true here would mean that a definition
        // counts as changed on every load.
        EXPECT_FALSE(migrateEntityIds(definition)) << "a migrated definition has nothing left to change";
    }
}

TEST(EntityIdMigration, ReferencesOfTheWrongShapeNameTheirKey)
{
    // The key is a path with dots between names and an index for list elements: a 7 where an
    // object belongs is reported as craftable.resources[0]. The last row has the right shape, but
    // 5000000000 is beyond 2147483647, the largest 32-bit integer.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"equipment": {"hand": 5}})", "equipment.hand"},
        {R"({"producer": {"products": {"bread": {"id": 4}}}})", "producer.products.bread"},
        {R"({"craftable": {"resources": [7]}})", "craftable.resources[0]"},
        {R"({"id": 5000000000})", "id"},
    };
    for (const auto& [text, key] : cases) {
        json definition = json::parse(text);
        // Caught by hand because the message has to be examined; an exception of another type
        // leaves the test and fails it.
        try {
            migrateEntityIds(definition);
            ADD_FAILURE() << text << " was accepted";
        } catch (const DataReadError& error) {
            EXPECT_THAT(error.what(), HasSubstr(key)) << text;
        }
    }
}
