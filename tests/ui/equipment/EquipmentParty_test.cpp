/*
 * Tests the party strip of the equipment tab: which portraits appear, showing another member,
 * giving items by dropping them on a portrait, and dismissing a companion. The fixture builds a
 * party from plain components and unlocks a passive that sets how many companions the player may
 * lead. A test then moves the pointer through the driver or calls the screen directly, and reads
 * the screen's fields, the recorded quads and the texts. Portrait positions come from the layout,
 * so at least one frame has to run before a portrait is aimed at.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "components/Party.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentTabSupport.h"
#include "ui/menu/MenuSound.h"

namespace {

constexpr int kFrameSheet = 30;

// Adds to the tab fixture a party, the messages the strip and the dismissal box use, and a record
// of the menu sounds played.
class EquipmentParty : public EquipmentTabTest
{
  protected:
    void SetUp() override
    {
        EquipmentTabTest::SetUp();
        setDerivedStatisticsServices({[] { return playerEntityId.load(); }, [] { return 0.0f; }});
        // The hook captures this fixture and is installed globally. TearDown clears it, as a sound
        // played later would otherwise write into a destroyed vector.
        setMenuSoundHook([this](int sound) { sounds.push_back(sound); });
        messages.messages[601] = Kelvane::TextLabel("Party", Kelvane::Color(9, 9, 9, 255), 0);
        messages.messages[616] = Kelvane::TextLabel("Click to see.", Kelvane::Color(9, 9, 9, 255), 0);
        messages.messages[617] = Kelvane::TextLabel("Dismiss", Kelvane::Color(9, 9, 9, 255), 1);
        messages.messages[618] = Kelvane::TextLabel("Send {} away?", Kelvane::Color(9, 9, 9, 255), 1);
        messages.messages[179] = Kelvane::TextLabel("Confirm", Kelvane::Color(9, 9, 9, 255), 0);
    }
    void TearDown() override
    {
        setMenuSoundHook({});
        setDerivedStatisticsServices({});
        EquipmentTabTest::TearDown();
    }

    // The player may lead `places` companions.
    void leadPlaces(int places)
    {
        // The number of places reaches the player by a chain: an unlocked milestone rewards a
        // passive, and that passive has a Companion property holding the number. The ids contain
        // the number, so calls with different values register separate records in the shared
        // database.
        Passive leader;
        leader.id = "party_test_leader_" + std::to_string(places);
        PassiveProperty property;
        property.kind = PassivePropertyKind::Companion;
        property.value = EffectValue::ofInt(places);
        leader.properties = {property};
        SkillDatabase::instance().setPassive(leader);
        Milestone milestone;
        milestone.id = "party_test_milestone_" + std::to_string(places);
        milestone.skillId = "lore";
        MilestoneReward reward;
        reward.passive = leader.id;
        milestone.rewards = {reward};
        SkillDatabase::instance().setMilestone(milestone);
        // Assigning the list replaces any milestone from an earlier call, so the latest call alone
        // decides the number of places.
        manager.getOrAdd<Skills>(player).unlockedMilestones = {milestone.id};
    }
    // Creates a member whose backpack has four empty entries, few enough for a test to fill. The
    // Party component is what makes it a companion: the tests end a membership by removing just
    // that.
    int companion(const std::string& name = "Friend")
    {
        const int entity = manager.createEntity();
        Equipment equipment;
        equipment.backpack.assign(4, 0);
        manager.addComponent(entity, equipment);
        manager.addComponent(entity, Party{});
        manager.addComponent(entity, Statistics{});
        manager.addComponent(entity, Name("friend", name, "", "", ""));
        return entity;
    }
    Equipment& equipmentOf(int entity) { return manager.getComponent<Equipment>(entity); }
    std::vector<Kelvane::QueuedQuad> frames() const { return quadsIn(hudSheet(kFrameSheet), 20.15f, 20.25f); }
    // Finds the tile a quad was drawn with by comparing the corner of its texture rectangle with
    // the sheet's first 64 tiles. The small tolerance absorbs float rounding. A quad that matches
    // none gives -1, which shows up in a failed comparison as a wrong tile.
    int tileOf(const Kelvane::QueuedQuad& quad) const
    {
        const Kelvane::TileSheet& tiles = assets.getTileSheet(kFrameSheet);
        for (int n = 0; n < 64; ++n)
            if (std::abs(tiles.tileUv(n).x() - quad.uv.x()) < 1e-4f && std::abs(tiles.tileUv(n).y() - quad.uv.y()) < 1e-4f)
                return n;
        return -1;
    }
    // Other parts of the tab may use the same frame pictures, so only quads that start past the
    // lower edge of the statistics panel are taken. The result keeps drawing order, which the
    // tests read as player, members, free places.
    std::vector<int> frameTiles() const
    {
        std::vector<int> tiles;
        for (const auto& quad : frames())
            if (quad.destination.y() > screen.statsPanelRect.y() + screen.statsPanelRect.height)
                tiles.push_back(tileOf(quad));
        return tiles;
    }
    bool drew(const std::string& text) const
    {
        return std::any_of(renderer.texts.begin(), renderer.texts.end(),
                           [&](const auto& drawn) { return drawn.text.find(text) != std::string::npos; });
    }
    // Texts are cleared after the pointer has moved and before the frame runs, so that drew()
    // answers for this one frame and not for an earlier hover.
    void look(glm::vec2 at = {1.0f, 1.0f})
    {
        driver().moveTo(at);
        renderer.texts.clear();
        driver().frame();
    }

    std::vector<int> sounds;
};

TEST_F(EquipmentParty, TheStripShowsThePlayerTheMembersAndTheFreePlaces)
{
    struct StripCase
    {
        const char* name;
        int places;
        int members;
        // Tile 19 marks the entity being shown and tile 10 the other places. One member with two
        // places gives the player, the member and one free place. Two members with one place also
        // give three frames, so a member beyond the limit is not hidden.
        std::vector<int> tiles; // frames above the statistics: the player's (shown), then the others
    };
    // The case without places has to stay first: the milestone unlocked by a later case is not
    // taken back, and the strip would then appear.
    const StripCase cases[] = {
        {"no companion passive", 0, 1, {}},
        {"one member, two places", 2, 1, {19, 10, 10}},
        {"more members than places", 1, 2, {19, 10, 10}},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < c.members; ++k)
            companion("Friend " + std::to_string(k));
        if (c.places > 0)
            leadPlaces(c.places);
        look();
        look();
        EXPECT_EQ(frameTiles(), c.tiles);
        EXPECT_EQ(drew("Party"), c.places > 0);
        // Ends the memberships so that the next case counts just its own companions. The entities
        // themselves stay in the manager.
        for (const int entity : screen.partyMembers())
            manager.removeComponent(entity, Kelvane::componentTypeId<Party>);
    }
}

// Cell -1 is the player's portrait and cells from 0 on are the companions. Hovering is enough to
// drop the points waiting to be confirmed, while the shown entity changes on a click.
TEST_F(EquipmentParty, ClickingAPortraitShowsItsEntityAndHoveringACompanionDropsPendingPoints)
{
    leadPlaces(2);
    const int friendly = companion();
    manager.getComponent<Statistics>(player).unspentStatPoints = 3;
    look();
    screen.pendingAttributePoints[0] = 2;
    // Selection numbers from 20 on stand for backpack entries, so 20 is the first one. It is set
    // here to prove that changing the shown entity clears it to -1.
    screen.selection = 20;

    // Hovering the player keeps the points; hovering a companion drops them.
    look(screen.partyCell(-1).center());
    EXPECT_EQ(screen.pendingPointsTotal(), 2);
    look(screen.partyCell(0).center());
    EXPECT_EQ(screen.pendingPointsTotal(), 0);
    EXPECT_TRUE(drew("Friend\n\nClick to see."));

    driver().click(screen.partyCell(0).center());
    EXPECT_EQ(screen.shownEntity, friendly);
    EXPECT_EQ(screen.selection, -1);
    // Counted before the second click, so exactly one sound 33 belongs to the click on the
    // companion.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 33), 1);
    look(screen.partyCell(0).center());
    // The highlighted tile has moved from the player to the companion, and the third frame is the
    // place still free.
    EXPECT_EQ(frameTiles(), (std::vector<int>{10, 19, 10}));

    driver().click(screen.partyCell(-1).center());
    EXPECT_EQ(screen.shownEntity, player);
}

// Calls the drop handler directly with a point on a portrait, so that backpack, load and selection
// can be set exactly before each gift.
TEST_F(EquipmentParty, GivingMovesTheItemOnlyToACompanionWithRoomAndStrengthLeft)
{
    leadPlaces(2);
    const int friendly = companion();
    look();
    const float capacity = ItemHelper::carryCapacity(manager, friendly, getCarryAttribute(manager, friendly));

    struct GiveCase
    {
        const char* name;
        int target; // 0: the companion; -1: the player's own portrait
        bool fullBackpack;
        float load; // the companion's load before
        bool given;
        bool selectionKept;
    };
    // The pot weighs 2. A load of capacity - 2 would reach the capacity exactly and is refused,
    // while capacity - 2.5 ends half a unit below it and is accepted: the sum has to stay under
    // the capacity.
    const GiveCase cases[] = {
        {"to the companion", 0, false, 0.0f, true, false},
        {"onto the shown entity itself", -1, false, 0.0f, false, true},
        {"a full backpack", 0, true, 0.0f, false, false},
        {"load and weight at the capacity", 0, false, capacity - 2.0f, false, false},
        {"just below the capacity", 0, false, capacity - 2.5f, true, false},
    };
    for (const GiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Equipment& theirs = equipmentOf(friendly);
        // For the full case one rock's id is written into all four entries, which is enough to
        // leave no entry at 0.
        theirs.backpack.assign(4, c.fullBackpack ? static_cast<std::uint32_t>(addItem("rock", 20, 1)) : 0u);
        // The load is normally worked out from the contents. The weight cases plant a number
        // instead, which the empty backpack does not back up, so it must not be recomputed before
        // the gift.
        if (c.fullBackpack)
            ItemHelper::recomputeCarriedWeight(manager, theirs);
        else
            theirs.carriedWeight = c.load;
        const int pot = addItem("pot", 20, 4, 0, 2.0f);
        playerEquipment().backpack[0] = static_cast<std::uint32_t>(pot);
        ItemHelper::recomputeCarriedWeight(manager, playerEquipment());
        screen.selection = 20;
        const glm::vec2 target = screen.partyCell(c.target == 0 ? 0 : -1).center();

        screen.giveDraggedItemToCompanion(target);
        const bool given = std::find(theirs.backpack.begin(), theirs.backpack.end(),
                                     static_cast<std::uint32_t>(pot)) != theirs.backpack.end();
        EXPECT_EQ(given, c.given);
        // Entry 0 must be empty exactly when the gift went through. Together with the check above,
        // this rules out an item that is lost or held by both.
        EXPECT_EQ(inCell(0) == 0u, c.given) << "the item is in exactly one place";
        // A refused gift to a companion clears the selection as well. Only dropping the item on
        // the entity already shown leaves it selected.
        EXPECT_EQ(screen.selection == 20, c.selectionKept);
        // The pot is all the companion holds, so its load must be 2 even in the case that planted
        // capacity - 2.5. This shows that the gift recomputes the load from the contents and does
        // not just add to the old number.
        if (c.given) {
            // Both loads are what each now carries.
            EXPECT_FLOAT_EQ(theirs.carriedWeight, 2.0f);
            EXPECT_FLOAT_EQ(playerEquipment().carriedWeight, 0.0f);
        }
        playerEquipment().backpack[0] = 0;
    }
}

// Goes through a real drag. The companion's stack of 3 takes in the player's 4 and becomes 7, and
// the ledger comparison shows that no unit appeared or vanished on the way.
TEST_F(EquipmentParty, AStackDraggedOntoACompanionJoinsItsStackAndEveryUnitStays)
{
    leadPlaces(1);
    const int friendly = companion();
    const int theirStack = addItem("arrow", 20, 5, 3, 0.1f);
    // Entry 1 leaves entry 0 free, so an item that simply took the first empty entry would not
    // pass as having joined the stack.
    equipmentOf(friendly).backpack[1] = static_cast<std::uint32_t>(theirStack);
    const int ourStack = addItem("arrow", 20, 5, 4, 0.1f);
    carry(0, ourStack);
    // The companion's backpack was written directly, which leaves the cached load behind. Both
    // loads are brought up to date before the gift is weighed against the capacity.
    ItemHelper::recomputeCarriedWeight(manager, playerEquipment());
    ItemHelper::recomputeCarriedWeight(manager, equipmentOf(friendly));
    look();
    const ItemLedger before = takeItemLedger(manager);

    driver().drag(cellPoint(0), screen.partyCell(0).center());
    driver().frame();
    driver().frame();

    EXPECT_EQ(inCell(0), 0u);
    EXPECT_EQ(ledgerChanges(before, takeItemLedger(manager)), std::vector<std::string>{});
    EXPECT_EQ(manager.getComponent<Stackable>(theirStack).count, 7);
}

// ---- Dismissal ------------------------------------------------------------------------------------

TEST_F(EquipmentParty, TheDismissalLetsACompanionGoOnlyThroughItsButton)
{
    leadPlaces(1);
    const int friendly = companion();
    look();
    // The dismissal is drawn in the same box as the salvage question, so its button is found from
    // salvageBox(). It is a lambda so that the point is worked out again from the current box at
    // each use.
    const auto confirmPoint = [&] {
        const Kelvane::Rect box = screen.salvageBox();
        return glm::vec2(box.x() + box.width / 2.0f, std::floor(box.y() + 8.0f * settings.getUiScale()) + 4.0f);
    };

    // A right click on the portrait asks; the slots and the pack take no click meanwhile.
    driver().moveTo(screen.partyCell(0).center());
    // Button 3 is SDL's right button. Press and release get a frame each, so the screen sees them
    // as separate events.
    driver().press(3);
    driver().frame();
    driver().release(3);
    driver().frame();
    ASSERT_EQ(screen.dismissCompanionEntity, friendly);
    EXPECT_TRUE(screen.popupOpen());

    struct KeyCase
    {
        const char* name;
        bool overButton;
        bool stays;
    };
    // Return elsewhere does nothing; Return over the button lets the companion go.
    for (const KeyCase& c : {KeyCase{"Return beside the button", false, true}, KeyCase{"Return on it", true, false}}) {
        SCOPED_TRACE(c.name);
        driver().moveTo(c.overButton ? confirmPoint() : glm::vec2(2.0f, 2.0f));
        driver().frame();
        driver().tap(SDLK_RETURN);
        EXPECT_EQ(manager.has<Party>(friendly), c.stays);
        EXPECT_EQ(screen.dismissCompanionEntity != 0, c.stays);
    }
    EXPECT_EQ(screen.shownEntity, player);

    // One that left meanwhile: the confirm only closes the box.
    const int wanderer = companion("Wanderer");
    // The question is opened by setting its field, and the membership is then removed behind its
    // back. Confirming must cope with an entity that no longer has a Party component.
    screen.dismissCompanionEntity = wanderer;
    manager.removeComponent(wanderer, Kelvane::componentTypeId<Party>);
    driver().click(confirmPoint());
    EXPECT_EQ(screen.dismissCompanionEntity, 0);
    EXPECT_FALSE(manager.has<Party>(wanderer));

    // Escape closes it before the menu does.
    screen.dismissCompanionEntity = friendly;
    EXPECT_TRUE(screen.takeEscape());
    EXPECT_EQ(screen.dismissCompanionEntity, 0);
}

TEST_F(EquipmentParty, FourCompanionsAndALongNameStayInsideTheirBoxesAtEveryResolution)
{
    leadPlaces(4);
    std::vector<int> members;
    // The first name is a run of 80 wide letters without a break, followed by a second long word.
    // It tests both cutting and wrapping, and the dismissal question is asked about this member.
    for (int k = 0; k < 4; ++k)
        members.push_back(companion(k == 0 ? std::string(80, 'W') + " " + std::string(40, 'a') : "Friend"));

    std::vector<Kelvane::Rect> boxes;
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& target, glm::vec2 window) {
            EquipmentScreen fresh(manager);
            const float s = settings.getUiScale();
            // Only the two parts under test are drawn, but the layout still has to run first
            // because the box and the strip take their places from it.
            fresh.update(17.0f);
            fresh.layout(Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                                       window.y - std::floor(25.0f * s)),
                         target, s);
            fresh.dismissCompanionEntity = members[0];
            fresh.drawCompanionDismissal(target);
            fresh.drawPartyStrip(target);
            boxes = {fresh.salvageBox(), fresh.partyPanelRect};
            // The last portrait lies inside the strip.
            EXPECT_LE(fresh.partyCell(3).x() + fresh.partyCell(3).width, fresh.partyPanelRect.x() + fresh.partyPanelRect.width);
        },
        [&](glm::vec2) { return boxes; }, {0, 1, 2});
}

} // namespace
