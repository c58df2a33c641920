// The light and visibility reset that runs before every sight computation.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "Kelvane/map/TileDirections.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/WorldClock.h"
#include "core/maps/RegionLight.h"
#include "core/maps/RegionMap.h"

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

namespace {

constexpr float kRoofDimming = 0.25f;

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
    memo.placeOf.assign(covered.size(), -1);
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
            memo.placeOf[here] = static_cast<std::int32_t>(memo.roofed.size());
            memo.roofed.push_back(static_cast<std::uint32_t>(here));
            memo.reads.push_back(reads);
        }
    memo.isDue.assign(memo.roofed.size(), 0);
}

// A covered tile deep inside, from its brightest neighbour.
float roofLight(float brightest, float ambient)
{
    if (brightest > ambient + kRoofDimming)
        return brightest - kRoofDimming;
    if (ambient >= brightest)
        return 0.0f;
    return ambient;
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
        *here = roofLight(brightest, ambient);
    }
}

bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Whether the neighbour a step away is lit before the tile it neighbours (x outer, y inner).
constexpr bool litBefore(const glm::ivec2& step)
{
    return step.x < 0 || (step.x == 0 && step.y < 0);
}

// The same pass where the one before ran on the same cover and daylight: a covered tile's light follows
// from its neighbours' alone, so only the tiles next to one whose light differs from what that pass read
// are lit again, in the pass's order, and the rest keep what it gave them. Leaves the new light in
// memo.relit.
void relightChanges(const std::vector<float>& light, LevelLightMemo& memo, float ambient)
{
    const int w = memo.width;
    const int h = w == 0 ? 0 : static_cast<int>(light.size()) / w;
    const std::vector<float>& before = memo.before;
    std::vector<float>& relit = memo.relit;
    relit = memo.after;
    std::vector<std::uint32_t>& due = memo.due;
    due.clear();
    // Marks the lit-again tiles that read `tile` on the side `beforeTile`: the tiles lit before it
    // read what it held then, those after it what it holds now.
    auto markReaders = [&](std::size_t tile, bool beforeTile) {
        const int x = static_cast<int>(tile % static_cast<std::size_t>(w));
        const int y = static_cast<int>(tile / static_cast<std::size_t>(w));
        for (const glm::ivec2& step : TileDirections::eight2D) {
            if (litBefore(step) != beforeTile)
                continue;
            const int nx = x + step.x;
            const int ny = y + step.y;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            const std::int32_t place = memo.placeOf[static_cast<std::size_t>(nx + ny * w)];
            if (place < 0 || memo.reads[static_cast<std::size_t>(place)] == kUnderEdge ||
                memo.isDue[static_cast<std::size_t>(place)] != 0)
                continue;
            memo.isDue[static_cast<std::size_t>(place)] = 1;
            due.push_back(static_cast<std::uint32_t>(place));
            std::push_heap(due.begin(), due.end(), std::greater<>{});
        }
    };
    constexpr std::size_t kBlock = 16;
    for (std::size_t start = 0; start < light.size(); start += kBlock) {
        const std::size_t end = std::min(light.size(), start + kBlock);
        if (std::memcmp(light.data() + start, before.data() + start, (end - start) * sizeof(float)) == 0)
            continue;
        for (std::size_t i = start; i < end; ++i)
            if (!sameBits(light[i], before[i]) && memo.placeOf[i] >= 0)
                markReaders(i, true);
    }
    while (!due.empty()) {
        std::pop_heap(due.begin(), due.end(), std::greater<>{});
        const std::size_t place = due.back();
        due.pop_back();
        memo.isDue[place] = 0;
        const std::size_t tile = memo.roofed[place];
        const std::uint16_t reads = memo.reads[place];
        float brightest = 0.0f;
        for (std::size_t d = 0; d < TileDirections::eight2D.size(); ++d) {
            if ((reads & (1u << d)) == 0)
                continue;
            const glm::ivec2& step = TileDirections::eight2D[d];
            const std::size_t next = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(tile) + step.x +
                                                              static_cast<std::ptrdiff_t>(step.y) * w);
            brightest = std::max(brightest, litBefore(step) ? relit[next] : light[next]);
        }
        const float now = roofLight(brightest, ambient);
        if (sameBits(now, relit[tile]))
            continue;
        relit[tile] = now;
        markReaders(tile, false);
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
        if (memo.ambient == ambient && sameShape && memo.before.size() == level->light.size()) {
            relightChanges(level->light, memo, ambient);
            memo.before.swap(level->light);
            level->light = memo.relit;
            memo.after.swap(memo.relit);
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
