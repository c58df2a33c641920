/*
 * Puts the lasting effects and amplifiers of abilities on their targets and answers what a use
 * needs to know around that: how long it lasts and takes, whom it reaches and whether the player
 * sees it. Entries carry an end in world clock minutes, so renewing or ending one means moving
 * that stamp. What the player sees is judged against the region now on show. Whether outcomes are
 * heard is a flag of the running thread, set for a scope by OutcomeHearing.
 */
#include "systems/abilities/ActiveEffects.h"

#include <algorithm>

#include "Kelvane/text/Markup.h"
#include "components/Actor.h"
#include "components/DamageApplier.h"
#include "components/Effects.h"
#include "components/Health.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Tags.h"
#include "components/Weapon.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kDamagingHealingOption = 2;

// Amplifiers that only shape how a use moves its caster carry nothing that lasts.
bool amplifierLasts(const AbilityAmplifier& amplifier, EffectKind requiredModifier)
{
    if (amplifier.effects.empty())
        return false;
    // With no modifier required, the condition counts as met from the start; otherwise one of the
    // amplifier's own effects must have the required kind.
    bool required = requiredModifier == EffectKind::None;
    for (const AbilityEffect& effect : amplifier.effects) {
        switch (effect.kind) {
        case EffectKind::Charge:
        case EffectKind::Lunge:
        case EffectKind::Rollback:
        case EffectKind::Pierce:
        case EffectKind::MoveToSide:
            // One movement effect rules out the whole amplifier, even when its other effects would
            // last.
            return false;
        default:
            break;
        }
        required = required || effect.kind == requiredModifier;
    }
    return required;
}

// Gathers the target and whatever stands on the tiles, keeping entities that have the Qualifying
// component. Being a set, it holds an entity once even when it is both the target and on several
// of the tiles.
template <class Qualifying>
std::set<int> collectUseTargets(Manager& manager, int caster, int target,
                                const std::vector<Kelvane::GridPosition>& positions, const Ability& ability)
{
    std::set<int> targets;
    if (target != 0 && manager.has<Qualifying>(target))
        targets.insert(target);
    const RegionMap& map = RegionMap::instance();
    for (const Kelvane::GridPosition& position : positions) {
        for (const TileLayer& layer : map.tileAt(position)) {
            if (layer.entityId != 0 && manager.has<Qualifying>(layer.entityId))
                targets.insert(layer.entityId);
        }
    }
    if (hasAbilityModifier(ability, EffectKind::IgnoreParty))
        std::erase_if(targets, [&manager](int entity) { return manager.has<Party>(entity); });
    // Comes after the IgnoreParty filter, so a caster who belongs to the party still receives an
    // ability aimed at itself.
    if (caster != 0 && ability.target == static_cast<int>(AbilityTarget::Self)) {
        targets.insert(caster);
        if (hasAbilityModifier(ability, EffectKind::CopyToParty)) {
            for (int member : manager.getEntities(Kelvane::componentTypeId<Party>))
                targets.insert(member);
        }
    }
    return targets;
}

} // namespace

int abilityPlayerEntity()
{
    return playerEntityId.load();
}

float abilityNow()
{
    return WorldClock::instance().minute;
}

namespace AbilityProcessor {

void addEffect(Manager& manager, int caster, const Ability& ability, int target, float castTimeBonus,
               float givenDuration, bool fixed, int requiredModifier)
{
    const float base = getAbilityDuration(ability);
    float given = givenDuration;
    // Without a duration from either side the effect gets a brief 0.1 minutes instead of ending
    // the moment it starts.
    if (base <= 0.0f && given <= 0.0f)
        given = 0.1f;
    // With a base of 5 and 3 given, the effect lasts 8 minutes, or 3 when fixed.
    const float length = fixed ? given : base + given;
    float end = abilityNow() + length;
    // The player's cast moves the world clock after the effects are applied, so without this the
    // cast itself would eat into the effect. Creatures do not move the clock and get no bonus.
    if (caster != 0 && caster == abilityPlayerEntity())
        end += castTimeBonus;

    Effects& effects = manager.getOrAddEffects(target);
    const auto required = static_cast<EffectKind>(requiredModifier);
    if (required == EffectKind::None || ability.hasEffect(required)) {
        // An ability is held once per target: using it again replaces the end time, even with an
        // earlier one, and does not stack.
        const auto held = std::find_if(effects.activeEffects.begin(), effects.activeEffects.end(),
                                       [&ability](const ActiveEffect& e) { return e.ability.id == ability.id; });
        if (held != effects.activeEffects.end())
            held->endTime = end;
        else
            effects.activeEffects.push_back({ability, end});
    }
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& id : ability.amplifiers) {
        const auto held = std::find_if(effects.activeAmplifiers.begin(), effects.activeAmplifiers.end(),
                                       [&id](const ActiveAmplifier& a) { return a.name == id; });
        // An amplifier already held is renewed without asking amplifierLasts again; that test only
        // decides whether a new one is added.
        if (held != effects.activeAmplifiers.end())
            held->endTime = end;
        else if (amplifierLasts(skills.getAmplifier(id), required))
            effects.activeAmplifiers.push_back({id, end});
    }
}

} // namespace AbilityProcessor

float getAbilityDuration(const Ability& ability)
{
    float duration = ability.duration;
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& id : ability.amplifiers)
        duration += static_cast<float>(skills.getAmplifier(id).duration);
    return duration;
}

