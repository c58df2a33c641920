/*
 * Checks which action ActionSelector picks for a click on a tile, and which actions its menu lists
 * for the same tile. The fixture builds on EverydayWorld, makes the level visible and gives the
 * player the components the rules read. Each test then places entities around the player, who
 * stands at {5, 5, 0}, and compares the returned Action field by field. Clicks also read and write
 * playerState().aimEntity, so a click on a creature depends on what was selected before it.
 * Conversations, factions and map regions live in singletons, which is why the fixture puts them
 * back after a test.
 */
#include "systems/actions/ActionSelector.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "components/Glyph.h"
#include "components/InProgress.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/MapConnector.h"
#include "components/Member.h"
#include "components/Openable.h"
#include "components/Ownership.h"
#include "components/Producer.h"
#include "components/Skills.h"
#include "components/Tags.h"
#include "components/Water.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/FactionRegistry.h"
#include "data/skills/Milestone.h"
#include "data/social/ConversationDatabase.h"
#include "systems/actions/EverydayTestSupport.h"

namespace {

// What a click is expected to give.
struct Expected
{
    // The defaults describe a click that gives nothing: type 0, no name, no target and no
    // position. A row therefore names just the fields its rule fills in, and a bare Expected{}
    // means that no action was chosen.
    int type = 0;
    std::string name;
    int target = 0;
    Kelvane::GridPosition position = Kelvane::noPosition;
    bool crime = false;
};

// Fixture for the selection tests. Its helpers set up one precondition each, such as a deed, a
// conversation or a visible creature, and return the entity id where the expectation needs it as a
// target.
class ActionSelection : public EverydayWorld
{
  protected:
    void SetUp() override
    {
        EverydayWorld::SetUp();
        // The copies hold shared pointers, so restoring them drops conversations a test has added
        // but would not undo edits made to a Conversation object that was already there.
        savedConversations = conversations.byType;
        savedConversationIds = conversations.byId;
        // Every tile of the test level is seen.
        for (int x = 0; x < kLevelSide; ++x) {
            for (int y = 0; y < kLevelSide; ++y) {
                // The layer count is checked first because back() on an empty stack is undefined.
                // Just the top layer present at this moment is marked, so a layer a test adds
                // later carries its own visible flag.
                for (int z : {0, 1})
                    if (RegionMap::instance().layerCount({x, y, z}) > 0)
                        RegionMap::instance().levelAt(z)->stackAt({x, y, z}).back().visible = true;
            }
        }
        give<Skills>(player);
        give<Tags>(player);
        RegionMap::instance().mouseTile = {9, 5, 0};
    }

    void TearDown() override
    {
        // Both indexes go back together; restoring one alone would leave a test's conversation
        // reachable through the other.
        conversations.byType = savedConversations;
        conversations.byId = savedConversationIds;
        RegionMap::instance().worldRegions.clear();
        {
            // The inner scope releases the write lock before the base class tears down its part of
            // the world.
            WorldWriteLock lock(FactionRegistry::instance().lock);
            FactionRegistry::instance().reset();
        }
        EverydayWorld::TearDown();
    }

    // The entity may now do the deeds of action type `kind`.
    void unlock(int entity, int kind)
    {
        // Two halves are needed: the milestone is registered with its reward, and its id is put
        // into the entity's unlocked set. For kind 41 the id is "deed_41", so different kinds
        // never collide. The entity must already have Skills, which SetUp gives the player.
        Milestone milestone;
        milestone.id = "deed_" + std::to_string(kind);
        MilestoneReward reward;
        reward.action = kind;
        milestone.rewards = {reward};
        skills.setMilestone(milestone);
        manager.getComponent<Skills>(entity).unlockedMilestones.insert(milestone.id);
    }

    void talksWith(const std::string& definition, std::vector<std::string> options = {})
    {
        // Builds a type 1 conversation tied to one entity definition. The options are ids of other
        // conversations, so passing {"trade"} makes the conversation with that id a choice of this
        // one.
        auto opening = std::make_shared<Conversation>();
        opening->id = "hello_" + definition;
        opening->type = 1;
        opening->entities = {definition};
        opening->options = std::move(options);
        conversations.addConversation(opening);
    }

    int hostileBeing(Kelvane::GridPosition tile)
    {
        // The hostility is stored in the creature's own mind as the player's id; no tags are
        // involved. The layer must be marked visible after spawning, since SetUp ran before it
        // existed.
        const int being = spawnBeing(tile);
        ArtificialIntelligence mind({}, {});
        mind.hostile.insert(static_cast<std::uint32_t>(player));
        give(being, mind);
        RegionMap::instance().findLayer(being, tile)->visible = true;
        return being;
    }

