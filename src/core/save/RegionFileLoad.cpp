// Reading a region file back: its levels, one block each ("NAME:", "DIM:", "Z:", "MAP:" with the tile
// line, "BREAK"), then its entity blocks; then the region's creatures are put where they can stand.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include <fmt/format.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/InProgress.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/ParsedTiles.h"
#include "core/maps/RegionMap.h"
#include "core/save/ComponentRooms.h"
#include "core/save/SaveGameIO.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/EntityBlocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

constexpr int actorPlacementTries = 500;

// Work on the pool for a part of the text, taken by the reader when it reaches that part. Whoever
// comes first does it: the reader does so itself when no worker has begun, so a busy pool never holds
// a load up. The works are handed to the pool in runs (SideRuns), each run's one after the other. What
// a work reads must outlive its SideRead, whose destructor waits for a worker still at it.
template <class Result> class SideRead
{
  public:
    explicit SideRead(std::function<Result()> work) : shared(std::make_shared<Shared>(std::move(work)))
    {
        done = shared->finished.get_future();
    }
    SideRead(const SideRead&) = delete;
    SideRead& operator=(const SideRead&) = delete;
    ~SideRead()
    {
        if (!taken && shared->claimed.exchange(true))
            done.wait();
    }

    // Does the work unless another thread has begun it.
    std::function<void()> runner() const
    {
        return [shared = shared] {
            if (shared->claimed.exchange(true))
                return;
            try {
                shared->result = shared->work();
                shared->finished.set_value();
            } catch (...) {
                shared->finished.set_exception(std::current_exception());
            }
        };
    }

    Result take()
    {
        taken = true;
        if (!shared->claimed.exchange(true))
            return shared->work();
        done.get();
        return std::move(shared->result);
    }

  private:
    struct Shared
    {
        explicit Shared(std::function<Result()> work) : work(std::move(work)) {}
        std::function<Result()> work;
        std::atomic<bool> claimed{false};
        Result result{};
        std::promise<void> finished;
    };
    std::shared_ptr<Shared> shared;
    std::future<void> done;
    bool taken = false;
};

// The cores this process may run on.
std::size_t usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// Side reads handed to the pool in as many runs as there are cores beside the reader's own: more
// runs at once than cores only take the reader's core from it, and the reader reaches the parts in
// order, so each run does its parts in text order.
class SideRuns
{
  public:
    explicit SideRuns(std::size_t parts) : runs(std::clamp<std::size_t>(usableCores() - 1, 1, std::max<std::size_t>(parts, 1))) {}

    void add(std::function<void()> runner)
    {
        runs[next].push_back(std::move(runner));
        next = (next + 1) % runs.size();
    }
    // Left undone when the pool stopped: the reader does every part itself.
    void start()
    {
        for (std::vector<std::function<void()>>& run : runs) {
            if (run.empty())
                continue;
            try {
                Kelvane::globalThreadPool().push([run = std::move(run)] {
                    for (const std::function<void()>& part : run)
                        part();
                });
            } catch (const std::exception&) {
                return;
            }
        }
    }

  private:
    std::vector<std::vector<std::function<void()>>> runs;
    std::size_t next = 0;
};

class RegionFileReader
{
  public:
    RegionFileReader(Manager& manager, RegionMap& map, std::string fileName)
        : manager(manager), map(map), fileName(std::move(fileName)), names(ComponentSaveNames::fromMessages()),
          blocks(manager, this->fileName, names, EntityTemplates::instance())
    {
    }

