/*
 * Turns the blocks of a definition's JSON into components on an entity. Statistics and skills go
 * through plans: the make functions parse the JSON once and store errors, and the read functions
 * apply a plan to an entity, drawing the random numbers anew each time. The remaining readers
 * parse and apply in one go. Some build a fresh component and add it last, so an error adds
 * nothing; others go through addOrGet and change what the entity already has. Bad data is reported
 * by throwing DataReadError, with withContext naming the place.
 */
#include "data/entities/DefinitionReaders.h"

#include <array>
#include <string>

#include "Kelvane/util/Random.h"
#include "components/AbilityUser.h"
#include "components/GlyphTop.h"
#include "components/Health.h"
#include "components/OnDestruction.h"
#include "components/OnEnter.h"
#include "components/Persona.h"
#include "components/SkillTable.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/entities/DefinitionRead.h"
#include "data/json/JsonRead.h"
#include "data/skills/SkillDatabase.h"

namespace {

// The longest frame delay a definition may ask for; longer ones are cut to kCutFrameDelay.
constexpr int kLongestFrameDelay = 86400000;
// Well below the limit, so a cut is not a clamp: 86400000 is kept, while 86400001 becomes 8650000.
constexpr int kCutFrameDelay = 8650000;
// More overlay layers than anything draws; a larger count is a data error, not an allocation.
constexpr int kMaxGlyphTopLayers = 256;

// The order must match the pointer array in readStatistics, because both index plan.ranges by
// position; swapping two names here would swap the two attributes.
constexpr std::array<const char*, 5> kAttributeKeys{"strength", "endurance", "dexterity", "intelligence",
                                                   "willpower"};

// Accepts exactly two numbers with low not above high: [3, 7] and [4, 4] pass, [7, 3] throws. The
// check gives randomInt ordered bounds later.
StatisticsPlan::Range readRange(const nlohmann::json& statistics, const char* key)
{
    const nlohmann::json& pair = requireMember(statistics, key);
    if (!pair.is_array() || pair.size() != 2)
        throw DataReadError(std::string(key) + ": expected [low, high], found " + jsonValueText(pair));
    const int low = jsonInt(pair[0], key);
    const int high = jsonInt(pair[1], key);
    if (low > high)
        throw DataReadError(std::string(key) + ": low " + std::to_string(low) + " is above high " +
                            std::to_string(high));
    return {low, high, nullptr};
}

// Takes the first three numbers and ignores further ones; the alpha comes from the caller, not
// from the data.
Kelvane::Color readRgb(const nlohmann::json& value, int alpha, std::string_view what)
{
    if (!value.is_array() || value.size() < 3)
        throw DataReadError(std::string(what) + ": expected [red, green, blue], found " +
                            jsonValueText(value));
    return Kelvane::Color(jsonInt(value[0], what), jsonInt(value[1], what), jsonInt(value[2], what), alpha);
}

// x, y and z of `object`, or no position unless all three are there.
Kelvane::GridPosition readTarget(const nlohmann::json& object)
{
    if (!findMember(object, "x") || !findMember(object, "y") || !findMember(object, "z"))
        return Kelvane::noPosition;
    return {readInt(object, "x"), readInt(object, "y"), readInt(object, "z")};
}

// Keeps a component that is already there, so a reader using this adds to a living person's data
// instead of resetting it.
template <class Component> Component& addOrGet(Kelvane::Manager& manager, int entity)
{
    if (!manager.hasComponent(entity, Kelvane::componentTypeId<Component>))
        manager.addComponent(entity, Component{});
    return manager.getComponent<Component>(entity);
}

void readChangeLists(const nlohmann::json& data, OnDestruction& onDestruction)
{
    const nlohmann::json& changes = readArray(data, "change_entities_globally");
    // The entry's index goes into the context, so an error in the second entry is reported under
    // change_entities_globally[1].
    for (std::size_t i = 0; i < changes.size(); ++i)
        withContext("change_entities_globally[" + std::to_string(i) + "]", [&] {
            onDestruction.changeGlobally.emplace(readId(changes[i], "from"), readIdList(changes[i], "to"));
        });
    const nlohmann::json& weather = readArray(data, "change_weather");
    for (std::size_t i = 0; i < weather.size(); ++i)
        withContext("change_weather[" + std::to_string(i) + "]", [&] {
            onDestruction.changeWeather.emplace(readId(weather[i], "from"), readId(weather[i], "to"));
        });
}

void readWeatherTriggers(const nlohmann::json& data, OnDestruction& onDestruction)
{
    const nlohmann::json* triggers = findMember(data, "trigger_weather");
    // Absent or null means no triggers, while another value that is not an array is an error.
    if (!triggers || triggers->is_null())
        return;
    if (!triggers->is_array())
        throw DataReadError("trigger_weather: expected an array, found " + jsonValueText(*triggers));
    for (std::size_t i = 0; i < triggers->size(); ++i)
        withContext("trigger_weather[" + std::to_string(i) + "]", [&] {
            const nlohmann::json& entry = (*triggers)[i];
            onDestruction.triggerWeather.push_back({readId(entry, "weather_id"),
                                                    readInt(entry, "region_radius"),
                                                    readBool(entry, "random_map", false)});
        });
}

// The last three flags pass false as a fallback for data that leaves them out; the first five pass
// none.
void readDestructionFlags(const nlohmann::json& data, OnDestruction& onDestruction)
{
    onDestruction.disableDay = readBool(data, "disable_day");
    onDestruction.disableNight = readBool(data, "disable_night");
    onDestruction.disableFatigue = readBool(data, "disable_fatigue");
    onDestruction.disableHearing = readBool(data, "disable_hearing");
    onDestruction.drinkableBlood = readBool(data, "drinkable_blood");
    onDestruction.infiniteCraftingDurability = readBool(data, "infinite_crafting_durability", false);
    onDestruction.enableTeleport = readBool(data, "enable_teleport", false);
    onDestruction.triggerWeatherNow = readBool(data, "trigger_weather_now", false);
}

} // namespace

