#pragma once
// The tiles the creatures' views read in one pass of their sight. Neighbouring views overlap and a
// tile's layers lie scattered over the heap, so what a view asks of a tile (does it stop sight, is it
// lit, who stands on top) is read once a pass into a byte per tile, small enough to stay in the
// nearest caches while a thousand views read it. Nothing on the map changes while the creatures look.
// What a tile's layers answer is kept from one pass to the next and read again only where the level
// says a tile was written since (LocalMap::takeSightWrites): a crowd looks several times a frame at a
// settlement that hardly changes. The light changes with every step of the player and is read anew
// each pass.
//
// A view cast on a level can be kept by its caller and replayed in later passes while no tile within its
// reach started or stopped stopping sight: the pass stamps, per patch of the level, the last pass a
// tile there changed so (shapeUnchanged).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/glm.hpp>

#include "systems/sight/ShadowCast.h"
#include "systems/sight/SightLevel.h"

class PassSightTiles
{
    // Not a character type, so that writing one tells the compiler nothing else changed.
    enum class Stored : std::uint8_t {};

  public:
    // The levels the region still holds keep their room, to be cleared when first entered again:
    // most passes see nobody look, and the next would have to find the room afresh.
    void beginPass(const RegionMap& region)
    {
        std::erase_if(levels_, [&region](const LevelTiles& tiles) {
            for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
                if (tiles.level.level() != nullptr && region.levelInSlot(slot) == tiles.level.level())
                    return false;
            return true;
        });
        ++pass_;
        level_ = SightLevel();
        flags_ = nullptr;
        kept_ = nullptr;
        tops_ = nullptr;
        shape_ = nullptr;
        entered_ = static_cast<std::size_t>(-1);
    }
    // Views from height z read this level until the next call. Creatures of one pass stand on several
    // levels in no order: each level keeps what was read of it, so going back to it reads nothing again.
    void enterLevel(RegionMap& region, int z)
    {
        const SightLevel level(region, z);
        if (flags_ != nullptr && sameLevel(level, level_))
            return;
        std::size_t found = 0;
        while (found < levels_.size() && !sameLevel(levels_[found].level, level))
            ++found;
        const bool fresh = found == levels_.size();
        if (fresh)
            levels_.push_back(LevelTiles{level, {}, {}, {}, {}, {}, 0, 0, false});
        LevelTiles& entered = levels_[found];
        if (entered.pass != pass_) {
            entered.level = level;
            // Cleared as bytes: a fill of the enumeration went tile by tile, every pass.
            entered.flags.resize(level.tileCount());
            std::memset(entered.flags.data(), 0, entered.flags.size());
            if (LocalMap* held = region.levelAt(z))
                forgetWritten(*held, entered, fresh);
            entered.pass = pass_;
        }
        level_ = level;
        flags_ = entered.flags.data();
        kept_ = entered.kept.data();
        tops_ = entered.tops.data();
        shape_ = entered.shape.data();
        entered_ = found;
    }

    // The tiles from `low` to `high` along both axes; none before the first tile is taken in.
    struct Box
    {
        glm::ivec2 low{0, 0};
        glm::ivec2 high{-1, -1};

        // Takes in the square of `reach` tiles around `centre`.
        void take(const Kelvane::GridPosition& centre, int reach)
        {
            const glm::ivec2 from{centre.x - reach, centre.y - reach};
            const glm::ivec2 to{centre.x + reach, centre.y + reach};
            const bool empty = high.x < low.x;
            low = empty ? from : glm::min(low, from);
            high = empty ? to : glm::max(high, to);
        }
        long long tileCount() const
        {
            return high.x < low.x ? 0 : static_cast<long long>(high.x - low.x + 1) * (high.y - low.y + 1);
        }
    };

    // Reads the box's tiles of the level now, in the order the level keeps them, which the memory
    // prefetcher follows far better than the scattered order of the views; worth it when many
    // creatures look at a level nothing is kept of. Once a sweep has read it, the views read only the
    // tiles they meet, most of them kept.
    void readBox(const Box& box)
    {
        const LocalMap* level = level_.level();
        if (!level || entered_ >= levels_.size() || levels_[entered_].swept)
            return;
        levels_[entered_].swept = true;
        const int lowY = std::max(box.low.y, 0);
        const int highY = std::min(box.high.y, level->height() - 1);
        // Every tile of the box lies on the level: its light is read straight, row-major as kept.
        const float* const light = level->light.data();
        const auto width = static_cast<std::size_t>(level->width());
        for (int x = std::max(box.low.x, 0); x <= std::min(box.high.x, level->width() - 1); ++x) {
            const std::vector<LayerStack>& column = level->tiles[static_cast<std::size_t>(x)];
            const std::size_t ahead = column.size() > kSweepAhead ? column.size() - kSweepAhead : 0;
            const std::size_t columnStart = indexOf({x, 0, 0});
            for (int y = lowY; y <= highY; ++y) {
                const auto row = static_cast<std::size_t>(y);
                const std::size_t index = columnStart + row;
                if (row < ahead && kept_[index + kSweepAhead] == Stored{0})
                    prefetchStack(column[row + kSweepAhead]);
                if (flags_[index] != Stored{0})
                    continue;
                auto layers = static_cast<std::uint8_t>(kept_[index]);
                if (layers == 0)
                    layers = readLayers(column[row], index);
                flags_[index] = Stored{static_cast<std::uint8_t>(
                    layers | brightness(light[static_cast<std::size_t>(x) + row * width]))};
            }
        }
    }

