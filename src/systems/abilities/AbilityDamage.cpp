// The damage handler: one damage range for the whole use, then a hit on every living thing on the
// target tiles and the ground's answer to the damage type (grass burning).

#include <cmath>

#include "Kelvane/map/GridShapes.h"
#include "components/Action.h"
#include "components/Actor.h"
#include "components/Dialogue.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Fighter.h"
#include "components/Health.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Skills.h"
#include "components/Stamina.h"
#include "core/maps/GroundLayers.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityTarget.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/ColorText.h"
#include "systems/abilities/AbilityFigures.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityOperations.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/AbilityRange.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/abilities/EffectHandlers.h"
#include "systems/combat/BaseAttack.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"

namespace {

// Carries out the damage of one ability use. applyDamage reads the modifiers into a DamageReading,
// turns them into a single range with buildDamageRange, then walks the target tiles, burning
// ground layers and sending each entity that skipsTarget lets through to hitEntity. The range is
// built once but not fixed: it lives in the entries shared through DamageHit, and raiseRangeFor
// adds to it, so the order of targets affects the result. Building the range also has side
// effects, since it may throw or wear the weapon and empties the revenge values it uses.
constexpr int kNoDamageTypeGiven = 8;
constexpr int kDeathDamage = 4;
constexpr int kHolyDamage = 7;
constexpr int kStruckDialogue = 2;
constexpr int kStruckOtherDialogue = 3;
constexpr int kLineReach = 100;

// What the ability's modifiers make of its damage.
struct DamageReading
{
    WeaponDamage base;
    int type = kNoDamageTypeGiven;
    float weaponFactor = 0.0f;
    float magicFactor = 0.0f;
    bool weaponToMagic = false;
    bool magicToWeapon = false;
    float lifeSteal = 0.0f;
    bool canCrit = false;
    int missingHealthBonus = 0;
    // The "given" flags tell an absent modifier from one whose value is zero.
    bool staminaDivisorGiven = false;
    float staminaDivisor = 0.0f;
    bool distanceGiven = false;
    int distanceFirst = 0;
    int distanceSecond = 0;
    float skillFactor = 0.0f;
    bool ignoreParty = false;
    float perCompanion = 0.0f;
    float fromThorns = 0.0f;
    int revengeCount = 0;
    bool percentGiven = false;
    float percent = 0.0f;
};

// The missing share of health divided by the divisor, cut to a whole number: 25 of 100 health with
// a divisor of 0.25 gives 0.75 / 0.25 = 3. A zero divisor or maximum is caught before it can
// divide.
int missingHealthPart(Manager& manager, int caster, float divisor)
{
    if (caster == 0 || divisor == 0.0f || !manager.has<Health>(caster))
        return 0;
    const Health& health = manager.getComponent<Health>(caster);
    if (health.maximum <= 0.0f)
        return 0;
    return static_cast<int>((1.0f - health.current / health.maximum) / divisor);
}

DamageReading readDamageModifiers(Manager& manager, int caster, const Ability& ability)
{
    DamageReading r;
    // For most kinds a later entry replaces an earlier one. Distance, companion and thorns values
    // add up instead, so repeated entries of those strengthen each other.
    for (const AbilityEffect& m : collectAbilityModifiers(ability)) {
        switch (m.kind) {
        case EffectKind::Damage: r.base = {m.value.first, m.value.second, 0}; break;
        case EffectKind::DamageType: r.type = m.value.asInt(); break;
        case EffectKind::DamageWeapon: r.weaponFactor = m.value.asFloat(); break;
        case EffectKind::MagicPowerDamage: r.magicFactor = m.value.asFloat(); break;
        case EffectKind::WeaponDamageToMagic: r.weaponToMagic = m.value.asInt() != 0; break;
        case EffectKind::MagicToWeaponDamage: r.magicToWeapon = m.value.asInt() != 0; break;
        case EffectKind::DamageAsLife: r.lifeSteal = m.value.asFloat(); break;
        case EffectKind::AbilityCanCrit: r.canCrit = m.value.asInt() != 0; break;
        case EffectKind::DamageOnMissingHealth:
            // Turned into a number here, once for the use, so health the caster regains from its
            // hits does not change the bonus.
            r.missingHealthBonus = missingHealthPart(manager, caster, m.value.asFloat());
            break;
        case EffectKind::DamageOnMissingStamina:
            r.staminaDivisorGiven = true;
            r.staminaDivisor = m.value.asFloat();
            break;
        case EffectKind::DistanceDamage:
            r.distanceGiven = true;
            r.distanceFirst += m.value.asInt();
            // The upper part of the distance bonus comes from the amplifier, not from the entry
            // itself, and is added once for each entry of this kind.
            r.distanceSecond += getAmplifierValue(EffectKind::DistanceDamage, ability).asInt();
            break;
        case EffectKind::SkillLevelDamage: r.skillFactor = m.value.asFloat(); break;
        case EffectKind::IgnoreParty: r.ignoreParty = true; break;
        case EffectKind::DmgPerCompanion: r.perCompanion += m.value.asFloat(); break;
        case EffectKind::DamageFromThorns: r.fromThorns += m.value.asFloat(); break;
        case EffectKind::RevengeCounter: r.revengeCount = m.value.asInt(); break;
        case EffectKind::DamageBonusPercent:
            r.percentGiven = true;
            r.percent = m.value.asFloat();
            break;
        default: break;
        }
    }
    return r;
}

// The caster's Effects, or an empty record for a caster without.
const Effects& effectsOrEmpty(Manager& manager, int entity)
{
    // Static, so the returned reference stays valid after the call; all callers without effects
    // share this one record.
    static const Effects none;
    return entity != 0 && manager.has<Effects>(entity) ? manager.getComponent<Effects>(entity) : none;
}

// The caster's own Weapon component wins over the weapon passed in, and a default stands in when
// neither exists. The record is a copy, so it stays usable while the use throws or wears the
// weapon.
Weapon weaponRecordOf(Manager& manager, int caster, int weapon)
{
    if (manager.has<Weapon>(caster))
        return manager.getComponent<Weapon>(caster);
    if (weapon != 0 && manager.has<Weapon>(weapon))
        return manager.getComponent<Weapon>(weapon);
    return Combat::defaultWeapon();
}

// True for every type but these three, close-combat types included; it is the range test in
// addWeaponDamage that decides whether the weapon leaves the hand.
bool isThrownWeapon(int weaponType)
{
    return weaponType != Combat::kBow && weaponType != Combat::kCrossbow && weaponType != Combat::kImprovised;
}

// A weapon thrown by the ability lands on the last target tile.
void throwWeapon(Manager& manager, int caster, int weapon, const Weapon& record,
                 const std::vector<Kelvane::GridPosition>& targetPositions)
{
    if (targetPositions.empty() || weapon == 0 || !manager.has<Position2D>(caster))
        return;
    const Kelvane::GridPosition landing = targetPositions.back();
    const Kelvane::GridPosition from = manager.getComponent<Position2D>(caster).grid();
    // Fetched without a test, so callers must have made sure that the caster has Equipment.
    Equipment& equipment = manager.getComponent<Equipment>(caster);
    BaseAttack::processAmmo(manager, caster, weapon, equipment, record, from,
                            Action(19, "AbilityDamage", 0, landing, 0.0f));
    ItemHelper::recomputeCarriedWeight(manager, equipment);
    if (!manager.has<Position2D>(weapon))
        return;
    // The weapon's position and the map's layers hold its place separately, so both are updated to
    // keep them in agreement.
    Position2D& lying = manager.getComponent<Position2D>(weapon);
    lying.x = landing.x;
    lying.y = landing.y;
    lying.z = landing.z;
    RegionMap& map = RegionMap::instance();
    map.moveEntityBetweenLevels(from, landing, weapon);
    // The layer is looked up at the landing tile, after the move, and marked as lying still.
    if (TileLayer* layer = map.findLayer(weapon, landing))
        layer->moving = false;
}

void addWeaponDamage(Manager& manager, int caster, const Ability& ability, int weapon, const Weapon& record,
                     float factor, const std::vector<Kelvane::GridPosition>& targetPositions,
                     WeaponDamage& range)
{
    // Only an ability whose own range is -1 throws, and only when the computed range goes beyond
    // 1.
    if (ability.range == -1 && getAbilityRange(manager, ability, weapon) > 1 && isThrownWeapon(record.weaponType) &&
        manager.has<Equipment>(caster))
        throwWeapon(manager, caster, weapon, record, targetPositions);
    if (ability.itemEntity == 0 && manager.has<Equipment>(caster)) {
        Equipment& equipment = manager.getComponent<Equipment>(caster);
        // Wears the weapon by one point, once per use however many targets follow, and only if it
        // sits in a weapon slot. An ability that comes from an item skips this.
        for (const int slot : Combat::kWeaponSlots) {
            if (weapon != 0 && equipment.slots[static_cast<std::size_t>(slot)] == static_cast<std::uint32_t>(weapon)) {
                reduceSlotDurability(manager, caster, equipment, slot, 1);
                break;
            }
        }
    }
    // The pair arrives with the high value first. Swapping the two names would turn the range
    // upside down.
    const auto [high, low] = BaseAttack::weaponDamageRange(manager, caster, record, weapon,
                                                           effectsOrEmpty(manager, caster),
                                                           getStrength(manager, caster), getDexterity(manager, caster));
    // Each end is cut to a whole number on its own before it is added: 5 to 9 with a factor of 0.5
    // adds 2 and 4.
    range.minimum += static_cast<int>(static_cast<float>(low) * factor);
    range.maximum += static_cast<int>(static_cast<float>(high) * factor);
}

void addMagicDamage(Manager& manager, int caster, const Ability& ability, float factor, WeaponDamage& range)
{
    const int base = abilityMagicPower(manager, caster, ability);
    std::vector<DamageEntry> bonuses;
    float percent = 0.0f;
    BaseAttack::collectEffectDamage(effectsOrEmpty(manager, caster), bonuses, percent);
    // Magic power is a single number, so both ends start equal and only the effect bonuses spread
    // them.
    int low = base;
    int high = base;
    for (const DamageEntry& bonus : bonuses) {
        low += bonus.minimum;
        high += bonus.maximum;
    }
    const int missing = BaseAttack::missingHealthBonus(manager, caster);
    // The percentage applies to power and bonuses, the missing-health bonus is added after it, and
    // the factor scales the whole. A value of 10 with 0.5, 3 and a factor of 2 gives (10 + 5 + 3)
    // * 2 = 36.
    const auto scaled = [percent, missing, factor](int value) {
        return static_cast<int>(static_cast<float>(value + static_cast<int>(static_cast<float>(value) * percent) + missing) *
                                factor);
    };
    range.minimum += scaled(low);
    range.maximum += scaled(high);
}

// The whole use's range in entries[0]; further entries are summed into it.
std::vector<DamageEntry> buildDamageRange(Manager& manager, int caster, const Ability& ability, int weapon,
                                          DamageReading& r, std::deque<int>& revengeValues, const Weapon& record,
                                          const std::vector<Kelvane::GridPosition>& targetPositions)
{
    // The per-companion share is multiplied by the number of Party components in the manager, so
    // 0.25 with four of them becomes 1.0 and later doubles the range.
    r.perCompanion *= static_cast<float>(manager.componentCount(Kelvane::componentTypeId<Party>));
    // Moving the factor changes which calculation it feeds. With both conversions set, the second
    // takes back everything: weapon 1.0 and magic 0.5 end as weapon 1.5 and magic 0.
    if (r.weaponToMagic) {
        r.magicFactor += r.weaponFactor;
        r.weaponFactor = 0.0f;
    }
    if (r.magicToWeapon) {
        r.weaponFactor += r.magicFactor;
        r.magicFactor = 0.0f;
    }
    std::vector<DamageEntry> entries{{r.base.minimum + r.missingHealthBonus, r.base.maximum + r.missingHealthBonus, r.type}};
    if (r.revengeCount >= 1) {
        const int sum = newestDamageSum(revengeValues, r.revengeCount);
        // Cleared even when the sum is zero, and in the caller's own list, so stored values count
        // for one use only.
        revengeValues.clear();
        if (sum > 0)
            entries.push_back({sum, sum, r.type});
    }
    if (r.magicFactor > 0.0f && caster != 0)
        addMagicDamage(manager, caster, ability, r.magicFactor, entries[0]);
    if (r.weaponFactor > 0.0f && caster != 0 && (manager.has<Equipment>(caster) || manager.has<Weapon>(caster)))
        addWeaponDamage(manager, caster, ability, weapon, record, r.weaponFactor, targetPositions, entries[0]);
    if (r.skillFactor > 0.0f && !ability.skill.empty() && manager.has<Skills>(caster)) {
        const auto& levels = manager.getComponent<Skills>(caster).levels;
        if (const auto known = levels.find(ability.skill); known != levels.end()) {
            const int x = static_cast<int>(static_cast<float>(known->second) * r.skillFactor);
            entries.push_back({x, x, r.type});
        }
    }
    // Every entry carries the same damage type, so they can be merged without losing anything.
    // Later steps then rely on entries[0] being the whole range.
    while (entries.size() > 1) {
        entries[0].minimum += entries.back().minimum;
        entries[0].maximum += entries.back().maximum;
        entries.pop_back();
    }
    DamageEntry& range = entries[0];
    // The order matters: companions scale the summed range, thorns are added unscaled after that,
    // and the general bonuses then see both.
    if (r.perCompanion > 0.0f) {
        range.minimum += static_cast<int>(static_cast<float>(range.minimum) * r.perCompanion);
        range.maximum += static_cast<int>(static_cast<float>(range.maximum) * r.perCompanion);
    }
    if (r.fromThorns > 0.0f) {
        const int thorns = static_cast<int>(static_cast<float>(BaseAttack::totalThorns(manager, caster)) * r.fromThorns);
        range.minimum += thorns;
        range.maximum += thorns;
    }
    // This pair has the minimum first, unlike the one that weaponDamageRange returns.
    std::pair<int, int> bonused{range.minimum, range.maximum};
    BaseAttack::applyDamageBonuses(manager, caster, bonused);
    range.minimum = bonused.first;
    range.maximum = bonused.second;
    return entries;
}

// The damage type's name in its colour.
std::string damageTypeText(int type)
{
    const Kelvane::TextLabel entry = MessageDatabase::instance().getDamageType(type);
    return colorText(entry.text, entry.color.packed());
}

// Ground without an entity turns into what the damage type makes of it.
void burnGround(Manager& manager, int caster, const TileLayer& layer, const Kelvane::GridPosition& position, int type)
{
    const std::string replacement =
        EntityTemplates::instance().getReplacement(layer.name, type == Combat::kTrueDamage ? 0 : type);
    if (replacement.empty())
        return;
    const RegionMap& map = RegionMap::instance();
    // The new ground takes over the old layer's visible and remembered state, so burning does not
    // change what has been seen of the tile.
    placeGroundDefinition(manager, replacement, position, layer.visible, layer.remembered, map.regionIndex);
    // Counts as one point of damage with no target, since ground has no entity.
    manager.applyDamageThirst(caster, 0, type == kDeathDamage, type == kHolyDamage, 1.0f, 1.0f);
}

// What all hits of one use share. It holds references to the locals and arguments of applyDamage,
// so it must not outlive that call. The entries may change from hit to hit, and hitActor is set by
// answerHit and read once the walk is over.
struct DamageHit
{
    Manager& manager;
    int caster;
    const Ability& ability;
    const DamageReading& reading;
    std::vector<DamageEntry>& entries;
    const Weapon& record;
    const std::string& sourceText;
    int stacks;
    std::string stacker;
    float castTime;
    bool spare;
    bool hitActor = false;
};

// The spare rule covers the player as well as entities with a Party component. Targets at zero
// health are passed over because the walk runs on a copy of the tile, which can still list
// something that died a moment earlier.
bool skipsTarget(DamageHit& h, int entity)
{
    Manager& manager = h.manager;
    if (!manager.has<Health>(entity))
        return true;
    if (h.ability.target == static_cast<int>(AbilityTarget::NonActor) && manager.has<Actor>(entity))
        return true;
    if (h.spare && (manager.has<Party>(entity) || entity == abilityPlayerEntity()))
        return true;
    return manager.getComponent<Health>(entity).current <= 0.0f;
}

// Additions that stay with the range for the following targets of the same use.
void raiseRangeFor(DamageHit& h, int entity, const Kelvane::GridPosition& position)
{
    Manager& manager = h.manager;
    DamageEntry& range = h.entries[0];
    if (h.reading.staminaDivisorGiven && manager.has<Stamina>(entity) && h.reading.staminaDivisor != 0.0f) {
        const Stamina& stamina = manager.getComponent<Stamina>(entity);
        if (stamina.maxStamina > 0.0f) {
            // The target's stamina value as a share of its maximum, divided by the divisor: 50 of
            // 100 with 0.25 adds 2 to both ends.
            const int added = static_cast<int>(stamina.stamina / stamina.maxStamina / h.reading.staminaDivisor);
            range.minimum += added;
            range.maximum += added;
        }
    }
    if (h.reading.distanceGiven && manager.has<Position2D>(h.caster)) {
        // The distance is the number of tiles on the line between target tile and caster. With 4
        // tiles and values of 1 and 3, the minimum rises by 4 and the maximum by 12.
        const auto n = static_cast<int>(
            Kelvane::linePositions(position, manager.getComponent<Position2D>(h.caster).grid(), kLineReach).size());
        range.minimum += n * h.reading.distanceFirst;
        range.maximum += n * h.reading.distanceSecond;
    }
}

// Runs before health is taken off, so a target that dies from this blow has still been registered
// and woken. With caster 0, only the hitActor mark and the target's own dialogue entry remain.
void answerHit(DamageHit& h, int entity)
{
    Manager& manager = h.manager;
    if (!manager.has<Actor>(entity))
        return;
    h.hitActor = true;
    if (h.caster != 0) {
        BaseAttack::registerAttack(manager, h.caster, entity);
        BaseAttack::wakeDefender(manager, entity, manager.getComponent<Actor>(entity), h.caster);
    }
    if (manager.has<Dialogue>(entity))
        manager.getComponent<Dialogue>(entity).pending.push_back({kStruckDialogue, h.caster, {}});
    if (h.caster != 0 && manager.has<Dialogue>(h.caster))
        manager.getComponent<Dialogue>(h.caster).pending.push_back({kStruckOtherDialogue, entity, {}});
    if (h.caster != 0)
        BaseAttack::clampAttackerTime(manager, h.caster, entity);
}

void logHit(DamageHit& h, int entity, int dmg, int crit, const std::string& targetLabel)
{
    Manager& manager = h.manager;
    // This return also skips the life steal below, so hitting a thing that does not act heals the
    // caster only when the ability aims at NonActor.
    if (!manager.has<Actor>(entity) && h.ability.target != static_cast<int>(AbilityTarget::NonActor))
        return;
    const std::string amount = std::to_string(dmg) + (crit > 0 ? "!" : "");
    const std::string typeName = damageTypeText(h.reading.type);
    const std::string label = casterLabel(manager, h.caster, h.sourceText);
    if (h.caster != 0)
        logEffectOutcome(EffectKind::Damage, true, label, amount, typeName, h.ability.name, targetLabel);
    else
        logEffectOutcome(EffectKind::Damage, false, targetLabel, amount, typeName, h.ability.name);
    if (h.reading.lifeSteal > 0.0f && h.caster != 0 && manager.has<Health>(h.caster)) {
        Health& health = manager.getComponent<Health>(h.caster);
        if (health.current < health.maximum) {
            const float before = health.current;
            // Healing stops at the maximum and the log shows the real gain: 12 damage at 0.25
            // would give 3, but at 49 of 50 health it gives and reports 1. Damage beyond what the
            // target had left was already cut off, so it heals nothing.
            health.current = std::min(health.current + static_cast<float>(dmg) * h.reading.lifeSteal, health.maximum);
            logEffectOutcome(EffectKind::DamageAsLife, true, label, static_cast<int>(health.current - before),
                             targetLabel);
        }
    }
}

void hitEntity(DamageHit& h, int entity, const Kelvane::GridPosition& position)
{
    Manager& manager = h.manager;
    if (h.stacks > 0)
        manager.addStackerStacks(h.stacker, entity, h.castTime, h.stacks);
    raiseRangeFor(h, entity, position);
    // The caster of a self-centred area leaves here unhurt, but only after the stacks and the
    // range additions above have been applied.
    if (entity == h.caster && h.ability.target == static_cast<int>(AbilityTarget::AoeSelf))
        return;
    const Effects& targetEffects = manager.getOrAddEffects(entity);
    BaseAttack::applyDamageToEffectPassives(manager, h.caster, h.entries, targetEffects, h.record.weaponType);
    // One roll serves both the defence calculation and the armour wear at the end, so the piece
    // that wears is the one at the place that was hit.
    const int location = AbilityProcessor::rollHitLocation();
    int dmg = BaseAttack::damageAfterDefences(manager, h.caster, entity, h.entries, manager.getOrAddEffects(entity),
                                              location, h.record);
    if (h.reading.percentGiven) {
        // The extra is a share of the damage left after defences: 20 with 0.5 becomes 30. If the
        // amplifier names an effect kind, the target must have that effect active or the extra is
        // dropped.
        int extra = static_cast<int>(static_cast<float>(dmg) * h.reading.percent);
        const EffectKind wanted = getAmplifierValue(EffectKind::DamageBonusPercent, h.ability).asKind();
        if (wanted != EffectKind::None && !manager.getOrAddEffects(entity).hasEffectKind(wanted, abilityNow()))
            extra = 0;
        dmg += extra;
    }
    // Worked out from the damage with the percentage already in it, and kept apart so that the log
    // and the number on the map can mark a critical hit.
    const int crit = h.reading.canCrit ? BaseAttack::criticalBonus(manager, h.caster, dmg) : 0;
    dmg += crit;
    // Taken before the blow, because the log line is written after the target may have been
    // killed.
    const std::string targetLabel = coloredName(manager, entity);
    // Things that do not act shrug off the least blow.
    if (dmg <= 1)
        dmg = manager.has<Actor>(entity) ? 1 : 0;
    if (manager.has<Position2D>(entity)) {
        if (TileLayer* layer = RegionMap::instance().findLayer(entity, manager.getComponent<Position2D>(entity).grid()))
            layer->moving = false;
    }
    answerHit(h, entity);
    const int type = h.reading.type;
    Health& health = manager.getComponent<Health>(entity);
    health.current -= static_cast<float>(dmg);
    if (health.current <= 0.0f) {
        // The report names what was left, not the blow.
        dmg += static_cast<int>(health.current);
        AbilityProcessor::killEntity(manager, h.caster, entity, type);
        AbilityProcessor::resetCooldownOnKill(manager, h.caster, h.ability, entity);
    }
    if (dmg > 0) {
        BaseAttack::queueHitAnimation(manager, h.caster, entity, dmg, 0.0f);
        // A killed target may no longer have a position, in which case the number appears over the
        // tile being struck.
        const Kelvane::GridPosition tile =
            manager.has<Position2D>(entity) ? manager.getComponent<Position2D>(entity).grid() : position;
        addDamageNumber(dmg, type, tile, 0.0f, crit > 0);
    }
    // Type 0 needs actual damage to spill anything, whereas true damage does so even at zero.
    if ((dmg > 0 && type == 0) || type == Combat::kTrueDamage)
        BaseAttack::spillCorpseLiquid(manager, entity);
    AbilityProcessor::addBleedFromDamage(manager, h.caster, entity, h.ability, dmg, type, h.castTime);
    manager.rememberDamageTaken(entity, dmg);
    manager.addPassiveStacks(entity, {type}, h.castTime);
    manager.applyDamageThirst(h.caster, entity, type == kDeathDamage, type == kHolyDamage, static_cast<float>(dmg), 1.0f);
    if (manager.has<Equipment>(entity))
        wearArmorAtHitLocation(manager, entity, manager.getComponent<Equipment>(entity), location);
    logHit(h, entity, dmg, crit, targetLabel);
}

} // namespace