// Does not throw for bad data: errors are stored in the plan, and readStatistics throws them when
// it reaches the part they belong to.
StatisticsPlan makeStatisticsPlan(const nlohmann::json& definition)
{
    StatisticsPlan plan;
    const nlohmann::json* data = nullptr;
    // `data` stays null when readObject throws, and the plan then carries just this failure.
    plan.failure = failureOf([&] { data = &readObject(definition, "statistics"); });
    if (!data)
        return plan;
    // Each attribute keeps its own failure, so readStatistics can report the first bad one in key
    // order.
    for (std::size_t i = 0; i < kAttributeKeys.size(); ++i)
        plan.ranges[i].failure = failureOf([&] { plan.ranges[i] = readRange(*data, kAttributeKeys[i]); });
    Statistics& fixed = plan.fixed;
    // These values share one failure because they are read without random draws; reading stops at
    // the first bad one.
    plan.fixedFailure = failureOf([&] {
        fixed.hearing = readInt(*data, "hearing", 0);
        fixed.sneaking = readInt(*data, "sneaking", 0);
        fixed.magicPower = readInt(*data, "magic_power", 0);
        fixed.bleed = readInt(*data, "bleed", 0);
        fixed.burn = readInt(*data, "burn", 0);
        fixed.poison = readInt(*data, "poison", 0);
        fixed.healthRegen = readFloat(*data, "health_regen", 0.0f);
        fixed.healthRegenTick = readFloat(*data, "health_regen_tick", 0.0f);
    });
    return plan;
}

void readStatistics(Kelvane::Manager& manager, const nlohmann::json& definition, int entity)
{
    readStatistics(manager, makeStatisticsPlan(definition), entity);
}

