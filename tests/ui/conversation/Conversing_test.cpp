/*
 * Drives the conversation screen from the player's request to the end of the talk and checks the
 * state it leaves behind. A request either opens a step, hands over to another player state or is
 * refused, and most checks therefore compare the player's state, the interaction target and the
 * screen's current step together. Rows are taken by key or by calling chooseOption directly, which
 * skips the drawing. Where a test changes the clock, the entity definitions or the building
 * orders, it puts them back or removes its own entries before it ends.
 */
#include "ui/conversation/Conversing.h"

#include "Kelvane/text/Markup.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/KnownByPlayer.h"
#include "components/Member.h"
#include "components/Ownership.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "ui/menu/GameMenuTab.h"
#include "ui/conversation/ConversationTestSupport.h"
#include "components/Moveable.h"
#include "components/Sight.h"
#include "systems/movement/Rotation.h"
#include "ui/hud/DrawTargeting.h"

namespace {

using ConversingTest = ConversationTest;

// Beside the player, or on its tile when the partner walked onto it; never further.
TEST_F(ConversingTest, ATalkStartsOnlyWithAPartnerOnANeighbouringTileOrThePlayersOwn)
{
    struct Case
    {
        Kelvane::GridPosition at;
        bool opens;
    };
    // The player stands at (10, 10, 0). A partner two tiles away is refused, while the diagonal
    // (11, 11, 0) and the tile differing by one level alone, (10, 10, 1), are accepted. A step
    // sideways and a level at once, (11, 10, 1), is too far.
    for (const Case& c : {Case{{12, 10, 0}, false}, Case{{10, 10, 1}, true}, Case{{11, 11, 0}, true},
                          Case{{11, 10, 1}, false}, Case{{10, 10, 0}, true}}) {
        Conversing screen(manager);
        manager.getComponent<Position2D>(partner) = Position2D(c.at, 0);
        // A fresh Player drops the conversation state and target left by the case before, which
        // would otherwise hide a refusal.
        playerState() = Player{};
        ask(screen, partner);
        // The request is used up even when it is refused, so it cannot start a talk in a later
        // frame.
        EXPECT_TRUE(manager.getComponent<Actor>(player).actionQueue.empty());
        EXPECT_EQ(playerState().state, c.opens ? PlayerState::Conversation : PlayerState::Normal) << c.at.x;
        EXPECT_EQ(playerState().interactionTarget, c.opens ? partner : 0);
        EXPECT_EQ(screen.current != nullptr, c.opens);
    }
}

// Someone who walked onto the player's tile lies under the player's layer; the two clicks a player gives
// anyone, made on that tile, begin the talk.
TEST_F(ConversingTest, TwoClicksOnThePlayersTileTalkWithSomeoneWhoWalkedOntoIt)
{
    const Kelvane::GridPosition own = manager.getComponent<Position2D>(player).grid();
    // The partner is first moved so its old tile no longer holds it, then its layer is taken out
    // and inserted again, which leaves the player's layer last on the tile. Its position component
    // is set separately to agree with the map.
    map.moveEntity({11, 10, 0}, own, partner);
    map.removeEntityAt(partner, own);
    TileLayer layer;
    layer.entityId = partner;
    layer.name = "creature";
    layer.visible = true;
    layer.saved = false;
    map.insertLayer(layer, own);
    manager.getComponent<Position2D>(partner) = Position2D(own, 0);
    // Without the player as the last layer, the clicks would meet the partner directly and the
    // test would show nothing about someone lying underneath.
    ASSERT_EQ(map.tileAt(own).back().entityId, player);
    manager.addComponent(player, Moveable{});
    manager.addComponent(player, Sight{});
    DrawTargeting targeting(manager);
    Rotation rotation(manager);
    Conversing screen(manager);
    // Replacing the whole input manager forgets the earlier press, so the second pass counts as a
    // new click and not as a button still held.
    for (int click = 0; click < 2; ++click) {
        map.mouseTile = own;
        input = Kelvane::InputManager{};
        input.pressKey(1);
        targeting.input();
    }
    // The talk may need more than one frame to begin. The loop stops as soon as it does, and the
    // limit of five lets a talk that fails to open end in a failed expectation instead of an
    // endless loop.
    for (int frame = 0; frame < 5 && playerState().state != PlayerState::Conversation; ++frame) {
        rotation.update(16.0f);
        screen.input();
    }
    EXPECT_EQ(playerState().state, PlayerState::Conversation);
    EXPECT_EQ(playerState().interactionTarget, partner);
}

// Asked for on the ring, a trade opens with a partner of a family; with anyone else it is refused with a
// line in the log and play goes on.
TEST_F(ConversingTest, ATradeOpensOnlyWithAMemberOfAFamily)
{
    // Index 701 needs at least 702 entries. Taking the larger of the two sizes keeps a longer
    // vector from being cut.
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 702));
    messages.messages[701] = Kelvane::TextLabel("Nobody to trade with.", Kelvane::WHITE, 0);
    // The refused case has to come first: the Member component stays on the partner once it is
    // added.
    for (const bool member : {false, true}) {
        MessageLog::instance().lines.clear();
        playerState() = Player{};
        if (member)
            manager.addComponent(partner, Member{});
        Conversing screen(manager);
        ask(screen, partner, ActionType::Trade);
        EXPECT_EQ(playerState().state, member ? PlayerState::Trading : PlayerState::Normal) << member;
        EXPECT_EQ(playerState().interactionTarget, member ? partner : 0) << member;
        // A trade skips the conversation steps, so the screen has no current step even when the
        // trade opens.
        EXPECT_EQ(screen.current, nullptr);
        EXPECT_EQ(MessageLog::instance().lines.empty(), member);
        if (!member) {
            // The assertion stops the test before back() is called on an empty log, which would be
            // undefined.
            ASSERT_FALSE(MessageLog::instance().lines.empty());
            EXPECT_EQ(MessageLog::instance().lines.back().text, "Nobody to trade with.");
        }
    }
}

