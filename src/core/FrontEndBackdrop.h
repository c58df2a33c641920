#pragma once
// What the loading screen and the start-up need of the front end's shared backdrop (the animated
// picture, logo, version text and footer links). The interface layer installs the real backdrop before
// the game starts; until then a silent one stands in, so the core never depends on the interface.

namespace Kelvane {
class Camera2D;
class InputManager;
class Renderer;
} // namespace Kelvane

class FrontEndBackdrop
{
  public:
    // The backdrop animation wraps here: a whole number of its 1000 ms cycles.
    static constexpr float clockWrapMs = 480000.0f;

    virtual ~FrontEndBackdrop() = default;

    // Adds a step's milliseconds to the animation clock.
    virtual void advanceClock(float milliseconds) = 0;
    virtual void draw(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, Kelvane::InputManager& input,
                      bool suppressTooltips) = 0;
    // Hover and clicks of the footer links, and the background music.
    virtual void handleFooterInput(Kelvane::InputManager& input) = 0;
    // Once per run: asks for the latest released version in the background.
    virtual void startVersionCheck() = 0;
};

// The installed backdrop, or the silent stand-in. Main thread only.
FrontEndBackdrop& frontEndBackdrop();
// `backdrop` must live until the program ends.
void installFrontEndBackdrop(FrontEndBackdrop& backdrop);
