/*
 * Checks how Name builds its display name, saves its parts and looks up a definition name while
 * reading. The lookup goes through text sources shared by all Name objects, so a test that needs
 * them installs them before reading. The fixture clears them after each test.
 */
#include "components/Name.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/SaveText.h"

namespace {

class NameTest : public ::testing::Test
{
  protected:
    // Without this, sources set by one test would change the definition names read by the next.
    void TearDown() override { Name::setTextSources({}); }
};

TEST_F(NameTest, FullNameJoinsPrefixNameAndSuffix)
{
    struct Case
    {
        std::string prefix, name, suffix, full;
    };
    // A space goes between the parts, except before a suffix that starts with a comma. A prefix
    // without a name keeps its trailing space.
    const std::vector<Case> cases{
        {"Old", "Bob", ", the Tall", "Old Bob, the Tall"},
        {"Old", "Bob", "the Tall", "Old Bob the Tall"},
        {"", "Bob", "", "Bob"},
        {"Old", "", "", "Old "},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name("", c.name, "", c.prefix, c.suffix).getFullName(), c.full);
}

TEST_F(NameTest, WritesTheCustomNameOnlyWhileInForce)
{
    Name name("goblin", "Grik", "Sneaky", "", "");
    EXPECT_EQ(name.serialize(), "goblin|Grik|||");
    name.hasCustomName = true;
    EXPECT_EQ(name.serialize(), "goblin|Grik|Sneaky||");
}

TEST_F(NameTest, EmptyCustomNamePieceKeepsTheOneInForce)
{
    Name name;
    name.customName = "Sneaky";
    name.hasCustomName = true;
    // An empty third piece means no custom name was saved, so the held one stays in force.
    name.deserialize("|Grik|||");
    EXPECT_EQ(name.customName, "Sneaky");
    EXPECT_TRUE(name.hasCustomName);

    Name fresh;
    fresh.deserialize("|Grik|Bold||");
    EXPECT_EQ(fresh.customName, "Bold");
    EXPECT_TRUE(fresh.hasCustomName);
}

TEST_F(NameTest, DefinitionNameComesFromTheTemplatesOrTheUnknownText)
{
    Name::setTextSources({[](const std::string& id) -> std::optional<std::string> {
                              if (id == "goblin")
                                  return "Goblin";
                              return std::nullopt;
                          },
                          [] { return std::string("Unknown thing"); }});
    EXPECT_EQ(readText<Name>("goblin|Grik|||").definitionName, "Goblin");
    EXPECT_EQ(readText<Name>("wyvern|Vex|||").definitionName, "Unknown thing");

    Name noDefinition;
    noDefinition.definitionName = "kept";
    // With an empty id there is nothing to look up, so the held definition name is kept.
    noDefinition.deserialize("|Vex|||");
    EXPECT_EQ(noDefinition.definitionName, "kept");
}

TEST_F(NameTest, WithoutTextSourcesTheDefinitionNameIsEmpty)
{
    EXPECT_EQ(readText<Name>("goblin|Grik|||").definitionName, "");
}

TEST_F(NameTest, PlayerTypedNamesWithSeparatorsRoundTrip)
{
    Name name("hero", "Bob|the*Great, + & ; co\nline", "Mr. 100%", "", "");
    name.hasCustomName = true;
    const std::string text = name.serialize();
    EXPECT_EQ(text.find_first_of(";\n\r"), std::string::npos);
    // Four separators for five fields: the one typed into the name must have been escaped, or the
    // later pieces would shift.
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 4);
    const Name read = readText<Name>(text);
    EXPECT_EQ(read.name, name.name);
    EXPECT_EQ(read.customName, name.customName);
}

} // namespace
