/*
 * Tests the panels for producers, containers and usable items, from stored JSON through the panel
 * and back. Two results are kept apart: the panel's own form, which saveJson writes into an empty
 * object, and the stored definition, which must survive unchanged where nothing was edited.
 * Further tests cover choices still missing, definitions refused on load, and the card drawn for a
 * highlighted ability. The last one carries a typed capacity on into a spawned entity's Container.
 */
#include "editors/EditorTestSupport.h"

#include "components/Container.h"
#include "data/entities/EntityTemplates.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "editors/inputs/ProductionInputs.h"

namespace {

class ProductionPanels : public EditorTest
{
};

TEST_F(ProductionPanels, ProductsGatherUnderTheirActionInRowOrder)
{
    struct Case
    {
        const char* name;
        const char* stored;
        // The panel's own form of the same definition.
        const char* form;
    };
    // Products are grouped under their action's key. A lone object such as the one under "p1" is
    // accepted on load but comes out as a list of one in the form, and a "delay_on_use" of 0 is
    // left out while 9 is kept.
    const Case table[] = {
        {"no products", R"({"producer": {"products": null, "time": 30}})",
         R"({"producer": {"products": null, "time": 30}})"},
        {"one entry on its own becomes a list",
         R"({"producer": {"products": {"p1": {"id": "ed_wolf", "amount": [1, 2], "percent_chance": 50}}, "time": 3}})",
         R"({"producer": {"products": {"p1": [{"id": "ed_wolf", "amount": [1, 2], "percent_chance": 50}]}, "time": 3}})"},
        {"two of one action keep their order, a delay of 0 is not written",
         R"({"producer": {"products": {"p1": [{"id": "ed_wolf", "amount": [2, 4], "percent_chance": 100},
             {"id": "ed_corpse", "amount": [1, 1], "percent_chance": 40}]}, "time": 720, "delay_on_use": 0}})",
         R"({"producer": {"products": {"p1": [{"id": "ed_wolf", "amount": [2, 4], "percent_chance": 100},
             {"id": "ed_corpse", "amount": [1, 1], "percent_chance": 40}]}, "time": 720}})"},
        {"actions and entities no loaded mod has, and a delay",
         R"({"producer": {"products": {"11": [{"id": "far_turnip", "amount": [2, 4], "percent_chance": 100}]}, "time": 5, "delay_on_use": 9}})",
         R"({"producer": {"products": {"11": [{"id": "far_turnip", "amount": [2, 4], "percent_chance": 100}]}, "time": 5, "delay_on_use": 9}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        ProducerInput producer(options);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        // This call also leaves the panel loaded with the stored value, which the saveJson below
        // relies on.
        EXPECT_EQ(roundTrip(producer, stored), stored) << "untouched, the stored value stays";
        nlohmann::json saved = nlohmann::json::object();
        producer.saveJson(saved);
        EXPECT_TRUE(sameJson(saved, row.form));
        // An action or entity that no loaded mod has still counts as chosen; only an empty choice
        // is reported.
        EXPECT_TRUE(producer.missingChoices().empty());
    }
}

TEST_F(ProductionPanels, AnEditedLoneProductIsSavedAsAList)
{
    ProducerInput producer(options);
    nlohmann::json stored = nlohmann::json::parse(
        R"({"producer": {"products": {"p1": {"id": "ed_wolf", "amount": [1, 2], "percent_chance": 50}}, "time": 3}})");
    producer.resetPanel();
    producer.loadDefinition(stored);
    clickOn(producer, producer.products.rows[0].chanceBox);
    // The box is not emptied first, so the 7 meets the stored 50. That is why the check below asks
    // only for a changed number, not for a certain one.
    typeInto(producer, "7");
    producer.saveOnto(stored);
    const nlohmann::json& products = stored["producer"]["products"]["p1"];
    // Must stop the test on failure, since the checks after it index the value as an array.
    ASSERT_TRUE(products.is_array()) << stored.dump();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0]["id"], "ed_wolf");
    EXPECT_NE(products[0]["percent_chance"], 50);
    EXPECT_EQ(stored["producer"]["time"], 3) << "not edited, so kept as stored";
}

TEST_F(ProductionPanels, AProductWithoutItsActionIsNamedAndNotWritten)
{
    ProducerInput producer(options);
    // A new row has no action yet. The load further down reaches the same state by another way,
    // with "" as the action's key.
    producer.products.addRow();
    runFrame(producer);
    EXPECT_EQ(producer.missingChoices(), std::vector<std::string>{"Produces: Action"});
    producer.loadJson(nlohmann::json::parse(
        R"({"producer": {"products": {"": [{"id": "ed_wolf", "amount": [1, 1], "percent_chance": 5}]}, "time": 1}})"));
    EXPECT_EQ(producer.missingChoices(), std::vector<std::string>{"Produces: Action"}) << "an empty action is none";
    nlohmann::json saved = nlohmann::json::object();
    producer.saveJson(saved);
    // The only row has no action to be filed under, so no group is left and the products become
    // null rather than an empty object.
    EXPECT_TRUE(sameJson(saved, R"({"producer": {"products": null, "time": 1}})"));
}

