#pragma once
// The last page of the player creation: the home settlement among those of the chosen race, and
// optionally a family in it, beside the world map, the settlement's description and the family's
// members and buildings.

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/app/IGameScreen.h"
#include "Kelvane/render/Rect.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/widgets/Scroll.h"

namespace Kelvane {
class IMainGame;
}

class StartingLocationScreen : public Kelvane::IGameScreen
{
  public:
    StartingLocationScreen();

    void build() override {}
    void destroy() override {}
    // The settlement list with its first entry chosen, and that settlement's families.
    void onEntry() override;
    // The chosen family's members become known to the player; the choices stay.
    void onExit() override;
    void input() override;
    void update(float) override {}
    void draw() override {}

    void setGame(Kelvane::IMainGame* owner) { game = owner; }
    void buildSettlementList();
    void buildFamilyList();
    void centreMap();
    void chooseSettlement(int settlementId);
    void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer);
    void draw(Kelvane::Renderer& renderer);

    std::string raceId;
    Kelvane::Rect settlementListRect;
    Kelvane::Rect familyListRect;
    Kelvane::Rect mapRect;
    Kelvane::Rect familyDetailsRect;
    Kelvane::Rect settlementDetailsRect;
    Kelvane::Rect mapViewRect;
    // How much lower than the panels' tops their contents begin, below a tall title (panelTitleDrop).
    float titleDrop = 0.0f;
    Kelvane::Rect lastContent;
    Kelvane::Scroll settlementScroll;
    Kelvane::Scroll familyScroll;
    Kelvane::Scroll familyDetailsScroll;
    glm::vec2 mapOffset{0.0f, 0.0f};
    std::vector<int> settlementIds;
    std::vector<int> familyIds;
    int chosenSettlement = -1;
    int chosenFamily = -1;

  private:
    std::string settlementTitle(int settlementId) const;
    std::string noFamilyText() const;
    void drawSettlementList(Kelvane::Renderer& renderer);
    void drawMap(Kelvane::Renderer& renderer);
    void drawFamilyList(Kelvane::Renderer& renderer);
    void drawSettlementDetails(Kelvane::Renderer& renderer);
    void drawFamilyDetails(Kelvane::Renderer& renderer);

    Kelvane::IMainGame* game = nullptr;
};
