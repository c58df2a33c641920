#pragma once
// Small duties every screen shares: the store's callback pump, the frame clear, and handing SDL's
// pending events to the game.

#include <glm/vec3.hpp>

namespace Kelvane {
class IMainGame;
class Renderer;
} // namespace Kelvane

// While the store client runs: its callbacks every call, and the workshop download progress once per
// 1000 ms of steps.
void pollStore(float milliseconds);

// Clears colour and depth to the front end's near-black, or to `colour`; does nothing without a current
// OpenGL context or on a frame whose passes are not sent.
void clearFrame();
void clearFrame(const glm::vec3& colour);

// Hands every pending SDL event to the game. False when one of them ended the running game.
bool pollEvents(Kelvane::IMainGame& game);

// The timed notices (Kelvane::ToastList) drawn over the screen's interface, so that one raised while a
// world loads is seen on whatever screen the player is on; the renderer is between begin and end.
void drawNotices(Kelvane::Renderer& renderer, float uiScale);

// Drops the renderer's shader program, sprite batch and fonts; the next entry makes them again. Screens
// call it when destroyed, so a restart of the window leaves nothing of the old context behind.
void releaseRenderer(Kelvane::Renderer& renderer);
