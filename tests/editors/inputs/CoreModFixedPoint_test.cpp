/*
 * Runs the panels over real definitions of the core mod and checks that loading and saving changes
 * nothing. A table maps each component key to a function that builds its panel, so the walk over
 * the files can make a fresh panel for each component a definition lists. The second test uses the
 * same table with small hand-written definitions whose numbers lie outside what their boxes
 * accept. It looks at the panel's whole form, since a save onto the stored definition could hide a
 * number that the panel had changed.
 */
#include "editors/EditorTestSupport.h"

#include <fstream>
#include <functional>
#include <memory>

#include "editors/inputs/AreaInputs.h"
#include "editors/inputs/CharacterInputs.h"
#include "editors/inputs/CraftingInputs.h"
#include "editors/inputs/DestructionInputs.h"
#include "editors/inputs/EntryInputs.h"
#include "editors/inputs/EquipmentInputs.h"
#include "editors/inputs/GlyphInputs.h"
#include "editors/inputs/KeyListInputs.h"
#include "editors/inputs/NumberInputs.h"
#include "editors/inputs/ProductionInputs.h"
#include "editors/inputs/ResourceInputs.h"
#include "editors/inputs/SingleValueInputs.h"
#include "editors/inputs/TextInputs.h"
#include "editors/inputs/VitalsInputs.h"
#include "editors/inputs/WeaponInputs.h"

namespace {

using PanelMaker = std::function<std::unique_ptr<BaseEntityInput>(const EditorOptions&)>;

// Gives all panel types one signature, so that they fit in one table. The function it returns
// takes the options in any case and ignores them for a panel that has no use for them.
template <class Panel> PanelMaker makerOf()
{
    return [](const EditorOptions& options) -> std::unique_ptr<BaseEntityInput> {
        // The choice is made at compile time and the other branch is dropped. An ordinary if would
        // not compile, because both constructor calls would have to exist for each panel type.
        if constexpr (std::is_constructible_v<Panel, const EditorOptions&>)
            return std::make_unique<Panel>(options);
        else
            return std::make_unique<Panel>();
    };
}

// Panels for a single number share one class, so the component number and the key are bound here.
// Only the pointer to the key is captured, so the key must outlive the maker, as a string literal
// does.
PanelMaker integerAt(int component, const char* key)
{
    return [component, key](const EditorOptions&) { return std::make_unique<SingleIntegerValueInput>(component, key); };
}

// The counterpart for decimals. A component belongs here or with the whole numbers according to
// the type its file holds, or saving could change how the number is written.
PanelMaker decimalAt(int component, const char* key)
{
    return [component, key](const EditorOptions&) { return std::make_unique<SingleFloatValueInput>(component, key); };
}

// The component keys of a definition's "components" and the panels that edit them.
const std::map<std::string, PanelMaker>& fixedPointPanels()
{
    // Built on the first call and shared by both tests. A new panel has to be entered here under
    // the name that definitions use in their components list; a component without an entry is
    // passed over by the walk below. The key random_top is an exception, as it is added by the
    // walk itself.
    static const std::map<std::string, PanelMaker> panels{
        {"ability_user", makerOf<AbilityUserInput>()},
        {"armor", makerOf<ArmorInput>()},
        {"artificial_intelligence", makerOf<ArtificialIntelligenceInput>()},
        {"background", makerOf<BackgroundInput>()},
        {"container", makerOf<ContainerInput>()},
        {"craftable", makerOf<CraftableInput>()},
        {"damage_applier", makerOf<DamageApplierInput>()},
        {"dialogues", makerOf<DialogueInput>()},
        {"durability", makerOf<DurabilityInput>()},
        {"equipment", makerOf<EquipmentInput>()},
        {"experience_gainer", makerOf<ExperienceGainerInput>()},
        {"fighter", makerOf<FighterInput>()},
        {"food", makerOf<FoodInput>()},
        {"fuel", integerAt(24, "fuel.time")},
        {"glyph", makerOf<GlyphInput>()},
        {"random_top", makerOf<GlyphTopInput>()},
        {"health", makerOf<HealthInput>()},
        {"height", integerAt(28, "height")},
        {"humanoid", makerOf<HumanoidInput>()},
        {"item", makerOf<ItemInput>()},
        {"light_source", makerOf<LightSourceInput>()},
        {"liquid_source", makerOf<LiquidSourceInput>()},
        {"map_connector", makerOf<MapConnectorInput>()},
        {"minimap_pixel", makerOf<MinimapPixelInput>()},
        {"moveable", decimalAt(41, "moveable.speed")},
        {"name", makerOf<NameInput>()},
        {"on_destruction", makerOf<OnDestructionInput>()},
        {"on_enter", makerOf<OnEnterInput>()},
        {"openable", makerOf<OpenableInput>()},
        {"persona", makerOf<PersonaInput>()},
        {"producer", makerOf<ProducerInput>()},
        {"random_resource", makerOf<RandomResourceInput>()},
        {"resource", makerOf<ResourceInput>()},
        {"resting_place", integerAt(57, "resting_place")},
        {"resurrector", decimalAt(56, "resurrector.health_restore")},
        {"sight", makerOf<SightInput>()},
        {"skills", makerOf<SkillsInput>()},
        {"stamina", makerOf<StaminaInput>()},
        {"statistics", makerOf<StatisticsInput>()},
        {"tags", makerOf<TagsInput>()},
        {"temporary", makerOf<TemporaryInput>()},
        {"tool", makerOf<ToolsInput>()},
        {"transform_liquid", makerOf<TransformLiquidInput>()},
        {"usable", makerOf<UsableInput>()},
        {"value", integerAt(71, "value")},
        {"water", makerOf<WaterInput>()},
        {"weapon", makerOf<WeaponInput>()},
        {"weight", makerOf<WeightInput>()},
    };
    return panels;
}

class CoreModFixedPoint : public EditorTest
{
};

TEST_F(CoreModFixedPoint, EveryCoreDefinitionSavesBackUnchanged)
{
    const std::filesystem::path folder = sourceRoot() / "data/mods/core_2/entities";
    // Stops here if the folder is absent, since the directory walk would otherwise throw.
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // Counts the runs under each component key, so its size tells how many different panels were
    // tried.
    std::map<std::string, int> panelsRun;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path());
        const nlohmann::json definition = nlohmann::json::parse(file);
        // This is a copy, so the name added below does not change the definition that the result
        // is compared with. A definition without the list gives an empty array, and the loop then
        // does nothing. The glyph has to be looked for before it is read, because reading an
        // absent key of a constant JSON object is undefined.
        nlohmann::json components = definition.value("components", nlohmann::json::array());
        // The top glyphs have no component name of their own: the glyph holding them enables them.
        if (definition.contains("glyph") && definition["glyph"].contains("random_top"))
            components.push_back("random_top");
        for (const nlohmann::json& component : components) {
            const auto maker = fixedPointPanels().find(component.get<std::string>());
            if (maker == fixedPointPanels().end())
                continue;
            SCOPED_TRACE(maker->first);
            // A new panel for each component, so nothing loaded from an earlier file can reach
            // this one.
            const std::unique_ptr<BaseEntityInput> panel = maker->second(options);
            nlohmann::json saved;
            // An exception ends the whole test here, as there would be no saved value to compare.
            ASSERT_NO_THROW(saved = roundTrip(*panel, definition));
            // Comparing the texts also catches a whole number that was turned into a decimal, such
            // as 2 into 2.0. The order of keys in the file plays no part, since the library sorts
            // them on both sides.
            EXPECT_EQ(saved.dump(), definition.dump());
            ++panelsRun[maker->first];
        }
    }
    // Guards against a pass that proves little: if the folder held few definitions or the keys no
    // longer matched the table, the loop would skip nearly everything and still succeed.
    EXPECT_GE(panelsRun.size(), 25u) << "the core mod names nearly every panel of the kit";
}

