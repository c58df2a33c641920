// The gold popup of the stash, the overlay driven by a player's events, and its texts inside their boxes.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "ui/stashing/StashTestSupport.h"

namespace {

using StashExchange = StashTest;

TEST_F(StashExchange, TheSliderDividesTheSumAndOnlyConfirmingWritesIt)
{
    playerEquipment().gold = 120;
    openStash();
    screen->openExchange();
    EXPECT_EQ(screen->goldSlider.minimum, 0);
    EXPECT_EQ(screen->goldSlider.maximum, 150);
    screen->onGoldSliderChanged(100);
    EXPECT_EQ(screen->playerGold, 50);
    EXPECT_EQ(screen->settlementGold, 100);
    screen->dropExchange();
    EXPECT_EQ(playerEquipment().gold, 120);
    EXPECT_EQ(stash().wealth, 30);
    EXPECT_EQ(screen->playerGold, 120);

    screen->openExchange();
    screen->onGoldSliderChanged(100);
    screen->confirmExchange();
    EXPECT_FALSE(screen->exchangeOpen);
    EXPECT_EQ(playerEquipment().gold, 50);
    EXPECT_EQ(stash().wealth, 100);
}

TEST_F(StashExchange, ConfirmingDividesTheGoldBothHoldNow)
{
    struct Case
    {
        const char* what;
        std::int64_t spent;
        std::int64_t player;
        std::int64_t settlement;
    };
    const Case cases[] = {
        {"nothing spent", 0, 50, 100},
        {"some spent in a trade", 40, 10, 100},
        {"more spent than the player's part", 100, 0, 50},
    };
    openStash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        playerEquipment().gold = 120;
        stash().wealth = 30;
        screen->openExchange();
        screen->onGoldSliderChanged(100);
        playerEquipment().gold -= c.spent;
        screen->confirmExchange();
        EXPECT_EQ(playerEquipment().gold, c.player);
        EXPECT_EQ(stash().wealth, c.settlement);
    }
}

TEST_F(StashExchange, AHugeSumIsDividedInStepsThatKeepItExact)
{
    const std::int64_t sum = std::int64_t{1} << 40;
    playerEquipment().gold = sum - 1000;
    stash().wealth = 1000;
    openStash();
    screen->openExchange();
    ASSERT_GT(screen->goldSlider.maximum, 0);
    const std::int64_t step = screen->goldStep;
    EXPECT_EQ(step, (sum + 2147483646) / 2147483647);
    for (const int value : {0, 1, screen->goldSlider.maximum / 2, screen->goldSlider.maximum}) {
        SCOPED_TRACE(value);
        screen->onGoldSliderChanged(value);
        EXPECT_EQ(screen->playerGold + screen->settlementGold, sum);
        EXPECT_EQ(screen->settlementGold, std::min(sum, static_cast<std::int64_t>(value) * step));
    }
    screen->confirmExchange();
    EXPECT_EQ(stash().wealth, sum);
    EXPECT_EQ(playerEquipment().gold, 0);
}

TEST_F(StashExchange, APopupLeftOpenStartsAfreshAtAnotherSettlement)
{
    playerEquipment().gold = 120;
    openStash();
    screen->openExchange();
    screen->onGoldSliderChanged(150);
    screen->close();
    EXPECT_TRUE(screen->exchangeOpen);
    {
        WorldWriteLock guard(FactionRegistry::instance().lock);
        FactionRegistry::instance().settlements.at(otherSettlementId).playerFounded = true;
    }
    manager.getComponent<Position2D>(player).region = 1;
    openStash();
    EXPECT_TRUE(screen->exchangeOpen);
    EXPECT_EQ(screen->exchangeSettlement, otherSettlementId);
    EXPECT_EQ(screen->playerGold, 120);
    EXPECT_EQ(screen->settlementGold, 10);
    screen->confirmExchange();
    EXPECT_EQ(stash().wealth, 30);
    EXPECT_EQ(playerEquipment().gold + FactionRegistry::instance().settlements.at(otherSettlementId).wealth, 130);
}

// ---- Driven by events ---------------------------------------------------------------------------------

class StashDriven : public StashTest
{
  protected:
    // A quad of a picture or sheet texture drawn at that depth, or up to `above` over it, in the last frame.
    Kelvane::Rect drawnAt(std::uint32_t texture, float depth, std::size_t index = 0, float above = 0.0f)
    {
        const std::vector<Kelvane::QueuedQuad> quads = quadsIn(texture, depth - 0.001f, depth + above + 0.001f);
        EXPECT_GT(quads.size(), index);
        return quads.size() > index ? quads[index].destination : Kelvane::Rect();
    }