void readStatistics(Kelvane::Manager& manager, const StatisticsPlan& plan, int entity)
{
    if (plan.failure)
        std::rethrow_exception(plan.failure);
    // A copy, because the plan is constant and is reused for other people of the same role.
    Statistics statistics = plan.fixed;
    const std::array<int*, 5> attributes{&statistics.strength, &statistics.endurance, &statistics.dexterity,
                                         &statistics.intelligence, &statistics.willpower};
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const StatisticsPlan::Range& range = plan.ranges[i];
        // Thrown inside the loop, after the draws for the attributes before it, just as if the
        // JSON were being read at this moment.
        if (range.failure)
            std::rethrow_exception(range.failure);
        *attributes[i] = Kelvane::randomInt(range.low, range.high);
    }
    if (plan.fixedFailure)
        std::rethrow_exception(plan.fixedFailure);
    // Added once everything has been read, so a failure above leaves no half-filled statistics on
    // the entity.
    manager.addComponent(entity, statistics);
}

SkillsPlan makeSkillsPlan(const nlohmann::json& definition)
{
    SkillsPlan plan;
    const nlohmann::json* data = findMember(definition, "skills");
    // A "skills" member that is missing or not an object is not an error; readSkills then does
    // nothing.
    plan.given = data && data->is_object();
    if (!plan.given)
        return plan;
    plan.failure = failureOf([&] {
        const std::vector<std::string> skillIds = optionalIdList(*data, "skills");
        plan.milestoneIds = optionalIdList(*data, "milestones");
        const SkillDatabase& database = SkillDatabase::instance();
        // Remembers which state of the skill registry the potentials below were taken from, so
        // readSkills can tell when they have gone out of date.
        plan.skillsRevision = database.revision();
        for (const std::string& id : skillIds) {
            const SkillKey key = Skills::keyOf(id);
            // The key's index and layout are stored with the id so that readSkills can look the
            // skill up without calling keyOf for each person.
            plan.skills.push_back({id, key.index, key.layout, database.highestMilestoneLevel(id)});
        }
    });
    return plan;
}

void readSkills(Kelvane::Manager& manager, const nlohmann::json& definition, int entity)
{
    readSkills(manager, makeSkillsPlan(definition), entity);
}

void readSkills(Kelvane::Manager& manager, const SkillsPlan& plan, int entity)
{
    if (!plan.given)
        return;
    if (plan.failure)
        std::rethrow_exception(plan.failure);
    Skills& skills = addOrGet<Skills>(manager, entity);
    SkillDatabase& database = SkillDatabase::instance();
    // If the registry has changed since the plan was made, the stored potentials are ignored and
    // asked for again, so a cached plan does not bring back old limits.
    const bool potentialsHold = plan.skillsRevision == database.revision();
    for (const SkillsPlan::Skill& skill : plan.skills) {
        const SkillKey key{skill.id, skill.index, skill.layout};
        int* const held = skills.levels.find(key);
        // The lookup by key comes first; operator[] is used only when the skill is not held yet,
        // and creates its entry.
        int& level = held ? *held : skills.levels[skill.id];
        // A skill the person has already learned keeps its level, potential and experience, which
        // matters when a living person changes role.
        if (level > 0)
            continue;
        int* const heldPotential = skills.maxLevels.find(key);
        int& potential = heldPotential ? *heldPotential : skills.maxLevels[skill.id];
        potential = potentialsHold ? skill.potential : database.highestMilestoneLevel(skill.id);
        // The starting level is a draw from 5 to 10 capped by the potential: a draw of 9 with
        // potential 7 gives 7, and a draw of 6 stays 6.
        level += Kelvane::randomInt(5, 10);
        if (potential < level)
            level = potential;
        int* const experience = skills.experience.find(key);
        (experience ? *experience : skills.experience[skill.id]) = 0;
    }
    // Comes after the loop so that the levels are in place, and runs even when the loop skipped
    // every skill.
    database.applyMilestones(manager, entity, plan.milestoneIds);
}

void readHealth(Kelvane::Manager& manager, const nlohmann::json& definition, int entity)
{
    // Read before the component is fetched, so a bad value leaves the entity's health as it was.
    const float value = readFloat(definition, "health");
    Health& health = addOrGet<Health>(manager, entity);
    // Both are set, so re-defining a wounded person also brings them to full health.
    health.current = value;
    health.maximum = value;
}

