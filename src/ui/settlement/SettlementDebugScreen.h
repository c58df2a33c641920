#pragma once
// Tab 6 of the in-game menu, shown only with the debug setting "hidden_d": any settlement of the world
// picked in a selector, with what the world history sees of it: its buildings and their counts, the
// natural resources of its tile, and the food, wealth and military buildings it could build next with
// the maps its stock can pay for. It changes nothing. What it shows is gathered under the registries'
// shared locks when the choice changes, not every frame.

#include <map>
#include <string>
#include <vector>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/SelectBox.h"
#include "data/world/WorldRegion.h"
#include "ui/menu/MenuTabScreen.h"

class SettlementDebugScreen : public MenuTabScreen
{
  public:
    explicit SettlementDebugScreen(Manager& manager);

    void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float scale) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    void reset() override;

    // The narrow left area with the selector, and the wide right one with the report.
    Kelvane::Rect listArea;
    Kelvane::Rect mainArea;
    Kelvane::SelectBox settlementSelect;

    // One list of buildings the settlement could build, as the lines it is shown in.
    struct BuildableList
    {
        std::string title;
        std::vector<std::string> lines;
    };
    // What is shown of the chosen settlement; settlementId 0 while nothing is.
    struct Report
    {
        int settlementId = 0;
        std::string stockKey;
        // Building definition id -> how many the settlement has, in byte-wise order of the ids.
        std::map<std::string, int> buildings;
        std::vector<NamedCount> resources;
        std::vector<BuildableList> lists;
        std::map<std::string, double> stock;
    };
    const Report& report() const { return shown; }

  private:
    void buildSelector();
    // Gathers the report of the chosen settlement; an empty one when it is gone.
    void gather(int settlementId);
    static bool stillThere(int settlementId);
    // Each returns the last cell drawn, or the line it started from when it drew none.
    Kelvane::Rect drawBuildingGrid(Kelvane::Renderer& renderer, glm::vec2 cursor);
    Kelvane::Rect drawResourceGrid(Kelvane::Renderer& renderer, glm::vec2 cursor);
    void drawBuildingList(Kelvane::Renderer& renderer, const BuildableList& list, glm::vec2& cursor);

    Kelvane::Rect content;
    Report shown;
    int gatheredFor = 0;
};
