#include "data/world/WorldRegion.h"

#include <algorithm>
#include <cstdint>

#include "data/entities/EntityDatabase.h"

std::vector<std::string> NamedCountList::names() const
{
    std::vector<std::string> found;
    for (const NamedCount& entry : entries)
        found.push_back(entry.name);
    return found;
}

std::vector<std::string> NamedCountList::availableNames() const
{
    std::vector<std::string> found;
    for (const NamedCount& entry : entries)
        if (entry.count < entry.limit)
            found.push_back(entry.name);
    return found;
}

bool NamedCountList::isAvailable(const std::string& name) const
{
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&name](const NamedCount& entry) { return entry.name == name; });
    return it != entries.end() && it->count < it->limit;
}

bool NamedCountList::contains(const std::string& name) const
{
    return std::any_of(entries.begin(), entries.end(), [&name](const NamedCount& entry) { return entry.name == name; });
}

namespace {

// A whole-number key of a definition, 0 when it is missing or of another kind.
std::int64_t regionNumberAt(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

} // namespace

int WorldRegion::foodValue() const
{
    std::int64_t nutrition = 0;
    std::int64_t value = 0;
    for (const NamedCount& entry : features.entries) {
        const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(entry.name);
        if (!definition.is_object())
            continue;
        if (const auto food = definition.find("food"); food != definition.end() && food->is_object())
            nutrition += regionNumberAt(*food, "nutrition") * entry.limit;
        value += regionNumberAt(definition, "value") * entry.limit;
    }
    if (nutrition == 0)
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(nutrition * 10 + value, INT32_MIN, INT32_MAX));
}
