/*
 * Checks how loadRaceNames turns the name files that races point to into lists, and how randomName
 * draws from those lists. The load takes the file paths from CharacterDatabase, so addRace has to
 * come first. Lists are stored under the path as the race gives it, which lets several races share
 * one.
 */
#include "data/entities/NameLists.h"
#include "data/mods/loaders2/Loaders2TestSupport.h"

using testing::AnyOf;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class RaceNamesLoader : public Loaders2Test
{
  protected:
    void addRace(const std::string& id, const std::string& male, const std::string& female)
    {
        Race race;
        race.id = id;
        race.name = "Race " + id;
        race.maleNamesFile = male;
        race.femaleNamesFile = female;
        CharacterDatabase::instance().setRace(race);
    }
    NameLists lists;
};

TEST_F(RaceNamesLoader, ReadsEachListOnceSkippingEmptyLinesAndLineEndCarriageReturns)
{
    addRace("7", "names/fen_male.txt", "names/fen_female.txt");
    // Race 8 names no male file and shares the female file of race 7, so the two races lead to two
    // lists, not three or four.
    addRace("8", "", "names/fen_female.txt");
    loader.loadRaceNames(lists, loaders2Mod("folk"));
    EXPECT_THAT(lists.lists.at("names/fen_male.txt"), ElementsAre("Ash", "Bram", "Cole"));
    EXPECT_THAT(lists.lists.at("names/fen_female.txt"), ElementsAre("Dara", "Eda"));
    EXPECT_EQ(lists.lists.size(), 2u);
}

TEST_F(RaceNamesLoader, AListWithoutNamesOrAMissingFileKeepsTheEarlierList)
{
    addRace("7", "names/male.txt", "names/female.txt");
    lists.setList("names/male.txt", {"Old"});
    lists.setList("names/female.txt", {"Older"});
    // The male file exists but holds only line ends and a lone carriage return; the female file
    // does not exist. Neither replaces its list, and neither is logged as an error.
    loader.loadRaceNames(lists, writeMod("names/male.txt", "\n\r\n\n"));
    EXPECT_THAT(lists.lists.at("names/male.txt"), ElementsAre("Old"));
    EXPECT_THAT(lists.lists.at("names/female.txt"), ElementsAre("Older"));
    EXPECT_EQ(linesWith("[error]"), 0);
}

TEST_F(RaceNamesLoader, AListNameOutsideTheModFolderIsRefused)
{
    // One path climbs out of the mod with "..", the other is absolute, and each is refused with a
    // message of its own.
    addRace("7", "../../folk/names/fen_male.txt", "/etc/hostname");
    loader.loadRaceNames(lists, loaders2Mod("broken"));
    EXPECT_TRUE(lists.lists.empty());
    EXPECT_EQ(linesWith("Refused the file name"), 2);
}

TEST_F(RaceNamesLoader, RandomNamesComeFromTheRaceListOfTheSex)
{
    addRace("8", "", "names/fen_female.txt");
    loader.loadRaceNames(lists, loaders2Mod("folk"));
    EXPECT_THAT(lists.randomName("8", 2), AnyOf("Dara", "Eda"));
    // With sex 0 the female list is used as well, as it is the only one this race has.
    EXPECT_THAT(lists.randomName("8", 0), AnyOf("Dara", "Eda"));
    // No fall-back to the other list.
    EXPECT_EQ(lists.randomName("8", 1), "");
    // An empty or unknown race id gives an empty name and does not throw.
    EXPECT_EQ(lists.randomName("", 2), "");
    EXPECT_EQ(lists.randomName("nobody", 2), "");
}

} // namespace
