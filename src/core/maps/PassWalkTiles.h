#pragma once
// Whether tiles can be entered, as the creatures' path searches ask it during one planning pass. A
// turn runs a thousand searches, each asking about a hundred tiles whose layers lie scattered over
// the heap, and neighbouring creatures ask about the same tiles; while a pass is open on a thread,
// the region map answers that thread from a byte per tile, reading a tile's layers once. Nothing on
// the map, nor which entities are bodies, doors or harmful, changes while the creatures plan; a pass
// opened again forgets everything.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "core/maps/LocalMap.h"

namespace Kelvane {
class Manager;
}

class PassWalkTiles
{
  public:
    // Opens the pass for the thread's questions about the manager's entities until it goes out of
    // scope; the pass open before it, if any, comes back then. `searches`: about how many path
    // searches the pass will run, which tells whether reading whole levels at once pays.
    class Open
    {
      public:
        Open(PassWalkTiles& pass, Kelvane::Manager& manager, int searches);
        ~Open();
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;

      private:
        PassWalkTiles* previous_;
    };

    // The pass open on this thread for that manager, or null.
    static PassWalkTiles* openFor(const Kelvane::Manager& manager);

    // The position must lie on the level. Inline, as it answers every tile a search steps on.
    bool canEnter(const LocalMap& level, const Kelvane::GridPosition& position, bool creaturesBlock,
                  bool doorsOpen)
    {
        // Searches keep to one level: the last one is checked first.
        if (last_ == nullptr || last_->level != &level)
            last_ = &levelEntry(level);
        Level& entry = *last_;
        const std::size_t tile =
            static_cast<std::size_t>(position.x) * static_cast<std::size_t>(entry.height) +
            static_cast<std::size_t>(position.y);
        if (entry.answers[tile] == 0)
            answer(entry, level, position, tile);
        return (entry.answers[tile] & LocalMap::walkAnswerBit(creaturesBlock, doorsOpen)) != 0;
    }

    // The level's answers as canEnter reads them, 0 where none is known yet; they stay in place until
    // another level is asked about or the pass is opened again.
    const std::uint8_t* answersOf(const LocalMap& level)
    {
        if (last_ == nullptr || last_->level != &level)
            last_ = &levelEntry(level);
        return last_->answers.data();
    }

  private:
    struct Level
    {
        const LocalMap* level = nullptr;
        int height = 0;
        // Per tile, column by column, as LocalMap::walkAnswers gives them; 0 until answered.
        std::vector<std::uint8_t> answers;
    };

    Level& levelEntry(const LocalMap& level);
    // Reads the tile's answers, or the whole level's when sweeping.
    void answer(Level& entry, const LocalMap& level, const Kelvane::GridPosition& position, std::size_t tile);

    Kelvane::Manager* manager_ = nullptr;
    bool sweep_ = false;
    std::vector<Level> levels_;
    // The level asked about last in this pass, or null.
    Level* last_ = nullptr;
};
