// The character page's choices: the random look and its shared skin and hair colours, the palettes,
// the layers the character gets, and the skills with their gear.

#include "ui/frontend/CharacterBasicInfoScreen.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/util/Random.h"
#include "components/Skills.h"
#include "components/Statistics.h"
#include "data/manager/Manager.h"
#include "data/manager/RegisteredComponents.h"
#include "data/portraits/PortraitDatabase.h"
#include "data/skills/SkillDatabase.h"

namespace {

constexpr Kelvane::Color red(200, 40, 40, 255);
constexpr Kelvane::Color tan(180, 140, 100, 255);
constexpr Kelvane::Color black(10, 10, 10, 255);
constexpr Kelvane::Color brown(90, 60, 30, 255);
constexpr Kelvane::Color blue(30, 30, 200, 255);
constexpr Kelvane::Color white(255, 255, 255, 255);

PortraitPart part(const std::string& name, int cell, std::vector<Kelvane::Color> colours)
{
    PortraitPart made;
    made.name = name;
    made.tileIndex = cell;
    made.colors = std::move(colours);
    made.races = {"pagefolk"};
    return made;
}

// A face without colours, bodies and ears of skin colours, hair and brows, and a clothes top only.
class PortraitPage : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        PortraitDatabase& portraits = PortraitDatabase::instance();
        portraits.addPart(9, part("pagefolk_face", 901, {}));
        portraits.addPart(6, part("pagefolk_body", 902, {red, tan}));
        portraits.addPart(12, part("pagefolk_ears", 903, {blue}));
        portraits.addPart(11, part("pagefolk_hair", 904, {black, brown}));
        portraits.addPart(18, part("pagefolk_brows", 905, {}));
        portraits.addPart(8, part("pagefolk_coat", 906, {blue, red}));
    }

    // Women: a man's hair and beard groups also offer none at all.
    PortraitPage()
    {
        page.raceId = "pagefolk";
        page.sex = 2;
        page.selectCurrentParts();
    }

    CharacterBasicInfoScreen page;
};

TEST_F(PortraitPage, TheFirstSkinAndHairLayersWithColoursColourTheWholePortrait)
{
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        Kelvane::seedRandom(seed);
        page.randomiseAppearance();

        const Kelvane::Color skin = page.layerColours.at(6);
        EXPECT_TRUE(skin == red || skin == tan);
        // The face offers nothing of its own, yet it is drawn in the skin of the body.
        for (int layer : {9, 6, 12, 23, 14, 19})
            EXPECT_EQ(page.layerColours.at(layer), skin) << layer;
        const Kelvane::Color hair = page.layerColours.at(11);
        EXPECT_TRUE(hair == black || hair == brown);
        EXPECT_EQ(page.layerColours.at(18), hair);
        EXPECT_EQ(page.layerColours.at(21), hair);
    }
}

TEST_F(PortraitPage, TheCharacterGetsTheColoursThePreviewShows)
{
    page.randomiseAppearance();
    page.layerColours.erase(8);

    const std::vector<PortraitLayer> layers = page.portraitLayers();

    std::map<int, PortraitLayer> byType;
    for (const PortraitLayer& layer : layers)
        byType[layer.partType] = layer;
    ASSERT_TRUE(byType.contains(8));
    // A layer without a stored colour shows its first offered one, on the character as in the preview.
    EXPECT_EQ(byType.at(8).color, blue);
    EXPECT_EQ(byType.at(8).partName, "pagefolk_coat");
    EXPECT_EQ(byType.at(8).partIndex, 906);
    EXPECT_EQ(byType.at(6).color, page.layerColours.at(6));
}