    // Throws, naming the file and line, at a size no level of ours has; nothing is allocated for it.
    void readText(std::string_view text)
    {
        // However the reading ends, no worker is left reading the text.
        struct ReadsSettled
        {
            RegionFileReader& reader;
            ~ReadsSettled()
            {
                reader.tileReads.clear();
                reader.componentCounts.reset();
                if (reader.blocksLock.owns_lock())
                    reader.blocksLock.unlock();
            }
        } settled{*this};
        std::vector<std::string_view> tileLines;
        const std::size_t blocksStart = findTileLines(text, tileLines);
        // The counts are wanted after the last level, so they come last in their run.
        SideRuns runs(tileLines.size() + (blocksStart != std::string_view::npos ? 1 : 0));
        for (std::string_view line : tileLines) {
            auto read = std::make_unique<SideRead<ParsedTiles>>(
                [line] { return parseTileText(line, LocalMap::kLevelSide, LocalMap::kLevelSide); });
            runs.add(read->runner());
            tileReads.emplace(line.data(), std::move(read));
        }
        if (blocksStart != std::string_view::npos) {
            componentCounts.emplace(
                [this, part = text.substr(blocksStart)] { return blocks.countComponents(part); });
            runs.add(componentCounts->runner());
        }
        runs.start();
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            ++lineNumber;
            readLine(line);
            if (end == std::string_view::npos)
                break;
            text.remove_prefix(end + 1);
        }
    }

    std::size_t skipped() const { return skippedLayers + strayLines + blocks.skipped(); }
    const std::vector<int>& entities() const { return blocks.entities(); }

  private:
    enum class State { Outside, LevelName, Dimensions, LevelZ, Tiles };

    static std::string_view nextLine(std::string_view text)
    {
        std::string_view line = text.substr(0, text.find('\n'));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

    // The levels' tile lines, found the way readLine finds them, for the pool: the levels are
    // independent, and their tiles are most of a region file. Returns where the blocks start.
    static std::size_t findTileLines(std::string_view text, std::vector<std::string_view>& tileLines)
    {
        const char* const start = text.data();
        State scan = State::Outside;
        while (!text.empty()) {
            const std::string_view line = nextLine(text);
            if (scan == State::Outside) {
                // From the first block on, every line outside a level belongs to the blocks.
                if (line == "ENTITY:" || line == "ENTITY:\r")
                    return static_cast<std::size_t>(text.data() - start);
                if (line == "NAME:")
                    scan = State::LevelName;
            } else if (line == "BREAK") {
                scan = State::Outside;
            } else if (scan == State::Tiles) {
                tileLines.push_back(line);
            } else if ((scan == State::LevelName && line == "DIM:") ||
                       (scan == State::Dimensions && line == "Z:") ||
                       (scan == State::LevelZ && line == "MAP:")) {
                scan = static_cast<State>(static_cast<int>(scan) + 1);
            }
            const std::size_t end = text.find('\n');
            if (end == std::string_view::npos)
                break;
            text.remove_prefix(end + 1);
        }
        return std::string_view::npos;
    }

    ParsedTiles tilesOf(std::string_view line)
    {
        const auto found = tileReads.find(line.data());
        if (found == tileReads.end() || scratch->width() != LocalMap::kLevelSide ||
            scratch->height() != LocalMap::kLevelSide)
            return parseTileText(line, scratch->width(), scratch->height());
        ParsedTiles parsed = found->second->take();
        tileReads.erase(found);
        return parsed;
    }

    void readLine(std::string_view line)
    {
        if (state == State::Outside) {
            if (line == "NAME:" && !blocks.insideBlock()) {
                // A level reads tile entities under locks of its own.
                if (blocksLock.owns_lock())
                    blocksLock.unlock();
                // Made only here: a level's tiles are megabytes to lay out, and after the last level no
                // more are wanted.
                scratch.emplace();
                state = State::LevelName;
                return;
            }
            // Held over the whole run of block lines rather than taken again for each.
            if (!blocksLock.owns_lock())
                blocksLock.lock();
            if (componentCounts) {
                const EntityBlockReader::ComponentCounts counts = componentCounts->take();
                componentCounts.reset();
                makeComponentRooms(blocks, manager, counts);
            }
            // The writer puts nothing outside the levels and the blocks.
            if (!blocks.readLine(line) && !line.empty())
                ++strayLines;
            return;
        }
        if (line == "BREAK") {
            // Handed over whole rather than copied. A level block without a name line inherits the
            // name of the one before.
            scratch->name = levelName;
            {
                std::lock_guard lock(map.levelLock);
                map.setLevelMap(std::move(*scratch), {0, 0, levelZ});
            }
            scratch.reset();
            state = State::Outside;
            return;
        }
        switch (state) {
        case State::LevelName:
            if (line == "DIM:")
                state = State::Dimensions;
            else
                levelName = std::string(line);
            break;
        case State::Dimensions:
            if (line == "Z:")
                state = State::LevelZ;
            else
                checkDimensions(line);
            break;
        case State::LevelZ:
            if (line == "MAP:")
                state = State::Tiles;
            else
                levelZ = readInteger(line, "level height");
            break;
        case State::Tiles:
            skippedLayers += scratch->applyTiles(tilesOf(line), manager, levelZ, map.regionIndex);
            scratch->computeTransitions(manager);
            break;
        case State::Outside:
            break;
        }
    }

    void checkDimensions(std::string_view line)
    {
        const std::size_t bar = line.find('|');
        const int width = readInteger(line.substr(0, bar), "level width");
        const int height = bar == std::string_view::npos ? -1 : readInteger(line.substr(bar + 1), "level height");
        if (width != LocalMap::kLevelSide || height != LocalMap::kLevelSide)
            fail(fmt::format("a level of {} by {} tiles", width, height));
    }

    int readInteger(std::string_view text, std::string_view what)
    {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            fail(fmt::format("'{}' is no {}", text.substr(0, 40), what));
        return value;
    }

    [[noreturn]] void fail(const std::string& problem) const
    {
        throw std::runtime_error(fmt::format("{}, line {}: {}", fileName, lineNumber, problem));
    }

    Manager& manager;
    RegionMap& map;
    std::string fileName;
    ComponentSaveNames names;
    EntityBlockReader blocks;
    // The level being read, from its "NAME:" line to its "BREAK".
    std::optional<LocalMap> scratch;
    std::string levelName;
    State state = State::Outside;
    int levelZ = 0;
    std::size_t lineNumber = 0;
    std::size_t skippedLayers = 0;
    std::size_t strayLines = 0;
    // By the address of their line in the text.
    std::map<const char*, std::unique_ptr<SideRead<ParsedTiles>>> tileReads;
    // Taken at the first line that goes to the blocks.
    std::optional<SideRead<EntityBlockReader::ComponentCounts>> componentCounts;
    std::unique_lock<Kelvane::RankedSharedMutex> blocksLock{manager.mutex, std::defer_lock};
};

