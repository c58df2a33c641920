/*
 * Writes and reads the progress of a creature as positional fields: experience, level, six
 * counters, then the names behind their count. Both methods must keep that order.
 */
#include "components/ExperienceGainer.h"

#include "components/SaveText.h"

// Level comes first here but second in the save text, and both are plain ints, so swapped
// arguments would compile.
ExperienceGainer::ExperienceGainer(int level, int experience) : experience(experience), level(level)
{
}

std::string ExperienceGainer::serialize() const
{
    FieldWriter out;
    out.addInt(experience)
        .addInt(level)
        .addUInt(counter1)
        .addUInt(counter2)
        .addUInt(counter3)
        .addUInt(counter4)
        .addUInt(counter5)
        .addUInt(counter6)
        .addCount(names.size());
    for (const std::string& name : names)
        out.addText(name);
    return out.str();
}

// The counters are written unsigned and read back the same way, so values past 2^31 survive.
void ExperienceGainer::deserialize(std::string_view text)
{
    FieldReader in("ExperienceGainer", text);
    experience = in.readInt("experience");
    level = in.readInt("level");
    counter1 = in.readUInt("counter1");
    counter2 = in.readUInt("counter2");
    counter3 = in.readUInt("counter3");
    counter4 = in.readUInt("counter4");
    counter5 = in.readUInt("counter5");
    counter6 = in.readUInt("counter6");
    // The held names are dropped before the new ones are added, so reading twice does not double
    // the list.
    const std::size_t count = in.readCount("nameCount", CountRule::Lenient);
    names.clear();
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(in.readText("name"));
}
