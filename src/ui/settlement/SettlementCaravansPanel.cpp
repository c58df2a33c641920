// The caravans panel: the caravan being put together (leader, up to four goods from the stock, a
// destination) and the settlement's caravans on the road with their days and profit. Only the pending
// caravan takes clicks; sending it is one world edit (ui/settlement/SettlementEdits.h).

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Glyph.h"
#include "components/Member.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/history/RoadRegistry.h"
#include "data/manager/Manager.h"
#include "data/texts/ColorText.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/ItemSlots.h"
#include "ui/menu/MenuSound.h"
#include "ui/settlement/SettlementEdits.h"
#include "ui/settlement/SettlementScreen.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/SkillsTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// Each frame copies what the rows need out of the registries while the locks are held, then draws
// every row from that copy with the locks let go. Row 0 is the screen's pending caravan, with id
// 0, and the rows after it are the registered caravans whose home is the shown settlement. Clicks
// change only the screen's own state: the pending caravan, the picked person or good, the chooser
// and the cached route. The send button merely raises a flag, and the edit runs once all rows are
// drawn. Tick boxes are kept on the screen by caravan id and outlive a frame.
constexpr int kCaravanClickSound = 33;
constexpr int kCaravanTradeSound = 58;
constexpr int kCaravanButtonSheet = 30;
constexpr int kCaravanSendSheet = 2;
constexpr int kCaravanCheckboxSheet = 68;
constexpr int kCaravanCoinSheet = 25;
constexpr int kCaravanCoinTile = 2;
constexpr int kCaravanGoodsSlots = 4;
// The most of one good a caravan is loaded with, however much the stock holds.
constexpr int kCaravanGoodLimit = 100;
constexpr int kDaysWordMessage = 591;
constexpr int kNoLeaderMessage = 755;
constexpr int kDestinationMessage = 660;
constexpr int kTravelMessage = 661;
constexpr int kCarriedValueMessage = 662;
constexpr int kRepeatMessage = 663;
constexpr int kExpectedProfitMessage = 665;
constexpr int kTooPoorMessage = 666;
constexpr int kCaravanRoadSearchLimit = 10000;

std::string caravanMessage(int id)
{
    return MessageDatabase::instance().getMessage(id).text;
}

// The label of a message in its own style, the colour replaced by the basic text colour.
Kelvane::TextLabel caravanLabel(int id, int alignment)
{
    // Works on its own copy, so the colour and alignment set here do not reach the message
    // database.
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(id);
    label.color = AssetRegistry::instance().getColor(1);
    label.alignment = alignment;
    return label;
}

