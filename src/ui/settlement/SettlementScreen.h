#pragma once
// The settlement tab of the in-game menu: one of the player's settlements, chosen in a select box, as
// five framed panels. Here the player hands the settlement's buildings to families, moves people into,
// out of and between worker places, and tears buildings down or takes them back.
//
// Drawing reads the world under shared locks; a click noted while a panel draws is applied right after
// that panel, under the exclusive locks of what it changes (ui/settlement/SettlementEdits.h).

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Checkbox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "ui/menu/MenuTabScreen.h"
#include "data/history/CaravanRegistry.h"
#include "ui/settlement/BuildingActionPopup.h"
#include "ui/settlement/DestinationChooser.h"

struct SettlementPanel
{
    Kelvane::Rect outer;
    // The list area inside the frame.
    Kelvane::Rect inner;
};

// Mouse buttons are keys of the input state by their SDL number; the left one is Kelvane's.
inline constexpr std::uint32_t kSettlementRightButton = 3;

enum class SettlementPanelId : int { Families = 0, Buildings = 1, Companies = 2, Caravans = 3, Stock = 4 };

class SettlementScreen : public MenuTabScreen
{
  public:
    explicit SettlementScreen(Manager& manager);
    ~SettlementScreen() override;

    void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float scale) override;
    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    void reset() override;
    bool takeEscape() override;

    void buildSettlementSelector();
    void drawPanelFrames(Kelvane::Renderer& renderer);
    void drawNoSettlementNote(Kelvane::Renderer& renderer);
    void drawScrollBars(Kelvane::Renderer& renderer);
    void drawBuildingsPanel(Kelvane::Renderer& renderer);
    void drawFamiliesPanel(Kelvane::Renderer& renderer);
    void drawCaravans(Kelvane::Renderer& renderer);
    void drawStock(Kelvane::Renderer& renderer);
    void drawCompanies(Kelvane::Renderer& renderer);
    // The head beside the select box: the next level's picture as the upgrade button, then the
    // statistic boxes; the picture's place is kept even without an upgrade.
    void drawHead(Kelvane::Renderer& renderer);
    void drawPanelHelp(Kelvane::Renderer& renderer);
    void ensureCaravanCheckbox(unsigned caravanId, float scale, bool checked);
    // The repeat box's change: the pending caravan's flag, or a registered caravan of the player's.
    void caravanRepeatChanged(unsigned caravanId, bool checked);
    // Where the next level's picture goes, beside the select box.
    Kelvane::Rect upgradePictureArea() const;
    // The picked person into the building; a swap first takes the worker out.
    void assignWorker(unsigned buildingId);
    void unassignWorker(unsigned buildingId, int worker);

    // The shown settlement; below 1 none.
    int shownSettlement() const { return settlementSelector.selectedId; }
    SettlementPanel& panel(SettlementPanelId id) { return panels[static_cast<std::size_t>(id)]; }
    Kelvane::Scroll& panelScroll(SettlementPanelId id) { return scrolls[static_cast<std::size_t>(id)]; }

    int pickedPerson = 0;
    std::string pickedStockItem;
    Kelvane::Rect layoutArea;
    std::array<SettlementPanel, 5> panels{};
    Kelvane::SelectBox settlementSelector;
    std::array<Kelvane::Scroll, 5> scrolls{};
    BuildingActionPopup popup;
    // The caravans' destination chooser; while open the panels take no clicks.
    DestinationChooser chooser;
    // The caravan being put together: id 0, never registered until it is sent.
    Caravan pendingCaravan;
    // Repeat boxes by caravan id, 0 the pending caravan's.
    std::map<unsigned, Kelvane::Checkbox> caravanCheckboxes;
    // The boxes the last frame drew: only they take clicks.
    std::set<unsigned> drawnCheckboxes;
    // The road the send button's cost is read from, searched once per pair of regions and not stored.
    struct SendRoute
    {
        int from = -1;
        int to = -1;
        std::vector<int> regions;
    } sendRoute;
    // Cultures whose next level has no picture, told to the log once.
    std::set<std::string> culturesWithoutPicture;
    unsigned selectedBuilding = 0;
    float pulse = 10.0f;
    bool pulseRising = true;

    // Whether the panels may take the pointer: no popup, no chooser.
    bool panelsTakeInput() const { return !popup.open() && !chooser.open; }

  private:
    void drawPanelTitle(Kelvane::Renderer& renderer, SettlementPanelId id, const std::string& title);
    // What an empty panel lacks and how the settlement gets it, wrapped in the panel: under its top
    // edge, or above its bottom one where the panel's first row stands at the top.
    void drawPanelNote(Kelvane::Renderer& renderer, SettlementPanelId id, int message, bool atBottom = false);
    void placePanels(const Kelvane::Rect& area);
};
