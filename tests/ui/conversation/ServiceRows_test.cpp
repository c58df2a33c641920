/*
 * Checks the rows that a step offers by its type, such as a passage, training, hiring or moving a
 * family, apart from the step's own options. A common fixture leaves one skill and one price in
 * the shared databases and gives the player a purse. Tests open a service step through talkAt,
 * take its first row with Enter or a click, or only look at what is drawn, and then compare gold,
 * components, player state or texts. The skill and price tables are restored by the fixture, while
 * the tests that fill the regions and factions empty them themselves.
 */
#include <algorithm>

#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "core/maps/RegionMap.h"
#include "data/history/FactionRegistry.h"
#include "components/Party.h"
#include "components/Skills.h"
#include "data/character/CharacterDatabase.h"
#include "data/skills/SkillDatabase.h"
#include "ui/conversation/ConversationTestSupport.h"
#include "ui/menu/GameMenuTab.h"

namespace {

// The service step of each test is current; Enter takes its first row.
class ServiceRowsTest : public ConversationTest
{
  protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        // Both tables are copied before they are changed. The skills come back one by one through
        // setSkill in TearDown, the prices as a whole map.
        savedSkills = skills.skills();
        savedPrices = CharacterDatabase::instance().goldForPotential;
        skills.clear();
        Skill smithing;
        smithing.id = "smithing";
        smithing.name = "Smithing";
        skills.setSkill(smithing);
        // With this single entry a point of potential costs 40 in the training test.
        CharacterDatabase::instance().goldForPotential = {{1000, 40}};
        manager.addComponent(player, Equipment{});
    }

    void TearDown() override
    {
        skills.clear();
        for (const auto& [id, skill] : savedSkills)
            skills.setSkill(skill);
        CharacterDatabase::instance().goldForPotential = savedPrices;
        ConversationTest::TearDown();
    }

    // The talk has to be open before the service step can be chosen, so ask comes first. Clearing
    // the texts afterwards leaves the test with what it draws itself.
    void talkAt(Conversing& screen, ConversationType type)
    {
        ask(screen, partner);
        screen.chooseOption(addStep("service", type, {}, "Service", "Here.", {"bye"}));
        conversationRenderer.texts.clear();
    }

    // Gives a reference into the player's Equipment, so tests can set the purse as well as read
    // it. The component is added in SetUp and must stay on the player.
    std::int64_t& gold() { return manager.getComponent<Equipment>(player).gold; }

    SkillDatabase& skills = SkillDatabase::instance();
    std::map<std::string, Skill> savedSkills;
    std::map<int, int> savedPrices;
};

// A purse that can pay opens the world map to choose the passage's end; the fare is taken only as the
// ship leaves, so nothing is paid here.
TEST_F(ServiceRowsTest, APassageNeedsAHundredGoldAndOpensTheWorldMap)
{
    struct FareCase
    {
        std::int64_t purse;
        bool sails;
    };
    // The limit is tested from both sides: 99 keeps the conversation open, and exactly 100 is
    // enough.
    for (const FareCase& c : {FareCase{99, false}, FareCase{100, true}}) {
        Conversing screen(manager);
        // Clears the sailing flag, state and map mode of the case before; the refused case expects
        // the mode at its default of -1.
        playerState() = Player{};
        gold() = c.purse;
        talkAt(screen, ConversationType::Sail);
        frameWithKey(screen, SDLK_RETURN);
        EXPECT_EQ(playerState().sailing, c.sails) << c.purse;
        EXPECT_EQ(playerState().state, c.sails ? PlayerState::WorldMapView : PlayerState::Conversation) << c.purse;
        EXPECT_EQ(playerState().worldMapMode, c.sails ? static_cast<int>(GameMenuTab::WorldMap) : -1) << c.purse;
        EXPECT_EQ(gold(), c.purse);
    }
}

// The coin follows the price: it never covers the figure the player has to read.
TEST_F(ServiceRowsTest, APriceIsWrittenClearOfItsCoin)
{
    gold() = 500;
    Conversing screen(manager);
    talkAt(screen, ConversationType::Sail);
    screen.drawUI(conversationRenderer);
    const auto price = std::find_if(conversationRenderer.texts.begin(), conversationRenderer.texts.end(),
                                    [](const auto& drawn) { return drawn.text == "100"; });
    // The price is searched as a whole text, and the assertion guards the read of its position
    // that follows.
    ASSERT_NE(price, conversationRenderer.texts.end());
    Kelvane::TextLabel figure("100", Kelvane::WHITE, 0);
    // The right edge of the price is its left position plus its measured width, taken from a label
    // with the same text in font 0.
    const float end = price->position.x + conversationRenderer.measureText(figure).x;
    int coins = 0;
    for (const Kelvane::QueuedQuad& quad : conversationRenderer.queuedQuads())
        if (quad.depth == 20.7f) {
            ++coins;
            EXPECT_GE(quad.destination.x(), end);
        }
    EXPECT_EQ(coins, 1);
}

