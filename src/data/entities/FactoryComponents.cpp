// The component keys of a definition and how each becomes a component.

#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/BlockLight.h"
#include "components/Bounty.h"
#include "components/Collidable.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Crafter.h"
#include "components/DamageApplier.h"
#include "components/Durability.h"
#include "components/ExperienceGainer.h"
#include "components/Fighter.h"
#include "components/Food.h"
#include "components/Fuel.h"
#include "components/Height.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/LocationObjective.h"
#include "components/MapConnector.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/OverlayZone.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Relations.h"
#include "components/RestingPlace.h"
#include "components/Resurrector.h"
#include "components/Seen.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "components/Tags.h"
#include "components/Temporary.h"
#include "components/Tool.h"
#include "components/TransformLiquid.h"
#include "components/Usable.h"
#include "components/Water.h"
#include "data/abilities/DamageTypeNames.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/DefinitionReaders.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/SpawnContext.h"
#include "data/entities/SpawnPlan.h"
#include "data/json/JsonRead.h"

namespace {

using nlohmann::json;

// Tags with this option mark entities of which the world holds one.
constexpr int kUniqueEntityTagOption = 5;
// Image number an item gets when its definition gives none; prepareItem is where it applies.
constexpr int kDefaultItemImage = 73;

// Fetches the member a builder cannot do without. The reference points into the definition's own
// JSON, so it must not be kept beyond the definition.
const json& data(const SpawnContext& c, std::string_view key)
{
    return requireMember(c.definition, key);
}

EntityTemplates& templates()
{
    return EntityTemplates::instance();
}

// Serves keys whose presence alone matters: whatever the definition holds under such a key is not
// looked at, and the component keeps its default field values.
template <class T> void addPlain(SpawnContext& c)
{
    c.add(T{});
}

// A milestone read with the skills may have made the crafter already, with the recipes it teaches.
void addCrafter(SpawnContext& c)
{
    if (!c.has<Crafter>())
        c.add(Crafter{});
}

void addStackable(SpawnContext& c)
{
    c.add(Stackable{});
}

void addActor(SpawnContext& c)
{
    Actor actor;
    // The actor's clock starts at the current world minute, not at the field's default, so an
    // actor spawned late in the day does not begin with earlier time behind it.
    actor.time = c.services().worldTime().minute;
    c.add(actor);
}

void addName(SpawnContext& c)
{
    // The name comes from the plan, not from the definition. The preparer table has no "name"
    // entry, so plan.name has to be filled by whoever makes the plan before this runs.
    c.add(c.plan.name);
}

void addPosition(SpawnContext& c)
{
    // Place and region belong to the single spawn, so they come from the context and the
    // definition's value is not read.
    c.add(Position2D(c.position, c.region));
}

// The prepare and add functions work in pairs: the first reads the definition into the plan, the
// second builds the component from the plan without going back to the JSON. A field read by the
// second must be set by the first.
void prepareHeight(SpawnPlan& plan)
{
    plan.height = readInt(*plan.definition, "height");
}

void addHeight(SpawnContext& c)
{
    Height height;
    height.value = c.plan.height;
    c.add(height);
}

// Range and infravision are read without a fallback, while the two later flags count as false when
// the definition leaves them out.
void addSight(SpawnContext& c)
{
    const json& d = data(c, "sight");
    Sight sight(readInt(d, "range"), readBool(d, "infravision"));
    sight.threesixty = readBool(d, "threesixty", false);
    sight.ignoreInfraPenalty = readBool(d, "ignore_infra_penalty", false);
    c.add(sight);
}

void addMoveable(SpawnContext& c)
{
    Moveable moveable;
    moveable.speed = readFloat(data(c, "moveable"), "speed");
    c.add(moveable);
}

// Accepts a definition with no "humanoid" object, which gives a humanoid with default fields. A
// subrace is drawn only when a race is named and that race has subraces.
void addHumanoid(SpawnContext& c)
{
    Humanoid humanoid;
    const json* d = findMember(c.definition, "humanoid");
    if (d && d->is_object()) {
        humanoid.race = readId(*d, "race");
        if (!humanoid.race.empty()) {
            const Race& race = CharacterDatabase::instance().getRaceById(humanoid.race);
            // The size test must come before the draw, since size() - 1 on an empty map would wrap
            // round to a huge unsigned number. Comparing ids makes sure the record that came back
            // is the race asked for, so no subrace of another race is taken.
            if (!race.subraces.empty() && race.id == humanoid.race) {
                auto pick = race.subraces.begin();
                // The subraces have no index access, so the iterator is stepped forward by a
                // random offset. With three subraces the bound is 2, and the offsets 0, 1 and 2
                // each land on an element, never on end().
                std::advance(pick, static_cast<long>(Kelvane::randomUpTo(race.subraces.size() - 1)));
                humanoid.subrace = pick->first;
            }
        }
    }
    c.add(std::move(humanoid));
}

void addPersona(SpawnContext& c)
{
    Persona persona;
    // The occupation the definition gives its people; "???" where it names none.
    if (const json* named = findMember(c.definition, "persona"); named && findMember(*named, "occupation"))
        persona.occupation = readId(*named, "occupation");
    persona.birthDay = Kelvane::randomInt(1, 99);
    // Age is drawn as 18 to 50 years and taken from the current year: in world year 1000 the birth
    // year falls between 950 and 982.
    persona.birthYear = c.services().worldTime().year - Kelvane::randomInt(18, 50);
    c.add(std::move(persona));
}

void addFighter(SpawnContext& c)
{
    Fighter fighter;
    const json* d = findMember(c.definition, "fighter");
    // The list is read only when it is present and really an array; otherwise the fighter keeps
    // its default attack names instead of the spawn failing.
    if (const json* names = d ? findMember(*d, "attackNames") : nullptr; names && names->is_array())
        fighter.attackNames = readTextList(*d, "attackNames");
    c.add(std::move(fighter));
}

void addUsable(SpawnContext& c)
{
    const json& d = data(c, "usable");
    // An ability must be named, while a missing recipe or skill_p becomes an empty string.
    c.add(Usable(readId(d, "ability"), readId(d, "recipe", ""), readId(d, "skill_p", "")));
}

void prepareItem(SpawnPlan& plan)
{
    const json& d = requireMember(*plan.definition, "item");
    plan.itemType = readInt(d, "type");
    plan.itemImage = readInt(d, "image", kDefaultItemImage);
    // The pointer may be null when no resource template is found. That is not an error here,
    // because addItem then asks the templates itself.
    plan.resource = templates().findResource(plan.definitionId);
}

void addItem(SpawnContext& c)
{
    Item item(c.plan.itemType, c.plan.itemImage);
    // Rarity is not written under "item": it is the quality of the resource template with the same
    // id, taken from the plan when it was found there and looked up by id otherwise.
    item.rarity = (c.plan.resource ? *c.plan.resource : templates().getResource(c.definitionId)).quality;
    c.add(item);
}

void addLightSource(SpawnContext& c)
{
    const json& d = data(c, "light_source");
    // Without a "fuel" list the source gets an empty one, and without "lit_image" the image is -1.
    c.add(LightSource(readInt(d, "range"), readFloat(d, "finish"), readIntList(d, "fuel", {}),
                      readInt(d, "lit_image", -1)));
}

void addContainer(SpawnContext& c)
{
    const json& d = data(c, "container");
    Container container;
    container.kind = readInt(d, "type");
    container.capacity = readInt(d, "capacity");
    c.add(container);
}

// Reads nutrition and the optional on_eat id ahead of the spawn; addFood passes both on unchanged,
// with an empty on_eat when none was given.
void prepareFood(SpawnPlan& plan)
{
    const json& d = requireMember(*plan.definition, "food");
    plan.foodNutrition = readInt(d, "nutrition");
    plan.foodOnEat = readId(d, "on_eat", "");
}

void addFood(SpawnContext& c)
{
    c.add(Food(c.plan.foodNutrition, c.plan.foodOnEat));
}

void addFuel(SpawnContext& c)
{
    Fuel fuel;
    fuel.burnTime = readInt(data(c, "fuel"), "time");
    c.add(fuel);
}

void addLiquidSource(SpawnContext& c)
{
    const json& d = data(c, "liquid_source");
    c.add(LiquidSource(readInt(d, "type"), readInt(d, "limit")));
}

void addRestingPlace(SpawnContext& c)
{
    RestingPlace place;
    // The key holds the number itself, not an object, so it is read straight from the definition.
    place.value = readInt(c.definition, "resting_place");
    c.add(place);
}

void addExperienceGainer(SpawnContext& c)
{
    const json& d = data(c, "experience_gainer");
    c.add(ExperienceGainer(readInt(d, "level"), readInt(d, "exp")));
}

// Takes two forms. An object gives all three settings; a bare number such as 40 gives current and
// maximum 40, with no damage per lost durability and a maximum that can change.
void addDurability(SpawnContext& c)
{
    const json& d = data(c, "durability");
    Durability durability;
    if (d.is_object()) {
        // One number sets both fields, so the entity starts undamaged.
        durability.current = durability.maximum = readInt(d, "durability");
        durability.damagePerLostDurability = readInt(d, "damage_per_lost_durability");
        durability.unchangeableMaximum = readBool(d, "unchangeable_max_durability");
    } else {
        durability.current = durability.maximum = jsonInt(d, "durability");
        durability.damagePerLostDurability = 0;
        durability.unchangeableMaximum = false;
    }
    c.add(durability);
}

void addWater(SpawnContext& c)
{
    Water water;
    water.swimming = readBool(data(c, "water"), "swimming");
    c.add(water);
}

// Without a "stamina" object the entity still gets the component, with 100 stamina, 100 fatigue
// and no regeneration. In an object the first two are required and regeneration falls back to 0.
void addStamina(SpawnContext& c)
{
    const json* d = findMember(c.definition, "stamina");
    if (d && d->is_object())
        c.add(Stamina(readFloat(*d, "stamina"), readFloat(*d, "fatigue"),
                      readFloat(*d, "stamina_regen", 0.0f)));
    else
        c.add(Stamina(100.0f, 100.0f, 0.0f));
}

void addTags(SpawnContext& c)
{
    Tags tags;
    tags.tags = readIdList(c.definition, "tags");
    // This has to run before the tags are moved into the component below, since the moved-from
    // list can no longer be relied on. The definition id is what gets registered, so one tag with
    // the option is enough to mark it.
    if (CharacterDatabase::instance().anyTagHasOption(tags.tags, kUniqueEntityTagOption))
        c.services().addUniqueEntity(c.definitionId);
    c.add(std::move(tags));
}

void addOpenable(SpawnContext& c)
{
    const json& d = data(c, "openable");
    Openable openable;
    // Height is the one member here with its own fallback given in place.
    openable.height = readInt(d, "height", 0);
    openable.glyph = readGlyph(d);
    openable.blockLight = readBool(d, "block_light");
    openable.collidable = readBool(d, "collidable");
    openable.description = readText(d, "description");
    c.add(std::move(openable));
}

void addTemporary(SpawnContext& c)
{
    Temporary temporary;
    // The definition gives a lifetime and the component stores an end: a lifetime of 30 spawned at
    // minute 600 ends at 630.
    temporary.endTime = readFloat(c.definition, "temporary") + c.services().worldTime().minute;
    c.add(temporary);
}

void addOverlayZone(SpawnContext& c)
{
    // The colour must have exactly four numbers. The size is tested before they are indexed, and a
    // list of three, for example, stops the spawn with an error that quotes the value found.
    const std::vector<int> rgba = readIntList(c.definition, "overlay_zone");
    if (rgba.size() != 4)
        throw DataReadError("overlay_zone: expected [red, green, blue, alpha], found " +
                            jsonValueText(data(c, "overlay_zone")));
    OverlayZone zone;
    zone.color = Kelvane::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    c.add(zone);
}

// The target is the spawn position moved by a number of levels, with x and y unchanged. The
// definition gives either an object, which also names the opposite connector, or just the level
// number.
void addMapConnector(SpawnContext& c)
{
    const json& d = data(c, "map_connector");
    MapConnector connector;
    int dz = 0;
    if (d.is_object()) {
        dz = readInt(d, "z_level");
        connector.oppositeConnector = readId(d, "opposite_connector");
    } else {
        dz = jsonInt(d, "map_connector");
    }
    // The level is relative: a connector at z 2 with -1 leads to z 1.
    connector.target = {c.position.x, c.position.y, c.position.z + dz};
    c.add(connector);
}

void addDamageApplier(SpawnContext& c)
{
    const json& d = data(c, "damage_applier");
    // The members are read into locals because arguments of a call may be evaluated in any order;
    // this way the reading order is fixed, and so is which bad member is met first.
    const bool breakOnEntry = readBool(d, "break_on_entry");
    std::string animation = readId(d, "dmg_animation");
    const float tick = readFloat(d, "tick");
    const float duration = readFloat(d, "duration");
    const int damageType = damageTypeFromName(readText(d, "dmg_type"));
    const int maximum = readInt(d, "dmg_max");
    const int minimum = readInt(d, "dmg_min");
    // The constructor takes minimum before maximum and duration before tick, the reverse of the
    // order in which they were read above. Swapping two neighbours of the same type would still
    // compile.
    c.add(DamageApplier(minimum, maximum, damageType, duration, tick, std::move(animation), breakOnEntry));
}

void addTransformLiquid(SpawnContext& c)
{
    const json& d = data(c, "transform_liquid");
    // Read before the call so that the limit is always looked up ahead of swap_to_index.
    const int limit = readInt(d, "liquid_limit");
    c.add(TransformLiquid(readId(d, "swap_to_index"), limit));
}

void addResurrector(SpawnContext& c)
{
    c.add(Resurrector(readFloat(data(c, "resurrector"), "health_restore")));
}

void addProducer(SpawnContext& c)
{
    const json& d = data(c, "producer");
    Producer producer;
    producer.time = static_cast<float>(readInt(d, "time"));
    // The component's own default delay stands unless the definition gives one.
    if (findMember(d, "delay_on_use"))
        producer.delayOnUse = static_cast<float>(readInt(d, "delay_on_use"));
    c.add(producer);
}

// A "tool" list after a tool kind key merges into the Tool that key made instead of adding a second.
void addTool(SpawnContext& c)
{
    const json& list = readArray(c.definition, "tool");
    // Works on a copy, or on a fresh Tool, and stores it only after the whole list has been read.
    // A bad element therefore leaves a Tool that was already there unchanged.
    Tool tool = c.has<Tool>() ? c.get<Tool>() : Tool{};
    // emplace keeps a quality that is already present: if "hammer" has set kind 6 to 2, a list
    // entry with id 6 and quality 5 leaves it at 2. Of two entries with the same id the first one
    // counts. The index goes into the context, so an error can point to the element.
    for (std::size_t i = 0; i < list.size(); ++i)
        withContext(fmt::format("[{}]", i),
                    [&] { tool.qualities.emplace(readInt(list[i], "id"), readInt(list[i], "quality")); });
    if (c.has<Tool>())
        c.get<Tool>() = std::move(tool);
    else
        c.add(std::move(tool));
}

// Sets the quality of one tool kind, adding to a Tool made earlier so that an entity with several
// kind keys ends up with one component. Unlike the "tool" list, this assignment replaces a quality
// already recorded for the kind.
template <int Kind, const char* Key> void addToolKind(SpawnContext& c)
{
    const int quality = readInt(data(c, Key), "quality");
    if (c.has<Tool>()) {
        c.get<Tool>().qualities[Kind] = quality;
        return;
    }
    Tool tool;
    tool.qualities[Kind] = quality;
    c.add(std::move(tool));
}

// These are named arrays because a string literal cannot be a template argument. The same array is
// the table key and the member addToolKind reads, so the two cannot drift apart.
constexpr char kAnvil[] = "anvil";
constexpr char kCutter[] = "cutter";
constexpr char kFisher[] = "fisher";
constexpr char kHammer[] = "hammer";
constexpr char kMiner[] = "miner";
constexpr char kSmelter[] = "smelter";
constexpr char kTailorTool[] = "tailor_tool";
constexpr char kTailorWorkplace[] = "tailor_workplace";
constexpr char kWoodcutter[] = "woodcutter";
constexpr char kWorkbench[] = "workbench";

// For components the templates already hold complete; nothing is read from the definition's JSON
// at this point.
template <class T> void copyTemplate(SpawnContext& c, const T& component)
{
    c.add(component);
}

// Takes a copy of the template's spot, so stamping the times below changes this entity alone.
void addRandomResource(SpawnContext& c)
{
    RandomResource spot = templates().getRandomResource(c.definitionId);
    const json* d = findMember(c.definition, "random_resource");
    // With delay_spawn the spot is marked as having spawned at this very moment; without it the
    // times from the template stay. Minute, day and year are set together because they form one
    // point in time.
    if (d && readBool(*d, "delay_spawn", false)) {
        const WorldTime now = c.services().worldTime();
        spot.lastSpawnMinute = now.minute;
        spot.lastSpawnDay = now.day;
        spot.lastSpawnYear = now.year;
    }
    c.add(std::move(spot));
}

// Keeps pointers, not copies: glyphTop points into the definition's JSON, so the plan must not
// outlive it. It is null when the definition has no "glyph" object member random_top.
void prepareGlyph(SpawnPlan& plan)
{
    const json* d = findMember(*plan.definition, "glyph");
    plan.glyphTop = d ? findMember(*d, "random_top") : nullptr;
    plan.glyph = templates().findGlyph(plan.definitionId);
}

void addGlyph(SpawnContext& c)
{
    // A copy is needed because the start frame is picked for each entity; picking it on the
    // template would change the glyph that later spawns receive.
    Glyph glyph = c.plan.glyph ? *c.plan.glyph : templates().getGlyph(c.definitionId);
    glyph.pickStartFrame();
    // The top glyph is applied through the manager and the entity, separately from the local glyph
    // that is added below.
    if (c.plan.glyphTop)
        readGlyphTop(c.manager, c.entity, *c.plan.glyphTop);
    c.add(std::move(glyph));
}

// As with the glyph, a null pointer is allowed and makes addValue look the template up by id. The
// weight and background pairs follow the same pattern.
void prepareValue(SpawnPlan& plan)
{
    plan.value = templates().findValue(plan.definitionId);
}

void addValue(SpawnContext& c)
{
    c.add(c.plan.value ? *c.plan.value : templates().getValue(c.definitionId));
}

void prepareWeight(SpawnPlan& plan)
{
    plan.weight = templates().findWeight(plan.definitionId);
}

void addWeight(SpawnContext& c)
{
    c.add(c.plan.weight ? *c.plan.weight : templates().getWeight(c.definitionId));
}

void prepareBackground(SpawnPlan& plan)
{
    plan.background = templates().findBackground(plan.definitionId);
}

void addBackground(SpawnContext& c)
{
    c.add(c.plan.background ? *c.plan.background : templates().getBackground(c.definitionId));
}

// Turns the statistics of the definition into a plan once, which readStatistics then applies to
// the entity through the manager; skills and equipment are split in the same way.
void prepareStatistics(SpawnPlan& plan)
{
    plan.statistics = makeStatisticsPlan(*plan.definition);
}

void addStatistics(SpawnContext& c)
{
    readStatistics(c.manager, c.plan.statistics, c.entity);
}

void prepareSkills(SpawnPlan& plan)
{
    plan.skills = makeSkillsPlan(*plan.definition);
}

void addSkills(SpawnContext& c)
{
    readSkills(c.manager, c.plan.skills, c.entity);
}

// Health has no preparer, so the definition itself is handed over at each spawn.
void addHealth(SpawnContext& c)
{
    readHealth(c.manager, c.definition, c.entity);
}

void addAbilityUser(SpawnContext& c)
{
    readAbilityUser(c.manager, c.definition, c.entity);
}

void prepareEquipment(SpawnPlan& plan)
{
    plan.equipment = makeEquipmentPlan(*plan.definition);
}

void addEquipment(SpawnContext& c)
{
    // Unlike the other builders this one passes on the caller's lock and the region, and goes
    // through the database.
    c.database.readEquipment(c.manager, c.lock, c.plan.equipment, c.entity, c.region);
}

void addOnDestruction(SpawnContext& c)
{
    readOnDestruction(c.manager, c.definition, c.entity);
}

void addOnEnter(SpawnContext& c)
{
    readOnEnter(c.manager, c.definition, c.entity);
}

// Maps each component key to its builder. The table is made on the first call and then only read;
// its string_view keys are valid throughout because they refer to literals and constant arrays. It
// sets no building order: that follows from the caller, which is why addCrafter and the tool
// builders check what the entity already has.
const std::unordered_map<std::string_view, ComponentBuilder>& builders()
{
    static const std::unordered_map<std::string_view, ComponentBuilder> table{
        {"collidable", addPlain<Collidable>},
        {"seen", addPlain<Seen>},
        {"block_light", addPlain<BlockLight>},
        {"location_objective", addPlain<LocationObjective>},
        {"bounty", addPlain<Bounty>},
        {"relations", addPlain<Relations>},
        {"consumer", addPlain<Consumer>},
        {"crafter", addCrafter},
        {"stackable", addStackable},
        {"actor", addActor},
        {"background", addBackground},
        {"armor", [](SpawnContext& c) { copyTemplate(c, templates().getArmor(c.definitionId)); }},
        {"weapon", [](SpawnContext& c) { copyTemplate(c, templates().getWeapon(c.definitionId)); }},
        {"artificial_intelligence",
         [](SpawnContext& c) { copyTemplate(c, templates().getArtificialIntelligence(c.definitionId)); }},
        {"value", addValue},
        {"weight", addWeight},
        {"dialogues", [](SpawnContext& c) { copyTemplate(c, templates().getDialogue(c.definitionId)); }},
        {"resource", [](SpawnContext& c) { copyTemplate(c, templates().getResource(c.definitionId)); }},
        {"random_resource", addRandomResource},
        {"glyph", addGlyph},
        {"name", addName},
        {"position_2d", addPosition},
        {"height", addHeight},
        {"sight", addSight},
        {"moveable", addMoveable},
        {"humanoid", addHumanoid},
        {"persona", addPersona},
        {"fighter", addFighter},
        {"usable", addUsable},
        {"item", addItem},
        {"light_source", addLightSource},
        {"container", addContainer},
        {"food", addFood},
        {"fuel", addFuel},
        {"liquid_source", addLiquidSource},
        {"resting_place", addRestingPlace},
        {"experience_gainer", addExperienceGainer},
        {"durability", addDurability},
        {"water", addWater},
        {"stamina", addStamina},
        {"tags", addTags},
        {"openable", addOpenable},
        {"temporary", addTemporary},
        {"overlay_zone", addOverlayZone},
        {"map_connector", addMapConnector},
        {"damage_applier", addDamageApplier},
        {"transform_liquid", addTransformLiquid},
        {"resurrector", addResurrector},
        {"producer", addProducer},
        {"tool", addTool},
        {kAnvil, addToolKind<1, kAnvil>},
        {kCutter, addToolKind<4, kCutter>},
        {kFisher, addToolKind<5, kFisher>},
        {kHammer, addToolKind<6, kHammer>},
        {kMiner, addToolKind<9, kMiner>},
        {kSmelter, addToolKind<10, kSmelter>},
        {kTailorTool, addToolKind<11, kTailorTool>},
        {kTailorWorkplace, addToolKind<12, kTailorWorkplace>},
        {kWoodcutter, addToolKind<13, kWoodcutter>},
        {kWorkbench, addToolKind<14, kWorkbench>},
        {"statistics", addStatistics},
        {"skills", addSkills},
        {"health", addHealth},
        {"ability_user", addAbilityUser},
        {"equipment", addEquipment},
        {"on_destruction", addOnDestruction},
        {"on_enter", addOnEnter},
        {"craftable", buildCraftable},
    };
    return table;
}

} // namespace

// Returns null for a key with no builder, so the result must be tested before it is called.
ComponentBuilder findComponentBuilder(std::string_view key)
{
    const auto& table = builders();
    auto found = table.find(key);
    return found == table.end() ? nullptr : found->second;
}

// Null is the ordinary answer here, since most keys need no preparation. A builder that reads a
// plan field depends on its entry in this table: without "height", for example, addHeight would
// use whatever value the plan started with.
ComponentPreparer findComponentPreparer(std::string_view key)
{
    static const std::unordered_map<std::string_view, ComponentPreparer> table{
        {"height", prepareHeight},
        {"item", prepareItem},
        {"food", prepareFood},
        {"glyph", prepareGlyph},
        {"background", prepareBackground},
        {"value", prepareValue},
        {"weight", prepareWeight},
        {"statistics", prepareStatistics},
        {"skills", prepareSkills},
        {"equipment", prepareEquipment},
    };
    auto found = table.find(key);
    return found == table.end() ? nullptr : found->second;
}