// A building under way shows as it now stands, not as its definition's tile entry.
void refreshSitesUnderWay(Manager& manager, RegionMap& map)
{
    const std::vector<int> sites = manager.getEntities(Kelvane::componentTypeId<InProgress>);
    for (auto it = sites.rbegin(); it != sites.rend(); ++it)
        if (manager.has<Position2D>(*it)) {
            const Kelvane::GridPosition position = manager.getComponent<Position2D>(*it).grid();
            if (map.isInBounds(position))
                map.replaceEntityLayer(position, *it, makeTileEntry(manager, *it));
        }
}

// A creature saved on the map's rim (or off it) goes to a random enterable tile of the ground level.
void moveOffTheRim(Manager& manager, RegionMap& map, Position2D& position)
{
    const int width = map.width();
    const int height = map.height();
    if (position.x >= 1 && position.x <= width - 2 && position.y >= 1 && position.y <= height - 2)
        return;
    for (int attempt = 0; attempt < actorPlacementTries; ++attempt) {
        const Kelvane::GridPosition tried{Kelvane::randomInt(1, width - 2), Kelvane::randomInt(1, height - 2), 0};
        const LocalMap* ground = map.levelAt(0);
        if (!map.isInBounds(tried) || !ground)
            continue;
        if (ground->canEnter(manager, tried, true, true)) {
            position.x = tried.x;
            position.y = tried.y;
            position.z = 0;
            return;
        }
    }
}

// Creatures act from now on, not from the time the region was left; each stands on its own tile.
void settleRegionActors(Manager& manager, RegionMap& map)
{
    std::vector<int> actors;
    for (int entity : manager.view<Actor, Name, Position2D>())
        actors.push_back(entity);
    const float now = WorldClock::instance().minute;
    for (auto it = actors.rbegin(); it != actors.rend(); ++it) {
        const int entity = *it;
        Position2D& position = manager.getComponent<Position2D>(entity);
        // The player comes back where it was saved, also on an edge it could not cross.
        const Kelvane::GridPosition saved = position.grid();
        if (entity != playerEntityId)
            moveOffTheRim(manager, map, position);
        if (position.grid() != saved) {
            manager.planAgainFromHere(entity);
            // The layer read from the file still lies on the rim.
            map.removeEntityAt(entity, saved);
        }
        manager.getComponent<Actor>(entity).time = now;
        if (map.topLayerAt(position.grid()).entityId != entity) {
            // Moved to the top rather than pushed again: a second layer would stay behind at its first step.
            map.removeEntityAt(entity, position.grid());
            map.pushLayer(makeTileEntry(manager, entity), position.grid());
        }
    }
}

} // namespace

bool SaveGameIO::loadRegionMap(Manager& manager, RegionMap& map)
{
    const int regionIndex = map.regionIndex;
    if (regionIndex < 0)
        return true;
    const std::string fileName = regionFileName(regionIndex);
    const std::optional<std::string> folder = worldFolderPath(map.worldFolderName);
    if (!folder) {
        markWorldDamaged(fileName, "the world folder name is refused");
        return false;
    }
    Kelvane::getLogger("errors.log")->debug("Loading region map {}", regionIndex);
    bool whole = true;
    RegionFileReader reader(manager, map, fileName);
    try {
        const std::string text = takeSaveFile(*folder, fileName).value_or(std::string());
        reader.readText(text);
        if (reader.skipped() != 0)
            throw std::runtime_error(fmt::format("{} damaged entity blocks, lines or tile layers skipped",
                                                 reader.skipped()));
    } catch (const std::exception& e) {
        markWorldDamaged(fileName, e.what());
        whole = false;
    }
    // What was read is made playable all the same; the damaged world is only never saved.
    manager.restoreEarLayers();
    manager.restoreItemQuality();
    manager.recomputeCraftedItems();
    manager.restoreOpenedState(reader.entities());
    manager.restoreAllegiances();
    if (placeRegionActors)
        placeRegionActors(manager, map);
    map.computeCoveredTiles();
    refreshSitesUnderWay(manager, map);
    settleRegionActors(manager, map);
    return whole;
}
