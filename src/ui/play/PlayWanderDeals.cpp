// The wanderer's dealings: one good traded in the overlay a trade talk opened, a known recipe crafted
// from what the pack holds, and something the pack pays for placed from the building menu. Each is
// judged by what it moved: the gold and the good as the deal's price said, the product into the pack
// and the ingredients out of it, the materials out of the pack and the thing onto its tile; or, where
// the game would not, that it moved nothing and said why.

#include <algorithm>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/crafting/Recipes.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/hud/building/BuildingSlots.h"
#include "ui/hud/building/DrawBuildingMenu.h"
#include "components/Name.h"
#include "ui/menu/GameMenuTab.h"
#include "ui/play/PlayDriver.h"
#include "ui/play/PlayMenuSteps.h"
#include "ui/play/PlayWander.h"
#include "ui/play/PlayWorldChecks.h"
#include "ui/trading/TradingScreen.h"

namespace {

// Frames a click in the trading overlay or the crafting tab is given before the next.
constexpr int wanderDealFrames = 5;
// Frames the crafting tab's confirmation is waited for, and the craft itself.
constexpr int wanderConfirmFrames = 60;

DrawBuildingMenu* wanderBuildingMenuSystem()
{
    for (const auto& system : Manager::instance().systems)
        if (auto* found = dynamic_cast<DrawBuildingMenu*>(system.get()))
            return found;
    return nullptr;
}

// Whether something of the definition, finished or still being built, stands on the tile.
bool wanderStandsOn(const std::string& definition, const Kelvane::GridPosition& tile)
{
    Manager& manager = Manager::instance();
    for (const TileLayer& layer : RegionMap::instance().tileAt(tile)) {
        // Ground laid is a layer of its own; a thing is an entity.
        if (layer.name == definition)
            return true;
        if (layer.entityId != 0 && manager.entities.contains(layer.entityId) && manager.has<Name>(layer.entityId) &&
            manager.getComponent<Name>(layer.entityId).definitionId == definition)
            return true;
    }
    return false;
}

TradingScreen* wanderTradingScreen()
{
    for (const auto& system : Manager::instance().systems)
        if (auto* found = dynamic_cast<TradingScreen*>(system.get()))
            return found;
    return nullptr;
}

std::int64_t wanderGold()
{
    Manager& manager = Manager::instance();
    const int p = playerEntityId;
    return p != 0 && manager.has<Equipment>(p) ? manager.getComponent<Equipment>(p).gold : 0;
}

int wanderHeld(const std::map<std::string, int>& pack, const std::string& definition)
{
    const auto found = pack.find(definition);
    return found == pack.end() ? 0 : found->second;
}

// One unit of a good into or out of the deal, as the overlay priced it just before the deal was made.
struct WanderDeal
{
    std::string definition;
    // +1 bought, -1 sold.
    int units = 0;
    // The gold the overlay said flows to the player (negative when the player pays).
    std::int64_t balance = 0;
    std::int64_t goldBefore = 0;
    // The overlay showed the deal can be made: the purse, the trader's gold and the load suffice.
    bool possible = false;
    // Where the good's count cannot be read from the player's pack: bought for a settlement of the
    // player's, or sold from a companion's pack.
    bool packUnread = false;
};

std::string wanderDealJudged(const WanderDeal& deal, const WanderSnapshot& was)
{
    const WanderSnapshot now = wanderSnapshot();
    const std::int64_t moved = wanderGold() - deal.goldBefore;
    // What a hungry player bought it may eat at once; the log tells each meal.
    const int goods = wanderHeld(now.pack, deal.definition) - wanderHeld(was.pack, deal.definition) +
                      wanderPlayerAteSince(was.log, deal.definition);
    const bool goodsAsSaid = deal.packUnread || goods == (deal.possible ? deal.units : 0);
    if (moved == (deal.possible ? deal.balance : 0) && goodsAsSaid)
        return {};
    const std::string what = fmt::format("{} one {}", deal.units > 0 ? "buying" : "selling", deal.definition);
    if (!deal.possible)
        return fmt::format("expected {}, which the overlay showed could not be made, to move nothing, but the "
                           "gold moved {} and the pack {} of it",
                           what, moved, goods);
    return fmt::format("expected {} to move {} gold to the player and {} of it into the pack, as the overlay "
                       "priced it, but the gold moved {} and the pack {}",
                       what, deal.balance, deal.units, moved, goods);
}

// A slot of a recipe filled from the pack: the definition the picker is asked for.
struct WanderIngredient
{
    std::string definition;
    int amount = 0;
    // The slot's resource type, -1 for a slot of a named resource.
    int type = -1;
};

// What the pack holds that the ingredient's slot takes: of a typed slot every resource of its type, as
// the craft may take any of them.
int wanderHeldFor(const std::map<std::string, int>& pack, const WanderIngredient& ingredient)
{
    if (ingredient.type < 0)
        return wanderHeld(pack, ingredient.definition);
    int held = 0;
    for (const auto& [definition, count] : pack)
        if (EntityDatabase::instance().getResourceType(definition) == ingredient.type)
            held += count;
    return held;
}

// The pack's goods for each of the recipe's slots, one definition per slot, each stack holding its
// whole amount; nothing when a slot finds none.
std::optional<std::vector<WanderIngredient>> wanderIngredientsFor(const nlohmann::json& definition,
                                                                  const std::map<std::string, int>& pack)
{
    std::vector<WanderIngredient> chosen;
    std::map<std::string, int> left = pack;
    for (const ResourceSlot& slot : resourceSlotsOf(definition)) {
        const auto fits = [&](const std::pair<const std::string, int>& held) {
            const bool kind = slot.type < 0 ? held.first == slot.name
                                            : EntityDatabase::instance().getResourceType(held.first) == slot.type;
            return kind && held.second >= slot.amount;
        };
        const auto found = std::find_if(left.begin(), left.end(), fits);
        if (found == left.end())
            return std::nullopt;
        chosen.push_back({found->first, slot.amount, slot.type});
        found->second -= slot.amount;
    }
    if (chosen.empty())
        return std::nullopt;
    return chosen;
}

// What fills each of the entry's slots when carried: the named resource, or the first carriable
// resource of the slot's type; nothing when a type has none or the entry asks for no materials.
std::optional<std::vector<WanderIngredient>> wanderMaterialsOf(const nlohmann::json& definition)
{
    std::vector<WanderIngredient> needed;
    for (const ResourceSlot& slot : resourceSlotsOf(definition)) {
        if (slot.type < 0) {
            needed.push_back({slot.name, slot.amount, -1});
            continue;
        }
        const nlohmann::json kinds = EntityDatabase::instance().resourceItemsOfType(slot.type);
        if (kinds.empty() || !kinds[0].contains("id"))
            return std::nullopt;
        needed.push_back({kinds[0]["id"].get<std::string>(), slot.amount, slot.type});
    }
    if (needed.empty())
        return std::nullopt;
    return needed;
}

// Lightest first, each by the units its materials add up to; equal ones keep their order.
void wanderSortByUnits(std::vector<std::pair<std::string, std::vector<WanderIngredient>>>& entries)
{
    const auto units = [](const std::vector<WanderIngredient>& needed) {
        int total = 0;
        for (const WanderIngredient& one : needed)
            total += one.amount;
        return total;
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const auto& a, const auto& b) { return units(a.second) < units(b.second); });
}

