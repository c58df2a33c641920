/*
 * Turns the items in an entity's two hands into finished card sentences with coloured names and
 * computed numbers. The builders for a single hand first sort out the unarmed case, then treat
 * hand 0 as bare hands and anything else as a weapon, taking ranges and shares from BaseAttack.
 * The pair line works from the hits that the weapon lines stored, so it has to be built after
 * them.
 */
#include "ui/tooltips/HandWeaponTexts.h"

#include <cmath>

#include <fmt/format.h>

#include "components/Effects.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Skills.h"
#include "components/Weapon.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "systems/combat/BaseAttack.h"
#include "ui/tooltips/CardTexts.h"

namespace {

constexpr int kUnarmedMessage = 71;
constexpr int kBareHandsMessage = 72;
// Serves both as the type asked for in the passive lookup and as the type that keeps the pair line
// from showing lent hits.
constexpr int kBareHandType = 9;

bool holdsWeapon(Manager& manager, int item)
{
    // The test for 0 comes first, so an empty hand is never looked up as an entity.
    return item != 0 && manager.has<Weapon>(item);
}

// An item that is no weapon, or an empty hand beside a two-handed weapon.
bool unarmed(Manager& manager, int hand, int otherHand)
{
    if (hand != 0)
        return !holdsWeapon(manager, hand);
    // Two empty hands give false here: that is fighting bare-handed, which gets real numbers and
    // not the unarmed message.
    return holdsWeapon(manager, otherHand) && manager.getComponent<Weapon>(otherHand).hands == 2;
}

std::string coloured(const std::string& text, Kelvane::Color colour)
{
    return Kelvane::colorTag(colour) + text + "[/color]";
}

// The item's name in the colour of its rarity; the bare hand's in that of rarity 0.
std::string handName(Manager& manager, int hand)
{
    if (hand == 0)
        return coloured(cardMessage(kBareHandsMessage), rarityColour(0));
    // An item without a Name shows message 100, and one without an Item component takes the colour
    // of rarity 0.
    const std::string name =
        manager.has<Name>(hand) ? cardText(manager.getComponent<Name>(hand).getFullName()) : cardMessage(100);
    return coloured(name, rarityColour(manager.has<Item>(hand) ? manager.getComponent<Item>(hand).rarity : 0));
}

// Decides which attribute the damage text names: message 119 for these four types, message 117 for
// the others and for bare hands.
bool dexterousType(int weaponType)
{
    return weaponType == 3 || weaponType == 4 || weaponType == 5 || weaponType == 7;
}

// The weapon's own speed plus every attack speed property of the one passive found: 1.0 with a
// property of 0.1 gives 1.1. Without Skills the weapon's speed stands alone.
float attackSpeedWithPassives(Manager& manager, int entity, const Weapon& weapon)
{
    float speed = weapon.attackSpeed;
    if (!manager.has<Skills>(entity))
        return speed;
    // The attack speed passive is looked up as for bare hands, as the fighting rules do.
    const Passive passive =
        SkillDatabase::instance().findPassiveWithEffect(manager, entity, PassivePropertyKind::AttackSpeed, kBareHandType);
    for (const PassiveProperty& property : passive.properties)
        if (property.kind == PassivePropertyKind::AttackSpeed)
            speed += property.value.asFloat();
    return speed;
}

} // namespace

