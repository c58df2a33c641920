/*
 * Keeps the state of the tab and runs its frame. layout places the panels when the content
 * rectangle changes, update repairs the selection and refreshes the recipe list, and input handles
 * keys, typing, scroll bars, the amount slider and the cancel popup. drawUI then paints the parts
 * and handles clicks on the way, so its call order also decides who gets a click first. The parts
 * share the mode, the selection, the filled slots and the recipe list, and resetSelection has to
 * clear these together.
 */
#include "ui/items/ItemSlots.h"
#include "ui/crafting/CraftingScreen.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Crafter.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Stackable.h"
#include "core/WorldClock.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/crafting/Recipes.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/PanelTitles.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/menu/MenuSound.h"

namespace {

constexpr int kCraftBlankImage = 1;
constexpr int kModeButtonSheet = 31;
constexpr int kCraftClickSound = 33;
constexpr int kBasicColour = 1;
// "Ability Bar Switch" (Left Ctrl): flips between crafting and upgrading.
constexpr int kModeSwitchKey = 65;
// The partner's recipes, the crafting and the upgrading lists, and the other panels' titles.
constexpr int kUpgradesTitle = 51;
constexpr int kRecipesTitle = 131;
constexpr int kImproveCaption = 501;
constexpr int kCraftCaption = 106;
constexpr int kPartnerRecipesTitle = 478;
constexpr int kPickerTitle = 414;
constexpr int kOrdersTitle = 480;
// Without a partner one go makes at most this many.
constexpr int kOwnBatchCap = 100;
// The typing field sunk into the search frame, so the frame's own picture shows round it.
constexpr Kelvane::Color kSearchFieldTint(30, 28, 36, 160);
constexpr std::uint32_t kCraftRightButton = 3;

// Exact comparison is enough here, because the rectangle is compared with a stored copy of an
// earlier one and not with a newly computed result.
bool sameRect(const Kelvane::Rect& a, const Kelvane::Rect& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width == b.width && a.height == b.height;
}

} // namespace

const std::vector<RecipeCategory>& recipeCategories()
{
    // Built on the first call and kept for the whole run, so callers may hold on to the reference.
    static const std::vector<RecipeCategory> categories{
        {{13}, 328}, {{14}, 329}, {{15, 21}, 330}, {{3, 12}, 331}, {{2, 5, 8, 10, 6, 9, 11}, 332},
        {{1, 4, 7}, 333}, {{17, 20, 24}, 334}, {{16}, 335},
    };
    return categories;
}

// The scroll bars start with placeholder bounds and get their real place in layout. The slider's
// limits are starting values too, which updateSliderBounds replaces.
CraftingScreen::CraftingScreen(Manager& manager)
    : MenuTabScreen(manager), listScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      pickerScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      ordersScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    amountSlider.minimum = 0;
    amountSlider.maximum = 100;
    amountSlider.value = 0;
    amountSlider.trackTexture = assets.getUiImage(kSliderTrackImage);
    amountSlider.fillTexture = assets.getUiImage(kSliderFillImage);
    amountSlider.knobTexture = assets.getUiImage(kSliderKnobImage);
    amountSlider.knobHoveredTexture = assets.getUiImage(kSliderKnobHoverImage);
    amountSlider.knobWidth = 4.0f;
    amountSlider.knobHeight = 7.0f;
    amountSlider.trackWidth = 70.0f;
    amountSlider.trackHeight = 5.0f;
    amountSlider.fillThickness = 1;
    amountSlider.padX = 3.0f;
    amountSlider.padY = 2.0f;
}

Kelvane::InputManager* CraftingScreen::inputs() const
{
    return manager->inputManager;
}

// The partner counts only while it exists and has a Crafter component. A stale orderPartner is not
// cleared here; the player simply takes over. The result is 0 when there is no player entity.
int CraftingScreen::crafter() const
{
    if (playerEntityId != 0 && manager->has<Player>(playerEntityId)) {
        const int partner = manager->getComponent<Player>(playerEntityId).orderPartner;
        if (partner != 0 && manager->entities.contains(partner) && manager->has<Crafter>(partner))
            return partner;
    }
    return playerEntityId;
}

// Searches the list by id and returns a reference into it, which is good only until recipeList is
// rebuilt or reset. With no selection or no match it returns the null noRecipe, so callers test
// is_null.
const nlohmann::json& CraftingScreen::getSelectedRecipe() const
{
    if (selectedRecipeId.empty() || !recipeList.is_array())
        return noRecipe;
    for (const nlohmann::json& entry : recipeList) {
        const nlohmann::json& id = memberOrNull(entry, "id");
        // The type is tested first because get_ref throws when the value is not a string.
        if (id.is_string() && id.get_ref<const std::string&>() == selectedRecipeId)
            return entry;
    }
    return noRecipe;
}

