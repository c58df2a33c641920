#pragma once
// A drop-down from which several options are picked; the picks stack below the box as entries, each
// with a mark that removes it. Picked options leave the drop-down list.

#include "Kelvane/render/TileSheet.h"
#include "Kelvane/widgets/SelectBox.h"

#include <functional>
#include <string>
#include <vector>

namespace Kelvane {

using SelectionCallback = std::function<void(std::vector<int>)>;

class MultiSelectBox : public SelectBox
{
  public:
    // Ids of the chosen options, in the order chosen.
    std::vector<int> selection;
    // The chosen labels, one per line; rebuilt when an entry is removed.
    TextLabel summary;
    TileSheet removeSheet;
    int removeTile = -1;
    int removeHoveredTile = -1;
    // Entry whose remove mark is under the pointer; -1 none.
    int hoveredEntry = -1;
    float entryHeight = 28.0f;

    MultiSelectBox();
    MultiSelectBox(const Rect& rect, const Texture& frame, Color frameTint, const OptionMap& choices);
    MultiSelectBox(const Rect& rect, const Texture& frame, Color frameTint,
                   const std::map<std::string, std::string>& keyedChoices);

    // Remove marks first, then the list; a picked option is appended and the box stays open for more.
    void handleInput(glm::vec2 pointer, const SelectionCallback& onChange);
    void handleInputNoCallback(glm::vec2 pointer) override;
    void matchesFilter(int id, const std::string& label) override;
    void draw(Renderer& renderer, float depth, float scale, const Color& color, const Rect& clip) override;

    // These three leave the summary as it is.
    void setSelectedIds(const std::vector<int>& ids);
    void setSelectedKeys(const std::vector<std::string>& keys);
    std::vector<std::string> selectedKeys() const;

    // Where entry k's remove mark is drawn and clicked.
    Rect removeMark(int entry) const;

  private:
    void initSummary();
    bool isSelected(int id) const;
    void handleRemoveMarks(glm::vec2 pointer, const SelectionCallback& onChange);
    void rebuildSummary();
};

} // namespace Kelvane
