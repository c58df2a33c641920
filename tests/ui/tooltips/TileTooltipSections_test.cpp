/*
 * Checks the functions that append one section each to a creature's card: equipment, occupation,
 * company, current action and active effects. The fixture makes a person named Ida, and lines()
 * hands a label holding just that name to the function under test and returns the visible lines.
 * An expected list of only "Ida" thus means that the section added nothing. Two tests also change
 * the player id, the rarity colours or the company registry, which are shared and have to be put
 * back.
 */
#include "ui/tooltips/TileTooltipSections.h"

#include <gtest/gtest.h>

#include "CardTestSupport.h"
#include "components/Actor.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Stackable.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

class SectionsTest : public testing::Test
{
  protected:
    // Message 483 gets a placeholder because the company line puts a name into it.
    SectionsTest()
    {
        manager.registerComponents();
        texts.db.messages[483] = Kelvane::TextLabel("Member of {}", Kelvane::WHITE, 0);
        person = manager.createEntity();
        manager.addComponent(person, Name("sections_person", "Ida", "", "", ""));
    }
    // Occupation lines depend on this global id, so a test that makes Ida the player must not
    // affect the next one.
    ~SectionsTest() override { playerEntityId = savedPlayer; }

    // Creates a named item entity; a Stackable is attached only for counts above one, so single
    // items also cover the case without that component.
    int item(const std::string& name, int type, int count = 1)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("sections_" + name, name, "", "", ""));
        manager.addComponent(entity, Item(type, 0));
        if (count > 1) {
            Stackable stack;
            stack.count = count;
            manager.addComponent(entity, stack);
        }
        return entity;
    }

    // Starts from a label that already has text, as the sections are added below a name.
    std::vector<std::string> lines(const std::function<void(Kelvane::TextLabel&)>& append)
    {
        Kelvane::TextLabel label("Ida", Kelvane::WHITE, 0);
        append(label);
        return shownLines(label);
    }

    const CardMessages texts;
    Manager manager;
    const int savedPlayer = playerEntityId;
    int person = 0;
};

TEST_F(SectionsTest, EquipmentListsWeaponsAndArmourApartFromTheRest)
{
    // All slots are still empty at this point; the items follow after the first check.
    Equipment equipment;
    manager.addComponent(person, equipment);
    EXPECT_EQ(lines([&](auto& l) { buildEquipmentLines(manager, person, l); }),
              (std::vector<std::string>{"Ida", "M525: ", "M526: "}))
        << "both lines even when empty";

    Equipment& worn = manager.getComponent<Equipment>(person);
    // The right hand is filled first, yet the expected line names the left hand's item first.
    worn.slot(EquipmentSlot::RightHand) = static_cast<std::uint32_t>(item("Axe", 1));
    worn.slot(EquipmentSlot::LeftHand) = static_cast<std::uint32_t>(item("Knife", 3));
    worn.slot(EquipmentSlot::Ammo) = static_cast<std::uint32_t>(item("Arrows", 15, 12));
    EXPECT_EQ(lines([&](auto& l) { buildEquipmentLines(manager, person, l); }),
              (std::vector<std::string>{"Ida", "M525: Knife, Axe", "M526: Arrows x12"}));
    const int rare = item("Crown", 2);
    // Rarity is an index into the colours set below: 2 picks the third, (3, 3, 3).
    manager.getComponent<Item>(rare).rarity = 2;
    AssetRegistry::instance().rarityColors = {Kelvane::Color(1, 1, 1, 255), Kelvane::Color(2, 2, 2, 255),
                                              Kelvane::Color(3, 3, 3, 255)};
    manager.getComponent<Equipment>(person).slot(EquipmentSlot::HeadArmor) = static_cast<std::uint32_t>(rare);
    // Index 9 lies past the three colours and must give the grey default instead of reading
    // outside the list.
    manager.getComponent<Item>(manager.getComponent<Equipment>(person).slot(EquipmentSlot::LeftHand)).rarity = 9;
    Kelvane::TextLabel label;
    buildEquipmentLines(manager, person, label);
    EXPECT_EQ(colourOfText(label.text, "Crown"), Kelvane::Color(3, 3, 3, 255));
    EXPECT_EQ(colourOfText(label.text, "Knife"), Kelvane::Color(200, 200, 200, 255)) << "a rarity past the list";
    AssetRegistry::instance().rarityColors.clear();
}