    int seenBeing(Kelvane::GridPosition tile)
    {
        // Gives no ArtificialIntelligence, so a test that wants someone to talk to or fight adds
        // the mind itself.
        const int being = spawnBeing(tile);
        RegionMap::instance().findLayer(being, tile)->visible = true;
        return being;
    }

    int producer(Kelvane::GridPosition tile, const std::string& definition, std::vector<std::string> products)
    {
        // Products are filed under the definition, not the entity. Two producers with different
        // products therefore need different definitions, as "tree" and "bush" have.
        ProductTable table;
        for (const std::string& product : products)
            table[product] = {};
        EntityTemplates::instance().setProductTable(definition, table);
        return place(tile, Producer{}, definition);
    }

    Action click(Kelvane::GridPosition tile, bool select = true)
    {
        // With select true this can change playerState().aimEntity, so two equal calls in a row
        // may return different actions.
        return ActionSelector::defaultAction(player, manager, tile, select);
    }

    static void expectAction(const Action& action, const Expected& expected, const std::string& rule)
    {
        // Non-fatal checks let one failing row report each wrong field, and the rule text says
        // which row it was. The path and the production action are not compared here.
        EXPECT_EQ(action.type, expected.type) << rule;
        EXPECT_EQ(action.name, expected.name) << rule;
        EXPECT_EQ(action.target, expected.target) << rule;
        EXPECT_EQ(action.position, expected.position) << rule;
        EXPECT_EQ(action.crime, expected.crime) << rule;
    }

