/*
 * Runs a two-page book of beings and settlements: a searchable list on the left, the selected
 * entry on the right. layout places the panels and rebuilds the lists, drawUI draws from them, and
 * input feeds the pointer to the scroll bars, pay button, search box and links. Page, selection
 * and search text are shared by all of these, so a change of one goes through a method that also
 * resets the scrolling or lists that depend on it. Drawing is not passive: a click on a page tab
 * is handled while the tabs are drawn.
 */
#include "ui/knowledge/KnowledgeScreen.h"
#include "ui/frontend/PageLayout.h"

#include <cmath>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/LinkEventRegistry.h"
#include "components/Equipment.h"
#include "components/Bounty.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/crimes/Crimes.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"

namespace {

constexpr int kKnowledgeClickSound = 33;
constexpr int kKnowledgeTradeSound = 58;
constexpr int kKnowledgePanelImage = 143;
constexpr int kKnowledgeFieldImage = 1;
constexpr int kKnowledgeButtonSheet = 30;
constexpr int kKnowledgeTabSheet = 31;
constexpr int kKnowledgeIconSheet = 25;
constexpr int kKnowledgeSearchIcon = 3;
constexpr int kKnowledgeTitleFont = 2;
constexpr int kBeingsTabMessage = 402;
constexpr int kBeingsSearchMessage = 637;
constexpr int kSettlementsSearchMessage = 646;
constexpr int kPayBountyMessage = 547;
const Kelvane::Color kKnowledgePlaceholderColour(0x50, 0x50, 0x50, 0xFF);
// The blank picture darkened, so the field reads as a slot of the frame and the placeholder shows.
const Kelvane::Color kKnowledgeFieldTint(30, 28, 36, 160);

bool sameKnowledgeArea(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width == b.width && a.height == b.height;
}

// The size is provisional: layout hands each bar to placeScrollBar with its panel.
Kelvane::Scroll freshKnowledgeScroll()
{
    return Kelvane::Scroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true);
}

// The start of a list is the offset equal to the range, not 0. With no range the handle is left
// alone.
void scrollToStart(Kelvane::Scroll& scroll)
{
    scroll.offset = scroll.range;
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

} // namespace

KnowledgeScreen::KnowledgeScreen(Manager& manager)
    : MenuTabScreen(manager), listScroll(freshKnowledgeScroll()), rightScroll(freshKnowledgeScroll()),
      historyScroll(freshKnowledgeScroll()), subPageScroll(freshKnowledgeScroll())
{
    listScroll.fineSteps = true;
}

KnowledgeScreen::~KnowledgeScreen() = default;

void KnowledgeScreen::clickSound()
{
    playMenuSound(kKnowledgeClickSound);
}

void KnowledgeScreen::layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float)
{
    if (sameKnowledgeArea(content, lastContent))
        return;
    lastContent = content;
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    const float x = content.x(), y = content.y(), w = content.width, h = content.height;
    const float panelHeight = std::floor(0.88f * h);
    const float panelBottom = std::floor(y + 0.03f * h);
    // The two panels are cut from the content width with a narrow gap between them. For x = 0 and
    // w = 1560 the left panel runs from 31 to 394 and the right one from 400 to 1532.
    rightPanel = Kelvane::Rect(std::floor(x + w / 3.9f), panelBottom, std::floor(w - w / 3.65f), panelHeight);
    leftPanel = Kelvane::Rect(std::floor(x + 0.02f * w), panelBottom, std::floor(w / 3.95f - 0.02f * w), panelHeight);
    const float bh = std::floor(fh + 10.0f * s);
    searchRect = Kelvane::Rect(std::floor(leftPanel.x() + std::floor(0.05f * leftPanel.width)),
                               std::floor(y + h - bh - 10.0f * s), std::floor(0.9f * leftPanel.width), bh);
    tabStrip = Kelvane::Rect(rightPanel.x(), searchRect.y(), 0.9f * rightPanel.width, bh);
    const float fh2 = std::floor(fh + 2.0f * s);
    // The 14 s kept free on the left hold the search icon, which drawSearchBox sets 3 s in and
    // makes 10 s wide.
    const Kelvane::Rect field(std::floor(searchRect.x() + 14.0f * s),
                              std::floor(searchRect.y() + searchRect.height / 2.0f - fh2 / 2.0f),
                              std::floor(searchRect.width - 14.0f * s), fh2);
    // A new field keeps the search: a resized window must not lose what the player typed.
    const std::string typed = searchBox.text;
    // The focused box is about to be replaced, so its hold on the keyboard is given back first;
    // otherwise the flag would outlive the box it was set for.
    if (searchBox.focused && manager->inputManager)
        manager->inputManager->keyboardCaptured = false;
    AssetRegistry& assets = AssetRegistry::instance();
    searchBox = Kelvane::InputBox(field, assets.getUiImage(kKnowledgeFieldImage), kKnowledgeFieldTint);
    searchBox.singleLine = true;
    searchBox.text = typed;
    // Comes after the text is copied back, because the rebuild filters by searchBox.text.
    rebuildAllLists();
    placeScrollBar(rightScroll, rightPanel);
    placeScrollBar(listScroll, leftPanel);
    placeScrollBar(historyScroll, rightPanel);
    placeScrollBar(subPageScroll, rightPanel);
    const Kelvane::TileSheet& buttons = assets.getTileSheet(kKnowledgeButtonSheet);
    actionButton = Kelvane::Button(Kelvane::Rect(), Kelvane::Rect(), buttons, 10, 11, 12, 17, buttons, -1);
    actionButton.label = MessageDatabase::instance().getMessage(kPayBountyMessage);
    actionButton.disabled = true;
    rebuildFlag = false;
    // A new area can change the wrap width and row heights, so the history rows are made afresh.
    historyStale = true;
}

