#pragma once
// The action ring: a right click on a tile opens a ring of every action the commanded entity can take
// there, the icons flying out one after another; a left click on one orders it. With no ring open the
// tile under the pointer shows its default action as one small icon.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "Kelvane/render/Rect.h"
#include "components/Action.h"
#include "data/manager/System.h"

class DrawPlayerActionSelection : public System
{
  public:
    using PathFinder = std::function<std::vector<Kelvane::GridPosition>(
        Manager& manager, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to)>;

    explicit DrawPlayerActionSelection(Manager& manager);

    void input() override;
    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    void drawUI(Kelvane::Renderer& renderer) override;

    // Queues the action for the actor: the walk there first where one is needed, then the deed.
    void order(int actor, const Action& action);

    float timer = 0.0f;
    // The full time of the ring: 1000 ms of timer per icon.
    float timerLimit = 10.0f;
    bool closing = false;
    Kelvane::GridPosition closingPosition = Kelvane::noPosition;
    // The region map's search unless set.
    PathFinder findPath;

  private:
    struct Hint
    {
        Kelvane::Rect element;
        Action action;
    };

    void drawRingIcon(Kelvane::Renderer& renderer, const Kelvane::Camera2D& camera, int actor, const Action& action,
                      const Kelvane::Rect& icon, bool expanded);
    void drawHoverIcon(Kelvane::Renderer& renderer, int actor);
    int actingEntity() const;

    // The hint of the icon under the pointer, drawn over the interface once the world is drawn.
    std::optional<Hint> hint;
};

// The rectangle of ring icon `index` (from 0) of `count` around the tile, `timer` ms into the ring at
// interface scale `scale`; none before the icon's turn has come. `expanded` tells whether it is out.
std::optional<Kelvane::Rect> ringIconRect(const Kelvane::GridPosition& tile, int index, int count, float timer,
                                          float scale, bool* expanded);