CraftingSlotNeeds CraftingScreen::currentSlotNeeds() const
{
    if (mode == kCraftingMode)
        return slotNeedsOfRecipe(getSelectedRecipe());
    // An item that is not chosen or no longer exists needs no slots, and its Name must not be
    // read.
    if (selectedItem == 0 || !manager->has<Name>(selectedItem))
        return {};
    return slotNeedsOfTemplate(manager->getComponent<Name>(selectedItem).definitionId);
}

void CraftingScreen::layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float)
{
    // Everything below runs only for a changed rectangle. That matters because it also replaces
    // the search box, which would otherwise lose its text on each call. reset empties contentRect
    // to get past this test.
    if (sameRect(content, contentRect))
        return;
    contentRect = content;
    const float s = GlobalSettings::instance().getUiScale();
    const float F = static_cast<float>(renderer.getFontHeight());
    const float cx = content.x(), cy = content.y(), cw = content.width, ch = content.height;
    const float ctop = cy + ch;
    // Room for a panel title, by its icon or its text, whichever is higher. At scale 2 with a font
    // height of 20 that is max(28, 32) = 32.
    const float hd = std::max(std::floor(std::ceil(s / 2.0f) * 16.0f + 6.0f * s), std::floor(F + 6.0f * s));
    // The slots panel gets 30 percent of the height but at least 100 scaled pixels: at scale 2 a
    // content height of 1000 gives 300, and 600 gives 200 instead of 180.
    const float t = std::max(std::floor(100.0f * s), std::floor(0.3f * ch));
    // With content 1000 by 1000 at the origin and hd = 32, this panel starts at (20, 62) and is
    // 470 wide and 848 high. The other panels are measured from it, so it has to come first.
    listPanel = Kelvane::Rect(std::floor(0.02f * cw + cx), std::floor(0.03f * ch + cy + hd), std::floor(0.47f * cw),
                              std::floor(0.88f * ch - hd));
    // Cuts 5 scaled pixels off the foot and 12 off the top, 17 together. The picker and the orders
    // are clipped in the same way.
    listClip = Kelvane::Rect(listPanel.x(), std::floor(5.0f * s + listPanel.y()), listPanel.width,
                             std::floor(listPanel.height - 17.0f * s));
    const float listTop = listPanel.y() + listPanel.height;
    slotsPanel = Kelvane::Rect(std::floor(0.02f * cw + listPanel.x() + listPanel.width), std::floor(listTop - t),
                               std::floor(0.47f * cw), t);
    // Shares its lower edge with the list and leaves half a title height under the slots panel. In
    // the example its height is 848 - 300 - 16 = 532, so it ends at 594 and the slots panel begins
    // at 610.
    pickerPanel = Kelvane::Rect(slotsPanel.x(), std::floor(0.03f * ch + cy + hd), std::floor(0.49f * slotsPanel.width),
                                std::floor(listPanel.height - t - hd / 2.0f));
    pickerClip = Kelvane::Rect(pickerPanel.x(), std::floor(5.0f * s + pickerPanel.y()), pickerPanel.width,
                               std::floor(pickerPanel.height - 17.0f * s));
    ordersPanel = Kelvane::Rect(std::floor(0.02f * slotsPanel.width + pickerPanel.x() + pickerPanel.width),
                                pickerPanel.y(), pickerPanel.width, pickerPanel.height);
    ordersClip = Kelvane::Rect(ordersPanel.x(), std::floor(5.0f * s + ordersPanel.y()), ordersPanel.width,
                               std::floor(ordersPanel.height - 17.0f * s));
    const float Z = std::floor(F + 10.0f * s);
    // Starts 84 scaled pixels into the list panel, because modeButton takes the stretch from 2 to
    // 82. Both have their top edge 10 scaled pixels under the top of the content.
    searchFrame = Kelvane::Rect(std::floor(84.0f * s + listPanel.x()), std::floor(ctop - Z - 10.0f * s),
                                std::floor(listPanel.width / 3.0f), Z);
    const float Fb = std::floor(F + 2.0f * s);
    const Kelvane::Rect box(std::floor(14.0f * s + searchFrame.x()),
                            std::floor(searchFrame.height / 2.0f + searchFrame.y() - Fb / 2.0f),
                            std::floor(searchFrame.width - 14.0f * s), Fb);
    // A new box: a resized window starts the search afresh.
    const bool hadKeyboard = searchBox.focused;
    searchBox = Kelvane::InputBox(box, AssetRegistry::instance().getUiImage(kCraftBlankImage), kSearchFieldTint);
    searchBox.singleLine = true;
    // The box that held the keyboard has just been replaced, so the capture is given back here;
    // otherwise it would outlive its owner.
    if (hadKeyboard && inputs())
        inputs()->keyboardCaptured = false;
    // The bars are placed from the finished panels, so this must follow the geometry above.
    placeScrollBar(listScroll, listPanel);
    placeScrollBar(ordersScroll, ordersPanel);
    placeScrollBar(pickerScroll, pickerPanel);
    refreshOrders();
}

