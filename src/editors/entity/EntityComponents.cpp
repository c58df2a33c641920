/*
 * Ties a component's id, JSON key and picker label together in one fixed table, and builds the
 * panels that edit those components. The id is not stored in a row: it is the row's position plus
 * one, and the two lookups convert in either direction by that rule. The panels are built apart
 * from the table, in an order of their own, and some of them are given their id as a plain number
 * that has to agree with the table. Not every row has a panel.
 */
#include "editors/entity/EntityComponents.h"

#include <stdexcept>

#include "editors/inputs/AreaInputs.h"
#include "editors/inputs/CharacterInputs.h"
#include "editors/inputs/CraftingInputs.h"
#include "editors/inputs/DestructionInputs.h"
#include "editors/inputs/EditorOptions.h"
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

// The order of the rows is data: moving or inserting one renumbers the rows after it, while the
// ids written as numbers in createEntityPanels and in EntityEditState.cpp stay as they are. "fuel"
// stands at index 23 and so has id 24, the number its panel is given below. A row too many does
// not compile; a row too few does, and leaves a value-initialised entry at the end.
constexpr std::array<EntityComponentType, entityComponentCount> componentTable{{
    {"ability_user", "Ability user", false},
    {"achievements", "Achievements", true},
    {"actor", "Actor", false},
    {"armor", "Armor", false},
    {"artificial_intelligence", "Artificial Intelligence", false},
    {"background", "Background", false},
    {"block_light", "Block light", false},
    {"bounty", "Bounty", true},
    {"builder", "Builder", true},
    {"collidable", "Collidable", false},
    {"consumer", "Consumer", false},
    {"container", "Container", false},
    {"controlled", "Controlled", true},
    {"craftable", "Craftable", false},
    {"crafter", "Crafter", true},
    {"damage_applier", "Damage applier", false},
    {"dialogues", "Dialogues", false},
    {"durability", "Durability", false},
    {"effects", "Effects", true},
    {"equipment", "Equipment", false},
    {"experience_gainer", "EXP", false},
    {"fighter", "Fighter", false},
    {"food", "Food", false},
    {"fuel", "Fuel", false},
    {"glyph", "Glyph", false},
    {"glyph_top", "Glyph top", false},
    {"health", "Health", false},
    {"height", "Height", false},
    {"humanoid", "Humanoid", false},
    {"in_progress", "In progress", true},
    {"item", "Item", false},
    {"known_by_player", "Known by player", true},
    {"light_source", "Light source", false},
    {"liquid_source", "Liquid source", false},
    {"location_objective", "Location objective", true},
    {"map_connector", "Map connector", false},
    {"member", "Member", true},
    {"minimap_pixel", "Minimap Pixel", false},
    {"mouseovered", "Mouseovered", true},
    {"move_animation", "Move animation", true},
    {"moveable", "Moveable", false},
    {"name", "Name", false},
    {"on_destruction", "On destruction", false},
    {"on_enter", "On enter", false},
    {"openable", "Openable", false},
    {"overlay_zone", "Overlay zone", true},
    {"ownership", "Ownership", true},
    {"party", "Party", true},
    {"persona", "Persona", false},
    {"player", "Player", true},
    {"position_2d", "Position2D", false},
    {"producer", "Producer", false},
    {"random_resource", "Random resource", false},
    {"relations", "Relations", true},
    {"resource", "Resource", false},
    {"resurrector", "Resurrector", false},
    {"resting_place", "Resting place", false},
    {"seen", "Seen", true},
    {"shake", "Shake", true},
    {"sight", "Sight", false},
    {"skills", "Skills", false},
    {"stackable", "Stackable", false},
    {"stamina", "Stamina", false},
    {"statistics", "Statistics", false},
    {"summon", "Summon", true},
    {"tags", "Tags", false},
    {"temporary", "Temporary", false},
    {"tool", "Tool", false},
    {"transform_liquid", "Transform liquid", false},
    {"usable", "Usable", false},
    {"value", "Value", false},
    {"water", "Water", false},
    {"weapon", "Weapon", false},
    {"weight", "Weight", false},
}};

// Lets one call form serve panels with and without a constructor that takes the options. The
// choice is made at compile time, and the branch not taken is discarded, so a panel without a
// default constructor still compiles. A panel that accepts the options gets them even if it could
// also be built without.
template <class Panel> void addPanel(std::vector<std::unique_ptr<BaseEntityInput>>& panels, const EditorOptions& options)
{
    if constexpr (std::is_constructible_v<Panel, const EditorOptions&>)
        panels.push_back(std::make_unique<Panel>(options));
    else
        panels.push_back(std::make_unique<Panel>());
}

} // namespace

