#include "data/world/WorldRegion.h"

#include <algorithm>
#include <cstdint>

#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingInstance.h"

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

void LocationRect::include(const BuildingInstance& building)
{
    const BuildingMapRect& other = building.footprint;
    if (other.width == 0 || other.height == 0)
        return;
    const int otherX1 = other.x() + other.width;
    const int otherY1 = other.y() + other.height;
    if (other.x() < x0) {
        x0 = other.x();
        width = x1 - x0;
    }
    if (otherX1 > x1) {
        x1 = otherX1;
        width = x1 - x0;
    }
    if (other.y() < y0) {
        y0 = other.y();
        height = y1 - y0;
    }
    if (otherY1 > y1) {
        y1 = otherY1;
        height = y1 - y0;
    }
}