// A road the caravan could take without storing one: the stored road of the pair, else a plain
// search over the land of the world map. The road itself is stored when the caravan is sent.
std::vector<int> previewRoute(int from, int to)
{
    {
        // The road lock is held for this block only and is released before the region lock is
        // taken, so the two are not held together here.
        RoadRegistry& roads = RoadRegistry::instance();
        WorldReadLock guard(roads.lock);
        if (roads.hasRoute(from, to))
            return roads.getRoute(from, to);
    }
    WorldReadLock guard(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    if (!world.containsRegion(from) || !world.containsRegion(to))
        return {};
    // A cell outside the known regions counts as biome 0, so the search can ask about any cell
    // without getRegion being called for a missing one.
    const Kelvane::CellBiome biomeOf = [&world](int cell) {
        return world.containsRegion(cell) ? world.getRegion(cell).biome : 0;
    };
    std::vector<int> route;
    Kelvane::findGridPath(Kelvane::GridPathGraph{}, route, world.size, biomeOf, from, to, world.settings.horizontalWrap,
                          world.settings.verticalWrap, kCaravanRoadSearchLimit, Kelvane::kLandCellsOnly);
    // A usable route has the destination as its first entry. A result that begins elsewhere is
    // thrown away, so callers need to test only for an empty route.
    if (route.empty() || route.front() != to)
        route.clear();
    return route;
}

// What one frame of the panel needs of the world, read under the locks and let go before drawing.
struct CaravanWorld
{
    // A copy, not a reference: it is read while drawing, when the registry lock is no longer held.
    Faction settlement;
    // Settlement of each destination region the rows name, and the chosen destination.
    std::map<int, Faction> destinations;
    std::vector<Caravan> registered;
    // Each row's goods priced where it goes, in whole gold pieces: the rows by caravan id, 0 the pending.
    std::map<unsigned, std::int64_t> totals;
};

// Prices read the settlements' statistics, so they are taken while the registry is locked.
std::int64_t caravanGoodsTotal(const Faction* destination, const std::map<std::string, int>& goods)
{
    std::int64_t total = 0;
    // Without a known destination there is no price to ask for, and the row's total is 0.
    if (destination == nullptr)
        return total;
    // Each good is rounded up to whole gold before it is added. Prices of 150 and 150 give 2 + 2 =
    // 4, not the 3 that rounding the sum would give; a price of 0 stays 0.
    for (const auto& [good, amount] : goods)
        total += (caravanPriceAt(*destination, good, amount) + 99) / 100;
    return total;
}

// Draws the rows of one frame and handles their clicks. It keeps references to the screen and to
// the CaravanWorld, so both must outlive it; the sizes, pointer and scroll offset are read once in
// the constructor and are the same for every row.
class CaravansPass
{
  public:
    CaravansPass(SettlementScreen& screen, Manager& manager, Kelvane::Renderer& renderer, const CaravanWorld& world)
        : screen(screen), manager(manager), renderer(renderer), world(world), assets(AssetRegistry::instance()),
          s(GlobalSettings::instance().getUiScale()), inner(screen.panel(SettlementPanelId::Caravans).inner),
          buttons(assets.getTileSheet(kCaravanButtonSheet))
    {
        // Slot sizes grow in whole steps of the interface scale: a scale of 3 gives h2 = 2, goods
        // slots of 64 and a leader slot of 104.
        h2 = std::ceil(s / 2.0f);
        g = std::floor(32.0f * h2);
        L = std::floor(52.0f * h2);
        input = manager.inputManager;
        pointer = input ? interfacePointer(*input) : glm::vec2(-1.0f);
        // live is true only when there is an input manager, so a test of live also guards the uses
        // of input that follow it.
        live = screen.panelsTakeInput() && input != nullptr;
        fh = static_cast<float>(renderer.getFontHeight());
        off = std::floor(screen.panelScroll(SettlementPanelId::Caravans).getOffset());
    }

    void drawRow(const Caravan& caravan, int row);

    SettlementScreen& screen;
    Manager& manager;
    Kelvane::Renderer& renderer;
    const CaravanWorld& world;
    // Must stay declared above buttons: members are initialised in order of declaration, and
    // buttons is fetched through assets.
    AssetRegistry& assets;
    const float s;
    const Kelvane::Rect inner;
    const Kelvane::TileSheet& buttons;
    float h2 = 1.0f, g = 32.0f, L = 52.0f, fh = 14.0f, off = 0.0f;
    Kelvane::InputManager* input = nullptr;
    glm::vec2 pointer{-1.0f};
    bool live = false;
    // Set by drawSendButton and read by drawCaravans after the last row, so the world is not
    // edited while rows are being drawn.
    bool sendNow = false;

  private:
    // Both tests on the pointer are needed: a row scrolled partly out of the panel is clipped when
    // drawn, and its hidden part must not react.
    bool hovered(const Kelvane::Rect& area) const { return live && area.contains(pointer) && inner.contains(pointer); }
    // Uses input without a null check. Call it only after hovered() or live has proved true.
    bool pressed(std::uint32_t key) const { return input->isKeyPressed(key); }
    void take(std::uint32_t key, bool sound = true)
    {
        // Consumes the press so that one click is answered by one control. The sound can be left
        // out when it is not yet known whether the click will achieve anything.
        input->consumeKey(key);
        if (sound)
            playMenuSound(kCaravanClickSound);
    }
    const Faction* destinationOf(const Caravan& caravan) const;
    void drawLeader(const Caravan& caravan, const Kelvane::Rect& slot, const Kelvane::Rect& frame);
    std::int64_t drawGoods(const Caravan& caravan, const Kelvane::Rect& frame);
    void putPickedGood();
    void drawDestinationButton(const Caravan& caravan, const Kelvane::Rect& frame);
    void drawSendButton(const Kelvane::Rect& button);
    void drawTravelAndProfit(const Caravan& caravan, const Kelvane::Rect& slot, std::int64_t total);
};

// Returns a pointer into world.destinations, or null when the row has no known destination. The
// key for a chosen settlement is -chosen - 1, so 7 becomes -8. As chosen is at least 1 the keys
// start at -2 and stay clear of -1, the value of a target not yet set.
const Faction* CaravansPass::destinationOf(const Caravan& caravan) const
{
    // The pending caravan goes where the chooser points; one on the road where it was sent.
    const int key = caravan.id == 0 && screen.chooser.chosen > 0 ? -screen.chooser.chosen - 1 : caravan.targetRegion;
    const auto found = world.destinations.find(key);
    return found == world.destinations.end() ? nullptr : &found->second;
}

void CaravansPass::drawLeader(const Caravan& caravan, const Kelvane::Rect& slot, const Kelvane::Rect& frame)
{
    const int leader = static_cast<int>(caravan.leader);
    // A leader without a Glyph leaves the slot without a picture, but the frame is still drawn and
    // still reacts.
    if (leader != 0 && manager.has<Glyph>(leader))
        drawGlyphLayersClipped(renderer, manager.getComponent<Glyph>(leader), slot, inner, 20.4f, Kelvane::WHITE);
    const bool over = hovered(frame);
    renderer.drawTile(frame, buttons, over ? 12 : 10, 20.5f, s, Kelvane::WHITE, inner);
    if (!over)
        return;
    if (leader != 0)
        drawSkillsTooltip(renderer, manager, leader, frame);
    const int picked = screen.pickedPerson;
    // Only the pending caravan takes a new leader, and only while someone is picked. The press is
    // tested last, so a click that fails the other tests is not consumed here.
    if (picked == 0 || caravan.id != 0 || !caravan.path.empty() || !pressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    // The click is used up even if the person is refused below. The sound waits until the leader
    // is really set, so a refusal is silent and the person stays picked.
    take(Kelvane::LEFT_MOUSE_BUTTON, false);
    if (!manager.has<Member>(picked))
        return;
    const Member& member = manager.getComponent<Member>(picked);
    // Someone at work, on the road or serving in a company cannot lead.
    if (member.workplace != Member::noneId || member.caravan != 0 || member.company != 0)
        return;
    // Written to the screen's pending caravan, not to the copy this row is drawn from, so the new
    // leader's picture appears in the next frame.
    screen.pendingCaravan.leader = static_cast<unsigned>(picked);
    screen.pickedPerson = 0;
    playMenuSound(kCaravanClickSound);
}

// Moves the picked stock item into the pending caravan. The amount replaces any earlier amount of
// the same good instead of adding to it, so a good never takes two slots. The selection is cleared
// before the stock is checked, so it is gone even when nothing is loaded.
void CaravansPass::putPickedGood()
{
    const std::string good = screen.pickedStockItem;
    screen.pickedStockItem.clear();
    const auto stock = world.settlement.resources.find(good);
    // The stock is fractional and goods travel as whole pieces, so less than one piece cannot be
    // loaded.
    if (stock == world.settlement.resources.end() || stock->second < 1.0)
        return;
    // A stock of 37.9 loads 37 and a stock of 250.6 loads 100. The stock comes from this frame's
    // copy of the settlement and is not reduced here.
    screen.pendingCaravan.goods[good] = static_cast<int>(std::min<double>(kCaravanGoodLimit, std::floor(stock->second)));
}

// Draws the filled slots, then the empty ones, and returns the total that readCaravanWorld worked
// out for this row. A change made by a click here therefore reaches the total and the drawn slots
// in the next frame.
std::int64_t CaravansPass::drawGoods(const Caravan& caravan, const Kelvane::Rect& frame)
{
    const bool pending = caravan.id == 0;
    const auto priced = world.totals.find(caravan.id);
    const std::int64_t total = priced == world.totals.end() ? 0 : priced->second;
    // The good whose slot was clicked. The loop only notes it, and the pending caravan is changed
    // once the loop is over.
    std::string marked;
    int c = 0;
    // Slots run along the frame's side at equal steps. With a scale of 2, g of 32 and a frame
    // ending at 120, slot 0 starts at 128 and slot 1 at 168.
    const auto slotAt = [&](int n) {
        return Kelvane::Rect(std::floor(static_cast<float>(n) * (4.0f * s + g) + 4.0f * s + frame.x() + frame.width),
                             frame.y(), g, g);
    };
    EntityDatabase& entities = EntityDatabase::instance();
    for (const auto& [good, amount] : caravan.goods) {
        const Kelvane::Rect slot = slotAt(c++);
        const bool over = hovered(slot);
        const nlohmann::json& definition = entities.getDefinitionJson(good);
        drawItemImage(definition, renderer, slot, 20.4f, Kelvane::WHITE, inner);
        drawItemSlot(renderer, slot, inner, 20.3f, over, true, 0, false);
        Kelvane::TextLabel count(std::to_string(amount), Kelvane::WHITE, 2);
        renderer.drawTextAt(count, {std::floor(slot.x() + slot.width - h2), std::floor(slot.y())}, inner, 20.8f);
        if (!over)
            continue;
        drawDefinitionTooltip(definition, slot, renderer, {});
        // Goods on the road are out of reach.
        if (!pending)
            continue;
        if (pressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            // A left click swaps the good only when a stock item is picked. With nothing picked
            // the click is consumed and the caravan stays as it is.
            take(Kelvane::LEFT_MOUSE_BUTTON);
            if (!screen.pickedStockItem.empty())
                marked = good;
        } else if (pressed(kSettlementRightButton)) {
            take(kSettlementRightButton);
            // Dropping the picked item turns the step after the loop into a plain removal, since
            // there is nothing left to put in the freed place.
            screen.pickedStockItem.clear();
            marked = good;
        }
    }
    const int region = world.settlement.region;
    if (!marked.empty()) {
        // The old good goes first, then the picked one comes in. When both are the same good, this
        // loads it afresh with the amount now in stock.
        screen.pendingCaravan.goods.erase(marked);
        if (!screen.pickedStockItem.empty())
            putPickedGood();
        // The candidates are computed from the goods, so each change of the goods has to be
        // followed by this call.
        screen.chooser.computeCandidates(region, screen.pendingCaravan.goods);
    }
    // c goes on from the filled slots. With four goods no empty slot is left to click, and that is
    // what keeps a fifth good out.
    for (; c < kCaravanGoodsSlots; ++c) {
        const Kelvane::Rect slot = slotAt(c);
        const bool over = hovered(slot);
        drawItemSlot(renderer, slot, inner, 20.3f, over, true, -1, false);
        if (over && pending && !screen.pickedStockItem.empty() && pressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            take(Kelvane::LEFT_MOUSE_BUTTON);
            // putPickedGood clears the picked item, so the remaining empty slots of this pass
            // cannot take it again.
            putPickedGood();
            screen.chooser.computeCandidates(region, screen.pendingCaravan.goods);
        }
    }
    return total;
}

// Draws the destination button with its label and the repeat box beside it. For the pending
// caravan it also writes the destination's region into the screen's pending caravan, which the
// send button reads later in the same row.
void CaravansPass::drawDestinationButton(const Caravan& caravan, const Kelvane::Rect& frame)
{
    const float h3 = std::ceil(s / 1.5f);
    const float hb = std::floor(fh + 2.0f * h3);
    const float wb = std::floor((4.0f * s + std::floor(32.0f * h3)) * 4.0f);
    const Kelvane::Rect button(std::floor(frame.x() + frame.width + 2.0f * s), std::floor(frame.y() + frame.height - hb), wb,
                               hb);
    const bool free = live && caravan.path.empty() && caravan.id == 0;
    const bool over = free && button.contains(pointer);
    renderer.drawTile(button, buttons, over ? 11 : 10, 20.5f, s, Kelvane::WHITE, inner);
    if (over && pressed(Kelvane::LEFT_MOUSE_BUTTON)) {
        take(Kelvane::LEFT_MOUSE_BUTTON);
        screen.chooser.open = true;
        // The list opens at the far end of its scroll range.
        screen.chooser.scroll.offset = screen.chooser.scroll.range;
        screen.chooser.computeCandidates(world.settlement.region, caravan.goods);
    }
    Kelvane::TextLabel label = caravanLabel(kDestinationMessage, 1);
    const Faction* destination = destinationOf(caravan);
    const float textY = std::floor(button.y() + hb / 2.0f - fh / 2.0f);
    if (destination != nullptr) {
        // The name is escaped because the label text is read as markup, and a settlement's name
        // must show as it is written.
        label.text += " " + Kelvane::escapeMarkup(destination->name);
        label.alignment = 0;
        if (caravan.id == 0)
            screen.pendingCaravan.targetRegion = destination->region;
        renderer.drawTextAt(label, {std::floor(button.x() + 2.0f * s), textY}, inner, 20.6f);
    } else {
        renderer.drawTextAt(label, {std::floor(button.x() + wb / 2.0f), textY}, inner, 20.6f);
    }
    // The pending caravan is the player's own; so are the ones sent from here.
    if (caravan.id != 0 && !caravan.forSettlement)
        return;
    // Makes the box on first use. For id 0 this also sets its tick from the pending caravan in
    // every frame.
    screen.ensureCaravanCheckbox(caravan.id, s, caravan.repeat);
    Kelvane::Checkbox& box = screen.caravanCheckboxes[caravan.id];
    const float side = std::floor(7.0f * s);
    box.setPosition({std::floor(button.x() + wb + 4.0f * s), std::floor(button.y() + hb / 2.0f - side / 2.0f)});
    box.draw(renderer, 20.5f, s, Kelvane::WHITE, inner);
    // Records which boxes were drawn in this frame; drawCaravans empties the set before the first
    // row.
    screen.drawnCheckboxes.insert(caravan.id);
    if (live && box.bounds.contains(pointer) && inner.contains(pointer))
        drawTooltipBox(renderer, box.bounds, caravanMessage(kRepeatMessage));
}

// The button exists only once leader, destination and goods are all set. It reads the screen's
// pending caravan directly, so it already sees what the earlier parts of the row changed in this
// frame.
void CaravansPass::drawSendButton(const Kelvane::Rect& button)
{
    Caravan& pending = screen.pendingCaravan;
    if (pending.leader == 0 || pending.targetRegion == -1 || pending.goods.empty())
        return;
    const Kelvane::TileSheet& sheet = assets.getTileSheet(kCaravanSendSheet);
    int tile = 12;
    if (hovered(button)) {
        SettlementScreen::SendRoute& route = screen.sendRoute;
        // The route is looked up again only when either end changes, as a search in each hovered
        // frame would be costly. An empty result is kept too, so a destination without a road is
        // not searched for over and over.
        if (route.from != world.settlement.region || route.to != pending.targetRegion) {
            route.from = world.settlement.region;
            route.to = pending.targetRegion;
            route.regions = previewRoute(route.from, route.to);
        }
        // Two gold for each entry of the route: 12 entries cost 24, and a wealth of exactly 24 is
        // enough.
        const std::int64_t cost = 2 * static_cast<std::int64_t>(route.regions.size());
        if (route.regions.empty() || world.settlement.wealth < cost) {
            tile = 13;
            // The note is about money, so it is shown only when a road exists. With no road the
            // button merely shows its refusing tile.
            if (!route.regions.empty())
                drawTooltipBox(renderer, button, caravanMessage(kTooPoorMessage));
        } else {
            tile = 15;
            if (pressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                tile = 14;
                // No click sound here: drawCaravans plays the trade sound if the edit goes
                // through.
                input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                sendNow = true;
            }
        }
    }
    renderer.drawTile(button, sheet, tile, 20.2f, s, Kelvane::WHITE, inner);
}

// Writes the line beside the row: the days of travel, then the expected profit of a caravan
// without a path or the coins carried by one that has a path.
void CaravansPass::drawTravelAndProfit(const Caravan& caravan, const Kelvane::Rect& slot, std::int64_t total)
{
    const float lh = fh;
    const bool pending = caravan.path.empty();
    std::int64_t days = 2 * static_cast<std::int64_t>(screen.chooser.days);
    if (!pending) {
        // While the target is not the home region, the whole path is added for the way back. With
        // a path of 8 and a pathIndex of 3 this shows 11 days; once the target is the home region
        // it shows 3.
        days = static_cast<std::int64_t>(caravan.pathIndex);
        if (caravan.targetRegion != caravan.homeRegion)
            days += static_cast<std::int64_t>(caravan.path.size());
    }
    Kelvane::TextLabel travel = caravanLabel(kTravelMessage, 0);
    travel.text += Kelvane::safeFormat(": {} {}", days, caravanMessage(kDaysWordMessage));
    const float travelY = std::floor(slot.y() - lh - 3.0f * s);
    renderer.drawTextAt(travel, {std::floor(slot.x() + 2.0f * s), travelY}, inner, 20.6f);

    // The days double as the cost in gold of the planned trip: goods worth 40 over 12 days give
    // 28. The result can be negative and then takes the third colour below.
    const std::int64_t profit = pending ? total - days : caravan.coins;
    const int colourType = profit >= 1 ? 3 : (profit == 0 ? 1 : 4);
    Kelvane::TextLabel label = caravanLabel(pending ? kExpectedProfitMessage : kCarriedValueMessage, 2);
    label.text += ": " + colorText(std::to_string(profit), assets.getColor(colourType).packed());
    const float q = std::floor(10.0f * h2);
    const Kelvane::Rect icon(std::floor(inner.x() + inner.width - 5.0f * s - q),
                             std::floor(travelY + std::floor(lh / 2.0f) - q / 2.0f), q, q);
    renderer.drawTile(icon, assets.getTileSheet(kCaravanCoinSheet), kCaravanCoinTile, 20.6f, s, Kelvane::WHITE, inner);
    renderer.drawTextAt(label, {std::floor(icon.x() - 2.0f * s), std::floor(icon.y() + q / 2.0f - std::floor(lh / 2.0f))},
                        inner, 20.6f);
}

// Places one row and draws its parts. The order matters: drawDestinationButton sets the target
// region that drawSendButton tests, and the total from drawGoods is needed for the profit.
void CaravansPass::drawRow(const Caravan& caravan, int row)
{
    const float a = static_cast<float>(row);
    const float top = inner.y() + inner.height;
    // Rows start at inner.y + inner.height and go on towards smaller y. With a scale of 2, L of 52
    // and a font height of 14, row 0 lies 64 from that edge and row 1 lies 142, before the scroll
    // offset is added.
    const Kelvane::Rect slot(std::floor(inner.x() + 7.0f * s),
                             std::floor(std::floor(top - (4.0f * s + L) * (a + 1.0f) - 2.0f * s - a * (fh + 2.0f * std::floor(s))) +
                                        off),
                             L, L);
    const Kelvane::Rect frame(std::floor(slot.x() - s), std::floor(slot.y() - s), std::floor(L + 2.0f * s),
                              std::floor(L + 2.0f * s));
    drawLeader(caravan, slot, frame);
    const std::int64_t total = drawGoods(caravan, frame);
    drawDestinationButton(caravan, frame);
    if (caravan.id == 0)
        drawSendButton(Kelvane::Rect(std::floor(inner.x() + inner.width - 17.0f * s), std::floor(frame.y() + frame.height - 10.0f * s),
                                     std::floor(10.0f * s), std::floor(10.0f * s)));
    drawTravelAndProfit(caravan, slot, total);
}

// Gathers copies of everything the frame shows. The result holds no references into the
// registries, so it stays valid after the locks are released on return.
CaravanWorld readCaravanWorld(int settlementId, int chosen, const Caravan& pending)
{
    CaravanWorld world;
    FactionRegistry& factions = FactionRegistry::instance();
    CaravanRegistry& caravans = CaravanRegistry::instance();
    // All three locks are taken as one set and only for reading. They must cover the whole
    // function, since the prices at the end read the settlements too.
    WorldLockSet locks{{factions.lock, LockMode::Shared}, {caravans.lock, LockMode::Shared}, {regionListLock(), LockMode::Shared}};
    world.settlement = std::as_const(factions).getSettlement(settlementId);
    const WorldRegions& regions = RegionMap::instance().worldRegions;
    // Adds the settlement of a region once, however many caravans go there. A region that is
    // unknown or has no settlement gets no entry, and its row then shows no name and a total of 0.
    const auto addDestination = [&](int region) {
        if (world.destinations.count(region) != 0 || !regions.containsRegion(region))
            return;
        const auto found = factions.settlements.find(regions.getRegion(region).settlementId);
        if (found != factions.settlements.end())
            world.destinations.emplace(region, found->second);
    };
    for (const auto& [id, caravan] : caravans.caravans) {
        if (caravan.homeRegion != world.settlement.region)
            continue;
        world.registered.push_back(caravan);
        addDestination(caravan.targetRegion);
    }
    addDestination(pending.targetRegion);
    // The chooser's choice under a key no region has.
    const auto chosenSettlement = factions.settlements.find(chosen);
    if (chosen > 0 && chosenSettlement != factions.settlements.end())
        world.destinations.emplace(-chosen - 1, chosenSettlement->second);
    const auto destinationOf = [&](int key) {
        const auto found = world.destinations.find(key);
        return found == world.destinations.end() ? nullptr : &found->second;
    };
    // Picks the key by the same rule as CaravansPass::destinationOf. The two must agree, or the
    // pending row would name one settlement and show the prices of another.
    world.totals[0] = caravanGoodsTotal(destinationOf(chosen > 0 ? -chosen - 1 : pending.targetRegion), pending.goods);
    for (const Caravan& caravan : world.registered)
        world.totals[caravan.id] = caravanGoodsTotal(destinationOf(caravan.targetRegion), caravan.goods);
    return world;
}

} // namespace

// Runs one frame of the panel: copy the world, draw the rows, then carry out a requested sending
// and settle the scroll range.
void SettlementScreen::drawCaravans(Kelvane::Renderer& renderer)
{
    const CaravanWorld world = readCaravanWorld(shownSettlement(), chooser.chosen, pendingCaravan);
    pendingCaravan.homeRegion = world.settlement.region;
    CaravansPass pass(*this, *manager, renderer, world);
    drawnCheckboxes.clear();
    // The row is drawn from a copy because clicks write to pendingCaravan while it is being drawn.
    Caravan pending = pendingCaravan;
    pass.drawRow(pending, 0);
    int row = 1;
    for (const Caravan& caravan : world.registered)
        pass.drawRow(caravan, row++);
    // The world may have changed since the button was drawn: the edit checks again and may refuse.
    if (pass.sendNow) {
        // A result other than 0 means the caravan was sent, and only then is the pending one
        // reset. After a refusal all the player's choices stay in place.
        if (sendCaravan(*manager, shownSettlement(), pendingCaravan, chooser.chosen) != 0) {
            playMenuSound(kCaravanTradeSound);
            pendingCaravan = Caravan{};
            ensureCaravanCheckbox(0, pass.s, false);
            chooser.clear();
            sendRoute = SendRoute{};
        }
    }
    // Under the caravan being put together: none can leave without someone of the settlement to lead it.
    if (world.settlement.childIds.empty())
        drawPanelNote(renderer, SettlementPanelId::Caravans, kNoLeaderMessage, true);
    const float s = pass.s;
    const float n = static_cast<float>(row);
    const float lh = pass.fh;
    const Kelvane::Rect& inner = panel(SettlementPanelId::Caravans).inner;
    // The height of all rows less the height of the panel, with n counting the pending row as
    // well. At a scale of 2, L of 52 and a font height of 14, three rows take 248.
    settleScrollRange(panelScroll(SettlementPanelId::Caravans),
                      (4.0f * s + pass.L) * n - 2.0f * s + (lh + 2.0f * std::floor(s)) * (n + 1.0f) - inner.height);
}

// Finds or makes the box of a caravan. The box of id 0 follows the given value on every call,
// while the others take it only when made and afterwards keep the tick they have.
void SettlementScreen::ensureCaravanCheckbox(unsigned caravanId, float scale, bool checked)
{
    auto found = caravanCheckboxes.find(caravanId);
    if (found == caravanCheckboxes.end()) {
        const float side = std::floor(7.0f * scale);
        // The position is provisional; drawDestinationButton moves the box into its row before
        // drawing it.
        Kelvane::Checkbox box(Kelvane::Rect(std::floor(2.0f * scale), std::floor(2.0f * scale), side, side),
                              AssetRegistry::instance().getTileSheet(kCaravanCheckboxSheet));
        found = caravanCheckboxes.emplace(caravanId, box).first;
        found->second.checked = checked;
    } else if (caravanId == 0) {
        found->second.checked = checked;
    }
}

// The pending caravan is not in the registry yet, so its flag is kept on the screen until it is
// sent. For the others the change goes to setCaravanRepeat.
void SettlementScreen::caravanRepeatChanged(unsigned caravanId, bool checked)
{
    if (caravanId == 0) {
        pendingCaravan.repeat = checked;
        return;
    }
    setCaravanRepeat(caravanId, checked);
}