TEST_F(ConversingTest, TheFirstMeetingIsNoted)
{
    Conversing screen(manager);
    // The talk itself adds KnownByPlayer to the partner, and that component is what makes the
    // second request below a meeting with someone known. The second request uses the same screen,
    // so the old notice must be emptied when a talk starts.
    ask(screen, partner);
    EXPECT_TRUE(manager.has<KnownByPlayer>(partner));
    EXPECT_EQ(screen.notice.text, "You now know Mira.");
    // A second meeting brings no notice.
    ask(screen, partner);
    EXPECT_EQ(screen.notice.text, "");
}

// The one opening step lists "villager", so a partner defined as "wolf" matches none. The request
// must then leave no trace, neither a conversation state nor a target, or the player would be
// stuck in a talk without a step.
TEST_F(ConversingTest, WithoutAnOpeningStepTheInputStaysWithNormalPlay)
{
    manager.getComponent<Name>(partner).definitionId = "wolf";
    Conversing screen(manager);
    ask(screen, partner);
    EXPECT_EQ(playerState().state, PlayerState::Normal);
    EXPECT_EQ(playerState().interactionTarget, 0);
    EXPECT_EQ(screen.current, nullptr);
}

TEST_F(ConversingTest, ArrowsWrapOverTheStepsOptionsOnly)
{
    Conversing screen(manager);
    ask(screen, partner);
    // Two options: Up from the first goes to the last, Down from the last back to the first.
    frameWithKey(screen, SDLK_UP);
    EXPECT_EQ(screen.selectedOption, 1);
    frameWithKey(screen, SDLK_DOWN);
    EXPECT_EQ(screen.selectedOption, 0);
    // Service rows come first but the arrows still count only the step's own options.
    addStep("sail", ConversationType::Sail, {}, "Sail?", "Where to?", {"bye", "rumour"});
    // The step is made current directly, though no option of "hello" leads to it. It has two
    // options of its own, so Up from 0 gives 1; if a single service row were counted as well,
    // there would be three rows and Up would give 2.
    screen.chooseOption(conversations.byId.at("sail"));
    frameWithKey(screen, SDLK_UP);
    EXPECT_EQ(screen.selectedOption, 1);
}

