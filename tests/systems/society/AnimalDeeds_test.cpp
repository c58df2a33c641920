/*
 * Tests taming and petting by queuing an action on an actor, running the system once and reading
 * back what it left: queues, messages, the clock and components. Taming rolls dice, so the test
 * replays the same seed on an engine of its own and works out the chance and the outcome
 * independently. The fixture supplies a player whose race grants companion places, and beasts that
 * start out hostile to that player.
 */
#include "components/ActionNames.h"
#include "components/Dialogue.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Skills.h"
#include "components/Tags.h"
#include "systems/society/SocietyTestSupport.h"

namespace {

class AnimalDeeds : public SocietyWorld
{
  protected:
    void SetUp() override
    {
        SocietyWorld::SetUp();
        give<Player>(player);
        manager.getComponent<Name>(player).name = "Ada";
    }

    // Herders look after `places` companions.
    void herder(int places)
    {
        // The places come from a passive of the player's race, so passive and race must be
        // registered before the player is made a member.
        addPassive("herding", {passiveProperty(PassivePropertyKind::Companion, EffectValue::ofInt(places))});
        addRace("herdfolk", {}, {"herding"});
        makeMember(player, "herdfolk");
        manager.getOrAdd<Skills>(player);
    }

    int beast(Kelvane::GridPosition tile = {4, 3, 0}, int willpower = 0)
    {
        const int animal = spawnBeing(tile);
        manager.getComponent<Name>(animal).name = "Goat";
        manager.getComponent<Statistics>(animal).willpower = willpower;
        // Tag "2" is what lets the animal be tamed: the case that is not a beast keeps only "7".
        // The hostility towards the player is there so that a successful taming can be seen to
        // clear it.
        give(animal, Tags{}).tags = {"7", "2"};
        give<ArtificialIntelligence>(animal).hostile = {static_cast<std::uint32_t>(player)};
        return animal;
    }