namespace AbilityProcessor {

bool applyDamage(Manager& manager, int caster, const Ability& ability,
                 const std::vector<Kelvane::GridPosition>& targetPositions, int weapon, const std::string& sourceText,
                 std::deque<int>& revengeValues)
{
    DamageReading reading = readDamageModifiers(manager, caster, ability);
    std::string stacker;
    float stackFactor = 0.0f;
    // Only the first such effect counts, because the loop ends there; its strength comes from the
    // amplifier.
    for (const NamedAbilityEffect& named : collectAbilityNamedEffects(ability)) {
        if (named.kind == EffectKind::TurnDamageToStacks) {
            stacker = named.name;
            stackFactor = getAmplifierValue(EffectKind::TurnDamageToStacks, ability).asFloat();
            break;
        }
    }
    // Read before the range is built, since that step can throw the weapon away.
    const Weapon record = weaponRecordOf(manager, caster, weapon);
    std::vector<DamageEntry> entries =
        buildDamageRange(manager, caster, ability, weapon, reading, revengeValues, record, targetPositions);
    // The average of the range times the factor, cut to a whole number: 10 to 20 with 0.5 gives 7.
    // It has to be taken before the range is set to zero below.
    const int stacks =
        static_cast<int>(static_cast<float>(entries[0].minimum + entries[0].maximum) * 0.5f * stackFactor);
    if (stackFactor > 0.0f)
        entries[0].minimum = entries[0].maximum = 0;
    // A caster with a Party component spares its companions even when the ability does not ask for
    // it.
    const bool spare = reading.ignoreParty || manager.has<Party>(caster);
    DamageHit hit{manager, caster, ability, reading, entries, record, sourceText, stacks, stacker,
                  getAbilityCastTime(manager, ability, weapon), spare};

    for (const Kelvane::GridPosition& position : targetPositions) {
        // A copy: burning ground and dying targets change the tile under the walk.
        const LayerStack layers = RegionMap::instance().tileAt(position);
        for (const TileLayer& layer : layers) {
            // A layer without an entity is ground; everything else goes through the target test.
            if (layer.entityId == 0) {
                burnGround(manager, caster, layer, position, reading.type);
                continue;
            }
            if (!skipsTarget(hit, layer.entityId))
                hitEntity(hit, layer.entityId, position);
        }
    }
    // Depends on an actor having been struck; burnt ground or damaged objects alone leave the
    // value as it is.
    if (hit.hitActor && manager.has<Fighter>(caster))
        manager.getComponent<Fighter>(caster).value1 = 0;
    const int player = abilityPlayerEntity();
    // Burnt ground and killed targets can change what the player sees, so the view is marked for
    // recalculation after every use, whether or not anything was hit.
    if (manager.has<Sight>(player))
        manager.getComponent<Sight>(player).fovDirty = true;
    return true;
}

} // namespace AbilityProcessor