// The materials put into the hero's pack, as the action's words tell them. A player gathers no more
// than the pack holds and leaves what would weigh it down past walking: the wanderer carries nothing
// then, and says why.
bool wanderCarry(int hero, const std::vector<WanderIngredient>& needed, std::string& action)
{
    std::vector<std::pair<std::string, int>> stacks;
    for (const WanderIngredient& one : needed)
        stacks.emplace_back(one.definition, one.amount);
    if (const std::string refused = playPackRefuses(Manager::instance(), hero, stacks); !refused.empty()) {
        action += ", but carries nothing for it: " + refused;
        return false;
    }
    std::string carried;
    for (const WanderIngredient& one : needed) {
        playGive(hero, one.definition, one.amount);
        carried += fmt::format("{}{} {}", carried.empty() ? "" : ", ", one.amount, one.definition);
    }
    action += fmt::format(", carrying {}", carried);
    return true;
}

} // namespace

// Inside the overlay a trade talk opened: half the time the settlement's market (t) instead of the
// family, one unit of one of the goods listed bought or sold, the deal made, then Escape.
void PlayDriver::addWanderTrading(const std::shared_ptr<Wander>& wander, std::uint64_t choice)
{
    ticks.push_back([this, wander, choice] {
        if (wanderPlayerState() != PlayerState::Trading) {
            wander->action += ", who would not trade";
            return Tick::Next;
        }
        addAhead([&] {
            if ((choice & 1) != 0) {
                wander->action += ", at the market";
                addWanderPress(wander, wanderKey("t"));
            }
            addPause(wanderDealFrames);
            ticks.push_back([this, wander, choice] {
                auto areas = publishedHudAreas("trade_buy_");
                const auto sells = publishedHudAreas("trade_sell_");
                areas.insert(areas.end(), sells.begin(), sells.end());
                if (wanderPlayerState() != PlayerState::Trading || areas.empty()) {
                    wander->action += ", with nothing listed";
                    return Tick::Next;
                }
                const auto& [element, area] = areas[(choice >> 1) % areas.size()];
                const bool buying = element.starts_with("trade_buy_");
                const std::string definition = element.substr(buying ? 10 : 11);
                wander->action += fmt::format(", {} one {}", buying ? "buying" : "selling", definition);
                const glm::vec2 at = onWindow(area.center());
                addAhead([&] {
                    addClick([at] { return at; });
                    addPause(wanderDealFrames);
                    ticks.push_back([this, wander, definition, buying] {
                        TradingScreen* screen = wanderTradingScreen();
                        const std::optional<Kelvane::Rect> button = publishedHudArea("trade_button");
                        if (screen == nullptr || screen->dealEmpty() || !button ||
                            wanderPlayerState() != PlayerState::Trading) {
                            wander->action += ", which the deal did not take";
                            return Tick::Next;
                        }
                        WanderDeal deal;
                        deal.definition = definition;
                        deal.units = buying ? 1 : -1;
                        deal.balance = screen->balance;
                        deal.goldBefore = wanderGold();
                        deal.possible = screen->playerCanAfford && screen->traderCanAfford && screen->weightOk;
                        deal.packUnread = buying ? screen->destination() != -1
                                                 : !Manager::instance().getStorage<Party>().empty();
                        wander->before = wanderSnapshot();
                        wander->purposeCheck = "trade";
                        wander->purpose = [wander, deal] { return wanderDealJudged(deal, wander->before); };
                        const glm::vec2 at = onWindow(button->center());
                        addAhead([&] {
                            addClick([at] { return at; });
                            addPause(wanderDealFrames);
                        });
                        return Tick::Next;
                    });
                });
                return Tick::Next;
            });
            addWanderEscape(wander, "the trading overlay", 0);
        });
        return Tick::Next;
    });
}

