#include "components/Craftable.h"

#include "components/SaveText.h"

std::string Craftable::serialize() const
{
    return fieldTextOf(*this);
}

void Craftable::writeFields(FieldWriter& out) const
{
    out.addCount(ingredients.size());
    for (const auto& [name, amount] : ingredients)
        out.record('*').addText(name).addInt(amount);
    out.addUInt(crafter);
}

void Craftable::deserialize(std::string_view text)
{
    FieldReader in("Craftable", text);
    ingredients.clear();
    const std::size_t count = in.readCount("ingredientCount", CountRule::Lenient);
    for (std::size_t i = 0; i < count; ++i) {
        FieldReader entry = in.readRecord("ingredient", '*');
        std::string name = entry.readText("name");
        ingredients[std::move(name)] = entry.readInt("amount");
    }
    crafter = in.readUInt("crafter");
}