    Taming taming{manager};
    Petting petting{manager};
};

TEST_F(AnimalDeeds, WillpowerAndTwoDiceDecideTheTaming)
{
    herder(1);
    struct Case
    {
        const char* what;
        int playerWill;
        int lowest;
        int highest;
    };
    // Two dice from 1 to 10 differ by at most 9, which moves the chance by 27. At equal willpower
    // that gives 70 - 27 = 43 to 70 + 27 = 97. The other bounds are looser than leads of 10 and
    // -30 need, which give 73 to 100 and 0 to 7.
    const Case cases[] = {
        {"equal willpower", 0, 43, 97},
        {"far stronger", 10, 60, 100},
        {"far weaker", -30, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative `playerWill` stands for the beast's advantage: -30 gives the player 0 and the
        // beast 30, so neither value is below zero.
        manager.getComponent<Statistics>(player).willpower = std::max(c.playerWill, 0);
        const int beastWill = std::max(-c.playerWill, 0);
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(seed);
            const int animal = beast({4, 3, 0}, beastWill);
            // Seeding comes after the beast is spawned, so that nothing but the taming draws from
            // the shared engine. The copy must then draw in the system's order: the player's die,
            // the beast's die, the percentage.
            std::mt19937_64 draws = drawsAfter(seed);
            const int playerDie = Kelvane::randomInt(draws, 1, 10);
            const int beastDie = Kelvane::randomInt(draws, 1, 10);
            const int lead = getWillpower(manager, player) - getWillpower(manager, animal);
            const int chance = std::clamp(3 * (lead - playerDie + beastDie) + 70, 0, 100);
            // The percentage runs from 1 to 100, so a chance of 0 never succeeds and a chance of
            // 100 always does.
            const bool joins = chance >= Kelvane::randomInt(draws, 1, 100);
            ASSERT_GE(chance, c.lowest);
            ASSERT_LE(chance, c.highest);
            const float minute = WorldClock::instance().minute;

            order(player, ActionType::Tame, animal);
            EXPECT_EQ(taming.update(16.0f), 1);

            EXPECT_TRUE(queueOf(player).empty());
            EXPECT_EQ(WorldClock::instance().minute, minute + 2.0f);
            EXPECT_EQ(manager.has<Party>(animal), joins);
            if (joins) {
                EXPECT_EQ(lastMessage(), "Goat trusts you now!");
                EXPECT_TRUE(manager.getComponent<ArtificialIntelligence>(animal).hostile.empty());
                EXPECT_TRUE(manager.has<Equipment>(animal));
                // The herder has a single place; a beast left in the party would have the next
                // seed's taming refused.
                manager.removeComponent(animal, Kelvane::componentTypeId<Party>);
            } else {
                EXPECT_EQ(lastMessage(), fmt::format("Taming failed ({}% chance). Goat shies away from you.", chance));
            }
        }
    }
}

TEST_F(AnimalDeeds, OnlyABeastNextToThePlayerWithRoomInThePartyIsTried)
{
    struct Case
    {
        const char* what;
        int places;
        int partyMembers;
        Kelvane::GridPosition tile;
        bool tameable;
        std::string message;
    };
    const Case cases[] = {
        {"on the player's own tile", 1, 0, {3, 3, 0}, true, ""},
        {"two tiles away", 1, 0, {5, 3, 0}, true, ""},
        {"not a beast", 1, 0, {4, 3, 0}, false, "Only beasts can be tamed."},
        {"the party is full", 1, 1, {4, 3, 0}, true, "You cannot look after another companion."},
        {"no companion places at all", 0, 0, {4, 3, 0}, true, "You cannot look after another companion."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The restart empties the world, so the herder and the beast have to be made after it. It
        // also puts the clock back to the minute 100 expected below.
        restart();
        herder(c.places);
        for (int i = 0; i < c.partyMembers; ++i)
            give<Party>(spawn());
        const int animal = beast(c.tile);
        if (!c.tameable)
            manager.getComponent<Tags>(animal).tags = {"7"};

        order(player, ActionType::Tame, animal);
        // A refused order counts as no deed, yet it still leaves the queue; otherwise it would be
        // tried again at the next update.
        EXPECT_EQ(taming.update(16.0f), 0);

        EXPECT_TRUE(queueOf(player).empty());
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(WorldClock::instance().minute, 100.0f);
        EXPECT_FALSE(manager.has<Party>(animal));
    }
    // A beast on the level below, straight down, is within reach.
    restart();
    herder(1);
    Kelvane::seedRandom(2);
    const int below = beast({3, 3, 1}, 0);
    // A lead of 40 gives at least 3 * (40 - 9) + 70 = 163, clamped to 100, so the taming succeeds
    // whatever the dice show.
    manager.getComponent<Statistics>(player).willpower = 40;
    order(player, ActionType::Tame, below);
    EXPECT_EQ(taming.update(16.0f), 1);
    EXPECT_TRUE(manager.has<Party>(below));
}

TEST_F(AnimalDeeds, PettingIsAFriendlyGestureAnyoneButAnEnemyMakes)
{
    // The beast is hostile to the player, which does not prevent the petting. What rules the wolf
    // out is its own hostility to the beast.
    const int animal = beast();
    give<Dialogue>(animal);
    const int shepherd = spawnBeing({5, 3, 0});
    manager.getComponent<Name>(shepherd).name = "Bo";
    const int wolf = spawnBeing({4, 4, 0});
    give<ArtificialIntelligence>(wolf).hostile = {static_cast<std::uint32_t>(animal)};
    manager.getComponent<Player>(player).state = 4;
    for (int actor : {player, shepherd, wolf})
        manager.getComponent<Actor>(actor).actionQueue.emplace_back(ActionType::Pet, "Pet", animal,
                                                                    Kelvane::GridPosition{4, 3, 0});

    // The result is 1 although two gestures are made and all three orders are used up.
    EXPECT_EQ(petting.update(16.0f), 1);

    for (int actor : {player, shepherd, wolf})
        EXPECT_TRUE(queueOf(actor).empty());
    EXPECT_EQ(manager.getComponent<Actor>(player).time, 2.0f);
    EXPECT_EQ(manager.getComponent<Actor>(shepherd).time, 2.0f);
    EXPECT_EQ(manager.getComponent<Actor>(wolf).time, 0.0f);
    // Only the player's gesture takes the world's time.
    EXPECT_EQ(WorldClock::instance().minute, 102.0f);
    EXPECT_EQ(manager.getComponent<Player>(player).state, 0);
    // The shepherd comes before the player, though the player's order was queued first; the log
    // lines below follow the same order. The wolf leaves neither an entry nor a line.
    const std::vector<DialogueEntry> expected{{11, shepherd, ""}, {11, player, ""}};
    EXPECT_EQ(manager.getComponent<Dialogue>(animal).pending, expected);
    std::vector<std::string> lines;
    for (const Kelvane::TextLabel& line : MessageLog::instance().lines)
        lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Bo pets Goat.", "Ada pets Goat."}));
}

} // namespace