    ConversationDatabase& conversations = ConversationDatabase::instance();
    std::map<int, std::vector<std::shared_ptr<Conversation>>> savedConversations;
    std::map<std::string, std::shared_ptr<Conversation>> savedConversationIds;
};

// The tile one step from the player along x, so a move onto it has a path of one tile.
const Kelvane::GridPosition kEast{6, 5, 0};

TEST_F(ActionSelection, AClickGivesTheActionOfTheFirstRuleThatApplies)
{
    using Build = std::function<Expected()>;
    // The expectation is built by a function because target ids exist only once the row has placed
    // its entities. The leading number in a rule's text groups the rows that exercise the same
    // rule.
    struct Row
    {
        const char* rule;
        Kelvane::GridPosition tile;
        Build build;
    };
    const auto move = [](Kelvane::GridPosition at) { return Expected{7, "Move", 0, at}; };
    const Row rows[] = {
        {"1 no tile", Kelvane::noPosition, []() { return Expected{}; }},
        {"2 hole beside", kEast,
         []() {
             RegionMap::instance().clearTile(kEast);
             return Expected{42, "JumpDown", 0, kEast};
         }},
        {"2 hole further", {7, 5, 0},
         []() {
             RegionMap::instance().clearTile({7, 5, 0});
             // The hole is two tiles away, so the click turns the player toward the adjacent tile
             // {6, 5, 0}, not toward the hole's own coordinates.
             return Expected{31, "Rotate", 0, {6, 5, 0}};
         }},
        {"3 unseen", kEast,
         [move]() {
             RegionMap::instance().levelAt(0)->stackAt(kEast).back().visible = false;
             return move(kEast);
         }},
        {"4 connector", kEast,
         [this]() { return Expected{36, "EnterPlace", place(kEast, MapConnector{})}; }},
        {"5 own tile on a connector", {5, 5, 0},
         [this]() {
             // The player's layer is taken off and pushed back after the connector, which leaves
             // the connector underneath. The rule must look below the player's own body to find
             // it.
             RegionMap::instance().removeEntityAt(player, {5, 5, 0});
             const int stairs = place({5, 5, 0}, MapConnector{});
             TileLayer body = makeTileEntry(manager, player);
             body.visible = true;
             RegionMap::instance().pushLayer(body, {5, 5, 0});
             return Expected{36, "EnterPlace", stairs};
         }},
        {"6 stash at home", kEast,
         [this]() {
             // Region 0 has to exist before it can be linked to the settlement. The lock is held
             // until the function returns, so it is free again when the click runs.
             RegionMap::instance().worldRegions.regions.resize(1);
             WorldWriteLock lock(FactionRegistry::instance().lock);
             Faction& home = FactionRegistry::instance().createSettlement("Home", 0, 0, "elf");
             home.playerFounded = true;
             RegionMap::instance().worldRegions.getRegion(0).settlementId = home.id;
             Container chest;
             chest.kind = 3;
             return Expected{15, "Stash", place(kEast, chest)};
         }},
        {"7 first click selects", kEast,
         [this]() {
             hostileBeing(kEast);
             return Expected{};
         }},
        {"7 second click attacks", kEast,
         [this]() {
             const int foe = hostileBeing(kEast);
             // Setting the selection by hand stands for the first click, so the single click in
             // the loop acts as the second.
             playerState().aimEntity = foe;
             return Expected{9, "Melee", foe, Kelvane::noPosition, false};
         }},
        {"7 talk", kEast,
         [this]() {
             const int friendly = seenBeing(kEast);
             give(friendly, ArtificialIntelligence({}, {}));
             talksWith("t_being");
             playerState().aimEntity = friendly;
             return Expected{35, "Converse", friendly};
         }},
        {"7 tagged enemy", kEast,
         [this]() {
             const int wolf = seenBeing(kEast);
             // Here the enemy is known by tag instead of by id: the mind names "folk" and the
             // player carries that tag.
             give(wolf, ArtificialIntelligence({}, {"folk"}));
             manager.getComponent<Tags>(player).tags = {"folk"};
             playerState().aimEntity = wolf;
             return Expected{9, "Melee", wolf};
         }},
        {"7 a selected thing without a mind", kEast,
         [this]() {
             // Selected and visible, but without a mind there is nobody to fight or talk to, so
             // even the second click gives nothing.
             const int statue = seenBeing(kEast);
             playerState().aimEntity = statue;
             return Expected{};
         }},
        {"7 self", {5, 5, 0},
         [this]() {
             playerState().aimEntity = player;
             return Expected{4, "Rest"};
         }},
        {"7 self dragging", {5, 5, 0},
         [this]() {
             playerState().aimEntity = player;
             // Any non-zero id serves as the dragged body; letting go then takes the place of
             // resting.
             manager.getComponent<Humanoid>(player).dragged = 77;
             return Expected{43, "StopDragging"};
         }},
        {"9 producer", kEast,
         [this]() {
             return Expected{30, "Producing", producer(kEast, "tree", {"chop", "shake"}), kEast};
         }},
        {"10 door", kEast,
         [this, move]() {
             place(kEast, Openable{});
             return move(kEast);
         }},
        {"11 one item", kEast,
         [this]() { return Expected{13, "PickUp", place(kEast, Item(1, 0))}; }},
        {"11 two items", kEast,
         [this]() {
             place(kEast, Item(1, 0));
             place(kEast, Item(1, 0));
             // With several items no single one can be the target, so the target stays 0 and the
             // tile is given instead. The row with one item does the opposite.
             return Expected{13, "PickUp", 0, kEast};
         }},
        {"11 an item of somebody else", kEast,
         [this, move]() {
             const int ring = place(kEast, Item(1, 0));
             Ownership owned;
             owned.owner = 999;
             give(ring, owned);
             return move(kEast);
         }},
        {"12 building", kEast,
         [this]() { return Expected{17, "Building", place(kEast, InProgress{})}; }},
        {"13 lit lamp", kEast,
         [this]() { return Expected{23, "Light", place(kEast, LightSource(3, 0.0f, {}, 4))}; }},
        {"13 dark lamp", kEast,
         [this]() {
             const int lamp = place(kEast, LightSource(3, 0.0f, {}, 4));
             // Lit and dark lamps give the same name, "Light"; the type tells them apart, 23 for a
             // lit lamp and 22 for a dark one.
             manager.getComponent<LightSource>(lamp).lit = false;
             return Expected{22, "Light", lamp};
         }},
        {"13 a light without a lit picture", kEast,
         [this]() {
             place(kEast, LightSource(3, 0.0f, {}, -1));
             return Expected{};
         }},
        {"14 thirsty at water", kEast,
         [this]() {
             manager.getComponent<Consumer>(player).water = 50.0f;
             return Expected{3, "DrinkFromMap", pond(kEast)};
         }},
        {"14 at ale", kEast,
         [this, move]() {
             pond(kEast, 3);
             return move(kEast);
         }},
        {"14 water in a wall", kEast,
         [this]() {
             // Without a Consumer the player cannot be thirsty, and the blocking layer rules out
             // walking there, which leaves cleaning at the water.
             manager.removeComponent(player, Kelvane::componentTypeId<Consumer>);
             const int fountain = pond(kEast);
             RegionMap::instance().levelAt(0)->stackAt(kEast).back().blocksMovement = true;
             return Expected{25, "Clean", fountain};
         }},
        {"15 deep water", kEast,
         [this]() {
             place(kEast, Water{});
             return Expected{};
         }},
        {"16 bed", kEast,
         [this]() { return Expected{6, "Sleep", place(kEast, RestingPlace{})}; }},
        {"17 damaged crate", kEast,
         [this]() {
             Health cracked;
             cracked.current = 3.0f;
             return Expected{9, "Melee", place(kEast, cracked)};
         }},
        {"17 whole crate", kEast,
         [this, move]() {
             place(kEast, Health{});
             return move(kEast);
         }},
        {"18 open ground", kEast, [move]() { return move(kEast); }},
        {"19 climb", kEast,
         [this]() {
             unlock(player, 41);
             TileLayer rock = wall();
             rock.visible = true;
             RegionMap::instance().pushLayer(rock, kEast);
             // Climbing needs ground on top of the rock, at z 1, as well as the unlocked deed. The
             // two wall rows below add no such ground.
             RegionMap::instance().pushLayer(ground(), {6, 5, 1});
             return Expected{41, "Climb", rock.entityId};
         }},
        {"20 pass the wall", kEast,
         [this]() {
             unlock(player, 46);
             TileLayer rock = wall();
             rock.visible = true;
             RegionMap::instance().pushLayer(rock, kEast);
             return Expected{46, "PassWall", rock.entityId};
         }},
        {"21 a wall", kEast,
         [this]() {
             // The same rock as in the row before, but with no deed unlocked, so the click gives
             // nothing.
             TileLayer rock = wall();
             rock.visible = true;
             RegionMap::instance().pushLayer(rock, kEast);
             return Expected{};
         }},
    };
    for (const Row& row : rows) {
        // Starts the world afresh so that one row's entities and selection do not decide the next
        // row's result. The build must come before the click, as it also prepares the tile.
        restart();
        const Expected expected = row.build();
        const Action action = click(row.tile);
        expectAction(action, expected, row.rule);
        // The path is compared only when both sides are moves, so a wrong type is reported once
        // and not again as a wrong path. The expected path holds the destination but not the
        // starting tile.
        if (expected.type == 7 && action.type == 7) {
            EXPECT_EQ(action.path, std::vector<Kelvane::GridPosition>{row.tile}) << row.rule;
        }
    }
}

TEST_F(ActionSelection, AnActorIsSelectedByTheFirstClickAndActedOnByTheSecond)
{
    const int foe = hostileBeing(kEast);
    const int other = spawnBeing({6, 6, 0});
    // The highlight marks the old selection, so the test can see that selecting the foe clears it.
    give<Glyph>(other).highlight = 1;
    playerState().aimEntity = other;
    EXPECT_EQ(click(kEast).type, 0);
    EXPECT_EQ(playerState().aimEntity, foe);
    EXPECT_EQ(manager.getComponent<Glyph>(other).highlight, 0) << "the old selection loses its marker";
    // Without the select flag a click only asks.
    playerState().aimEntity = other;
    EXPECT_EQ(click(kEast, false).type, 0);
    EXPECT_EQ(playerState().aimEntity, other);
    playerState().aimEntity = foe;
    EXPECT_EQ(click(kEast).type, 9);

    // A selection that is no longer to be seen is dropped by the next real click elsewhere.
    manager.removeComponent(foe, Kelvane::componentTypeId<Position2D>);
    click({6, 4, 0});
    EXPECT_EQ(playerState().aimEntity, 0);
}

TEST_F(ActionSelection, TheMenuListsTheTilesActionsInOrderAtTheTile)
{
    // Two producers offering one name: listed once, toward the first.
    const int tree = producer(kEast, "tree", {"chop", "gather"});
    const int bush = producer(kEast, "bush", {"gather", "prune"});
    std::vector<Action> menu = ActionSelector::actionsAt(player, manager, kEast);
    std::vector<std::pair<std::string, int>> listed;
    for (const Action& action : menu) {
        // Name and production action are joined so that producers' entries can be told apart; Move
        // has no production action and shows as "Move:". Unlike a default click, each entry
        // carries the tile's position, even when it also has a target.
        listed.emplace_back(action.name + ":" + action.productionAction, action.target);
        EXPECT_EQ(action.position, kEast) << action.name;
    }
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, int>>{
                          {"Producing:chop", tree},
                          {"Producing:gather", tree},
                          {"Producing:prune", bush},
                          {"Move:", 0}}));

    // A light without a lit picture offers nothing; a hole can only be turned toward, at the tile asked
    // about.
    restart();
    place(kEast, LightSource(3, 0.0f, {}, -1));
    for (const Action& action : ActionSelector::actionsAt(player, manager, kEast))
        EXPECT_NE(action.name, "Light");
    restart();
    RegionMap::instance().clearTile(kEast);
    RegionMap::instance().clearTile({7, 5, 0});
    menu = ActionSelector::actionsAt(player, manager, {7, 5, 0});
    // A fatal check, because menu[0] below would be out of range on an empty menu.
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].name, "Rotate");
    // The menu keeps the tile asked about, {7, 5, 0}, where a default click on such a hole turns
    // toward {6, 5, 0}. The extra parentheses keep the macro from splitting the braces at their
    // commas.
    EXPECT_EQ(menu[0].position, (Kelvane::GridPosition{7, 5, 0}));

    // The player's own tile: rest and the three sleeps.
    restart();
    std::vector<std::string> names;
    for (const Action& action : ActionSelector::actionsAt(player, manager, {5, 5, 0}))
        names.push_back(action.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Rest", "RestUntilHealed", "Sleep", "SleepUntilDawn", "SleepUntilDusk", "Move"}));
}

