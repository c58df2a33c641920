/*
 * Fits an ability's amplifiers into typed slots and moves one from a drag into the applied list. A
 * drag starts in pickAmplifier and ends in a drop, by release or by time. On a release,
 * dropAmplifier has to run before settleAmplifierDrag, which clears the drag.
 */
#include "ui/skills/AmplifierDrops.h"

#include <algorithm>
#include <deque>
#include <map>

#include "components/Ability.h"

std::vector<AmplifierSlotView> amplifierSlotLine(const Ability& ability, const AmplifierTypeOf& typeOf)
{
    std::map<int, std::deque<std::string>> byType;
    for (const std::string& name : ability.amplifiers)
        byType[typeOf(name)].push_back(name);
    std::vector<AmplifierSlotView> line;
    for (const auto& [type, count] : ability.slots) {
        // Each type fills its slots in list order: two slots and one amplifier give one filled
        // slot and one empty.
        std::deque<std::string>& queue = byType[type];
        for (int n = 0; n < count; ++n) {
            AmplifierSlotView slot{type, {}};
            if (!queue.empty()) {
                slot.occupant = queue.front();
                queue.pop_front();
            }
            line.push_back(std::move(slot));
        }
    }
    return line;
}

void removeAmplifier(std::vector<std::string>& applied, const std::string& name)
{
    std::erase(applied, name);
}

AmplifierDrop dropAmplifier(AmplifierDrag& drag, std::vector<std::string>& applied, const AmplifierSlotView& slot,
                            int draggedType, bool pressed, bool leftHeld)
{
    if (drag.name.empty() || !(pressed || (!leftHeld && drag.dragging)))
        return AmplifierDrop::None;
    // An amplifier already applied is not added twice, and the drag goes on.
    if (std::find(applied.begin(), applied.end(), drag.name) != applied.end())
        return AmplifierDrop::KeptDragging;
    AmplifierDrop result = AmplifierDrop::Refused;
    if (draggedType == slot.type) {
        // The occupant makes room only once the type fits, so a refused drop leaves the list
        // unchanged.
        if (!slot.occupant.empty())
            removeAmplifier(applied, slot.occupant);
        applied.push_back(drag.name);
        result = AmplifierDrop::Applied;
    }
    drag.clear();
    return result;
}

void pickAmplifier(AmplifierDrag& drag, const std::string& name, bool leftHeld)
{
    // A running drag is not replaced by another amplifier.
    if (drag.dragging)
        return;
    drag.dragging = leftHeld;
    drag.name = name;
    drag.milliseconds = 0.0f;
}

bool ageAmplifierDrag(AmplifierDrag& drag, float milliseconds)
{
    if (drag.dragging)
        drag.milliseconds += milliseconds;
    if (drag.name.empty() && drag.milliseconds > kAmplifierDragShowMs) {
        drag.clear();
        return true;
    }
    return false;
}

bool settleAmplifierDrag(AmplifierDrag& drag, bool leftHeld)
{
    // Letting go returns false; only running past the time limit returns true.
    if (!leftHeld && drag.dragging) {
        drag.clear();
        return false;
    }
    if (!drag.dragging && drag.milliseconds > kAmplifierDragShowMs) {
        drag.clear();
        return true;
    }
    return false;
}
