#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Kelvane/util/Random.h"
#include "components/Glyph.h"
#include "data/portraits/PortraitDatabase.h"

namespace {

namespace T = PortraitPartType;

PortraitPart part(const std::string& name, int tile = 0)
{
    PortraitPart made;
    made.name = name;
    made.tileIndex = tile;
    return made;
}

PortraitPart restricted(const std::string& name, int sex, std::set<int> stages = {})
{
    PortraitPart made = part(name);
    made.sex = sex;
    made.lifeStages = std::move(stages);
    return made;
}

PortraitPart colored(const std::string& name, std::vector<Kelvane::Color> colors)
{
    PortraitPart made = part(name);
    made.colors = std::move(colors);
    return made;
}

// The part names of a combination, in type order, as "type:name".
std::string describe(const PortraitCombination& combination)
{
    std::string text;
    for (const auto& [type, held] : combination)
        text += (text.empty() ? "" : " ") + std::to_string(type) + ":" + held.name;
    return "{" + text + "}";
}

std::vector<std::string> listOf(const PortraitDatabase& database, int leadType)
{
    const PortraitSelection& selection =
        database.selections.at(static_cast<std::size_t>(database.currentSelection));
    const auto list = PortraitDatabase::listOfLeadType(leadType);
    std::vector<std::string> combinations;
    for (std::uint64_t n = 0; n < selection.size(list); ++n)
        combinations.push_back(describe(database.partOfType(leadType, n)));
    return combinations;
}

const Kelvane::Color black{0, 0, 0, 255};
const Kelvane::Color skinTone{200, 160, 120, 255};

} // namespace

TEST(PortraitDatabase, AddingAnEqualPartKeepsTheFirstAndItsCell)
{
    PortraitDatabase database;
    database.addPart(T::ears, part("ears_a", 4));
    database.addPart(T::ears, part("ears_a", 9));
    EXPECT_EQ(database.partsByType.at(T::ears).size(), 1u);
    EXPECT_EQ(database.getPartIndex("ears_a"), 4);

    // Other restrictions make another part, and the name then points at the newest cell.
    database.addPart(T::ears, restricted("ears_a", 2));
    EXPECT_EQ(database.partsByType.at(T::ears).size(), 2u);
    EXPECT_EQ(database.getPartIndex("ears_a"), 0);
    EXPECT_EQ(database.getPartIndex("no_such_part"), -1);
}

