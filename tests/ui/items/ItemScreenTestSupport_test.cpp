// The item screens' fixture checks itself: its input reaches the systems through the window's event path
// with the time a player's hand takes, a web link drawn in a text opens whole and only on the web, the
// layout checker finds a text outside its box, and the ledger finds an item in two places, a unit gone
// and a carried weight gone stale.

#include <algorithm>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest-spi.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/widgets/LinkEventRegistry.h"
#include "Kelvane/widgets/WebLinkListener.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/ItemScreenTestSupport.h"

namespace {

// Notes what the frames bring: how long the left button was held, where the pointer went, what was typed.
class HandProbe : public System
{
  public:
    explicit HandProbe(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override
    {
        if (held)
            heldMs += elapsedMs;
        return 0;
    }
    void input() override
    {
        Kelvane::InputManager& keys = *manager->inputManager;
        if (keys.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            held = true;
            pressedAt = interfacePointer(keys);
        }
        if (held && !keys.isKeyDown(Kelvane::LEFT_MOUSE_BUTTON)) {
            held = false;
            releasedAt = interfacePointer(keys);
            releasedAfter = heldMs;
        }
        if (keys.isKeyPressed(SDLK_i))
            ++inventoryKeys;
        typed += keys.takeTypedText();
    }
    void drawUI(Kelvane::Renderer&) override {}

    bool held = false;
    float heldMs = 0.0f;
    float releasedAfter = -1.0f;
    glm::vec2 pressedAt{-1.0f};
    glm::vec2 releasedAt{-1.0f};
    int inventoryKeys = 0;
    std::string typed;
};

class FixtureTest : public ItemScreenTest
{
};

} // namespace

TEST_F(FixtureTest, InputPassesThroughTheEventPathAtAPlayersPace)
{
    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    HandProbe hand(manager);
    driver.run(hand);
    driver.drag({100.0f, 200.0f}, {700.0f, 650.0f}, 200);
    EXPECT_EQ(hand.pressedAt, glm::vec2(100.0f, 200.0f));
    EXPECT_EQ(hand.releasedAt, glm::vec2(700.0f, 650.0f));
    // The drag lasted past the 150 ms after which a dragged thing follows the pointer.
    EXPECT_GE(hand.releasedAfter, 150.0f);
    EXPECT_LE(hand.releasedAfter, 260.0f);

    driver.tap(SDLK_i);
    driver.type("Ør");
    driver.frame();
    EXPECT_EQ(hand.inventoryKeys, 1);
    EXPECT_EQ(hand.typed, "Ør");
}

TEST_F(FixtureTest, AClickedWebLinkOpensWholeAndOnlyOnTheWeb)
{
    std::vector<std::string> opened;
    WebLinkListener listener([&](const std::string& address) { opened.push_back(address); });
    LinkEventRegistry links;
    links.addListener("webLink", &listener);
    LogCapture log;

    ItemScreenInput driver(manager, renderer, {1920.0f, 1080.0f});
    std::string shown;
    // The text is drawn every frame, and a press over its link hands the link to the registry.
    driver.afterDraw = [&](Kelvane::Renderer& r) {
        const glm::vec2 pointer = interfacePointer(driver.input());
        Kelvane::TextLabel label("Visit [link=" + shown + "]our page[/link] soon", Kelvane::WHITE, 0);
        r.setCurrentFont(0);
        r.drawText(label, {300.0f, 500.0f}, 25.0f, 0.0f, 0.0f, pointer);
        if (driver.input().isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
            links.dispatchClicked(r.getCurrentFont().links, pointer);
    };
    // "Visit " is some 40 pixels wide in the test font; "our page" follows it.
    const glm::vec2 overLink{
        300.0f + renderer.measureText(Kelvane::TextLabel("Visit o", Kelvane::WHITE, 0)).x, 505.0f};
    const glm::vec2 overPlainText{302.0f, 505.0f};

    shown = "webLink@https://user@example.org/a";
    driver.frame();
    driver.click(overLink);
    driver.click(overPlainText);
    driver.click(overLink);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://user@example.org/a", "https://user@example.org/a"}));

    opened.clear();
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", " http://example.org"}) {
        shown = std::string("webLink@") + address;
        driver.frame();
        driver.click(overLink);
        EXPECT_NE(log.text().find(address), std::string::npos) << address;
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(FixtureTest, TheLayoutCheckerFindsATextOutsideItsBoxAtSomeResolution)
{
    // A caption that moves left as the interface grows, and leaves its box only at scale 6.
    const auto drawCaption = [](Kelvane::Renderer& r, glm::vec2 window) {
        r.setCurrentFont(1);
        Kelvane::TextLabel label("Backpack", Kelvane::WHITE, 0);
        const float s = GlobalSettings::instance().getUiScale();
        r.drawText(label, {window.x - 205.0f + (6.0f - s) * 10.0f, 20.0f}, 20.0f);
    };
    const auto wideBox = [](glm::vec2 window) {
        return std::vector<Kelvane::Rect>{Kelvane::Rect(window.x - 260.0f, 10.0f, 250.0f, 60.0f)};
    };
    const auto tightBox = [](glm::vec2 window) {
        return std::vector<Kelvane::Rect>{Kelvane::Rect(window.x - 200.0f, 10.0f, 200.0f, 60.0f)};
    };
    expectTextsInBoxesAtEveryResolution(drawCaption, wideBox);
    EXPECT_NONFATAL_FAILURE(expectTextsInBoxesAtEveryResolution(drawCaption, tightBox), "stands in no box");
}

TEST_F(FixtureTest, TheLedgerFindsADuplicatedItemALostUnitAndAStaleWeight)
{
    Equipment& equipment = playerEquipment();
    const int arrows = addItem("arrow", 15, 3, 12, 0.1f);
    const int sword = addItem("sword", 13, 1, 0, 3.0f);
    equipment.backpack[0] = static_cast<std::uint32_t>(arrows);
    equipment.slots[8] = static_cast<std::uint32_t>(sword);
    equipment.gold = 40;
    ItemHelper::recomputeCarriedWeight(manager, equipment);
    Faction& family = FactionRegistry::instance().families[77];
    family.wealth = 500;
    family.resources["bread"] = 2.5;
    const ItemLedger before = takeItemLedger(manager);
    EXPECT_TRUE(before.faults.empty());
    EXPECT_EQ(before.units.at("arrow"), 12.0);
    EXPECT_EQ(before.units.at("bread"), 2.5);
    EXPECT_EQ(before.gold.at("family 77"), 500);
    EXPECT_TRUE(ledgerChanges(before, takeItemLedger(manager)).empty());

    // The sword also in a family's goods, an arrow gone, gold moved and a weight left from before.
    family.items.insert(static_cast<unsigned>(sword));
    manager.getComponent<Stackable>(arrows).count = 11;
    family.wealth -= 15;
    equipment.gold += 15;
    const std::vector<std::string> changes = ledgerChanges(before, takeItemLedger(manager));
    FactionRegistry::instance().families.erase(77);
    const auto mentions = [&](const std::string& text) {
        return std::any_of(changes.begin(), changes.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("item " + std::to_string(sword) + " is in entity " + std::to_string(player) +
                         " slot 8 and in family 77"));
    EXPECT_TRUE(mentions("arrow: 12"));
    EXPECT_TRUE(mentions("family 77 gold: 500 -> 485"));
    EXPECT_TRUE(mentions("entity " + std::to_string(player) + " gold: 40 -> 55"));
    EXPECT_TRUE(mentions("carries 4.200000 but its items weigh 4.100000"));
}
