/*
 * Saves an item's ingredients and maker, followed by an optional tail with what it rolled when
 * made. The tail has no flag of its own: the writer leaves it out when keepsRolls() is false, and
 * the reader detects it by asking whether text remains.
 */
#include "components/Craftable.h"

#include "components/SaveText.h"

std::string Craftable::serialize() const
{
    return fieldTextOf(*this);
}

// Older saves end after the crafter, and so does an item that keeps nothing.
void Craftable::writeFields(FieldWriter& out) const
{
    out.addCount(ingredients.size());
    for (const auto& [name, amount] : ingredients)
        out.record('*').addText(name).addInt(amount);
    out.addUInt(crafter);
    if (!keepsRolls())
        return;
    out.addCount(rolledParts.size());
    for (const std::string& part : rolledParts)
        out.addText(part);
    out.addUInt(partsAdded);
    for (int roll : attributeRolls)
        out.addInt(roll);
    // The price must stay last, since only its presence at the end of the text tells the reader
    // that there is one.
    if (price)
        out.addInt(*price);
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
    // Reset before the early return, so a text without the tail leaves no rolls from the
    // component's earlier state.
    rolledParts.clear();
    partsAdded = 0;
    attributeRolls = {};
    price.reset();
    if (!in.hasMore())
        return;
    const std::size_t parts = in.readCount("rolledPartCount", CountRule::Standard);
    for (std::size_t i = 0; i < parts; ++i)
        rolledParts.push_back(in.readText("rolledPart"));
    partsAdded = in.readUInt("partsAdded");
    for (int& roll : attributeRolls)
        roll = in.readInt("attributeRoll");
    if (in.hasMore())
        price = in.readInt("price");
}
