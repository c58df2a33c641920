#include "ai/AIFieldOfView.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <shared_mutex>
#include <span>

#include "Kelvane/ecs/StorageLists.h"
#include "ai/AIHooks.h"
#include "ai/AILog.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Bounty.h"
#include "components/Controlled.h"
#include "components/Dialogue.h"
#include "components/Effects.h"
#include "components/Fighter.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Tags.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/history/CompanyRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/movement/MovementRules.h"

namespace {

// The tutorial page about being noticed by a fighter.
constexpr int kNoticedTutorialSubject = 8;
// One view in this many tiles around the crowd looking makes a sweep of those tiles pay.
constexpr int kSweepViewsPerTile = 256;
// How near a wanted entity must come before a guard knows it, unless a passive says otherwise.
constexpr int kBountyRecognitionRange = 10;
// Every this many passes the views kept of creatures that have not looked for as long are let go.
constexpr unsigned kKeptViewPasses = 256;

// Whether a tile within the radius shows what stands on it.
bool showsTop(int x, int y, std::uint8_t flags, bool infravision)
{
    return (flags & PassSightTiles::kTop) != 0 &&
           (infravision || (flags & PassSightTiles::kBright) != 0 || std::max(std::abs(x), std::abs(y)) == 1);
}

bool holds(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

int AIFieldOfView::update(float)
{
    if (MovementRules::inputPaused(*manager))
        return 0;
    passTiles_.beginPass(RegionMap::instance());
    inPass_ = true;
    // Looking changes nobody's sight but the viewer's own and adds or drops no component, so the
    // views due are found in one walk and cast in its order.
    looking_.clear();
    const Kelvane::StorageLists<const Sight> sights(manager->getStorage<Sight>());
    sweepBox_ = {};
    for (int entity : manager->view<ArtificialIntelligence, Name, Position2D, Sight, Actor>()) {
        const Sight& sight = sights.of(entity);
        if (!sight.fovDirty)
            continue;
        looking_.push_back(entity);
        sweepBox_.take(manager->getComponent<Position2D>(entity).grid(), sight.range);
    }
    // A view reads some two hundred tiles; once the views together would read as many as lie around
    // them all (a settlement's crowd stands close), one sweep of those tiles in storage order is
    // cheaper than the scattered reads.
    const long long crowdTiles =
        std::min<long long>(sweepBox_.tileCount(), LocalMap::kLevelSide * LocalMap::kLevelSide);
    sweep_ = !looking_.empty() && static_cast<long long>(looking_.size()) * kSweepViewsPerTile >= crowdTiles;
    struct PassEnd
    {
        bool& inPass;
        ~PassEnd() { inPass = false; }
    } passEnd{inPass_};
    for (int entity : looking_) {
        Sight& sight = manager->getComponent<Sight>(entity);
        selectEntityLog(*manager, entity);
        const Kelvane::GridPosition origin = manager->getComponent<Position2D>(entity).grid();
        const int range = sightRange(entity, sight, origin, false);
        aiInfo("AIFieldOfView: Calculating FoV range {}.", range);
        blindSpots(entity, sight, blind_);
        ArtificialIntelligence& ai = manager->getComponent<ArtificialIntelligence>(entity);
        emptyKeeping(ai.visible);
        emptyKeeping(ai.visibleEnemies);
        emptyKeeping(ai.visibleFriends);
        Actor& actor = manager->getComponent<Actor>(entity);
        look(entity, ai, actor, origin, range, sight.infravision);
        aiInfo("AIFieldOfView: FoV updated.");
        manager->getComponent<Sight>(entity).fovDirty = false;
    }
    if (const unsigned pass = passTiles_.stamp().pass; pass % kKeptViewPasses == 0)
        std::erase_if(keptViews_,
                      [pass](const auto& entry) { return entry.second.looked + kKeptViewPasses < pass; });
    return 1;
}

void AIFieldOfView::look(int viewer, ArtificialIntelligence& ai, Actor& actor,
                         const Kelvane::GridPosition& origin, int radius, bool infravision)
{
    passTiles_.enterLevel(RegionMap::instance(), origin.z);
    // Views reaching off the level take the bounds test on every tile and are cast each time.
    if (radius < 0 || !passTiles_.holdsSquare(origin, radius)) {
        for (const Octant& octant : kOctants)
            castBounded(viewer, ai, actor, origin, radius, 1, 1.0f, 0.0f, octant, blind_, infravision);
        return;
    }
    KeptView& kept = keptViews_[viewer];
    kept.looked = passTiles_.stamp().pass;
    const bool again = kept.origin == origin && kept.radius == radius && kept.blind == blind_;
    if (again && kept.recorded && passTiles_.shapeUnchanged(kept.stamp, origin, radius)) {
        if (sweep_) {
            passTiles_.readBox(sweepBox_);
            sweep_ = false;
        }
        for (const std::uint32_t cell : kept.cells) {
            const std::size_t number = cell & ~kNextTo;
            const std::uint8_t flags = passTiles_.atNumber(number);
            if ((flags & PassSightTiles::kTop) != 0 &&
                (infravision || (flags & PassSightTiles::kBright) != 0 || (cell & kNextTo) != 0))
                lookAt(viewer, ai, actor, passTiles_.topEntityAt(number));
        }
        return;
    }
    kept.recorded = false;
    if (!again) {
        // A creature walking on looks from each tile once: only a second look from the same place,
        // of one standing, working or fighting there, is worth keeping.
        castHeld(viewer, ai, actor, origin, radius, 1, 1.0f, 0.0f, kOctants, blind_, infravision);
        kept.origin = origin;
        kept.radius = radius;
        kept.blind = blind_;
        return;
    }
    // No octant meets a tile twice, nor more than j + 1 tiles of its row j.
    kept.cells.resize(static_cast<std::size_t>(4 * radius * (radius + 3)));
    recordAt_ = kept.cells.data();
    recordEnd_ = recordAt_ + kept.cells.size();
    castHeld(viewer, ai, actor, origin, radius, 1, 1.0f, 0.0f, kOctants, blind_, infravision);
    kept.cells.resize(static_cast<std::size_t>(recordAt_ - kept.cells.data()));
    kept.recorded = recordAt_ != recordEnd_;
    recordAt_ = recordEnd_ = nullptr;
    kept.stamp = passTiles_.stamp();
}

void AIFieldOfView::castSight(int viewer, ArtificialIntelligence& ai, Actor& actor,
                              const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                              const Octant& octant, const std::vector<glm::ivec3>& blind, bool infravision)
{
    if (!inPass_)
        passTiles_.beginPass(RegionMap::instance());
    passTiles_.enterLevel(RegionMap::instance(), origin.z);
    // A cast meets no tile further than its radius along either axis: away from the level's edges no
    // tile needs the bounds test.
    if (radius >= 0 && passTiles_.holdsSquare(origin, radius)) {
        castHeld(viewer, ai, actor, origin, radius, row, start, end, std::span(&octant, 1), blind, infravision);
        return;
    }
    castBounded(viewer, ai, actor, origin, radius, row, start, end, octant, blind, infravision);
}

void AIFieldOfView::castBounded(int viewer, ArtificialIntelligence& ai, Actor& actor,
                                const Kelvane::GridPosition& origin, int radius, int row, float start,
                                float end, const Octant& octant, const std::vector<glm::ivec3>& blind,
                                bool infravision)
{
    if (inPass_ && sweep_) {
        passTiles_.readBox(sweepBox_);
        sweep_ = false;
    }
    auto cell = [&](const Kelvane::GridPosition& tile, int x, int y, bool withinRadius) {
        const std::uint8_t flags = passTiles_.at(tile);
        if (withinRadius && showsTop(x, y, flags, infravision))
            lookAt(viewer, ai, actor, passTiles_.topEntityAt(tile));
        return (flags & PassSightTiles::kBlocks) != 0;
    };
    shadowCast(origin, radius, row, start, end, octant, blind, cell);
}

void AIFieldOfView::castHeld(int viewer, ArtificialIntelligence& ai, Actor& actor,
                             const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                             std::span<const Octant> octants, const std::vector<glm::ivec3>& blind,
                             bool infravision)
{
    if (inPass_ && sweep_) {
        passTiles_.readBox(sweepBox_);
        sweep_ = false;
    }
    const TileStrides strides = passTiles_.strides();
    const PassSightTiles::Held tiles = passTiles_.held();
    // What every cell reads is held in the closure, out of the reach of lookAt's writes.
    auto cell = [this, &ai, &actor, viewer, infravision, tiles](int, int j, bool withinRadius, int number) {
        const auto index = static_cast<std::size_t>(number);
        const std::uint8_t flags = tiles.at(index);
        // Row 1 lies next to the viewer.
        if (withinRadius && (flags & PassSightTiles::kTop) != 0 &&
            (infravision || (flags & PassSightTiles::kBright) != 0 || j == 1))
            lookAt(viewer, ai, actor, tiles.topEntityAt(index));
        return (flags & PassSightTiles::kBlocks) != 0;
    };
    if (recordAt_ == nullptr) {
        for (const Octant& octant : octants)
            shadowCastCells(origin, radius, row, start, end, octant, blind, strides, cell);
        return;
    }
    // Held apart from the members, which lookAt writes.
    std::uint32_t* recordAt = recordAt_;
    std::uint32_t* const recordEnd = recordEnd_;
    auto recordedCell = [&](int dx, int j, bool withinRadius, int number) {
        // A full record is left full, and is not kept.
        if (withinRadius && recordAt != recordEnd)
            *recordAt++ = static_cast<std::uint32_t>(number) | (j == 1 ? kNextTo : 0u);
        return cell(dx, j, withinRadius, number);
    };
    for (const Octant& octant : octants)
        shadowCastCells(origin, radius, row, start, end, octant, blind, strides, recordedCell);
    recordAt_ = recordAt;
}

void AIFieldOfView::lookAt(int viewer, ArtificialIntelligence& ai, Actor& actor, int seen)
{
    if (seen == 0)
        return;
    const float now = WorldClock::instance().minute;
    if (manager->has<Effects>(seen) && manager->getComponent<Effects>(seen).hideEndTime > now)
        return;
    if (!manager->has<Actor>(seen) && !manager->has<Item>(seen))
        return;
    const auto key = static_cast<std::uint32_t>(seen);
    // Neighbouring octants share their edge tiles: what was looked at once this pass is not again, or
    // the player would be greeted twice.
    if (ai.visible.count(key) != 0)
        return;
    const int player = playerEntityId;
    if (seen == player && manager->has<Dialogue>(viewer)) {
        Dialogue& dialogue = manager->getComponent<Dialogue>(viewer);
        if (ai.awareness.count(key) == 0)
            dialogue.pending.push_back(DialogueEntry{1, player, {}});
        dialogue.pending.push_back(DialogueEntry{6, player, {}});
    }
    ai.awareness[key] = now;
    insertKept(ai.visible, key);
    if (seen == ai.target || ai.hostile.count(key) != 0)
        insertKept(ai.visibleEnemies, key);

    if (manager->has<Controlled>(viewer)) {
        const int controller = manager->getComponent<Controlled>(viewer).controller;
        if (controller == 0) {
            if (manager->has<Tags>(seen))
                judge(viewer, seen, ai, ai, actor);
        } else if (manager->has<ArtificialIntelligence>(controller)) {
            judge(viewer, seen, manager->getComponent<ArtificialIntelligence>(controller), ai, actor);
        } else if (manager->has<ArtificialIntelligence>(seen)) {
            const auto& enemiesOfSeen = manager->getComponent<ArtificialIntelligence>(seen).visibleEnemies;
            if (enemiesOfSeen.count(static_cast<std::uint32_t>(controller)) != 0)
                insertKept(ai.visibleEnemies, key);
        } else if (seen == player) {
            judge(viewer, seen, ai, ai, actor);
        }
        return;
    }
    if (manager->has<Tags>(seen)) {
        judge(viewer, seen, ai, ai, actor);
        bountyCheck(viewer, seen, ai);
    }
}

void AIFieldOfView::judge(int viewer, int seen, const ArtificialIntelligence& judgeAI,
                          ArtificialIntelligence& ownAI, Actor& actor)
{
    if (!manager->has<Tags>(seen))
        return;
    const int player = playerEntityId;
    const auto key = static_cast<std::uint32_t>(seen);
    const bool inParty = manager->has<Party>(viewer);
    if (inParty) {
        if (manager->has<Party>(seen) || seen == player) {
            insertKept(ownAI.visibleFriends, key);
            return;
        }
        if (manager->has<ArtificialIntelligence>(seen) &&
            manager->getComponent<ArtificialIntelligence>(seen).visibleEnemies.count(
                static_cast<std::uint32_t>(player)) != 0) {
            insertKept(ownAI.visibleEnemies, key);
            return;
        }
    } else if (manager->has<Party>(seen) && holds(ownAI.enemies, CharacterDatabase::instance().getPlayerTag())) {
        insertKept(ownAI.visibleEnemies, key);
    }
    // Judging never changes the seen one's tags, but the hooks it may call could move the storage
    // holding them: the tags are looked up afresh for each one, and a tag is not read after a hook.
    for (std::size_t i = 0; i < manager->getComponent<Tags>(seen).tags.size(); ++i) {
        const std::string& tag = manager->getComponent<Tags>(seen).tags[i];
        if (holds(judgeAI.enemies, tag)) {
            if (insertKept(ownAI.visibleEnemies, key)) {
                const bool interrupted = actor.canBeWoken();
                if (interrupted) {
                    aiInfo("Interrupted actions due to noticing an enemy.");
                    actor.actionQueue.clear();
                }
                if (seen == player && manager->has<Fighter>(viewer)) {
                    aiHooks().playCombatMusic();
                    aiHooks().activateTutorialSubject(kNoticedTutorialSubject);
                }
                aiInfo("AIFieldOfView: Entity {} found enemy {}, interrupted: {}", viewer, seen, interrupted);
            }
            eraseKeeping(ownAI.visibleFriends, key);
        } else if (!inParty && holds(judgeAI.allies, tag)) {
            insertKept(ownAI.visibleFriends, key);
        }
    }
}

void AIFieldOfView::bountyCheck(int viewer, int seen, ArtificialIntelligence& ai)
{
    const auto key = static_cast<std::uint32_t>(seen);
    if (!manager->has<Bounty>(seen) || !manager->has<Member>(viewer) || ai.visibleEnemies.count(key) != 0)
        return;
    const std::uint32_t company = manager->getComponent<Member>(viewer).company;
    if (company == 0)
        return;
    int settlement = 0;
    {
        const CompanyRegistry& companies = CompanyRegistry::instance();
        std::shared_lock lock(CompanyRegistry::instance().lock);
        settlement = companies.getCompany(company).settlementId;
    }
    const std::vector<BountyEntry>& entries = manager->getComponent<Bounty>(seen).entries;
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const BountyEntry& entry) { return entry.settlement == settlement; }))
        return;
    int range = kBountyRecognitionRange;
    const Passive& passive =
        SkillDatabase::instance().findPassiveWithEffect(*manager, seen, PassivePropertyKind::HideIdentity, 9);
    for (const PassiveProperty& property : passive.properties)
        if (property.kind == PassivePropertyKind::HideIdentity) {
            range = property.value.asInt();
            break;
        }
    if (!manager->has<Position2D>(seen))
        return;
    const int distance = MovementRules::reach(manager->getComponent<Position2D>(viewer).grid(),
                                              manager->getComponent<Position2D>(seen).grid());
    if (distance <= range) {
        ai.hostile.insert(key);
        insertKept(ai.visibleEnemies, key);
    }
}

void AIFieldOfView::emptyKeeping(IdSet& set)
{
    while (!set.empty())
        spareEntries_.push_back(set.extract(set.begin()));
}

bool AIFieldOfView::insertKept(IdSet& set, std::uint32_t id)
{
    const auto at = set.lower_bound(id);
    if (at != set.end() && *at == id)
        return false;
    if (spareEntries_.empty()) {
        set.emplace_hint(at, id);
        return true;
    }
    IdSet::node_type entry = std::move(spareEntries_.back());
    spareEntries_.pop_back();
    entry.value() = id;
    set.insert(at, std::move(entry));
    return true;
}

void AIFieldOfView::eraseKeeping(IdSet& set, std::uint32_t id)
{
    const auto at = set.find(id);
    if (at != set.end())
        spareEntries_.push_back(set.extract(at));
}
