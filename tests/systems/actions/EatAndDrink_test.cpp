/*
 * Checks what eating and drinking do to needs, items and health. An action is queued and Eat or
 * Drink is run once; the tests then read the consumer's food and water, the amount left in the
 * liquid and the list of used-up items. Food has to be in a backpack slot when its action runs,
 * and a liquid has to be carried or close by. Race passives and a world flag decide what suits the
 * eater or drinker. Refused actions are expected to leave the queue too.
 */
#include "systems/actions/EatAndDrink.h"

#include <gtest/gtest.h>

#include "components/Food.h"
#include "components/Stackable.h"
#include "components/Value.h"
#include "data/abilities/AbilityDatabase.h"
#include "platform/AchievementTable.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/actions/EverydayTestSupport.h"

namespace {

class EatAndDrink : public EverydayWorld
{
  protected:
    void SetUp() override
    {
        EverydayWorld::SetUp();
        // RegionMap is shared by the whole test program, so the flag is remembered here and put
        // back in TearDown. restart() calls both overrides, so a table case must set the flag
        // after restarting, not before.
        savedBlood = RegionMap::instance().worldChanges.bloodDrinkable;
    }

    void TearDown() override
    {
        RegionMap::instance().worldChanges.bloodDrinkable = savedBlood;
        EverydayWorld::TearDown();
    }

    Consumer& needsOf(int entity) { return manager.getComponent<Consumer>(entity); }

    void drinkFromMap(int drinker, int liquid)
    {
        queueOf(drinker).emplace_back(ActionType::DrinkingFromMap, "DrinkFromMap", liquid);
        Drink(manager).update(16.0f);
    }

    // Puts a named item without food or value in the slot, replacing whatever the slot held; the
    // caller adds the component that makes it edible.
    int carried(int carrier, int slot)
    {
        const int item = spawn();
        give(item, Name("bread", "Bread", "", "", ""));
        manager.getComponent<Equipment>(carrier).backpack[static_cast<std::size_t>(slot)] =
            static_cast<std::uint32_t>(item);
        return item;
    }

    void eat(int eater, int item)
    {
        queueOf(eater).emplace_back(ActionType::Eating, "Eat", item);
        Eat(manager).update(16.0f);
    }

    // An item that was consumed is listed here while its entity still exists, which lets a test
    // read its components afterwards.
    bool usedUp(int entity, int item)
    {
        const auto& used = manager.getComponent<Equipment>(entity).usedUpItems;
        return std::find(used.begin(), used.end(), static_cast<std::uint32_t>(item)) != used.end();
    }

