// Which option rows the conversation offers: a row is shown only when its step is meant for this
// partner and what the step sells can be had here and now, so every row the player takes does what
// its words say.

#include <set>

#include "Kelvane/log/Logger.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Skills.h"
#include "core/WorldClock.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/social/ConversationDatabase.h"
#include "systems/crafting/CraftingOrders.h"
#include "ui/conversation/Conversing.h"

namespace {

// Cast to PassivePropertyKind in offers, so the compiler will not notice if that enum is
// renumbered; the two have to be kept in step by hand.
constexpr int kPointsOfInterestEffect = 35;

} // namespace

// Collects what conversationFits compares with a step's conditions. A missing component leaves the
// defaults, an empty text or 0, so a partner without a name or a body is still tested and not
// turned away here.
Conversing::Speakers Conversing::speakers() const
{
    const int player = playerEntityId;
    const int other = partner();
    Speakers who;
    if (manager->has<Name>(other))
        who.partnerDefinition = manager->getComponent<Name>(other).definitionId;
    if (manager->has<Humanoid>(other))
        who.partnerSex = manager->getComponent<Humanoid>(other).gender;
    if (manager->has<Humanoid>(player)) {
        who.playerSex = manager->getComponent<Humanoid>(player).gender;
        who.playerRace = manager->getComponent<Humanoid>(player).race;
    }
    return who;
}

// Whether the partner's family can be asked to move: the partner leads no Party component and
// belongs to no caravan, the family is a real one other than the player's, and there is a second
// village to go to. drawMigrationOptions asks again on each pass, so the rows vanish once this no
// longer holds.
bool Conversing::migrationOffered()
{
    const int player = playerEntityId;
    const int other = partner();
    if (manager->has<Party>(other) || !manager->has<Member>(other) || manager->getComponent<Member>(other).caravan != 0)
        return false;
    const int family = manager->getComponent<Member>(other).family;
    const int own = manager->has<Member>(player) ? manager->getComponent<Member>(player).family : 0;
    if (family <= 0 || family == own)
        return false;
    // Asked before the lock is taken; while the guard lives only the registry itself is read.
    const int here = settlementAt(*manager, player);
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    const FactionRegistry& view = factions;
    // A family is asked to move only from the village it lives in, to another that is the player's.
    if (view.families.count(family) == 0 || here == 0 || view.getFamilySettlementId(family) != here)
        return false;
    // One other village is enough. With the family living in 3, player villages {3} give false and
    // {3, 7} give true.
    for (const auto& [id, name] : view.getPlayerSettlements())
        if (id != here)
            return true;
    return false;
}

// Tests the step's own conditions first, then what its type needs. Gold is not looked at: hiring
// and sailing stay on offer to a player who cannot pay, and their service rows show the price in
// the other colour and hold back the click.
bool Conversing::offers(const Conversation& step)
{
    const int player = playerEntityId;
    const int other = partner();
    const Speakers who = speakers();
    if (!conversationFits(step, who.partnerDefinition, who.partnerSex, who.playerSex, who.playerRace,
                          WorldClock::instance().phase))
        return false;
    switch (static_cast<ConversationType>(step.type)) {
    case ConversationType::Trade:
        return manager->has<Member>(other);
    case ConversationType::Directions:
        return !directionPlaces().empty();
    case ConversationType::SpecialLocations:
        // An empty id means the player has no such passive. It is tested first, so the scan of the
        // surrounding regions is made only for a player who has one.
        return !SkillDatabase::instance()
                    .findPassiveWithEffect(*manager, player, static_cast<PassivePropertyKind>(kPointsOfInterestEffect), 9)
                    .id.empty() &&
               !specialPlaces().empty();
    case ConversationType::Train:
        return manager->has<Skills>(other) && manager->has<Skills>(player) &&
               !teachableSkills(manager->getComponent<Skills>(other), manager->getComponent<Skills>(player)).empty();
    case ConversationType::AskTrainers:
        return !findTrainers(*manager, settlementAt(*manager, player), player).empty();
    case ConversationType::HireToParty:
        // Gold is kept in Equipment, so a player without it could not pay. The list of offers is
        // kept while the step is shown, which is why drawHireOption tests the party and the
        // partner again.
        return manager->has<Equipment>(player) && isFreeToHire(*manager, other) && !partyIsFull(*manager, player);
    case ConversationType::Order:
        return takesOrders(*manager, other);
    case ConversationType::Sail:
        // The partner's region decides, not the player's, and the position has to be present
        // before it is read.
        return manager->has<Equipment>(player) && isFreeToHire(*manager, other) && manager->has<Position2D>(other) &&
               regionTouchesSea(manager->getComponent<Position2D>(other).region);
    case ConversationType::Migrate:
        return migrationOffered();
    default:
        return true;
    }
}

// Builds the list on the first call and then returns it unchanged until offeredKnown is cleared,
// so a condition that changes in between does not alter the rows. The reference is to the member
// itself; a caller that may change the step while walking the list has to copy it, as drawOptions
// does.
const std::vector<std::shared_ptr<Conversation>>& Conversing::offeredOptions()
{
    if (offeredKnown)
        return offered;
    offeredKnown = true;
    // Emptied before the test for a step, so that without one the remembered answer is an empty
    // list and not the previous step's rows.
    offered.clear();
    if (!current)
        return offered;
    const ConversationDatabase& conversations = ConversationDatabase::instance();
    for (const std::string& id : current->options) {
        const auto found = conversations.byId.find(id);
        if (found == conversations.byId.end()) {
            // Kept for the whole run and keyed by the option's id alone: a missing option named by
            // several steps is logged once, with the step that met it first. The remaining options
            // are still offered.
            static std::set<std::string> reported;
            if (reported.insert(id).second)
                Kelvane::getLogger("errors.log")->error("Conversation: option {} of {} has no record", id, current->id);
            continue;
        }
        if (offers(*found->second))
            offered.push_back(found->second);
    }
    return offered;
}