// Adds the listed abilities behind those the entity has, without looking for repeats. A slot holds
// an index into `abilities`, with -1 for an empty slot.
void readAbilityUser(Kelvane::Manager& manager, const nlohmann::json& definition, int entity)
{
    const std::vector<std::string> ids = readIdList(definition, "ability_user");
    AbilityUser& user = addOrGet<AbilityUser>(manager, entity);
    std::size_t used = 0;
    // Finds the first empty slot; filling goes on from there without further checks, which expects
    // the slots to be taken from the front.
    while (used < user.slots.size() && user.slots[used] != -1)
        ++used;
    for (const std::string& id : ids) {
        user.abilities.push_back(AbilityDatabase::instance().getAbility(id));
        // With two abilities held in slots 0 and 1, the next one gets index 2 and slot 2. Once the
        // slots run out, further abilities are still added, but without a slot.
        if (used < user.slots.size())
            user.slots[used++] = static_cast<int>(user.abilities.size() - 1);
    }
}

void readPersona(Kelvane::Manager& manager, const nlohmann::json& definition, int entity)
{
    const nlohmann::json* data = findMember(definition, "persona");
    if (!data || !findMember(*data, "occupation"))
        return;
    // Read into a local first, so an unreadable occupation does not leave a new, empty Persona on
    // the entity.
    std::string occupation = readId(*data, "occupation");
    addOrGet<Persona>(manager, entity).occupation = std::move(occupation);
}

void readGlyphTop(Kelvane::Manager& manager, int entity, const nlohmann::json& randomTop)
{
    GlyphTop top;
    withContext("random_top", [&] {
        top.wind = readBool(randomTop, "wind", false);
        const int count = readInt(randomTop, "count");
        // Checked before the loop, so an oversized count is refused before a single layer is made.
        if (count > kMaxGlyphTopLayers)
            throw DataReadError("count: " + std::to_string(count) + " is more than " +
                                std::to_string(kMaxGlyphTopLayers) + " layers");
        // Leaves the lambda, not the function: the entity still gets a GlyphTop with its wind flag
        // and no layers, and the remaining keys are not read.
        if (count <= 0)
            return;
        const nlohmann::json& colors = readArray(randomTop, "colors");
        const std::vector<int> glyphIds = readIntList(randomTop, "glyph_ids");
        const int maxAlpha = readInt(randomTop, "max_alpha");
        const int maxRange = readInt(randomTop, "max_range");
        // The empty lists and the negative range are refused here because they would hand
        // randomInt a low bound above the high one, such as 0 to -1.
        if (colors.empty())
            throw DataReadError("colors: needs at least one colour");
        if (glyphIds.empty())
            throw DataReadError("glyph_ids: needs at least one glyph id");
        if (maxRange < 0)
            throw DataReadError("max_range: " + std::to_string(maxRange) + " is negative");
        for (int i = 0; i < count; ++i) {
            // The bounds of randomInt include both ends, hence the size minus one: three colours
            // give an index from 0 to 2.
            const int colorIndex = Kelvane::randomInt(0, static_cast<int>(colors.size()) - 1);
            const Kelvane::Color color =
                readRgb(colors[static_cast<std::size_t>(colorIndex)], maxAlpha, "colors");
            // With max_range 3 both offsets lie between -3 and 3. The second draw is stored ahead
            // of the first in the layer, so swapping these two lines changes the result for the
            // same random sequence.
            const int d1 = Kelvane::randomInt(-maxRange, maxRange);
            const int d2 = Kelvane::randomInt(-maxRange, maxRange);
            const int glyphIndex = Kelvane::randomInt(0, static_cast<int>(glyphIds.size()) - 1);
            top.layers.push_back({glyphIds[static_cast<std::size_t>(glyphIndex)], color,
                                  static_cast<float>(d2), static_cast<float>(d1), ""});
        }
    });
    manager.addComponent(entity, top);
}

