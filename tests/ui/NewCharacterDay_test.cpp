// A new character of each founding people of the core mod lives through its first day at home as a
// sensible player would play it, on the game's own systems and content: it walks about, gathers, chops a
// tree with the axe its skill brought, fights a boar, fends off what attacks it, eats and drinks when
// the bars run low, rests when its stamina does and sleeps the night. Its stamina, the limit fatigue
// leaves it, its health, food and water are printed at each hour with what the game told it, and none of
// them may run out; eating, drinking and sleeping must each do what they are for.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/RenderTestSupport.h"
#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/Health.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/RestingPlace.h"
#include "components/Stamina.h"
#include "core/StartUpServices.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityServices.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageLog.h"
#include "systems/actions/ActionSelector.h"
#include "systems/combat/BaseAttack.h"
#include "systems/crafting/Producing.h"
#include "ui/GameSetUp.h"
#include "ui/frontend/PlayerCreationScreen.h"
#include "ui/hud/DrawPlayerActionSelection.h"
#include "worldgen/CoreModFolder.h"
#include "worldgen/NewWorld.h"
#include "worldgen/WorldSaving.h"
#include "worldgen/WorldgenTestSupport.h"

namespace {

struct People
{
    std::string race;
    std::string name;
};

std::string peopleName(const testing::TestParamInfo<People>& info) { return info.param.name; }

bool nightPhase(int phase) { return phase >= 9 || phase <= 2; }

int reach(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

class NewCharacterDay : public RecordingGpuTest, public testing::WithParamInterface<People>
{
  protected:
    NewCharacterDay()
    {
        installGameSystems(SystemFactoryTable::instance());
        // As the loading screen does: the statistics and spawning know the player and the clock.
        startServiceHooks();
        world.seedText = "first day";
        world.worldPower = 5;
        world.settlementAmount = 1;
        world.worldNameText = "day";
        // The day's rolls start where a fresh process's do, whatever suites drew before it in this one.
        Kelvane::seedRandom(1);
    }

    ~NewCharacterDay() override
    {
        Manager::instance().inputManager = nullptr;
        SystemFactoryTable::instance().clear();
        setDerivedStatisticsServices({});
        EntityDatabase::instance().setServices(defaultEntityServices());
    }

    Manager& manager() { return Manager::instance(); }

    // As the creation pages make it: three skills with their first gear, the first settlement of its
    // people, the game's systems about it.
    void makeCharacter()
    {
        generateWorld(world);
        ASSERT_TRUE(saveNewWorld(world));
        for (const char* skill : {"core_2_Axes", "core_2_Defence", "core_2_Survival"})
            screen.characterPage.clickSkill(skill);
        screen.characterPage.raceId = people.race;
        screen.locationPage.raceId = people.race;
        screen.locationPage.onEntry();
        ASSERT_NE(screen.locationPage.chosenSettlement, -1) << "no settlement of the people";
        screen.page = 2;
        screen.createPlayerCharacter();
        player = playerEntityId;
        ASSERT_NE(player, 0);
        manager().inputManager = &input;
        manager().getComponent<Player>(player).state = 0;
        for (const std::unique_ptr<Kelvane::System>& system : manager().systems)
            if (auto* found = dynamic_cast<DrawPlayerActionSelection*>(system.get()))
                selection = found;
        ASSERT_NE(selection, nullptr);
        nextHour = absoluteMinute();
        // On the map: the families of other regions wait off it until their region is entered.
        int hostile = 0;
        int nearestFoe = std::numeric_limits<int>::max();
        for (const int entity : manager().view<ArtificialIntelligence, Position2D>()) {
            if (!alive(entity) || !isHostileTo(manager(), entity, player) || where(entity).z != at().z ||
                !RegionMap::instance().isInBounds(where(entity)))
                continue;
            ++hostile;
            nearestFoe = std::min(nearestFoe, reach(at(), where(entity)));
        }
        std::printf("%-10s starts in region %d with %d creatures hostile to it on its level, the nearest %d tiles "
                    "off\n",
                    people.name.c_str(), RegionMap::instance().regionIndex, hostile, hostile > 0 ? nearestFoe : 0);
    }

    static double absoluteMinute()
    {
        const WorldClock& clock = WorldClock::instance();
        return (static_cast<double>(clock.year) * clock.daysPerYear + clock.day) * clock.minutesPerDay + clock.minute;
    }

    Kelvane::GridPosition at() { return manager().getComponent<Position2D>(player).grid(); }
    Kelvane::GridPosition where(int entity) { return manager().getComponent<Position2D>(entity).grid(); }
    std::deque<Action>& queue() { return manager().getComponent<Actor>(player).actionQueue; }
    const Stamina& stamina() { return manager().getComponent<Stamina>(player); }
    const Consumer& needs() { return manager().getComponent<Consumer>(player); }
    const Health& health() { return manager().getComponent<Health>(player); }
    float staminaLeft() { return stamina().maxStamina - stamina().stamina; }
    float limit() { return stamina().maxStamina - stamina().fatigue; }

    bool alive(int entity)
    {
        return manager().entities.contains(entity) && manager().has<Health>(entity) &&
               manager().has<Position2D>(entity) && manager().getComponent<Health>(entity).current > 0.0f;
    }

    // One frame of the game screen: what the game told the player is printed as it comes, the vitals
    // at each hour, and none of them may have run out.
    void frame()
    {
        input.beginFrame();
        manager().inputSystems();
        manager().updateSystems(100.0f);
        for (const Kelvane::TextLabel& line : MessageLog::instance().lines)
            std::printf("%-10s   | %s\n", people.name.c_str(), line.text.c_str());
        MessageLog::instance().lines.clear();
        if (absoluteMinute() < nextHour)
            return;
        nextHour += 60.0;
        const WorldClock& clock = WorldClock::instance();
        std::printf("%-10s day %3d minute %6.1f  stamina %5.1f  limit %5.1f  health %5.1f of %5.1f  food %5.1f  "
                    "water %5.1f\n",
                    people.name.c_str(), clock.day, clock.minute, staminaLeft(), limit(), health().current,
                    health().maximum, needs().food, needs().water);
        std::fflush(stdout);
        for (const auto& [what, value] : {std::pair{"stamina", staminaLeft()}, {"limit", limit()},
                                          {"health", health().current}, {"food", needs().food},
                                          {"water", needs().water}})
            EXPECT_GT(value, 0.0f) << what << " ran out on day " << clock.day << " at minute " << clock.minute;
    }

    // Frames until the player has done all it was told: at most `frames`, and no more than 600 in a row
    // in which the clock stands still. A chase still going on when its frames are spent is given up, as
    // a player calls off a beast that runs (the cancel key empties the queue).
    bool settle(int frames = 20000, bool chase = false)
    {
        double last = absoluteMinute();
        int still = 0;
        for (int i = 0; i < frames && still < 600; ++i) {
            frame();
            if (queue().empty())
                return true;
            const double now = absoluteMinute();
            still = now == last ? still + 1 : 0;
            last = now;
        }
        if (chase && still < 600) {
            std::printf("%-10s gives up the chase\n", people.name.c_str());
            queue().clear();
            return false;
        }
        const Action& front = queue().front();
        const Kelvane::GridPosition here = at();
        ADD_FAILURE() << "still busy with \"" << front.name << "\" (type " << front.type << ") at minute "
                      << WorldClock::instance().minute << " in region " << RegionMap::instance().regionIndex
                      << " at (" << here.x << ", " << here.y << ", " << here.z << "), " << front.path.size()
                      << " steps of its path left, " << queue().size() << " queued, the clock "
                      << (still >= 600 ? "standing still" : "moving");
        return false;
    }

    // What the action ring offers at the tile, of the type (and production), ordered as a click does.
    bool orderAt(const Kelvane::GridPosition& tile, int type, const std::string& production = "")
    {
        for (const Action& offered : ActionSelector::actionsAt(player, manager(), tile)) {
            if (offered.type == type && (production.empty() || offered.productionAction == production)) {
                selection->order(player, offered);
                return true;
            }
        }
        return false;
    }

    // Walks towards a free tile beside the entity when it stands further off; false when there is none or
    // no way leads there. An attack on the way may stop the walk short.
    bool setOffBeside(int entity)
    {
        const Kelvane::GridPosition there = where(entity);
        const Kelvane::GridPosition bank = RegionMap::instance().findFreeNeighbour(manager(), there);
        if (bank == Kelvane::noPosition)
            return false;
        if (reach(at(), there) > 1) {
            selection->order(player, ActionSelector::moveAction(bank));
            if (queue().empty())
                return false;
            settle();
        }
        return true;
    }

    // The nearest entity on the player's level that passes the test.
    int nearest(const std::function<bool(int)>& wanted)
    {
        const Kelvane::GridPosition from = at();
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (const int entity : manager().view<Position2D, Name>()) {
            const Kelvane::GridPosition there = where(entity);
            if (there.z != from.z || entity == player || !wanted(entity))
                continue;
            if (reach(from, there) < bestDistance) {
                bestDistance = reach(from, there);
                best = entity;
            }
        }
        return best;
    }

    // A creature within eight tiles that has set itself against the player, or a hostile one within three.
    int assailant()
    {
        return nearest([this](int entity) {
            if (!manager().has<ArtificialIntelligence>(entity) || !alive(entity) || reach(at(), where(entity)) > 8)
                return false;
            const ArtificialIntelligence& mind = manager().getComponent<ArtificialIntelligence>(entity);
            return mind.target == player || mind.hostile.contains(static_cast<std::uint32_t>(player)) ||
                   (reach(at(), where(entity)) <= 3 && isHostileTo(manager(), entity, player));
        });
    }

    void catchBreath()
    {
        for (int step = 0; step < 20 && stamina().stamina > stamina().fatigue + 1.0f; ++step) {
            queue().emplace_back(ActionType::Resting, "Rest");
            settle(200);
        }
    }

    // Blows until the creature falls or is gone; the player catches its breath when the bar runs low,
    // and runs when the fight goes against it.
    void fightOff(int enemy)
    {
        for (int blow = 0; blow < 200 && alive(enemy) && reach(at(), where(enemy)) <= 8; ++blow) {
            if (health().current < health().maximum * 0.35f) {
                flee(enemy);
                return;
            }
            // A blow reaches only the next tile: without a weapon that closes in (a broken axe), walk up first.
            if (reach(at(), where(enemy)) > 1) {
                const Kelvane::GridPosition beside = RegionMap::instance().findFreeNeighbour(manager(), where(enemy));
                if (beside != Kelvane::noPosition) {
                    selection->order(player, ActionSelector::moveAction(beside));
                    settle(300, true);
                }
                continue;
            }
            orderAt(where(enemy), ActionType::MeleeAttacking);
            settle(300, true);
            if (staminaLeft() < 10.0f)
                catchBreath();
        }
    }

    // Away from the creature, as far as a walk of twenty-five tiles takes the player.
    void flee(int enemy)
    {
        const Kelvane::GridPosition here = at();
        const Kelvane::GridPosition there = where(enemy);
        const double away = std::atan2(here.y - there.y, here.x - there.x);
        for (int tries = 0; tries < 16; ++tries) {
            const double angle = away + (tries % 2 == 0 ? 1 : -1) * (tries / 2) * 0.3;
            const Kelvane::GridPosition to{here.x + static_cast<int>(std::lround(std::cos(angle) * 25)),
                                           here.y + static_cast<int>(std::lround(std::sin(angle) * 25)), here.z};
            if (to.x < 8 || to.y < 8 || to.x > 183 || to.y > 183 ||
                RegionMap::instance().isBlocked(manager(), to, true, false))
                continue;
            selection->order(player, ActionSelector::moveAction(to));
            if (queue().empty())
                continue;
            std::printf("%-10s runs from %s\n", people.name.c_str(),
                        manager().getComponent<Name>(enemy).getFullName().c_str());
            ++flights;
            settle();
            return;
        }
    }

    // A sensible player fends off what attacks it, rests when its bar runs low or it is hurt, and eats
    // and drinks before the needs press.
    void lookAfterItself(bool needsToo = true)
    {
        for (int enemy = assailant(), fights = 0; enemy != 0 && fights < 20 && flights < 20;
             enemy = assailant(), ++fights)
            fightOff(enemy);
        if (!needsToo)
            return;
        if (staminaLeft() < 30.0f)
            catchBreath();
        if (health().current < health().maximum * 0.6f) {
            queue().emplace_back(ActionType::RestingUntilHealed, "Rest");
            settle();
        }
        if (needs().food < 60.0f)
            eat();
        if (needs().water < 60.0f)
            drink();
    }

    void eat()
    {
        for (const std::uint32_t item : manager().getComponent<Equipment>(player).backpack) {
            if (item == 0 || !manager().has<Food>(static_cast<int>(item)))
                continue;
            const float before = needs().food;
            for (int tries = 0; tries < 5 && needs().food <= before; ++tries) {
                lookAfterItself(false);
                queue().emplace_front(ActionType::Eating, "Eat", static_cast<int>(item), Kelvane::noPosition);
                settle(200);
            }
            EXPECT_GT(needs().food, before) << "eating changed nothing";
            ++meals;
            return;
        }
    }

    // From a skin in the pack while it holds water, else at the nearest water the player can walk up to,
    // again after an attack cut it short.
    void drink()
    {
        for (const std::uint32_t item : manager().getComponent<Equipment>(player).backpack) {
            const int skin = static_cast<int>(item);
            if (skin == 0 || !manager().has<LiquidSource>(skin) || manager().getComponent<LiquidSource>(skin).amount <= 0)
                continue;
            const float before = needs().water;
            queue().emplace_front(ActionType::Drinking, "Drink", skin);
            settle(200);
            EXPECT_GT(needs().water, before) << "drinking from the pack changed nothing";
            ++drinks;
            return;
        }
        std::set<int> unreachable;
        for (int tries = 0; tries < 12; ++tries) {
            const int source = nearest([&](int entity) {
                if (unreachable.contains(entity) || !manager().has<LiquidSource>(entity) ||
                    manager().has<Equipment>(entity))
                    return false;
                const LiquidSource& liquid = manager().getComponent<LiquidSource>(entity);
                const int type = liquid.liquidType;
                return !liquid.open && liquid.amount != 0 &&
                       (type == 1 || type == 2 || type == 3 || type == 7 || type == 8);
            });
            // A home's wells are its people's water: one walled in from every side is a fault of the home.
            // Far from them on another level the day goes on thirsty, and the vitals say if it runs out.
            if (source == 0) {
                if (!unreachable.empty())
                    ADD_FAILURE() << people.name << " finds no water it can walk up to (" << unreachable.size()
                                  << " walled in)";
                else
                    std::printf("%-10s finds no water on its level\n", people.name.c_str());
                return;
            }
            const Kelvane::GridPosition water = where(source);
            if (!setOffBeside(source)) {
                unreachable.insert(source);
                continue;
            }
            if (reach(at(), water) > 1) {
                lookAfterItself(false);
                continue;
            }
            const float before = needs().water;
            ASSERT_TRUE(orderAt(water, ActionType::DrinkingFromMap)) << "no drink offered at the water";
            settle();
            if (needs().water > before) {
                ++drinks;
                return;
            }
            lookAfterItself(false);
        }
        ADD_FAILURE() << "the player never drank";
    }

    void walkAbout(int distance)
    {
        const Kelvane::GridPosition from = at();
        for (int tries = 0; tries < 64; ++tries) {
            const double angle = tries * 2.4;
            const Kelvane::GridPosition to{from.x + static_cast<int>(std::lround(std::cos(angle) * distance)),
                                           from.y + static_cast<int>(std::lround(std::sin(angle) * distance)), from.z};
            if (to.x < 8 || to.y < 8 || to.x > 183 || to.y > 183 ||
                RegionMap::instance().isBlocked(manager(), to, true, false))
                continue;
            selection->order(player, ActionSelector::moveAction(to));
            if (queue().empty())
                continue;
            settle();
            return;
        }
        FAIL() << "nowhere to walk";
    }

    // A producer's work for the action is over: counted up and reset, delayed to grow again, or used up.
    bool workOver(int target, const std::string& production)
    {
        if (!manager().entities.contains(target) || !manager().has<Producer>(target))
            return true;
        const Producer& producer = manager().getComponent<Producer>(target);
        const auto done = producer.progress.find(production);
        return done == producer.progress.end() || done->second == 0.0f || isProductionDelayed(producer, production);
    }

    // The work at the nearest producer ready for the action, taken up again after an interruption; false
    // when the region has none.
    bool work(const std::string& production)
    {
        // The nearest as the crow flies may stand behind a wall: a player takes the next one it can walk to.
        std::set<int> unreachable;
        int target = 0;
        for (int tries = 0; tries < 12 && target == 0; ++tries) {
            const int candidate = nearest([&](int entity) {
                return !unreachable.contains(entity) && manager().has<Producer>(entity) &&
                       !isProductionDelayed(manager().getComponent<Producer>(entity), production) &&
                       EntityTemplates::instance()
                           .getProducts(manager().getComponent<Name>(entity).definitionId)
                           .count(production) > 0;
            });
            if (candidate == 0)
                break;
            if (setOffBeside(candidate))
                target = candidate;
            else
                unreachable.insert(candidate);
        }
        if (target == 0)
            return false;
        const double start = absoluteMinute();
        bool begun = false;
        for (int tries = 0; tries < 10; ++tries) {
            if (begun && workOver(target, production))
                break;
            if (!orderAt(where(target), ActionType::Production, production))
                break;
            begun = true;
            settle();
            if (!workOver(target, production))
                lookAfterItself();
        }
        std::printf("%-10s %s took %.0f minutes\n", people.name.c_str(), production.c_str(), absoluteMinute() - start);
        EXPECT_TRUE(begun && workOver(target, production)) << production << " never finished";
        return begun;
    }

    void fightABoar()
    {
        Kelvane::GridPosition beside = Kelvane::noPosition;
        const Kelvane::GridPosition here = at();
        for (int dx = -1; dx <= 1 && beside == Kelvane::noPosition; ++dx)
            for (int dy = -1; dy <= 1 && beside == Kelvane::noPosition; ++dy) {
                const Kelvane::GridPosition tile{here.x + dx, here.y + dy, here.z};
                if ((dx != 0 || dy != 0) && !RegionMap::instance().isBlocked(manager(), tile, true, false))
                    beside = tile;
            }
        ASSERT_NE(beside, Kelvane::noPosition);
        const int boar = EntityDatabase::instance().createEntity("core_2_Wild_Boar", beside, manager(), 0,
                                                                 RegionMap::instance().regionIndex);
        ASSERT_NE(boar, 0);
        RegionMap::instance().pushLayer(makeTileEntry(manager(), boar), beside);
        fightOff(boar);
        EXPECT_FALSE(alive(boar)) << "the boar still stands";
    }

    // The sleep key, in a bed when one is near; when it ends with the night still young, sleep till early
    // morning. A tired player's sleep lasts and takes its fatigue away.
    void sleepTheNight()
    {
        const int bed = nearest([this](int entity) {
            return manager().has<RestingPlace>(entity) && reach(at(), where(entity)) <= 30;
        });
        if (bed != 0) {
            selection->order(player, ActionSelector::moveAction(where(bed)));
            settle();
        }
        const double start = absoluteMinute();
        const float tired = stamina().fatigue;
        queue().emplace_back(ActionType::Sleeping, "Sleep", 0, at(), 0.0f);
        settle(50000);
        std::printf("%-10s slept %.0f minutes%s, fatigue %.1f to %.1f\n", people.name.c_str(),
                    absoluteMinute() - start, bed != 0 ? " in a bed" : "", tired, stamina().fatigue);
        if (tired > 10.0f && assailant() == 0) {
            EXPECT_GT(absoluteMinute() - start, 30.0) << "a tired player's sleep ended at once";
            EXPECT_LT(stamina().fatigue, tired) << "sleep took no fatigue away";
        }
        lookAfterItself();
        if (nightPhase(WorldClock::instance().phase)) {
            queue().emplace_back(ActionType::SleepingUntilDawn, "Sleep till early morning", 0, at(), 0.0f);
            settle(50000);
        }
    }

    void liveTheDay()
    {
        const double end = absoluteMinute() + 24 * 60;
        bool fought = false;
        int worked = 0;
        for (int round = 0; round < 200 && absoluteMinute() < end && !HasFatalFailure(); ++round) {
            lookAfterItself();
            if (nightPhase(WorldClock::instance().phase)) {
                sleepTheNight();
                continue;
            }
            walkAbout(30);
            lookAfterItself();
            worked += work("core_2_Gather") ? 1 : 0;
            lookAfterItself();
            worked += work("core_2_Chop") ? 1 : 0;
            if (!fought) {
                lookAfterItself();
                fightABoar();
                fought = true;
            }
        }
        EXPECT_GE(absoluteMinute(), end) << "the day never ended";
        EXPECT_GT(worked, 0) << "no work in the home region";
        EXPECT_GT(meals + drinks, 0) << "a whole day without eating or drinking";
    }

    TempWorkFolder folder;
    QuietWorldLog quiet;
    LogCapture errors;
    NewWorld world;
    PlayerCreationScreen screen;
    Kelvane::InputManager input;
    DrawPlayerActionSelection* selection = nullptr;
    People people = GetParam();
    int player = 0;
    int meals = 0;
    int drinks = 0;
    int flights = 0;
    double nextHour = 0.0;
    // Last: its world is reset, with the game's systems gone, before the rest goes.
    CoreModFolder core{folder};
};

TEST_P(NewCharacterDay, IsLivedWithoutRunningOutOfStaminaHealthFoodOrWater)
{
    makeCharacter();
    if (!HasFatalFailure())
        liveTheDay();
}

INSTANTIATE_TEST_SUITE_P(FoundingPeoples, NewCharacterDay,
                         testing::Values(People{"0", "Hearthfolk"}, People{"1", "Tarn"}, People{"2", "Vireni"},
                                         People{"3", "Grask"}),
                         peopleName);

} // namespace