    struct GoldPopup
    {
        Kelvane::Rect exchangeButton;
        Kelvane::Rect track;
    };

    // The player of 120 gold opens the stash's gold popup by its button and drags the knob past the
    // track's end: all the gold to the settlement, not yet confirmed.
    GoldPopup dragAllGoldToTheSettlement(ItemScreenInput& driver)
    {
        playerEquipment().gold = 120;
        openStash();
        driver.run(*screen);
        driver.frame();
        const Kelvane::Rect exchange = drawnAt(hudSheet(4), 23.7f);
        driver.click(exchange.center());
        EXPECT_TRUE(screen->exchangeOpen);
        driver.frame();
        // The slider lays its parts just above its own depth.
        const Kelvane::Rect track = drawnAt(hudImage(91), 200.3f, 0, 0.5f);
        const glm::vec2 knob = drawnAt(hudImage(100), 200.3f, 0, 0.5f).center();
        driver.drag(knob, {track.x() + track.width + 20.0f, knob.y});
        return {exchange, track};
    }
};

TEST_F(StashDriven, ListButtonsMoveUnitsAcross)
{
    const int biscuits = carry(addItem("stash_biscuit", 20, 2, 4, 0.5f));
    openStash();
    ItemScreenInput driver(manager, renderer, settings.resolutionSize());
    driver.run(*screen);
    driver.frame();
    // Stash-one, then stash-all of the first row.
    driver.click(drawnAt(hudSheet(30), 23.3f, 0).center());
    EXPECT_EQ(stackCount(biscuits), 3);
    EXPECT_EQ(stock()["stash_biscuit"], 1.0);
    driver.click(drawnAt(hudSheet(30), 23.3f, 1).center());
    EXPECT_EQ(stackCount(biscuits), 0);
    EXPECT_EQ(stock()["stash_biscuit"], 4.0);
    // Take-one from the stock's row.
    driver.frame();
    spawnAfterOurEntities();
    driver.click(drawnAt(hudSheet(30), 23.4f, 0).center());
    EXPECT_EQ(carriedUnits("stash_biscuit"), 1);
    EXPECT_EQ(stock()["stash_biscuit"], 3.0);
}

TEST_F(StashDriven, TheDraggedSliderAndConfirmDivideTheGold)
{
    ItemScreenInput driver(manager, renderer, settings.resolutionSize());
    dragAllGoldToTheSettlement(driver);
    EXPECT_EQ(screen->settlementGold, 150);
    EXPECT_EQ(screen->playerGold, 0);
    // Return off the button does nothing; on it, it confirms.
    const Kelvane::Rect confirm = drawnAt(hudSheet(31), 200.3f);
    driver.moveTo({confirm.x() - 40.0f, confirm.y() - 40.0f});
    driver.tap(SDLK_RETURN);
    EXPECT_TRUE(screen->exchangeOpen);
    EXPECT_EQ(playerEquipment().gold, 120);
    driver.moveTo(confirm.center());
    driver.tap(SDLK_RETURN);
    EXPECT_FALSE(screen->exchangeOpen);
    EXPECT_EQ(playerEquipment().gold, 0);
    EXPECT_EQ(stash().wealth, 150);
    EXPECT_EQ(sounds.back(), 58);
}

// The popup reopened after the stash's gold changed on its own: its knob shows the division its boxes
// show, and a press on the knob that does not move, then the confirm button, moves no gold.
TEST_F(StashDriven, AKnobPressedWithoutAMoveKeepsTheDivisionTheBoxesShow)
{
    ItemScreenInput driver(manager, renderer, settings.resolutionSize());
    const auto [exchange, track] = dragAllGoldToTheSettlement(driver);
    driver.moveTo(drawnAt(hudSheet(31), 200.3f).center());
    driver.tap(SDLK_RETURN);
    ASSERT_EQ(stash().wealth, 150);
    // The settlement sells and the player earns, away from the popup.
    stash().wealth = 400;
    playerEquipment().gold = 100;
    driver.click(exchange.center());
    driver.frame();
    ASSERT_TRUE(screen->exchangeOpen);
    EXPECT_EQ(screen->goldSlider.value, 400);
    const Kelvane::Rect knob = drawnAt(hudImage(100), 200.3f, 0, 0.5f);
    EXPECT_NEAR(knob.center().x, track.x() + track.width * 0.8f, track.width * 0.1f);
    driver.click(knob.center());
    EXPECT_EQ(screen->settlementGold, 400);
    driver.moveTo(drawnAt(hudSheet(31), 200.3f).center());
    driver.tap(SDLK_RETURN);
    EXPECT_FALSE(screen->exchangeOpen);
    EXPECT_EQ(playerEquipment().gold, 100);
    EXPECT_EQ(stash().wealth, 400);
}

