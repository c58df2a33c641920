#include "core/maps/GroundLayers.h"

#include <bit>
#include <bitset>
#include <cstdint>
#include <vector>

#include "Kelvane/ecs/Manager.h"
#include "components/Background.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"

namespace {

constexpr int kGlyphCount = 45;
constexpr int kVariantStride = 15;
constexpr int kFullGroundFade = 1000;

constexpr std::array<glm::ivec2, 4> kTransitionSteps{{{-1, 0}, {0, 1}, {1, 0}, {0, -1}}};

// First variant of each shape, by the side mask (bit d set: side d shows the neighbour).
constexpr std::array<int, 16> kShapeGlyph{-1, 7, 1, 3, 5, 0, 14, 2, 11, 4, 10, 13, 9, 12, 8, 6};

std::bitset<kGlyphCount> glyphSet(std::initializer_list<int> glyphs)
{
    std::bitset<kGlyphCount> set;
    for (const int glyph : glyphs)
        set.set(static_cast<std::size_t>(glyph));
    return set;
}

// Neighbour glyphs that already draw over the shared border from the neighbour's side, per direction.
// Direction 3 lists the shape of glyphs 4, 19 and 34 where 8, 23 and 38 would mirror the others; the
// table stands as the saved maps were drawn with it.
const std::array<std::bitset<kGlyphCount>, 4>& exclusions()
{
    static const std::array<std::bitset<kGlyphCount>, 4> table{
        glyphSet({0, 2, 5, 6, 8, 9, 12, 14, 15, 17, 20, 21, 23, 24, 27, 29, 30, 32, 35, 36, 38, 39, 42, 44}),
        glyphSet(
            {4, 6, 8, 9, 10, 11, 12, 13, 19, 21, 23, 24, 25, 26, 27, 28, 34, 36, 38, 39, 40, 41, 42, 43}),
        glyphSet({0, 2, 3, 4, 6, 7, 12, 13, 15, 17, 18, 19, 21, 22, 27, 28, 30, 32, 33, 34, 36, 37, 42, 43}),
        glyphSet({1, 2, 3, 4, 6, 10, 13, 14, 16, 17, 18, 19, 21, 25, 28, 29, 31, 32, 33, 34, 36, 40, 43, 44}),
    };
    return table;
}

bool excludes(int direction, int neighbourGlyph)
{
    return neighbourGlyph >= 0 && neighbourGlyph < kGlyphCount &&
           exclusions()[static_cast<std::size_t>(direction)].test(static_cast<std::size_t>(neighbourGlyph));
}

Kelvane::Color floorColor(const LayerStack& stack, Kelvane::Manager& manager)
{
    return EntityDatabase::instance().getBackground(stack.front(), manager).color;
}

// One tile of a level, as the whole-level walk and the single-tile update both do it. `floorColors`,
// when given, holds every tile's floor colour column by column: choosing a glyph never changes one, and
// a walk over a whole level would otherwise look each up five times.
void transitionTile(LocalMap& level, Kelvane::Manager& manager, int x, int y,
                    const std::vector<Kelvane::Color>* floorColors = nullptr)
{
    LayerStack& stack = level.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    if (stack.empty())
        return;
    auto colorAt = [&](int cx, int cy, const LayerStack& at) {
        return floorColors ? (*floorColors)[static_cast<std::size_t>(cx) * static_cast<std::size_t>(level.height()) +
                                            static_cast<std::size_t>(cy)]
                           : floorColor(at, manager);
    };
    const Kelvane::Color own = colorAt(x, y, stack);
    Kelvane::Color chosen = own;
    TransitionSides sides{};
    for (int d = 0; d < 4; ++d) {
        const int nx = x + kTransitionSteps[static_cast<std::size_t>(d)].x;
        const int ny = y + kTransitionSteps[static_cast<std::size_t>(d)].y;
        if (nx < 0 || ny < 0 || nx >= level.width() || ny >= level.height())
            continue;
        const LayerStack& neighbour = level.tiles[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)];
        if (neighbour.empty())
            continue;
        // Most neighbours share the tile's floor: that settles the side before the dearer tests.
        const Kelvane::Color other = colorAt(nx, ny, neighbour);
        if (other == own)
            continue;
        // A raised object with a floor of its own, such as a wall, does not spread its colour.
        if (neighbour.back().elevation >= 1 && manager.has<Background>(neighbour.back().entityId))
            continue;
        if (excludes(d, neighbour.front().transitionGlyph))
            continue;
        // All flagged sides share one colour: the first different one met.
        if (chosen == own || chosen == other) {
            sides[static_cast<std::size_t>(d)] = true;
            chosen = other;
        }
    }
    chooseTransitionGlyph(stack.front(), sides, chosen, x, y);
}

} // namespace

