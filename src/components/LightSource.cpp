/*
 * Turns a light into text fields and back; the fuel values go last, led by their count, so the
 * reader knows how many follow.
 */
#include "components/LightSource.h"

#include "components/SaveText.h"

std::string LightSource::serialize() const
{
    FieldWriter out;
    out.addInt(range).addFlag(lit).addInt(litImage).addExact(finish).addCount(fuel.size());
    for (int value : fuel)
        out.addInt(value);
    return out.str();
}

void LightSource::deserialize(std::string_view text)
{
    FieldReader in("LightSource", text);
    // Filled apart and moved over this light at the end, so a read that throws leaves it
    // untouched.
    LightSource read;
    read.range = in.readInt("range");
    read.lit = in.readFlag("lit");
    read.litImage = in.readInt("litImage");
    read.finish = in.readFloat("finish");
    const std::size_t count = in.readCount("fuelCount", CountRule::Standard);
    read.fuel.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        read.fuel.push_back(in.readInt("fuel"));
    *this = std::move(read);
}
