#pragma once
// The two text columns of an ability's card: the description, skill, target, range and cast time on
// the left; the costs, duration and cooldown on the right, each on its partner's row; then the
// amplifier slots, the requirements, the weapon and magic shares and the item the ability comes from.

namespace Kelvane {
class TextLabel;
}
struct Ability;
class Manager;

// Appends to both labels (body left-aligned, column right-aligned) and sets the body's colour.
void buildAbilityDetails(Manager& manager, int entity, const Ability& ability, Kelvane::TextLabel& body,
                         Kelvane::TextLabel& column);