// The popup's close button stands inside its frame: a click on the frame's corner leaves the division
// being prepared alone, a click on the button drops it.
TEST_F(StashDriven, ThePopupsCloseButtonStandsInsideItsFrame)
{
    ItemScreenInput driver(manager, renderer, settings.resolutionSize());
    dragAllGoldToTheSettlement(driver);
    ASSERT_EQ(screen->settlementGold, 150);
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect popup = drawnAt(hudImage(9), 200.1f);
    const Kelvane::Rect close = drawnAt(hudSheet(2), 200.5f);
    EXPECT_EQ(close.x(), std::floor(popup.x() + popup.width - 15.0f * s));
    EXPECT_EQ(close.y(), std::floor(popup.y() + popup.height - 15.0f * s));
    EXPECT_EQ(close.width, std::floor(12.0f * s));
    driver.click({popup.x() + popup.width - 1.0f, popup.y() + popup.height - 1.0f});
    EXPECT_TRUE(screen->exchangeOpen);
    EXPECT_EQ(screen->settlementGold, 150);
    driver.click(close.center());
    EXPECT_FALSE(screen->exchangeOpen);
    EXPECT_EQ(screen->playerGold, 120);
    EXPECT_EQ(playerEquipment().gold, 120);
}

// ---- Texts inside their boxes ---------------------------------------------------------------------------

TEST_F(StashExchange, TextsStayInTheirBoxesAtEveryResolution)
{
    const std::string longName(80, 'W');
    carry(addItem(longName, 20, 2, 3, 0.5f));
    const int stashed = crafted(addItem(longName, 12, 1), {{"gold", 1}});
    stash().items.insert(static_cast<unsigned>(stashed));
    stash().name = std::string(40, 'M');
    stock()["stash_ore"] = 7.0;
    playerEquipment().gold = 999999;
    stash().wealth = 123456;
    openStash();
    screen->openExchange();
    screen->onGoldSliderChanged(5);
    std::vector<Kelvane::Rect> boxes;
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& target, glm::vec2) {
            StashingScreen fresh(manager);
            fresh.exchangeOpen = true;
            fresh.goldSlider = screen->goldSlider;
            fresh.goldSlider.maximum = 2000000;
            fresh.playerGold = std::int64_t{12345678901};
            fresh.settlementGold = 654321;
            fresh.drawUI(target);
            const float s = settings.getUiScale();
            boxes.clear();
            std::vector<Kelvane::Rect> panels, lists;
            for (const Kelvane::QueuedQuad& quad : target.queuedQuads()) {
                if (quad.texture == hudImage(142))
                    panels.push_back(quad.destination);
                if (quad.texture == hudImage(143))
                    lists.push_back(quad.destination);
                // Gold and weight boxes, the popup's amount boxes and the popup itself.
                if ((quad.texture == hudSheet(30) && (quad.depth == 23.1f || quad.depth == 23.6f)) ||
                    quad.texture == hudImage(102) || (quad.texture == hudImage(9) && quad.depth > 200.0f))
                    boxes.push_back(quad.destination);
            }
            ASSERT_EQ(panels.size(), 1u);
            ASSERT_EQ(lists.size(), 2u);
            for (std::size_t k = 0; k < lists.size(); ++k) {
                const Kelvane::Rect& list = lists[k];
                const float a = k == 0 ? 0.0f : std::floor(2.0f * std::floor(32.0f * std::ceil(s / 3.0f)) + s);
                const float column = std::floor(115.0f * s + a);
                // The title above the list; the names in their column, the amounts beyond it.
                const float band = 14.0f * s;
                boxes.emplace_back(list.x(), list.y() + list.height - band, list.width, band);
                boxes.emplace_back(list.x(), list.y(), column, list.height - band);
                boxes.emplace_back(list.x() + column, list.y(), list.width - column, list.height - band);
            }
        },
        [&](glm::vec2) { return boxes; });
}

} // namespace