TEST_F(ServiceRowsTest, TheKeysTrainNoFurtherThanTheCapAllows)
{
    // One skill in the game: its potential alone makes the sum, and it starts at the cap.
    Skills learner;
    // The cap is asked from the skill database instead of being written as a number, so the test
    // follows a change of the formula.
    const int cap = skills.computePotential(manager, learner).second;
    learner.maxLevels = {{"smithing", cap}};
    manager.addComponent(player, learner);
    Skills teacher;
    // The teacher stands five levels above the cap, so it is the cap that stops the training and
    // not what the teacher knows.
    teacher.levels = {{"smithing", cap + 5}};
    manager.addComponent(partner, teacher);
    gold() = 100;
    Conversing screen(manager);
    talkAt(screen, ConversationType::Train);
    frameWithKey(screen, SDLK_RETURN);
    // At the cap Enter must change neither the potential nor the purse, which rules out paying for
    // nothing.
    EXPECT_EQ(manager.getComponent<Skills>(player).maxLevels.at("smithing"), cap);
    EXPECT_EQ(gold(), 100);

    // One point of room is made, and the same key on the same row now works: the potential rises
    // from cap - 1 to cap and the purse goes from 100 to 100 - 40 = 60.
    manager.getComponent<Skills>(player).maxLevels["smithing"] = cap - 1;
    frameWithKey(screen, SDLK_RETURN);
    EXPECT_EQ(manager.getComponent<Skills>(player).maxLevels.at("smithing"), cap);
    EXPECT_EQ(gold(), 60);
    EXPECT_EQ(screen.notice.text, "Paid 40 for Smithing, potential " + std::to_string(cap) + ".");
}

TEST_F(ServiceRowsTest, AFullPartyShowsWhyAndHiresNobody)
{
    // The purse is well filled so that the refusal is seen to come from the party and not from the
    // price.
    gold() = 1000;
    Conversing screen(manager);
    talkAt(screen, ConversationType::HireToParty);
    frameWithKey(screen, SDLK_RETURN);
    EXPECT_FALSE(manager.has<Party>(partner));
    EXPECT_EQ(gold(), 1000);
    EXPECT_TRUE(drew("Join me"));
    // The reason is message 73 set in brackets on the row. The frame draws after the key was
    // handled, so the row is still offered with its reason once Enter has been refused.
    EXPECT_TRUE(drew("(party full)"));
}

// A family asked to move is offered the player's other villages, never the one it already lives in.
TEST_F(ServiceRowsTest, AFamilyIsOfferedOnlyVillagesItDoesNotLiveIn)
{
    WorldRegions& world = RegionMap::instance().worldRegions;
    world.regions.resize(1);
    world.size = 1;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        // The lock covers the whole setup and ends with the block, before the talk reads the
        // registry.
        WorldWriteLock lock(factions.lock);
        factions.reset();
        Faction& home = factions.createSettlement("Ashford", 0, 0, "elf");
        // Both villages are founded by the player and have the same level, so the family's home is
        // what sets them apart for the offer.
        home.playerFounded = true;
        home.level = 3;
        Faction& other = factions.createSettlement("Brindle", 0, 0, "elf");
        other.playerFounded = true;
        other.level = 3;
        // Ties the world's single region to the family's home, so that map and registry agree.
        world.getRegion(0).settlementId = home.id;
        Member member;
        member.family = factions.createFamily({}, home.id, 0, "elf").id;
        manager.addComponent(partner, member);
    }
    Conversing screen(manager);
    talkAt(screen, ConversationType::Migrate);
    screen.drawUI(conversationRenderer);
    EXPECT_TRUE(drew("Brindle"));
    EXPECT_FALSE(drew("Ashford"));
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        // Registry and regions are shared, so both are emptied again; a settlement left behind
        // could turn up as an offer in another test.
        FactionRegistry::instance().reset();
    }
    world.clear();
}

// A hamlet the player just founded takes a family in at a click on its row, as the keys always did,
// the family then living there.
TEST_F(ServiceRowsTest, AHamletJustFoundedTakesAFamilyInAtAClickOnItsRow)
{
    WorldRegions& world = RegionMap::instance().worldRegions;
    world.regions.resize(2);
    world.size = 1;
    // The ids are kept as plain numbers outside the block, so nothing refers into the registry
    // after its lock is released.
    int family = 0;
    int hamlet = 0;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock lock(factions.lock);
        factions.reset();
        Faction& home = factions.createSettlement("Ashford", 0, 0, "elf");
        world.getRegion(0).settlementId = home.id;
        // No level is set here, unlike in the test above: the hamlet must be accepted just as
        // founding leaves it.
        hamlet = factions.foundPlayerSettlement("Vale", 1, static_cast<unsigned>(player)).id;
        world.getRegion(1).settlementId = hamlet;
        Member member;
        member.family = factions.createFamily({}, home.id, 0, "elf").id;
        family = member.family;
        manager.addComponent(partner, member);
    }
    Conversing screen(manager);
    talkAt(screen, ConversationType::Migrate);
    screen.drawUI(conversationRenderer);
    // The row has to be drawn once before it can be clicked, because its place is read from the
    // recorded text.
    const auto row = std::find_if(conversationRenderer.texts.begin(), conversationRenderer.texts.end(),
                                  [](const auto& drawn) { return drawn.text == "Vale"; });
    ASSERT_NE(row, conversationRenderer.texts.end());
    const float windowHeight = GlobalSettings::instance().resolutionSize().y;
    input.beginFrame();
    // Texts are placed from the top while the pointer counts from the bottom, so y is turned
    // round: in a window 1080 high, a row at 300 gives 1080 - 304 = 776. The small offsets put the
    // pointer inside the text and not on its edge.
    input.pointer = {row->position.x + 2.0f, windowHeight - (row->position.y + 4.0f)};
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    screen.input();
    // The button stays pressed through both input and drawing and is released after them, so the
    // click covers one full frame.
    screen.drawUI(conversationRenderer);
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock lock(factions.lock);
        // The const view picks the reading overload, which fits the read lock held here.
        EXPECT_EQ(std::as_const(factions).getFamilySettlementId(family), hamlet);
    }
    {
        WorldWriteLock lock(FactionRegistry::instance().lock);
        FactionRegistry::instance().reset();
    }
    world.clear();
}

} // namespace
