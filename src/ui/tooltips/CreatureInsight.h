#pragma once
// What the player's character can read off a creature thanks to its passives (its speed, the damage
// its armour stands worst), and the fillers of the placeholders in the texts that say what a creature
// is doing. Each filler replaces only the first occurrence of its placeholder.

#include <string>

namespace Kelvane {
class TextLabel;
}
class Manager;

// Only for a creature with an Actor, and only while the player has the passive of speed or of
// weakness analysis: an empty line, then a line for each of the two it has.
void appendCreatureInsightLines(Manager& manager, int creature, Kelvane::TextLabel& label);

// "::ability": the ability in the actor's selected slot (the one it holds for casting when the slot
// lists none); nothing while no slot is selected. The name is escaped for mark-up.
void fillAbilityPlaceholder(Manager& manager, std::string& text, int actor);
// "::liquid": the liquid of a target with a liquid source; anything else leaves the text alone.
void fillLiquidPlaceholder(Manager& manager, std::string& text, int target);
// "::action": the production action the actor's last queued action carries out.
void fillActionPlaceholder(Manager& manager, std::string& text, int actor);