// Uses a name that is itself written as link markup, to show that text coming from an entity is
// escaped before it is drawn while the step's own placeholders are still filled in.
TEST_F(ConversingTest, TheAnswerFillsEachPlaceholderOnceAndNamesStayPlainText)
{
    const std::string name = "[link=webLink@http://example.org]x";
    manager.getComponent<Name>(partner).name = name;
    // Takes the place of the fixture's "hello" by using the same id. The name placeholder stands
    // in it twice on purpose.
    addStep("hello", ConversationType::BeginConversation, {"villager"}, "",
            "::character_fullname and ::character_fullname, ::occupation.", {"rumour", "bye"});
    Persona persona;
    persona.occupation = "smith";
    manager.addComponent(partner, persona);
    Conversing screen(manager);
    ask(screen, partner);
    screen.drawUI(conversationRenderer);

    // The first name placeholder is replaced and the second stays as literal text, since each is
    // filled once. The occupation comes from the partner's Persona.
    const std::string answer = Kelvane::escapeMarkup(name) + " and ::character_fullname, smith.";
    ASSERT_TRUE(drew(answer)) << ::testing::PrintToString(drawnTexts());
    EXPECT_TRUE(drew("Any news?"));
    EXPECT_TRUE(drew("Farewell."));
    // The drawn name parses back to the name as written, with no link in it.
    for (const auto& drawn : conversationRenderer.texts) {
        // Searching backwards from position 0 can match only at the start, so this keeps just the
        // rows that begin with "Name: ".
        if (drawn.text.rfind("Name: ", 0) != 0)
            continue;
        // parseMarkup works on the string it is given and leaves the plain text in it, so it gets
        // a copy and the record stays unchanged.
        std::string shown = drawn.text;
        Kelvane::ColorRanges colours;
        std::vector<Kelvane::TextLink> links;
        Kelvane::parseMarkup(shown, Kelvane::Color(255, 255, 255, 255), colours, links);
        EXPECT_EQ(shown, "Name: " + name);
        EXPECT_TRUE(links.empty());
    }
}

