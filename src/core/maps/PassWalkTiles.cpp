#include "core/maps/PassWalkTiles.h"

#include <algorithm>
#include <cstddef>

#include "core/maps/LocalMap.h"

namespace {

thread_local PassWalkTiles* openWalkPass = nullptr;

// More levels than creatures plan on at once: beyond it the pass starts over.
constexpr std::size_t kWalkPassLevels = 8;
// A search asks about some hundred tiles, many of them asked before; once the searches together
// would read about a fifth of a level, one read of the whole level in storage order is cheaper.
constexpr int kSweepTilesPerSearch = 256;

} // namespace

PassWalkTiles::Open::Open(PassWalkTiles& pass, Kelvane::Manager& manager, int searches) : previous_(openWalkPass)
{
    pass.manager_ = &manager;
    pass.last_ = nullptr;
    pass.sweep_ = searches * kSweepTilesPerSearch >= LocalMap::kLevelSide * LocalMap::kLevelSide;
    for (Level& level : pass.levels_)
        std::fill(level.answers.begin(), level.answers.end(), std::uint8_t{0});
    openWalkPass = &pass;
}

PassWalkTiles::Open::~Open()
{
    openWalkPass = previous_;
}

PassWalkTiles* PassWalkTiles::openFor(const Kelvane::Manager& manager)
{
    PassWalkTiles* pass = openWalkPass;
    return pass != nullptr && pass->manager_ == &manager ? pass : nullptr;
}

PassWalkTiles::Level& PassWalkTiles::levelEntry(const LocalMap& level)
{
    const std::size_t tiles = static_cast<std::size_t>(level.width()) * static_cast<std::size_t>(level.height());
    for (Level& known : levels_)
        if (known.level == &level && known.height == level.height() && known.answers.size() == tiles)
            return known;
    if (levels_.size() >= kWalkPassLevels)
        levels_.clear();
    levels_.reserve(kWalkPassLevels);
    levels_.push_back(Level{&level, level.height(), std::vector<std::uint8_t>(tiles, 0)});
    return levels_.back();
}

void PassWalkTiles::answer(Level& entry, const LocalMap& level, const Kelvane::GridPosition& position,
                           std::size_t tile)
{
    if (sweep_)
        level.walkAnswers(*manager_, entry.answers);
    else
        entry.answers[tile] = level.walkAnswers(*manager_, position);
}
