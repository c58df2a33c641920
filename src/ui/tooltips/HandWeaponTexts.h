#pragma once
// What the equipment screen's cards say of the weapons in an entity's hands: the damage one hand deals,
// the hit it brings from strength, dexterity and bonuses, and a closing line about both hands together.
// The words are the mods' (messages 236, 237 and 238); the builders compute what fills them. An empty
// hand fights bare-handed; a hand holding something that is no weapon, or left empty by a two-handed
// weapon in the other, reads as unarmed (message 71).

#include <string>

class Manager;
struct Effects;

// `hand` and `otherHand` are item entities, 0 for none.
std::string describeHandDamage(Manager& manager, int entity, int hand, int otherHand, const Effects& effects,
                               int strength, int dexterity);

// Stores the hand's hit in `hit`, which an unarmed hand leaves as it was.
std::string describeHandWeaponLine(Manager& manager, int entity, int hand, int otherHand, int strength,
                                   int dexterity, int& hit);

// `rightHit` and `leftHit` as the two hands' weapon lines handed them back.
std::string describeWeaponPairLine(Manager& manager, int rightHand, int leftHand, int rightHit, int leftHit,
                                   int strength);