// The order row opens the crafting tab with a crafter of items at a workplace as the one who makes what is
// ordered; with anyone else it keeps the conversation open and says so. The trade row hands the partner
// over to the trading overlay.
TEST_F(ConversingTest, TakingARowActsByItsType)
{
    // These steps are not among the options of "hello"; they are kept here so the table below can
    // hand them to chooseOption.
    auto order = addStep("order", ConversationType::Order, {}, "Order", "", {});
    auto trade = addStep("trade", ConversationType::Trade, {}, "Trade", "", {});
    messages.messages.resize(std::max<std::size_t>(messages.messages.size(), 703));
    messages.messages[701] = Kelvane::TextLabel("No trading yet.", Kelvane::WHITE, 0);
    messages.messages[702] = Kelvane::TextLabel("No orders yet.", Kelvane::WHITE, 0);
    struct Case
    {
        std::shared_ptr<Conversation> row;
        int state;
        std::string current;
        std::string notice;
    };
    // Each case gives the row taken, then the expected player state, current step id and notice,
    // with an empty id meaning no current step. Going back lands on "hello", and a refused order
    // stays there too, with its reason in the notice.
    const std::vector<Case> cases{{conversations.byId.at("bye"), PlayerState::Normal, "", ""},
                                  {conversations.byId.at("back"), PlayerState::Conversation, "hello", ""},
                                  {conversations.byId.at("rumour"), PlayerState::Conversation, "rumour", ""},
                                  {trade, PlayerState::Trading, "", ""},
                                  {order, PlayerState::Conversation, "hello", "No orders yet."}};
    // Trading needs a partner of a family. The workplace is left at its default here, and the
    // partner is no Crafter yet, so the order row is refused in the table.
    manager.addComponent(partner, Member{});
    for (const Case& c : cases) {
        Conversing screen(manager);
        ask(screen, partner);
        // The first talk leaves the "You now know" notice, which would be mistaken for the row's
        // own.
        screen.notice.text.clear();
        screen.chooseOption(c.row);
        EXPECT_EQ(playerState().state, c.state) << c.row->id;
        EXPECT_EQ(screen.current ? screen.current->id : "", c.current) << c.row->id;
        // The target is let go when play returns to normal; a trade still needs to know its
        // partner.
        EXPECT_EQ(playerState().interactionTarget, c.state == PlayerState::Normal ? 0 : partner) << c.row->id;
        EXPECT_EQ(playerState().orderPartner, 0) << c.row->id;
        EXPECT_EQ(screen.notice.text, c.notice) << c.row->id;
    }

    const std::map<std::string, nlohmann::json> savedDefinitions = EntityDatabase::instance().definitions();
    // The sword is added to a copy of all the definitions, so those already loaded are still there
    // when the map is loaded again. The saved map is loaded back at the end because the database
    // is shared.
    std::map<std::string, nlohmann::json> definitions = savedDefinitions;
    definitions["sword"] = {{"id", "sword"}, {"name", "Sword"}, {"description", ""}, {"components", nlohmann::json::array({"name", "item"})},
                             {"item", {{"type", 13}, {"image", 0}}}};
    EntityDatabase::instance().loadDefinitions(definitions);
    // With a workplace, a Crafter component and a recipe that has a definition, the same row that
    // was refused above now opens the crafting tab.
    manager.getComponent<Member>(partner).workplace = 7;
    Crafter smith;
    smith.knownRecipes = {"sword"};
    manager.addComponent(partner, smith);
    Conversing screen(manager);
    ask(screen, partner);
    screen.chooseOption(order);
    EXPECT_EQ(playerState().state, PlayerState::WorldMapView);
    EXPECT_EQ(playerState().worldMapMode, static_cast<int>(GameMenuTab::Crafting));
    EXPECT_EQ(playerState().orderPartner, partner);
    // Unlike the refused order, which stayed on "hello", an accepted one becomes the current step
    // and remains so behind the crafting tab.
    EXPECT_EQ(screen.current ? screen.current->id : "", "order");
    EXPECT_EQ(screen.notice.text, "");
    EntityDatabase::instance().loadDefinitions(savedDefinitions);
}

TEST_F(ConversingTest, EnterTakesTheHighlightedRowAndEscapeLeaves)
{
    Conversing screen(manager);
    ask(screen, partner);
    screen.drawUI(conversationRenderer);
    // Highlighting starts at 0, and the first option of "hello" is "rumour", so Enter leads there
    // without any arrow key.
    frameWithKey(screen, SDLK_RETURN);
    ASSERT_NE(screen.current, nullptr);
    EXPECT_EQ(screen.current->id, "rumour");
    frameWithKey(screen, SDLK_ESCAPE);
    EXPECT_EQ(playerState().state, PlayerState::Normal);
    EXPECT_EQ(playerState().interactionTarget, 0);
}

TEST_F(ConversingTest, BackToMainWithoutAnOpeningStepLeftEndsTheTalk)
{
    Conversing screen(manager);
    ask(screen, partner);
    // The definition changes while the talk is open, so the step that began it no longer fits the
    // partner. Going back looks for an opening step anew, finds none and must end the talk rather
    // than stay in conversation with no step.
    manager.getComponent<Name>(partner).definitionId = "stranger";
    screen.chooseOption(conversations.byId.at("back"));
    EXPECT_EQ(screen.current, nullptr);
    EXPECT_EQ(playerState().state, PlayerState::Normal);
}

