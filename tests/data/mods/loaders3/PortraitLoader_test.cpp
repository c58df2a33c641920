/*
 * Checks how portrait parts are turned into tile cells and database entries, and how the
 * restrictions file is read, filled in and written back. A test builds a layered-image export with
 * partsFile, writes it and perhaps a restrictions text into a mod folder, runs the loader, then
 * looks at PortraitDatabase, the tile sheets, the log and the restrictions file left on disk. The
 * database is a shared instance, so part names differ from test to test and from round to round.
 * Both input files must be written before load() is called.
 */
#include "data/mods/loaders3/Loaders3TestSupport.h"

#include <string>
#include <vector>

#include "data/portraits/PortraitDatabase.h"

namespace {

using nlohmann::json;

// A layered-image export: `names` become part layers of the group, "-" a layer without opacity.
std::string partsFile(const std::vector<std::string>& names, int width = 520, int height = 260,
                      const std::string& group = "9_Ears")
{
    json layers = json::array();
    for (const std::string& name : names) {
        // Without an opacity the layer is not a part: it gets no index and uses up no cell, which
        // the cell test proves by placing it between two parts.
        if (name == "-")
            layers.push_back({{"name", "guide"}, {"group", group}});
        else
            layers.push_back({{"name", name}, {"group", group}, {"opacity", 255}});
    }
    return json{{"meta", {{"size", {{"w", width}, {"h", height}}}, {"layers", layers}}}}.dump(2);
}

// Searches the lists of all part types and returns copies, so the result stays valid after another
// load. Entries of one type keep their order, which lets a test tell the first restriction from
// the second.
std::vector<PortraitPart> partsNamed(const std::string& name)
{
    std::vector<PortraitPart> found;
    for (const auto& [type, parts] : PortraitDatabase::instance().partsByType) {
        for (const PortraitPart& part : parts) {
            if (part.name == name)
                found.push_back(part);
        }
    }
    return found;
}

} // namespace

class PortraitLoader : public Loaders3Test
{
  protected:
    // May be called several times in one test; parts stored by earlier calls are still in the
    // database then, unless a test uses fresh names.
    void load() { loader.loadPortraits("mod", modFolder("mod")); }
    void writeParts(const std::string& text) { writeModFile("mod", "portraits/portrait_parts.json", text); }
    void writeRestrictions(const std::string& text)
    {
        writeModFile("mod", "portraits/restrictions.json", text);
    }
    std::string restrictions() const { return readModFile("mod", "portraits/restrictions.json"); }
};

// The default 520 x 260 image gives 10 columns and 5 rows, so cells are 52 pixels wide and high.
// Filling starts at the left of the last row, index 4 * 10 = 40.
TEST_F(PortraitLoader, PartsTakeCellsFromTheBottomRowUp)
{
    // Eleven parts are one more than a row holds, which forces the step to the next row up.
    std::vector<std::string> names{"cells_0", "-"};
    for (int i = 1; i < 11; ++i)
        names.push_back("cells_" + std::to_string(i));
    writeParts(partsFile(names));
    load();

    PortraitDatabase& database = PortraitDatabase::instance();
    EXPECT_EQ(database.getPartIndex("cells_0"), 40);
    // The index is 41 and not 42, because the guide layer between the two parts took no cell.
    EXPECT_EQ(database.getPartIndex("cells_1"), 41);
    EXPECT_EQ(database.getPartIndex("cells_9"), 49);
    // Cells 40 to 49 are full, so the eleventh part starts the row above at 3 * 10 = 30.
    EXPECT_EQ(database.getPartIndex("cells_10"), 30);
    EXPECT_EQ(database.getPartIndex("guide"), -1);
    EXPECT_EQ(assets.tileSheets.at(39).columns, 10);
    EXPECT_EQ(assets.tileSheets.at(39).rows, 5);
    EXPECT_TRUE(assets.portraitPartTileSheets.contains("cells_10"));
    ASSERT_EQ(partsNamed("cells_0").size(), 1u);
    EXPECT_EQ(database.partsByType.at(PortraitPartType::ears).back().name, "cells_10");
    // No restrictions file: every part is used freely, and the file is made listing them all.
    EXPECT_EQ(json::parse(restrictions())["restrictions"]["cells_10"], json::array());
    // With no palettes to keep, the new file still has a "colors" key, holding null.
    EXPECT_TRUE(json::parse(restrictions())["colors"].is_null());
}

