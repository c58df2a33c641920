// The per-entity debug log: its file name never leaves the log folder, and nothing is opened while
// debug logging is off.

#include <gtest/gtest.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "components/Name.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"

namespace {

class EntityLogTest : public ::testing::Test
{
  protected:
    void SetUp() override { manager.registerComponents(); }
    void TearDown() override { GlobalSettings::instance().debugEnabled = false; }

    int named(const std::string& prefix, const std::string& name)
    {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Name("def", name, "", prefix, ""));
        return entity;
    }

    Manager manager;
};

TEST_F(EntityLogTest, TheFileNameKeepsOnlyHarmlessCharacters)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{"Old Bren", "Old Bren"},
                                           {"../../etc/passwd", "etcpasswd"},
                                           {"a\\b:c*d?e", "abcde"},
                                           {"tab\there\nnew", "tabherenew"},
                                           {"Ørjan", "Ørjan"}}) {
        const int entity = named("", c.name);
        EXPECT_EQ(entityLogName(manager, entity), "logs/entity_" + std::to_string(entity) + "_" + c.expected + ".log")
            << c.name;
    }
    const int nameless = manager.createEntity();
    EXPECT_EQ(entityLogName(manager, nameless), "logs/entity_" + std::to_string(nameless) + "_.log");

    // A very long name is cut, and never inside a character.
    std::string longName = "x";
    for (int i = 0; i < 40; ++i)
        longName += "é";
    const std::string file = entityLogName(manager, named("", longName));
    const std::size_t start = file.find('_', 12) + 1;
    const std::string kept = file.substr(start, file.size() - start - 4);
    EXPECT_EQ(kept, longName.substr(0, 63)) << file;
}

TEST_F(EntityLogTest, NothingIsSelectedWhileDebugLoggingIsOff)
{
    const int entity = named("Sir", "Bren");
    EXPECT_FALSE(GlobalSettings::instance().debugEnabled) << "off by default";
    EXPECT_FALSE(selectEntityLog(manager, entity));
    GlobalSettings::instance().debugEnabled = true;
    EXPECT_TRUE(selectEntityLog(manager, entity));
}

} // namespace
