#include <functional>
#include <set>

#include "components/Crafter.h"
#include "components/Member.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Skills.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/social/ConversationDatabase.h"
#include "systems/society/SocietyTestSupport.h"
#include "ui/conversation/Conversing.h"

namespace {

// A villager beside the player whose greeting leads to a row of every service that could fail to do
// what its words promise.
class ConversationOffersTest : public SocietyWorld
{
  protected:
    void SetUp() override
    {
        SocietyWorld::SetUp();
        savedDefinitions = EntityDatabase::instance().definitions();
        savedById = conversations.byId;
        savedByType = conversations.byType;
        conversations.byId.clear();
        conversations.byType.clear();
        give<Player>(player);
        partner = spawnBeing({4, 3, 0});
        manager.getComponent<Name>(partner).definitionId = "villager";
        step("hello", ConversationType::BeginConversation, {"villager", "fisher"},
             {"trade", "directions", "hire", "order", "sail", "migrate", "bye"});
        step("trade", ConversationType::Trade, {}, {});
        step("directions", ConversationType::Directions, {}, {"bye"});
        step("hire", ConversationType::HireToParty, {}, {"bye"});
        step("order", ConversationType::Order, {}, {"bye"});
        step("sail", ConversationType::Sail, {"fisher"}, {"bye"});
        step("migrate", ConversationType::Migrate, {}, {"bye"});
        step("bye", ConversationType::Exit, {}, {});
    }

    void TearDown() override
    {
        conversations.byId = savedById;
        conversations.byType = savedByType;
        EntityDatabase::instance().loadDefinitions(savedDefinitions);
        {
            WorldWriteLock lock(BuildingRegistry::instance().lock);
            BuildingRegistry::instance().instances.clear();
        }
        SocietyWorld::TearDown();
    }

    void step(const std::string& id, ConversationType type, std::vector<std::string> entities,
              std::vector<std::string> options)
    {
        auto record = std::make_shared<Conversation>();
        record->id = id;
        record->type = static_cast<int>(type);
        record->entities = std::move(entities);
        record->text = id + "?";
        record->answerPositive = id + ".";
        record->options = std::move(options);
        conversations.addConversation(record);
    }

    // The rows the greeting offers once the talk opens.
    std::set<std::string> offeredRows()
    {
        Conversing screen(manager);
        manager.getComponent<Actor>(player).actionQueue.emplace_back(ActionType::Conversing, "Talk", partner);
        screen.input();
        std::set<std::string> ids;
        for (const auto& row : screen.offeredOptions())
            ids.insert(row->id);
        return ids;
    }

    // The world becomes three regions by three, everyone in the middle one; sea to the north when asked.
    void worldOfNine(bool seaNorth)
    {
        WorldRegions& world = RegionMap::instance().worldRegions;
        world.regions.resize(9);
        world.size = 3;
        world.settings.horizontalWrap = false;
        world.settings.verticalWrap = false;
        for (WorldRegion& region : world.regions)
            region.biome = 6;
        if (seaNorth)
            world.getRegion(7).biome = 2;
        for (int being : {player, partner})
            manager.getComponent<Position2D>(being).region = 4;
    }

    void canLookAfterOne()
    {
        addPassive("leading", {passiveProperty(PassivePropertyKind::Companion, EffectValue::ofInt(1))});
        addRace("leaders", {}, {"leading"});
        makeMember(player, "leaders");
        manager.getOrAdd<Skills>(player);
    }

    enum class Villages { None, ThisOne, Another };
    // The partner's family lives in this region's village; the player owns it, or has founded another
    // village, or neither.
    void familyHere(Villages ours)
    {
        const int settlement = settleHere();
        WorldWriteLock lock(FactionRegistry::instance().lock);
        FactionRegistry& factions = FactionRegistry::instance();
        Member member;
        member.family = factions.createFamily({}, settlement, 0, "elf").id;
        give(partner, member);
        if (ours == Villages::ThisOne)
            factions.getSettlement(settlement).playerFounded = true;
        if (ours == Villages::Another)
            factions.createSettlement("Ours", 0, 0, "elf").playerFounded = true;
    }

