/*
 * Runs the player's talk with another entity: it turns a queued action into an open conversation
 * or trade, steers the option selection by key and carries out the option chosen. The partner is
 * not stored here but read from the player's interactionTarget, which therefore has to be set
 * before startConversation. That method picks the opening step into "current", then notes the
 * acquaintance and hands over finished orders, both of which report through the shared notice.
 * Clearing offeredKnown marks the list of options as out of date whenever the step changes.
 */
#include "ui/conversation/Conversing.h"

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "Kelvane/util/TextUtils.h"
#include "components/Actor.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/KnownByPlayer.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/social/ConversationDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "components/ActionNames.h"
#include "systems/crafting/CraftingOrders.h"
#include "systems/crafting/Recipes.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/GameMenuTab.h"

namespace {

constexpr int kConversingClickSound = 33;
constexpr int kConversingHandOverSound = 29;
// A partner of no family has nothing to trade; the world map view has no screen yet.
constexpr int kNoTradingMessage = 701;
constexpr int kTakesNoOrdersMessage = 702;

std::string conversingFullName(Manager& manager, int entity)
{
    return manager.has<Name>(entity) ? manager.getComponent<Name>(entity).getFullName() : std::string();
}

} // namespace

Conversing::Conversing(Manager& manager) : BaseScreen(manager), scroll(Kelvane::Rect(), false) {}

// Read afresh from the Player component on each call, so the answer turns to 0 as soon as
// interactionTarget is cleared. A result of 0 means there is no one to talk to, and the methods
// that start a talk or hand things over return on it.
int Conversing::partner() const
{
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Player>(player))
        return 0;
    return manager->getComponent<Player>(player).interactionTarget;
}

void Conversing::input()
{
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Actor>(player) || !manager->has<Player>(player))
        return;
    Player& state = manager->getComponent<Player>(player);
    // The Order option switches to this state, so from then on this screen takes neither queued
    // actions nor keys until the state changes.
    if (state.state == PlayerState::WorldMapView)
        return;
    Actor& actor = manager->getComponent<Actor>(player);
    if (!actor.actionQueue.empty() &&
        (actor.actionQueue.front().type == ActionType::Conversing || actor.actionQueue.front().type == ActionType::Trade)) {
        // Copied, because pop_front destroys the element that a reference would point to. The
        // action is used up even when the target turns out to be too far away: it is dropped, not
        // tried again.
        const Action action = actor.actionQueue.front();
        actor.actionQueue.pop_front();
        // Beside the player, or on its own tile: someone who walked onto it is as near as can be.
        if (manager->has<Position2D>(action.target) && manager->has<Position2D>(player) &&
            MovementRules::reach(manager->getComponent<Position2D>(action.target).grid(),
                                 manager->getComponent<Position2D>(player).grid()) <= 1) {
            if (action.type == ActionType::Trade) {
                if (manager->has<Member>(action.target)) {
                    // Target and state are set together, since the target tells whom the trade is
                    // with. Without a Member record neither changes and only a message is posted.
                    state.interactionTarget = action.target;
                    state.state = PlayerState::Trading;
                } else {
                    ItemHelper::postMessage(kNoTradingMessage);
                }
            } else {
                // The order matters. resetView empties the notice, so it runs before
                // startConversation, which may write one. State and target are set before it as
                // well: it finds the partner through the target, and puts the state back to Normal
                // when there is nothing to say.
                resetView();
                state.state = PlayerState::Conversation;
                state.interactionTarget = action.target;
                startConversation();
            }
        }
    }
    Kelvane::InputManager* keys = manager->inputManager;
    if (!keys)
        return;
    // The state is judged after the action above, so a conversation opened in this call already
    // answers to the keys, and one that failed to open does not.
    Player& after = manager->getComponent<Player>(player);
    if (after.state == PlayerState::Conversation) {
        if (keys->isKeyPressed(SDLK_ESCAPE)) {
            // The glyph's highlight is switched off while the entity's id is still known; the id
            // is forgotten just below.
            if (after.highlightedEntity != 0 && manager->has<Glyph>(after.highlightedEntity))
                manager->getComponent<Glyph>(after.highlightedEntity).highlight = 0;
            after.state = PlayerState::Normal;
            after.highlightedEntity = 0;
            after.interactionTarget = 0;
            keys->consumeKey(SDLK_ESCAPE);
        } else if (current && !offeredOptions().empty()) {
            const int count = static_cast<int>(offeredOptions().size());
            if (keys->isKeyPressed(SDLK_UP)) {
                // The selection runs round at both ends: with 3 options, up from 0 goes to 2 and
                // down from 2 goes to 0. The branch above ensures count is at least 1.
                selectedOption = selectedOption - 1 < 0 ? count - 1 : selectedOption - 1;
                keys->consumeKey(SDLK_UP);
            } else if (keys->isKeyPressed(SDLK_DOWN)) {
                selectedOption = selectedOption + 1 >= count ? 0 : selectedOption + 1;
                keys->consumeKey(SDLK_DOWN);
            }
        }
    }
    scroll.handleInput(*keys, interfacePointer(*keys), [] { MovementRules::playSound(kConversingClickSound); });
}

