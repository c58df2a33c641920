// The definitions the core mod ships all load and spawn, read straight from its files.

#include <algorithm>

#include "Kelvane/log/LogCapture.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/EntityTestSupport.h"
#include "data/json/JsonRead.h"

namespace {

// Reads each file once and keys its definition by "id". If two files share an id, the later path
// in sorted order wins.
std::map<std::string, nlohmann::json> coreDefinitions()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(sourceRoot() / "data" / "mods" / "core_2" / "entities"))
        files.push_back(entry.path());
    // A directory iterator promises no order, so sorting keeps the result the same on each
    // machine.
    std::sort(files.begin(), files.end());
    std::map<std::string, nlohmann::json> definitions;
    for (const std::filesystem::path& file : files) {
        nlohmann::json definition = readJsonFixture(file);
        // The id is copied out first, because the next line moves the definition away.
        const std::string id = readId(definition, "id");
        definitions[id] = std::move(definition);
    }
    return definitions;
}

class CoreDefinitionsTest : public EntityWorld
{
};

TEST_F(CoreDefinitionsTest, EveryCoreDefinitionLoadsAndSpawns)
{
    EntityTemplates::instance().start();
    const std::map<std::string, nlohmann::json> definitions = coreDefinitions();
    // Stops the test when the folder yields too few definitions, since the loop below would pass
    // on an empty map.
    ASSERT_GT(definitions.size(), 200u);
    LogCapture errors;
    database().loadDefinitions(definitions);
    // Equal counts mean that the loader left no definition out.
    EXPECT_EQ(database().definitions().size(), definitions.size()) << errors.text();

    log.region = RegionResources{{}, ""};
    // Each definition is spawned twice at one spot, first with region -1 and then with region 0.
    for (const auto& [id, definition] : definitions) {
        EXPECT_NE(spawn(id, {1, 1, 0}, -1), 0) << id;
        EXPECT_NE(spawn(id, {1, 1, 0}, 0), 0) << id;
    }
    EXPECT_EQ(errors.text().find("Unable to load entity definition"), std::string::npos) << errors.text();
    EXPECT_EQ(errors.text().find("Unable to spawn"), std::string::npos) << errors.text();
    EXPECT_FALSE(database().layerDefinitions().empty());
}

} // namespace