// Fills a local component and adds it at the end, so an error in one of the parts leaves the
// entity without it.
void readOnDestruction(Kelvane::Manager& manager, const nlohmann::json& definition, int entity)
{
    OnDestruction onDestruction;
    {
        const nlohmann::json& data = readObject(definition, "on_destruction");
        for (std::string& id : optionalIdList(data, "destroy_entities_globally"))
            onDestruction.destroyGlobally.insert(std::move(id));
        readChangeLists(data, onDestruction);
        readDestructionFlags(data, onDestruction);
        onDestruction.reduceDurabilityGlobally = readInt(data, "reduce_durability_globally");
        // A "move_player" that is not an object is passed over; an object lacking one of the
        // coordinates gives noPosition.
        if (const nlohmann::json* move = findMember(data, "move_player"); move && move->is_object())
            onDestruction.movePlayer = withContext("move_player", [&] { return readTarget(*move); });
        readWeatherTriggers(data, onDestruction);
        onDestruction.abilities = optionalIdList(data, "abilities");
        onDestruction.recipes = optionalIdList(data, "recipes");
        // The animation is a number in the data but is kept as text, so 12 becomes "12"; without
        // the key the field keeps its default.
        if (findMember(data, "trigger_animation"))
            onDestruction.triggerAnimation = std::to_string(readInt(data, "trigger_animation"));
    }
    manager.addComponent(entity, onDestruction);
}

void readOnEnter(Kelvane::Manager& manager, const nlohmann::json& definition, int entity)
{
    OnEnter onEnter;
    {
        const nlohmann::json& data = readObject(definition, "on_enter");
        for (std::string& id : readIdList(data, "ability"))
            onEnter.abilities.insert(std::move(id));
        // The warning belongs to the teleport: its flag and texts are looked at only when a
        // teleport is given, and the texts only when the flag is true.
        if (const nlohmann::json* teleport = findMember(data, "teleport"); teleport && !teleport->is_null()) {
            withContext("teleport", [&] { onEnter.teleportTarget = readTarget(*teleport); });
            if (readBool(data, "teleport_warning", false)) {
                onEnter.teleportWarning = true;
                onEnter.warningHeader = readText(data, "warning_header");
                onEnter.warningDescription = readText(data, "warning_description");
            }
        }
        // The fallbacks describe a plain trigger: change_to_race -1, a chance of 1.0, and not
        // limited to the player.
        onEnter.changeToRace = readInt(data, "change_to_race", -1);
        onEnter.triggerChance = readDouble(data, "trigger_chance", 1.0);
        onEnter.onlyPlayerTriggers = readBool(data, "only_player_triggers", false);
    }
    manager.addComponent(entity, onEnter);
}

std::vector<GlyphFrame> readGlyphFrames(const nlohmann::json& object)
{
    const nlohmann::json* glyph = findMember(object, "glyph");
    const nlohmann::json* frames = glyph ? findMember(*glyph, "frames") : nullptr;
    // A missing glyph and missing or null frames both give an empty list, not an error.
    if (!frames || frames->is_null())
        return {};
    return withContext("glyph", [&] {
        std::vector<GlyphFrame> list;
        for (std::size_t i = 0; i < readArray(*glyph, "frames").size(); ++i) {
            const nlohmann::json& entry = (*frames)[i];
            // The frame number is added to the context inside "glyph", so a message names the
            // exact frame at fault.
            withContext("frames[" + std::to_string(i) + "]", [&] {
                GlyphFrame frame;
                frame.color = readRgb(requireMember(entry, "color"), 255, "color");
                frame.delay = readInt(entry, "delay");
                // Applied to delays above the limit only; zero and negative delays are stored as
                // given.
                if (frame.delay > kLongestFrameDelay)
                    frame.delay = kCutFrameDelay;
                frame.cell = readInt(entry, "index");
                list.push_back(frame);
            });
        }
        return list;
    });
}

// An object without "glyph" yields a glyph with no frames and no random start. The frames are read
// first, so their errors come before one in random_frame_start.
Glyph readGlyph(const nlohmann::json& object)
{
    std::vector<GlyphFrame> frames = readGlyphFrames(object);
    const nlohmann::json* glyph = findMember(object, "glyph");
    const bool randomStart =
        glyph ? withContext("glyph", [&] { return readBool(*glyph, "random_frame_start", false); }) : false;
    return Glyph(std::move(frames), randomStart);
}