    static constexpr std::uint8_t kRead = 1;
    static constexpr std::uint8_t kBlocks = 2;
    // Lit above kSeeingLight.
    static constexpr std::uint8_t kBright = 4;
    // Something stands on top.
    static constexpr std::uint8_t kTop = 8;

    // What a view needs of a tile, as flags; a tile off the level blocks, is dark and holds nobody.
    std::uint8_t at(const Kelvane::GridPosition& tile) { return level_.holds(tile) ? read(tile) : kBlocks; }
    // The same for a tile known to lie on the level, by its number alone.
    std::uint8_t atNumber(std::size_t number)
    {
        const auto flags = static_cast<std::uint8_t>(flags_[number]);
        if (flags != 0)
            return flags;
        const auto height = static_cast<std::size_t>(level_.height());
        return readAt(static_cast<int>(number / height), static_cast<int>(number % height), number);
    }
    // How the pass numbers the tiles of the level entered.
    TileStrides strides() const { return {level_.height(), 1}; }
    // The tiles of the level entered by number, for a view to hold while it casts: the calls it makes
    // for what it sees might, for all the compiler knows, move them, and a cell would read this
    // object's members afresh each time.
    class Held
    {
      public:
        std::uint8_t at(std::size_t number) const
        {
            const auto flags = static_cast<std::uint8_t>(flags_[number]);
            return flags != 0 ? flags : tiles_->atNumber(number);
        }
        int topEntityAt(std::size_t number) const { return tops_[number]; }

      private:
        friend class PassSightTiles;
        explicit Held(PassSightTiles& tiles) : tiles_(&tiles), flags_(tiles.flags_), tops_(tiles.tops_) {}
        PassSightTiles* tiles_;
        const Stored* flags_;
        const int* tops_;
    };
    // Valid until the next level is entered or pass begun.
    Held held() { return Held(*this); }

    // When and on which reading of the level entered a view was cast.
    struct ViewStamp
    {
        unsigned generation = 0;
        unsigned pass = 0;
    };
    ViewStamp stamp() const { return {entered_ < levels_.size() ? levels_[entered_].generation : 0u, pass_}; }
    // Whether a view cast under `stamp` from `centre`, reaching `radius` tiles along both axes (a square
    // the level holds), would be cast the same on the level entered now: no tile of its square has
    // started or stopped stopping sight since.
    bool shapeUnchanged(const ViewStamp& cast, const Kelvane::GridPosition& centre, int radius) const
    {
        if (entered_ >= levels_.size() || cast.generation != levels_[entered_].generation)
            return false;
        const LevelTiles& tiles = levels_[entered_];
        const std::size_t patchesHigh = patchCount(level_.height());
        for (int px = (centre.x - radius) >> kPatchBits; px <= (centre.x + radius) >> kPatchBits; ++px)
            for (int py = (centre.y - radius) >> kPatchBits; py <= (centre.y + radius) >> kPatchBits; ++py)
                if (tiles.shapeChanged[static_cast<std::size_t>(px) * patchesHigh +
                                       static_cast<std::size_t>(py)] > cast.pass)
                    return false;
        return true;
    }
    // Whether every tile within `radius` steps of `centre` along both axes lies on the level.
    bool holdsSquare(const Kelvane::GridPosition& centre, int radius) const
    {
        return level_.holds({centre.x - radius, centre.y - radius, centre.z}) &&
               level_.holds({centre.x + radius, centre.y + radius, centre.z});
    }
    // Only for a tile whose flags have kTop.
    int topEntityAt(const Kelvane::GridPosition& tile) const { return tops_[indexOf(tile)]; }
    // The same by the tile's number.
    int topEntityAt(std::size_t number) const { return tops_[number]; }

  private:
    static constexpr std::size_t kSweepAhead = 16;
    // Patches of 8 × 8 tiles.
    static constexpr int kPatchBits = 3;
    static std::size_t patchCount(int tiles) { return (static_cast<std::size_t>(tiles) + 7) >> kPatchBits; }

    // Column by column, as the level keeps its stacks, so that a sweep writes in order.
    std::size_t indexOf(const Kelvane::GridPosition& tile) const
    {
        return static_cast<std::size_t>(tile.x) * static_cast<std::size_t>(level_.height()) +
               static_cast<std::size_t>(tile.y);
    }

