#pragma once
// The window in which a caravan's destination is chosen: every other settlement its goods can reach,
// best profit first, with the travel days. Settlements where the player is wanted are shown but cannot
// be chosen. The choice stays until a caravan is sent.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Scroll.h"

namespace Kelvane {
class Renderer;
}
class Manager;
struct Faction;

struct DestinationCandidate
{
    int settlementId = 0;
    // In hundredths of a gold piece.
    int profit = 0;
    // Regions on the way.
    int days = 0;
};

// What a settlement pays for goods, in hundredths: the caravans' markup over the value table's unit
// value (0 for a good without one).
std::int64_t caravanPriceAt(const Faction& settlement, const std::string& good, std::int64_t amount);

class DestinationChooser
{
  public:
    // Below 1 none.
    int chosen = -1;
    int days = 0;
    bool open = false;
    std::vector<DestinationCandidate> candidates;
    Kelvane::Scroll scroll{Kelvane::Rect(), true};

    // Every other reachable settlement priced for the goods; the current choice's days follow.
    void computeCandidates(int originRegion, const std::map<std::string, int>& goods);
    void draw(Kelvane::Renderer& renderer, Manager& manager);
    // No choice, closed, the list at its start.
    void clear();
    // The window in the middle of the game window.
    Kelvane::Rect windowArea() const;

  private:
    void drawCloseButton(Kelvane::Renderer& renderer, Manager& manager, const Kelvane::Rect& window);
    void placeScroll(const Kelvane::Rect& window);
};
