/*
 * Works out which actions the selected item offers and draws them as a row of clickable key caps.
 * itemActionEntries builds the list from the components the item has at that moment,
 * drawItemActions chooses between the row and a message that the player cannot act, and
 * drawActionEntries lays the row out and handles clicks. A click does not carry out the action
 * here: it marks key bindings as pressed or stores a production action's id for other code to pick
 * up.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Producer.h"
#include "components/Stackable.h"
#include "components/Usable.h"
#include "core/drawing/KeyCap.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "systems/actions/RacePassives.h"
#include "systems/crafting/Recipes.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/CardTexts.h"

namespace {

constexpr int kCannotActMessage = 573;
constexpr int kRepeatHintMessage = 585;
// The gameplay key whose bound name is put into the repeat hint.
constexpr GameplayKey kRepeatHoldKey = 71;
constexpr int kActionRowTextColour = 1;
constexpr int kCannotActColour = 4;
constexpr int kRepeatHintFont = 5;
constexpr int kActionCapClickSound = 33;
constexpr float kActionRowDepth = 20.3f;
constexpr float kCannotActDepth = 21.0f;
constexpr int kBloodLiquid = 4;
constexpr int kFoodItemKind = 16;

// The built-in actions: action type, the gameplay key that does it.
struct BuiltInItemAction
{
    int actionType;
    GameplayKey key;
};
constexpr BuiltInItemAction kEatAction{1, 30};
constexpr BuiltInItemAction kDrinkAction{2, 35};
// Wear and take off share gameplay key 31, as light and put out share 37. The row offers one of
// each pair at a time, so the cap stays the same and just the label changes.
constexpr BuiltInItemAction kWearAction{11, 31};
constexpr BuiltInItemAction kTakeOffAction{12, 31};
constexpr BuiltInItemAction kDropAction{14, 32};
constexpr BuiltInItemAction kSalvageAction{18, 26};
constexpr BuiltInItemAction kFillAction{20, 36};
constexpr BuiltInItemAction kUseAction{21, 17};
constexpr BuiltInItemAction kLightAction{22, 37};
constexpr BuiltInItemAction kPutOutAction{23, 37};
constexpr BuiltInItemAction kSplitAction{24, 34};
constexpr BuiltInItemAction kCleanAction{25, 40};
constexpr BuiltInItemAction kEmptyAction{27, 54};

// Leaves productionAction unset, which is how drawActionEntries tells a built-in action from a
// production action. If the gameplay key has no binding, keyCode keeps its default.
ItemActionEntry builtInActionEntry(BuiltInItemAction action, bool repeatHint = false)
{
    const KeyBindings& bindings = KeyBindings::instance();
    ItemActionEntry entry;
    if (const auto bound = bindings.bindings.find(action.key); bound != bindings.bindings.end())
        entry.keyCode = bound->second.keyCode;
    entry.label = cardText(MessageDatabase::instance().getActionType(action.actionType, false));
    entry.repeatHint = repeatHint;
    return entry;
}

ItemActionEntry productionActionEntry(const ProductionAction& action, bool repeatHint)
{
    ItemActionEntry entry;
    // A negative key becomes 0; cast directly, -1 would turn into 4294967295.
    entry.keyCode = action.actionKey < 0 ? 0u : static_cast<std::uint32_t>(action.actionKey);
    entry.label = cardText(action.name);
    entry.repeatHint = repeatHint;
    // A filled id sends a click on this entry down the production path in drawActionEntries.
    entry.productionAction = action.id;
    return entry;
}

// Says whether the player may drink from the item: the item must hold liquid, the player must be a
// Consumer, and the kind of liquid must be allowed.
bool drinkableFromTheRow(Manager& manager, int player, int item)
{
    if (!manager.has<LiquidSource>(item) || !manager.has<Consumer>(player))
        return false;
    const LiquidSource& liquid = manager.getComponent<LiquidSource>(item);
    // Liquid spilled over the map is its ground cover, not something to drink from.
    if (liquid.open || (liquid.amount <= 0 && liquid.amount != -1))
        return false;
    // Kinds that are not listed are refused, so a new drinkable liquid has to be added here before
    // the row offers it. Blood depends on the player's race or on a change to the world.
    switch (liquid.liquidType) {
    case 1: case 2: case 3: case 7: case 8:
        return true;
    case kBloodLiquid:
        return hasRacePassive(manager, player, RacePassive::DrinksBlood) ||
               RegionMap::instance().worldChanges.bloodDrinkable;
    default:
        return false;
    }
}

} // namespace

// The order in which entries are pushed is their order in the row from left to right. An item of
// anyone but the player offers at most wearing or taking off.
std::vector<ItemActionEntry> EquipmentScreen::itemActionEntries(int shown, int item)
{
    std::vector<ItemActionEntry> entries;
    Manager& m = *manager;
    const int itemType = ItemHelper::itemTypeOf(m, item);
    // Selections below 20 are worn slots, and 20 and up lie outside them. The value -1 would pass
    // as a slot too, but drawItemActions turns it away before asking for entries.
    const bool slotSelected = selection < 20;
    if ((itemType >= 1 && itemType <= 15) || itemType == 21 || ItemHelper::isHeldLight(m, item, itemType))
        entries.push_back(builtInActionEntry(slotSelected ? kTakeOffAction : kWearAction));
    const int player = playerEntityId;
    // The actions from here on are done by the player with the player's own things, so a
    // companion's list ends here.
    if (shown != player)
        return entries;

    entries.push_back(builtInActionEntry(kDropAction));
    // A race that eats resources swaps the test for eating: an item of kind 16 counts in place of
    // one with a Food component, and drinking is not offered at all. A rotting body is offered no
    // eating in either case.
    const bool eatsResources = hasRacePassive(m, player, RacePassive::EatsResources);
    if (!hasRacePassive(m, player, RacePassive::RottingBody) &&
        (eatsResources ? itemType == kFoodItemKind : m.has<Food>(item)))
        entries.push_back(builtInActionEntry(kEatAction));
    if (!eatsResources && drinkableFromTheRow(m, player, item))
        entries.push_back(builtInActionEntry(kDrinkAction));
    // All three are offered whatever the container holds at the moment.
    if (m.has<Container>(item))
        for (const BuiltInItemAction action : {kFillAction, kEmptyAction, kCleanAction})
            entries.push_back(builtInActionEntry(action));
    // Lighting and putting out need the light to be in a worn slot; one lying in the pack shows
    // neither.
    if (m.has<LightSource>(item) && slotSelected)
        entries.push_back(builtInActionEntry(m.getComponent<LightSource>(item).lit ? kPutOutAction : kLightAction));
    const std::string definition = m.has<Name>(item) ? m.getComponent<Name>(item).definitionId : std::string();
    // An empty definition id is stopped before it reaches the database.
    if (!definition.empty() && EntityDatabase::instance().isCraftable(definition))
        entries.push_back(builtInActionEntry(kSalvageAction, true));
    if (m.has<Stackable>(item) && m.getComponent<Stackable>(item).count > 1)
        entries.push_back(builtInActionEntry(kSplitAction));
    if (m.has<Usable>(item))
        entries.push_back(builtInActionEntry(kUseAction));

    // The production actions below need one of these two components, so other items skip the
    // lookups and the tool search.
    if (!m.has<Producer>(item) && !m.has<Durability>(item))
        return entries;
    const std::vector<ProductionAction>& actions = CharacterDatabase::instance().productionActions;
    const ProductTable products = EntityTemplates::instance().getProducts(definition);
    const std::string race = shownRace().first;
    // Tests for Equipment before fetching it. It captures locals by reference, so it must not
    // outlive this call.
    const auto toolAtHand = [&](const ProductionAction& action) {
        return m.has<Equipment>(player) &&
               hasToolAvailable(m, RegionMap::instance(), player, m.getComponent<Equipment>(player), action.requiredTool);
    };
    if (m.has<Producer>(item)) {
        for (const ProductionAction& action : actions) {
            // An empty restriction list means that each race may do it; otherwise the player's
            // race has to be in the list.
            const bool raceMay = action.raceRestriction.empty() ||
                                 std::find(action.raceRestriction.begin(), action.raceRestriction.end(), race) !=
                                     action.raceRestriction.end();
            const bool unlocked =
                !action.requireUnlock || SkillDatabase::instance().hasMilestoneEntry(m, player, action.id);
            // The tool search stands last, so it runs just for actions that have passed the
            // cheaper tests.
            if (action.equipment && products.contains(action.id) && raceMay && unlocked && toolAtHand(action))
                entries.push_back(productionActionEntry(action, true));
        }
    }
    if (m.has<Durability>(item)) {
        const Durability& wear = m.getComponent<Durability>(item);
        for (const ProductionAction& action : actions) {
            // The item must be below its maximum, and that maximum must reach the action's own
            // durability value. For an action with 50, an item at 30 of 80 passes, while 80 of 80
            // and 30 of 40 do not.
            if (!action.equipment || action.durability == 0 || wear.maximum < action.durability ||
                wear.maximum == wear.current || !toolAtHand(action))
                continue;
            // The loop above has already decided about this action for a producer, so it is not
            // listed twice. That also holds when the race or unlock test refused it there: it does
            // not come back through this loop.
            if (m.has<Producer>(item) && products.contains(action.id))
                continue;
            entries.push_back(productionActionEntry(action, false));
        }
    }
    return entries;
}

void EquipmentScreen::drawItemActions(int shown, int item, Kelvane::Renderer& renderer, const Kelvane::Rect& placement)
{
    if (selection == -1 || item == 0)
        return;
    const std::vector<ItemActionEntry> entries = itemActionEntries(shown, item);
    const int player = playerEntityId;
    // Without an Actor component the player gets the message in place of the row, even if the item
    // has entries.
    if (player != 0 && manager->has<Actor>(player)) {
        drawActionEntries(renderer, entries);
        return;
    }
    Kelvane::TextLabel cannot(cardMessage(kCannotActMessage), AssetRegistry::instance().getColor(kCannotActColour), 1);
    cannot.wrapWidth = static_cast<int>(placement.width);
    renderer.drawText(cannot,
                      {std::floor(contentRect.x() + 0.5f * contentRect.width),
                       std::floor(contentRect.y() + 0.03f * contentRect.height)},
                      kCannotActDepth);
}

// Works in two passes: the first measures each entry, because the row's full width is needed to
// centre it, and the second draws the caps and texts and takes the click.
void EquipmentScreen::drawActionEntries(Kelvane::Renderer& renderer, const std::vector<ItemActionEntry>& entries)
{
    // The gap count below is entries.size() - 1 in unsigned arithmetic, so an empty list has to be
    // turned away here.
    if (entries.empty() || manager->inputManager == nullptr)
        return;
    Kelvane::InputManager& input = *manager->inputManager;
    KeyBindings& bindings = KeyBindings::instance();
    const float s = GlobalSettings::instance().getUiScale();
    // Keeps the cap a whole multiple of 16 pixels: a scale of 1 gives 16, and scales of 2 and 3
    // both give 32.
    const float u = std::ceil(s / 1.5f);
    const float c = std::floor(16.0f * u);
    const float fh = static_cast<float>(renderer.getFontHeight());
    const Kelvane::Color textColour = AssetRegistry::instance().getColor(kActionRowTextColour);
    // Measuring and font height depend on the renderer's current font, so each switch to the hint
    // font is followed by a return to this one. Missing a return would give the next label the
    // wrong size.
    const int rowFont = renderer.currentFont;
    // If the hint font is not loaded, hints are measured and drawn in the row's font.
    const bool hintFont = renderer.fonts.count(kRepeatHintFont) != 0;
    std::string holdKey;
    if (const auto bound = bindings.bindings.find(kRepeatHoldKey); bound != bindings.bindings.end())
        holdKey = bound->second.keyName;

    struct PlacedEntry
    {
        Kelvane::TextLabel label;
        Kelvane::TextLabel hint;
        float width;
    };
    std::vector<PlacedEntry> placed;
    placed.reserve(entries.size());
    float rowWidth = 0.0f;
    for (const ItemActionEntry& entry : entries) {
        PlacedEntry one{Kelvane::TextLabel(entry.label, textColour, 0), Kelvane::TextLabel(), 0.0f};
        one.width = renderer.measureText(one.label).x;
        if (entry.repeatHint) {
            one.hint = Kelvane::TextLabel(formatCardMessage(kRepeatHintMessage, holdKey), textColour, 0);
            if (hintFont)
                renderer.setCurrentFont(kRepeatHintFont);
            // The entry takes the wider of its label and its hint, so a long hint does not run
            // into the next cap.
            one.width = std::max(one.width, renderer.measureText(one.hint).x);
            renderer.setCurrentFont(rowFont);
        }
        // With a scale of 2, caps of 32 and texts of 40 and 60, the entries take 76 and 96; one
        // gap of 4 brings the row to 176.
        rowWidth += c + std::floor(2.0f * s) + one.width;
        placed.push_back(std::move(one));
    }
    // Centred on what is drawn, hints and gaps included, so a long row stays on the tab.
    rowWidth = std::ceil(rowWidth + 2.0f * s * static_cast<float>(entries.size() - 1));

    const glm::vec2 pointer = interfacePointer(input);
    const bool pressed = input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON, false);
    float x = contentRect.x() + contentRect.width / 2.0f - rowWidth / 2.0f;
    const float y = std::floor(contentRect.y() + 0.04f * contentRect.height);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const ItemActionEntry& entry = entries[k];
        PlacedEntry& one = placed[k];
        const Kelvane::Rect cap(std::floor(x), y, c, c);
        const bool hovered = cap.contains(pointer);
        drawKeyCap(renderer, cap, entry.keyCode, kActionRowDepth, hovered, pressed);
        if (hovered && pressed) {
            if (entry.productionAction.empty()) {
                // Bindings are matched by key code, not by gameplay key, so the click marks every
                // action bound to that key, whichever label was clicked.
                for (const auto& [id, binding] : bindings.bindings)
                    if (binding.keyCode == entry.keyCode)
                        bindings.markAction(id);
            } else {
                pressedProductionAction = entry.productionAction;
            }
            // Takes the click away from code that asks for it later in the frame. The loop itself
            // goes on with the stored value, but the caps do not overlap, so no second one is
            // hovered.
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            playMenuSound(kActionCapClickSound);
        }
        const glm::vec2 labelAt(cap.x() + std::floor(2.0f * s + c), y + std::floor(c / 2.0f - fh / 2.0f));
        renderer.drawText(one.label, labelAt, kActionRowDepth);
        if (entry.repeatHint) {
            if (hintFont)
                renderer.setCurrentFont(kRepeatHintFont);
            const float hintHeight = static_cast<float>(renderer.getFontHeight());
            // Subtracting moves down, so the hint sits just under its label.
            renderer.drawText(one.hint, {labelAt.x, labelAt.y - s - hintHeight}, kActionRowDepth);
            renderer.setCurrentFont(rowFont);
        }
        // Steps by the same parts the first pass added up, so the two have to be changed together.
        x = labelAt.x + one.width + 2.0f * s;
    }
}
