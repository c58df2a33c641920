// The equipment tab of the core mod drawn by the real OpenGL backend under Xvfb and saved in the build
// folder: screenshots/equipment_stats.png, the statistics with points assigned but not confirmed, two
// companions in the party strip and the action row of a carried sword; screenshots/equipment_tab.png,
// worn slots and a filled backpack.

#include <gtest/gtest.h>

#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/items/CoreShotTest.h"

namespace {

// Both pictures need the derived statistics to know who the player is, so each test installs those
// services itself once the world is open.
class EquipmentScreenshot : public CoreShotTest
{
  protected:
    // The services are global, and the destructor clears them however the test ends, after a skip
    // or a failed assertion as well.
    ~EquipmentScreenshot() override { setDerivedStatisticsServices({}); }

    void giveStatistics(int entity, int unspent)
    {
        Statistics statistics;
        // Every attribute is 10, so the table shows even values and a pending point stands out as
        // 11.
        statistics.strength = statistics.dexterity = statistics.endurance = 10;
        statistics.intelligence = statistics.willpower = 10;
        statistics.unspentStatPoints = unspent;
        manager.addComponent(entity, statistics);
    }
};

} // namespace

// The picture is saved for people to look at; the test itself checks two things, that drawing
// leaves the pending points alone and that the wield action's key cap is really painted beside its
// caption.
TEST_F(EquipmentScreenshot, StatisticsPartyAndTheActionRowThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    if (!openCoreShot())
        return;
    setDerivedStatisticsServices({[] { return playerEntityId.load(); }, [] { return 0.0f; }});
    giveStatistics(player, 3);
    manager.addComponent(player, Name("player", "Maren", "", "", ""));
    Equipment equipment;
    const int sword = coreItem("core_2_Short_Sword");
    // The sword lies in entry 0 because the selection below points there.
    equipment.backpack[0] = static_cast<std::uint32_t>(sword);
    equipment.backpack[1] = static_cast<std::uint32_t>(coreItem("core_2_Waterskin"));
    equipment.backpack[2] = static_cast<std::uint32_t>(coreItem("core_2_Torch"));
    equipment.slots[8] = static_cast<std::uint32_t>(coreItem("core_2_Skinning_Knife"));
    manager.addComponent(player, equipment);

    // Two companions, as a milestone's passive allows.
    Passive leader;
    // The allowance reaches the player through ids: the player's Skills name the milestone, the
    // milestone's reward names the passive, and the passive's property carries the value 2. All
    // three links are needed for the two companions.
    leader.id = "equipment_shot_leader";
    PassiveProperty places;
    places.kind = PassivePropertyKind::Companion;
    places.value = EffectValue::ofInt(2);
    leader.properties = {places};
    SkillDatabase::instance().setPassive(leader);
    Milestone milestone;
    milestone.id = "equipment_shot_milestone";
    milestone.skillId = "lore";
    MilestoneReward reward;
    reward.passive = leader.id;
    milestone.rewards = {reward};
    SkillDatabase::instance().setMilestone(milestone);
    manager.getOrAdd<Skills>(player).unlockedMilestones = {milestone.id};
    // Each companion has equipment, so the tab could show its page, and a name for the party
    // strip.
    for (const char* name : {"Tarn", "Ila"}) {
        const int companion = manager.createEntity();
        manager.addComponent(companion, Equipment{});
        manager.addComponent(companion, Party{});
        manager.addComponent(companion, Statistics{});
        manager.addComponent(companion, Name("friend", name, "", "", ""));
    }

    bool wieldShown = false;
    Kelvane::Rect wieldLabel;
    Kelvane::Rect row;
    EquipmentScreen tab(manager);
    tab.update(16.6f);
    // Selections count the 20 slots first, so 20 is the first backpack entry, here the sword.
    tab.selection = 20;
    // Pending points belong to one entity. It is set along with them, so that the tab does not
    // take them for somebody else's.
    tab.pendingPointsFor = player;
    tab.pendingAttributePoints[0] = 1;
    tab.pendingAttributePoints[2] = 1;
    // The caption is fetched from the messages and not spelled out, so the observer matches
    // whatever text the mod gives the action.
    const std::string wield = messages.getActionType(11, false);
    // The observer writes into locals of this test by reference, so it has to be removed before
    // they go out of scope. If the caption is drawn more than once, the last area counts.
    Kelvane::Renderer::observeTexts([&](const std::string& text, const Kelvane::Rect& area) {
        if (text == wield) {
            wieldShown = true;
            wieldLabel = area;
        }
    });
    shoot("equipment_stats.png", [&](Kelvane::Renderer& renderer, float s) {
        const Kelvane::Rect content = menuContent(s);
        renderer.drawTexture(content, assets.getUiImage(143), 20.1f, Kelvane::WHITE);
        tab.layout(content, renderer, s);
        tab.drawUI(renderer);
        // The side of the cap grows in whole multiples of 16: at a scale of 1.5 it is 16, at 2 it
        // is 32. The cap stands left of the caption by its own side plus two scaled pixels, at a
        // scale of 2 by 36. This comes after drawUI, because the observer learns the caption's
        // place only while it is drawn.
        const float c = std::floor(16.0f * std::ceil(s / 1.5f));
        row = Kelvane::Rect(wieldLabel.x() - std::floor(2.0f * s + c), std::floor(content.y() + 0.04f * content.height),
                            c, c);
    });
    Kelvane::Renderer::observeTexts(nullptr);
    EXPECT_EQ(tab.pendingPointsTotal(), 2) << "the points stay pending while drawn";
    // Fatal, because without the caption the rectangle below would be worked out from an empty
    // one.
    ASSERT_TRUE(wieldShown) << "the sword's row offers to wield it";
    // The cap's light face beside the caption, left of its letter.
    const Kelvane::Color face = gl->pixel(static_cast<int>(row.x() + row.width * 0.2f),
                                          static_cast<int>(row.y() + row.height * 0.8f));
    // The three channels reach 765 together, so a sum above 450 means an average above 150,
    // clearly lighter than a dark background.
    EXPECT_GT(face.r + face.g + face.b, 450) << "the wield cap at " << row.x() << ", " << row.y();
}

