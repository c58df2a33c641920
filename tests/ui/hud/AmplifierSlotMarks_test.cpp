/*
 * Checks the marks that show an ability's amplifier slots by drawing them and reading back the
 * quads queued in the renderer. The fixture supplies the sheet the marks come from and registers
 * three amplifiers, one for each kind from 1 to 3. Each test then fills an ability with slot
 * counts per kind, calls the drawing function and compares the sheet cells, the positions or the
 * clipped edges.
 */
#include "ui/hud/AmplifierSlotMarks.h"

#include "components/Ability.h"
#include "data/skills/SkillDatabase.h"
#include "ui/hud/HudTestSupport.h"

namespace {

constexpr int kSlotSheet = 45;

// At interface scale 3: marks of 8 pixels, 10 apart, 2 in from the slot's lower-left corner.
class AmplifierSlotMarksTest : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // Six cells in one row: the cases below expect cells 0 to 2 for empty slots of kinds 1 to
        // 3, and cells 3 to 5 for filled ones.
        assets.tileSheets[kSlotSheet] = Kelvane::TileSheet(namedTexture(hudSheet(kSlotSheet), 96, 16), 6, 1);
        for (const auto& [name, kind] : {std::pair{"sharp", 1}, {"wide", 2}, {"long", 3}}) {
            AbilityAmplifier amplifier;
            amplifier.id = amplifier.name = name;
            amplifier.type = kind;
            SkillDatabase::instance().setAmplifier(amplifier);
        }
    }

    void TearDown() override
    {
        assets.tileSheets.erase(kSlotSheet);
        HudTest::TearDown();
    }

    // The sheet cell of each mark drawn, in drawing order.
    std::vector<int> cellsDrawn() const
    {
        const Kelvane::TileSheet& sheet = assets.tileSheets.at(kSlotSheet);
        std::vector<int> cells;
        for (const Kelvane::QueuedQuad& quad : quadsOf(renderer, hudSheet(kSlotSheet))) {
            // A quad that matches no cell stays in the list as -1, so it fails the comparison
            // instead of vanishing.
            int found = -1;
            for (int cell = 0; cell < 6; ++cell)
                if (rectNear(quad.uv, sheet.tileUv(cell).x(), sheet.tileUv(cell).y(), sheet.tileUv(cell).width,
                             sheet.tileUv(cell).height))
                    found = cell;
            cells.push_back(found);
        }
        return cells;
    }

    const Kelvane::Rect slot{100.0f, 200.0f, 48.0f, 48.0f};
};

TEST_F(AmplifierSlotMarksTest, EachKindFillsItsOwnSlotsFirstAndUnknownKindsShowNothing)
{
    struct Case
    {
        const char* what;
        // Slot count by kind. The map sorts its keys, so the order in which a case lists its kinds
        // has no effect.
        std::map<int, int> slots;
        std::vector<std::string> amplifiers;
        std::vector<int> cells;
    };
    const Case cases[] = {
        {"no slots", {}, {"sharp"}, {}},
        {"one of two filled", {{1, 2}}, {"sharp"}, {3, 0}},
        {"kinds in ascending order", {{3, 1}, {1, 1}, {2, 1}}, {"long", "wide"}, {0, 4, 5}},
        {"an amplifier of a kind without slots fills none", {{2, 2}}, {"sharp", "long"}, {1, 1}},
        {"more amplifiers than slots", {{1, 1}}, {"sharp", "sharp"}, {3}},
        {"kinds outside 1 to 3", {{0, 2}, {2, 1}, {4, 3}}, {"wide"}, {4}},
    };
    for (const Case& c : cases) {
        Ability ability;
        ability.slots = c.slots;
        ability.amplifiers = c.amplifiers;
        // Begins afresh for each case, because cellsDrawn must see the marks of this case alone.
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        // The empty rectangle means no clipping here, as the marks are expected whole.
        drawAmplifierSlotMarks(renderer, ability, slot, Kelvane::Rect());
        EXPECT_EQ(cellsDrawn(), c.cells) << c.what;
    }
}

TEST_F(AmplifierSlotMarksTest, FourteenSlotsShowElevenMarksInRowsGoingUp)
{
    Ability ability;
    // Of the 14 slots 11 are drawn, in rows of 4, 4 and 3. The last mark, index 10, lies in column
    // 2 of row 2, at (122, 222).
    ability.slots = {{1, 6}, {2, 8}};
    drawAmplifierSlotMarks(renderer, ability, slot, Kelvane::Rect());

    const auto marks = quadsOf(renderer, hudSheet(kSlotSheet));
    ASSERT_EQ(marks.size(), 11u);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const float x = 102.0f + 10.0f * static_cast<float>(i % 4);
        const float y = 202.0f + 10.0f * static_cast<float>(i / 4);
        EXPECT_TRUE(rectNear(marks[i].destination, x, y, 8.0f, 8.0f)) << i;
        EXPECT_NEAR(marks[i].depth, 20.6f, 1e-4f) << i;
    }
}

TEST_F(AmplifierSlotMarksTest, MarksStayInsideTheClip)
{
    Ability ability;
    ability.slots = {{1, 4}};
    // The clip ends halfway through the second mark.
    drawAmplifierSlotMarks(renderer, ability, slot, Kelvane::Rect(100.0f, 200.0f, 16.0f, 48.0f));

    // The second mark would span 112 to 120, so it has to be cut at 116. The small margin allows
    // for float rounding.
    for (const Kelvane::QueuedQuad& mark : quadsOf(renderer, hudSheet(kSlotSheet)))
        EXPECT_LE(mark.destination.x() + mark.destination.width, 116.0f + 1e-3f);
}

} // namespace
