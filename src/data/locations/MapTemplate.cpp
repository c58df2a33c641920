/*
 * Walks a template's levels downward from a position and lets the entity database judge the first
 * name it meets.
 */
#include "data/locations/MapTemplate.h"

#include "data/entities/EntityDatabase.h"

bool MapTemplate::isFreeNameBelow(int z, int x, int y) const
{
    // Templates stack a few levels; far below them nothing is looked for.
    constexpr int deepest = -1000;
    for (int level = z - 1; level > deepest; --level) {
        const auto found = levels.find(level);
        if (found == levels.end())
            return false;
        const Grid& grid = found->second;
        // An empty grid is passed through, unlike a missing level, which ends the search.
        if (grid.empty())
            continue;
        const Cell& cell = grid.at(static_cast<std::size_t>(x)).at(static_cast<std::size_t>(y));
        if (!cell.empty())
            return EntityDatabase::instance().needsEntity(cell.front());
    }
    return false;
}
