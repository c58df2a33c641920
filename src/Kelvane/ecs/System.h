#pragma once
// Base of everything that runs per frame. The registry owns systems and calls one slot of each, in
// registration order, per phase; a system overrides only the phases it acts in.

namespace Kelvane {

class Camera2D;
class Renderer;

class System
{
  public:
    System(const System&) = delete;
    System& operator=(const System&) = delete;
    virtual ~System() = default;

    // Once per fixed step; the result is not read by anyone.
    virtual int update(float elapsedMs) { return 0; }
    // Inside the world camera's pass.
    virtual void drawWorld(Renderer& renderer, Camera2D& camera) {}
    virtual void drawUI(Renderer& renderer) {}
    // Once per frame, before drawing.
    virtual void input() {}

  protected:
    System() = default;
};

} // namespace Kelvane