int KnowledgeScreen::update(float)
{
    // reset only raises the flag; the lists are rebuilt here at the next update.
    if (rebuildFlag) {
        rebuildAllLists();
        rebuildFlag = false;
    }
    return 0;
}

void KnowledgeScreen::setShown(bool shown)
{
    // Repeating the current state does nothing, so the lists are rebuilt only on a real change,
    // whether opening or closing.
    if (shown == visible)
        return;
    visible = shown;
    historyStale = true;
    rebuildAllLists();
}

// Hides the screen without going through setShown and leaves the list rebuild to update. Page,
// selection and search text stay; a payment not yet carried out is dropped.
void KnowledgeScreen::reset()
{
    rebuildFlag = true;
    visible = false;
    historyStale = true;
    for (Kelvane::Scroll* scroll : {&listScroll, &rightScroll, &historyScroll, &subPageScroll})
        scrollToStart(*scroll);
    actionButton.disabled = true;
    pendingPayment = 0;
    searchBox.focused = false;
}

// True means the key was used up by closing the selected being. With no being selected it returns
// false, even if a settlement is selected, and the caller can let the key do something else.
bool KnowledgeScreen::takeEscape()
{
    if (selectedBeing == 0)
        return false;
    selectedBeing = 0;
    return true;
}

void KnowledgeScreen::selectBeing(unsigned entity)
{
    selectedBeing = entity;
    scrollToStart(rightScroll);
    scrollToStart(subPageScroll);
}

void KnowledgeScreen::selectSettlement(int settlementId)
{
    // A settlement opens on its history, whatever sub-tab was shown before, and both bars on its
    // side go back to the start.
    selectedSettlement = settlementId;
    subTab = static_cast<int>(KnowledgeSubTab::History);
    scrollToStart(rightScroll);
    scrollToStart(historyScroll);
}

void KnowledgeScreen::switchPage(KnowledgePage newPage)
{
    searchBox.text.clear();
    // The caret and text index belong to the old text and must not point into the string just
    // emptied.
    searchBox.caret = -1;
    searchBox.textIndex = 0;
    rebuildBeings(std::string());
    rebuildSettlements(std::string());
    page = newPage;
    // The two kinds of selection have different empty values: 0 for a being, -1 for a settlement.
    selectedBeing = 0;
    selectedSettlement = -1;
    subTab = newPage == KnowledgePage::Beings ? static_cast<int>(KnowledgeSubTab::Relations)
                                              : static_cast<int>(KnowledgeSubTab::History);
    for (Kelvane::Scroll* scroll : {&rightScroll, &subPageScroll, &listScroll})
        scrollToStart(*scroll);
}

void KnowledgeScreen::rebuildBeings(std::string filter)
{
    // buildBeingLists leaves locking to its caller, so the lock is taken here; buildSettlementList
    // takes its own.
    WorldReadLock guard(manager->mutex);
    beings = buildBeingLists(*manager, filter);
}

void KnowledgeScreen::rebuildSettlements(std::string filter)
{
    settlements = buildSettlementList(filter);
}

void KnowledgeScreen::rebuildAllLists()
{
    // Both lists are first built whole, then the one of the page shown is built again with the
    // filter. The other can stay unfiltered because switchPage clears the search before showing
    // it.
    rebuildBeings(std::string());
    rebuildSettlements(std::string());
    // The search box keeps its text: the list it filters follows it.
    if (!searchBox.text.empty()) {
        if (page == KnowledgePage::Beings)
            rebuildBeings(searchBox.text);
        else
            rebuildSettlements(searchBox.text);
    }
}

