/*
 * Checks the panels for lights, liquid sources, liquid transformers and damage areas by loading a
 * stored definition into a panel and comparing what the panel writes back. A table drives the main
 * test, which looks at both the untouched round trip and the form the panel builds by itself.
 * Further tests cover the values after a reset, the order in which Tab visits the damage boxes,
 * and an entity created from a definition that a panel has saved. The panels that take the
 * fixture's options are built inside the tests, since those options belong to the running fixture.
 */
#include "editors/EditorTestSupport.h"

#include <functional>
#include <memory>

#include "components/LiquidSource.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "editors/inputs/AreaInputs.h"

namespace {

class AreaPanels : public EditorTest
{
};

// A row gives two expectations because the two ways of writing differ. Saving over the stored
// definition must keep what the panel did not change, while the panel's own form holds just the
// keys it writes itself. In the first row the fuel list [16, 17] survives the round trip but is
// absent from the form.
TEST_F(AreaPanels, EachPanelSavesBackAsStoredAndInItsOwnForm)
{
    struct Case
    {
        const char* name;
        // A factory rather than a finished panel, so that a row starts with a fresh one and
        // nothing loaded by an earlier row carries over.
        std::function<std::unique_ptr<BaseEntityInput>()> make;
        const char* stored;
        const char* form;
    };
    const auto light = [] { return std::make_unique<LightSourceInput>(); };
    const auto liquid = [] { return std::make_unique<LiquidSourceInput>(); };
    // The lambda captures the fixture because the panel's constructor takes its options; the light
    // and liquid panels need none.
    const auto transform = [this] { return std::make_unique<TransformLiquidInput>(options); };
    const auto applier = [this] { return std::make_unique<DamageApplierInput>(options); };
    // Some rows hold values the panel has no entry for, such as liquid type 42 or the swap
    // "far_cask"; they must come back unchanged rather than fall to a default. A false
    // base_liquid_cover stays when it was stored, yet the form leaves it out.
    const Case table[] = {
        {"a light's picture stays inside it", light,
         R"({"light_source": {"range": 6, "finish": 480, "fuel": [16, 17], "lit_image": 12}})",
         R"({"light_source": {"range": 6, "finish": 480, "lit_image": 12}})"},
        {"a light without its picture", light, R"({"light_source": {"range": 2, "finish": -1}})",
         R"({"light_source": {"range": 2, "finish": -1}})"},
        {"milk", liquid, R"({"liquid_source": {"type": 7, "limit": 10}})",
         R"({"liquid_source": {"type": 7, "limit": 10}})"},
        {"a liquid past the known ones", liquid,
         R"({"liquid_source": {"type": 42, "limit": 1, "base_liquid_cover": true}})",
         R"({"liquid_source": {"type": 42, "limit": 1, "base_liquid_cover": true}})"},
        {"no cover is not written", liquid,
         R"({"liquid_source": {"type": 1, "limit": 1, "base_liquid_cover": false}})",
         R"({"liquid_source": {"type": 1, "limit": 1}})"},
        {"no swap chosen", transform, R"({"transform_liquid": {"swap_to_index": "", "liquid_limit": 20}})",
         R"({"transform_liquid": {"swap_to_index": "", "liquid_limit": 20}})"},
        {"a swap no loaded mod has", transform,
         R"({"transform_liquid": {"swap_to_index": "far_cask", "liquid_limit": 2}})",
         R"({"transform_liquid": {"swap_to_index": "far_cask", "liquid_limit": 2}})"},
        {"a duration finer than its box shows is kept", applier,
         R"({"damage_applier": {"dmg_min": 1, "dmg_max": 2, "dmg_type": "fire", "duration": 1.234, "tick": 0,
             "dmg_animation": "slash", "break_on_entry": true}})",
         R"({"damage_applier": {"dmg_min": 1, "dmg_max": 2, "dmg_type": "fire", "duration": 1.234, "tick": 0.0,
             "dmg_animation": "slash", "break_on_entry": true}})"},
        {"an animation no loaded mod has", applier,
         R"({"damage_applier": {"dmg_min": 0, "dmg_max": 0, "dmg_type": "physical", "duration": 2.0, "tick": 2.0,
             "dmg_animation": "120", "break_on_entry": false}})",
         R"({"damage_applier": {"dmg_min": 0, "dmg_max": 0, "dmg_type": "physical", "duration": 2.0, "tick": 2.0,
             "dmg_animation": "120", "break_on_entry": false}})"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<BaseEntityInput> panel = row.make();
        const nlohmann::json stored = nlohmann::json::parse(row.stored);
        // The round trip goes first because it loads the stored value that the form on the next
        // line is then built from.
        EXPECT_EQ(roundTrip(*panel, stored), stored) << "untouched, the stored value stays";
        EXPECT_TRUE(sameJson(formOf(*panel), row.form));
    }
}

