#pragma once
// The procedural map editor's list of entity spawns: rows of a definition and its density, with an
// add button beside the title, a remove button per row and a scroll bar. The editor reads the pairs
// whenever the change flag is up and clears it.

#include <string>
#include <utility>
#include <vector>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "editors/inputs/BaseEntityInput.h"
#include "editors/inputs/EditorOptions.h"

class EntityConfigInput : public BaseEntityInput
{
  public:
    static constexpr int densityMinimum = 1;
    static constexpr int densityMaximum = 9999;

    Kelvane::SelectBox entityBox;
    Kelvane::IntegerInputBox densityBox;
    // Raised by any change of the entity or the density, a cleared one included.
    bool changed = false;
    // Where the row may show; the list sets it before drawing the row.
    Kelvane::Rect clip;

    explicit EntityConfigInput(const EditorOptions& options);

    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void reset() override;
    // Clipped to the list area of the row's x.
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;

  private:
    const EditorOptions* options;
};

class EntityConfigInputList : public BaseEntityInput
{
  public:
    std::vector<EntityConfigInput> rows;
    std::vector<Kelvane::Rect> removeButtonRects;
    std::vector<bool> removeButtonHovered;
    Kelvane::Rect addButtonRect;
    bool addButtonHovered = false;
    Kelvane::Rect listArea;
    // Raised by a row's change and by a removal; the editor clears it.
    bool changed = false;
    Kelvane::Scroll scroll;
    // Height of the band the rows show in, below the title; 0 for the fixed band of listAreaAt.
    float bandHeight = 0.0f;

    explicit EntityConfigInputList(const EditorOptions& options);

    // Rows take input only while the pointer is over the list area.
    void handleInput(Kelvane::InputManager& input, glm::vec2 pointer) override;
    void reset() override;
    void draw(Kelvane::Renderer& renderer, glm::vec2& position, float depth) override;

    // A row with nothing chosen and an empty density; the change flag stays as it is.
    void addRow();
    void removeRow(std::size_t index);
    // (entity key, density) per row in row order: an empty key when none is chosen, the density held
    // to 1..9999 and 0 for an empty box.
    std::vector<std::pair<std::string, int>> getValues() const;

    // Where rows are shown and take input: a band of the screen fixed in height, at the list's x.
    static Kelvane::Rect listAreaAt(float x);

  private:
    const EditorOptions* options;
};
