#pragma once
// The names "character.json" uses for crimes, tag options and equipment slots. Whole text,
// case-sensitive.

#include <string_view>

// A CrimeType value; 0 for any other name.
int crimeTypeFromName(std::string_view name);
// An EquipmentSlot value; -1 for any other name.
int equipSlotFromName(std::string_view name);
// A TagOption value; -1 for any other name.
int tagOptionFromName(std::string_view name);
