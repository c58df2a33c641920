#pragma once
// Pointing at the local map: the hover path and click-to-move in normal play, the ranged aim, and the
// aiming of an ability chosen on the action bar, whose targets it hands to the ability-use system.
// Right click and the cancel key call every kind of aiming off.

#include <deque>
#include <functional>
#include <unordered_set>
#include <vector>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/GridPosition.h"
#include "systems/combat/BaseAttack.h"

struct Ability;
struct AbilityUser;
struct Action;
struct Actor;

// An area of effect in its order, with a set beside the list so that "already in the area" does not
// scan the list: a disc's rays cross the same tiles many times.
class TargetArea
{
  public:
    // False when the position was already in.
    bool add(const Kelvane::GridPosition& position);
    bool contains(const Kelvane::GridPosition& position) const;
    const Kelvane::PositionList& positions() const { return list; }

  private:
    struct Hash
    {
        std::size_t operator()(const Kelvane::GridPosition& p) const noexcept;
    };
    Kelvane::PositionList list;
    std::unordered_set<Kelvane::GridPosition, Hash> seen;
};

// Appends a "Move" toward the position to the queue and answers it.
Action& pushMoveAction(std::deque<Action>& queue, int actionType, int targetEntity,
                       const Kelvane::GridPosition& position);

class DrawTargeting : public BaseAttack
{
  public:
    using PathFinder = std::function<std::vector<Kelvane::GridPosition>(
        Manager& manager, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to)>;

    explicit DrawTargeting(Manager& manager);

    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    void input() override;

    void cancelByState();
    void endInteraction();
    void handleClickToMove();
    void aimRangedAttack(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera);
    void aimAbility(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera);
    bool checkAbilityRequirements(const Ability* ability);
    // The requirement kinds the player's hands fail: each unmet "always" kind, and the "one of" list
    // when none of it is met.
    struct UnmetRequirements
    {
        std::vector<int> always;
        std::vector<int> oneOf;
    };
    UnmetRequirements unmetAbilityRequirements(const Ability& ability);
    void postUnmetRequirements(const Ability& ability);
    // Hands the selected ability of the entity's user to use toward the targets.
    void confirmAbility(int entity, const Kelvane::GridPosition& origin, const Kelvane::PositionList& targets,
                        bool noAnimation);

    // --- Previews, one per kind of target; each draws its markers.
    void previewSingleTarget(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, AbilityUser& user, int state);
    Kelvane::PositionList previewLine(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, AbilityUser& user);
    Kelvane::PositionList previewHorizontalLine(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                                                AbilityUser& user);
    Kelvane::PositionList previewBackAndForth(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                                              AbilityUser& user);
    Kelvane::PositionList previewLineCone(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, AbilityUser& user);
    Kelvane::PositionList previewCone(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, const Ability& ability,
                                      const Kelvane::GridPosition& origin, const Kelvane::GridPosition& target,
                                      int length);
    Kelvane::PositionList previewArea(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                                      const Kelvane::GridPosition& centre, AbilityUser& user,
                                      const Kelvane::GridPosition& caster, bool excludeCentre);
    Kelvane::PositionList previewSquare(const Kelvane::GridPosition& centre, int reach, bool excludeCentre) const;
    Kelvane::PositionList previewCrossLine(const Kelvane::GridPosition& centre, const Kelvane::GridPosition& caster,
                                           int reach, bool excludeCentre) const;

    // Hover path: the goal first, the first step last.
    Kelvane::PositionList path;
    Kelvane::GridPosition lastHoveredTile = Kelvane::noPosition;
    int lastActingEntity = 0;
    // Where the walk set out from when the path was made: a walker that moved since needs a new one.
    Kelvane::GridPosition lastPathStart = Kelvane::noPosition;
    // The region map's search unless set (tests count the searches).
    PathFinder findPath;

  private:
    int actingEntity() const;
    void dropSelection(AbilityUser& user);
    void dispatchPreview(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, AbilityUser& user,
                         const Ability& ability);
    bool leftClick() const;
    bool rightClick() const;
    void consume(std::uint32_t key);
};

// The ability or one of its amplifiers pierces: lines go on past what blocks them.
bool abilityPierces(const Ability& ability);
