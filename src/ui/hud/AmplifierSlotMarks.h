#pragma once
// The small marks inside an ability's slot, one per amplifier slot the ability offers, each showing its
// kind and whether an amplifier of that kind fills it. Screens that list abilities call it per slot.

#include "Kelvane/render/Rect.h"

namespace Kelvane {
class Renderer;
}
struct Ability;

// At most eleven marks, four to a row from the slot's lower-left corner upwards. A kind of slot the
// sheet has no picture for (other than 1, 2 and 3) is left out.
void drawAmplifierSlotMarks(Kelvane::Renderer& renderer, const Ability& ability, const Kelvane::Rect& slot,
                            const Kelvane::Rect& clip);