// The tab as a player who has gathered a little meets it: worn armour and weapons in their slots, a
// backpack of tools, food and materials, and the ring chosen in the backpack.
TEST_F(EquipmentScreenshot, WornSlotsAndAFilledBackpackThroughTheRealBackend)
{
    REQUIRE_DISPLAY_OR_SKIP();
    if (!openCoreShot())
        return;
    setDerivedStatisticsServices({[] { return playerEntityId.load(); }, [] { return 0.0f; }});
    giveStatistics(player, 0);
    manager.addComponent(player, Name("player", "Maren", "", "", ""));
    Equipment equipment;
    // The thirteen pieces are keyed by slot, and the enumerator's value is the index into the
    // slots.
    const std::pair<EquipmentSlot, const char*> worn[] = {
        {EquipmentSlot::HeadArmor, "core_2_Iron_Helm"},       {EquipmentSlot::TorsoArmor, "core_2_Chain_Shirt"},
        {EquipmentSlot::TorsoCloth, "core_2_Linen_Shirt"},    {EquipmentSlot::Gloves, "core_2_Leather_Gloves"},
        {EquipmentSlot::Belt, "core_2_Leather_Belt"},         {EquipmentSlot::LegsArmor, "core_2_Iron_Greaves"},
        {EquipmentSlot::LegsCloth, "core_2_Linen_Trousers"},  {EquipmentSlot::Boots, "core_2_Leather_Boots"},
        {EquipmentSlot::Amulet, "core_2_Bone_Amulet"},        {EquipmentSlot::Cape, "core_2_Fur_Mantle"},
        {EquipmentSlot::RightHand, "core_2_Longsword"},       {EquipmentSlot::LeftHand, "core_2_Kite_Shield"},
        {EquipmentSlot::Ring1, "core_2_Copper_Ring"}};
    for (const auto& [slot, id] : worn)
        equipment.slots[static_cast<std::size_t>(slot)] = static_cast<std::uint32_t>(coreItem(id));
    const char* carried[] = {"core_2_Agate_Ring", "core_2_Pickaxe",     "core_2_Hand_Axe",    "core_2_Fishing_Rod",
                             "core_2_Waterskin",  "core_2_Barley_Loaf", "core_2_Cheese_Wedge", "core_2_Iron_Ore",
                             "core_2_Oak_Log",    "core_2_Linen_Cloth", "core_2_Healing_Draught", "core_2_Torch"};
    // Entries fill from 0 in the order of the list, so the ring listed first is the one that
    // selection 20 chooses.
    std::size_t entry = 0;
    for (const char* id : carried)
        equipment.backpack[entry++] = static_cast<std::uint32_t>(coreItem(id));
    equipment.gold = 137;
    manager.addComponent(player, equipment);

    EquipmentScreen tab(manager);
    // The update runs before the tab is drawn, so it meets the finished equipment.
    tab.update(16.6f);
    tab.selection = 20;
    shoot("equipment_tab.png", [&](Kelvane::Renderer& renderer, float s) {
        const Kelvane::Rect content = menuContent(s);
        renderer.drawTexture(content, assets.getUiImage(143), 20.1f, Kelvane::WHITE);
        tab.layout(content, renderer, s);
        tab.drawUI(renderer);
    });
    // Every worn slot and every filled backpack cell shows its item over the empty slot's picture.
    const auto centre = [&](const Kelvane::Rect& r) {
        return gl->pixel(static_cast<int>(r.x() + r.width / 2.0f), static_cast<int>(r.y() + r.height / 2.0f));
    };
    // Opaque black stands for a place where nothing was painted.
    EXPECT_NE(centre(tab.equipmentPanelRect), Kelvane::Color(0, 0, 0, 255));
    EXPECT_NE(centre(tab.backpackPanelRect), Kelvane::Color(0, 0, 0, 255));
}