const std::array<EntityComponentType, entityComponentCount>& entityComponentTypes()
{
    return componentTable;
}

const EntityComponentType& entityComponentType(int id)
{
    // Tested before the subtraction below, since 0, the answer of entityComponentId for an unknown
    // key, would otherwise wrap round to a huge index.
    if (id < 1 || id > entityComponentCount)
        throw std::out_of_range("no component type " + std::to_string(id));
    // Id 1 reads index 0 and id 74 reads index 73.
    return componentTable[static_cast<std::size_t>(id - 1)];
}

int entityComponentId(std::string_view key)
{
    // A plain scan with an exact, case-sensitive match. The keys are not fully sorted
    // ("resurrector" stands before "resting_place"), so a binary search would miss some.
    for (std::size_t i = 0; i < componentTable.size(); ++i)
        if (componentTable[i].key == key)
            return static_cast<int>(i) + 1;
    // 0 lies below the first id, so a caller can tell it from a match, but must test for it before
    // using it as one.
    return 0;
}

std::vector<std::unique_ptr<BaseEntityInput>> createEntityPanels(const EditorOptions& options)
{
    std::vector<std::unique_ptr<BaseEntityInput>> panels;
    // For components edited as one whole number. The same panel class serves several of them, so
    // the id and the key have to be passed in, and both must belong to the same table row.
    const auto integerAt = [&](int id, const char* key) {
        panels.push_back(std::make_unique<SingleIntegerValueInput>(id, key));
    };
    // The counterpart of integerAt for values that may have a fraction, such as a speed.
    const auto decimalAt = [&](int id, const char* key) {
        panels.push_back(std::make_unique<SingleFloatValueInput>(id, key));
    };
    // The position in the vector is what callers iterate by, and it does not follow the ids
    // throughout: the minimap pixel panel comes after the openable one, although its row stands
    // earlier in the table. Look a panel up by its component id, not by its index here.
    addPanel<AbilityUserInput>(panels, options);
    addPanel<ArmorInput>(panels, options);
    addPanel<ArtificialIntelligenceInput>(panels, options);
    addPanel<BackgroundInput>(panels, options);
    addPanel<ContainerInput>(panels, options);
    addPanel<CraftableInput>(panels, options);
    addPanel<DamageApplierInput>(panels, options);
    addPanel<DialogueInput>(panels, options);
    addPanel<DurabilityInput>(panels, options);
    addPanel<EquipmentInput>(panels, options);
    addPanel<ExperienceGainerInput>(panels, options);
    addPanel<FighterInput>(panels, options);
    addPanel<FoodInput>(panels, options);
    integerAt(24, "fuel.time");
    addPanel<GlyphInput>(panels, options);
    addPanel<GlyphTopInput>(panels, options);
    addPanel<HealthInput>(panels, options);
    integerAt(28, "height");
    addPanel<HumanoidInput>(panels, options);
    addPanel<ItemInput>(panels, options);
    addPanel<LightSourceInput>(panels, options);
    addPanel<LiquidSourceInput>(panels, options);
    addPanel<OnDestructionInput>(panels, options);
    addPanel<OnEnterInput>(panels, options);
    addPanel<OpenableInput>(panels, options);
    addPanel<MinimapPixelInput>(panels, options);
    decimalAt(41, "moveable.speed");
    addPanel<MapConnectorInput>(panels, options);
    addPanel<NameInput>(panels, options);
    addPanel<PersonaInput>(panels, options);
    addPanel<ProducerInput>(panels, options);
    addPanel<RandomResourceInput>(panels, options);
    addPanel<ResourceInput>(panels, options);
    decimalAt(56, "resurrector.health_restore");
    integerAt(57, "resting_place");
    addPanel<SightInput>(panels, options);
    addPanel<SkillsInput>(panels, options);
    addPanel<StaminaInput>(panels, options);
    addPanel<StatisticsInput>(panels, options);
    addPanel<TagsInput>(panels, options);
    addPanel<TemporaryInput>(panels, options);
    addPanel<ToolsInput>(panels, options);
    addPanel<TransformLiquidInput>(panels, options);
    addPanel<UsableInput>(panels, options);
    integerAt(71, "value");
    addPanel<WaterInput>(panels, options);
    addPanel<WeaponInput>(panels, options);
    addPanel<WeightInput>(panels, options);
    // Rows such as "actor", "collidable" and "stackable" can be picked but add no panel above, so
    // a caller has to cope with a component that has none.
    return panels;
}