TEST_F(PortraitPage, APaletteStoresItsColourForTheLayerItCameFrom)
{
    struct Case
    {
        int row;
        Kelvane::Color picked;
        std::vector<int> coloured;
    };
    const std::vector<Case> cases{
        {7, red, {8}},
        {6, tan, {9, 6, 12, 23, 14, 19}},
        {10, brown, {25, 27, 26, 28, 10, 11, 5, 4, 3, 2, 21, 22, 18, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        page.randomiseAppearance();
        page.pickerLayerType = c.row;

        page.pickColour(c.picked);

        EXPECT_EQ(page.pickerLayerType, 0);
        for (int layer : c.coloured)
            EXPECT_EQ(page.layerColours.at(layer), c.picked) << layer;
    }
}

TEST_F(PortraitPage, AWhiteColourDoesNotOverwriteAStoredOneOfAPlainLayer)
{
    page.layerColours.clear();
    page.setLayerColour(blue, 17);
    page.setLayerColour(white, 17);
    page.setLayerColour(white, 24);
    EXPECT_EQ(page.layerColours.at(17), blue);
    EXPECT_EQ(page.layerColours.at(24), white);
}

class SkillChoice : public ::testing::Test
{
  protected:
    SkillChoice()
    {
        SkillDatabase& skills = SkillDatabase::instance();
        for (const char* id : {"pageA", "pageB", "pageC", "pageD"}) {
            Skill skill;
            skill.id = id;
            skill.name = id;
            skills.setSkill(skill);
        }
        Skill gear;
        gear.id = "pageA";
        gear.name = "pageA";
        gear.startLevel = 2;
        gear.statPoints = {3, 5, 9};
        gear.startingGear = {{{"axe", 1}, {"spear", 1}}, {{"rope", 3}}, {{"axe", 1}, {"club", 1}}};
        skills.setSkill(gear);
        manager.registerComponents();
    }

    ~SkillChoice() override { SkillDatabase::instance().clear(); }

    Manager manager;
    CharacterBasicInfoScreen page;
};

TEST_F(SkillChoice, AFourthSkillIsRefusedAndADroppedSkillComesBackWithItsFirstItems)
{
    page.clickSkill("pageA");
    page.chooseGear("pageA", 0, true);
    page.clickSkill("pageB");
    page.clickSkill("pageC");
    page.clickSkill("pageD");
    EXPECT_EQ(page.chosenSkills, (std::set<std::string>{"pageA", "pageB", "pageC"}));
    // An item named by two groups is one choice: swapping it out of one leaves the other without it.
    EXPECT_EQ(page.chosenGear.at("pageA"), (std::set<std::string>{"rope", "spear"}));
    EXPECT_EQ(page.chosenStartingItems(), (std::vector<std::pair<std::string, int>>{{"spear", 1}, {"rope", 3}}));

    page.clickSkill("pageA");
    EXPECT_TRUE(page.chosenGear.at("pageA").empty());
    EXPECT_TRUE(page.chosenStartingItems().empty());
    page.clickSkill("pageA");
    EXPECT_EQ(page.chosenGear.at("pageA"), (std::set<std::string>{"axe", "rope"}));
}

TEST_F(SkillChoice, ChosenSkillsStartFiveLevelsHigherWithTheirStatisticPoints)
{
    const int entity = manager.createEntity();
    manager.addComponent(entity, Skills{});
    manager.addComponent(entity, Statistics{});
    page.clickSkill("pageA");
    page.clickSkill("pageB");

    page.applyStartingSkills(manager, entity);

    const Skills& skills = manager.getComponent<Skills>(entity);
    EXPECT_EQ(skills.levels.at("pageA"), 7);
    EXPECT_EQ(skills.levels.at("pageB"), 5);
    EXPECT_EQ(skills.maxLevels.at("pageA"), 20);
    EXPECT_EQ(skills.levels.count("pageC") == 0 || skills.levels.at("pageC") == 0, true);
    // Levels 3 and 5 of the first skill grant a point each.
    EXPECT_EQ(manager.getComponent<Statistics>(entity).unspentStatPoints, 2);
}

} // namespace
