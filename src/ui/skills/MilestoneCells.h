#pragma once
// The pieces of the skills tab's milestone rows that the unlocked-actions panel shares: which kind of
// cell a reward takes, the colour of a level's stripe, and an action type's icon with its hint.

#include "Kelvane/render/Color.h"
#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
struct MilestoneReward;

enum class MilestoneRewardKind { None, Action, Ability, Amplifier, Recipe, Passive };

// The first that holds: a production action or an action, an ability, an amplifier, a recipe, a passive.
MilestoneRewardKind milestoneRewardKind(const MilestoneReward& reward);

// Faint white on the levels not reached yet, the reached colour from the player's level on; odd levels
// a little brighter.
Kelvane::Color milestoneStripeColour(int level, int reached);

// The reward's action type icon in `icon`, and its hint beside `hoverArea` while hovered.
void drawActionTypeIcon(Kelvane::Renderer& renderer, const MilestoneReward& reward, const Kelvane::Rect& clip,
                        const Kelvane::Rect& icon, const Kelvane::Rect& hoverArea, bool hovered);
