// The tutorial's pages name the keys the game binds by default for what they teach, so a new player can
// follow them as written.

#include <algorithm>
#include <cctype>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/Json.h"
#include "SourceTree.h"
#include "systems/input/DefaultKeyBindings.h"

namespace {

std::string tutorialPage(const nlohmann::json& tutorial, const std::string& subject)
{
    return tutorial.at(subject).at("description").get<std::string>();
}

// How a page writes a key: letters in capitals, other names as SDL gives them.
std::string writtenKey(const KeyBinding& binding)
{
    std::string name = binding.keyName;
    if (name.size() == 1)
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

} // namespace

TEST(TutorialTexts, EachPageNamesTheDefaultKeysOfWhatItTeaches)
{
    nlohmann::json tutorial;
    ASSERT_TRUE(Kelvane::readJsonFile(tutorial, (sourceRoot() / "data/tutorial.json").string()));
    const auto binding = [](GameplayKey id) {
        const auto& table = defaultKeyTable();
        const auto found = std::find_if(table.begin(), table.end(), [id](const auto& entry) { return entry.first == id; });
        return found->second;
    };
    struct Case
    {
        const char* subject;
        std::vector<GameplayKey> keys;
    };
    // Move forward, back, left and right, turn left and right; look; pick up; rest and rest until healed.
    const Case cases[] = {{"movement", {1, 2, 3, 4, 5, 6}}, {"looking", {66}}, {"pickup", {33}}, {"stamina", {18, 19}}};
    for (const Case& c : cases) {
        const std::string page = tutorialPage(tutorial, c.subject);
        for (GameplayKey id : c.keys)
            EXPECT_NE(page.find(writtenKey(binding(id))), std::string::npos)
                << c.subject << " does not name " << binding(id).label << " (" << binding(id).keyName << ")";
        EXPECT_EQ(page.find(" key "), std::string::npos) << c.subject << " speaks of a key it does not name";
    }
    EXPECT_NE(tutorialPage(tutorial, "movement").find("keypad"), std::string::npos);
}