void Conversing::startConversation()
{
    const int player = playerEntityId;
    const int other = partner();
    if (other == 0)
        return;
    Player& state = manager->getComponent<Player>(player);
    // The partner has been reached, so a mark on them is taken away; a mark on anyone else stays.
    if (state.markedEntity == other)
        state.markedEntity = 0;
    const Speakers who = speakers();
    current = ConversationDatabase::instance().pickConversation(static_cast<int>(ConversationType::BeginConversation),
                                                                who.partnerDefinition, who.partnerSex, who.playerSex,
                                                                who.playerRace, WorldClock::instance().phase);
    offeredKnown = false;
    if (!current) {
        // Nothing to say: the overlay must not hold the input without showing anything.
        state.interactionTarget = 0;
        // Only a Conversation state is taken back, so a caller in some other state keeps it.
        if (state.state == PlayerState::Conversation)
            state.state = PlayerState::Normal;
        return;
    }
    // The acquaintance message replaces the notice while the hand-over adds lines to it, so this
    // order lets both be read.
    noteAcquaintance();
    handOverFinishedOrders();
}

void Conversing::noteAcquaintance()
{
    const int other = partner();
    // The component is itself the memory of having met: once it is there, this returns early and
    // the message is not shown again for that entity.
    if (other == 0 || manager->has<KnownByPlayer>(other))
        return;
    manager->addComponent(other, KnownByPlayer{});
    const Kelvane::TextLabel& message = MessageDatabase::instance().getMessage(245);
    // The whole label is copied for its colour, then its text is replaced by the formatted one.
    // The name is escaped so that it cannot act as markup.
    notice = message;
    notice.text = Kelvane::safeFormat(message.text, Kelvane::escapeMarkup(conversingFullName(*manager, other)));
}

void Conversing::handOverFinishedOrders()
{
    const int player = playerEntityId;
    const int other = partner();
    if (other == 0 || !manager->has<Member>(other) || !manager->has<Crafter>(other))
        return;
    Crafter& crafter = manager->getComponent<Crafter>(other);
    const unsigned workplace = workplaceOf(*manager, other);
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Filled under the lock and worked through after it is released, so items change hands without
    // the building registry being held.
    std::vector<std::uint32_t> handed;
    {
        WorldWriteLock guard(buildings.lock);
        std::vector<int> finished;
        for (const CraftingOrder& order : buildings.getPlayerOrders(static_cast<unsigned>(player))) {
            if (order.crafter != static_cast<unsigned>(other) || !order.done)
                continue;
            // Noted before the result is looked at: a finished order whose result is 0 or has no
            // Name is still struck off, but hands nothing over.
            finished.push_back(order.id);
            // The item is about to leave the crafter, who must not go on pointing to it as the
            // last one made.
            if (order.result == crafter.lastItem)
                crafter.lastItem = 0;
            crafter.orderId = buildings.findOrderId(workplace, static_cast<unsigned>(other));
            if (order.result != 0 && manager->has<Name>(static_cast<int>(order.result)))
                handed.push_back(order.result);
        }
        // Erased only after the loop is done, by the ids gathered there, so the orders are not
        // removed while they are being gone through.
        if (auto list = buildings.orders.find(workplace); list != buildings.orders.end())
            std::erase_if(list->second, [&](const CraftingOrder& order) {
                return std::find(finished.begin(), finished.end(), order.id) != finished.end();
            });
    }
    const Kelvane::TextLabel& message = MessageDatabase::instance().getMessage(246);
    for (std::uint32_t item : handed) {
        const int entity = static_cast<int>(item);
        const std::string line = Kelvane::safeFormat(message.text, ItemHelper::itemDisplayName(*manager, entity));
        if (manager->has<Ownership>(entity))
            manager->removeComponent(entity, Kelvane::componentTypeId<Ownership>);
        // The item changes hands in one step, from the crafter's pack into the player's: the pick-up only
        // takes what lies on the map, and a drop first would leave it in two places for a moment.
        ItemHelper::takeFromHolders(*manager, entity);
        // Stays false when the player has no Equipment or the pack does not take the item; both
        // cases end in laying it at the player's feet.
        bool received = false;
        if (manager->has<Equipment>(player)) {
            received = ItemHelper::putInContainer(*manager, entity, manager->getComponent<Equipment>(player), false, true);
            ItemHelper::refreshInventoryState(*manager, player);
        }
        // No room: it is set down at the player's feet rather than lost.
        if (!received && manager->has<Position2D>(player))
            ItemHelper::layItemAt(*manager, entity, manager->getComponent<Position2D>(player).grid());
        notice.color = message.color;
        // One line for each item, below whatever is already shown: after a first meeting with two
        // finished items, the notice holds the greeting and two more lines. The colour is that of
        // the hand-over message for all of them.
        if (notice.text.empty())
            notice.text = line;
        else
            notice.appendLine(line);
        MovementRules::playSound(kConversingHandOverSound);
    }
}

