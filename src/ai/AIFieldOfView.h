#pragma once
// What each creature sees: for every creature whose sight is out of date a field of view is cast with
// the player's rules, and what stands on the tiles it looks at is remembered and judged friend or foe.
// A newly seen enemy may break off what the creature is doing.

#include <cstdint>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "ai/PassSightTiles.h"
#include "systems/sight/FieldOfView.h"

struct Actor;
struct ArtificialIntelligence;

class AIFieldOfView : public FieldOfView
{
  public:
    explicit AIFieldOfView(Manager& manager) : FieldOfView(manager) {}

    int update(float elapsedMs) override;

    // Outside update each call reads the map afresh; within it, as it stood when the pass began.
    void castSight(int viewer, ArtificialIntelligence& ai, Actor& actor, const Kelvane::GridPosition& origin,
                   int radius, int row, float start, float end, const Octant& octant,
                   const std::vector<glm::ivec3>& blind, bool infravision);
    // Enemy, ally or neither by the tags of `judgeAI`; the viewer's own sets are written.
    void judge(int viewer, int seen, const ArtificialIntelligence& judgeAI, ArtificialIntelligence& ownAI,
               Actor& actor);
    // Guards know those wanted in their company's settlement when they come close enough.
    void bountyCheck(int viewer, int seen, ArtificialIntelligence& ai);

  private:
    using IdSet = std::set<std::uint32_t>;

    PassSightTiles passTiles_;
    // Entries of the visible sets emptied by earlier views, for the next views to fill: each view
    // refills its sets, and allocating every entry anew cost more than the view's own reading.
    std::vector<IdSet::node_type> spareEntries_;
    void emptyKeeping(IdSet& set);
    // As set.insert(id).second and set.erase(id).
    bool insertKept(IdSet& set, std::uint32_t id);
    void eraseKeeping(IdSet& set, std::uint32_t id);
    // The creatures due to look this pass, kept for its room.
    std::vector<int> looking_;
    // The blind spots of the creature looking, kept for their room.
    std::vector<glm::ivec3> blind_;
    bool inPass_ = false;
    // Set while the pass still owes its one sweep of the tiles around the crowd looking.
    bool sweep_ = false;
    PassSightTiles::Box sweepBox_;
    // Casts an octant of a view on the level entered, testing every tile against its bounds.
    void castBounded(int viewer, ArtificialIntelligence& ai, Actor& actor,
                     const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                     const Octant& octant, const std::vector<glm::ivec3>& blind, bool infravision);
    // Casts the octants of a view whose square the level entered holds.
    void castHeld(int viewer, ArtificialIntelligence& ai, Actor& actor, const Kelvane::GridPosition& origin,
                  int radius, int row, float start, float end, std::span<const Octant> octants,
                  const std::vector<glm::ivec3>& blind, bool infravision);
    // `seen` is the entity on top of the tile looked at, 0 for none.
    void lookAt(int viewer, ArtificialIntelligence& ai, Actor& actor, int seen);

    // A creature's last view: where it looked from, and once it looked from there again, the tiles
    // within its radius that the cast met, in the order met, each with kNextTo where it lies next to
    // the viewer. Cast again only when the creature moved, turned or looks further, or a tile in its
    // reach started or stopped stopping sight; otherwise those tiles are looked at again as they
    // stand now (lit, who stands there).
    struct KeptView
    {
        Kelvane::GridPosition origin = Kelvane::noPosition;
        int radius = -1;
        std::vector<glm::ivec3> blind;
        bool recorded = false;
        PassSightTiles::ViewStamp stamp;
        std::vector<std::uint32_t> cells;
        // The pass that last looked through it.
        unsigned looked = 0;
    };
    static constexpr std::uint32_t kNextTo = 1u << 31;
    std::unordered_map<int, KeptView> keptViews_;
    // Where the view being cast records its cells, when it does, up to recordEnd_.
    std::uint32_t* recordAt_ = nullptr;
    std::uint32_t* recordEnd_ = nullptr;
    void look(int viewer, ArtificialIntelligence& ai, Actor& actor, const Kelvane::GridPosition& origin,
              int radius, bool infravision);
};
