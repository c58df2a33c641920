/*
 * Reads a mod's events.json into the shared WorldEventRegistry, then loads the sounds its events
 * name into the asset registry's eventSounds. The "how_often", "events" and "ending" members are
 * read in that order and each reader catches its own DataReadError, so a fault in one is logged
 * while the others still load. The range and the ending are written to the registry directly, but
 * events are gathered in a local map and merged in one call. Sounds come last because they are
 * picked by comparing the registry's ids before and after that merge.
 */
#include <climits>
#include <set>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/LoaderHelpers.h"
#include "data/world/WorldEventRegistry.h"

using nlohmann::json;

namespace {

// An array of at least `count` integers.
std::vector<int> readInts(const json& object, std::string_view key, std::size_t count)
{
    std::vector<int> values = readIntList(object, key);
    // The callers index [0] and [1] without a check of their own, so a short list has to throw
    // here. A longer one passes: with count 2, [5, 10, 15] comes back whole and the callers use 5
    // and 10.
    if (values.size() < count)
        throw DataReadError(
            fmt::format("{}: expected at least {} numbers, found {}", key, count, values.size()));
    return values;
}

// Each fallback is the value the fresh spawn already holds, so the defaults are kept in
// WorldEventSpawn alone and a missing key leaves its field untouched.
WorldEventSpawn readEventSpawn(const json& object)
{
    WorldEventSpawn spawn;
    spawn.entity = readInt(object, "entity", spawn.entity);
    spawn.count = readInt(object, "count", spawn.count);
    spawn.minRangeFromPlayer = readInt(object, "min_range_from_player", spawn.minRangeFromPlayer);
    spawn.maxRangeFromPlayer = readInt(object, "max_range_from_player", spawn.maxRangeFromPlayer);
    spawn.chance = readDouble(object, "chance", spawn.chance);
    return spawn;
}

WorldEvent readEvent(const json& object)
{
    WorldEvent event;
    // The id gets no fallback, unlike the other keys, because the event is stored and matched by
    // it.
    event.id = readInt(object, "id");
    event.minLevel = readInt(object, "min_level", event.minLevel);
    // Absent or null keeps both default turns; otherwise both ends must be given. [10, 40] sets
    // the first turn to 10 and the last to 40.
    if (presentMember(object, "trigger_turn_between")) {
        const std::vector<int> turns = readInts(object, "trigger_turn_between", 2);
        event.triggerTurnFirst = turns[0];
        event.triggerTurnLast = turns[1];
    }
    event.triggerChance = readDouble(object, "trigger_chance", event.triggerChance);
    event.eventDelay = readFloat(object, "event_delay", event.eventDelay);
    event.messageText = readText(object, "message_text", "");
    event.messagePersists = readBool(object, "message_persist", event.messagePersists);
    event.disabledEvents = readIntList(object, "disables_events", {});
    event.animation = readId(object, "animation", "");
    event.sound = readText(object, "sound", "");
    // A spawn that cannot be read throws out of the loop, so the whole event is dropped rather
    // than kept with fewer spawns. The label, such as spawns[2], tells the mod's author which one
    // it was.
    if (presentMember(object, "spawns")) {
        const json& spawns = readArray(object, "spawns");
        for (std::size_t i = 0; i < spawns.size(); ++i)
            event.spawns.push_back(
                withContext(fmt::format("spawns[{}]", i), [&] { return readEventSpawn(spawns[i]); }));
    }
    return event;
}

std::map<int, WorldEvent> readEvents(const json& array, const std::string& path)
{
    std::map<int, WorldEvent> events;
    if (!array.is_array()) {
        // An empty map goes back instead of an exception, so loadEvents still reads the ending and
        // still merges with its overwrite flag.
        logUnableToLoad("world events", path, "events: expected an array, found " + jsonValueText(array));
        return events;
    }
    // Within one file the first event of an id counts; a broken one is skipped alone.
    for (std::size_t i = 0; i < array.size(); ++i) {
        try {
            WorldEvent event = withContext(fmt::format("events[{}]", i), [&] { return readEvent(array[i]); });
            // emplace does nothing when the id is already there, which is what lets the first
            // event win: ids 4, 7, 4 leave the event at index 0 under 4. Assigning through []
            // would let the last one win.
            events.emplace(event.id, std::move(event));
        } catch (const DataReadError& error) {
            logUnableToLoad("world events", path, error.what());
        }
    }
    return events;
}

void readHowOften(const json& document, const std::string& path)
{
    try {
        // Both numbers are read before either field is set, so a list like [3] throws here and
        // leaves the registry's earlier range whole.
        const std::vector<int> range = readInts(document, "how_often", 2);
        WorldEventRegistry& registry = WorldEventRegistry::instance();
        registry.howOftenMin = range[0];
        registry.howOftenMax = range[1];
    } catch (const DataReadError& error) {
        logUnableToLoad("world events", path, error.what());
    }
}

// An entry that is not an array fails the whole list, while an array with fewer than two numbers
// is passed over without a log line. [[4, 5], [7], [1, 2, 3]] gives (4, 5, 0) and (1, 2, 3).
std::vector<glm::ivec3> readTargets(const json& flowMap)
{
    std::vector<glm::ivec3> targets;
    const json& array = readArray(flowMap, "targets");
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is_array())
            throw DataReadError(
                fmt::format("targets[{}]: expected an array, found {}", i, jsonValueText(array[i])));
        // A point needs x and y; z is 0 when it is left out.
        if (array[i].size() < 2)
            continue;
        const std::string what = fmt::format("targets[{}]", i);
        targets.emplace_back(jsonInt(array[i][0], what), jsonInt(array[i][1], what),
                             array[i].size() > 2 ? jsonInt(array[i][2], what) : 0);
    }
    return targets;
}

