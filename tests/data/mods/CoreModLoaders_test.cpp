// The core mod's own files through the loaders of animations, abilities, entities, messages, weather,
// amplifiers and stackers, and the entity registry's hand-over: a check of the data and the loaders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ModLoaderTestSupport.h"
#include "data/animations/AnimationBuilder.h"
#include "data/entities/EntityDatabase.h"
#include "data/world/WeatherDatabase.h"

using testing::HasSubstr;
using testing::Not;

TEST_F(ModLoaderTest, TheCoreModLoadsWithoutAnErrorLine)
{
    // Climbs four folders from the loader fixtures to the source root. The ".." parts are resolved
    // in the text alone, without asking the file system.
    const std::string core = (loaderFixture("") / ".." / ".." / ".." / ".." / "data" / "mods" / "core_2")
                                 .lexically_normal()
                                 .string();
    loader.clearAll({"core_2"});
    loader.loadAnimations("core_2", core);
    loader.loadAbilities(core);
    loader.loadEntities("core_2", core);
    loader.loadMessages("core_2", core, true);
    loader.loadWeather("core_2", core);
    loader.loadAbilityAmplifiers("core_2", core);
    loader.loadAbilityStackers("core_2", core);
    // Read before finishLoading, which hands the staged definitions over to the entity registry.
    // The registry must then hold just as many.
    const std::size_t staged = loader.stagedEntities.size();
    loader.finishLoading();

    // Keeps the size comparison from passing on an empty load, where both sides would be 0.
    EXPECT_GT(staged, 100u);
    EXPECT_EQ(EntityDatabase::instance().definitions().size(), staged);
    EXPECT_FALSE(WeatherDatabase::instance().definitions.empty());
    EXPECT_THAT(log.text(), Not(HasSubstr("[error]")));
    EXPECT_THAT(log.text(), Not(HasSubstr("[warning] Not writing"))) << "no core file needs migrating";
}

TEST_F(ModLoaderTest, EveryCoreAnimationPassesItsChecksAndBuildsWithoutAnErrorLine)
{
    const std::filesystem::path core = (sourceRoot() / "data" / "mods" / "core_2").lexically_normal();
    loader.clearAll({"core_2"});
    loader.loadAnimations("core_2", core.string());
    loader.finishLoading();
    const AnimationDefinitions& animations = EntityDatabase::instance().animations();
    // Every entry of the folder is counted, so a stray file, a skipped file or two files with the
    // same id makes the numbers differ.
    const auto files = std::distance(std::filesystem::directory_iterator(core / "animations"),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(static_cast<long>(animations.size()), files);
    for (const auto& [id, definition] : animations) {
        // Each definition is built with the same fixed positions, so one that loads but cannot be
        // built is found too.
        const AbilityAnimation built =
            makeAbilityAnimation(animations, id, {5, 5, 0}, {{8, 6, 0}, {9, 9, 0}, {2, 7, 0}}, 0, 0.0f);
        EXPECT_EQ(built.id, id);
    }
    // Checked after the loop so that it covers lines logged while building as well as while
    // loading.
    EXPECT_THAT(log.text(), Not(HasSubstr("[error]")));
}