// Each entry in a part's list makes its own copy of the part. An empty list, or no list at all,
// makes one copy without limits.
TEST_F(PortraitLoader, RestrictionsAddAPartOncePerEntry)
{
    writeParts(
        partsFile({"rs_two", "rs_entities", "rs_palette", "rs_no_palette", "rs_empty", "rs_unlisted"}));
    writeRestrictions(R"({"colors": {"skin": [[300, 20, 30, 7], [1, 2, 3]]}, "restrictions": {
        "rs_two": [{"races": ["elf"]}, {"sex": 2}],
        "rs_entities": [{"entities": [12, 3]}],
        "rs_palette": [{"colors": "skin", "ages": ["adult", "ancient"], "subraces": ["wood"]}],
        "rs_no_palette": [{"colors": "night"}],
        "rs_empty": []}})");
    load();

    const std::vector<PortraitPart> two = partsNamed("rs_two");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].races, (std::set<std::string>{"elf"}));
    // The first entry names no sex, which leaves 0; limits of one entry do not leak into the next.
    EXPECT_EQ(two[0].sex, 0);
    EXPECT_TRUE(two[1].races.empty());
    EXPECT_EQ(two[1].sex, 2);
    EXPECT_EQ(partsNamed("rs_entities").at(0).entities, (std::set<std::string>{"12", "3"}));
    const PortraitPart palette = partsNamed("rs_palette").at(0);
    // A channel wraps at 256, so 300 becomes 300 - 256 = 44. The fourth number, 7, is dropped and
    // alpha is 255.
    EXPECT_EQ(palette.colors, (std::vector<Kelvane::Color>{{44, 20, 30, 255}, {1, 2, 3, 255}}));
    // Two ages are listed, yet only life stage 1 comes out.
    EXPECT_EQ(palette.lifeStages, (std::set<int>{1}));
    EXPECT_EQ(palette.subraces, (std::set<std::string>{"wood"}));
    // Naming a palette that the file does not define is no error; the part loads without colours.
    EXPECT_TRUE(partsNamed("rs_no_palette").at(0).colors.empty());
    EXPECT_EQ(partsNamed("rs_empty").size(), 1u);
    EXPECT_EQ(partsNamed("rs_unlisted").size(), 1u);

    // Written back: numeric entities as sorted texts, the new part with an empty list, palettes kept.
    const std::string text = restrictions();
    EXPECT_EQ(text.back(), '\n');
    const json written = json::parse(text);
    EXPECT_EQ(text, written.dump(4) + "\n");
    // The order is that of texts, not numbers: "12" comes before "3".
    EXPECT_EQ(written["restrictions"]["rs_entities"][0]["entities"], json({"12", "3"}));
    EXPECT_EQ(written["restrictions"]["rs_unlisted"], json::array());
    // The wrap to 44 applies to the loaded colour alone; the file keeps 300 and the fourth number.
    EXPECT_EQ(written["colors"]["skin"][0], json({300, 20, 30, 7}));
    EXPECT_FALSE(loggedErrors()) << logText();
}

TEST_F(PortraitLoader, RestrictionsThatNeedNoChangeAreNotRewritten)
{
    // Key order, two-space indent, the repeated "a" and the missing final newline would all change
    // in a rewrite, so comparing the whole text detects one.
    const std::string original = R"({
  "restrictions": {"same_a": [{"entities": ["b", "a", "a"]}], "same_b": []},
  "colors": null
})";
    writeParts(partsFile({"same_a", "same_b"}));
    writeRestrictions(original);
    load();
    EXPECT_EQ(restrictions(), original);
    EXPECT_EQ(partsNamed("same_a").at(0).entities, (std::set<std::string>{"a", "b"}));
}

TEST_F(PortraitLoader, AMalformedRestrictionStopsThePortraitsAndWritesNothing)
{
    struct Case
    {
        const char* restriction;
        const char* key;
    };
    const std::vector<Case> cases{
        {R"({"sex": "female"})", "sex"},
        {R"({"sex": true})", "sex"},
        {R"({"races": "elf"})", "races"},
        {R"({"entities": [12, "core_2_Hermit"]})", "entities"},
        {R"({"colors": "short"})", "colors.short[0]"},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string before = "bad_before_" + std::to_string(round);
        const std::string broken = "bad_" + std::to_string(round);
        // The increment comes last so that the three names of a round share one number.
        const std::string after = "bad_after_" + std::to_string(round++);
        writeParts(partsFile({before, broken, after}));
        // The two-channel palette is present in every round but is reported only in the last one,
        // where a restriction uses it. Palettes are therefore checked on use.
        const std::string text = std::string(R"({"colors": {"short": [[1, 2]]}, "restrictions": {")") +
                                 broken + R"(": [)" + c.restriction + "]}}";
        writeRestrictions(text);
        load();
        // Parts are stored as they are reached, so the one ahead of the failure stays while the
        // failing one and those behind it are missing.
        EXPECT_EQ(partsNamed(before).size(), 1u) << c.restriction;
        EXPECT_TRUE(partsNamed(broken).empty()) << c.restriction;
        EXPECT_TRUE(partsNamed(after).empty()) << c.restriction;
        EXPECT_EQ(restrictions(), text) << c.restriction;
        EXPECT_TRUE(
            logged("Unable to load portrait parts from file data/mods/mod/portraits/portrait_parts.json"));
        EXPECT_TRUE(logged(std::string("restrictions.") + broken + "[0]." + c.key)) << c.key;
    }
}

TEST_F(PortraitLoader, RestrictionsThatDoNotParseAreNeitherUsedNorOverwritten)
{
    const std::string broken = R"({"restrictions": {"unparsed_a": [{"races": ["elf"]}]}, )";
    writeParts(partsFile({"unparsed_a"}));
    writeRestrictions(broken);
    load();
    // Unlike a missing restrictions file, which frees every part, an unreadable one keeps the part
    // out, so a limited part is not offered to everybody.
    EXPECT_TRUE(partsNamed("unparsed_a").empty());
    EXPECT_EQ(restrictions(), broken);
    EXPECT_TRUE(logged("Unable to load file data/mods/mod/portraits/restrictions.json"));
}

TEST_F(PortraitLoader, ABadImageSizeOrMissingPartsFileLoadsNothing)
{
    loader.loadPortraits("mod", modFolder("mod"));
    EXPECT_TRUE(logged("Missing portrait_parts.json file, nothing to load."));
    EXPECT_FALSE(std::filesystem::exists(modFolder("mod") + "/portraits/restrictions.json"));

    // A 40 x 40 image is smaller than a single 52 pixel cell, so no sheet can be cut from it.
    writeParts(partsFile({"tiny_a"}, 40, 40));
    load();
    EXPECT_TRUE(partsNamed("tiny_a").empty());
    EXPECT_TRUE(logged("meta.size"));
    EXPECT_FALSE(std::filesystem::exists(modFolder("mod") + "/portraits/restrictions.json"));
}
