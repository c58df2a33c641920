/*
 * Turns an ability copy into its short record and back. Reading starts from the current
 * definition, fetched through an installable source function, and then lays the saved item and
 * amplifiers over it.
 */
#include "components/AbilityCopyText.h"

#include <utility>

namespace {

AbilityDefinitionSource& definitionSource()
{
    // Created on first use, so a source can be installed even during static initialization of
    // another source file.
    static AbilityDefinitionSource source;
    return source;
}

} // namespace

void setAbilityDefinitionSource(AbilityDefinitionSource source)
{
    definitionSource() = std::move(source);
}

Ability abilityDefinitionCopy(const std::string& id)
{
    // Calling an empty std::function throws, so a default record stands in until a source is
    // installed.
    Ability ability = definitionSource() ? definitionSource()(id) : Ability{};
    if (ability.id.empty())
        ability.id = id;
    return ability;
}

FieldWriter writeAbilityCopy(const Ability& ability)
{
    FieldWriter copy('*');
    writeAbilityCopyFields(copy, ability);
    return copy;
}

void writeAbilityCopyFields(FieldWriter& copy, const Ability& ability)
{
    copy.addText(ability.id).addInt(ability.itemEntity).addCount(ability.amplifiers.size());
    for (const std::string& amplifier : ability.amplifiers)
        copy.addText(amplifier);
}

Ability readAbilityCopy(FieldReader& in, std::string_view field)
{
    FieldReader copy = in.readRecord(field, '*');
    Ability ability = abilityDefinitionCopy(copy.readText("id"));
    ability.itemEntity = copy.readInt("itemEntity");
    const std::size_t amplifierCount = copy.readCount("amplifierCount", CountRule::Standard);
    for (std::size_t i = 0; i < amplifierCount; ++i)
        ability.amplifiers.push_back(copy.readText("amplifier"));
    return ability;
}
