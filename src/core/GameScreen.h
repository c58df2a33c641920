#pragma once
// Screen 1, where a game is played. It owns no game logic: its input, update and draw run the game
// Manager's systems in their order, it keeps the world and interface cameras, finds what the pointer is
// over, and on leaving saves the whole world and empties it, so no world outlives the screen.

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/util/GridPosition.h"

class GameScreen : public Kelvane::IGameScreen
{
  public:
    void build() override {}
    void destroy() override;
    void onEntry() override;
    void onExit() override;
    void input() override;
    void update(float milliseconds) override;
    void draw() override;

    void loadFonts();
    // The tile under the pointer into the region map's mouseTile, and MouseOvered on the entity drawn
    // there.
    void pickMouseOver();
    // The window pixel (origin top-left) at the middle of a tile: where the pointer picks it.
    glm::vec2 windowPointOfTile(const Kelvane::GridPosition& tile) const;
    void drawInterface();

    Kelvane::Renderer worldRenderer;
    Kelvane::Renderer uiRenderer;
    Kelvane::Camera2D worldCamera;
    Kelvane::Camera2D uiCamera;
    int playerEntity = 1;

  private:
    void markMouseOver();
};
