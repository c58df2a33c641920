#pragma once
// Systems that only record what happens to them, one class per combination of phases the tests use.

#include <memory>
#include <string>
#include <vector>

#include "data/manager/Manager.h"
#include "data/manager/SystemFactoryTable.h"

namespace ManagerTest {

// What every fake system reports, in the order it happened.
struct Journal
{
    std::vector<std::string> lines;
};

class RecordingSystem : public System
{
  public:
    RecordingSystem(Manager& manager, std::string name, Journal* journal)
        : System(manager), name(std::move(name)), journal(journal)
    {
        note("built");
    }
    ~RecordingSystem() override { note("destroyed"); }

    void note(const std::string& what)
    {
        if (journal)
            journal->lines.push_back(name + " " + what);
    }

    std::string name;
    Journal* journal;
};

class UpdatingSystem : public RecordingSystem
{
  public:
    using RecordingSystem::RecordingSystem;
    int update(float) override
    {
        note("update");
        if (onUpdate)
            onUpdate(*this);
        return 0;
    }
    std::function<void(UpdatingSystem&)> onUpdate;
};

class IdleSystem : public RecordingSystem
{
  public:
    using RecordingSystem::RecordingSystem;
};

class WorldDrawingSystem : public RecordingSystem
{
  public:
    using RecordingSystem::RecordingSystem;
    int update(float) override
    {
        note("update");
        return 0;
    }
    void drawWorld(Kelvane::Renderer&, Kelvane::Camera2D&) override { note("drawWorld"); }
};

class OverlaySystem : public RecordingSystem
{
  public:
    using RecordingSystem::RecordingSystem;
    void drawUI(Kelvane::Renderer&) override { note("drawUI"); }
    void input() override { note("input"); }
};

template <typename T> void installFake(SystemFactoryTable& table, const std::string& name, Journal* journal)
{
    table.install<T>(
        name, [name, journal](Manager& manager) { return std::make_unique<T>(manager, name, journal); });
}

} // namespace ManagerTest