// A recipe the player knows whose ingredients the pack holds, chosen in the crafting tab with an
// ingredient from the picker for each slot, and made.
void PlayDriver::addWanderCraft(const std::shared_ptr<Wander>& wander)
{
    const std::uint64_t choice = wander->engine();
    wander->action = "craft";
    wander->settleLimit = wanderLongFrames;
    ticks.push_back([this, wander, choice] {
        Manager& manager = Manager::instance();
        const int p = player();
        if (!manager.has<Crafter>(p) || !manager.has<Position2D>(p)) {
            wander->action += ", but the player crafts nothing";
            return Tick::Next;
        }
        // Work begun before and broken off (a rest put in front, a walk) keeps the craft button
        // blocked and the tab on that work until it is done: no new craft can start.
        if (const Crafter& crafter = manager.getComponent<Crafter>(p);
            !crafter.plannedItem.empty() || crafter.plannedUpgrade != 0) {
            wander->action += fmt::format(", but work on {} is under way",
                                          crafter.plannedItem.empty() ? "an upgrade" : crafter.plannedItem);
            return Tick::Next;
        }
        const WanderSnapshot was = wanderSnapshot();
        const EntityDatabase& database = EntityDatabase::instance();
        std::vector<std::pair<std::string, std::vector<WanderIngredient>>> makeable;
        for (const std::string& recipe : manager.getComponent<Crafter>(p).knownRecipes) {
            if (!database.definitions().contains(recipe))
                continue;
            const nlohmann::json& definition = database.getDefinitionJson(recipe);
            // The building menu makes what is no item.
            if (!definition.contains("item") || !findMissingToolsWithWorkplace(manager, p, definition).empty())
                continue;
            if (auto ingredients = wanderIngredientsFor(definition, was.pack))
                makeable.emplace_back(recipe, std::move(*ingredients));
        }
        if (makeable.empty()) {
            // As a player gathers for a recipe before making it: the wanderer carries the ingredients of
            // the lightest recipe it knows and can make with the tools at hand.
            std::vector<std::pair<std::string, std::vector<WanderIngredient>>> carriable;
            for (const std::string& recipe : manager.getComponent<Crafter>(p).knownRecipes) {
                if (!database.definitions().contains(recipe))
                    continue;
                const nlohmann::json& definition = database.getDefinitionJson(recipe);
                if (definition.contains("item") && findMissingToolsWithWorkplace(manager, p, definition).empty())
                    if (auto needed = wanderMaterialsOf(definition))
                        carriable.emplace_back(recipe, std::move(*needed));
            }
            if (carriable.empty()) {
                wander->action += ", but the player knows no recipe its tools make of things a pack can carry";
                return Tick::Next;
            }
            wanderSortByUnits(carriable);
            if (!wanderCarry(player(), carriable.front().second, wander->action))
                return Tick::Next;
            makeable.push_back(carriable.front());
        }
        const std::string recipe = makeable[choice % makeable.size()].first;
        const std::vector<WanderIngredient> ingredients = makeable[choice % makeable.size()].second;
        const std::string name = database.getDefinitionJson(recipe).value("name", recipe);
        wander->action += fmt::format(" {}", recipe);
        addAhead([&, recipe, ingredients, name] {
            addWanderKeyUntil(wander, wanderKey("c"), "the crafting tab",
                              [] { return playShownMenuTab() == static_cast<int>(GameMenuTab::Crafting); });
            addPause(wanderDealFrames);
            ticks.push_back([this, wander, recipe, ingredients, name] {
                const std::optional<glm::vec2> cell = playRecipeCellPoint(name);
                if (!cell) {
                    wander->action += ", whose cell the tab does not show";
                    return Tick::Next;
                }
                addAhead([&] {
                    addClick([this, at = *cell] { return onWindow(at); });
                    addPause(wanderDealFrames);
                    // Before the picker's clicks: a click moves the ingredient from the pack into its
                    // slot, so a pack read after them no longer holds what the craft then takes.
                    ticks.push_back([wander] {
                        wander->before = wanderSnapshot();
                        return Tick::Next;
                    });
                    // An ingredient the picker does not offer is left out: the craft then says what
                    // it lacks.
                    for (const WanderIngredient& ingredient : ingredients)
                        ticks.push_back([this, definition = ingredient.definition] {
                            if (const std::optional<glm::vec2> at = playPickerCellPoint(definition))
                                addAhead([&] {
                                    addClick([this, point = *at] { return onWindow(point); });
                                    addPause(wanderDealFrames);
                                });
                            return Tick::Next;
                        });
                    ticks.push_back([wander, recipe, ingredients] {
                        wander->purposeCheck = "craft";
                        wander->purpose = [wander, recipe, ingredients] {
                            const WanderSnapshot& was = wander->before;
                            const WanderSnapshot now = wanderSnapshot();
                            const int made = wanderHeld(now.pack, recipe) - wanderHeld(was.pack, recipe);
                            bool used = true;
                            for (const WanderIngredient& ingredient : ingredients)
                                used = used && wanderHeldFor(now.pack, ingredient) < wanderHeldFor(was.pack, ingredient);
                            const std::vector<std::string> lines = wanderLinesSince(was.log);
                            // A craft still at work from before may finish in this one's window while
                            // this one is refused (too tired): its line says why, beside the other's.
                            const bool refused = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                                return l.find(" made ") == std::string::npos;
                            });
                            if ((made > 0 && used) || (made == 0 && !lines.empty()) || (!used && refused))
                                return std::string();
                            return fmt::format("expected crafting {} to put it into the pack and take its "
                                               "ingredients, or the log to say why not, but the pack gained {} "
                                               "of it, {} its ingredients, and the log has {}",
                                               recipe, made, used ? "lost" : "kept", wanderQuoted(lines));
                        };
                        return Tick::Next;
                    });
                    ticks.push_back([this] {
                        if (const std::optional<glm::vec2> at = playCraftButtonPoint())
                            addAhead([&] { addClick([this, point = *at] { return onWindow(point); }); });
                        return Tick::Next;
                    });
                    auto clicked = std::make_shared<int>(-1);
                    addWait([this, clicked] {
                        if (*clicked < 0)
                            *clicked = frame;
                        return findText("Confirm") != nullptr || frame - *clicked > wanderConfirmFrames;
                    });
                    ticks.push_back([this] {
                        if (const DrawnText* confirm = findText("Confirm"))
                            addAhead([&] {
                                addClick([this, at = confirm->area.center()] { return onWindow(at); });
                                addPause(wanderDealFrames);
                            });
                        return Tick::Next;
                    });
                });
                return Tick::Next;
            });
            addWanderEscape(wander, "the crafting tab", 0);
        });
        return Tick::Next;
    });
}