// With year 100 and birth year 80 the difference is 20. On day 49, before birth day 50, one is
// taken off and 19 is shown; day 50 itself already counts as 20.
TEST_F(ConversingTest, AgeIsOneLessBeforeTheBirthday)
{
    const int savedYear = clock.year;
    const int savedDay = clock.day;
    clock.year = 100;
    Persona persona;
    persona.birthYear = 80;
    persona.birthDay = 50;
    manager.addComponent(partner, persona);
    for (const auto& [day, age] : std::vector<std::pair<int, std::string>>{{49, "19"}, {50, "20"}, {60, "20"}}) {
        clock.day = day;
        Conversing screen(manager);
        ask(screen, partner);
        // The renderer is shared by the three passes, so a row drawn for an earlier day could
        // otherwise satisfy the check.
        conversationRenderer.texts.clear();
        screen.drawUI(conversationRenderer);
        EXPECT_TRUE(drew("Age: " + age)) << day;
    }
    clock.year = savedYear;
    clock.day = savedDay;
}

// Two finished orders and one unfinished are placed at the crafter's workplace. Opening the talk
// is enough to hand over the finished ones; no row has to be taken.
TEST_F(ConversingTest, FinishedOrdersGoFromTheCraftersPackStraightIntoThePlayers)
{
    manager.addComponent(partner, Crafter{});
    Member member;
    // The same number is used for addOrder below, which ties the crafter to the orders.
    member.workplace = 7;
    manager.addComponent(partner, member);
    Equipment pack;
    std::vector<int> items;
    for (int k = 0; k < 2; ++k) {
        const int item = manager.createEntity();
        Name name;
        name.name = k == 0 ? "Axe" : "Pot";
        manager.addComponent(item, name);
        manager.addComponent(item, Ownership{});
        manager.addComponent(item, Item{});
        pack.backpack[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(item);
        items.push_back(item);
    }
    manager.addComponent(partner, pack);
    manager.addComponent(player, Equipment{});
    BuildingRegistry& buildings = BuildingRegistry::instance();
    {
        // The registry is changed under its write lock, and the block releases it before the talk
        // starts and works on the orders.
        WorldWriteLock guard(buildings.lock);
        for (int k = 0; k < 3; ++k) {
            CraftingOrder order;
            order.customer = static_cast<unsigned>(player);
            order.crafter = static_cast<unsigned>(partner);
            // Orders 0 and 1 are done and point to the axe and the pot. Order 2 is still open and
            // has 0 as its result, meaning no item yet.
            order.done = k < 2;
            order.result = k < 2 ? static_cast<unsigned>(items[static_cast<std::size_t>(k)]) : 0;
            buildings.addOrder(7, order);
        }
    }
    Conversing screen(manager);
    ask(screen, partner);

    // Each item is in exactly one pack, the player's, and nowhere on the map.
    const Equipment& own = manager.getComponent<Equipment>(player);
    const Equipment& theirs = manager.getComponent<Equipment>(partner);
    for (int item : items) {
        const auto id = static_cast<std::uint32_t>(item);
        // A count of exactly one catches both a lost item and one put into two slots.
        EXPECT_EQ(std::count(own.backpack.begin(), own.backpack.end(), id), 1);
        EXPECT_EQ(std::count(theirs.backpack.begin(), theirs.backpack.end(), id), 0);
        // An item in a pack may have no position at all or one equal to noPosition; both count as
        // not lying on the map.
        EXPECT_FALSE(manager.has<Position2D>(item) &&
                     manager.getComponent<Position2D>(item).grid() != Kelvane::noPosition);
    }
    // An empty drop queue shows that the items did not pass through the ground on their way.
    EXPECT_TRUE(theirs.dropQueue.empty());
    EXPECT_FALSE(manager.has<Ownership>(items[0]));
    EXPECT_NE(screen.notice.text.find("You receive"), std::string::npos);
    // A line break shows that the notice tells several things together, so a later message did not
    // overwrite an earlier one.
    EXPECT_NE(screen.notice.text.find('\n'), std::string::npos);
    {
        WorldWriteLock guard(buildings.lock);
        // Finished orders leave the registry once handed over and the open one stays. The size is
        // asserted first because the next check reads element 0.
        ASSERT_EQ(buildings.orders[7].size(), 1u);
        EXPECT_FALSE(buildings.orders[7][0].done);
        // The registry is shared, so the leftover order is removed to keep it out of other tests.
        buildings.orders.erase(7);
    }
}

} // namespace