TEST_F(ProductionPanels, MalformedProductsAreRefusedByName)
{
    // The second text must appear in the error message. The first entry has a list where an object
    // keyed by action belongs, the second an amount with one number instead of two.
    const std::pair<const char*, const char*> table[] = {
        {R"({"producer": {"products": [1], "time": 1}})", "producer.products"},
        {R"({"producer": {"products": {"p1": [{"id": "ed_wolf", "amount": [1], "percent_chance": 5}]}, "time": 1}})",
         "amount"},
    };
    for (const auto& [stored, named] : table) {
        SCOPED_TRACE(stored);
        ProducerInput producer(options);
        try {
            producer.loadDefinition(nlohmann::json::parse(stored));
            // Reached only when the load did not throw, which is the failure this test looks for.
            ADD_FAILURE() << "loaded";
        } catch (const DataReadError& error) {
            EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
        }
    }
}

TEST_F(ProductionPanels, ContainersKeepTheirTypeAndCapacity)
{
    for (const char* stored : {R"({"container": {"type": 0, "capacity": 0}})", R"({"container": {"type": 3, "capacity": 30}})",
                               R"({"container": {"type": 7, "capacity": 5}})"}) {
        SCOPED_TRACE(stored);
        ContainerInput container;
        container.resetPanel();
        container.loadDefinition(nlohmann::json::parse(stored));
        nlohmann::json saved = nlohmann::json::object();
        container.saveJson(saved);
        EXPECT_TRUE(sameJson(saved, stored));
    }
    // Neither reset nor loaded: the defaults set on construction must already make a complete
    // container.
    ContainerInput fresh;
    nlohmann::json saved = nlohmann::json::object();
    fresh.saveJson(saved);
    EXPECT_TRUE(sameJson(saved, R"({"container": {"type": 0, "capacity": 0}})"));
}

TEST_F(ProductionPanels, UsesWriteTheSkillOnlyWhenChosen)
{
    struct Case
    {
        const char* stored;
        const char* form;
    };
    const Case table[] = {
        {R"({"usable": {}})", R"({"usable": {"ability": "", "recipe": ""}})"},
        {R"({"usable": {"ability": "a2", "recipe": "", "skill_p": "s1"}})",
         R"({"usable": {"ability": "a2", "recipe": "", "skill_p": "s1"}})"},
        {R"({"usable": {"ability": "far_purge", "recipe": "far_recipe", "skill_p": ""}})",
         R"({"usable": {"ability": "far_purge", "recipe": "far_recipe"}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.stored);
        UsableInput usable(options);
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        // The expected result is the form with the stored members laid over it. For an empty
        // "usable" that adds both empty texts; in the last case the stored empty "skill_p" stays,
        // although the form leaves it out.
        nlohmann::json untouched = nlohmann::json::parse(row.form);
        untouched.merge_patch(stored);
        EXPECT_EQ(roundTrip(usable, stored), untouched);
        nlohmann::json saved = nlohmann::json::object();
        usable.saveJson(saved);
        EXPECT_TRUE(sameJson(saved, row.form));
    }
}

TEST_F(ProductionPanels, TheAbilityCardShowsOnlyForAHighlightedAbility)
{
    // The card stands above everything else the panel draws.
    const auto cardQuads = [this] {
        // Each comparison adds 0 or 1, so this counts the quads with a depth from 199 up to, but
        // not including, 200.
        std::size_t found = 0;
        for (const Kelvane::QueuedQuad& quad : renderer.queuedQuads())
            found += quad.depth >= 199.0f && quad.depth < 200.0f;
        return found;
    };
    UsableInput usable(options);
    // Emptied before each counted draw; quads left from an earlier draw would be counted again.
    clearQueue();
    drawPanel(usable);
    EXPECT_EQ(cardQuads(), 0u) << "closed";
    clickOn(usable, usable.abilityBox);
    ASSERT_TRUE(usable.abilityBox.focused);
    // Set by hand so that the open list has no highlighted entry, whatever the click did.
    usable.abilityBox.highlighted = -1;
    clearQueue();
    drawPanel(usable);
    EXPECT_EQ(cardQuads(), 0u) << "open, nothing highlighted";
    usable.abilityBox.highlighted = 1;
    clearQueue();
    drawPanel(usable);
    EXPECT_EQ(usable.abilityBox.highlightedKey(), "a2");
    EXPECT_GT(cardQuads(), 0u) << "open on an ability";
}

TEST_F(ProductionPanels, ASpawnedChestHoldsTheTypedCapacity)
{
    EntityTemplates::instance().start();
    // The braces around the two component names make an array, because nlohmann::json builds an
    // object only from a list of key and value pairs.
    nlohmann::json chest = {{"id", "ep_chest"}, {"name", "Test Chest"}, {"description", ""},
                            {"components", {"name", "container"}}};
    ContainerInput container;
    container.resetPanel();
    container.typeBox.selectById(3);
    clickOn(container, container.capacityBox);
    // Delete empties the box, and the frame after it lets the panel take the key before the new
    // digits arrive.
    press(SDLK_DELETE);
    runFrame(container);
    typeInto(container, "24");
    container.saveOnto(chest);

    // The chest is added to a copy of all present definitions and the whole map is loaded again,
    // so the others are still handed over.
    std::map<std::string, nlohmann::json> definitions = registries.entities.definitions();
    definitions["ep_chest"] = chest;
    registries.entities.loadDefinitions(definitions);
    Manager manager;
    manager.registerComponents();
    // Components are registered before the entity is created; an id of 0 means that creation
    // failed.
    const int spawned = registries.entities.createEntity("ep_chest", {2, 3, 0}, manager);
    ASSERT_NE(spawned, 0) << chest.dump();
    EXPECT_EQ(manager.getComponent<Container>(spawned).capacity, 24);
    EXPECT_EQ(manager.getComponent<Container>(spawned).kind, 3);
}

} // namespace
