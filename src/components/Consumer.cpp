/*
 * Turns a creature's needs into one line of save text and back. Fields are known by position
 * alone, so both methods must keep the same order, including the unused seventh piece.
 */
#include "components/Consumer.h"

#include "components/SaveText.h"

// Food and water values are saved as whole numbers, the times in tenths.
std::string Consumer::serialize() const
{
    // Truncation drops what the scale does not keep: food 57.9 is saved as 57, while an interval
    // of 15.67 becomes 156 and loads as 15.6.
    return FieldWriter()
        .addTruncated(food)
        .addTruncated(maxFood)
        .addInt(hungerStage)
        .addTruncated(water)
        .addTruncated(maxWater)
        .addInt(thirstStage)
        .addRaw("0")
        .addTruncated(lastFoodStep * 10.0f)
        .addTruncated(lastWaterStep * 10.0f)
        .addTruncated(foodInterval * 10.0f)
        .addTruncated(waterInterval * 10.0f)
        .str();
}

void Consumer::deserialize(std::string_view text)
{
    FieldReader in("Consumer", text);
    food = in.readFloat("food");
    maxFood = in.readFloat("maxFood");
    hungerStage = in.readInt("hungerStage");
    water = in.readFloat("water");
    maxWater = in.readFloat("maxWater");
    thirstStage = in.readInt("thirstStage");
    in.skip("placeholder");
    lastFoodStep = in.readFloat("lastFoodStep") / 10.0f;
    lastWaterStep = in.readFloat("lastWaterStep") / 10.0f;
    foodInterval = in.readFloat("foodInterval") / 10.0f;
    waterInterval = in.readFloat("waterInterval") / 10.0f;
    // The shown values are not in the text, so the bars start level with the loaded needs.
    shownFood = food;
    shownWater = water;
}
