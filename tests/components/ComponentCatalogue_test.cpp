/*
 * Holds the component catalogue to its fixed order, ids, definition keys and ways of saving. The
 * tests walk the table to check its order and collect the types with a given trait, then compare
 * whole sets, so a type gained or lost fails alike. Ids start at 1 and go up to the table's size
 * of 74. The last test ties the id each class carries to the name found under that id.
 */
#include "components/ComponentCatalogue.h"

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "components/Achievements.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Bounty.h"
#include "components/Builder.h"
#include "components/Controlled.h"
#include "components/Crafter.h"
#include "components/ExperienceGainer.h"
#include "components/Fighter.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Relations.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Stamina.h"
#include "components/Statistics.h"
#include "components/Summon.h"
#include "components/Temporary.h"

namespace {

TEST(ComponentCatalogue, OrdersTypesByClassNameExceptResurrector)
{
    // Adding or removing a type means changing this number along with the ids checked below.
    ASSERT_EQ(componentCatalogue.size(), 74u);
    for (std::size_t i = 1; i < componentCatalogue.size(); ++i) {
        const std::string_view before = componentCatalogue[i - 1].className;
        const std::string_view after = componentCatalogue[i].className;
        // By name RestingPlace would come first, but Resurrector holds 56 and RestingPlace 57.
        // Sorting the table outright would swap those two ids, so this pair is checked exactly and
        // the step into Resurrector is left out of the comparison.
        if (before == "Resurrector") {
            EXPECT_EQ(after, "RestingPlace");
        } else if (after != "Resurrector") {
            EXPECT_LT(before, after);
        }
    }
    EXPECT_EQ(findComponentType(56)->className, "Resurrector");
    EXPECT_EQ(findComponentType(57)->className, "RestingPlace");
    EXPECT_EQ(findComponentType(1)->className, "AbilityUser");
    EXPECT_EQ(findComponentType(74)->className, "Weight");
    // Ids 0 and 75 lie just outside the range and must give null, not a neighbouring row.
    EXPECT_EQ(findComponentType(0), nullptr);
    EXPECT_EQ(findComponentType(75), nullptr);
}

TEST(ComponentCatalogue, DefinitionKeysAreUniqueAndMissingOnlyForRuntimeTypes)
{
    std::set<std::string_view> keys;
    std::set<std::string_view> runtimeOnly;
    for (const ComponentTypeInfo& info : componentCatalogue) {
        // An empty key marks a type that definitions cannot name, so it is collected here and kept
        // out of the uniqueness check. Fourteen types have none, leaving 60 keys that must differ;
        // insert reports false in second for a repeat.
        if (info.definitionKey.empty())
            runtimeOnly.insert(info.className);
        else
            EXPECT_TRUE(keys.insert(info.definitionKey).second) << info.definitionKey;
    }
    EXPECT_EQ(runtimeOnly,
              (std::set<std::string_view>{"Achievements", "Builder", "Controlled", "Effects", "InProgress",
                                          "KnownByPlayer", "Member", "MouseOvered", "MoveAnimation",
                                          "Ownership", "Party", "Player", "Shake", "Summon"}));
    EXPECT_EQ(findComponentType(17)->definitionKey, "dialogues");
    EXPECT_EQ(findComponentType(51)->definitionKey, "position_2d");
    // This key belongs under another one, so the row records both: random_top within glyph.
    const ComponentTypeInfo& glyphTop = *findComponentType(26);
    EXPECT_EQ(glyphTop.definitionKey, "random_top");
    EXPECT_EQ(glyphTop.enclosingKey, "glyph");
}

TEST(ComponentCatalogue, ThirteenTypesAreSavedByNameAndMouseOveredNever)
{
    std::set<std::string_view> byName;
    std::set<std::string_view> never;
    for (const ComponentTypeInfo& info : componentCatalogue) {
        // The two kinds exclude each other. With 13 types saved by name and one never, the other
        // 60 have some other kind.
        if (info.saveText == SaveTextKind::NameOnly)
            byName.insert(info.className);
        if (info.saveText == SaveTextKind::None)
            never.insert(info.className);
    }
    EXPECT_EQ(byName, (std::set<std::string_view>{
                          "Actor", "Background", "BlockLight", "Collidable", "Dialogue", "LocationObjective",
                          "MinimapPixel", "MoveAnimation", "Player", "Resource", "Seen", "Shake", "Summon"}));
    EXPECT_EQ(never, (std::set<std::string_view>{"MouseOvered"}));
}

// Looks up the id a class carries and compares the name found there with the one given. The ASSERT
// leaves only this helper when the id is unknown, so the caller still goes on to its remaining
// classes.
template <typename T> void expectTypeId(std::string_view className)
{
    const ComponentTypeInfo* info = findComponentType(Kelvane::componentTypeId<T>);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->className, className);
}

TEST(ComponentCatalogue, ComponentClassesCarryTheirCatalogueIds)
{
    expectTypeId<Achievements>("Achievements");
    expectTypeId<Actor>("Actor");
    expectTypeId<ArtificialIntelligence>("ArtificialIntelligence");
    expectTypeId<Bounty>("Bounty");
    expectTypeId<Builder>("Builder");
    expectTypeId<Controlled>("Controlled");
    expectTypeId<Crafter>("Crafter");
    expectTypeId<ExperienceGainer>("ExperienceGainer");
    expectTypeId<Fighter>("Fighter");
    expectTypeId<Health>("Health");
    expectTypeId<Humanoid>("Humanoid");
    expectTypeId<Member>("Member");
    expectTypeId<Moveable>("Moveable");
    expectTypeId<Name>("Name");
    expectTypeId<Ownership>("Ownership");
    expectTypeId<Party>("Party");
    expectTypeId<Persona>("Persona");
    expectTypeId<Player>("Player");
    expectTypeId<Relations>("Relations");
    expectTypeId<Sight>("Sight");
    expectTypeId<Skills>("Skills");
    expectTypeId<Stamina>("Stamina");
    expectTypeId<Statistics>("Statistics");
    expectTypeId<Summon>("Summon");
    expectTypeId<Temporary>("Temporary");
    // Pins one id as a number, because the name checks above would still pass if the table and the
    // class ids shifted together.
    EXPECT_EQ(Kelvane::componentTypeId<Health>, 27);
}

} // namespace
