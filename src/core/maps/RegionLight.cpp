// The light and visibility reset that runs before every sight computation.

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Kelvane/map/TileDirections.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/WorldClock.h"
#include "core/maps/RegionLight.h"
#include "core/maps/RegionMap.h"

namespace {

constexpr float kRoofDimming = 0.25f;

float ambientLight(int phase)
{
    switch (phase) {
    case 3:
    case 9:
        return 0.3f;
    case 4:
    case 8:
        return 0.6f;
    case 5:
    case 6:
        return 1.0f;
    case 7:
        return 0.8f;
    default:
        return 0.0f;
    }
}

// Tiles x outer, y inner, written in place: a covered tile sees the new light of the tiles before it
// and the old light of those after it.
void lightLevel(LocalMap& level, float ambient)
{
    const int w = level.width();
    const int h = level.height();
    auto at = [w](int x, int y) {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    };
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::size_t here = at(x, y);
            if (!level.covered[here]) {
                level.light[here] = ambient;
                continue;
            }
            bool underEdge = false;
            float brightest = 0.0f;
            for (const glm::ivec2& step : TileDirections::eight2D) {
                const int nx = x + step.x;
                const int ny = y + step.y;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const std::size_t next = at(nx, ny);
                // Daylight reaches under the edge of a roof.
                if (!level.covered[next]) {
                    underEdge = true;
                    break;
                }
                brightest = std::max(brightest, level.light[next]);
            }
            if (underEdge)
                level.light[here] = ambient;
            else if (brightest > ambient + kRoofDimming)
                level.light[here] = brightest - kRoofDimming;
            else if (ambient >= brightest)
                level.light[here] = 0.0f;
            else
                level.light[here] = ambient;
        }
}

bool sameLight(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Word by word where the library shows its words: bit by bit, the comparison cost about what it spares.
bool sameCover(const std::vector<bool>& a, const std::vector<bool>& b)
{
    if (a.size() != b.size())
        return false;
#ifdef __GLIBCXX__
    using Word = std::remove_cv_t<std::remove_pointer_t<decltype(a.begin()._M_p)>>;
    constexpr std::size_t kBits = sizeof(Word) * 8;
    const std::size_t words = a.size() / kBits;
    if (words != 0 && std::memcmp(a.begin()._M_p, b.begin()._M_p, words * sizeof(Word)) != 0)
        return false;
    for (std::size_t i = words * kBits; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
#else
    return a == b;
#endif
}

} // namespace

void RegionMap::resetLightAndVisibility()
{
    const float ambient = ambientLight(WorldClock::instance().phase);
    const bool keepFade = GlobalSettings::instance().moveFade;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        LocalMap* level = levelInSlot(slot);
        LevelLightMemo& memo = levelLight_[static_cast<std::size_t>(slot)];
        if (!level) {
            memo = LevelLightMemo{};
            continue;
        }
        level->hideAll(keepFade);
        if (memo.ambient == ambient && memo.width == level->width() && sameLight(memo.before, level->light) &&
            sameCover(memo.covered, level->covered)) {
            if (!sameLight(memo.after, level->light))
                level->light = memo.after;
            continue;
        }
        memo.ambient = ambient;
        memo.width = level->width();
        memo.before = level->light;
        memo.covered = level->covered;
        lightLevel(*level, ambient);
        memo.after = level->light;
    }
}
