/*
 * Runs the tutorial against real files in a temporary folder and compares its answers with the
 * JSON it writes. A test prepares the values file, builds a Tutorial on it, acts, and parses the
 * file again through savedValues(). Subjects go by number in the calls and by key in the file:
 * welcome is 1, combat 8 and hunger 15.
 */
#include "core/Tutorial.h"

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"

namespace {

// Three subjects of the table and one the table does not know, in a folder of its own.
class TutorialFiles : public testing::Test
{
  protected:
    TutorialFiles()
    {
        // The folder member is built before this body runs, so the relative paths already lie
        // inside it.
        std::filesystem::create_directories("user/data");
        // writeFile() takes the text first and the path second, the reverse of readFile().
        Kelvane::writeFile(R"({"welcome": {"title": "Hello", "description": "Hi ::name"},
                              "combat": {"title": "Fighting", "description": "Hit"},
                              "hunger": {"title": "Food"},
                              "zz_unknown": {"title": "Other", "description": "?"}})",
                           "tutorial.json");
    }

    // Reads from disk on each call, so a test sees what was saved rather than what the object
    // holds.
    nlohmann::json savedValues() const
    {
        std::string text;
        EXPECT_TRUE(Kelvane::readFile(valuesPath, text));
        return nlohmann::json::parse(text);
    }

    TempWorkFolder folder;
    const std::string valuesPath = "user/data/tutorial_values.json";
};

TEST_F(TutorialFiles, AMissingOrBrokenValuesFileStartsAfreshWithEverySubjectUnread)
{
    struct Case
    {
        const char* name;
        const char* values; // nullptr: no file
        bool logged;
    };
    const Case cases[] = {
        {"no file", nullptr, false},
        {"not JSON", "{\"welcome\": tru", true},
        {"not an object", "[1, 2]", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(valuesPath);
        if (c.values)
            Kelvane::writeFile(c.values, valuesPath);
        // Set up before the Tutorial, whose constructor already reads and writes the values file:
        // no load() is called here.
        LogCapture errors;
        Tutorial tutorial("tutorial.json", valuesPath);
        const nlohmann::json values = savedValues();
        // A fresh start saves the active subjects as null; after dismissAll() the same key holds
        // an empty array.
        EXPECT_EQ(values, nlohmann::json::parse(R"({"active_subjects": null, "combat": false, "hunger": false,
                                                  "welcome": false, "zz_unknown": false})"))
            << c.name;
        EXPECT_EQ(errors.text().find("Unable to load tutorial values, resetting.") != std::string::npos,
                  c.logged)
            << c.name;
    }
}

TEST_F(TutorialFiles, AskingMarkingAndDismissingKeepTheFileInStep)
{
    Tutorial tutorial("tutorial.json", valuesPath);
    tutorial.load();
    EXPECT_EQ(tutorial.subjectTitles().at(1), "Hello");
    EXPECT_EQ(tutorial.subjectDescriptions().at(15), "") << "a subject without a description still loads";

    EXPECT_TRUE(tutorial.activateSubject(8, true));
    EXPECT_TRUE(tutorial.activateSubject(1, true));
    // Ids decide the order: combat (8) was asked for first but is saved after welcome (1).
    EXPECT_EQ(savedValues()["active_subjects"], nlohmann::json::array({"welcome", "combat"}));

    // A subject asked for again, or once read, writes nothing.
    std::filesystem::remove(valuesPath);
    // The file was deleted just before, so its absence afterwards shows that the refused call
    // saved nothing.
    EXPECT_FALSE(tutorial.activateSubject(8, true));
    EXPECT_FALSE(std::filesystem::exists(valuesPath));

    tutorial.markRead(8);
    nlohmann::json values = savedValues();
    EXPECT_EQ(values["active_subjects"], nlohmann::json::array({"welcome"}));
    EXPECT_EQ(values["combat"], true);
    std::filesystem::remove(valuesPath);
    // Combat is no longer active, but having been read is enough for a refusal.
    EXPECT_FALSE(tutorial.activateSubject(8, true));
    EXPECT_FALSE(std::filesystem::exists(valuesPath));

    tutorial.dismissAll();
    values = savedValues();
    EXPECT_EQ(values["active_subjects"], nlohmann::json::array());
    for (const char* key : {"welcome", "combat", "hunger", "zz_unknown"})
        EXPECT_EQ(values[key], true) << key << " stays in the file, read";
    EXPECT_TRUE(tutorial.isRead(15));
}

TEST_F(TutorialFiles, SavedProgressComesBackAndUnknownEntriesAreLeftOut)
{
    Kelvane::writeFile(R"({"active_subjects": ["hunger", "no_such", 7, "combat"], "welcome": true,
                           "combat": "yes", "extra_key": true})",
                       valuesPath);
    Tutorial tutorial("tutorial.json", valuesPath);
    tutorial.load();
    // no_such has no id and 7 is not a key, so hunger (15) and combat (8) remain.
    EXPECT_EQ(tutorial.activeSubjects(), (std::set<int>{8, 15}));
    EXPECT_TRUE(tutorial.isRead(1));
    EXPECT_FALSE(tutorial.isRead(8)) << "a flag that is not a boolean counts as unread";
    tutorial.markRead(15);
    const nlohmann::json values = savedValues();
    EXPECT_EQ(values["active_subjects"], nlohmann::json::array({"combat"}));
    // Both keys outside the table share one flag.
    EXPECT_EQ(values["extra_key"], true);
    // zz_unknown was absent from the loaded file; it comes out true because extra_key set the
    // shared flag.
    EXPECT_EQ(values["zz_unknown"], true);
}

// Id 0 stands for no subject. Both 0 and 21, one past aging, give an empty key instead of failing.
TEST(TutorialSubjects, KeysAndIdsMapBothWaysAndOutsidersGetNothing)
{
    EXPECT_EQ(Tutorial::subjectId("welcome"), 1);
    EXPECT_EQ(Tutorial::subjectId("aging"), 20);
    EXPECT_EQ(Tutorial::subjectId("nope"), 0);
    EXPECT_EQ(Tutorial::subjectKey(14), "creating_items");
    EXPECT_EQ(Tutorial::subjectKey(0), "");
    EXPECT_EQ(Tutorial::subjectKey(21), "");
}

} // namespace
