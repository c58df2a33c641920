#pragma once
// A small world for the everyday deeds: the battlefield of the fighting rules with a player who has a
// Player state, stamina, needs and a backpack, helpers for creatures, liquids and beds on its tiles, and
// the shared records these deeds read (tags, difficulty, clock) put back after each test.

#include <string>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "components/ActionNames.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Humanoid.h"
#include "components/LiquidSource.h"
#include "components/Player.h"
#include "components/RestingPlace.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/CharacterTypes.h"
#include "data/character/GameDifficulty.h"
#include "systems/combat/CombatTestSupport.h"
#include "systems/input/KeyBindings.h"

class EverydayWorld : public CombatWorld
{
  protected:
    void SetUp() override
    {
        CombatWorld::SetUp();
        CharacterDatabase& characters = CharacterDatabase::instance();
        savedTagOptions = characters.tagOptions;
        characters.tagOptions = {{"folk", {static_cast<int>(TagOption::PlayerTag)}}, {"beasts", {}}};
        savedDifficulty = gameDifficulty;
        WorldClock& clock = WorldClock::instance();
        savedPhase = clock.phase;
        savedInterval = clock.busyMinuteInterval;
        clock.busyMinuteInterval = 100.0f;
        manager.deathCandidates.clear();
        manager.inputManager = &input;
        makePlayer({5, 5, 0});
        give<Player>(player);
        give<Humanoid>(player);
        give<Sight>(player);
        give<Equipment>(player);
        give(player, Stamina(100.0f, 100.0f, 0.0f));
        give<Consumer>(player);
        RegionMap::instance().findLayer(player, {5, 5, 0})->visible = true;
    }

    void TearDown() override
    {
        manager.inputManager = nullptr;
        manager.deathCandidates.clear();
        CharacterDatabase::instance().tagOptions = savedTagOptions;
        gameDifficulty = savedDifficulty;
        WorldClock::instance().phase = savedPhase;
        WorldClock::instance().busyMinuteInterval = savedInterval;
        RegionMap::instance().mouseTile = Kelvane::noPosition;
        CombatWorld::TearDown();
    }

    // A fresh world for the next case of a table.
    void restart()
    {
        TearDown();
        manager.reset();
        SetUp();
    }

    std::deque<Action>& queueOf(int entity) { return manager.getComponent<Actor>(entity).actionQueue; }
    Stamina& staminaOf(int entity) { return manager.getComponent<Stamina>(entity); }
    Player& playerState() { return manager.getComponent<Player>(player); }

    // A creature of willpower and endurance with the stamina given, seen by the player.
    int spawnRester(Kelvane::GridPosition tile, int willpower, int endurance, float spent, float fatigue)
    {
        Statistics statistics;
        statistics.willpower = willpower;
        statistics.endurance = endurance;
        const int being = spawnBeing(tile, statistics);
        Stamina stamina(100.0f, 100.0f, 0.0f);
        stamina.stamina = spent;
        stamina.fatigue = fatigue;
        give(being, stamina);
        return being;
    }

    // A thing lying on the tile: an entity with a name and the component given, its layer on top.
    template <class C> int place(Kelvane::GridPosition tile, C component, const std::string& name = "thing")
    {
        const int thing = spawn();
        give(thing, component);
        give(thing, Position2D(tile, 0));
        give(thing, Name(name, name, "", "", ""));
        TileLayer layer = makeTileEntry(manager, thing);
        layer.visible = true;
        RegionMap::instance().pushLayer(layer, tile);
        return thing;
    }

    int pond(Kelvane::GridPosition tile, int liquidType = 1, int amount = -1)
    {
        return place(tile, LiquidSource(liquidType, amount), "pond");
    }

    // A waterskin in the entity's backpack, holding `amount` of `liquidType`.
    int carriedSkin(int carrier, int amount, int capacity = 30, int liquidType = 1)
    {
        const int skin = spawn();
        give(skin, Item(2, 0));
        give(skin, Name("skin", "Waterskin", "", "", ""));
        Container container;
        container.kind = static_cast<int>(ContainerKind::Liquid);
        container.capacity = capacity;
        give(skin, container);
        give(skin, LiquidSource(liquidType, amount));
        manager.getComponent<Equipment>(carrier).backpack[0] = static_cast<std::uint32_t>(skin);
        return skin;
    }

    // The entity becomes one of a race whose one passive carries the effect kinds given.
    void raceWithPassives(int entity, const std::string& race, const std::vector<int>& kinds)
    {
        std::vector<PassiveProperty> properties;
        for (int kind : kinds)
            properties.push_back(passiveProperty(static_cast<PassivePropertyKind>(kind), EffectValue::ofInt(1)));
        addPassive(race + "_way", properties);
        addRace(race, {}, {race + "_way"});
        manager.getComponent<Humanoid>(entity).race = race;
    }

    // An enemy of the player's tag at the tile.
    int enemyAt(Kelvane::GridPosition tile)
    {
        const int enemy = spawnBeing(tile);
        give(enemy, ArtificialIntelligence({}, {"folk"}));
        return enemy;
    }

    KeyBindings keys{"no_keymap_here.json"};
    Kelvane::InputManager input;
    std::map<std::string, std::vector<int>> savedTagOptions;
    int savedDifficulty = 1;
    int savedPhase = 4;
    float savedInterval = 100.0f;
};