// A mod may hold a number its box would not let anyone type: the panel's whole form (what a new copy
// of the record writes) keeps it, whole number or decimal, above the most or below the least.
TEST_F(CoreModFixedPoint, ANumberPastItsBoxsLimitsIsWrittenAsTheFileHoldsIt)
{
    struct Case
    {
        const char* component;
        const char* stored;
        const char* pointer;
    };
    // Most rows lie above the limit of their box; the last one, with a range of -3, lies below it.
    // The pointer names the one number to compare, so the other members of the form need not be
    // listed.
    const Case cases[] = {
        {"statistics", R"({"statistics": {"health_regen_tick": 60.0}})", "/statistics/health_regen_tick"},
        {"statistics", R"({"statistics": {"health_regen": 150.5}})", "/statistics/health_regen"},
        {"random_resource", R"({"random_resource": {"spawn_chance": 150.0}})", "/random_resource/spawn_chance"},
        {"durability", R"({"durability": {"durability": 40, "damage_per_lost_durability": 500}})",
         "/durability/damage_per_lost_durability"},
        {"random_top", R"({"glyph": {"random_top": {"max_alpha": 300, "max_range": 2, "count": 1}}})",
         "/glyph/random_top/max_alpha"},
        {"random_top", R"({"glyph": {"random_top": {"max_alpha": 100, "max_range": -3, "count": 1}}})",
         "/glyph/random_top/max_range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.pointer);
        // The lookup throws for a component that is not in the table, so a misspelt row fails and
        // is not skipped.
        const std::unique_ptr<BaseEntityInput> panel = fixedPointPanels().at(c.component)(options);
        const nlohmann::json stored = nlohmann::json::parse(c.stored);
        // The path starts at the top of the definition, because a panel reads and writes the whole
        // record and not just its own component. For random_top it therefore passes through glyph.
        const nlohmann::json::json_pointer at(c.pointer);
        panel->resetPanel();
        panel->loadJson(stored);
        // If the form lacks the number, the lookup gives null and the comparison fails with both
        // values shown. A number held to its limit fails as well: 150.5 has to come back as 150.5.
        EXPECT_EQ(formOf(*panel).value(at, nlohmann::json()), stored.at(at));
    }
}

} // namespace
