/*
 * Checks the lines a creature's label gains from the player's passives, and the filling of
 * ::ability, ::liquid and ::action in a text. The fixture makes a player and a creature in its own
 * Manager and points the global playerEntityId at that player; the tests then grant passives or
 * give the creature components and compare the resulting text. Passives, milestones and production
 * actions live in shared databases, so the destructor clears or restores them.
 */
#include "ui/tooltips/CreatureInsight.h"

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/Armor.h"
#include "components/LiquidSource.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Skills.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"

namespace {

// The player learns its passives from one milestone; a creature stands before it.
class CreatureInsight : public testing::Test
{
  protected:
    CreatureInsight()
    {
        manager.registerComponents();
        player = manager.createEntity();
        manager.addComponent(player, Skills{});
        // The insight call takes no player argument, so the global has to name this fixture's
        // player before a label is built.
        playerEntityId = player;
        creature = manager.createEntity();
        manager.addComponent(creature, Actor{});
    }
    ~CreatureInsight() override
    {
        playerEntityId = savedPlayer;
        CharacterDatabase::instance().productionActions = savedActions;
        SkillDatabase::instance().clear();
    }

    // Stores one passive per kind and a milestone whose rewards name those passives by id, then
    // unlocks the milestone for the player. The enum's number goes into each id, so two kinds
    // granted together stay two passives. An empty list still unlocks a milestone, one without
    // rewards.
    void grant(const std::vector<PassivePropertyKind>& kinds)
    {
        Milestone milestone;
        milestone.id = "insight_milestone";
        for (PassivePropertyKind kind : kinds) {
            Passive passive;
            passive.id = "insight_" + std::to_string(static_cast<int>(kind));
            PassiveProperty property;
            property.kind = kind;
            passive.properties.push_back(property);
            SkillDatabase::instance().setPassive(passive);
            MilestoneReward reward;
            reward.passive = passive.id;
            milestone.rewards.push_back(reward);
        }
        SkillDatabase::instance().setMilestone(milestone);
        manager.getComponent<Skills>(player).unlockedMilestones.insert(milestone.id);
    }

    std::vector<std::string> insight(int entity)
    {
        Kelvane::TextLabel label("Wolf", Kelvane::WHITE, 0);
        appendCreatureInsightLines(manager, entity, label);
        return shownLines(label);
    }

    const CardMessages texts;
    Manager manager;
    // Member initialisers run before the constructor's body, so this reads the global before the
    // body overwrites it.
    const int savedPlayer = playerEntityId;
    const std::vector<ProductionAction> savedActions = CharacterDatabase::instance().productionActions;
    int player = 0;
    int creature = 0;
};

TEST_F(CreatureInsight, LinesFollowThePlayersPassives)
{
    Armor armor(0, 20, 20, 20, 20, 20, 20, 20, 20, 0);
    // Acid stands at 0 against the values of 20 given above, and the rows with AnalyzeWeakness
    // expect it as Dmg6.
    armor.acid = 0;
    manager.addComponent(creature, armor);
    const struct
    {
        const char* name;
        std::vector<PassivePropertyKind> passives;
        // The blank line comes once, ahead of the first insight line, and speed precedes weakness.
        // Without passives the label stays just its title.
        std::vector<std::string> lines;
    } cases[] = {
        {"no passive", {}, {"Wolf"}},
        {"speed only, no Moveable", {PassivePropertyKind::AnalyzeSpeed}, {"Wolf", "", "M25: 0.0"}},
        {"weakness only", {PassivePropertyKind::AnalyzeWeakness}, {"Wolf", "", "M629: Dmg6"}},
        {"both", {PassivePropertyKind::AnalyzeSpeed, PassivePropertyKind::AnalyzeWeakness},
         {"Wolf", "", "M25: 0.0", "M629: Dmg6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the stored passives and the player's unlocked milestones go, so a row sees only
        // what it grants itself.
        SkillDatabase::instance().clear();
        manager.getComponent<Skills>(player).unlockedMilestones.clear();
        grant(c.passives);
        EXPECT_EQ(insight(creature), c.lines);
    }
    // The last row's two passives are still in force here, so the missing Actor alone keeps the
    // label bare.
    const int stone = manager.createEntity();
    EXPECT_EQ(insight(stone), (std::vector<std::string>{"Wolf"})) << "no Actor, no insight";

    Kelvane::TextLabel label;
    appendCreatureInsightLines(manager, creature, label);
    EXPECT_EQ(colourOfText(label.text, "Dmg6"), CardMessages::damageColour(6));
}

TEST_F(CreatureInsight, TheSpeedLineShowsTheMovementSpeed)
{
    grant({PassivePropertyKind::AnalyzeSpeed});
    Moveable legs;
    // 1.25 is exact in binary and lies halfway between 1.2 and 1.3; the expected text has the tie
    // going to the even digit.
    legs.speed = 1.25f;
    manager.addComponent(creature, legs);
    const std::vector<std::string> lines = insight(creature);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "M25: 1.2") << "one decimal";
}

TEST_F(CreatureInsight, PlaceholdersAreFilledOnceEach)
{
    AbilityUser user;
    Ability bite;
    bite.name = "Bite [link=webLink@http://x]";
    user.abilities.push_back(bite);
    // Slots hold indices into abilities. Slot 0 points at the only entry, while slot 1 points at
    // index 5, past the end, which makes the default ability's name appear.
    user.slots[0] = 0;
    user.slots[1] = 5;
    manager.addComponent(creature, user);
    // Not copied with the component.
    manager.getComponent<AbilityUser>(creature).defaultAbility.name = "Claw";
    const int pond = manager.createEntity();
    manager.addComponent(pond, LiquidSource(3, 10));
    const int named = manager.createEntity();
    manager.addComponent(named, Name("rock", "Rock", "", "", ""));
    ProductionAction milling;
    milling.id = "insight_mill";
    milling.name = "Milling";
    CharacterDatabase::instance().addProductionAction(milling);
    Action work(30, "Producing");
    work.productionAction = "insight_mill";
    manager.getComponent<Actor>(creature).actionQueue.push_back(work);

    // Runs all three fillers in turn over one copy of the text, so each row also shows that a
    // filler leaves the others' placeholders alone. The ability and action come from the creature,
    // the liquid from the target.
    const auto filled = [&](int slot, std::string text, int target) {
        manager.getComponent<AbilityUser>(creature).selectedSlot = slot;
        fillAbilityPlaceholder(manager, text, creature);
        fillLiquidPlaceholder(manager, text, target);
        fillActionPlaceholder(manager, text, creature);
        return text;
    };
    const struct
    {
        const char* name;
        int slot;
        std::string text;
        int target;
        // Only the first occurrence of a placeholder is replaced, and a bracket in an ability's
        // name comes out doubled so that it isn't read as markup. With slot -1 the placeholder
        // stays, even though the creature has a default ability.
        std::string expected;
    } cases[] = {
        {"two abilities, the first filled and escaped", 0, "::ability then ::ability", 0,
         "Bite [[link=webLink@http://x] then ::ability"},
        {"no slot selected", -1, "Using ::ability", 0, "Using ::ability"},
        {"a slot that lists nothing takes the held ability", 1, "Using ::ability", 0, "Using Claw"},
        {"a liquid source's liquid", -1, "Drinking ::liquid", pond, "Drinking Liquid3"},
        {"a named target without liquid", -1, "Drinking ::liquid", named, "Drinking ::liquid"},
        {"the production action", -1, "Busy ::action and ::action", 0, "Busy Milling and ::action"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filled(c.slot, c.text, c.target), c.expected);
    }
}

} // namespace