int transitionVariant(int x, int y)
{
    // A SplitMix64 finish over the column, so neighbours look unrelated.
    std::uint64_t z = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                      static_cast<std::uint32_t>(y);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<int>((z ^ (z >> 31)) % 3);
}

void chooseTransitionGlyph(TileLayer& layer, const TransitionSides& sides, Kelvane::Color color, int x, int y)
{
    int mask = 0;
    for (std::size_t d = 0; d < sides.size(); ++d)
        if (sides[d])
            mask |= 1 << d;
    if (mask == 0) {
        layer.transitionGlyph = -1;
        return;
    }
    layer.transitionColor = color;
    // Draws 0, 1 and 2 pick the first, third and second variant.
    const int variant = transitionVariant(x, y);
    const int offset = variant == 0 ? 0 : variant == 1 ? 2 * kVariantStride : kVariantStride;
    layer.transitionGlyph = kShapeGlyph[static_cast<std::size_t>(mask)] + offset;
}

void LocalMap::computeTransitions(Kelvane::Manager& manager)
{
    const std::size_t height = index(height_);
    std::vector<Kelvane::Color> floorColors(index(width_) * height);
    // Grounds without an entity come in long runs of one definition: its colour is looked up once a run.
    const TileLayer* runGround = nullptr;
    Kelvane::Color runColor;
    for (int x = 0; x < width_; ++x) {
        const std::vector<LayerStack>& column = tiles[index(x)];
        Kelvane::Color* const colors = floorColors.data() + index(x) * height;
        for (std::size_t y = 0; y < height; ++y) {
            const LayerStack& stack = column[y];
            if (stack.empty())
                continue;
            const TileLayer& ground = stack.front();
            if (ground.entityId != 0) {
                colors[y] = floorColor(stack, manager);
                continue;
            }
            if (!runGround || runGround->name != ground.name) {
                runGround = &ground;
                runColor = floorColor(stack, manager);
            }
            colors[y] = runColor;
        }
    }
    // A tile whose neighbours all show its own floor has no overlay; only the others take the full test.
    // Colours compare as one word each: the walk reads five of them a tile.
    const auto word = [](Kelvane::Color color) { return std::bit_cast<std::uint32_t>(color); };
    for (int x = 0; x < width_; ++x) {
        std::vector<LayerStack>& column = tiles[index(x)];
        const Kelvane::Color* const colors = floorColors.data() + index(x) * height;
        const Kelvane::Color* const before = x == 0 ? nullptr : colors - height;
        const Kelvane::Color* const after = x + 1 == width_ ? nullptr : colors + height;
        for (std::size_t y = 0; y < height; ++y) {
            LayerStack& stack = column[y];
            // An empty tile has no overlay to choose.
            if (stack.empty())
                continue;
            const std::uint32_t own = word(colors[y]);
            const bool sameAround = (!before || word(before[y]) == own) && (!after || word(after[y]) == own) &&
                                    (y == 0 || word(colors[y - 1]) == own) &&
                                    (y + 1 == height || word(colors[y + 1]) == own);
            if (sameAround)
                stack.front().transitionGlyph = -1;
            else
                transitionTile(*this, manager, x, static_cast<int>(y), &floorColors);
        }
    }
}

void updateTileTransitions(Kelvane::Manager& manager, RegionMap& map, const Kelvane::GridPosition& position)
{
    if (!map.isInBounds(position))
        return;
    transitionTile(*map.levelAt(position.z), manager, position.x, position.y);
}

void placeGroundDefinition(Kelvane::Manager& manager, const std::string& name,
                           const Kelvane::GridPosition& position, bool visible, bool remembered, int region)
{
    EntityDatabase& database = EntityDatabase::instance();
    TileLayer layer;
    if (database.needsEntity(name)) {
        const int entity = database.createEntity(name, position, manager, 0, region);
        layer = makeTileEntry(manager, entity);
    } else {
        layer = database.makeTileEntry(name);
    }
    layer.visible = visible;
    layer.remembered = remembered;
    layer.fade = visible ? kFullGroundFade : 0;
    RegionMap& map = RegionMap::instance();
    if (map.isInBounds(position))
        map.levelAt(position.z)->replaceEntityLayer(0, layer, position);
    updateTileTransitions(manager, map, position);
    for (const glm::ivec2& step : kTransitionSteps)
        updateTileTransitions(manager, map, position + Kelvane::GridPosition(step.x, step.y, 0));
}
