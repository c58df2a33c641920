#pragma once
// The drop-down choice: a single-line input box that opens a list of options below itself while it has
// the focus. When filtering, typed text narrows the list to labels containing it (ignoring case) and
// typing a label exactly selects it; otherwise the box shows the chosen label centred like a button.

#include "Kelvane/widgets/InputBox.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace Kelvane {

using OptionMap = std::map<int, std::string>;
// The chosen id (-1 when the selection is cleared) and the option keys.
using SelectCallback = std::function<void(int, OptionMap)>;

class SelectBox : public InputBox
{
  public:
    bool filtering = true;
    // The options matching the typed text: the list while filtering.
    OptionMap listedOptions;
    OptionMap options;
    // id -> key, filled only by setKeyedOptions.
    OptionMap optionKeys;
    int selectedId = -1;
    // Position in the shown list (ascending ids) of the highlighted option; -1 none.
    int highlighted = -1;
    // The box text at the last filtering; a different text starts a new one.
    std::string filterText;
    int visibleRows = 10;
    Texture listBackground;
    Scroll listScroll;
    float rowPitch = 32.0f;
    float rowHeight = 30.0f;
    // The open list's width, when wider than the box: long labels are read in full there.
    float listWidth = 0.0f;
    // A closed box's label too wide for it stands on one line from the left, cut at the box's edge,
    // instead of wrapping out of the box.
    bool oneLineLabel = false;

    SelectBox();
    SelectBox(const OptionMap& choices, const Rect& rect, const Texture& frame, Color frameTint);
    SelectBox(const std::map<std::string, std::string>& keyedChoices, const Rect& rect, const Texture& frame,
              Color frameTint);

    void setOptions(const OptionMap& choices);
    // Numbers the entries 0, 1, 2 ... in key order; the keys are kept in optionKeys.
    void setKeyedOptions(const std::map<std::string, std::string>& keyedChoices);
    // Closes the list and shows the option's label; -1 or an id that is not an option clears the box.
    void selectById(int id);
    // An empty key clears the box; a key no option has changes nothing.
    void selectByKey(const std::string& key);
    std::string selectedKey() const;
    // The key of the option under the highlight while the list is open.
    std::string highlightedKey() const;
    void filterOptions();

    void setPosition(glm::vec2 point) override;
    void handleInputNoCallback(glm::vec2 pointer) override;
    // Makes the list's scroll bar a copy of the given one.
    void setScroll(const Scroll& newScroll) override;
    // The whole input of the box: list keys and rows, then the text box.
    virtual void handleListInput(glm::vec2 pointer, const SelectCallback& onSelect);
    // Adds the option to listedOptions when it matches filterText.
    virtual void matchesFilter(int id, const std::string& label);
    void draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip) override;

  protected:
    const OptionMap& shownOptions() const { return filtering ? listedOptions : options; }
    void selectHighlighted(const SelectCallback& onSelect);

  private:
    // Bottom edge of the open list: below the box, or above it when it would leave the window.
    float listBottom(float listHeight) const;
    void handleListKeys(const SelectCallback& onSelect);
    void handleRows(glm::vec2 pointer, const SelectCallback& onSelect);
    void drawClosedBox(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip);
    void drawList(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip);
    int scrolledRows() const;
    float listRight() const { return bounds.x() + std::max(bounds.width, listWidth); }
};

// Whether `needle` occurs in `haystack`, letters compared without case (byte by byte).
bool containsIgnoringCase(const std::string& haystack, const std::string& needle);

} // namespace Kelvane
