// The light and visibility reset that runs before every sight computation.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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

constexpr std::uint16_t kUnderEdge = 0x100;
constexpr std::uint16_t kAllNeighbours = 0xff;

// Tiles x outer, y inner: a covered tile sees the new light of the tiles before it and the old light
// of those after it, so the covered tiles keep that order; open tiles are read by none of them.
void planCover(LevelLightMemo& memo, const LocalMap& level)
{
    const int w = level.width();
    const int h = level.height();
    const std::vector<bool>& covered = level.covered;
    memo.openRuns.clear();
    memo.roofed.clear();
    memo.reads.clear();
    for (std::size_t i = 0; i < covered.size();) {
        if (covered[i]) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        while (i < covered.size() && !covered[i])
            ++i;
        memo.openRuns.push_back(static_cast<std::uint32_t>(begin));
        memo.openRuns.push_back(static_cast<std::uint32_t>(i));
    }
    auto at = [w](int x, int y) {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    };
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::size_t here = at(x, y);
            if (!covered[here])
                continue;
            std::uint16_t reads = 0;
            for (std::size_t d = 0; d < TileDirections::eight2D.size(); ++d) {
                const int nx = x + TileDirections::eight2D[d].x;
                const int ny = y + TileDirections::eight2D[d].y;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                // Daylight reaches under the edge of a roof.
                if (!covered[at(nx, ny)]) {
                    reads = kUnderEdge;
                    break;
                }
                reads = static_cast<std::uint16_t>(reads | (1u << d));
            }
            memo.roofed.push_back(static_cast<std::uint32_t>(here));
            memo.reads.push_back(reads);
        }
}

void lightLevel(std::vector<float>& light, const LevelLightMemo& memo, float ambient)
{
    float* const lit = light.data();
    for (std::size_t i = 0; i < memo.openRuns.size(); i += 2)
        std::fill(lit + memo.openRuns[i], lit + memo.openRuns[i + 1], ambient);
    std::array<std::ptrdiff_t, 8> offsets{};
    for (std::size_t d = 0; d < offsets.size(); ++d)
        offsets[d] = TileDirections::eight2D[d].x +
                     static_cast<std::ptrdiff_t>(TileDirections::eight2D[d].y) * memo.width;
    for (std::size_t i = 0; i < memo.roofed.size(); ++i) {
        float* const here = lit + memo.roofed[i];
        const std::uint16_t reads = memo.reads[i];
        if (reads == kUnderEdge) {
            *here = ambient;
            continue;
        }
        float brightest = 0.0f;
        if (reads == kAllNeighbours) {
            for (const std::ptrdiff_t offset : offsets)
                brightest = std::max(brightest, here[offset]);
        } else {
            for (std::size_t d = 0; d < offsets.size(); ++d)
                if (reads & (1u << d))
                    brightest = std::max(brightest, here[offsets[d]]);
        }
        if (brightest > ambient + kRoofDimming)
            *here = brightest - kRoofDimming;
        else if (ambient >= brightest)
            *here = 0.0f;
        else
            *here = ambient;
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
        const bool sameShape = memo.width == level->width() && sameCover(memo.covered, level->covered);
        if (memo.ambient == ambient && sameShape && sameLight(memo.before, level->light)) {
            if (!sameLight(memo.after, level->light))
                level->light = memo.after;
            continue;
        }
        if (!sameShape) {
            memo.width = level->width();
            memo.covered = level->covered;
            planCover(memo, *level);
        }
        memo.ambient = ambient;
        memo.before = level->light;
        lightLevel(level->light, memo, ambient);
        memo.after = level->light;
    }
}