// The building menu opened, an entry it lists whose slots the pack fills picked, and placed on a free
// tile beside the player; the player builds it there until it stands or the work stops.
void PlayDriver::addWanderBuild(const std::shared_ptr<Wander>& wander)
{
    const std::uint64_t choice = wander->engine();
    wander->action = "build";
    wander->settleLimit = wanderLongFrames;
    addWanderKeyUntil(wander, wanderKey("l"), "the building menu",
                      [] { return wanderPlayerState() == PlayerState::BuildingMenu; });
    addPause(wanderDealFrames);
    ticks.push_back([this, wander, choice] {
        const DrawBuildingMenu* menu = wanderBuildingMenuSystem();
        if (menu == nullptr || !menu->catalogue.is_array() || wanderPlayerState() != PlayerState::BuildingMenu)
            return Tick::Next;
        const WanderSnapshot was = wanderSnapshot();
        std::vector<std::string> paid;
        for (const nlohmann::json& definition : menu->catalogue) {
            const std::string id = definition.value("id", std::string());
            if (publishedHudArea("building_" + id) && wanderIngredientsFor(definition, was.pack))
                paid.push_back(id);
        }
        if (paid.empty()) {
            // A player set on building gathers the materials first: the wanderer carries those of the
            // lightest entry the menu lists, so the build itself is tried and judged.
            std::vector<std::pair<std::string, std::vector<WanderIngredient>>> carriable;
            for (const nlohmann::json& definition : menu->catalogue) {
                const std::string id = definition.value("id", std::string());
                if (publishedHudArea("building_" + id))
                    if (auto needed = wanderMaterialsOf(definition))
                        carriable.emplace_back(id, std::move(*needed));
            }
            if (carriable.empty()) {
                wander->action += ", but the menu shows nothing a pack could pay for";
                return Tick::Next;
            }
            wanderSortByUnits(carriable);
            if (!wanderCarry(player(), carriable.front().second, wander->action))
                return Tick::Next;
            paid.push_back(carriable.front().first);
        }
        const std::string building = paid[choice % paid.size()];
        wander->action += fmt::format(" {}", building);
        addAhead([&, building] {
            addClick([this, building] {
                return onWindow(publishedHudArea("building_" + building).value_or(Kelvane::Rect()).center());
            });
            addPause(wanderDealFrames);
            ticks.push_back([this, wander, building] {
                const DrawBuildingMenu* menu = wanderBuildingMenuSystem();
                const std::optional<Kelvane::GridPosition> tile =
                    playFreeTile(Manager::instance(), playerTile(), 1, true);
                if (menu == nullptr || menu->selectedBuilding != building) {
                    wander->action += ", which the menu did not pick";
                    return Tick::Next;
                }
                // The menu fills the slots its own way (a settlement's stock may come first): what it
                // could not fill or pay is not placed.
                const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(building);
                if (!slotsFilled(menu->choices, resourceSlotsOf(definition)) || menu->goldCost > wanderGold()) {
                    wander->action += ", which the menu did not fill from the pack";
                    return Tick::Next;
                }
                if (!tile) {
                    wander->action += ", with no free tile beside the player";
                    return Tick::Next;
                }
                wander->action += fmt::format(" at ({}, {})", tile->x, tile->y);
                wander->before = wanderSnapshot();
                const std::int64_t goldBefore = wanderGold();
                wander->purposeCheck = "build";
                wander->purpose = [wander, building, at = *tile, goldBefore] {
                    const WanderSnapshot& was = wander->before;
                    const WanderSnapshot now = wanderSnapshot();
                    bool paidFor = wanderGold() < goldBefore;
                    for (const auto& [definition, count] : was.pack)
                        paidFor = paidFor || wanderHeld(now.pack, definition) < count;
                    return wanderPlacingJudged(was, building, at, paidFor, wanderStandsOn(building, at));
                };
                addAhead([&, at = *tile] {
                    addCameraSettle();
                    addClick([this, at] { return tileOnWindow(at); });
                    addPause(wanderDealFrames);
                    // The player builds it with the menu still open, as the menu's work goes on.
                    auto placed = std::make_shared<int>(-1);
                    addWait([this, placed] {
                        if (*placed < 0)
                            *placed = frame;
                        return (playerIdle() && frame - *placed > 20) || frame - *placed > wanderLongFrames;
                    });
                });
                return Tick::Next;
            });
        });
        return Tick::Next;
    });
    addWanderEscape(wander, "the building menu", 0);
}