TEST_F(ActionSelection, TheMenuOffersTalkTradeAndDeedsTowardACreature)
{
    const int trader = spawnBeing(kEast);
    give(trader, ArtificialIntelligence({}, {}));
    give<Member>(trader);
    RegionMap::instance().findLayer(trader, kEast)->visible = true;
    auto trade = std::make_shared<Conversation>();
    trade->id = "trade";
    trade->type = 3;
    conversations.addConversation(trade);
    talksWith("t_being", {"trade"});
    // The unlocked deed adds Pickpocket to the menu.
    unlock(player, 44);
    std::vector<std::string> names;
    std::vector<bool> crimes;
    for (const Action& action : ActionSelector::actionsAt(player, manager, kEast)) {
        names.push_back(action.name);
        crimes.push_back(action.crime);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Converse", "Trade", "Pickpocket", "Melee", "Move"}));
    // Matches the names by index: Pickpocket, third in the list, is the one entry flagged as a
    // crime.
    EXPECT_EQ(crimes, (std::vector<bool>{false, false, true, false, false}));
}

// A trader who walked onto the player's tile goes in under the player's layer: a click there still
// reaches the trader, and the menu offers the talk after the player's own rest and sleeps.
TEST_F(ActionSelection, SomeoneWhoWalkedOntoThePlayersTileIsTalkedToThere)
{
    const Kelvane::GridPosition own{5, 5, 0};
    const int trader = seenBeing(kEast);
    give(trader, ArtificialIntelligence({}, {}));
    give<Member>(trader);
    auto trade = std::make_shared<Conversation>();
    trade->id = "trade";
    trade->type = 3;
    conversations.addConversation(trade);
    talksWith("t_being", {"trade"});
    RegionMap::instance().moveEntity(kEast, own, trader);
    // The map layer and the position component must name the same tile, so the test sets the
    // component along with the move.
    manager.getComponent<Position2D>(trader) = Position2D(own, 0);
    ASSERT_EQ(RegionMap::instance().tileAt(own).back().entityId, player) << "the player's layer stays on top";

    EXPECT_EQ(click(own).type, 0);
    EXPECT_EQ(playerState().aimEntity, trader) << "the first click selects the trader";
    const Action second = click(own);
    EXPECT_EQ(second.type, ActionType::Conversing);
    EXPECT_EQ(second.target, trader);

    std::vector<std::string> names;
    for (const Action& action : ActionSelector::actionsAt(player, manager, own))
        if (action.name != "Move")
            names.push_back(action.name + (action.target == trader ? " trader" : ""));
    // The suffix shows whom an entry targets: the player's own rests come first without it, then
    // the trader's entries. Pickpocket is absent because no deed was unlocked.
    EXPECT_EQ(names, (std::vector<std::string>{"Rest", "RestUntilHealed", "Sleep", "SleepUntilDawn", "SleepUntilDusk",
                                               "Converse trader", "Trade trader", "Melee trader"}));

    // Alone on its tile, the player's second click rests as before.
    RegionMap::instance().moveEntity(own, kEast, trader);
    manager.getComponent<Position2D>(trader) = Position2D(kEast, 0);
    // The trader is still selected, so this click only moves the selection to the player; the next
    // one rests.
    click(own);
    EXPECT_EQ(click(own).type, ActionType::Resting);
}

} // namespace
