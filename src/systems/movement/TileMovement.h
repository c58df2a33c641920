#pragma once
// Moves every acting entity, the player included, one tile at a time along the path of its front
// "Move". A bump becomes opening a door, an attack, waiting, a detour, swapping places or a plain
// collision; a step made advances time, makes noise, raises alarms, fires the tile's triggers and has
// the consequences of the step (the dragged load follows, traps bite, ...).

#include <functional>
#include <unordered_map>
#include <utility>

#include "Kelvane/util/GridPosition.h"
#include "systems/movement/BaseMovement.h"

struct Actor;
struct TileLayer;
struct Moveable;

class TileMovement : public BaseMovement
{
  public:
    explicit TileMovement(Manager& manager);

    int update(float elapsedMs) override;

    // Where the region's travel rules take over: the player stepping onto the map's outer ring, and
    // the player sent elsewhere by a trigger. The Manager's own by default; tests put stand-ins here.
    std::function<bool(int edgeX, int edgeY)> leaveRegionToWorldMap;
    std::function<void(const Kelvane::GridPosition&)> changeMap;

    // World-clock minutes per tile from the tile the actor stands on.
    float stepTime(int actor);
    float stepStaminaCost(int actor);
    bool checkStamina(int actor, float cost);
    void spendStamina(int actor, float cost);
    // True when the case is handled and the actor does nothing more this update.
    bool checkStepDistance(int actor);
    bool canMoveTo(int actor, float stepTime, Moveable& moveable);

    // Step consequences.
    void collectOwnAmmunition(int actor, const Kelvane::GridPosition& tile);
    void pullDraggedEntity(int actor, const Kelvane::GridPosition& oldTile);
    // A dragged vessel of known content leaves some of it on the tile it was dragged from.
    void spillDraggedLiquid(int vessel, const Kelvane::GridPosition& left);
    void discoverSpecialLocation(int actor, const Kelvane::GridPosition& tile);
    void applyDamageAppliers(int actor, const Kelvane::GridPosition& tile);
    void announceDestinationBuilding(int actor, const Kelvane::GridPosition& tile);
    // Effects that leave creatures behind their bearer at each step.
    void triggerSummonOnMove(int actor, const Kelvane::GridPosition& oldTile);
    void checkOldAgeDeath(int actor);

    // Time available and step time of non-player actors, so that those waiting for time skip the
    // recomputation.
    std::unordered_map<int, std::pair<float, float>> speedCache;

  private:
    enum class Outcome { Continue, Done, StopAll };

    Outcome moveActor(int actor, int player);
    bool bump(int actor, int creature, const Kelvane::GridPosition& target, float stepTime);
    bool bumpAsPlayer(int actor, int creature);
    bool waitOrSwap(int actor, int creature);
    void swapWithBlocker(int actor, int creature);
    void queueMeleeAction(int actor, int creature);
    void collide(int actor, int blocker);
    // A humanoid strong enough by race breaks at a blocking object with health. True when it struck;
    // one too weak is stopped by it as by any other blocker.
    bool breakAt(int actor, int object, const TileLayer& layer, float stepTime);
    void repathToMeleeTarget(int actor);
    void restoreLostLayer(int actor, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to);
    Outcome makeStep(int actor, int player, float stepTime);
    void refuseStep(int actor);
    void dropGoneEntities();

    Kelvane::GridPosition teleport_ = Kelvane::noPosition;
    // The player's last bump told in the log: what was in the way, and where.
    int lastBumpBlocker_ = 0;
    Kelvane::GridPosition lastBumpTarget_ = Kelvane::noPosition;
    float sinceLastBumpMs_ = 0.0f;
};
