#include "components/Consumer.h"

#include "components/SaveText.h"

// Food and water values are saved as whole numbers, the times in tenths.
std::string Consumer::serialize() const
{
    return FieldWriter()
        .addTruncated(food)
        .addTruncated(maxFood)
        .addInt(hunger)
        .addTruncated(water)
        .addTruncated(maxWater)
        .addInt(thirst)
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
    hunger = in.readInt("hunger");
    water = in.readFloat("water");
    maxWater = in.readFloat("maxWater");
    thirst = in.readInt("thirst");
    in.skip("placeholder");
    lastFoodStep = in.readFloat("lastFoodStep") / 10.0f;
    lastWaterStep = in.readFloat("lastWaterStep") / 10.0f;
    foodInterval = in.readFloat("foodInterval") / 10.0f;
    waterInterval = in.readFloat("waterInterval") / 10.0f;
    shownFood = food;
    shownWater = water;
}
