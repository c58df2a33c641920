#pragma once
// Base of the game's systems: an engine system that knows the game Manager it was built for. It adds
// no slot of its own, so which of the engine's four slots a system overrides tells its phases.

#include <type_traits>

#include "Kelvane/ecs/System.h"
#include "data/manager/SystemPhases.h"

class Manager;

class System : public Kelvane::System
{
  public:
    // Not owned; never changes.
    Manager* const manager;

    // The calendar folded `minutes` out of the clock (Manager::advanceCalendar): a clock time the system
    // keeps itself moves back by as much, or it would stay ahead of the clock for ever.
    virtual void foldClock(float minutes) {}

  protected:
    explicit System(Manager& manager) : manager(&manager) {}
};

// The phases a system type acts in: the engine slots it (or a base of its own) overrides. A slot
// inherited unchanged names the engine class as its owner.
template <typename T> constexpr SystemPhases phasesOf()
{
    static_assert(std::is_base_of_v<System, T>);
    SystemPhases phases = SystemPhase::None;
    if constexpr (!std::is_same_v<decltype(&T::update), int (Kelvane::System::*)(float)>)
        phases |= SystemPhase::Update;
    if constexpr (!std::is_same_v<decltype(&T::drawWorld),
                                  void (Kelvane::System::*)(Kelvane::Renderer&, Kelvane::Camera2D&)>)
        phases |= SystemPhase::DrawWorld;
    if constexpr (!std::is_same_v<decltype(&T::drawUI), void (Kelvane::System::*)(Kelvane::Renderer&)>)
        phases |= SystemPhase::DrawUI;
    if constexpr (!std::is_same_v<decltype(&T::input), void (Kelvane::System::*)()>)
        phases |= SystemPhase::Input;
    return phases;
}
