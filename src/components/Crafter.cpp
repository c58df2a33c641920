/*
 * Saves a crafter's plan, progress, known recipes and cooldowns as one line and reads it back.
 * Lists are written as a count followed by their elements, and pairs or larger groups are nested
 * as records with '*' between their pieces. The fields from plannedUpgrade onwards may be missing
 * from the text, so new ones can only be added at the end.
 */
#include "components/Crafter.h"

#include "components/SaveText.h"

std::string Crafter::serialize() const
{
    FieldWriter out;
    // The second piece held the workplace before `Member` kept it; nothing ever set it, so saves hold 0.
    out.addText(plannedItem).addRaw("0").addExact(progress).addCount(knownRecipes.size());
    for (const std::string& recipe : knownRecipes)
        out.addText(recipe);
    out.addCount(ingredients.size());
    for (const auto& [name, amount] : ingredients)
        out.addRecord(FieldWriter('*').addText(name).addInt(amount));
    out.addUInt(plannedUpgrade).addInt(batchCount).addCount(cooldowns.size());
    // The minute is rounded up so that a reload never frees a recipe early: 12.3 is saved as 13.
    for (const auto& [name, entry] : cooldowns)
        out.addRecord(
            FieldWriter('*').addText(name).addCeiling(entry.minute).addInt(entry.day).addInt(entry.year));
    return out.str();
}

void Crafter::deserialize(std::string_view text)
{
    FieldReader in("Crafter", text);
    // Older saves wrote "-1" or "0" for no planned item.
    const std::string_view planned = in.readRaw("plannedItem");
    // Compared while still raw, before unescaping, so the two markers are matched exactly as they
    // stand in the text.
    plannedItem = planned == "-1" || planned == "0" ? std::string() : unescapeText(planned);
    // The old workplace piece must still be a number; the workplace itself is the `Member`'s.
    in.readUInt("workplace");
    progress = in.readFloat("progress");

    knownRecipes.clear();
    ingredients.clear();
    const std::size_t recipeCount = in.readCount("recipeCount", CountRule::Lenient);
    for (std::size_t i = 0; i < recipeCount; ++i)
        knownRecipes.insert(in.readText("recipe"));
    const std::size_t ingredientCount = in.readCount("ingredientCount", CountRule::Lenient);
    for (std::size_t i = 0; i < ingredientCount; ++i) {
        FieldReader ingredient = in.readRecord("ingredient", '*');
        const std::string name = ingredient.readText("name");
        ingredients[name] = ingredient.readInt("amount");
    }

    // Each check covers a text that ends at this point; the field then keeps its present value,
    // which is 0 here and 1 for batchCount in a new crafter.
    if (in.hasMore())
        plannedUpgrade = in.readUInt("plannedUpgrade");
    if (in.hasMore())
        batchCount = in.readInt("batchCount");
    if (!in.hasMore())
        return;
    const std::size_t entryCount = in.readCount("entryCount", CountRule::Standard);
    for (std::size_t i = 0; i < entryCount; ++i) {
        FieldReader record = in.readRecord("entry", '*');
        const std::string name = record.readText("name");
        CrafterEntry entry;
        entry.minute = record.readFloat("minute");
        entry.day = record.readInt("day");
        entry.year = record.readInt("year");
        cooldowns[name] = entry;
    }
}
