#pragma once
// Component types, invariant checks and a log capture shared by the entity-component tests.

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include "Kelvane/ecs/ECStorage.h"
#include "Kelvane/ecs/Manager.h"
#include "Kelvane/log/Logger.h"

namespace EcsTest {

struct Position
{
    int x = 0;
    int y = 0;
};

struct Velocity
{
    int dx = 0;
};

// Knows its owner, so a check can tell whether components still line up with their ids.
struct Label
{
    int owner = 0;
    std::string text;
    std::vector<int> list;
};

struct Marker
{
};

struct Unregistered
{
};

} // namespace EcsTest

namespace Kelvane {
template <> struct ComponentTypeId<EcsTest::Position> : std::integral_constant<int, 1>
{
};
template <> struct ComponentTypeId<EcsTest::Velocity> : std::integral_constant<int, 2>
{
};
template <> struct ComponentTypeId<EcsTest::Label> : std::integral_constant<int, 3>
{
};
// Id 4 is left free on purpose: a hole in the storage list.
template <> struct ComponentTypeId<EcsTest::Marker> : std::integral_constant<int, 5>
{
};
template <> struct ComponentTypeId<EcsTest::Unregistered> : std::integral_constant<int, 6>
{
};
} // namespace Kelvane

namespace EcsTest {

inline constexpr int kPosition = 1;
inline constexpr int kVelocity = 2;
inline constexpr int kLabel = 3;
inline constexpr int kMarker = 5;

inline void registerTestTypes(Kelvane::Manager& manager)
{
    manager.registerComponentType<Position>();
    manager.registerComponentType<Velocity>();
    manager.registerComponentType<Label>();
    manager.registerComponentType<Marker>();
}

inline Label label(int owner, std::string text = "")
{
    return Label{owner, std::move(text), {owner, owner}};
}

// Every id's slot points back at its position, and no other slot of an allocated page is set.
inline void expectIndexConsistent(const Kelvane::EntitySparseSet& set, bool scanPages = true)
{
    for (std::size_t i = 0; i < set.direct.size(); ++i) {
        ASSERT_TRUE(set.contains(set.direct[i])) << "id " << set.direct[i];
        ASSERT_EQ(set.indexOf(set.direct[i]), static_cast<int>(i)) << "id " << set.direct[i];
    }
    if (!scanPages)
        return;
    std::size_t used = 0;
    for (const auto& page : set.sparse) {
        if (!page)
            continue;
        for (std::size_t slot = 0; slot < Kelvane::EntitySparseSet::kPageSize; ++slot)
            used += page[slot] != -1 ? 1 : 0;
    }
    EXPECT_EQ(used, set.direct.size());
}

// The component list runs parallel to the ids, each component at its owner's position.
inline void expectParallel(const Kelvane::ECStorage<Label>& storage)
{
    ASSERT_EQ(storage.components.size(), storage.direct.size());
    for (std::size_t i = 0; i < storage.direct.size(); ++i)
        ASSERT_EQ(storage.components[i].owner, storage.direct[i]) << "position " << i;
    expectIndexConsistent(storage);
}

inline std::vector<int> owners(const Kelvane::ECStorage<Label>& storage)
{
    std::vector<int> result;
    for (const Label& component : storage.components)
        result.push_back(component.owner);
    return result;
}

// The text of the exception `action` throws; fails the test when it throws none.
template <typename Exception, typename Action> std::string thrownMessage(Action&& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

// Runs the test in a fresh folder (the logger writes under "logs/") and collects what is written
// to "errors.log" meanwhile.
class FolderLogCapture
{
  public:
    FolderLogCapture()
        : previous(std::filesystem::current_path()),
          folder(std::filesystem::temp_directory_path() /
                 ("kelvane_ecs_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        logger = Kelvane::getLogger("errors.log");
        sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(lines);
        sink->set_pattern("[%l] %v");
        logger->sinks().push_back(sink);
    }

    ~FolderLogCapture()
    {
        auto& sinks = logger->sinks();
        std::erase(sinks, sink);
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string text() const { return lines.str(); }

  private:
    std::filesystem::path previous;
    std::filesystem::path folder;
    std::ostringstream lines;
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink;
};

} // namespace EcsTest
