/*
 * Lets actors steal gold from a creature next to them. Each queued attempt goes through the shared
 * checks, is paid for and stamped, and only then has its outcome applied, so being caught or
 * finding nothing still uses up the day's try. A caught thief gets no gold and may face a bounty
 * and a fight. Otherwise takeGold removes the gold from the first source that applies, and the
 * caller credits it to the actor.
 */
#include <algorithm>

#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Stamina.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/combat/BaseAttack.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"
#include "systems/society/SocietySystems.h"

namespace {
constexpr int kPickpocketCrime = 1;
constexpr int kCaughtMessage = 532;
constexpr int kEmptyPocketsMessage = 533;
constexpr int kStolenGoldMessage = 531;
constexpr int kGoldSound = 58;
constexpr std::int64_t kPocketGold = 20;
constexpr std::int64_t kCompanyTill = 40;

// A draw from 1 to `most` for amounts that may exceed what a draw can give.
std::int64_t drawUpTo(std::int64_t most)
{
    // Capping at INT32_MAX keeps the narrowing cast from overflowing. The amount has to be at
    // least 1, which takeGold makes sure of before each draw.
    return Kelvane::randomInt(1, static_cast<std::int32_t>(std::min<std::int64_t>(most, INT32_MAX)));
}
} // namespace

int Pickpocketing::update(float)
{
    for (int actor : manager->view<Stamina, Actor>()) {
        std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        if (queue.empty() || queue.front().type != ActionType::Pickpocket)
            continue;
        pickpocket(actor, queue.front());
        // The queue is fetched anew and tested for emptiness, because the deed may have started a
        // fight and nothing here relies on the queue having stayed as it was.
        std::deque<Action>& after = manager->getComponent<Actor>(actor).actionQueue;
        if (!after.empty())
            after.pop_front();
    }
    return 1;
}

void Pickpocketing::pickpocket(int actor, const Action& action)
{
    const int target = action.target;
    if (!checkDeedCooldown(DeedKind::Pickpocket, action) || !isNextToTarget(actor, action) ||
        !playerHasStamina(1.0f))
        return;
    const int player = ItemHelper::playerEntity();
    // Equal sneaking and hearing give 0.8, and every four points between them shift it by 0.1.
    // Sneaking 10 against hearing 6 gives 0.25 + 0.8 - 0.15 = 0.9. The value is not clamped; it is
    // only compared with the draw.
    const double chance = getSneaking(*manager, player) * 0.025 + 0.8 - getHearing(*manager, target) * 0.025;
    const bool unnoticed = chance >= Kelvane::randomDouble();
    payDeed(actor, 1.0f);
    stampDeed(DeedKind::Pickpocket, target);
    if (!unnoticed) {
        // The fight and the message depend on addBounty returning true; otherwise the attempt ends
        // silently.
        if (addBounty(*manager, kPickpocketCrime, player, target, 0, true)) {
            BaseAttack::registerAttack(*manager, player, target);
            ItemHelper::postMessage(kCaughtMessage, fullNameOf(target));
        }
        return;
    }
    const std::int64_t gold = takeGold(target);
    if (gold < 1) {
        ItemHelper::postMessage(kEmptyPocketsMessage, fullNameOf(target));
        return;
    }
    if (manager->has<Equipment>(actor))
        manager->getComponent<Equipment>(actor).gold += gold;
    MovementRules::playSound(kGoldSound);
    ItemHelper::postMessage(kStolenGoldMessage, gold, fullNameOf(target));
    grantDeedExperience(actor, ExpSourceKind::Pickpocket);
}

std::int64_t Pickpocketing::takeGold(int target)
{
    if (!manager->has<Equipment>(target))
        return 0;
    Equipment& equipment = manager->getComponent<Equipment>(target);
    // The target's own purse comes first, and one draw takes at most 20 from it: a purse of 7
    // loses between 1 and 7.
    if (equipment.gold >= 1) {
        const std::int64_t taken = std::min(equipment.gold, drawUpTo(std::min(equipment.gold, kPocketGold)));
        equipment.gold -= taken;
        return taken;
    }
    if (!manager->has<Member>(target))
        return 0;
    const Member& member = manager->getComponent<Member>(target);
    // Membership of a family settles the matter: if the family has no wealth the result is 0, and
    // the company is not tried.
    if (member.family != 0) {
        // History tasks spend the family's wealth too.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock lock(factions.lock);
        Faction& family = factions.getFamily(member.family);
        if (family.wealth < 1)
            return 0;
        // The cap grows with the family's level: level 3 allows up to 60, and a level of 0 or less
        // counts as 1 and allows 20.
        const std::int64_t cap = kPocketGold * std::max(family.level, 1);
        const std::int64_t taken = std::min(family.wealth, drawUpTo(std::min(cap, family.wealth)));
        family.wealth -= taken;
        return taken;
    }
    if (member.company == 0)
        return 0;
    CompanyRegistry& companies = CompanyRegistry::instance();
    // Held until the return, so the wealth that was tested is the same wealth that is reduced.
    WorldWriteLock lock(companies.lock);
    Company& company = companies.getCompany(member.company);
    if (company.wealth < 1)
        return 0;
    const std::int64_t taken = std::min(company.wealth, drawUpTo(std::min(company.wealth, kCompanyTill)));
    company.wealth -= taken;
    return taken;
}