void Conversing::chooseOption(const std::shared_ptr<Conversation>& option)
{
    playClick();
    const int player = playerEntityId;
    Player& state = manager->getComponent<Player>(player);
    // A case that breaks goes on to resetView, which empties the notice. The two refusals return
    // instead, so the text they have just set stays readable and the current step remains open.
    switch (static_cast<ConversationType>(option->type)) {
    case ConversationType::Trade:
        // The target is kept on purpose, unlike on Exit, because the trading state still needs to
        // know the partner.
        if (state.interactionTarget != 0 && manager->has<Member>(state.interactionTarget)) {
            current = nullptr;
            state.state = PlayerState::Trading;
            break;
        }
        // The conversation stays open and says why nothing opens.
        setNotice(MessageDatabase::instance().getMessage(kNoTradingMessage).text);
        return;
    case ConversationType::BackToMain:
        startConversation();
        break;
    case ConversationType::Exit:
        current = nullptr;
        state.interactionTarget = 0;
        if (state.highlightedEntity != 0 && manager->has<Glyph>(state.highlightedEntity))
            manager->getComponent<Glyph>(state.highlightedEntity).highlight = 0;
        state.highlightedEntity = 0;
        state.orderPartner = 0;
        state.state = PlayerState::Normal;
        break;
    case ConversationType::Order:
        // The order is made out on the crafting tab, with the partner's recipes and fees.
        if (!takesOrders(*manager, state.interactionTarget)) {
            setNotice(MessageDatabase::instance().getMessage(kTakesNoOrdersMessage).text);
            return;
        }
        // Kept apart from interactionTarget, so the crafting tab can tell whose orders are being
        // made out.
        state.orderPartner = state.interactionTarget;
        state.state = PlayerState::WorldMapView;
        state.worldMapMode = static_cast<int>(GameMenuTab::Crafting);
        current = option;
        break;
    default:
        current = option;
        break;
    }
    resetView();
}

void Conversing::resetView()
{
    // The rows shown next are those of the step now current, as things stand now.
    offeredKnown = false;
    notice.text.clear();
    // The offset is set to the full range, and the handle is only brought up to date when there is
    // something to scroll.
    scroll.offset = scroll.range;
    if (scroll.range > 0.0f)
        scroll.updateHandle();
}

std::string Conversing::substitutePlaceholders(const std::string& text)
{
    const int other = partner();
    std::string out = text;
    Kelvane::replaceFirst(out, "::character_fullname", Kelvane::escapeMarkup(conversingFullName(*manager, other)));
    // The token is looked for first, here and below, so the lookups and locks are spent only on
    // text that uses them. A value that cannot be found is replaced by nothing, so the raw token
    // does not show.
    if (out.find("::occupation") != std::string::npos)
        Kelvane::replaceFirst(out, "::occupation",
                     Kelvane::escapeMarkup(manager->has<Persona>(other) ? manager->getComponent<Persona>(other).occupation
                                                                        : std::string()));
    if (out.find("::family_size") != std::string::npos) {
        std::string value;
        if (manager->has<Member>(other)) {
            FactionRegistry& factions = FactionRegistry::instance();
            // A write lock, though this only fills in text: members who have no Persona are
            // removed from the family record before it is counted.
            WorldWriteLock guard(factions.lock);
            if (factions.families.count(manager->getComponent<Member>(other).family) != 0) {
                Faction& family = factions.getFamily(manager->getComponent<Member>(other).family);
                erase_if(family.members, [&](unsigned id) { return !manager->has<Persona>(static_cast<int>(id)); });
                int children = 0;
                for (unsigned id : family.members)
                    if (manager->lifeStageOf(static_cast<int>(id)) == 0)
                        ++children;
                // The first number includes the children, those at life stage 0: a family of five
                // with two such members reads "5 (2 ...)", with message 409 as the last word.
                value = Kelvane::safeFormat("{} ({} {})", family.members.size(), children,
                                            MessageDatabase::instance().getMessage(409).text);
            }
        }
        Kelvane::replaceFirst(out, "::family_size", value);
    }
    if (out.find("::working_building") != std::string::npos) {
        std::string value;
        if (const unsigned workplace = workplaceOf(*manager, other); workplace != 0) {
            // buildingDisplayName takes no lock of its own and relies on this one. The scope also
            // covers the copy into value.
            WorldReadLock guard(BuildingRegistry::instance().lock);
            value = Kelvane::escapeMarkup(buildingDisplayName(workplace));
        }
        Kelvane::replaceFirst(out, "::working_building", value);
    }
    return out;
}

void Conversing::playClick()
{
    MovementRules::playSound(kConversingClickSound);
}

// Replaces what the notice held, where the hand-over appends, and sets the colour too, since an
// earlier message may have left its own.
void Conversing::setNotice(const std::string& text)
{
    notice.text = text;
    notice.color = AssetRegistry::instance().getColor(3);
}