TEST(PortraitDatabase, PartFitsRaceSubraceSexAndAdulthood)
{
    struct Case
    {
        const char* what;
        PortraitPart part;
        bool fits;
    };
    PortraitPart ofRace = part("r");
    ofRace.races = {"elf"};
    PortraitPart ofOtherRace = part("o");
    ofOtherRace.races = {"dwarf"};
    PortraitPart ofSubrace = part("s");
    ofSubrace.subraces = {"wood"};
    PortraitPart ofEntity = part("e");
    ofEntity.entities = {"core_2_Hermit"};
    const std::vector<Case> cases{
        {"unrestricted", part("u"), true},
        {"own race", ofRace, true},
        {"other race", ofOtherRace, false},
        {"own subrace", ofSubrace, true},
        {"own sex", restricted("f", 2), true},
        {"other sex", restricted("m", 1), false},
        {"adults and elders", restricted("ae", 0, {1, 3}), true},
        {"kids only", restricted("k", 0, {0}), false},
        {"an entity's own portrait", ofEntity, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortraitDatabase::partFits("elf", "wood", 2, c.part), c.fits) << c.what;
}

TEST(PortraitDatabase, HairListCombinesBaseTopAndBackHair)
{
    PortraitDatabase database;
    database.addPart(T::hairBaseShort, part("base"));
    database.addPart(T::hairTopShort, part("top"));
    database.addPart(T::hairBackShort, part("back"));
    database.addPart(T::hairTopMohawk, part("mohawk"));
    database.addPart(T::hairTopFringe, restricted("fringe_for_men", 1));
    database.addPart(T::hairBaseRandom, restricted("random_for_men", 1));

    database.selectParts("elf", "", 2);
    EXPECT_EQ(listOf(database, T::hairBaseShort),
              (std::vector<std::string>{"{28:mohawk}", "{10:base 25:top 28:mohawk}",
                                        "{3:back 10:base 25:top}", "{3:back 10:base 25:top 28:mohawk}"}));

    // Men may go without hair: their list starts with the empty combination.
    database.selectParts("elf", "", 1);
    const std::vector<std::string> men = listOf(database, T::hairBaseShort);
    ASSERT_FALSE(men.empty());
    EXPECT_EQ(men.front(), "{}");
}

TEST(PortraitDatabase, RandomHairTakesTiedBackHairInTheMohawkLayer)
{
    PortraitDatabase database;
    database.addPart(T::hairBaseRandom, part("random"));
    database.addPart(T::hairTopLong, part("long"));
    database.addPart(T::hairBackLong, part("back_long"));
    database.addPart(T::hairBackTied, part("tied"));
    database.addPart(T::hairTopFringe, restricted("fringe_for_men", 1));
    database.addPart(T::hairAdd, restricted("add_for_men", 1));

    database.selectParts("elf", "", 2);
    EXPECT_EQ(listOf(database, T::hairBaseShort),
              (std::vector<std::string>{"{11:random}", "{11:random 26:long 28:tied}",
                                        "{5:back_long 11:random 26:long}",
                                        "{5:back_long 11:random 26:long 28:tied}"}));
}

TEST(PortraitDatabase, PairedListsOfferEachFirstPartAloneAndWithEachSecond)
{
    PortraitDatabase database;
    database.addPart(T::beard, part("beard"));
    database.addPart(T::mustache, part("mustache"));
    database.addPart(T::clothesTop, part("coat"));
    database.addPart(T::clothesBeneath, part("shirt"));
    database.addPart(T::eyes, part("eyes"));
    database.addPart(T::eyesBackground, part("white"));
    database.addPart(T::wrinkles, part("wrinkles"));

    database.selectParts("elf", "", 1);
    EXPECT_EQ(listOf(database, T::beard),
              (std::vector<std::string>{"{}", "{22:mustache}", "{21:beard}", "{21:beard 22:mustache}"}));
    EXPECT_EQ(listOf(database, T::clothesBeneath),
              (std::vector<std::string>{"{7:shirt}", "{8:coat}", "{7:shirt 8:coat}"}));
    EXPECT_EQ(listOf(database, T::eyes), (std::vector<std::string>{"{14:white 17:eyes}"}));
    EXPECT_EQ(listOf(database, T::accessories), (std::vector<std::string>{"{}"}));
    // Types that lead no list give the empty combination.
    EXPECT_TRUE(database.partOfType(T::wrinkles, 0).empty());
}

TEST(PortraitDatabase, SelectionsAreKeptPerKeyAndRebuiltAfterNewParts)
{
    PortraitDatabase database;
    EXPECT_THROW(database.partOfType(T::ears, 0), std::out_of_range);

    database.addPart(T::ears, part("ears_a"));
    database.selectParts("elf", "", 2);
    database.selectParts("dwarf", "", 1);
    ASSERT_EQ(database.selections.size(), 2u);
    database.selectParts("elf", "", 2);
    EXPECT_EQ(database.currentSelection, 0);
    EXPECT_EQ(database.selections.size(), 2u);
    EXPECT_THROW(database.partOfType(T::ears, 1), std::out_of_range);

    // A mod loaded later brings more ears: the elves see them too.
    database.addPart(T::ears, part("ears_b"));
    database.selectParts("elf", "", 2);
    EXPECT_EQ(listOf(database, T::ears), (std::vector<std::string>{"{12:ears_a}", "{12:ears_b}"}));
}

TEST(PortraitDatabase, ManyPartsMakeHugeListsWithoutStoringThem)
{
    PortraitDatabase database;
    const int count = 60;
    for (int i = 0; i < count; ++i) {
        for (int type :
             {T::hairBaseShort, T::hairTopShort, T::hairBackShort, T::hairTopMohawk, T::hairTopFringe})
            database.addPart(type, part(std::to_string(type) + "_" + std::to_string(i)));
    }
    database.selectParts("elf", "", 2);
    const PortraitSelection& selection = database.selections.at(0);
    // Per base hair: each top with each mohawk, fringe and back; each back with each mohawk and fringe.
    const std::uint64_t perBase = count * 3ull * count + count * 2ull * count;
    EXPECT_EQ(selection.size(PortraitSelection::hair), 2ull * count + count * perBase);
    EXPECT_EQ(describe(database.partOfType(T::hairBaseShort, selection.size(PortraitSelection::hair) - 1)),
              "{3:3_59 10:10_59 25:25_59 27:27_59}");
}

TEST(PortraitDatabase, RandomPortraitOfAnEntityIsItsOwnPart)
{
    PortraitDatabase database;
    database.addPart(T::ears, part("ears"));
    PortraitPart hermit = part("hermit_face", 7);
    hermit.entities = {"core_2_Hermit"};
    database.addPart(T::other, hermit);

    const std::vector<PortraitLayer> layers = database.randomPortrait("core_2_Hermit", "elf", "", 1);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0], (PortraitLayer{7, "hermit_face", Kelvane::WHITE, T::other}));

    const std::vector<PortraitLayer> stranger = database.randomPortrait("core_2_Stranger", "elf", "", 1);
    ASSERT_EQ(stranger.size(), 1u);
    EXPECT_EQ(stranger[0].partName, "ears");
}

