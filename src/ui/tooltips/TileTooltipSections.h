#pragma once
// Lines about a creature or a person, appended to a card's text: what it wears, its occupation, its
// company, what it is doing and the effects acting on it. Names and texts are escaped for mark-up.

namespace Kelvane {
class TextLabel;
}
class Manager;

// Two lines, even when empty: the weapons and armour (item types 1 to 12), then everything else.
void buildEquipmentLines(Manager& manager, int entity, Kelvane::TextLabel& label);
// Never for the player.
void appendOccupationLine(Manager& manager, int entity, Kelvane::TextLabel& label);
void appendCompanyLine(Manager& manager, int entity, Kelvane::TextLabel& label);
// The description of the last queued action with its placeholders filled.
void appendCurrentActionLine(Manager& manager, int entity, Kelvane::TextLabel& label, bool blankLineFirst);
void appendActiveEffectsLines(Manager& manager, int entity, Kelvane::TextLabel& label);
