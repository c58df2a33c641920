#include "data/manager/Manager.h"

#include <stdexcept>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "components/AbilityUser.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/RestingPlace.h"
#include "components/Resurrector.h"
#include "components/Weapon.h"
#include "components/Weight.h"
#include "data/manager/RegisteredComponents.h"

namespace {

struct StorageSlot
{
    int id;
    const std::type_info& storageType;
};

template <typename T> StorageSlot slotOf(int id)
{
    return {id, typeid(Kelvane::ECStorage<T>)};
}

template <typename... T> bool everyStorageEmpty(const Manager& manager, ComponentTypeList<T...>)
{
    return (manager.getStorage<T>().direct.empty() && ...);
}

} // namespace

TEST(ManagerComponents, EachTypeSitsAtItsFixedId)
{
    Manager manager;
    manager.registerComponents();

    ASSERT_EQ(manager.storages.size(), 75u);
    EXPECT_EQ(manager.storages[0], nullptr);
    // The ids the game and the save files address by number.
    const StorageSlot slots[] = {slotOf<AbilityUser>(1),  slotOf<Effects>(19),      slotOf<Health>(27),
                                 slotOf<Item>(31),        slotOf<Player>(50),       slotOf<Position2D>(51),
                                 slotOf<Resurrector>(56), slotOf<RestingPlace>(57), slotOf<Weapon>(73),
                                 slotOf<Weight>(74)};
    for (const StorageSlot& slot : slots) {
        SCOPED_TRACE(slot.id);
        const auto* storage = manager.storages[static_cast<std::size_t>(slot.id)].get();
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ(typeid(*storage), slot.storageType);
    }
    EXPECT_TRUE(everyStorageEmpty(manager, RegisteredComponents{}));
}

TEST(ManagerComponents, RegisteringTwiceIsRefusedAndChangesNothing)
{
    Manager manager;
    manager.registerComponents();
    const int entity = manager.createEntity();
    manager.addComponent(entity, Health{});

    EXPECT_THROW(manager.registerComponents(), std::logic_error);
    EXPECT_EQ(manager.storages.size(), 75u);
    EXPECT_TRUE(manager.hasComponent(entity, 27));
}

TEST(ManagerComponents, ResetThenRegisterGivesEmptyStoragesAndKeepsTheCounter)
{
    Manager manager;
    manager.registerComponents();
    const int entity = manager.createEntity();
    manager.addComponent(entity, Weight{});
    manager.progressNotices.push_back(ProgressNotice{"Smithing", 2});
    manager.deathCandidates.insert(entity);

    manager.reset();
    manager.registerComponents();

    EXPECT_EQ(manager.storages.size(), 75u);
    EXPECT_EQ(manager.componentCount(74), 0u);
    EXPECT_FALSE(manager.entities.contains(entity));
    EXPECT_EQ(manager.entityCounter, entity);
    EXPECT_EQ(manager.createEntity(), entity + 1);
    // The queues belong to the game, not to the entities: a reset leaves them.
    EXPECT_EQ(manager.progressNotices.size(), 1u);
    EXPECT_EQ(manager.deathCandidates.size(), 1u);
}

TEST(ManagerComponents, AnEditorsOwnManagerSharesNothingWithTheGames)
{
    Manager game;
    Manager editor;
    game.registerComponents();
    editor.registerComponents();

    const int entity = editor.createEntity();
    editor.addComponent(entity, Position2D{{3, 4, 0}, 1});

    EXPECT_TRUE(editor.hasComponent(entity, 51));
    EXPECT_FALSE(game.entities.contains(entity));
    EXPECT_EQ(game.componentCount(51), 0u);
    EXPECT_TRUE(editor.systems.empty());
}

TEST(ManagerInstance, FirstCallRegistersAndLaterCallsReturnTheSameRegistry)
{
    Manager& first = Manager::instance();
    ASSERT_TRUE(first.registered);
    ASSERT_EQ(first.storages.size(), 75u);
    const std::size_t systemCount = first.systems.size();

    Manager& second = Manager::instance();

    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.storages.size(), 75u);
    EXPECT_EQ(second.systems.size(), systemCount);
}
