#pragma once
// The equipment tab of the in-game menu: one entity's worn slots, its backpack and its statistics,
// laid out in three panels side by side, with a party strip above the statistics while the player
// leads companions. The tab only reads the shown entity and fills its item systems' queues; what it
// shows is cleaned each update so that an item never appears twice.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Scroll.h"
#include "ui/equipment/SplitStackPopup.h"
#include "ui/menu/MenuTabScreen.h"
#include "ui/tooltips/EquipmentStatTooltips.h"

struct Actor;
struct Equipment;

// The weapon types an empty slot granted by a passive takes, beside the slot; nothing for another slot
// or a passive that takes any weapon.
void drawCustomSlotTooltip(Kelvane::Renderer& renderer, const Equipment& equipment, int slot, const Kelvane::Rect& rect);

// One action the selected item offers, as the action row shows it.
struct ItemActionEntry
{
    // The key shown on the cap, an SDL key code.
    std::uint32_t keyCode = 0;
    std::string label;
    bool repeatHint = false;
    // Set for a production or repair of the character data: a click presses that action alone, not the
    // game's actions that share its key.
    std::string productionAction;
};

class EquipmentScreen : public MenuTabScreen
{
  public:
    explicit EquipmentScreen(Manager& manager);

    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    // Mouse selection and drag and drop; the scroll bars.
    void input() override;
    // Recomputes the panels only when the content rectangle or the party size changed.
    void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float scale) override;
    // Escape closes the salvage or dismissal question rather than the menu.
    bool takeEscape() override;

    // The entity shown: the one chosen in the party strip while it can wear things, else the player.
    int shownEntityOrPlayer();
    // Hides entries whose entity is gone or that repeat an earlier slot or entry; a repeat is a fault of
    // whatever put it there, so it is logged, once per item.
    void validateEntries();

    SplitStackPopup splitStackPopup;
    // Item waiting for the salvage question; 0 none. The salvage is queued on the entity it was asked
    // for, whoever the tab shows when it is confirmed.
    std::uint32_t salvageConfirmEntity = 0;
    int salvageConfirmOwner = 0;
    int shownEntity = 0;
    // -1 nothing; 0-19 a worn slot; 20 + k backpack entry k.
    int selection = -1;
    bool mouseHeld = false;
    float heldTime = 0.0f;

    glm::vec2 cellSize{0.0f, 0.0f};
    Kelvane::Rect contentRect;
    Kelvane::Rect partyPanelRect;
    Kelvane::Rect partyContentRect;
    Kelvane::Rect equipmentPanelRect;
    Kelvane::Rect statsPanelRect;
    Kelvane::Rect statsContentRect;
    Kelvane::Rect backpackPanelRect;
    Kelvane::Rect backpackContentRect;
    unsigned layoutCompanionCount = 0;
    Kelvane::Scroll statsScroll;
    Kelvane::Scroll backpackScroll;

    // Pointer in interface coordinates (y up) over the slots or the backpack cells, on a press
    // (`mouseHeld`) or on the release that ends it.
    void clickEquipmentSlot(glm::vec2 pointer);
    void clickBackpack(glm::vec2 pointer);
    // Puts the dragged stack onto the stack at `target` (a slot, or 20 + entry) when both are one
    // thing; the dragged item keeps one unit, which the item systems destroy.
    bool tryMergeStacks(std::uint32_t dragged, Equipment& equipment, int target);
    // The game's item action keys act on the selected item for the shown entity; the rest key rests it.
    void handleItemKeys(Actor& actor);
    // Production, repair and use keys, after the other keys whether one of them acted or not.
    void useItemKeys(Actor& actor, int item, bool usePressed);
    // The marks the action row's caps left for this input pass are spent.
    void clearActionMarks();
    void openSalvageConfirm(std::uint32_t item, int owner);
    // The salvage question in the middle of the window; true in the frame its salvage was queued.
    bool drawSalvageConfirm(Kelvane::Renderer& renderer);
    void drawSalvageCloseButton(Kelvane::Renderer& renderer, glm::vec2 pointer, const Kelvane::Rect& box);
    Kelvane::Rect salvageBox() const;
    // A popup is open: presses belong to it.
    bool popupOpen() const;

    // The middle panel: worn slots with their items, tooltips and highlights; right click takes off.
    void drawEquipmentSlots(Kelvane::Renderer& renderer);
    void drawWeaponSetButtons(Kelvane::Renderer& renderer, const Kelvane::Rect& hand);
    // The armour column under the pointer and the pulse of the slots it stands for.
    void updateColumnHover(float elapsedMs);
    // The right panel: the backpack grid, its scroll range, and the gold and weight boxes below it.
    void drawBackpack(Kelvane::Renderer& renderer);
    void drawGoldBox(Kelvane::Renderer& renderer);
    void drawWeightBox(Kelvane::Renderer& renderer);
    void drawDraggedItem(Kelvane::Renderer& renderer);

    // The row of key caps along the bottom of the tab for the selected item; `placement` only sets the
    // width a message wraps at when the player cannot act.
    void drawItemActions(int shown, int item, Kelvane::Renderer& renderer, const Kelvane::Rect& placement);
    std::vector<ItemActionEntry> itemActionEntries(int shown, int item);
    // A click on a cap presses its key for the next input pass.
    void drawActionEntries(Kelvane::Renderer& renderer, const std::vector<ItemActionEntry>& entries);
    // Production action whose cap was clicked; empty none. Spent with the key marks.
    std::string pressedProductionAction;

    // The portraits above the statistics while the player may lead companions: a click shows that
    // entity, a right click asks to dismiss a companion, a drag onto a portrait gives the item.
    void drawPartyStrip(Kelvane::Renderer& renderer);
    // The dragged item to the entity whose portrait cell is under the pointer, if it has room and the
    // strength for it; a refusal clears the selection. True when the pointer was on another portrait.
    bool giveDraggedItemToCompanion(glm::vec2 pointer);
    // Every party member but the player, last joined first.
    std::vector<int> partyMembers() const;
    // Portrait cell k of the members; -1 the player's.
    Kelvane::Rect partyCell(int portrait) const;
    // The question whether the companion should leave; true in the frame it left.
    bool drawCompanionDismissal(Kelvane::Renderer& renderer);
    // Companion asked about; 0 none.
    int dismissCompanionEntity = 0;

    // The left panel: the attribute block, two groups of derived statistics and the armour table,
    // scrolled together. An entity without statistics shows the empty panel.
    void drawStatisticsPanel(Kelvane::Renderer& renderer);
    // Line `k` of the group that starts at `start`; returns the line's rectangle.
    Kelvane::Rect drawStatisticLine(Kelvane::Renderer& renderer, int labelMessage, const std::string& value,
                                    glm::vec2 start, int k, const TooltipCallback& tooltip);
    Kelvane::Rect drawArmourHeader(Kelvane::Renderer& renderer, glm::vec2 start);
    // Row 1-8 under the header at `header`.
    Kelvane::Rect drawArmourRow(Kelvane::Renderer& renderer, int damageType, int endurance, int willpower,
                                glm::vec2 header, int row);
    void layoutArmourColumns(Kelvane::Renderer& renderer, glm::vec2 start);

    // Attribute row r (0-4 the attributes, 5 the unspent points) with its buttons; returns its rectangle.
    Kelvane::Rect drawAttributeRow(Kelvane::Renderer& renderer, int base, int effective, int labelMessage, int row);
    void drawAttributeMinusButton(Kelvane::Renderer& renderer, int attribute, const Kelvane::Rect& square);
    void drawAttributePlusButton(Kelvane::Renderer& renderer, int attribute, const Kelvane::Rect& square);
    void drawAttributeCancelButton(Kelvane::Renderer& renderer, const Kelvane::Rect& square);
    void drawAttributeConfirmButton(Kelvane::Renderer& renderer, const Kelvane::Rect& square);
    // Writes the pending points into the shown entity's statistics, never more than it has unspent.
    void commitPendingPoints();
    void clearPendingPoints();
    int pendingPointsTotal() const;
    // Points assigned but not confirmed, by attribute: 0 strength, 1 dexterity, 2 endurance,
    // 3 intelligence, 4 willpower. Never below 0, and together never above the unspent points.
    std::map<int, int> pendingAttributePoints{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    // The entity the pending points were assigned on: they never pass to another.
    int pendingPointsFor = 0;

    // Backpack item hovered with Shift: the slots of its type show their cards beside it.
    int compareItemType = 0;
    Kelvane::Rect compareAnchorRect;
    // Armour columns of the statistics panel, as it lays them out.
    std::array<Kelvane::Rect, 4> columnRects{};
    std::array<bool, 4> columnHovered{};
    float highlightPulse = 0.5f;
    bool highlightPulseRising = true;

  private:
    void drawScrollBars(Kelvane::Renderer& renderer);
    void drawValueBox(Kelvane::Renderer& renderer, const Kelvane::Rect& box, const Kelvane::Rect& icon,
                      const std::string& text, int tooltipMessage, bool coin);
    // The shown entity's race and whether item cards speak of corpses to it.
    std::pair<std::string, bool> shownRace();
    void clearSelection();
    // A selection is a place in one entity's equipment: it goes when another entity is shown or the
    // backpack shrank below it.
    void dropStaleSelection(const Equipment& equipment);
    int selectionShownFor = 0;

    bool laidOut = false;
    // (item, place) pairs of the last cleaning, kept so that a step allocates nothing.
    std::vector<std::pair<std::uint32_t, int>> seenEntries;
};
