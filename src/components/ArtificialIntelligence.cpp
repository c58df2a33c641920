/*
 * Saves and restores the creature's awareness and its four id sets, and answers from those sets
 * who is an enemy and whether it is a coward. The reader must follow the writer's field order,
 * with hostile last because a text may end before it. The target and bump count are not in the
 * text, and a load leaves them as they were.
 */
#include "components/ArtificialIntelligence.h"

#include <algorithm>
#include <utility>

#include "components/SaveText.h"

namespace {

void writeIds(FieldWriter& out, const std::set<std::uint32_t>& ids)
{
    out.addCount(ids.size());
    for (std::uint32_t id : ids)
        out.addUInt(id);
}

// Only adds to the set, so the caller has to empty it first.
void readIds(FieldReader& in, std::string_view field, std::set<std::uint32_t>& ids)
{
    const std::size_t count = in.readCount(field, CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i)
        ids.insert(in.readUInt(field));
}

} // namespace

ArtificialIntelligence::ArtificialIntelligence(std::vector<std::string> allies,
                                               std::vector<std::string> enemies)
    : allies(std::move(allies)), enemies(std::move(enemies))
{
}

std::set<std::uint32_t> ArtificialIntelligence::getEnemies() const
{
    // With visible enemies 3 and 7, hostile 7 and 9 and target 4, the result is 3, 4, 7 and 9.
    std::set<std::uint32_t> found = visibleEnemies;
    found.insert(hostile.begin(), hostile.end());
    if (target != 0)
        found.insert(static_cast<std::uint32_t>(target));
    return found;
}

// Unlike getEnemies this does not look at target: an entity that is only the target gives false.
bool ArtificialIntelligence::countsAsEnemy(int entity) const
{
    const auto id = static_cast<std::uint32_t>(entity);
    return entity > 0 && (visibleEnemies.contains(id) || hostile.contains(id));
}

// Awareness entries go in ascending id order so that a save does not depend on the hash map's
// layout; their times are saved as whole minutes.
std::string ArtificialIntelligence::serialize() const
{
    std::vector<std::pair<std::uint32_t, float>> noticed(awareness.begin(), awareness.end());
    std::sort(noticed.begin(), noticed.end());
    FieldWriter out;
    out.addCount(noticed.size());
    for (const auto& [id, minute] : noticed)
        out.addRecord(FieldWriter(',').addUInt(id).addTruncated(minute));
    writeIds(out, visible);
    writeIds(out, visibleEnemies);
    writeIds(out, visibleFriends);
    writeIds(out, hostile);
    return out.str();
}

void ArtificialIntelligence::deserialize(std::string_view text)
{
    FieldReader in("ArtificialIntelligence", text);
    // Hostile is emptied here too, so a text without that part leaves no old ids behind.
    awareness.clear();
    visible.clear();
    visibleEnemies.clear();
    visibleFriends.clear();
    hostile.clear();
    const std::size_t noticedCount = in.readCount("awarenessCount", CountRule::Lenient);
    awareness.reserve(noticedCount);
    for (std::size_t i = 0; i < noticedCount; ++i) {
        FieldReader entry = in.readRecord("awareness", ',');
        const std::uint32_t id = entry.readUInt("id");
        awareness[id] = entry.readFloat("minute");
    }
    readIds(in, "visible", visible);
    readIds(in, "visibleEnemies", visibleEnemies);
    readIds(in, "visibleFriends", visibleFriends);
    // Older texts end before the hostile part.
    if (in.hasMore())
        readIds(in, "hostile", hostile);
}

// With behaviour 1 alone, one visible friend gives false; a set not yet filled gives true.
bool ArtificialIntelligence::isCoward() const
{
    return behaviors.count(0) != 0 || (behaviors.count(1) != 0 && visibleFriends.empty());
}