int CraftingScreen::update(float elapsedMs)
{
    const int who = crafter();
    if (who != 0 && manager->has<Crafter>(who)) {
        const Crafter& craft = manager->getComponent<Crafter>(who);
        // Takes over the recipe the crafter has planned, but only while nothing is selected, so a
        // choice of the player's stands. It must also be in the current list. After resetSelection
        // the list is null, so this waits for a later update.
        if (!craft.plannedItem.empty() && mode == kCraftingMode && selectedRecipeId.empty() && recipeList.is_array())
            for (const nlohmann::json& entry : recipeList) {
                const nlohmann::json& id = memberOrNull(entry, "id");
                if (id.is_string() && id.get_ref<const std::string&>() == craft.plannedItem)
                    selectedRecipeId = craft.plannedItem;
            }
    }
    // An entity without a Name is treated as gone. The selection is dropped before the list is
    // refreshed, so later steps do not read a missing component.
    if (selectedItem != 0 && !manager->has<Name>(selectedItem))
        selectedItem = 0;
    if (dragging)
        heldTime += elapsedMs;
    refreshRecipeList();
    return 1;
}

void CraftingScreen::input()
{
    Kelvane::InputManager* input = inputs();
    if (input == nullptr)
        return;
    // Clears placed items that no longer exist, before the mouse handling and the batch
    // calculation below read the slots. The reference to each entry is needed to write the 0 back.
    for (std::vector<int>* row : {&slots.ingredients, &slots.magic})
        for (int& entity : *row)
            if (entity != 0 && !manager->has<Name>(entity))
                entity = 0;
    const glm::vec2 pointer = interfacePointer(*input);
    handleSlotMouse(pointer);
    if (KeyBindings::instance().isPressed(kModeSwitchKey, *input))
        switchMode();
    searchBox.setInputManager(input);
    searchBox.handleInputNoCallback(pointer);
    const auto dragSound = [this] { clickSound(); };
    ordersScroll.handleInput(*input, pointer, dragSound);
    listScroll.handleInput(*input, pointer, dragSound);
    pickerScroll.handleInput(*input, pointer, dragSound);
    // The range depends on the number of orders, so it is set again on every input pass and
    // follows a list that grew or shrank.
    setScrollRange(ordersScroll, ordersScrollRange());
    updateSliderBounds(pointer);
    // playerOrders is a stored list, so it is fetched again when the popup reports true; until
    // then the rows show the old state.
    if (cancelPopup.input(*manager))
        refreshOrders();
}

// Sets the slider's range from what the placed ingredients allow. It uses inputs() without a test,
// so it may be called only after input has found a manager.
void CraftingScreen::updateSliderBounds(glm::vec2 pointer)
{
    const nlohmann::json& recipe = getSelectedRecipe();
    int most = recipe.is_null() ? 0 : maxCraftableBatch(*manager, recipe, slots.ingredients, slots.magic);
    const bool partnerSet =
        playerEntityId != 0 && manager->has<Player>(playerEntityId) && manager->getComponent<Player>(playerEntityId).orderPartner != 0;
    // Placed stacks good for 250 pieces give 100 for the player's own work and stay at 250 with a
    // partner set.
    if (!partnerSet)
        most = std::min(most, kOwnBatchCap);
    // A single piece that does not stack is used once, whatever the stacks beside it allow.
    for (const auto& [entity, slotsHeld] : chosenIngredientEntities(slots))
        if (!manager->has<Stackable>(entity))
            most = std::min(most, 1);
    // If nothing can be made the range is 0 to 1; if five can, it is 1 to 5.
    amountSlider.minimum = std::min(most, 1);
    amountSlider.maximum = std::max(most, 1);
    // A value out of range goes to the minimum, not to the nearest limit: 50 with a new maximum of
    // 20 becomes 1, and 0 becomes 1 as soon as something can be made.
    if (amountSlider.value < amountSlider.minimum || amountSlider.value > amountSlider.maximum)
        amountSlider.value = amountSlider.minimum;
    amountSlider.handleInput(*inputs(), pointer, [](int) {}, [this] { clickSound(); });
}

