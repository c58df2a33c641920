/*
 * Checks the entity registry through its own calls and through the component storages below it,
 * which can also be changed directly. Two records have to agree: an entity's entry in
 * manager.entities names the types it holds, and each type's storage holds the ids and the
 * components themselves. The tests make a few entities, apply changes or calls that must be
 * refused, and then compare entries, storage order and component values. The fixture registers the
 * component types before each test body runs, because using a type without a storage throws.
 */
#include "Kelvane/ecs/Manager.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EcsTestSupport.h"

namespace {

using namespace EcsTest;
using Kelvane::Manager;

// Copies the type ids in the entry's own iteration order, so comparing the result with a vector
// checks that order too. An entity without an entry makes at() throw, so tests that expect no
// entry ask entities.contains() instead.
std::vector<int> typesOf(const Manager& manager, int entity)
{
    const auto& set = manager.entities.at(entity);
    return {set.begin(), set.end()};
}

class ManagerTest : public ::testing::Test
{
  protected:
    // GoogleTest builds a new fixture for each TEST_F, so ids, entries and storages do not carry
    // over between tests.
    ManagerTest() { registerTestTypes(manager); }

    // Adds the components in the order listed, with values made from the entity's id, so a test
    // can tell whose component it reads: entity 5 gets Position{5, -5}, Velocity{5} and a Label
    // with the text "e5". A type without a branch here, such as kMarker, is passed over and the
    // entity simply lacks it.
    int entityWith(std::initializer_list<int> types)
    {
        const int entity = manager.createEntity();
        for (int type : types) {
            if (type == kPosition)
                manager.addComponent(entity, Position{entity, -entity});
            if (type == kVelocity)
                manager.addComponent(entity, Velocity{entity});
            if (type == kLabel)
                manager.addComponent(entity, label(entity, "e" + std::to_string(entity)));
        }
        return entity;
    }

    // Requires the four test types to be registered, since it dereferences their storage slots.
    // The Label storage is checked with its component list; the others go through the untyped
    // base, which is why the sizes of the Position and Velocity lists are compared separately
    // below.
    void expectStoragesConsistent()
    {
        expectParallel(manager.getStorage<Label>());
        for (int type : {kPosition, kVelocity, kMarker})
            expectIndexConsistent(*manager.storages[static_cast<std::size_t>(type)]);
        // ASSERT_EQ needs a function returning void and leaves only this helper on failure; the
        // calling test carries on.
        ASSERT_EQ(manager.getStorage<Position>().components.size(), manager.componentCount(kPosition));
        ASSERT_EQ(manager.getStorage<Velocity>().components.size(), manager.componentCount(kVelocity));
    }