void KnowledgeScreen::drawUI(Kelvane::Renderer& renderer)
{
    if (!visible)
        return;
    // Both hold what one frame drew. The links stay until the next drawn frame, so input tests
    // clicks against what is on screen.
    links.clear();
    drawnRows.clear();
    AssetRegistry& assets = AssetRegistry::instance();
    renderer.setFontColors(assets.getColor(10), assets.getColor(11));
    payCardDrawn = false;
    drawScrollBars(renderer);
    drawSearchBox(renderer);
    drawPageTabs(renderer);
    renderer.drawTexture(leftPanel, assets.getUiImage(kKnowledgePanelImage), 20.2f, Kelvane::WHITE);
    drawPageTitle(renderer);
    if (page == KnowledgePage::Beings)
        drawBeingList(renderer);
    else
        drawSettlementList(renderer);
    renderer.drawTexture(rightPanel, assets.getUiImage(kKnowledgePanelImage), 20.2f, Kelvane::WHITE);
    drawSelectionTitle(renderer);
    drawBeingPage(renderer);
    drawSettlementPage(renderer);
    // The pay button belongs to the player's card: a frame that does not draw the card leaves it idle.
    if (!payCardDrawn)
        actionButton.disabled = true;
}

void KnowledgeScreen::drawScrollBars(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    for (Kelvane::Scroll* scroll : {&listScroll, &rightScroll, &historyScroll, &subPageScroll})
        scroll->setStyle(assets.getUiImage(155), assets.getUiImage(156), assets.getUiImage(157), s,
                         std::floor(2.0f * s), std::floor(3.0f * s));
    listScroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
    rightScroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
    // This bar serves two sub-tabs of a selected being; elsewhere it is styled but not drawn.
    if (page == KnowledgePage::Beings && selectedBeing != 0 &&
        (subTab == static_cast<int>(KnowledgeSubTab::Relations) || subTab == static_cast<int>(KnowledgeSubTab::Recipes)))
        subPageScroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
    if (selectedBeing != 0)
        historyScroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
}

void KnowledgeScreen::drawSearchBox(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const glm::vec2 pointer = manager->inputManager ? interfacePointer(*manager->inputManager) : glm::vec2(-1.0f);
    // Focus wins over hovering, so the field keeps its active tile while the pointer is on it.
    const int frame = searchBox.focused ? 2 : (searchRect.contains(pointer) ? 1 : 0);
    renderer.drawTile(searchRect, assets.getTileSheet(kKnowledgeButtonSheet), frame, 20.2f, s, Kelvane::WHITE);
    const float side = std::floor(10.0f * s);
    const Kelvane::Rect icon(std::floor(searchRect.x() + 3.0f * s),
                             std::floor(searchRect.y() + searchRect.height / 2.0f - 5.0f * s), side, side);
    renderer.drawTile(icon, assets.getTileSheet(kKnowledgeIconSheet), kKnowledgeSearchIcon, 20.3f, s, Kelvane::WHITE);
    searchBox.draw(renderer, 20.3f, 1.0f, assets.getColor(1), Kelvane::Rect());
    if (searchBox.text.empty() && !searchBox.focused) {
        const int message = page == KnowledgePage::Beings ? kBeingsSearchMessage : kSettlementsSearchMessage;
        Kelvane::TextLabel placeholder(MessageDatabase::instance().getMessage(message).text, kKnowledgePlaceholderColour, 0);
        placeholder.parseMarkup = false;
        const float fh = static_cast<float>(renderer.getFontHeight());
        renderer.drawText(placeholder, {std::floor(icon.x() + icon.width + 2.0f * s), std::floor(icon.y() + side / 2.0f - fh / 2.0f)},
                          20.4f);
    }
}

void KnowledgeScreen::drawPageTabs(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    Kelvane::InputManager* input = manager->inputManager;
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // The strip is divided for five tabs though two are drawn. With s = 1 and a strip 503 wide
    // each tab is 100, and they start 3 and 106 from the strip's left edge.
    const float tw = (tabStrip.width - 3.0f * s) / 5.0f;
    for (int i = 0; i < 2; ++i) {
        const Kelvane::Rect tab(std::floor(static_cast<float>(i + 1) * 3.0f * s + tabStrip.x() + static_cast<float>(i) * tw),
                                tabStrip.y(), tw, tabStrip.height);
        // The loop index serves as message offset and as page number, so the messages from 402 on
        // must follow the order of KnowledgePage. drawPageTitle relies on the same order.
        Kelvane::TextLabel label = MessageDatabase::instance().getMessage(kBeingsTabMessage + i);
        label.color = assets.getColor(1);
        // Drawn from the tab's middle; the same text heads the list left-aligned, so it is centred here.
        label.alignment = 1;
        // The label is drawn before its tile but at 20.3 against 20.2, so the depth value, not the
        // order of calls, has to keep the text on top.
        renderer.drawText(label, {std::floor(tab.x() + tw / 2.0f), std::floor(tab.y() + tab.height / 2.0f - static_cast<float>(static_cast<int>(fh) / 2))},
                          20.3f);
        const bool current = static_cast<int>(page) == i;
        const bool hovered = tab.contains(pointer);
        // The page shown is the lit tab, as a hovered one lights; the sheet's pressed tile is dark.
        renderer.drawTile(tab, assets.getTileSheet(kKnowledgeTabSheet), current || hovered ? 1 : 0, 20.2f, s,
                          Kelvane::WHITE);
        // drawUI calls this before the title and the list, so both already show the new page in
        // the frame of the click. Consuming the press keeps later checks from acting on it as
        // well.
        if (!current && hovered && input && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            switchPage(static_cast<KnowledgePage>(i));
            input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            clickSound();
        }
    }
}

