#pragma once
// The short save form of an entity's ability copy, shared by AbilityUser and Effects: the id, the item
// the copy is bound to and the attached amplifiers ("fireball*0*2*a*b"). Everything else is rebuilt
// from the current definition when read, so changed definitions reach saved worlds.

#include <functional>
#include <string>
#include <string_view>

#include "components/Ability.h"
#include "components/SaveText.h"

// The ability registry installs its lookup once it exists; it returns a record with an empty id for
// an id it does not know.
using AbilityDefinitionSource = std::function<Ability(const std::string& id)>;
void setAbilityDefinitionSource(AbilityDefinitionSource source);

// The record the registry holds for `id`. An id it does not know (a mod removed, say) keeps its id on
// an otherwise default record, so the next save does not lose it.
Ability abilityDefinitionCopy(const std::string& id);

FieldWriter writeAbilityCopy(const Ability& ability);
// The same fields into a record writer of separator "*".
void writeAbilityCopyFields(FieldWriter& copy, const Ability& ability);
// Reads the next field of `in` as an ability copy.
Ability readAbilityCopy(FieldReader& in, std::string_view field);