    Manager manager;
};

TEST(ManagerIds, CreateEntityCountsOnFromTheLastIdHandedOut)
{
    Manager manager;
    // The counter holds the last id handed out and starts at 1, so the first entity is 2.
    EXPECT_EQ(manager.createEntity(), 2);
    EXPECT_EQ(manager.createEntity(), 3);

    // Registering an id by hand does not move the counter: after 50 is registered the next created
    // id is still 4, not 51.
    manager.registerEntity(50);
    EXPECT_EQ(manager.entityCounter, 3);
    EXPECT_EQ(manager.createEntity(), 4);
}

TEST_F(ManagerTest, CreateEntityKeepsAnEntryMadeByRegisterEntity)
{
    // With the counter at 9, the next created id is 10, which already has an entry holding a
    // Position. Both the repeated registerEntity and createEntity must reuse that entry; replacing
    // it would leave the Position in its storage with no entry naming it.
    manager.entityCounter = 9;
    manager.registerEntity(10);
    manager.addComponent(10, Position{1, 2});
    manager.registerEntity(10);
    EXPECT_EQ(manager.createEntity(), 10);
    EXPECT_EQ(manager.entityCounter, 10);
    EXPECT_EQ(typesOf(manager, 10), std::vector<int>{kPosition});
    EXPECT_TRUE(manager.hasComponent(10, kPosition));
}

TEST_F(ManagerTest, HasComponentAsksTheStorage)
{
    const int entity = entityWith({kPosition});
    struct Case
    {
        int entity;
        int type;
        bool expected;
    };
    // For entity 0 the answer is false before the type matters: types 0 and 99 have no storage,
    // yet nothing is thrown. The next test shows type 0 throwing for an entity that was created.
    // Negative ids and ids far beyond those in use are plain misses as well.
    const Case cases[] = {
        {entity, kPosition, true},
        {entity, kVelocity, false},
        {0, kPosition, false},
        {0, 0, false},
        {0, 99, false},
        {-3, kPosition, false},
        {100000, kPosition, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager.hasComponent(c.entity, c.type), c.expected) << c.entity << ", " << c.type;
    // Looking up 100000 must not add pages to the sparse table. Only the page that holds the one
    // real entity is there.
    EXPECT_EQ(manager.getStorage<Position>().sparse.size(), 1u) << "probing allocates nothing";
}

TEST_F(ManagerTest, TypeIdsWithoutAStorageAreOutOfRange)
{
    const int entity = entityWith({kPosition});
    // Covers the ways a type id can lack a storage: 0 and 4 are empty slots inside the list of
    // six, 6 and 99 lie past its end, and -1 and -2 are negative. Unregistered takes the same path
    // through the templated calls.
    const std::function<void()> uses[] = {
        [&] { manager.hasComponent(entity, 0); },
        [&] { manager.hasComponent(entity, 4); },
        [&] { manager.hasComponent(entity, 6); },
        [&] { manager.hasComponent(entity, -1); },
        [&] { manager.removeComponent(entity, 4); },
        [&] { manager.removeComponent(entity, 99); },
        [&] { manager.clearComponentStorage(0); },
        [&] { manager.getEntities(6); },
        [&] { manager.componentCount(-2); },
        [&] { manager.reserveComponentStorage(4, 10); },
        [&] { manager.shrinkComponentStorage(99); },
        [&] { manager.getStorage<Unregistered>(); },
        [&] { manager.addComponent(entity, Unregistered{}); },
        [&] { manager.view<Position, Unregistered>(); },
    };
    for (std::size_t i = 0; i < std::size(uses); ++i)
        EXPECT_THROW(uses[i](), std::out_of_range) << "use " << i;
    // The refused add of Unregistered must not have written its type into the entry, or the entry
    // would name a component that no storage holds.
    EXPECT_EQ(typesOf(manager, entity), std::vector<int>{kPosition});
    EXPECT_TRUE(manager.hasComponent(entity, kPosition));
}

TEST_F(ManagerTest, AddComponentStoresACopy)
{
    const int a = manager.createEntity();
    Label original = label(a, "first");
    EXPECT_TRUE(manager.addComponent(a, original));
    // Changing the text and the list after the add shows that the stored Label shares neither with
    // the original. Adding a second Label afterwards makes the component list grow, and the first
    // must survive that.
    original.text = "changed";
    original.list.push_back(99);
    const int b = entityWith({kLabel});

    EXPECT_EQ(manager.getComponent<Label>(a).text, "first");
    EXPECT_EQ(manager.getComponent<Label>(a).list, (std::vector<int>{a, a}));
    EXPECT_EQ(manager.getComponent<Label>(b).owner, b);
    EXPECT_EQ(typesOf(manager, a), std::vector<int>{kLabel});
    EXPECT_EQ(manager.componentCount(kLabel), 2u);

    // Removal fills the hole with the last element: b moves from place 1 to place 0, and its
    // component and its index have to move with it.
    manager.removeComponent(a, kLabel);
    EXPECT_EQ(manager.getComponent<Label>(b).owner, b);
    EXPECT_EQ(manager.getStorage<Label>().indexOf(b), 0);
    EXPECT_TRUE(typesOf(manager, a).empty());
    expectStoragesConsistent();
}

// A second add of a type once left the component list one longer than the id list.
TEST_F(ManagerTest, RefusedAddsChangeNothing)
{
    const int entity = entityWith({kLabel});
    const int later = manager.createEntity();
    // The entity already has a Label, so this add throws. Had the refused component stayed in the
    // list, the Label added for later would sit one place too far along and reading later would
    // give "again".
    EXPECT_EQ(thrownMessage<std::exception>([&] { manager.addComponent(entity, label(entity, "again")); }),
              "Entity " + std::to_string(entity) + " already exists in EntitySparseSet!");
    // Here it is the entry that is missing, not the storage. The id must not reach the storage
    // either, which the check below confirms.
    EXPECT_THROW(manager.addComponent(777, label(777)), std::out_of_range) << "no entry for 777";
    EXPECT_FALSE(manager.hasComponent(777, kLabel));

    manager.addComponent(later, label(later, "later"));
    EXPECT_EQ(manager.getComponent<Label>(entity).text, "e" + std::to_string(entity));
    EXPECT_EQ(manager.getComponent<Label>(later).text, "later");
    EXPECT_EQ(typesOf(manager, entity), std::vector<int>{kLabel});
    expectStoragesConsistent();
}

// Removing a type the entity lacks once went to the storage unchecked and disturbed other entities'
// components.
TEST_F(ManagerTest, RemovingATypeTheEntityLacksTouchesNoOneElse)
{
    const int a = entityWith({kLabel, kVelocity});
    const int b = entityWith({kLabel});
    const int c = entityWith({kLabel, kVelocity});
    // Neither of b's removals names a type it holds, so both do nothing, and so does the second
    // removal of a's Label. Only the first removal from a changes a list: Labels a, b, c become c,
    // b as the last entry fills the hole, while Velocity stays a, c.
    manager.removeComponent(b, kVelocity);
    manager.removeComponent(b, kPosition);
    manager.removeComponentIfPresent(b, kVelocity);
    manager.removeComponent(a, kLabel);
    manager.removeComponent(a, kLabel);

    EXPECT_EQ(manager.getEntities(kLabel), (std::vector<int>{c, b}));
    EXPECT_EQ(manager.getEntities(kVelocity), (std::vector<int>{a, c}));
    EXPECT_EQ(manager.getComponent<Velocity>(c).dx, c);
    EXPECT_EQ(typesOf(manager, a), std::vector<int>{kVelocity});
    expectStoragesConsistent();
}

TEST_F(ManagerTest, RemoveComponentOfAnEntityWithoutEntryChangesNothing)
{
    const int kept = entityWith({kLabel});
    // Adding straight to the storage gives 40 a Label but no entry. Removal through the registry
    // looks for the entry before it touches the storage, so it throws for 40, which the storage
    // does hold, just as for 41, which it does not.
    manager.getStorage<Label>().add(40, label(40));
    EXPECT_THROW(manager.removeComponent(40, kLabel), std::out_of_range);
    EXPECT_THROW(manager.removeComponent(41, kLabel), std::out_of_range);
    EXPECT_EQ(manager.getEntities(kLabel), (std::vector<int>{kept, 40}));
    expectStoragesConsistent();
}

TEST_F(ManagerTest, ClearComponentStorageRemovesLastEntityFirst)
{
    // The next id is the counter plus one, so setting it to 4, 8 and 11 yields entities 5, 9 and
    // 12 with gaps in between.
    manager.entityCounter = 4;
    const int five = entityWith({kLabel, kPosition});
    manager.entityCounter = 8;
    const int nine = entityWith({kLabel});
    manager.entityCounter = 11;
    const int twelve = entityWith({kLabel});
    ASSERT_EQ(manager.getEntities(kLabel), (std::vector<int>{five, nine, twelve}));

    manager.clearComponentStorage(kLabel);
    EXPECT_EQ(manager.componentCount(kLabel), 0u);
    EXPECT_TRUE(manager.getStorage<Label>().sparse.empty());
    for (int entity : {five, nine, twelve})
        EXPECT_FALSE(manager.entities.at(entity).contains(kLabel)) << entity;
    EXPECT_EQ(typesOf(manager, five), std::vector<int>{kPosition});

    // An id with no entry stops the clear there; those after it are already gone.
    entityWith({kLabel});
    // The Labels now belong to 13, 40 and 14, in that order. Clearing goes from the back: 14 is
    // removed, 40 has no entry and throws, and 13 is not reached, which leaves two components in a
    // storage that is still consistent.
    manager.getStorage<Label>().add(40, label(40));
    const int last = entityWith({kLabel});
    EXPECT_THROW(manager.clearComponentStorage(kLabel), std::out_of_range);
    EXPECT_FALSE(manager.hasComponent(last, kLabel));
    EXPECT_EQ(manager.componentCount(kLabel), 2u);
    expectStoragesConsistent();
}

TEST_F(ManagerTest, DestroyEntityTakesEveryComponentAndIgnoresUnknownIds)
{
    const int entity = entityWith({kPosition, kLabel});
    const int other = entityWith({kLabel});
    // This Velocity bypasses addComponent, yet destroying the entity has to remove it along with
    // the other two.
    manager.getStorage<Velocity>().add(entity, Velocity{5});

    manager.destroyEntity(entity);
    for (int type : {kPosition, kVelocity, kLabel})
        EXPECT_FALSE(manager.hasComponent(entity, type)) << type;
    EXPECT_FALSE(manager.entities.contains(entity));
    // Destroying an entity twice, or an id that never had an entry, does nothing and does not
    // throw, so callers need not check first.
    manager.destroyEntity(entity);
    manager.destroyEntity(0);
    manager.destroyEntity(12345);
    EXPECT_EQ(manager.getEntities(kLabel), std::vector<int>{other});
    EXPECT_EQ(manager.entities.size(), 1u);
    expectStoragesConsistent();
}

// Destroying many at once must leave every storage in the order destroying them one by one does: what
// walks a storage afterwards (and so a world's history) follows that order.
TEST_F(ManagerTest, DestroyingManyLeavesTheStoragesAsOneByOneDoes)
{
    // Builds the same content in both registries: every entity has a Label, every second one a
    // Position and every third one a Velocity. Each storage therefore has a different length and
    // order to keep, and the Velocities go in directly instead of through addComponent.
    auto populate = [](Manager& m) {
        std::vector<int> made;
        for (int i = 0; i < 12; ++i) {
            const int e = m.createEntity();
            m.addComponent(e, label(e, "e" + std::to_string(e)));
            if (i % 2 == 0)
                m.addComponent(e, Position{e, i});
            if (i % 3 == 0)
                m.getStorage<Velocity>().add(e, Velocity{i});
            made.push_back(e);
        }
        return made;
    };
    const std::vector<int> made = populate(manager);
    Manager oneByOne;
    registerTestTypes(oneByOne);
    populate(oneByOne);
    // Out of order, repeated, and ids that never were: each storage's tail moves into the holes.
    const std::vector<int> doomed{made[1], made[6], made[0], made[6], made[11], 12345, 0, made[4]};
    for (const int id : doomed)
        oneByOne.destroyEntity(id);
    manager.destroyEntities(doomed);

    for (int type : {kPosition, kVelocity, kLabel})
        EXPECT_EQ(manager.getEntities(type), oneByOne.getEntities(type)) << type;
    // Equal id lists do not prove that the components moved along with their ids, so the texts are
    // compared place by place as well.
    const auto& labels = manager.getStorage<Label>().components;
    const auto& expected = oneByOne.getStorage<Label>().components;
    ASSERT_EQ(labels.size(), expected.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i].text, expected[i].text) << i;
    EXPECT_EQ(manager.entities.size(), oneByOne.entities.size());
    for (const int id : made)
        EXPECT_EQ(manager.entities.contains(id), oneByOne.entities.contains(id)) << id;
    expectStoragesConsistent();
}

// A destroy visits only the storages an entity's entry names, so every way a component can reach a
// storage without the registry's add must still show in the entry, or the component outlives its entity.
TEST_F(ManagerTest, ComponentsReachingAStorageDirectlyAreNamedInTheEntryAndDestroyed)
{
    struct Case
    {
        const char* how;
        std::function<int(Manager&)> give; // returns the entity, holding Position, Velocity and Label
    };
    // Each way ends with the entity holding all three types, but gets at least one of them past
    // addComponent. In the merge case both registries hold a Velocity for the same id, and the
    // entry must still name that type just once.
    const std::vector<Case> cases{
        {"added straight to the storages",
         [](Manager& m) {
             const int e = m.createEntity();
             m.addComponent(e, Position{1, 1});
             m.getStorage<Velocity>().add(e, Velocity{2});
             m.getStorage<Label>().add(e, label(e));
             return e;
         }},
        {"merged in from a storage of another registry",
         [](Manager& m) {
             const int e = m.createEntity();
             m.addComponent(e, Position{1, 1});
             m.addComponent(e, Velocity{1});
             Manager other;
             registerTestTypes(other);
             other.registerEntity(e);
             other.addComponent(e, Velocity{2});
             other.addComponent(e, label(e));
             m.getStorage<Velocity>().merge(other.getStorage<Velocity>());
             m.getStorage<Label>().merge(other.getStorage<Label>());
             return e;
         }},
        {"added before the id had an entry, then registered",
         [](Manager& m) {
             m.getStorage<Position>().add(60, Position{1, 1});
             m.getStorage<Label>().add(60, label(60));
             m.registerEntity(60);
             m.getStorage<Velocity>().add(60, Velocity{2});
             return 60;
         }},
        {"added before the id had an entry, then created",
         [](Manager& m) {
             // Works out the id that createEntity is about to hand out, so that the components are
             // in their storages before the entry exists.
             const int next = m.entityCounter + 1;
             m.getStorage<Position>().add(next, Position{1, 1});
             m.getStorage<Velocity>().add(next, Velocity{2});
             m.getStorage<Label>().add(next, label(next));
             EXPECT_EQ(m.createEntity(), next);
             return next;
         }},
        {"left behind by an entry erased on its own, then registered again",
         [](Manager& m) {
             const int e = m.createEntity();
             m.addComponent(e, Position{1, 1});
             m.addComponent(e, Velocity{2});
             m.addComponent(e, label(e));
             // Erasing only the entry leaves the three components in their storages. Registering
             // the id again has to find them and name them in the new entry.
             m.entities.erase(e);
             m.registerEntity(e);
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Manager m;
        registerTestTypes(m);
        // The bystander shares two storages with the tested entity, so a destroy that removes the
        // wrong element shows up in its ids, value or entry.
        const int bystander = m.createEntity();
        m.addComponent(bystander, Velocity{7});
        m.addComponent(bystander, label(bystander));
        m.entityCounter = 20;

        const int entity = c.give(m);
        EXPECT_EQ(typesOf(m, entity), (std::vector<int>{kPosition, kVelocity, kLabel}));
        // A loose component is one whose id has no entry. Each case may create some on the way,
        // but none may be left once the entity has its entry.
        EXPECT_EQ(m.entities.looseComponents(), 0u);

        m.destroyEntity(entity);
        for (int type : {kPosition, kVelocity, kLabel})
            EXPECT_FALSE(m.hasComponent(entity, type)) << type;
        EXPECT_EQ(m.getEntities(kVelocity), std::vector<int>{bystander});
        EXPECT_EQ(m.getEntities(kLabel), std::vector<int>{bystander});
        EXPECT_EQ(m.getComponent<Velocity>(bystander).dx, 7);
        EXPECT_EQ(typesOf(m, bystander), (std::vector<int>{kVelocity, kLabel}));
    }
}

// A storage that empties itself takes its type out of every entry, or a later destroy would visit it
// for nothing and a save would name a component the entity no longer has.
TEST_F(ManagerTest, RemovalsStraightFromAStorageLeaveTheEntry)
{
    const int a = entityWith({kPosition, kLabel});
    const int b = entityWith({kLabel, kVelocity});
    manager.getStorage<Label>().remove(a);
    EXPECT_EQ(typesOf(manager, a), std::vector<int>{kPosition});
    manager.getStorage<Label>().clear();
    EXPECT_EQ(typesOf(manager, b), std::vector<int>{kVelocity});

    // Entity 90 has no entry, so its Position counts as loose. Clearing the storage must drop that
    // record too, or registering 90 afterwards would give it a type it no longer has.
    manager.getStorage<Position>().add(90, Position{});
    EXPECT_EQ(manager.entities.looseComponents(), 1u);
    manager.getStorage<Position>().clear();
    EXPECT_EQ(manager.entities.looseComponents(), 0u);
    manager.registerEntity(90);
    EXPECT_TRUE(typesOf(manager, 90).empty());

    // Entries cleared on their own leave what they named loose until their ids come back.
    const int c = entityWith({kPosition, kVelocity});
    manager.entities.clear();
    // Position and Label were cleared earlier, so a has nothing left and b only its Velocity; c
    // adds two more, which makes three. Registering c takes its two back and leaves one.
    EXPECT_EQ(manager.entities.looseComponents(), 3u) << "b's Velocity and c's two";
    manager.registerEntity(c);
    EXPECT_EQ(typesOf(manager, c), (std::vector<int>{kPosition, kVelocity}));
    EXPECT_EQ(manager.entities.looseComponents(), 1u);
    manager.destroyEntity(c);
    EXPECT_EQ(manager.componentCount(kPosition), 0u);
    EXPECT_EQ(manager.getEntities(kVelocity), std::vector<int>{b});
    expectStoragesConsistent();
}

TEST_F(ManagerTest, ReserveAndShrinkReachTheStorage)
{
    manager.reserveComponentStorage(kLabel, 100);
    EXPECT_GE(manager.getStorage<Label>().components.capacity(), 100u);
    // A negative count is refused with an exception.
    EXPECT_THROW(manager.reserveComponentStorage(kLabel, -1), std::length_error);

    const int entity = entityWith({kLabel});
    manager.removeComponent(entity, kLabel);
    manager.shrinkComponentStorage(kLabel);
    // After shrinking an empty storage, neither the sparse pages nor the component capacity may
    // remain.
    EXPECT_TRUE(manager.getStorage<Label>().sparse.empty());
    EXPECT_EQ(manager.getStorage<Label>().capacity(), 0u);
}

TEST_F(ManagerTest, RegisteringATakenTypeIdIsRefused)
{
    EXPECT_THROW(manager.registerComponentType<Position>(), std::logic_error);
    // The refused registration leaves the list as it was: six slots, with 0 and 4 still empty
    // because no test type uses those ids.
    EXPECT_EQ(manager.storages.size(), 6u);
    EXPECT_EQ(manager.storages[0], nullptr);
    EXPECT_EQ(manager.storages[4], nullptr);
}

// Records its destruction, so the order of teardown can be checked.
class RecordingSystem : public Kelvane::System
{
  public:
    // Keeps a reference to the log, so the log must outlive the system. The tests ensure this by
    // resetting the manager, or closing its scope, while the vector is still alive.
    RecordingSystem(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    ~RecordingSystem() override { log.push_back(name); }

  private:
    std::vector<std::string>& log;
    std::string name;
};

TEST_F(ManagerTest, ResetEmptiesTheRegistryButKeepsTheCounter)
{
    std::vector<std::string> destroyed;
    manager.addSystem(std::make_unique<RecordingSystem>(destroyed, "first"));
    manager.addSystem(std::make_unique<RecordingSystem>(destroyed, "second"));
    const int entity = entityWith({kLabel});

    manager.reset();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(manager.systems.empty());
    // One slot remains after a reset, so every test type id is past the end and throws until the
    // types are registered again.
    EXPECT_EQ(manager.storages.size(), 1u);
    EXPECT_TRUE(manager.entities.empty());
    EXPECT_THROW(manager.getStorage<Label>(), std::out_of_range);
    EXPECT_THROW(manager.hasComponent(entity, kLabel), std::out_of_range);
    EXPECT_THROW(manager.addComponent(entity, label(entity)), std::out_of_range);
    // Ids keep counting across a reset, so an id kept from before it is not handed out again to a
    // new entity.
    EXPECT_EQ(manager.createEntity(), entity + 1);

    // The new storages answer, not what is left of the old ones.
    registerTestTypes(manager);
    EXPECT_FALSE(manager.hasComponent(entity, kLabel));
    const int again = manager.createEntity();
    manager.addComponent(again, Position{7, 8});
    EXPECT_TRUE(manager.hasComponent(again, kPosition));
    EXPECT_EQ(manager.getComponent<Position>(again).y, 8);
}

TEST(ManagerSystems, DestructionGoesFirstToLastAndDefaultsDoNothing)
{
    std::vector<std::string> destroyed;
    {
        Manager manager;
        manager.addSystem(std::make_unique<RecordingSystem>(destroyed, "a"));
        manager.addSystem(std::make_unique<RecordingSystem>(destroyed, "b"));
        ASSERT_EQ(manager.systems.size(), 2u);
        // RecordingSystem overrides only the destructor, so these calls reach the base class:
        // update returns 0 and input has no effect to check.
        for (auto& system : manager.systems) {
            EXPECT_EQ(system->update(16.6f), 0);
            system->input();
        }
        EXPECT_TRUE(destroyed.empty());
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b"}));
}

} // namespace
