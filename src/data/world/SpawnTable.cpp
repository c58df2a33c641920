/*
 * Rolls a spawn table group by group: a group is read into plain structs, its chance is tested,
 * one entry is picked by weight, and the rolled count is added to the output. A group is read
 * whole before its first draw, so a malformed one uses up no random numbers.
 */
#include "data/world/SpawnTable.h"

#include <optional>
#include <string>

#include "Kelvane/log/Logger.h"
#include "data/json/JsonRead.h"

namespace {

using nlohmann::json;

struct SpawnEntry
{
    json id;
    double chance = 0.0;
    std::optional<double> weight;
    int rolls = 1;
    std::vector<std::string> extraIds;
};

struct SpawnGroup
{
    double chance = 0.0;
    std::vector<SpawnEntry> entries;
};

SpawnGroup readSpawnGroup(const json& group)
{
    SpawnGroup read;
    read.chance = readDouble(group, "chance");
    const json& entries = readArray(group, "entities");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        withContext("entities[" + std::to_string(i) + "]", [&] {
            const json& entry = entries[i];
            SpawnEntry spawn;
            spawn.id = requireMember(entry, "id");
            spawn.chance = readDouble(entry, "chance");
            // A null weight counts as no weight.
            if (findMember(entry, "weight") && !entry.at("weight").is_null())
                spawn.weight = readDouble(entry, "weight");
            spawn.rolls = readInt(entry, "rolls", 1);
            spawn.extraIds =
                findMember(entry, "extra_ids") ? readIdList(entry, "extra_ids") : std::vector<std::string>{};
            read.entries.push_back(std::move(spawn));
            return 0;
        });
    }
    return read;
}

// Ids are compared as JSON values, so the number 430 and the text "430" are counted apart.
void addCount(SpawnCounts& output, const json& id, int count)
{
    for (auto& [held, heldCount] : output) {
        if (held == id) {
            heldCount += count;
            return;
        }
    }
    output.emplace_back(id, count);
}

const SpawnEntry* chooseEntry(const SpawnGroup& group, double weightDraw)
{
    for (const SpawnEntry& entry : group.entries) {
        if (!entry.weight || weightDraw <= *entry.weight)
            return &entry;
        weightDraw -= *entry.weight;
    }
    return nullptr;
}

int rollCount(const SpawnEntry& entry, const std::function<double()>& draw)
{
    if (entry.rolls <= 0)
        return 1;
    int count = 0;
    for (int roll = 0; roll < entry.rolls; ++roll) {
        if (entry.chance >= 1.0 || entry.chance > draw())
            ++count;
    }
    return count < 1 ? 1 : count;
}

} // namespace

void rollSpawnTable(SpawnCounts& output, const nlohmann::json& table, const std::function<double()>& draw)
{
    if (!table.is_array() && !table.is_object())
        return;
    std::size_t index = 0;
    for (const json& group : table) {
        SpawnGroup read;
        try {
            // The index advances before the group is read, so a failed group does not shift the
            // numbers in later messages.
            read = withContext("group " + std::to_string(index++), [&] { return readSpawnGroup(group); });
        } catch (const DataReadError& error) {
            Kelvane::getLogger("errors.log")
                ->error("Unable to roll natural resources. Cause: {}", error.what());
            continue;
        }
        if (read.chance < draw())
            continue;
        const SpawnEntry* chosen = chooseEntry(read, draw());
        if (!chosen)
            continue;
        const int count = rollCount(*chosen, draw);
        addCount(output, chosen->id, count);
        for (const std::string& extra : chosen->extraIds)
            addCount(output, json(extra), count);
    }
}