TEST_F(SectionsTest, OccupationAndCompany)
{
    Persona persona;
    persona.occupation = "Smith";
    manager.addComponent(person, persona);
    EXPECT_EQ(lines([&](auto& l) { appendOccupationLine(manager, person, l); }),
              (std::vector<std::string>{"Ida", "M468: Smith"}));
    // A label without text has no heading whose colour must be kept, unlike the one lines() passes
    // in.
    Kelvane::TextLabel empty("", Kelvane::WHITE, 0);
    appendOccupationLine(manager, person, empty);
    EXPECT_EQ(empty.color, AssetRegistry::instance().getColor(17)) << "an empty label takes the caption's colour";
    EXPECT_EQ(shownText(empty.text), "M468: Smith");
    // Ida stays the player for the rest of the test, so the company line below is also shown to be
    // independent of that.
    playerEntityId = person;
    EXPECT_EQ(lines([&](auto& l) { appendOccupationLine(manager, person, l); }), (std::vector<std::string>{"Ida"}))
        << "never for the player";

    CompanyRegistry& companies = CompanyRegistry::instance();
    unsigned id = 0;
    {
        WorldWriteLock guard(companies.lock);
        // The registry is changed under its write lock, which the closing brace releases before
        // the line is built. The colour markup in the name must be shown as typed.
        id = companies.createCompany("Iron [color=255,0,0]Band").id;
    }
    Member member;
    member.company = id;
    manager.addComponent(person, member);
    EXPECT_EQ(lines([&](auto& l) { appendCompanyLine(manager, person, l); }),
              (std::vector<std::string>{"Ida", "Member of Iron [color=255,0,0]Band"}));
    // The registry is shared, so the company is taken out again, under the lock once more.
    WorldWriteLock guard(companies.lock);
    companies.removeCompany(id);
}

TEST_F(SectionsTest, TheCurrentActionNamesItsTarget)
{
    // "::target" marks where the name of the action's target goes; "Juggling" is deliberately
    // absent so that the fallback text is reached.
    texts.db.actionPlanDescriptions = {{"Chasing", "Chasing ::target"}, {"Idle", "Standing about"}};
    manager.addComponent(person, Actor{});
    const int wolf = manager.createEntity();
    manager.addComponent(wolf, Name("sections_wolf", "Wolf", "", "", ""));
    const struct
    {
        const char* name;
        Action action;
        std::vector<std::string> lines;
    } cases[] = {
        {"a named target", Action(7, "Chasing", wolf), {"Ida", "", "Chasing Wolf"}},
        {"no target: the placeholder goes", Action(7, "Chasing"), {"Ida", "", "Chasing "}},
        {"no placeholder: unchanged", Action(0, "Idle"), {"Ida", "", "Standing about"}},
        {"no description", Action(0, "Juggling"), {"Ida", "", "Doing something mysterious"}},
        {"an action without a name shows nothing", Action(0, ""), {"Ida"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's action is last in the queue and an idle one stands before it: the line must
        // come from the back. For the action without a name it must not fall back to the idle one
        // either.
        manager.getComponent<Actor>(person).actionQueue = {Action(7, "Idle"), c.action};
        EXPECT_EQ(lines([&](auto& l) { appendCurrentActionLine(manager, person, l, true); }), c.lines);
    }
}

TEST_F(SectionsTest, ActiveEffectsAreListedByAbility)
{
    Effects effects;
    // Added out of order, while the expected lines are sorted.
    for (const char* id : {"sections_slow", "sections_burn", "sections_fear"}) {
        ActiveEffect effect;
        effect.ability.id = id;
        // Cuts off the 9 characters of "sections_", leaving names such as "slow".
        effect.ability.name = std::string(id).substr(9);
        effects.activeEffects.push_back(effect);
    }
    manager.addComponent(person, effects);
    EXPECT_EQ(lines([&](auto& l) { appendActiveEffectsLines(manager, person, l); }),
              (std::vector<std::string>{"Ida", "", "M699", "- burn x1", "- fear x1", "- slow x1"}));
}

} // namespace
