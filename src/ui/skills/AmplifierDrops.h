#pragma once
// The rules of moving ability amplifiers on the skills tab, apart from any drawing: picking one up,
// dropping it onto a slot of the chosen ability, taking one out, and how a drag ends. Only the ability's
// list of applied amplifiers ever changes, and through these rules it never holds one name twice.

#include <functional>
#include <string>
#include <vector>

struct Ability;

struct AmplifierDrag
{
    // The left button was held when the amplifier was picked (or still is).
    bool dragging = false;
    // Empty while nothing is picked.
    std::string name;
    float milliseconds = 0.0f;

    void clear() { *this = AmplifierDrag{}; }
};

// A drag shows its icon at the pointer only after this long.
inline constexpr float kAmplifierDragShowMs = 150.0f;

enum class AmplifierDrop {
    // The pointer does not drop here: nothing changes.
    None,
    // The ability holds the dragged amplifier already: nothing changes and the drag goes on.
    KeptDragging,
    // Of the slot's type: the slot's occupant (every copy) made way and the amplifier was appended.
    Applied,
    // Of another type: nothing changes, yet the drag ends.
    Refused,
};

// One amplifier slot of an ability as shown: its type and the amplifier filling it (empty for none).
struct AmplifierSlotView
{
    int type = 0;
    std::string occupant;
};

// The amplifier's slot type by name.
using AmplifierTypeOf = std::function<int(const std::string&)>;

// The slots of all types in one line, types ascending. Applied amplifiers fill the slots of their type in
// list order; those beyond the slots of their type stay in the list without being shown.
std::vector<AmplifierSlotView> amplifierSlotLine(const Ability& ability, const AmplifierTypeOf& typeOf);

// A press on the slot, or a release over it while the drag is held. `applied` is the ability's list.
AmplifierDrop dropAmplifier(AmplifierDrag& drag, std::vector<std::string>& applied, const AmplifierSlotView& slot,
                            int draggedType, bool pressed, bool leftHeld);

// Every copy of the name leaves the list.
void removeAmplifier(std::vector<std::string>& applied, const std::string& name);

// A press on an amplifier of the list: picked unless one is already being dragged.
void pickAmplifier(AmplifierDrag& drag, const std::string& name, bool leftHeld);

// One step of play: a held drag grows older; a drag whose name is empty ends once it has lasted past the
// show time. True when it ended so, with the click.
bool ageAmplifierDrag(AmplifierDrag& drag, float milliseconds);

// After the slots took their drops: a released drag ends silently; a picked amplifier that was never
// held ends with the click once its time has passed. True for the click.
bool settleAmplifierDrag(AmplifierDrag& drag, bool leftHeld);