    bool savedBlood = false;
};

TEST_F(EatAndDrink, DrinkingFromTheMapReachesOnlyTheNeighbourTiles)
{
    struct Case
    {
        Kelvane::GridPosition pond;
        bool drinks;
    };
    const Case cases[] = {
        {{6, 5, 0}, true},
        {{5, 5, 0}, true},
        {{7, 5, 0}, false},
        {{6, 5, 1}, false},
        // One level below on the same x and y.
        {{5, 5, -1}, true},
    };
    RegionMap::instance().setLevelMap(LocalMap({kLevelSide, kLevelSide}), {0, 0, -1});
    for (const Case& c : cases) {
        MessageLog::instance().lines.clear();
        needsOf(player).water = 20.0f;
        // Ponds from earlier cases stay on the map. The one at {7, 5, 0} is refused although {6,
        // 5, 0} has water by then, because the distance to the queued target counts, not whether
        // some water is near.
        const int water = pond(c.pond);
        drinkFromMap(player, water);
        EXPECT_TRUE(queueOf(player).empty());
        if (c.drinks) {
            EXPECT_FLOAT_EQ(needsOf(player).water, needsOf(player).maxWater) << c.pond.x << "," << c.pond.z;
            EXPECT_EQ(manager.getComponent<LiquidSource>(water).amount, -1) << "an unlimited pond stays so";
            EXPECT_NE(lastMessage().find("water"), std::string::npos) << lastMessage();
        } else {
            EXPECT_FLOAT_EQ(needsOf(player).water, 20.0f) << c.pond.x << "," << c.pond.z;
            EXPECT_EQ(lastMessage(), messageText(88));
        }
    }
}

TEST_F(EatAndDrink, AWaterskinIsDrunkDownAndStaysInTheBackpackEmpty)
{
    const int skin = carriedSkin(player, 30);
    // One unit of liquid gives one point of water: 80 to 100 takes 20 of the 30, then the
    // remaining 10 lift 50 only to 60.
    needsOf(player).water = 80.0f;
    queueOf(player).emplace_back(ActionType::Drinking, "Drink", skin);
    Drink(manager).update(16.0f);
    EXPECT_FLOAT_EQ(needsOf(player).water, 100.0f);
    EXPECT_EQ(manager.getComponent<LiquidSource>(skin).amount, 10);

    needsOf(player).water = 50.0f;
    queueOf(player).emplace_back(ActionType::Drinking, "Drink", skin);
    Drink(manager).update(16.0f);
    EXPECT_EQ(manager.getComponent<LiquidSource>(skin).amount, 0);
    EXPECT_FLOAT_EQ(needsOf(player).water, 60.0f);
    EXPECT_FALSE(usedUp(player, skin)) << "a container stays, empty";

    queueOf(player).emplace_back(ActionType::Drinking, "Drink", skin);
    Drink(manager).update(16.0f);
    EXPECT_FLOAT_EQ(needsOf(player).water, 60.0f);
    EXPECT_NE(lastMessage().find("is empty"), std::string::npos) << lastMessage();
}

TEST_F(EatAndDrink, APotionIsDrunkWholeAndALiquidNeitherCarriedNorNearIsLeftAlone)
{
    const int potion = carriedSkin(player, 5);
    // With Container removed and Stackable added, the liquid is no longer a vessel: it lands in
    // the used-up list instead of staying behind empty.
    manager.removeComponent(potion, Kelvane::componentTypeId<Container>);
    give<Stackable>(potion);
    needsOf(player).water = 10.0f;
    queueOf(player).emplace_back(ActionType::Drinking, "Drink", potion);
    Drink(manager).update(16.0f);
    EXPECT_TRUE(usedUp(player, potion));
    EXPECT_EQ(manager.getComponent<LiquidSource>(potion).amount, 5) << "a stack keeps its amount; it goes whole";

    // A drink queued for a pond across the map is not drunk: only what is carried or at hand.
    const int far = pond({12, 12, 0}, 1, 50);
    needsOf(player).water = 10.0f;
    queueOf(player).emplace_back(ActionType::Drinking, "Drink", far);
    Drink(manager).update(16.0f);
    EXPECT_TRUE(queueOf(player).empty());
    EXPECT_FLOAT_EQ(needsOf(player).water, 10.0f);
    EXPECT_EQ(manager.getComponent<LiquidSource>(far).amount, 50);
}

TEST_F(EatAndDrink, BloodIsDrinkableByRaceOrWorldFlagAndHurtsThoseItDoesNotSuit)
{
    struct Case
    {
        bool race;
        bool drinksBlood;
        bool worldFlag;
        float waterAfter;
        float healthLost;
    };
    // Passive 6 lets a race drink blood unharmed, and 3 stands for a race without that gift. The
    // world flag opens blood to such a race at a price: water goes from 80 to 100 and 4 health is
    // lost. Where blood is refused, the water stays at 80.
    const Case cases[] = {
        {true, true, false, 100.0f, 0.0f},
        {true, false, true, 100.0f, 4.0f},
        {true, false, false, 80.0f, 0.0f},
        // Without a race, never.
        {false, false, true, 80.0f, 0.0f},
    };
    for (const Case& c : cases) {
        restart();
        if (c.race)
            raceWithPassives(player, "night", c.drinksBlood ? std::vector<int>{6} : std::vector<int>{3});
        RegionMap::instance().worldChanges.bloodDrinkable = c.worldFlag;
        needsOf(player).water = 80.0f;
        // Drinking refreshes the player's maximum health first; only the harm is compared.
        ItemHelper::refreshInventoryState(manager, player);
        const float healthBefore = manager.getComponent<Health>(player).current;
        const int blood = pond({6, 5, 0}, 4, 50);
        drinkFromMap(player, blood);
        EXPECT_FLOAT_EQ(needsOf(player).water, c.waterAfter) << c.race << c.drinksBlood << c.worldFlag;
        EXPECT_FLOAT_EQ(healthBefore - manager.getComponent<Health>(player).current, c.healthLost)
            << c.race << c.drinksBlood;
        if (c.healthLost > 0.0f) {
            EXPECT_NE(lastMessage().find("blood"), std::string::npos) << lastMessage();
            EXPECT_NE(lastMessage().find("4"), std::string::npos) << lastMessage();
        }
    }

    // Drunk to death: the drinker dies of true damage; the player of race "0" counts the achievement.
    restart();
    raceWithPassives(player, "0", {3});
    // The table outlives single tests and may already hold counts, so only the difference is
    // checked.
    const int countedBefore = AchievementTable::instance().counted[51];
    RegionMap::instance().worldChanges.bloodDrinkable = true;
    needsOf(player).water = 50.0f;
    ItemHelper::refreshInventoryState(manager, player);
    // The blood takes at least these 2 points. Health ends at 0, and the player joins the death
    // candidates with its components still readable.
    manager.getComponent<Health>(player).current = 2.0f;
    drinkFromMap(player, pond({6, 5, 0}, 4, 50));
    EXPECT_FLOAT_EQ(manager.getComponent<Health>(player).current, 0.0f);
    EXPECT_TRUE(manager.deathCandidates.count(player));
    EXPECT_EQ(manager.getComponent<Health>(player).killingDamageType, 9);
    EXPECT_EQ(AchievementTable::instance().counted[51], countedBefore + 1);
}

TEST_F(EatAndDrink, WhatAnEaterEatsFollowsItsRace)
{
    struct Case
    {
        std::vector<int> passives;
        bool resource;
        float foodAfter;
        // 98 marks a meal that is eaten, and the used-up check depends on it. 0 means that no
        // message is compared, not that none may appear.
        int message;
    };
    const Case cases[] = {
        {{}, false, 75.0f, 98},
        {{20}, false, 50.0f, 40},
        // A resource of value 300 feeds 30; bread feeds nothing.
        {{18}, true, 80.0f, 98},
        {{18}, false, 50.0f, 0},
    };
    for (const Case& c : cases) {
        restart();
        if (!c.passives.empty())
            raceWithPassives(player, "stone", c.passives);
        needsOf(player).food = 50.0f;
        const int item = carried(player, 3);
        if (c.resource) {
            give(item, Item(ItemHelper::kResourceType, 0));
            Value value;
            value.price = 300;
            give(item, value);
        } else {
            give(item, Food(25, ""));
        }
        eat(player, item);
        EXPECT_TRUE(queueOf(player).empty());
        EXPECT_FLOAT_EQ(needsOf(player).food, c.foodAfter) << c.resource;
        EXPECT_EQ(usedUp(player, item), c.message == 98);
        if (c.message == 98) {
            EXPECT_EQ(lastMessage(), "Being eats Bread.");
        } else if (c.message != 0) {
            EXPECT_EQ(lastMessage(), messageText(c.message));
        }
    }
}

TEST_F(EatAndDrink, AnItemNoLongerInTheBackpackIsNotEaten)
{
    const int bread = carried(player, 2);
    give(bread, Food(25, ""));
    // A slot holding 0 is empty. The action still names the bread, so this stands for an item that
    // left the backpack between queueing and eating.
    manager.getComponent<Equipment>(player).backpack[2] = 0;
    needsOf(player).food = 50.0f;
    eat(player, bread);
    EXPECT_TRUE(queueOf(player).empty());
    EXPECT_FLOAT_EQ(needsOf(player).food, 50.0f);
}

TEST_F(EatAndDrink, FoodWithAnAbilityActsOnAnEaterOutOfSight)
{
    const EffectKind kind = static_cast<EffectKind>(1);
    Ability warmth;
    warmth.id = warmth.name = "warmth";
    warmth.animation = "no_such_animation";
    warmth.effects = {AbilityEffect{kind, EffectValue::ofInt(3)}};
    AbilityDatabase::instance().replaceAbilities({{"warmth", warmth}});
    std::vector<int> warmed;
    const EffectHandler saved = AbilityProcessor::modifierHandler(kind);
    // The handler is static and outlives the test, while this one holds a reference to a local
    // list. It has to be replaced before the test ends, or a later call would write to a vector
    // that is gone.
    AbilityProcessor::setModifierHandler(kind, [&warmed](EffectUse& use, EffectKind) {
        warmed.push_back(use.target);
        return true;
    });
    const int eater = spawnRester({10, 10, 0}, 10, 10, 0.0f, 0.0f);
    give<Consumer>(eater).food = 50.0f;
    give<Equipment>(eater);
    const int stew = carried(eater, 0);
    give(stew, Food(10, "warmth"));
    eat(eater, stew);
    AbilityProcessor::setModifierHandler(kind, saved);
    EXPECT_TRUE(manager.animationQueue.empty()) << "nobody sees it";
    // Exactly one entry shows that the ability reaches the eater once, even with no animation
    // queued. Food still rises by its own 10, from 50 to 60.
    EXPECT_EQ(warmed, std::vector<int>{eater});
    EXPECT_FLOAT_EQ(needsOf(eater).food, 60.0f);
    EXPECT_TRUE(usedUp(eater, stew));

    // The player's own meal is shown.
    const int pie = carried(player, 0);
    give(pie, Food(10, "warmth"));
    // This handler records nothing, since only the queued animation matters here. The queue was
    // empty before the pie, so a size of 1 belongs to the player's meal.
    AbilityProcessor::setModifierHandler(kind, [](EffectUse&, EffectKind) { return true; });
    eat(player, pie);
    AbilityProcessor::setModifierHandler(kind, saved);
    EXPECT_EQ(manager.animationQueue.size(), 1u);
}

} // namespace
