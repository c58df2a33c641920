#pragma once
// Picks one cell, or several, of a tile sheet by clicking on the sheet's picture; the value is the set
// of cell numbers under one key. A sheet wider than the shown width scrolls with a slider above it.

#include <set>
#include <string>

#include "Kelvane/render/Color.h"
#include "Kelvane/render/TileSheet.h"
#include "Kelvane/widgets/Slider.h"
#include "editors/inputs/BaseEntityInput.h"

class ImageInput : public BaseEntityInput
{
  public:
    Kelvane::TileSheet sheet;
    std::string key;
    std::set<int> selection;
    bool allowMultiple = false;
    int hoveredCell = -1;
    float cellScale = 1.0f;
    float visibleWidth = 0.0f;
    float scrollOffset = 0.0f;
    float clipBottom = -10000.0f;
    float clipTop = 100000.0f;
    Kelvane::Color tint{255, 255, 255, 255};
    // All zero: nothing is drawn behind the sheet.
    Kelvane::Color backgroundColor{0, 0, 0, 0};
    Kelvane::Rect gridRect;
    // The sheet's top at the last draw.
    float gridTop = 0.0f;
    Kelvane::Slider scrollSlider;

    ImageInput(const Kelvane::TileSheet& sheet, std::string key);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    // The value is the object that holds the key.
    void loadJson(const nlohmann::json& object) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;
    bool focusNext(bool& pass) override { return pass; }
    void saveJson(nlohmann::json& object) override;

    void onScrollSliderChanged(int value);
    // How far the sheet reaches past the shown width, in screen pixels; 0 when it fits.
    float overflow() const;

  private:
    float sheetWidth() const;
    float sheetHeight() const;
    int cellCount() const;
    void drawCell(Kelvane::Renderer& renderer, int cell, int image, Kelvane::Color color, float depth);
};