// After a reset a light's finish is -1, not 0, and the optional keys lit_image and
// base_liquid_cover are left out altogether.
TEST_F(AreaPanels, ResetFormsAndTheMilkName)
{
    LightSourceInput light;
    light.resetPanel();
    EXPECT_TRUE(sameJson(formOf(light), R"({"light_source": {"range": 0, "finish": -1}})"));
    LiquidSourceInput liquid;
    liquid.resetPanel();
    EXPECT_TRUE(sameJson(formOf(liquid), R"({"liquid_source": {"type": 0, "limit": 0}})"));
    // The type box shows a name for a known number: 7 is loaded and the box reads "Milk".
    liquid.loadDefinition(nlohmann::json::parse(R"({"liquid_source": {"type": 7, "limit": 0}})"));
    EXPECT_EQ(liquid.typeBox.text, "Milk");
    DamageApplierInput applier(options);
    applier.resetPanel();
    EXPECT_TRUE(
        sameJson(formOf(applier), R"({"damage_applier": {"dmg_min": 0, "dmg_max": 0, "dmg_type": "physical",
        "duration": 0.0, "tick": 0.0, "dmg_animation": "", "break_on_entry": false}})"));
}

TEST_F(AreaPanels, TabRunsThroughTheDamageAreaAndOut)
{
    DamageApplierInput applier(options);
    applier.resetPanel();
    drawPanel(applier);
    const std::vector<Kelvane::InputBox*> chain{&applier.damage.minimumBox, &applier.damage.maximumBox,
                                                &applier.damage.typeBox,    &applier.durationBox,
                                                &applier.tickBox,           &applier.animationBox};
    // The flag goes in and out of focusNext. True on entry asks for the first box; afterwards the
    // focused box gives the focus up to its follower, so the loop clears the flag after its first
    // round.
    bool pass = true;
    for (Kelvane::InputBox* box : chain) {
        ASSERT_TRUE(applier.focusNext(pass));
        EXPECT_TRUE(box->focused);
        pass = false;
    }
    // With the last box focused there is no follower: the call returns false and raises the flag
    // again, which lets a following panel take the focus at its first box.
    EXPECT_FALSE(applier.focusNext(pass));
    EXPECT_TRUE(pass) << "out of the panel with the flag set";
}

// Follows an edit through to the game's component: the limit goes from 3 to 9 in the box, is
// saved, and arrives as the amount, while the untouched type 42 passes through unchanged.
TEST_F(AreaPanels, ASpawnedLiquidSourceHoldsItsKeptType)
{
    EntityTemplates::instance().start();
    nlohmann::json pool = {{"id", "ea_pool"},
                           {"name", "Test Pool"},
                           {"description", ""},
                           {"components", {"name", "liquid_source"}},
                           {"liquid_source", {{"type", 42}, {"limit", 3}}}};
    LiquidSourceInput liquid;
    liquid.resetPanel();
    liquid.loadDefinition(pool);
    liquid.limitBox.text = "9";
    liquid.saveOnto(pool);
    // The pool is added to a copy of the current definitions, so the map loaded next still holds
    // the others.
    std::map<std::string, nlohmann::json> definitions = registries.entities.definitions();
    definitions["ea_pool"] = pool;
    registries.entities.loadDefinitions(definitions);
    Manager manager;
    manager.registerComponents();
    const int spawned = registries.entities.createEntity("ea_pool", {2, 3, 0}, manager);
    // Zero means that no entity was created. The test stops here then, before it asks for a
    // component of that entity.
    ASSERT_NE(spawned, 0) << pool.dump();
    EXPECT_EQ(pool["liquid_source"]["type"], 42);
    EXPECT_EQ(manager.getComponent<LiquidSource>(spawned).amount, 9);
    EXPECT_EQ(manager.getComponent<LiquidSource>(spawned).liquidType, 42);
}

} // namespace