TEST(PortraitDatabase, RandomPortraitSharesHairAndSkinColours)
{
    PortraitDatabase database;
    database.addPart(T::hairBaseShort, colored("base", {black}));
    database.addPart(T::hairTopShort, part("top"));
    database.addPart(T::hairTopMohawk, colored("mohawk", {black}));
    database.addPart(T::brows, colored("brows", {skinTone}));
    database.addPart(T::baseBody, colored("body", {skinTone}));
    database.addPart(T::baseFace, part("face"));
    database.addPart(T::eyes, colored("eyes", {black}));
    database.addPart(T::eyesBackground, part("eye_white"));
    Kelvane::seedRandom(5);

    for (int draw = 0; draw < 8; ++draw) {
        std::map<std::string, Kelvane::Color> colors;
        for (const PortraitLayer& layer : database.randomPortrait("", "elf", "", 2))
            colors[layer.partName] = layer.color;
        // Every hair layer takes the hair colour, the top without colours of its own too, and the
        // brows follow the hair rather than their own colours.
        for (const char* hair : {"base", "top", "mohawk", "brows"}) {
            if (colors.contains(hair)) {
                EXPECT_EQ(colors.at(hair), black) << hair;
            }
        }
        EXPECT_TRUE(colors.contains("mohawk"));
        EXPECT_EQ(colors.at("face"), skinTone);
        EXPECT_EQ(colors.at("eye_white"), skinTone);
        EXPECT_EQ(colors.at("eyes"), black);
    }
}

TEST(PortraitDatabase, WithoutBodyColoursTheSkinStaysWhite)
{
    PortraitDatabase database;
    database.addPart(T::baseBody, part("body"));
    database.addPart(T::baseFace, part("face"));
    database.addPart(T::nose, part("nose"));
    database.addPart(T::eyes, colored("eyes", {black}));
    database.addPart(T::eyesBackground, colored("eye_white", {black}));

    for (const PortraitLayer& layer : database.randomPortrait("", "elf", "", 1)) {
        if (layer.partName == "eyes")
            EXPECT_EQ(layer.color, black);
        else
            EXPECT_EQ(layer.color, Kelvane::WHITE) << layer.partName;
    }
}

TEST(PortraitDatabase, GlyphsReadPartIndexesFromTheDatabase)
{
    PortraitDatabase& database = PortraitDatabase::instance();
    database.addPart(T::horns, part("portrait_db_test_horns", 12));
    Glyph glyph;
    glyph.deserialize("2|portrait_db_test_horns*1*2*3*30|portrait_db_test_unknown*1*2*3*30");
    ASSERT_EQ(glyph.layers.size(), 2u);
    EXPECT_EQ(glyph.layers[0].partIndex, 12);
    EXPECT_EQ(glyph.layers[1].partIndex, -1);
}
