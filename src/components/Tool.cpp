/*
 * Saves the tool qualities as a count and then type and quality pairs, in ascending order of type.
 */
#include "components/Tool.h"

#include "components/SaveText.h"

std::string Tool::serialize() const
{
    FieldWriter out;
    out.addCount(qualities.size());
    for (const auto& [toolType, quality] : qualities)
        out.addInt(toolType).addInt(quality);
    return out.str();
}

void Tool::deserialize(std::string_view text)
{
    FieldReader in("Tool", text, '|', NumberRule::Tolerant);
    const std::size_t count = in.readCount("count", CountRule::Lenient, 2);
    for (std::size_t i = 0; i < count; ++i) {
        // Read in its own statement: the right side of an assignment is evaluated first, so a
        // combined line would take the quality for the type.
        const int toolType = in.readInt("toolType");
        qualities[toolType] = in.readInt("quality");
    }
}
