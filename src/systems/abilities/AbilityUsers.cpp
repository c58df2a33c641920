// Ability operations on the users of abilities and on what they summon.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Kelvane/log/Logger.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Controlled.h"
#include "components/DamageApplier.h"
#include "components/Durability.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/ExperienceGainer.h"
#include "components/Item.h"
#include "components/Stackable.h"
#include "components/Summon.h"
#include "components/Tags.h"
#include "components/Temporary.h"
#include "components/Weapon.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/abilities/AbilityOperations.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/combat/BaseAttack.h"

namespace {

constexpr int kCorpseItemType = 18;
constexpr int kIsCorpseTagOption = 7;
constexpr int kRightHandSlot = 8;
constexpr int kLeftHandSlot = 7;

// Gives a fresh summon its summoner's loyalties. Without this it would keep the friends and
// enemies of its own definition and might turn on the one who called it.
void sideWithSummoner(Manager& manager, int entity, int summoner, const Kelvane::GridPosition& position)
{
    ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(entity);
    mind.visibleFriends = {static_cast<std::uint32_t>(summoner)};
    mind.hostile.erase(static_cast<std::uint32_t>(summoner));
    const std::vector<std::string> summonerTags =
        manager.has<Tags>(summoner) ? manager.getComponent<Tags>(summoner).tags : std::vector<std::string>{};
    // Every enemy tag that the summoner carries is dropped. An enemy list of two tags of which the
    // summoner has one keeps the other.
    std::erase_if(mind.enemies, [&summonerTags](const std::string& tag) {
        return std::find(summonerTags.begin(), summonerTags.end(), tag) != summonerTags.end();
    });
    mind.allies = summonerTags;
    // The first target is chosen among those hostile to the summoner, measured from the tile the
    // summon appears on.
    mind.target = nearestEntityHostileTo(manager, summoner, position);
}

} // namespace

// The right hand goes before the left. When neither holds a Weapon, user.weapon keeps whatever it
// had, so a caller that wants none must clear it first.
void Manager::pickAbilityWeapon(int entity, AbilityUser& user)
{
    if (!has<Equipment>(entity))
        return;
    const Equipment& equipment = getComponent<Equipment>(entity);
    for (const int slot : {kRightHandSlot, kLeftHandSlot}) {
        const auto item = static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
        if (has<Weapon>(item)) {
            user.weapon = item;
            return;
        }
    }
}

// Stacks answer with their count, durable items with the uses their durability still allows. 0 is
// also the answer for an ability that no item grants, so it does not by itself mean used up.
int Manager::remainingAbilityUses(const Ability& ability)
{
    const int item = ability.itemEntity;
    if (item == 0)
        return 0;
    if (has<Stackable>(item))
        return getComponent<Stackable>(item).count;
    if (!has<Durability>(item))
        return 0;
    // The lower bound of 1 keeps a count of 0 or 1 from dividing by zero.
    const int wear = std::max(1, ability.count / 2);
    // Rounded up because a last, partly covered use still counts: durability 7 with a count of 5
    // gives a wear of 2, and 3.5 becomes 4 uses.
    return static_cast<int>(std::ceil(static_cast<double>(getComponent<Durability>(item).current) / wear));
}

// Compares ability ids, so an entry counts for as long as it is in the list; its end time is not
// looked at.
bool Manager::isAbilityApplied(int entity, const Ability& ability, std::string_view logName)
{
    if (!has<Effects>(entity))
        return false;
    for (const ActiveEffect& effect : getComponent<Effects>(entity).activeEffects) {
        if (effect.ability.id == ability.id) {
            Kelvane::getLogger("")->trace("{}: Ability {} already applied to entity {}.", logName,
                                          effect.ability.name, entity);
            return true;
        }
    }
    return false;
}

// A corpse item serves anybody, but a creature whose tags mark it as a corpse serves only the one
// who controls it. This is what lets a risen corpse pay a corpse cost for its own master and not
// for others.
bool Manager::isCorpseFor(int entity, int owner)
{
    if (entity == 0)
        return false;
    if (has<Item>(entity) && getComponent<Item>(entity).itemType == kCorpseItemType)
        return true;
    if (!has<Controlled>(entity) || !has<Tags>(entity))
        return false;
    const CharacterDatabase& characters = CharacterDatabase::instance();
    const auto& tags = getComponent<Tags>(entity).tags;
    const bool corpse = std::any_of(tags.begin(), tags.end(), [&characters](const std::string& tag) {
        return characters.tagHasOption(tag, kIsCorpseTagOption);
    });
    return corpse && getComponent<Controlled>(entity).controller == owner;
}

int Manager::spawnSummon(const std::string& definitionName, int summoner, float timeOffset, float duration,
                         const Kelvane::GridPosition& position)
{
    // The summon belongs to the region it is called into: saved with it and gone from the manager when
    // the player leaves, as the region's other creatures are, instead of acting on in the next one.
    RegionMap& map = RegionMap::instance();
    const int entity = EntityDatabase::instance().createEntity(definitionName, position, *this, 0, map.regionIndex);
    if (entity == 0)
        return 0;
    // Outside the map the entity still exists and is returned, but no tile shows it.
    if (map.isInBounds(position))
        map.pushLayer(makeTileEntry(*this, entity), position);
    getOrAdd<Summon>(entity);
    getOrAddEffects(entity);
    if (has<ArtificialIntelligence>(entity) && summoner != 0)
        sideWithSummoner(*this, entity, summoner, position);
    const float now = abilityNow();
    if (has<Actor>(entity)) {
        // Starts the actor's time at the present, whatever time its definition brought along.
        getComponent<Actor>(entity).time = now;
        Controlled controlled;
        controlled.controller = summoner;
        // Actors get a remaining span, other entities an absolute end. At minute 100 with an
        // offset of 1 and a duration of 10, an actor has 11 remaining and a trap-like entity ends
        // at 111. Without a duration the actor gets the largest float and the other gets no
        // Temporary at all.
        controlled.remaining = duration > 0.0f ? timeOffset + duration : FLT_MAX;
        controlled.lastUpdate = now;
        if (has<Controlled>(entity))
            getComponent<Controlled>(entity) = controlled;
        else
            addComponent(entity, controlled);
    } else if (duration > 0.0f) {
        getOrAdd<Temporary>(entity).endTime = duration + now + timeOffset;
    }
    if (has<ExperienceGainer>(entity)) {
        getComponent<ExperienceGainer>(entity).experience = 0;
    }
    if (has<DamageApplier>(entity)) {
        DamageApplier& applier = getComponent<DamageApplier>(entity);
        // Appliers carry no magic mark, so the summoner's hand, not its mind, sharpens them.
        const int attribute = getDexterity(*this, summoner);
        // Both bounds rise by the same whole-number half, so the spread stays as it was: dexterity
        // 15 turns 2 to 6 into 9 to 13.
        applier.minimumDamage += attribute / 2;
        applier.maximumDamage += attribute / 2;
    }
    return entity;
}