void KnowledgeScreen::drawPageTitle(Kelvane::Renderer& renderer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const int previousFont = renderer.currentFont;
    // The font is set before getFontHeight is asked, so the title is placed by its own height, and
    // the previous font is restored for what is drawn next.
    renderer.setCurrentFont(kKnowledgeTitleFont);
    Kelvane::TextLabel title = MessageDatabase::instance().getMessage(kBeingsTabMessage + static_cast<int>(page));
    renderer.drawText(title, panelTitleAt(leftPanel, static_cast<float>(renderer.getFontHeight()), s), 20.3f);
    renderer.setCurrentFont(previousFont);
}

void KnowledgeScreen::input()
{
    Kelvane::InputManager* input = manager->inputManager;
    if (!visible || input == nullptr)
        return;
    const glm::vec2 pointer = interfacePointer(*input);
    const auto dragSound = [this] { clickSound(); };
    listScroll.handleInput(*input, pointer, dragSound);
    historyScroll.handleInput(*input, pointer, dragSound);
    if (page == KnowledgePage::Settlements)
        rightScroll.handleInput(*input, pointer, dragSound);
    else
        subPageScroll.handleInput(*input, pointer, dragSound);
    searchBox.setInputManager(input);
    // The button moves with the card, so it reacts only while its bounds touch the right panel.
    if (Kelvane::Rect::overlaps(actionButton.bounds, rightPanel)) {
        actionButton.hovered = actionButton.bounds.contains(pointer);
        if (!actionButton.disabled) {
            if (!actionButton.keepSelected)
                actionButton.selected = false;
            // The button comes before the links, and the press is consumed before onClick runs, so
            // one click cannot pay and also follow a link behind the button.
            if (actionButton.hovered && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                actionButton.onClick();
            }
        }
    }
    // Each text the box reports rebuilds just the list of the page shown.
    searchBox.handleInput(pointer, [this](std::string text) {
        if (page == KnowledgePage::Beings)
            rebuildBeings(std::move(text));
        else
            rebuildSettlements(std::move(text));
    });
    // Edges count as inside. The loops walk links while dispatch runs, so a handler must not add
    // to or clear links.
    if (input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        for (const Kelvane::TextLink& link : links)
            for (const Kelvane::Rect& rect : link.rects)
                if (pointer.x >= rect.x() && pointer.x <= rect.x() + rect.width && pointer.y >= rect.y() &&
                    pointer.y <= rect.y() + rect.height) {
                    LinkEventRegistry::instance().dispatch(link.linkText);
                    clickSound();
                }
    if (pendingPayment > 0) {
        // The amount is copied and the request cleared before paying, so one request is tried
        // once, even when payBounty refuses it.
        const std::int64_t amount = pendingPayment;
        pendingPayment = 0;
        payBounty(amount);
    }
}

// Pays in full or not at all. Without a player, a positive amount or an Equipment component it
// returns with nothing changed.
void KnowledgeScreen::payBounty(std::int64_t amount)
{
    if (playerEntityId == 0 || amount <= 0 || !manager->has<Equipment>(playerEntityId))
        return;
    Equipment& equipment = manager->getComponent<Equipment>(playerEntityId);
    // Gold equal to the amount is enough: 50 gold pays 50 and leaves 0, while a bounty of 51
    // leaves the 50 untouched.
    if (equipment.gold < amount)
        return;
    equipment.gold -= amount;
    playMenuSound(kKnowledgeTradeSound);
    // Reached only after the gold is taken; selectedSettlement tells whose bounty is cleared, so
    // the selection must still be the one the payment was meant for.
    if (manager->has<Bounty>(playerEntityId))
        clearSettlementBounty(*manager, manager->getComponent<Bounty>(playerEntityId).entries, selectedSettlement);
}