// The recipe or item and the filled slots belong to one mode, so the flip drops them, along with
// the search text and the filters. resetSelection does not touch mode, which is already the new
// one when the slots are filled.
void CraftingScreen::switchMode()
{
    mode = mode == kUpgradingMode ? kCraftingMode : kUpgradingMode;
    resetSelection();
    if (mode == kUpgradingMode)
        fillSlotsFromItem(*manager, selectedItem, slots);
}

// Ends any reference that getSelectedRecipe gave out, as the list is replaced by null.
void CraftingScreen::resetSelection()
{
    selectedItem = 0;
    selectedRecipeId.clear();
    pickerResource.clear();
    lastSearchText.clear();
    pickerResourceType = -1;
    heldEntity = 0;
    slots = CraftingSlots{};
    cancelPopup.close();
    typeFilter.clear();
    lastTypeFilter.clear();
    searchBox.text.clear();
    recipeList = nlohmann::json();
    // No entity id matches -1. The remembered search text and filter now equal the cleared live
    // ones, so they cannot show that the list is out of date; this can.
    lastCrafter = -1;
}

void CraftingScreen::reset()
{
    resetSelection();
    mode = kCraftingMode;
    dragging = false;
    heldTime = 0.0f;
    selectedItem = 0;
    // Makes the next layout with a real rectangle run in full, which also fetches the orders
    // cleared just below.
    contentRect = Kelvane::Rect();
    heldEntity = 0;
    playerOrders.clear();
    amountSlider.setValue(1);
    rewindScroll(listScroll);
    rewindScroll(ordersScroll);
    rewindScroll(pickerScroll);
    // Ends the visit to the partner, so crafter() gives the player again.
    if (playerEntityId != 0 && manager->has<Player>(playerEntityId))
        manager->getComponent<Player>(playerEntityId).orderPartner = 0;
    // Gives up focus and caret together with the keyboard capture; if the flag stayed set, the
    // keyboard would still count as taken after the tab was reset.
    if (searchBox.focused) {
        searchBox.focused = false;
        searchBox.clickPosition = {-1.0f, -1.0f};
        searchBox.caret = -1;
        searchBox.textIndex = 0;
        if (inputs())
            inputs()->keyboardCaptured = false;
    }
    if (playerEntityId != 0 && manager->has<Crafter>(playerEntityId))
        manager->getComponent<Crafter>(playerEntityId).lastItem = 0;
}

// The return value tells the caller whether the key was used up: true when it closed the popup,
// false when there was nothing to close.
bool CraftingScreen::takeEscape()
{
    if (!cancelPopup.shown)
        return false;
    cancelPopup.close();
    return true;
}

void CraftingScreen::drawUI(Kelvane::Renderer& renderer)
{
    Kelvane::InputManager* input = inputs();
    // Without an input manager the pointer is put at (-1, -1), away from the controls, and
    // leftClick is false, so the tab can still be drawn.
    const glm::vec2 pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
    // Over the whole tab, and first: its buttons take their clicks before the controls underneath.
    cancelPopup.draw(renderer, *manager);
    drawScrolls(renderer);
    drawTitles(renderer);
    // A click here changes the mode at once. The grid and the side panel below read the mode
    // afterwards and so agree with each other in this frame, while the titles above were still
    // drawn for the old one.
    drawModeButton(renderer, pointer);
    if (mode == kUpgradingMode) {
        drawItemGrid(renderer, pointer);
    } else {
        drawSearchBox(renderer, pointer);
        drawRecipeGrid(renderer, pointer);
    }
    if (mode == kUpgradingMode)
        drawUpgradingSide(renderer, pointer);
    else
        drawCraftingSide(renderer, pointer);
    drawPicker(renderer, pointer);
    drawOrders(renderer, pointer);
    drawGold(renderer);
    drawCarriedWeight(renderer);
    drawDraggedItem(renderer, pointer);
    // The dial takes a reference, so an idle manager stands in when there is none. The date is
    // then placed by the rectangle the dial returns.
    static const Kelvane::InputManager noInput;
    const Kelvane::Rect dial = drawDayPhaseDial(renderer, contentRect, input ? *input : noInput);
    drawMenuDate(renderer, dial, WorldClock::instance().year, WorldClock::instance().day);
}