// A cast time of -1 or less stands for the weapon's attack speed, or 1 without a weapon.
// Amplifiers may shorten it, but not below zero: 1.5 with -2 gives 0, so time never runs
// backwards.
float getAbilityCastTime(Manager& manager, const Ability& ability, int weapon)
{
    float castTime = ability.castTime;
    if (castTime <= -1.0f)
        castTime = weapon != 0 && manager.has<Weapon>(weapon) ? manager.getComponent<Weapon>(weapon).attackSpeed : 1.0f;
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& id : ability.amplifiers)
        castTime += skills.getAmplifier(id).castTime;
    return std::max(0.0f, castTime);
}

std::set<int> collectActorTargets(Manager& manager, int caster, int target,
                                  const std::vector<Kelvane::GridPosition>& positions, const Ability& ability)
{
    return collectUseTargets<Actor>(manager, caster, target, positions, ability);
}

std::set<int> collectHealthTargets(Manager& manager, int caster, int target,
                                   const std::vector<Kelvane::GridPosition>& positions, const Ability& ability)
{
    return collectUseTargets<Health>(manager, caster, target, positions, ability);
}

// The player always witnesses itself; another entity needs a position on a tile of the shown
// region that is open to below.
bool playerWitnesses(Manager& manager, int entity)
{
    if (entity != 0 && entity == abilityPlayerEntity())
        return true;
    if (entity == 0 || !manager.has<Position2D>(entity))
        return false;
    const Position2D& position = manager.getComponent<Position2D>(entity);
    const RegionMap& map = RegionMap::instance();
    // The creatures of a region the player left still live; a tile of theirs says nothing of the map shown.
    if (position.region >= 0 && map.regionIndex >= 0 && position.region != map.regionIndex)
        return false;
    return map.isOpenToBelow(position.grid());
}

bool playerWitnessesUse(Manager& manager, int caster, int target, const std::vector<Kelvane::GridPosition>& positions)
{
    if (playerWitnesses(manager, caster) || playerWitnesses(manager, target))
        return true;
    // Tile positions carry no region, so the caster's region decides whether they can be checked
    // against the shown map at all.
    if (caster != 0 && manager.has<Position2D>(caster)) {
        const int region = manager.getComponent<Position2D>(caster).region;
        const int shown = RegionMap::instance().regionIndex;
        if (region >= 0 && shown >= 0 && region != shown)
            return false;
    }
    const RegionMap& map = RegionMap::instance();
    return std::any_of(positions.begin(), positions.end(),
                       [&map](const Kelvane::GridPosition& at) { return map.isOpenToBelow(at); });
}

namespace {
// One value per thread, so silencing outcomes on one thread leaves the others as they were.
thread_local bool outcomesHeard = true;
} // namespace

// Remembers the former value and the destructor puts it back, so scopes can be nested and an early
// return or exception still restores it.
OutcomeHearing::OutcomeHearing(bool heard) : before(outcomesHeard)
{
    outcomesHeard = heard;
}

OutcomeHearing::~OutcomeHearing()
{
    outcomesHeard = before;
}

bool effectOutcomesHeard()
{
    return outcomesHeard;
}

void announceEffectOutcome(Manager& manager, EffectKind type, int entity, bool success)
{
    if (playerWitnesses(manager, entity))
        logEffectOutcome(type, success, coloredName(manager, entity));
}

// Turns healing into harm for creatures with a tag that says so: 10 becomes -10. The first such
// tag decides, so a second one does not turn the sign back.
float applyHealingSign(Manager& manager, int entity, float amount)
{
    if (!manager.has<Tags>(entity))
        return amount;
    const CharacterDatabase& characters = CharacterDatabase::instance();
    for (const std::string& tag : manager.getComponent<Tags>(entity).tags) {
        if (characters.tagHasOption(tag, kDamagingHealingOption))
            return -amount;
    }
    return amount;
}

DamageOverTime hazardDamageOverTime(const DamageApplier& applier, int hazard, float now)
{
    DamageOverTime entry;
    entry.minAmount = applier.minimumDamage;
    entry.maxAmount = applier.maximumDamage;
    entry.animation = applier.damageAnimation;
    entry.damageType = applier.damageType;
    entry.tick = applier.tick;
    entry.endTime = now + applier.duration;
    // Set back by one minute, so an entry with a tick of 1 or less has already waited out its
    // first interval.
    entry.lastTick = now - 1.0f;
    entry.factor = 1.0f;
    entry.source = static_cast<std::uint32_t>(hazard);
    return entry;
}

std::string coloredName(Manager& manager, int entity)
{
    return ItemHelper::creatureDisplayName(manager, entity);
}

std::string casterLabel(Manager& manager, int caster, const std::string& sourceText)
{
    // The source text is plain and gets escaped so that its characters are not read as markup; the
    // display name is used as it comes.
    return sourceText.empty() ? coloredName(manager, caster) : Kelvane::escapeMarkup(sourceText);
}

// Keeps the movement component, the tile layers and the position in step. `position` must still
// hold the old tile on entry, because the layer is found and moved from there; it is overwritten
// last.
void relocateEntity(Manager& manager, int entity, Position2D& position, const Kelvane::GridPosition& destination)
{
    if (manager.has<Moveable>(entity))
        manager.getComponent<Moveable>(entity).setGrid(destination);
    RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition from = position.grid();
    // Cleared while the layer can still be found on the old tile.
    if (TileLayer* left = map.findLayer(entity, from))
        left->moving = false;
    map.moveEntity(from, destination, entity);
    position.x = destination.x;
    position.y = destination.y;
    position.z = destination.z;
}
