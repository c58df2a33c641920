#pragma once
// The fonts tab: the main and secondary font families and six sizes, each with a sample in the chosen
// size, and a button that puts them back to the defaults of the resolution. Every choice is saved at
// once and marks the fonts changed, so the game screen loads them again.

#include <array>
#include <functional>
#include <map>
#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Button.h"
#include "Kelvane/widgets/SelectBox.h"

namespace Kelvane {
class InputManager;
class Renderer;
} // namespace Kelvane

class FontsPanel
{
  public:
    static constexpr int rowCount = 8;

    FontsPanel();

    // Returns whether the pointer is over the reset button.
    bool handleInput(Kelvane::InputManager& input, glm::vec2 pointer);
    void draw(Kelvane::Renderer& renderer, const Kelvane::Rect& content, float depth);
    void resetToDefaults();
    // The name under the id, or the first font's when the id has none.
    std::string fontNameById(int id) const;
    int fontIdByName(const std::string& name) const;
    // A row's change; -1 (a cleared box) changes nothing.
    void choose(int row, int id);

    // Rows top to bottom: main family, secondary family, the five main-font sizes, the secondary bonus.
    std::array<Kelvane::SelectBox, rowCount> boxes;
    Kelvane::Button resetButton;
    std::map<int, std::string> fontNames;
    // The reset also changes the tile size: the settings screen's box follows it.
    std::function<void()> afterReset;

  private:
    void selectCurrent();
    void drawSample(Kelvane::Renderer& renderer, int row, const Kelvane::Rect& content, float depth);
};