std::string describeHandDamage(Manager& manager, int entity, int hand, int otherHand, const Effects& effects,
                               int strength, int dexterity)
{
    // Past this check a hand other than 0 is known to hold a Weapon, which the getComponent below
    // relies on.
    if (unarmed(manager, hand, otherHand))
        return cardMessage(kUnarmedMessage);
    const bool real = hand != 0;
    const Weapon weapon = real ? manager.getComponent<Weapon>(hand) : Weapon{};
    // The pair comes back with the high end first, while the card prints the low end first.
    const auto [high, low] = BaseAttack::weaponDamageRange(manager, entity, weapon, hand, effects, strength, dexterity);
    const double middle = static_cast<double>(low + high) * 0.5;
    // A higher speed value lowers the average: a range of 4 to 10 has the middle 7, and a speed of
    // 1.2 makes it 7 * 0.8 = 5.6, shown as 5. At 1.0 the middle stays as it is, and bare hands
    // skip the factor.
    const double average =
        real ? middle * (2.0 - static_cast<double>(attackSpeedWithPassives(manager, entity, weapon))) : middle;
    const std::string attribute =
        "100% " + cardMessage(real && dexterousType(weapon.weaponType) ? 119 : 117);
    return Kelvane::safeFormat(cardMessage(236), handName(manager, hand), fmt::format("{} - {}", low, high),
                               static_cast<long long>(std::trunc(average)), attribute);
}

std::string describeHandWeaponLine(Manager& manager, int entity, int hand, int otherHand, int strength,
                                   int dexterity, int& hit)
{
    if (unarmed(manager, hand, otherHand))
        return cardMessage(kUnarmedMessage);
    if (hand == 0) {
        // Bare hands bring both attributes whole and no bonus: strength 12 and dexterity 9 make a
        // hit of 21.
        hit = strength + dexterity;
        return Kelvane::safeFormat(cardMessage(237), handName(manager, 0),
                                   cardText(MessageDatabase::instance().getWeaponType(6)), strength, dexterity, 0);
    }
    const Weapon& weapon = manager.getComponent<Weapon>(hand);
    const int type = weapon.weaponType;
    // Each share is floored before they are added, so the printed parts sum to the stored hit: 7.6
    // and 3.5 count as 7 + 3 = 10.
    const int a = static_cast<int>(std::floor(BaseAttack::weaponStrengthShare(type, strength)));
    const int b = static_cast<int>(std::floor(BaseAttack::weaponDexterityShare(type, dexterity)));
    const int shares = a + b;
    const double bonusSum = static_cast<double>(BaseAttack::hitBonus(manager, entity) + weapon.hitBonus);
    // Each point of bonus is worth a tenth of the shares, cut toward zero: shares of 25 with a
    // bonus sum of 3 give 1.3 * 25 - 25 = 7.5, so 7.
    const int bonus = static_cast<int>(std::trunc((bonusSum * 0.1 + 1.0) * shares - shares));
    hit = shares + bonus;
    return Kelvane::safeFormat(cardMessage(237), handName(manager, hand),
                               cardText(MessageDatabase::instance().getWeaponType(type)), a, b, bonus);
}

std::string describeWeaponPairLine(Manager& manager, int rightHand, int leftHand, int rightHit, int leftHit,
                                   int strength)
{
    // A hand without a weapon is stood in for by a default Weapon, whose type and hand count then
    // go through the same tests.
    const Weapon right = holdsWeapon(manager, rightHand) ? manager.getComponent<Weapon>(rightHand) : Weapon{};
    const Weapon left = holdsWeapon(manager, leftHand) ? manager.getComponent<Weapon>(leftHand) : Weapon{};
    std::string lent = "-";
    if (right.weaponType != kBareHandType && left.weaponType != kBareHandType) {
        // A fifth of each hit, remainder dropped: hits of 23 and 9 give 4 and 1, and a hit below 5
        // gives 0.
        const int fromRight = rightHit / 5;
        const int fromLeft = leftHit / 5;
        lent = fmt::format("{}{} / {}{}", plusSign(fromRight), fromRight, plusSign(fromLeft), fromLeft);
    }
    // Types 5 and 7 do not count here even when they take two hands. One weapon that does count is
    // enough to show the whole strength.
    const auto twoHanded = [](const Weapon& w) { return w.hands == 2 && w.weaponType != 5 && w.weaponType != 7; };
    const std::string added = twoHanded(right) || twoHanded(left) ? std::to_string(strength) : "-";
    return Kelvane::safeFormat(cardMessage(238), added, lent);
}
