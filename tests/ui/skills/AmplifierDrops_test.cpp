// The rules of putting amplifiers into an ability's slots and taking them out, apart from drawing.

#include <gtest/gtest.h>

#include "components/Ability.h"
#include "ui/skills/AmplifierDrops.h"

namespace {

// Maps the first letter to a slot type: "o_fire" gives 1, "d_wall" 2, "u_haste" 3. Every other
// name gives 0, the empty one included, so the table's unknown amplifier arrives with type 0.
int typeByName(const std::string& name)
{
    if (name.starts_with("o"))
        return 1;
    if (name.starts_with("d"))
        return 2;
    return name.starts_with("u") ? 3 : 0;
}

// Builds a drag already under way. The 200 ms are not zero, so the drop test can tell a timer that
// was reset from one that was left alone.
AmplifierDrag heldDrag(const std::string& name)
{
    AmplifierDrag drag;
    drag.dragging = true;
    drag.name = name;
    drag.milliseconds = 200.0f;
    return drag;
}

} // namespace

TEST(AmplifierDrops, DropsOntoASlotApplyRefuseOrKeepTheDrag)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> applied;
        AmplifierSlotView slot;
        std::string dragged;
        bool pressed;
        bool held;
        AmplifierDrop result;
        // The whole list is compared with its order, because a replacement has to end up last and
        // not in the place of the old occupant.
        std::vector<std::string> after;
        bool dragGoesOn;
    };
    const Case cases[] = {
        {"a fitting empty slot takes it", {}, {1, ""}, "o_fire", true, true, AmplifierDrop::Applied, {"o_fire"}, false},
        {"a release over the slot drops it too", {}, {1, ""}, "o_fire", false, false, AmplifierDrop::Applied,
         {"o_fire"}, false},
        {"another type changes nothing but ends the drag", {"o_ice"}, {1, "o_ice"}, "d_wall", true, true,
         AmplifierDrop::Refused, {"o_ice"}, false},
        {"a filled slot's occupant makes way, every copy, and the new one goes last",
         {"o_ice", "u_haste", "o_ice"}, {1, "o_ice"}, "o_fire", true, true, AmplifierDrop::Applied,
         {"u_haste", "o_fire"}, false},
        {"an amplifier the ability holds already keeps dragging", {"o_fire"}, {1, ""}, "o_fire", true, true,
         AmplifierDrop::KeptDragging, {"o_fire"}, true},
        {"passing over the slot with the button held drops nothing", {}, {1, ""}, "o_fire", false, true,
         AmplifierDrop::None, {}, true},
        {"an unknown amplifier (empty name) is never dropped", {}, {0, ""}, "", true, true, AmplifierDrop::None, {},
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        AmplifierDrag drag = heldDrag(test.dragged);
        std::vector<std::string> applied = test.applied;
        // The type of the dragged amplifier is passed in beside its name: the drop compares it
        // with the slot's type and does not look it up.
        EXPECT_EQ(dropAmplifier(drag, applied, test.slot, typeByName(test.dragged), test.pressed, test.held),
                  test.result);
        EXPECT_EQ(applied, test.after);
        // Both conditions count. In the empty-name case the names match even after a reset, so
        // only the flag shows that the drag goes on.
        EXPECT_EQ(drag.name == test.dragged && drag.dragging, test.dragGoesOn);
        if (!test.dragGoesOn) {
            EXPECT_TRUE(drag.name.empty());
            EXPECT_EQ(drag.milliseconds, 0.0f);
        }
    }
}

TEST(AmplifierDrops, TheSlotsOfAllTypesFormOneLineFilledInListOrder)
{
    Ability ability;
    // Each pair is a type and its number of slots. Type 3 is listed first with two slots, yet the
    // line below starts with the three of type 1, so the order goes by type and not by this list.
    ability.slots = {{3, 2}, {1, 3}};
    // Four of type 1 for three slots: the last stays in the list unseen.
    ability.amplifiers = {"u_haste", "o_a", "o_b", "o_c", "o_d"};
    const std::vector<AmplifierSlotView> line = amplifierSlotLine(ability, typeByName);
    const std::vector<std::pair<int, std::string>> expected{
        {1, "o_a"}, {1, "o_b"}, {1, "o_c"}, {3, "u_haste"}, {3, ""}};
    ASSERT_EQ(line.size(), expected.size());
    for (std::size_t k = 0; k < line.size(); ++k) {
        EXPECT_EQ(line[k].type, expected[k].first) << k;
        EXPECT_EQ(line[k].occupant, expected[k].second) << k;
    }
    // An ability without slots gives an empty line, not a line of vacant entries.
    EXPECT_TRUE(amplifierSlotLine(Ability{}, typeByName).empty());
}

TEST(AmplifierDrops, RemovingTakesEveryCopy)
{
    std::vector<std::string> applied{"o_a", "u_b", "o_a", "o_a"};
    removeAmplifier(applied, "o_a");
    EXPECT_EQ(applied, std::vector<std::string>{"u_b"});
    // Removing a name that the list lacks leaves it as it was.
    removeAmplifier(applied, "absent");
    EXPECT_EQ(applied, std::vector<std::string>{"u_b"});
}

TEST(AmplifierDrops, HowADragStartsAgesAndEnds)
{
    AmplifierDrag drag;
    pickAmplifier(drag, "o_a", true);
    EXPECT_TRUE(drag.dragging);
    pickAmplifier(drag, "o_b", true);
    EXPECT_EQ(drag.name, "o_a") << "a held drag is not replaced";

    // Released elsewhere: ends without a click.
    EXPECT_FALSE(ageAmplifierDrag(drag, 100.0f));
    EXPECT_EQ(drag.milliseconds, 100.0f);
    EXPECT_FALSE(settleAmplifierDrag(drag, false));
    EXPECT_TRUE(drag.name.empty());

    // A pick whose name is empty ends with the click once it has lasted past the show time.
    pickAmplifier(drag, "", true);
    EXPECT_FALSE(ageAmplifierDrag(drag, 150.0f));
    // The limit is exclusive: at exactly 150 ms the drag still lives, and 151 ms ends it. The
    // returned true is what calls for the click.
    EXPECT_TRUE(ageAmplifierDrag(drag, 1.0f));
    EXPECT_FALSE(drag.dragging);

    // Picked without the button held: it waits for a press on a slot, and never ages.
    pickAmplifier(drag, "o_a", false);
    EXPECT_FALSE(ageAmplifierDrag(drag, 1000.0f));
    // Had the 1000 ms been counted, the drag would be past 150 ms and this call would return true.
    EXPECT_FALSE(settleAmplifierDrag(drag, false));
    EXPECT_EQ(drag.name, "o_a");
    // The time is set by hand because ageing skips a drag that is not held. At 151 ms settling
    // ends it and asks for the click.
    drag.milliseconds = 151.0f;
    EXPECT_TRUE(settleAmplifierDrag(drag, false));
    EXPECT_TRUE(drag.name.empty());
}
