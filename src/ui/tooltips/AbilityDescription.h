#pragma once
// The texts an ability shows on its cards: the author's description with its "::" placeholders filled
// with the ability's figures for one entity, and the same for a stacker effect.

#include <cstdint>
#include <string>

struct Ability;
class Manager;

// Entity 0 has no caster: the weapon, magic, skill and missing-health parts of the damage are left
// out. With `stripColours` the colour tags go, their inner texts stay.
std::string buildAbilityDescription(Manager& manager, int entity, const Ability& ability, bool stripColours);

std::string buildStackerDescription(Manager& manager, const std::string& stackerName);

// The placeholder a modifier kind fills and its figure as shown; an empty placeholder when the kind
// has none. Stacker descriptions know no damage type, armour break or chain.
struct PlaceholderFill
{
    std::string placeholder;
    std::string text;
};
PlaceholderFill modifierPlaceholder(int kind, std::int32_t value, std::int32_t second, bool forStacker);

// Every "[color=...]" and "[/color]" tag removed; the text between them stays.
std::string stripColourTags(std::string text);
