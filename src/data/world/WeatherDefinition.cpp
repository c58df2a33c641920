/*
 * Writes one weather as a flat record and reads it back. Fields carry no names, so their order is
 * the format, and serialize and deserialize must change together. Each list is preceded by its
 * count, which tells the reader where the next field begins.
 */
#include "data/world/WeatherDefinition.h"

#include <utility>

#include "components/SaveText.h"

namespace {

// Exactly "1": a save of another program writing "1.0" or "01" is not taken for a set flag.
bool readWeatherFlag(FieldReader& in, std::string_view field)
{
    return in.readRaw(field) == "1";
}

} // namespace

std::string WeatherDefinition::serialize() const
{
    FieldWriter out('*');
    out.addText(id).addText(name).addText(animation);
    out.addFixed(abilityTriggerTime).addFlag(disabledUnderRoof).addFixed(duration).addFixed(triggerEvery);
    out.addFixed(triggerChance).addText(triggerMessage).addFixed(animationTick).addFixed(lastCheck);
    // Two abilities are written as 2 followed by both texts; the biomes follow in the same way.
    out.addFixed(startTime).addCount(abilities.size());
    for (const std::string& ability : abilities)
        out.addText(ability);
    out.addCount(biomes.size());
    for (int biome : biomes)
        out.addInt(biome);
    // The optional flags stay last because the reader finds them by checking for remaining fields.
    // A new field belongs after them, with a check of its own, or older records would no longer
    // read.
    return out.addFlag(temporary).addFlag(stopOnMapExit).str();
}

void WeatherDefinition::deserialize(std::string_view record)
{
    FieldReader in("weather", record, '*');
    // Starts from the defaults, which stand for flags the record lacks, and replaces this object
    // only once all reads have succeeded.
    WeatherDefinition read;
    read.id = in.readText("id");
    read.name = in.readText("name");
    read.animation = in.readText("animation");
    read.abilityTriggerTime = in.readFloat("ability trigger time");
    read.disabledUnderRoof = readWeatherFlag(in, "disabled under roof");
    read.duration = in.readFloat("duration");
    read.triggerEvery = in.readFloat("trigger every");
    read.triggerChance = in.readFloat("trigger chance");
    read.triggerMessage = in.readText("trigger message");
    read.animationTick = in.readFloat("animation tick");
    read.lastCheck = in.readFloat("last check");
    read.startTime = in.readFloat("start time");
    const std::size_t abilityCount = in.readCount("abilities", CountRule::Standard);
    for (std::size_t i = 0; i < abilityCount; ++i)
        read.abilities.push_back(in.readText("ability"));
    const std::size_t biomeCount = in.readCount("biomes", CountRule::Standard);
    // The count is of written entries, not distinct ones: 4, 4, 7 is read as three and kept as
    // two.
    for (std::size_t i = 0; i < biomeCount; ++i)
        read.biomes.insert(in.readInt("biome"));
    // Records written before the two flags existed end here.
    if (in.hasMore())
        read.temporary = readWeatherFlag(in, "temporary");
    // Checked separately, so a record ending after the first flag still reads.
    if (in.hasMore())
        read.stopOnMapExit = readWeatherFlag(in, "stop on map exit");
    *this = std::move(read);
}

void swapWeatherDefinitions(WeatherDefinition& first, WeatherDefinition& second)
{
    std::swap(first, second);
}
