/*
 * Checks the panels for resources and for random resource spawners. Stored definitions must come
 * back unchanged when untouched, even with numbers the boxes cannot show, while typed values are
 * held to the boxes' limits. Layout and Tab order are tested on the panel alone. At the end, typed
 * amounts are saved onto a definition, spawned as an entity and read back from its RandomResource
 * component.
 */
#include "editors/EditorTestSupport.h"

#include <cmath>

#include "components/RandomResource.h"
#include "components/Resource.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "editors/inputs/ResourceInputs.h"
#include "editors/inputs/RowLayout.h"

namespace {

class ResourcePanels : public EditorTest
{
  protected:
    // Builds a complete spawner and lays the given members over it, so that a case names only what
    // differs. The merge replaces arrays whole instead of appending, and a null would remove its
    // key.
    static nlohmann::json spawner(const char* extra)
    {
        nlohmann::json whole =
            nlohmann::json::parse(R"({"entity": ["ed_wolf"], "spawn_at": [], "min_amount": 1,
            "max_amount": 2, "min_distance": 0, "max_distance": 3, "spawn_rolls": 1, "respawn_rate": 10,
            "spawn_chance": 50, "spawn_multiply": 0, "multiply_same": false, "delay_spawn": false})");
        whole.merge_patch(nlohmann::json::parse(extra));
        return {{"random_resource", whole}};
    }
};

