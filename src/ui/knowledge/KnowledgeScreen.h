#pragma once
// The knowledge tab of the in-game menu: what the player has learned of the world. A searchable list
// on the left (page 0 the beings the player knows, page 1 the world's settlements) and the chosen
// entry's page on the right: a being's life, place, relations, skills, recipes and history; a
// settlement's description, history and wanted list, where the player may pay off a bounty.
//
// Drawing reads the world under shared locks. A bounty paid is noted while drawing and applied after,
// under no read lock. History sentences and their heights are kept per selection and wrap width and
// made again when the event log grows, the selection or width changes or the tab is shown again.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Kelvane/render/Rect.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/widgets/Button.h"
#include "Kelvane/widgets/InputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "ui/knowledge/KnowledgeLists.h"
#include "ui/menu/MenuTabScreen.h"

enum class KnowledgePage : int { Beings = 0, Settlements = 1 };

// Sub-pages of the right panel: 0-2 a being's, 3-4 a settlement's.
enum class KnowledgeSubTab : int { Relations = 0, Skills = 1, Recipes = 2, History = 3, Wanted = 4 };

// One dated sentence of a history list, measured at the list's wrap width.
struct KnowledgeHistoryRow
{
    std::string date;
    std::string sentence;
    float height = 0.0f;
};

// What the markers of a settlement's row tell, right to left.
struct SettlementMarkerFacts
{
    bool playerHere = false;
    bool wanted = false;
    bool birthplace = false;
    // The player sees famine (a passive of that effect).
    bool famineSight = false;
    int population = 0;
    long long storedFood = 0;
};

enum class SettlementMarker : int { PlayerHere = 5, Wanted = 9, Birthplace = 6, Famine = 15 };

// The markers that apply, in the order they are placed from the row's right end.
std::vector<SettlementMarker> settlementMarkers(const SettlementMarkerFacts& facts);

class KnowledgeScreen : public MenuTabScreen
{
  public:
    explicit KnowledgeScreen(Manager& manager);
    ~KnowledgeScreen() override;

    void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float scale) override;
    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    void reset() override;
    bool takeEscape() override;
    void setShown(bool shown) override;

    void selectBeing(unsigned entity);
    void selectSettlement(int settlementId);
    void switchPage(KnowledgePage newPage);
    void rebuildBeings(std::string filter);
    void rebuildSettlements(std::string filter);
    void rebuildAllLists();

    unsigned selectedBeing = 0;
    int selectedSettlement = -1;
    bool visible = false;
    bool rebuildFlag = false;
    Kelvane::Rect lastContent;
    Kelvane::Rect leftPanel;
    Kelvane::Rect rightPanel;
    Kelvane::Rect tabStrip;
    Kelvane::Rect searchRect;
    KnowledgePage page = KnowledgePage::Beings;
    Kelvane::Scroll listScroll;
    Kelvane::Scroll rightScroll;
    Kelvane::Scroll historyScroll;
    Kelvane::Scroll subPageScroll;
    Kelvane::InputBox searchBox;
    Kelvane::Button actionButton;
    BeingLists beings;
    std::map<std::string, int> settlements;
    int subTab = 0;
    std::vector<Kelvane::TextLink> links;
    // The list rows drawn in the last frame, top first.
    std::vector<Kelvane::Rect> drawnRows;
    // A bounty the pay button took this frame, applied after drawing; 0 none.
    std::int64_t pendingPayment = 0;
    bool payCardDrawn = false;

    // The sentences of the shown history list, and what they were made for.
    std::vector<KnowledgeHistoryRow> historyRows;

    void drawScrollBars(Kelvane::Renderer& renderer);
    void drawSearchBox(Kelvane::Renderer& renderer);
    void drawPageTabs(Kelvane::Renderer& renderer);
    void drawPageTitle(Kelvane::Renderer& renderer);
    void drawBeingList(Kelvane::Renderer& renderer);
    bool drawBeingRow(Kelvane::Renderer& renderer, const BeingListEntry& entry, int& counter, int first, int rows);
    void drawSelectionTitle(Kelvane::Renderer& renderer);
    void drawBeingPage(Kelvane::Renderer& renderer);
    std::string beingDescription(unsigned entity) const;
    std::string locationLine(int regionIndex) const;
    void drawSubTabButton(Kelvane::Renderer& renderer, int tab, const std::string& label, int slot, glm::vec2 origin);
    void drawRelations(Kelvane::Renderer& renderer, glm::vec2 origin);
    void drawSkills(Kelvane::Renderer& renderer, glm::vec2 origin);
    void drawRecipes(Kelvane::Renderer& renderer, glm::vec2 origin);
    void drawGridFrame(Kelvane::Renderer& renderer, const Kelvane::Rect& area, const std::string& heading);
    void drawSettlementList(Kelvane::Renderer& renderer);
    void drawSettlementPage(Kelvane::Renderer& renderer);
    std::string settlementDescription(int settlementId) const;
    void drawWantedList(Kelvane::Renderer& renderer, const Kelvane::Rect& area);
    void placePayBountyButton(Kelvane::Renderer& renderer, std::int64_t amount, const Kelvane::Rect& card,
                              const Kelvane::Rect& clip);
    void payBounty(std::int64_t amount);
    // The history list of the selection in `area`, scrolled by `scroll`; returns the content height.
    float drawHistoryList(Kelvane::Renderer& renderer, const Kelvane::Rect& area, Kelvane::Scroll& scroll);
    void refreshHistoryRows(Kelvane::Renderer& renderer, float wrapWidth);
    void clickSound();

  private:
    std::size_t historyLogSize = 0;
    long long historyKey = 0;
    float historyWrap = -1.0f;
    bool historyStale = true;
};
