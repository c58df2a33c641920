/*
 * Gathers the six world locks that booking a death needs, all in exclusive mode, and takes them in
 * one takeAll() once the whole set is known. Both constructors and assertHeld() name the same six
 * in the same order, so a lock added to one belongs in the others too.
 */
#include "data/history/DeathLocks.h"

#include "Kelvane/ecs/Manager.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/world/RegionListLock.h"

DeathLocks::DeathLocks(Kelvane::Manager& manager)
{
    add(CompanyRegistry::instance().lock, LockMode::Exclusive);
    add(FactionRegistry::instance().lock, LockMode::Exclusive);
    add(CaravanRegistry::instance().lock, LockMode::Exclusive);
    add(manager.mutex, LockMode::Exclusive);
    add(regionListLock(), LockMode::Exclusive);
    add(BuildingRegistry::instance().lock, LockMode::Exclusive);
    takeAll();
}

DeathLocks::DeathLocks(Kelvane::Manager& manager, CompanyLockHeld)
{
    // Only checked, not added: the set takes what it is given, and this thread already holds the
    // company lock.
    CompanyRegistry::instance().lock.assertExclusive();
    add(FactionRegistry::instance().lock, LockMode::Exclusive);
    add(CaravanRegistry::instance().lock, LockMode::Exclusive);
    add(manager.mutex, LockMode::Exclusive);
    add(regionListLock(), LockMode::Exclusive);
    add(BuildingRegistry::instance().lock, LockMode::Exclusive);
    takeAll();
}

void DeathLocks::assertHeld(const Kelvane::Manager& manager)
{
    CompanyRegistry::instance().lock.assertExclusive();
    FactionRegistry::instance().lock.assertExclusive();
    CaravanRegistry::instance().lock.assertExclusive();
    manager.mutex.assertExclusive();
    regionListLock().assertExclusive();
    BuildingRegistry::instance().lock.assertExclusive();
}