TEST_F(ResourcePanels, ResourcesKeepTheirTypeAndFillWhatIsLeftOut)
{
    struct Case
    {
        const char* stored;
        const char* form;
    };
    const Case table[] = {
        {R"({"resource": {"type": 4, "magic_ingredient": 1}})",
         R"({"resource": {"type": 4, "magic_ingredient": 1, "quality": 0, "affix": ""}})"},
        {R"({"resource": {"type": 42, "magic_ingredient": 0, "quality": 3, "affix": "of Embers"}})",
         R"({"resource": {"type": 42, "magic_ingredient": 0, "quality": 3, "affix": "of Embers"}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.stored);
        ResourceInput resource(options);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        // Expected is the full form overlaid with the stored members: the first case gains a
        // quality of 0 and an empty affix, because loading fills in what is left out.
        nlohmann::json untouched = nlohmann::json::parse(row.form);
        untouched.merge_patch(stored);
        EXPECT_EQ(roundTrip(resource, stored), untouched);
        EXPECT_TRUE(sameJson(formOf(resource), row.form));
    }
    ResourceInput fresh(options);
    fresh.resetPanel();
    EXPECT_EQ(formOf(fresh)["resource"]["type"], 4) << "no type 0 here: the first type, never -1";
    // The flag stands for focus arriving from the panel before. With nothing to focus, the call
    // must return false and leave the flag set so that the next panel gets its turn.
    bool pass = true;
    EXPECT_FALSE(fresh.focusNext(pass)) << "no Tab stop";
    EXPECT_TRUE(pass);
}

TEST_F(ResourcePanels, SpawnersKeepNumbersTheirBoxesCannotShow)
{
    struct Case
    {
        const char* name;
        const char* stored;
        const char* form;
    };
    // Each entry is laid over the full spawner. The form differs from the stored value for the
    // repeated entity: three names are stored and two are written, the second "ed_wolf" being
    // dropped.
    const Case table[] = {
        {"as stored", "{}", "{}"},
        {"a chance past the most", R"({"spawn_chance": 150})", R"({"spawn_chance": 150.0})"},
        {"a fraction of a chance", R"({"spawn_chance": 33.7})", R"({"spawn_chance": 33.7})"},
        {"a fraction of a rate", R"({"respawn_rate": 2.6})", R"({"respawn_rate": 2.6})"},
        {"a rate past the most", R"({"respawn_rate": 1e12})", R"({"respawn_rate": 1e12})"},
        {"a multiplier finer than its box", R"({"spawn_multiply": 0.26})", R"({"spawn_multiply": 0.26})"},
        {"a repeated entity", R"({"entity": ["ed_wolf", "ed_corpse", "ed_wolf"]})",
         R"({"entity": ["ed_wolf", "ed_corpse"]})"},
        {"entities no loaded mod has", R"({"spawn_at": ["far_moss"], "delay_spawn": true})",
         R"({"spawn_at": ["far_moss"], "delay_spawn": true})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        RandomResourceInput panel(options);
        const nlohmann::json stored = spawner(row.stored);
        EXPECT_EQ(roundTrip(panel, stored), stored) << "untouched, the stored value stays";
        nlohmann::json form = spawner(row.form);
        // The panel writes its decimals as such.
        for (const char* key : {"respawn_rate", "spawn_chance", "spawn_multiply"})
            form["random_resource"][key] = form["random_resource"][key].get<double>();
        EXPECT_TRUE(sameJson(formOf(panel), form.dump()));
    }
    RandomResourceInput fresh(options);
    fresh.resetPanel();
    // Both amounts start at 1, unlike the other numbers, which start at 0.
    EXPECT_TRUE(sameJson(formOf(fresh), R"({"random_resource": {"entity": [], "spawn_at": [], "min_amount": 1,
        "max_amount": 1, "min_distance": 0, "max_distance": 0, "spawn_rolls": 0, "respawn_rate": 0.0,
        "spawn_chance": 0.0, "spawn_multiply": 0.0, "multiply_same": false, "delay_spawn": false}})"));
}

TEST_F(ResourcePanels, ATypedChanceIsHeldEvenBeforeItsEditEnds)
{
    RandomResourceInput panel(options);
    panel.resetPanel();
    clickOn(panel, panel.spawnChanceBox);
    press(SDLK_DELETE);
    runFrame(panel);
    // Typed without ending the edit, so the box keeps its focus through the save below.
    typeText("500");
    runFrame(panel);
    ASSERT_TRUE(panel.spawnChanceBox.focused);
    // No end of edit has corrected the text yet, so saving must itself bring 500 down to 100.
    EXPECT_EQ(formOf(panel)["random_resource"]["spawn_chance"], 100.0);
}

TEST_F(ResourcePanels, ChosenEntitiesPushTheRowsBelowDown)
{
    const float s = editorScale();
    RandomResourceInput panel(options);
    panel.resetPanel();
    drawPanel(panel);
    const float before = panel.spawnOnBox.bounds.y();
    panel.entitiesBox.setSelectedKeys({"ed_wolf", "ed_corpse", "ed_helm"});
    drawPanel(panel);
    // Three chosen entities add three lines of floor(10 * s) + 4 each. At a scale of 2 that is 24
    // a line, so the box moves down by 72.
    EXPECT_EQ(before - panel.spawnOnBox.bounds.y(), 3.0f * (std::floor(10.0f * s) + 4.0f));

    // Tab: in at "Entities", out after "Multiply Chance" with the flag set.
    bool pass = true;
    EXPECT_TRUE(panel.focusNext(pass));
    EXPECT_TRUE(panel.entitiesBox.focused);
    // Focus is moved by hand from the first box to the last, which spares stepping through those
    // between.
    panel.entitiesBox.focused = false;
    panel.multiplyChanceBox.focused = true;
    // Cleared first, so that only the panel can have set it when focus leaves the last box.
    pass = false;
    EXPECT_FALSE(panel.focusNext(pass));
    EXPECT_TRUE(pass);
}

TEST_F(ResourcePanels, ASpawnedResourceNodeHoldsTheTypedAmounts)
{
    EntityTemplates::instance().start();
    nlohmann::json ring = {{"id", "er_ring"},
                           {"name", "Test Ring"},
                           {"description", ""},
                           {"components", {"name", "random_resource"}}};
    RandomResourceInput panel(options);
    panel.resetPanel();
    // Keys are chosen directly, whereas the numbers below are typed as a user would type them.
    panel.entitiesBox.setSelectedKeys({"ed_corpse"});
    retype(panel, panel.minAmountBox, "2");
    retype(panel, panel.maxAmountBox, "5");
    retype(panel, panel.maxDistanceBox, "4");
    retype(panel, panel.spawnChanceBox, "33.7");
    panel.saveOnto(ring);

    std::map<std::string, nlohmann::json> definitions = registries.entities.definitions();
    // Added to a copy of the present definitions, since the whole map is loaded again.
    definitions["er_ring"] = ring;
    registries.entities.loadDefinitions(definitions);
    Manager manager;
    manager.registerComponents();
    const int spawned = registries.entities.createEntity("er_ring", {2, 3, 0}, manager);
    ASSERT_NE(spawned, 0) << ring.dump();
    const RandomResource& read = manager.getComponent<RandomResource>(spawned);
    EXPECT_EQ(read.entities, (std::vector<std::string>{"ed_corpse"}));
    EXPECT_EQ(read.minAmount, 2);
    EXPECT_EQ(read.maxAmount, 5);
    EXPECT_EQ(read.maxDistance, 4);
    // The typed 33.7 arrives as 34. An edited chance loses its fraction, unlike a stored 33.7 that
    // nobody touches.
    EXPECT_EQ(read.spawnChance, 34.0);
}

} // namespace
