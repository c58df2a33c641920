#pragma once
// The deeds done to other creatures (pickpocketing, robbing, taming, petting), passing walls and
// lighting up, each an action system.

#include <cstdint>

#include "data/manager/System.h"
#include "systems/society/Deeds.h"

class SystemFactoryTable;

class Pickpocketing : public DeedSystem
{
  public:
    explicit Pickpocketing(Manager& manager) : DeedSystem(manager) {}
    int update(float elapsedMs) override;

  private:
    void pickpocket(int actor, const Action& action);
    // The gold the victim, its family or its company loses; 0 when there is none to take.
    std::int64_t takeGold(int target);
};

class Robbing : public DeedSystem
{
  public:
    explicit Robbing(Manager& manager) : DeedSystem(manager) {}
    int update(float elapsedMs) override;

  private:
    void rob(int actor, const Action& action);
};

class Taming : public DeedSystem
{
  public:
    explicit Taming(Manager& manager) : DeedSystem(manager) {}
    int update(float elapsedMs) override;

  private:
    void failTaming(int player, int animal);
    void tame(int player, int animal);
};

class Petting : public DeedSystem
{
  public:
    explicit Petting(Manager& manager) : DeedSystem(manager) {}
    int update(float elapsedMs) override;
};

class PassWall : public DeedSystem
{
  public:
    explicit PassWall(Manager& manager) : DeedSystem(manager) {}
    int update(float elapsedMs) override;

  private:
    void startPassing(int actor, Action& action);
    void finishPassing(int actor, Action& action);
};

class LightUp : public System
{
  public:
    explicit LightUp(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;
};

void installSocietySystems(SystemFactoryTable& table);