void CraftingScreen::drawTitles(Kelvane::Renderer& renderer)
{
    drawPanelTitle(renderer, mode == kUpgradingMode ? kUpgradesTitle : kRecipesTitle, listPanel);
    const int who = crafter();
    // With a partner the title above the slots names that crafter and replaces the caption of the
    // mode. The name is escaped before it goes into the message, so markup in the message still
    // works and markup in the name does not.
    if (who != playerEntityId && manager->has<Name>(who)) {
        const std::string name = Kelvane::escapeMarkup(manager->getComponent<Name>(who).getFullName());
        drawPanelTitleText(renderer,
                           Kelvane::safeFormat(MessageDatabase::instance().getMessage(kPartnerRecipesTitle).text, name),
                           slotsPanel);
    } else {
        drawPanelTitle(renderer, mode == kUpgradingMode ? kImproveCaption : kCraftCaption, slotsPanel);
    }
    drawPanelTitle(renderer, kPickerTitle, pickerPanel);
    drawPanelTitle(renderer, kOrdersTitle, ordersPanel);
}

// Measured down from the top of the content: at scale 2 the button is 160 by 34, and its top edge
// lies 20 under that of the content.
Kelvane::Rect CraftingScreen::modeButton() const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float h = std::floor(17.0f * s);
    return Kelvane::Rect(std::floor(2.0f * s + listPanel.x()),
                         std::floor(contentRect.y() + contentRect.height - h - 10.0f * s), std::floor(80.0f * s), h);
}

void CraftingScreen::drawModeButton(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect button = modeButton();
    const bool hovered = button.contains(pointer);
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTile(button, assets.getTileSheet(kModeButtonSheet), hovered ? 1 : 0, 20.2f, s, Kelvane::WHITE);
    // The caption names the mode a click leads to, not the current one. The label is a copy, so
    // the colour and alignment set below do not alter the message database.
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(mode == kUpgradingMode ? kCraftCaption : kImproveCaption);
    label.color = assets.getColor(kBasicColour);
    label.alignment = 1;
    const float F = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(label, {button.x() + button.width / 2.0f, std::floor(button.height / 2.0f + button.y() - F / 2.0f)},
                      20.3f, 0.0f, -100.0f);
    if (hovered && leftClick()) {
        switchMode();
        rewindScroll(listScroll);
        // Without this, a control drawn later in the frame could react to the same click, now in
        // the other mode.
        consumeLeft();
        clickSound();
    }
}

// Choosing the same definition again takes the filter off. The picker is narrowed by a definition
// or by a type but not by both, so the type goes back to -1, its value for none. The new contents
// are shown from the top.
void CraftingScreen::togglePickerResource(const std::string& definition)
{
    pickerResource = pickerResource == definition ? std::string() : definition;
    pickerResourceType = -1;
    rewindScroll(pickerScroll);
    consumeLeft();
}

// The counterpart for a kind of material: with type 4 set, another 4 gives -1 and a 6 gives 6. The
// definition is cleared in either case.
void CraftingScreen::togglePickerType(int type)
{
    pickerResource.clear();
    pickerResourceType = pickerResourceType == type ? -1 : type;
    rewindScroll(pickerScroll);
    consumeLeft();
}

void CraftingScreen::clickSound() const
{
    playMenuSound(kCraftClickSound);
}

bool CraftingScreen::leftClick() const
{
    return inputs() && inputs()->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
}

bool CraftingScreen::rightClick() const
{
    return inputs() && inputs()->isKeyPressed(kCraftRightButton);
}

// To be called by whoever acts on leftClick, since the draw methods ask for the same button one
// after another.
void CraftingScreen::consumeLeft() const
{
    if (inputs())
        inputs()->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
}

void CraftingScreen::consumeRight() const
{
    if (inputs())
        inputs()->consumeKey(kCraftRightButton);
}

void CraftingScreen::rewindScroll(Kelvane::Scroll& scroll) const
{
    // The top of a list is where the offset equals the range, not where it is 0.
    scroll.offset = scroll.range;
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

void CraftingScreen::setScrollRange(Kelvane::Scroll& scroll, float range)
{
    if (range == scroll.range)
        return;
    // Must be read before the range is overwritten. A list at its top stays there: 100 of 100
    // becomes 140 of 140. An offset of 60 is cut to 40 when the range shrinks to 40, and stays 60
    // when it grows to 140.
    const bool atTop = scroll.offset == scroll.range;
    scroll.range = range;
    if (atTop || scroll.offset > range)
        scroll.offset = range;
    scroll.updateHandle();
}