    // The partner knows one recipe: a sword (an item) or a hut (a building); it works somewhere or not.
    void crafter(bool ofAnItem, bool working, const char* recipe = nullptr)
    {
        std::map<std::string, nlohmann::json> definitions = savedDefinitions;
        // Needs an anvil the crafter neither carries nor finds at work.
        definitions["helm"] = {{"id", "helm"}, {"name", "Helm"}, {"description", ""},
                               {"components", nlohmann::json::array({"name", "item", "craftable"})},
                               {"item", {{"type", 1}, {"image", 0}}}, {"craftable", {{"tools", {1}}, {"resources", nlohmann::json::array()}, {"resource_types", nlohmann::json::array()}, {"time", 10}, {"magic_slots", 0}}}};
        definitions["sword"] = {{"id", "sword"}, {"name", "Sword"}, {"description", ""}, {"components", nlohmann::json::array({"name", "item"})},
                             {"item", {{"type", 13}, {"image", 0}}}};
        definitions["hut"] = {{"id", "hut"}, {"name", "Hut"}, {"description", ""}, {"components", nlohmann::json::array({"name"})}};
        EntityDatabase::instance().loadDefinitions(definitions);
        Member member;
        member.workplace = working ? 7 : Member::noneId;
        give(partner, member);
        Crafter skills;
        skills.knownRecipes = {recipe != nullptr ? recipe : ofAnItem ? "sword" : "hut"};
        give(partner, skills);
    }

    void buildingHere()
    {
        BuildingInstance placed;
        placed.id = 3;
        placed.region = 0;
        placed.position = {8, 8, 0};
        WorldWriteLock lock(BuildingRegistry::instance().lock);
        BuildingRegistry::instance().instances[3] = placed;
    }

    ConversationDatabase& conversations = ConversationDatabase::instance();
    std::map<std::string, std::shared_ptr<Conversation>> savedById;
    std::map<int, std::vector<std::shared_ptr<Conversation>>> savedByType;
    std::map<std::string, nlohmann::json> savedDefinitions;
    int partner = 0;
};

// Each row is shown exactly when what it leads to can be done: a trade with one who has goods, the way
// to a building that stands here, a hireling when the party has room, a passage from a fisher by the
// sea, a family's move when the player has another village for it, an order from one who can craft an item
// at its workplace, where the order waits.
TEST_F(ConversationOffersTest, ARowIsOfferedOnlyWhenItCanDoWhatItSays)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        std::set<std::string> rows;
    };
    const std::vector<Case> cases{
        {"a stranger of no family in the wild", [] {}, {"bye"}},
        {"one with a family to trade for", [&] { give<Member>(partner); }, {"trade", "bye"}},
        {"a building standing here", [&] { buildingHere(); }, {"directions", "bye"}},
        {"room in the party", [&] { canLookAfterOne(); }, {"hire", "bye"}},
        {"a villager by the sea", [&] { worldOfNine(true); }, {"bye"}},
        {"a fisher inland", [&] {
             worldOfNine(false);
             manager.getComponent<Name>(partner).definitionId = "fisher";
         }, {"bye"}},
        {"a fisher by the sea", [&] {
             worldOfNine(true);
             manager.getComponent<Name>(partner).definitionId = "fisher";
         }, {"sail", "bye"}},
        {"a family here and no village of the player's", [&] { familyHere(Villages::None); }, {"trade", "bye"}},
        {"a family in the player's own village", [&] { familyHere(Villages::ThisOne); }, {"trade", "bye"}},
        {"a family here and another village of the player's", [&] { familyHere(Villages::Another); },
         {"trade", "migrate", "bye"}},
        {"a crafter of items at a workplace", [&] { crafter(true, true); }, {"trade", "order", "bye"}},
        {"a crafter of items with no workplace", [&] { crafter(true, false); }, {"trade", "bye"}},
        {"a builder of huts at a workplace", [&] { crafter(false, true); }, {"trade", "bye"}},
        {"a smith at a workplace without the anvil its helm needs", [&] { crafter(true, true, "helm"); },
         {"trade", "bye"}},
    };
    for (const Case& c : cases) {
        restart();
        c.arrange();
        EXPECT_EQ(offeredRows(), c.rows) << c.what;
    }
}

// Once the hireling has joined, neither the question nor the greeting's row to it comes back.
TEST_F(ConversationOffersTest, AHirelingWhoJoinedIsNotAskedAgain)
{
    canLookAfterOne();
    manager.getComponent<Equipment>(player).gold = 1000;
    ASSERT_EQ(offeredRows().count("hire"), 1u);
    ASSERT_TRUE(hireToParty(manager, player, partner));
    EXPECT_TRUE(manager.has<Party>(partner));
    EXPECT_EQ(offeredRows().count("hire"), 0u);
}

} // namespace