// Everything is read into locals first and the registry is written only at the end, so a bad speed
// also keeps the new targets out.
void readEnding(const json& ending, const std::string& path)
{
    try {
        withContext("ending", [&] {
            if (!ending.is_object())
                throw DataReadError("expected an object, found " + jsonValueText(ending));
            // The optional tells a missing "flow_map", which keeps the registry's targets, from
            // one whose "targets" list is empty, which replaces them with none.
            std::optional<std::vector<glm::ivec3>> targets;
            if (const json* flowMap = optionalObject(ending, "flow_map"))
                targets = withContext("flow_map", [&] { return readTargets(*flowMap); });
            // The fallback is the registry's present speed, so a file without the key stores the
            // same value back.
            const float speed =
                readFloat(ending, "flow_speed_ms", WorldEventRegistry::instance().flowSpeedMs);
            WorldEventRegistry& registry = WorldEventRegistry::instance();
            if (targets)
                registry.flowTargets = std::move(*targets);
            registry.flowSpeedMs = speed;
        });
    } catch (const DataReadError& error) {
        logUnableToLoad("world events", path, error.what());
    }
}

} // namespace

void ModLoader::loadEvents(const std::string& modName, const std::string& folder, bool overwrite)
{
    auto log = modLog();
    log->info("*** Loading world events for mod {}.", modName);
    const std::string path = folder + "/events.json";
    if (!Kelvane::fileExists(path)) {
        log->info("Missing events.json file, nothing to load.");
        return;
    }
    // A file that does not parse removes nothing, also for a mod that overwrites.
    if (!readModFile(document, path))
        return;
    if (!document.is_object()) {
        logUnableToLoad("world events", path, "expected an object, found " + jsonValueText(document));
        return;
    }
    // This points into the parsed document, which must stay unchanged until readEvents has run. A
    // null "events" is treated like a missing one.
    const json* eventsMember = presentMember(document, "events");
    // This counts the raw entries. The "Loaded" line further down counts what was read, so it is
    // lower when entries were broken or repeated an id.
    log->info("Found {} world events to load.", eventsMember ? jsonEntryCount(*eventsMember) : 0);
    // Only the log line is written here; the flag takes effect in mergeEvents below.
    if (overwrite)
        log->info("Mod set to overwrite, clearing all existing events.");
    if (presentMember(document, "how_often"))
        readHowOften(document, path);
    const std::map<int, WorldEvent> events =
        eventsMember ? readEvents(*eventsMember, path) : std::map<int, WorldEvent>();
    if (const json* ending = presentMember(document, "ending"))
        readEnding(*ending, path);

    WorldEventRegistry& registry = WorldEventRegistry::instance();
    // The ids have to be noted before the merge, as afterwards old and new events can no longer be
    // told apart. With ids 1 and 2 held and 1, 2 and 3 after the merge, only 3 is looked at for a
    // sound. When overwriting, the set stays empty, so every event in the registry counts as this
    // file's.
    std::set<int> heldBefore;
    if (!overwrite) {
        for (const auto& [id, event] : registry.events)
            heldBefore.insert(id);
    }
    registry.mergeEvents(events, overwrite);
    log->info("Loaded {} world events.", events.size());

    // Only the events this file brought, under the ids they now have: the sound names of other mods'
    // events are relative to their own folders. An id keeps its first sound.
    std::map<std::int32_t, Kelvane::SoundEffect>& sounds = assetRegistry().eventSounds;
    std::vector<std::pair<std::int32_t, std::string>> wanted;
    for (const auto& [id, event] : registry.events) {
        if (!heldBefore.count(id) && !event.sound.empty() && !sounds.count(id))
            wanted.emplace_back(id, event.sound);
    }
    // The preload takes plain names, while `wanted` keeps each name paired with its id for the
    // loop after it.
    std::vector<std::string> soundNames;
    for (const auto& [id, sound] : wanted)
        soundNames.push_back(sound);
    preloadDefinitionSounds(*this, folder, soundNames);
    for (const auto& [id, soundName] : wanted) {
        // A sound that fails to load has been logged by the helper and simply gets no entry; its
        // event stays in the registry.
        if (auto sound =
                loadDefinitionSound(*this, folder, soundName, path, fmt::format("world event {}", id)))
            sounds.emplace(id, *sound);
    }
}
