/*
 * Checks the equipment screen as a whole, away from its drawing details: where its panels lie,
 * which items its update removes from view, whose page it shows, how it times a held button and
 * how it answers Escape. Each test sets the screen's or the components' fields directly, runs a
 * layout or an update, and reads the fields back. The world comes from the shared item screen
 * fixture, and the resolution belongs to shared settings, so the test that changes it puts it
 * back.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/items/ItemScreenTestSupport.h"

namespace {

class EquipmentScreenFrame : public ItemScreenTest
{
  protected:
    // Touching edges count as inside. The y axis points up, so y() is the lower edge and y() plus
    // the height the upper one.
    static bool rectInside(const Kelvane::Rect& inner, const Kelvane::Rect& outer)
    {
        return inner.x() >= outer.x() && inner.y() >= outer.y() &&
               inner.x() + inner.width <= outer.x() + outer.width &&
               inner.y() + inner.height <= outer.y() + outer.height;
    }

    EquipmentScreen screen{manager};
};

TEST_F(EquipmentScreenFrame, ThreePanelsStandSideBySideInsideTheMenuAtEveryResolution)
{
    const glm::ivec2 saved = settings.resolution;
    for (const auto& [index, resolution] : settings.resolutions) {
        settings.resolution = resolution;
        // Read after the resolution is set, so that the scale is the one for this resolution.
        const float s = settings.getUiScale();
        SCOPED_TRACE(std::to_string(resolution.x) + " x " + std::to_string(resolution.y));
        // The menu's content panel as the menu lays it.
        const Kelvane::Rect content(std::floor(4.0f * s), std::floor(4.0f * s),
                                    static_cast<float>(resolution.x) - std::floor(7.0f * s),
                                    static_cast<float>(resolution.y) - std::floor(25.0f * s));
        // A new screen for each resolution, so no rectangle can be left over from the one before.
        EquipmentScreen fresh(manager);
        fresh.layout(content, renderer, s);

        const Kelvane::Rect panels[] = {fresh.statsPanelRect, fresh.equipmentPanelRect, fresh.backpackPanelRect};
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_TRUE(rectInside(panels[k], content)) << "panel " << k;
            EXPECT_GT(panels[k].width, 0.0f);
            EXPECT_GT(panels[k].height, 0.0f);
            // Strictly greater: two panels that merely touch fail as well.
            if (k > 0)
                EXPECT_GT(panels[k].x(), panels[k - 1].x() + panels[k - 1].width) << "panel " << k << " overlaps";
        }
        // The weight and gold strip below the backpack stays on the content panel.
        EXPECT_GE(fresh.backpackPanelRect.y() - 25.0f * s, content.y());
        EXPECT_TRUE(rectInside(fresh.statsContentRect, fresh.statsPanelRect));
        EXPECT_TRUE(rectInside(fresh.backpackContentRect, fresh.backpackPanelRect));
        // A backpack row of at least five cells fits.
        EXPECT_GE(fresh.backpackContentRect.width, 5.0f * fresh.cellSize.x);
    }
    settings.resolution = saved;
}

TEST_F(EquipmentScreenFrame, TheLayoutFollowsTheContentPanelOnlyWhenItChanges)
{
    const float s = settings.getUiScale();
    screen.layout(Kelvane::Rect(0.0f, 0.0f, 1200.0f, 700.0f), renderer, s);
    const Kelvane::Rect first = screen.backpackPanelRect;
    // The emptied rectangle serves as a marker. If the second call laid the panels out again, its
    // width would come back; only the wider panel of the third call may fill it, and then the
    // backpack stands further right than at first.
    screen.backpackPanelRect = Kelvane::Rect();
    screen.layout(Kelvane::Rect(0.0f, 0.0f, 1200.0f, 700.0f), renderer, s);
    EXPECT_EQ(screen.backpackPanelRect.width, 0.0f) << "the same panel is not laid out again";
    screen.layout(Kelvane::Rect(0.0f, 0.0f, 1500.0f, 700.0f), renderer, s);
    EXPECT_GT(screen.backpackPanelRect.x(), first.x());
}

// The slots are gone through before the backpack, so the helmet stays in slot 0 and leaves entry
// 2. Within the backpack the earlier entry wins: the bread stays in entry 1 and leaves entry 5.
// The ghost leaves entry 0 without replacement, and entries do not close up.
TEST_F(EquipmentScreenFrame, CleaningHidesGoneAndRepeatedItemsAndTheFirstPlaceKeepsThem)
{
    LogCapture errors;
    const int helmet = addItem("helmet", 1, 0);
    const int sword = addItem("sword", 13, 1);
    const int bread = addItem("bread", 16, 2, 4);
    const int ghost = manager.createEntity(); // no Name: nothing the screen can show
    Equipment& equipment = playerEquipment();
    equipment.slots[0] = static_cast<std::uint32_t>(helmet);
    equipment.slots[8] = static_cast<std::uint32_t>(sword);
    equipment.slots[20] = static_cast<std::uint32_t>(sword); // the second weapon set is not the screen's
    equipment.backpack[0] = static_cast<std::uint32_t>(ghost);
    equipment.backpack[1] = static_cast<std::uint32_t>(bread);
    equipment.backpack[2] = static_cast<std::uint32_t>(helmet);
    equipment.backpack[5] = static_cast<std::uint32_t>(bread);

    // The first update does the cleaning; the other two show that it changes nothing more and logs
    // nothing again.
    for (int step = 0; step < 3; ++step)
        screen.update(17.0f);

    EXPECT_EQ(equipment.slots[0], static_cast<std::uint32_t>(helmet));
    EXPECT_EQ(equipment.slots[8], static_cast<std::uint32_t>(sword));
    EXPECT_EQ(equipment.slots[20], static_cast<std::uint32_t>(sword));
    const std::vector<std::uint32_t> expected = {0, static_cast<std::uint32_t>(bread), 0, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint32_t>(equipment.backpack.begin(), equipment.backpack.begin() + 6), expected);

    // Each repeat is a fault elsewhere: named once, not at every step.
    const std::string log = errors.text();
    for (int item : {helmet, bread}) {
        const std::string named = "item " + std::to_string(item) + " of entity";
        const auto first = log.find(named);
        EXPECT_NE(first, std::string::npos) << log;
        // The second search starts one character after the first hit, so it finds a repeated
        // message and not the same one.
        EXPECT_EQ(log.find(named, first + 1), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("item " + std::to_string(ghost)), std::string::npos) << "a gone item is no repeat";
}

TEST_F(EquipmentScreenFrame, AShownEntityThatCannotWearGivesThePageBackToThePlayer)
{
    const int companion = manager.createEntity();
    manager.addComponent(companion, Equipment{});
    const int animal = manager.createEntity();

    struct ShownCase
    {
        const char* name;
        int shown;
        int expected;
    };
    const ShownCase cases[] = {
        {"nobody yet", 0, player},
        {"a companion with equipment", companion, companion},
        {"a pet without equipment", animal, player},
        {"an entity that is gone", 987654, player},
    };
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.name);
        screen.shownEntity = c.shown;
        screen.update(17.0f);
        EXPECT_EQ(screen.shownEntity, c.expected);
        // Drawing comes after the update has settled whose page it is, and must leave that choice
        // alone.
        screen.drawUI(renderer);
        EXPECT_EQ(screen.shownEntity, c.expected);
    }
}

TEST_F(EquipmentScreenFrame, TheHeldTimeCountsOnlyWhileTheButtonIsHeld)
{
    screen.update(100.0f);
    EXPECT_EQ(screen.heldTime, 0.0f);
    screen.mouseHeld = true;
    screen.update(100.0f);
    screen.update(60.0f);
    // The first 100 ms pass with the button up and do not count; the held 100 and 60 do. Small
    // whole numbers add up exactly in a float, so the equality is sound.
    EXPECT_EQ(screen.heldTime, 160.0f);
}

TEST_F(EquipmentScreenFrame, TheSalvageQuestionTakesEscapeBeforeTheMenu)
{
    EXPECT_FALSE(screen.takeEscape());
    screen.salvageConfirmEntity = static_cast<std::uint32_t>(addItem("crown", 3, 4));
    // An open question uses up the Escape and closes. The next call returns false again, which
    // leaves that key to the menu.
    EXPECT_TRUE(screen.takeEscape());
    EXPECT_EQ(screen.salvageConfirmEntity, 0u);
    EXPECT_FALSE(screen.takeEscape());
}

} // namespace
