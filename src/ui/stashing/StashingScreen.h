#pragma once
// The stash overlay: what the player and the party carry and what lies around the player on the left,
// the stash of the settlement the player founded on the right, arrows that move one unit or a whole
// row across, and a popup that divides the gold of both sides. It owns the input while Player::state
// is 36; the "Stash" action at the front of the player's queue opens it.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/util/GridPosition.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/Slider.h"
#include "ui/BaseScreen.h"

class SystemFactoryTable;

inline constexpr int kStashingState = 36;

// What the overlay shows of the stash, read once a frame under the registry's shared lock; id 0 when
// the player's region holds no settlement the player founded, and then nothing on the right can move.
struct StashView
{
    int id = 0;
    std::string title;
    std::int64_t gold = 0;
    std::set<unsigned> items;
    std::map<std::string, double> stock;
};

class StashingScreen : public BaseScreen
{
  public:
    explicit StashingScreen(Manager& manager);

    void input() override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void close() override;

    // The moves of the list buttons; each leaves everything as it was when it cannot be done.
    void stashCarriedItem(int owner, int item, bool whole);
    void stashGroundItem(int item, const Kelvane::GridPosition& tile, bool whole);
    void takeStockItem(const std::string& definition, bool whole);
    void takeStashedItem(int item, bool whole);

    // The gold popup: opened on a fresh copy of both amounts, confirmed, or dropped.
    void openExchange();
    void confirmExchange();
    void dropExchange();
    void onGoldSliderChanged(int value);

    // The settlement the player founded in the entity's region; 0 when there is none.
    int ownSettlementOf(int entity) const;
    StashView readStash() const;

    Kelvane::Scroll stockScroll;
    Kelvane::Scroll carriedScroll;
    bool exchangeOpen = false;
    Kelvane::Slider goldSlider;
    std::int64_t playerGold = 0;
    std::int64_t settlementGold = 0;
    // The settlement whose gold the open popup divides.
    int exchangeSettlement = 0;
    // Gold per slider step: sums beyond the slider's range take steps of more than one.
    std::int64_t goldStep = 1;

  private:
    void openFromAction();
    void leave();
    void drawCarriedList(Kelvane::Renderer& renderer, const Kelvane::Rect& list, bool enabled);
    void drawStockList(Kelvane::Renderer& renderer, const Kelvane::Rect& list, const StashView& stash);
    Kelvane::Rect drawWeightBox(Kelvane::Renderer& renderer, const Kelvane::Rect& list);
    void drawExchangeButton(Kelvane::Renderer& renderer, const Kelvane::Rect& panel, const Kelvane::Rect& weightBox,
                            const StashView& stash);
    void drawExchangePopup(Kelvane::Renderer& renderer);
    // One of a row's arrow buttons; true when clicked (the click is consumed and heard).
    bool drawArrowButton(Kelvane::Renderer& renderer, const Kelvane::Rect& button, bool rightList, int arrows,
                         float arrowX, bool enabled, float depth, const Kelvane::Rect& clip);
    float carriedWeightLimit() const;
};

// A box of gold under a list: the amount in the shortfall colour when it is negative.
void drawStashGoldBox(Kelvane::Renderer& renderer, const Kelvane::Rect& list, std::int64_t gold, bool playerSide);

// How many of `wanted` units of `unitWeight` each a load of `carried` can still take under `capacity`:
// all of them when they weigh nothing, none while the load is already above it.
int stashUnitsThatFit(int wanted, float unitWeight, float capacity, float carried);

void installStashingScreen(SystemFactoryTable& table);