    std::uint8_t read(const Kelvane::GridPosition& tile)
    {
        const std::size_t index = indexOf(tile);
        const auto flags = static_cast<std::uint8_t>(flags_[index]);
        return flags != 0 ? flags : readAt(tile.x, tile.y, index);
    }

    // A tile not read yet this pass: kept apart, so that the views' loops stay small. Its layers are
    // read only when nothing is kept of them.
    [[gnu::noinline]] std::uint8_t readAt(int x, int y, std::size_t index)
    {
        const Kelvane::GridPosition tile{x, y, 0};
        auto layers = static_cast<std::uint8_t>(kept_[index]);
        if (layers == 0)
            layers = readLayers(level_.level()->stackAt(tile), index);
        const auto flags = static_cast<std::uint8_t>(layers | brightness(level_.lightAt(tile)));
        flags_[index] = Stored{flags};
        return flags;
    }

    static std::uint8_t brightness(float light) { return light > kSeeingLight ? kBright : 0; }

    // What the tile's layers answer, kept until the tile is written.
    std::uint8_t readLayers(const LayerStack& stack, std::size_t index)
    {
        const int top = stack.empty() ? 0 : stack.back().entityId;
        tops_[index] = top;
        const bool blocks = stackBlocksLine(stack);
        const auto layers = static_cast<std::uint8_t>(kRead | (blocks ? kBlocks : 0) | (top != 0 ? kTop : 0));
        kept_[index] = Stored{layers};
        shape_[index] = blocks ? kShapeBlocks : kShapeOpen;
        return layers;
    }

    struct LevelTiles
    {
        SightLevel level;
        // Per tile: 0 until read this pass, else kRead and what was found.
        std::vector<Stored> flags;
        // Per tile: 0 until its layers were read, else kRead and what they answer (kBlocks, kTop),
        // kept over passes until the tile is written.
        std::vector<Stored> kept;
        std::vector<int> tops;
        // Per tile: whether it stopped sight when last read (kShapeOpen, kShapeBlocks), or 0 when it
        // was never read since the level was read whole.
        std::vector<std::uint8_t> shape;
        // Per patch, column by column: the last pass that found a tile in it changed its shape.
        std::vector<unsigned> shapeChanged;
        // Which reading of the level this is: a new number whenever it is read whole.
        unsigned generation = 0;
        // The pass that last cleared the flags.
        unsigned pass = 0;
        // A sweep read the level since nothing was kept of it.
        bool swept = false;
    };

    static constexpr std::uint8_t kShapeOpen = 1;
    static constexpr std::uint8_t kShapeBlocks = 2;

    // What is kept of the tiles written since the last pass is forgotten; a level met for the first
    // time, or read anew whole, keeps nothing. A written tile that was read before is asked at once
    // whether it still stops sight as it did, so that the views kept around it know.
    void forgetWritten(LocalMap& level, LevelTiles& tiles, bool fresh)
    {
        const bool whole = level.takeSightWrites(written_);
        const std::size_t count = tiles.flags.size();
        if (fresh || whole || tiles.kept.size() != count) {
            tiles.kept.assign(count, Stored{0});
            tiles.tops.assign(count, 0);
            tiles.shape.assign(count, 0);
            const int height = tiles.level.height();
            const auto width =
                static_cast<int>(height > 0 ? tiles.level.tileCount() / static_cast<std::size_t>(height) : 0);
            tiles.shapeChanged.assign(patchCount(width) * patchCount(height), 0);
            tiles.generation = ++generations_;
            tiles.swept = false;
            return;
        }
        const auto height = static_cast<std::size_t>(tiles.level.height());
        const std::size_t patchesHigh = patchCount(tiles.level.height());
        for (const std::uint32_t tile : written_) {
            if (tile >= count)
                continue;
            tiles.kept[tile] = Stored{0};
            if (tiles.shape[tile] == 0)
                continue;
            const std::size_t x = tile / height;
            const std::size_t y = tile % height;
            const std::uint8_t now = stackBlocksLine(level.tiles[x][y]) ? kShapeBlocks : kShapeOpen;
            if (now != tiles.shape[tile]) {
                tiles.shape[tile] = now;
                tiles.shapeChanged[(x >> kPatchBits) * patchesHigh + (y >> kPatchBits)] = pass_;
            }
        }
    }

    static bool sameLevel(const SightLevel& a, const SightLevel& b)
    {
        return a.level() == b.level() && a.tileCount() == b.tileCount() && a.height() == b.height();
    }

    std::vector<LevelTiles> levels_;
    std::vector<std::uint32_t> written_;
    unsigned pass_ = 1;
    // The readings of levels made so far.
    unsigned generations_ = 0;
    // The level entered last, and its tiles.
    SightLevel level_;
    Stored* flags_ = nullptr;
    Stored* kept_ = nullptr;
    int* tops_ = nullptr;
    std::uint8_t* shape_ = nullptr;
    // The place of the level entered last among levels_.
    std::size_t entered_ = static_cast<std::size_t>(-1);
};
